#pragma once
// FilterForm: the one OK/Cancel dialog base under TFilter and TFilter5 (the small parameter dialogs)
// and the browse forms' filters TF_FiltroGlobal and TF_FiltroGlobal2. Its generation says its name
// and title, its frame, what the two buttons are called and the Enter rule; what each button does
// is the dialog's class.
#include "framework/widgets/FramedForm.h"

class QToolButton;

namespace kavro::framework {

struct FilterGeneration {
    FrameGeneration frame;
    const char* objectName;
    const char* title;
    bool singleCentred;            // a fixed frame centred on the screen
    const char* okName;
    const char* cancelName;
    bool enterRule;                // previews the keys and applies the Enter rule `enter`
    EnterVariant enter;
};

extern const FilterGeneration kFiltro1;
extern const FilterGeneration kFiltro5;
extern const FilterGeneration kFiltroGlobal;
extern const FilterGeneration kFiltroGlobal2;

class FilterForm : public FramedForm {
    Q_OBJECT

public:
    void FormKeyPress(QObject* Sender, QChar& key) override;

protected:
    FilterForm(const FilterGeneration& generation, QWidget* parent);

    QToolButton* botaoOK() const { return ok_; }
    QToolButton* botaoCancela() const { return cancela_; }

private:
    const FilterGeneration& generation_;
    QToolButton* ok_ = nullptr;
    QToolButton* cancela_ = nullptr;
};

} // namespace kavro::framework
