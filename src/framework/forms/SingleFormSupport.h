#pragma once
// What the single screens of both generations share: the B_Sair button first on the tool bar and
// the pop-up menu whose Sair1 item (Esc) stands for it.
#include <QString>

class QAction;
class QMenu;
class QToolButton;

namespace kavro::framework {

class FramedForm;

struct SairControls {
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair1 = nullptr;
};

// Puts B_Sair (hint `dicaSair`) at the front of the form's tool bar and makes PopupMenu3, with the
// item Sair1 (caption `legendaSair1`, shortcut Esc), the form's pop-up menu. Signals are left to
// the form.
SairControls criaControlesSair(FramedForm& form, const QString& dicaSair, const QString& legendaSair1);

} // namespace kavro::framework
