/*
 * Fixes the public constructor to the first frame generation, leaves the choice to descendants
 * through the protected one, and closes the form on exit.
 */
#include "framework/forms/C_Global_Form.h"

namespace kavro::framework {

TF_Global_Form::TF_Global_Form(QWidget* parent) : TF_Global_Form(FrameGeneration::First, parent) {}

TF_Global_Form::TF_Global_Form(FrameGeneration generation, QWidget* parent)
    : PlainForm(generation, QStringLiteral("F_Global_Form"), parent)
{
}

void TF_Global_Form::B_SairClick(QObject* /*Sender*/)
{
    close();
}

} // namespace kavro::framework
