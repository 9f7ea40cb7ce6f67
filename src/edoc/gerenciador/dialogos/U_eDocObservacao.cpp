/*
 * Shows the observations text of a fiscal document in a memo bound to the caller's data source and
 * writes it back to the destination that _tipoObservacao selects. The type, the connection and the
 * manager screen have to be in place before the confirmation. B_GravaClick checks the text's
 * width, then gravaObservacoes picks the source of the document keys by type, and each route ends
 * in grava, which collects the keys and writes.
 */
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"

#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/ObservacoesDocumento.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

#include <QLabel>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::edoc {

TF_eDocObservacao::TF_eDocObservacao(QWidget* parent) : framework::TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_eDocObservacao"));
    setWindowTitle(QStringLiteral("Observações"));
    resize(520, 320);
    auto* layout = new QVBoxLayout(clientArea());
    Label1 = new QLabel(QStringLiteral("Observações"), clientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    DBMemo1 = new framework::TDBMemo(clientArea());
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataField(QStringLiteral("OBSERVACOES"));
    Label1->setBuddy(DBMemo1);
    layout->addWidget(DBMemo1);
    FirstTabField = DBMemo1;
    B_Novo->hide();
    NO_Insert = true;
    NO_Delete = true;
}

TF_eDocObservacao::~TF_eDocObservacao() = default;

void TF_eDocObservacao::prc_set_dsObservacoes(db::DataSource* p_dataSource)
{
    // Kept besides the memo's binding: the width check reads its dataset, and the MDF-e route
    // takes its key from there.
    _dataSource = p_dataSource;
    DBMemo1->setDataSource(p_dataSource);
}

void TF_eDocObservacao::FormShow(QObject* Sender)
{
    framework::TF_DetailGrid5::FormShow(Sender);
    // Decided at each show, so _situacao must be set beforehand; the comparison is exact, and a
    // lowercase "c" leaves the memo editable.
    DBMemo1->setReadOnly(_situacao == QLatin1String("C"));
    // textCursor() returns a copy, so moving it has no visible effect until setTextCursor hands it
    // back.
    QTextCursor fim = DBMemo1->textCursor();
    fim.movePosition(QTextCursor::End);
    DBMemo1->setTextCursor(fim);
}

void TF_eDocObservacao::B_GravaClick(QObject* /*Sender*/)
{
    // a text too long for its column is refused with the dialog still open, the text kept to be shortened
    if (const std::optional<DestinoObservacao> destino = destinoObservacao(_tipoObservacao); destino && _database.isValid()) {
        const QString recusa =
            recusaLarguraObservacao(_database, *destino, DBMemo1->toPlainText(), _dataSource ? _dataSource->dataSet() : nullptr);
        if (!recusa.isEmpty()) {
            ui::dialogs().warning(recusa);
            DBMemo1->setFocus();
            return;
        }
    }
    // Created only after the width check, so a refusal leaves the dialog open; from here on it
    // closes on every exit, even when Abort passes through.
    db::ScopeExit fecha{[this] { close(); }};
    gravaObservacoes();
}

void TF_eDocObservacao::gravaObservacoes()
{
    try {
        // " NE " becomes "ne"; a type that matches no branch writes nothing and shows no message.
        const QString tipo = _tipoObservacao.trimmed().toLower();
        if (tipo == QLatin1String("ne"))
            gravarObservacaoEntrada(_telaEdoc ? _telaEdoc->selecionarNFe() : nullptr);
        else if (tipo == QLatin1String("ct"))
            gravarObservacaoCTe(_telaEdoc ? _telaEdoc->selecionarCTe() : nullptr);
        else if (tipo == QLatin1String("ns"))
            gravarObservacaoSaida(_telaEdoc ? _telaEdoc->selecionarNFe() : nullptr);
        else if (tipo == QLatin1String("mdf"))
            gravarObservacaoMDFe();
    } catch (const Abort&) {
        // Abort goes on to the caller without a message, while an Error is shown and ends here.
        throw;
    } catch (const Error& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao gravar Observações!\r") + e.message());
    }
}

void TF_eDocObservacao::gravarObservacaoEntrada(db::Query* Q_Notas) { grava(QStringLiteral("ne"), Q_Notas); }

void TF_eDocObservacao::gravarObservacaoCTe(db::Query* Q_Notas) { grava(QStringLiteral("ct"), Q_Notas); }

void TF_eDocObservacao::gravarObservacaoSaida(db::Query* Q_Notas) { grava(QStringLiteral("ns"), Q_Notas); }

// The text goes back where it was read: the MDF-e of the observation row (the managers have no
// selection of MDF-e).
void TF_eDocObservacao::gravarObservacaoMDFe()
{
    grava(QStringLiteral("mdf"), _dataSource ? _dataSource->dataSet() : nullptr);
}

// The destination is dereferenced unchecked, so tipo must be one that destinoObservacao knows.
void TF_eDocObservacao::grava(const QString& tipo, db::Query* Q_Notas)
{
    const std::optional<DestinoObservacao> destino = destinoObservacao(tipo);
    QVariantList chaves;
    if (tipo == QLatin1String("mdf")) {
        // A closed or empty dataset leaves the key list empty instead of reading a field without a
        // row.
        if (Q_Notas && Q_Notas->active() && !Q_Notas->isEmpty())
            chaves << Q_Notas->fieldByName(destino->campoChave).value();
    } else {
        chaves = chavesDocumentos(Q_Notas, destino->campoChave);
    }
    // B_GravaClick skips the width check without a valid connection, so that case surfaces here,
    // as the message gravaObservacoes shows.
    if (!_database.isValid())
        throw Error(QStringLiteral("A conexão das observações não foi informada."));
    gravaObservacao(_database, *destino, chaves, DBMemo1->toPlainText());
}

} // namespace kavro::edoc
