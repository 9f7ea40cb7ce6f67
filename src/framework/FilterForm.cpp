/*
 * Builds the common filter dialog from a FilterGeneration record, which supplies the frame, names,
 * border and Enter rule. The constructor applies the record once, while FormKeyPress consults its
 * Enter variant for each key.
 */
#include "framework/FilterForm.h"

#include <QToolButton>

namespace kavro::framework {

const FilterGeneration kFiltro1{FrameGeneration::First, "Filter", true, "B_OK", "B_Cancela", EnterVariant::B};
// The button names run against their numbers here: SpeedButton2 is OK and SpeedButton1 is Cancela.
const FilterGeneration kFiltro5{FrameGeneration::Second, "Filter5", false, "SpeedButton2", "SpeedButton1", EnterVariant::E};

FilterForm::FilterForm(const FilterGeneration& generation, QWidget* parent)
    : FramedForm(generation.frame, parent), generation_(generation)
{
    setObjectName(QString::fromUtf8(generation.objectName));
    setWindowTitle(QString::fromUtf8(generation.objectName));
    if (generation.singleCentred) {
        setBorderStyle(FormBorder::Single);
        setCentredOnScreen(true);
    }
    setKeyPreview(true);
    ok_ = addToolButton(QString::fromUtf8(generation.okName), QStringLiteral("&OK"), QString());
    cancela_ = addToolButton(QString::fromUtf8(generation.cancelName), QStringLiteral("&Cancela"), QString());
}

void FilterForm::FormKeyPress(QObject* Sender, QChar& key)
{
    FramedForm::FormKeyPress(Sender, key);
    // Applied after the inherited handler, to the key as that handler left it.
    applyEnterRule(key, generation_.enter);
}

} // namespace kavro::framework
