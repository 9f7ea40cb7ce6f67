/*
 * Builds the form in code and does the real work in the OK handler: it checks the two fields,
 * opens the NFS-e database through the configured setting, applies the key dated with the
 * workstation's day and closes. Each refusal leaves the handler by an exception, so the modal
 * result and the close are reached only after at least one NFS-e took the key. The number in
 * edNFSe must be filled before OK is pressed, because the user cannot edit it.
 */
#include "edoc/gerenciador/dialogos/U_eDocSetaChaveNFSe.h"

#include "core/U_KAVRO_ConexoesAjuste.h"
#include "edoc/rotas/servico/ChaveNFSeManual.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kavro::edoc {

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(QWidget* parent) : TFilter(parent)
{
    setObjectName(QStringLiteral("F_eDocSetaChaveNFSe"));
    setWindowTitle(QStringLiteral("Informe Chave NFSe"));
    auto* l = new QVBoxLayout(clientArea());
    lblTitulo = new QLabel(QStringLiteral("Informe Chave Consultada na Prefeitura"), clientArea());
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    l->addWidget(lblTitulo);
    lblExplicacao = new QLabel(
        QStringLiteral("É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum motivo a "
                       "prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por um hifen, por "
                       "exemplo: ABCD-XYZW"),
        clientArea());
    lblExplicacao->setObjectName(QStringLiteral("lblExplicacao"));
    lblExplicacao->setWordWrap(true);
    l->addWidget(lblExplicacao);
    auto* campos = new QFormLayout();
    edChave = new QLineEdit(clientArea());
    edChave->setObjectName(QStringLiteral("edChave"));
    // the typed key is kept in upper case
    connect(edChave, &QLineEdit::textEdited, edChave, [this](const QString& t) {
        // setText moves the cursor to the end, so the position is saved first and put back;
        // otherwise a letter typed in the middle of the key would throw the user to its end.
        // setText does not emit textEdited, so this handler does not call itself.
        const int cursor = edChave->cursorPosition();
        edChave->setText(t.toUpper());
        edChave->setCursorPosition(cursor);
    });
    campos->addRow(QStringLiteral("Chave"), edChave);
    edNFSe = new QLineEdit(clientArea());
    edNFSe->setObjectName(QStringLiteral("edNFSe"));
    edNFSe->setEnabled(false);
    edNFSe->setFocusPolicy(Qt::NoFocus);
    campos->addRow(QStringLiteral("NFSe"), edNFSe);
    l->addLayout(campos);
}

void TF_eDocSetaChaveNFSe::B_OKClick(QObject* /*Sender*/)
{
    const QString chave = edChave->text().toUpper();
    const QString nfse = edNFSe->text().trimmed();
    // The length counts the hyphen too: ABCD-XYZW has 9 characters, while a text of 7 is refused.
    // An empty NFS-e number gets the same message.
    if (chave.length() < 8 || nfse.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Informe a chave!"));
        throw Abort();
    }
    const db::Database servico = core::conexaoDoAjuste(QLatin1String(core::kAjusteBancoNFSe));
    // Checked before the update, so a missing setting is reported by its name and nothing is
    // written.
    if (!servico.isValid())
        throw Error(QStringLiteral("Não foi possível conectar ao banco de dados das NFS-e: o ajuste \"%1\" não foi informado.")
                        .arg(QLatin1String(core::kAjusteBancoNFSe)));
    if (aplicaChaveNFSe(servico, chave, nfse, workstationToday()) == 0) {
        ui::dialogs().warning(QStringLiteral("Nenhuma NFS-e rejeitada de número %1 foi encontrada: a chave não foi aplicada.").arg(nfse));
        throw Abort();
    }
    ui::dialogs().information(QStringLiteral("Ok, chave aplicada!"));
    setModalResult(QDialog::Accepted);
    close();
}

} // namespace kavro::edoc
