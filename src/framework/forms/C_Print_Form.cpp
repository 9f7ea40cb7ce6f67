/*
 * Builds the print dialog's pop-up menu with view, print and exit entries and their shortcuts,
 * then installs it on the form.
 */
#include "framework/forms/C_Print_Form.h"

#include <QAction>
#include <QMenu>

namespace kavro::framework {

// Only the entries are created here; this constructor connects no handler to them.
TF_Print_Form::TF_Print_Form(QWidget* parent) : PrintFormOf(parent)
{
    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Visualiza1 = addMenuItem(PopupMenu1, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"),
                             QKeySequence(QStringLiteral("Ctrl+L")));
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                           QKeySequence(QStringLiteral("Ctrl+P")));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);
}

TF_Print_Form::~TF_Print_Form() = default;

} // namespace kavro::framework
