/*
 * Turns a FilterGeneration into a working dialog frame: the constructor applies its names, title
 * and border and adds the two buttons, and the key handler reads its Enter rule again on each key.
 * The form keeps only a reference to the generation, so the object passed in must outlive it, as
 * the constants below do.
 */
#include "framework/filter/FilterForm.h"

#include <QToolButton>

namespace kavro::framework {

const FilterGeneration kFiltro1{FrameGeneration::First, "Filter", "Filter", true, "B_OK", "B_Cancela", true, EnterVariant::B};
const FilterGeneration kFiltro5{FrameGeneration::Second, "Filter5", "Filter5", false, "SpeedButton2", "SpeedButton1",
                                true, EnterVariant::E};
// With enterRule false the variant that follows is not read: EnterVariant::A has no effect in
// either global filter.
const FilterGeneration kFiltroGlobal{FrameGeneration::First, "F_FiltroGlobal", "Filtro", true, "B_OK", "B_Cancela",
                                     false, EnterVariant::A};
const FilterGeneration kFiltroGlobal2{FrameGeneration::Second, "F_FiltroGlobal2", "Filtro", true, "B_OK", "B_Cancela",
                                      false, EnterVariant::A};

FilterForm::FilterForm(const FilterGeneration& generation, QWidget* parent)
    : FramedForm(generation.frame, parent), generation_(generation)
{
    setObjectName(QString::fromUtf8(generation.objectName));
    setWindowTitle(QString::fromUtf8(generation.title));
    if (generation.singleCentred) {
        setBorderStyle(FormBorder::Single);
        setCentredOnScreen(true);
    }
    if (generation.enterRule)
        setKeyPreview(true);
    ok_ = addToolButton(QString::fromUtf8(generation.okName), QStringLiteral("&OK"), QString());
    cancela_ = addToolButton(QString::fromUtf8(generation.cancelName), QStringLiteral("&Cancela"), QString());
}

void FilterForm::FormKeyPress(QObject* Sender, QChar& key)
{
    // The key is passed by reference, so the Enter rule works on whatever the base handler left in
    // it.
    FramedForm::FormKeyPress(Sender, key);
    if (generation_.enterRule)
        applyEnterRule(key, generation_.enter);
}

} // namespace kavro::framework
