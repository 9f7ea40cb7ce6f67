#pragma once
// TFilter5: the second-generation OK/Cancel dialog base. Both buttons first clear the focused
// control, so that the field being typed finishes its exit handling, then end the modal display
// with OK (SpeedButton2) or Cancel (SpeedButton1).
#include "framework/filter/FilterForm.h"

class QToolButton;

namespace kavro::framework {

class TFilter5 : public FilterForm {
    Q_OBJECT

public:
    explicit TFilter5(QWidget* parent = nullptr);

    QToolButton* SpeedButton2 = nullptr;   // "&OK"
    QToolButton* SpeedButton1 = nullptr;   // "&Cancela"

    virtual void SpeedButton2Click(QObject* Sender);
    virtual void SpeedButton1Click(QObject* Sender);
};

} // namespace kavro::framework
