#pragma once
// TFilter: the OK/Cancel dialog base of the small parameter dialogs. Both buttons close the form
// (a modal display ends with the cancel result); a descendant's B_OKClick calls this one first,
// validates its fields (message and silent abort on a fault) and then sets the OK result itself.
#include "framework/filter/FilterForm.h"

class QToolButton;

namespace kavro::framework {

class TFilter : public FilterForm {
    Q_OBJECT

public:
    explicit TFilter(QWidget* parent = nullptr);

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;

    virtual void B_OKClick(QObject* Sender);
    virtual void B_CancelaClick(QObject* Sender);

    // Ends the modal display with this result (a descendant's OK).
    void setModalResult(int result);
};

} // namespace kavro::framework
