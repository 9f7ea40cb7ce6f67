/*
 * Shows a field read-only: dataChange fills the label, preferring textoDoCampo when set, and
 * updateData writes nothing back.
 */
#include "framework/widgets/dbcontrols/DBText.h"

namespace kavro::framework {

TDBText::TDBText(QWidget* parent) : QLabel(parent), DataAware(this) { registerDataAwareControlClasses(); }

void TDBText::dataChange()
{
    const db::Field* f = field();
    setText(!f ? QString() : textoDoCampo ? textoDoCampo(*f) : f->displayText());
}

} // namespace kavro::framework
