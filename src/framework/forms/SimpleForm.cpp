/*
 * Gives derived forms a starting frame whose name, title and border their own constructor bodies
 * can still change.
 */
#include "framework/forms/SimpleForm.h"

namespace kavro::framework {

PlainForm::PlainForm(FrameGeneration generation, const QString& name, QWidget* parent) : FramedForm(generation, parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setBorderStyle(FormBorder::Single);
    setCentredOnScreen(true);
}

} // namespace kavro::framework
