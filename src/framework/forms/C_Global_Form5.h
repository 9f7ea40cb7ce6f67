#pragma once
// TF_Global_Form5: the plain base of the second generation; the frame with Panel_Separator_1 in the
// tool bar and no handlers.
#include "framework/forms/SimpleForm.h"

namespace kavro::framework {

class TF_Global_Form5 : public PlainForm {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* parent = nullptr)
        : PlainForm(FrameGeneration::Second, QStringLiteral("F_Global_Form5"), parent)
    {
    }
};

} // namespace kavro::framework
