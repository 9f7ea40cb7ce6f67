/*
 * Sets starting values that a derived constructor, which runs later, can replace, as
 * TF_Single_Form5 does with the border.
 */
#include "framework/C_Global_Form5.h"

namespace kavro::framework {

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : FramedForm(FrameGeneration::Second, parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setBorderStyle(FormBorder::Single);
    setCentredOnScreen(true);
}

} // namespace kavro::framework
