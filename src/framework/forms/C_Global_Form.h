#pragma once
// TF_Global_Form: the plain base of the first generation; the frame without buttons of its own.
#include "framework/forms/SimpleForm.h"

namespace kavro::framework {

class TF_Global_Form : public PlainForm {
    Q_OBJECT

public:
    explicit TF_Global_Form(QWidget* parent = nullptr);

    // Closes the form.
    virtual void B_SairClick(QObject* Sender);

protected:
    TF_Global_Form(FrameGeneration generation, QWidget* parent);
};

} // namespace kavro::framework
