/*
 * Asks for the text that justifies a divergence write-off and keeps it in a single memo. While the
 * user types, the text is cut to the limit. OK accepts any text that is not empty, and Cancel
 * rejects. The caller runs ShowModal and, on QDialog::Accepted, reads the text back from the memo.
 */
#include "inbound/editor/U_Consulta_Divergencia_Baixar.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_Consulta_Divergencia_Baixar::TF_Consulta_Divergencia_Baixar(QWidget* parent) : TFilter(parent)
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Informe uma Justificativa..."));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* l = new QVBoxLayout(clientArea());
    l->addWidget(Memo1);
    // setPlainText fires textChanged again, but the nested call finds exactly kLimite characters
    // and stops: pasting 260 leaves 250, and 250 is not above the limit. Replacing the text also
    // resets the cursor, so it is moved to the end for typing to go on there.
    QObject::connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Memo1->toPlainText();
        if (t.size() > kLimite) {
            Memo1->setPlainText(t.left(kLimite));
            Memo1->moveCursor(QTextCursor::End);
        }
    });
    auto* menu = addMenu(QStringLiteral("PopupMenu1"));
    auto* cancela = addMenuItem(menu, QStringLiteral("Cancela1"), QStringLiteral("&Cancela"));
    ui::connectGuarded(cancela, &QAction::triggered, this, [this] { B_CancelaClick(this); });
}

void TF_Consulta_Divergencia_Baixar::B_OKClick(QObject*)
{
    if (Memo1->toPlainText().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Justificativa inválida !"));
        Memo1->setFocus();
        // Abort leaves before setModalResult, so an empty memo never yields Accepted.
        throw Abort();
    }
    setModalResult(QDialog::Accepted);
}

void TF_Consulta_Divergencia_Baixar::B_CancelaClick(QObject*) { setModalResult(QDialog::Rejected); }

int TF_Consulta_Divergencia_Baixar::ShowModal() { return FramedForm::ShowModal(); }

QString TF_Consulta_Divergencia_Baixar::justificativa() { return Memo1->toPlainText(); }

std::unique_ptr<IConsulta_Divergencia_Baixar> criaConsulta_Divergencia_Baixar(QWidget* parent)
{
    return std::make_unique<TF_Consulta_Divergencia_Baixar>(parent);
}

} // namespace kavro::inbound
