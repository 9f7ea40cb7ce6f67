// The batch CT-e import of the "Multi CTe" tab of TF_Nota_Entrada_Novo: the button, the waiting
// panel and the row's error log; the rule lives in ImportacaoMultiCte.
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/widgets/PainelAguarde.h"
#include "inbound/workspace/ImportacaoMultiCte.h"
#include "platform/core/ErrorHandler.h"
#include "platform/ui/EventGuard.h"
#include "ui_U_Nota_Entrada_Novo.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Copies the row the Multi CTe list stands on into a plain struct and hands it, with the company,
// its UF, a log and callbacks for the waiting panel, to importarLinhaMultiCte. When the import
// returns, the search runs again so the list shows the new state. Errors are logged against the
// list's current row, read by the same copying function, and are dropped when the list is closed
// or empty. A null ID_MDECONSULTARETORNO is kept as an invalid QVariant, so it can be told from an
// id of 0.
LinhaMultiCte linhaAtual(db::Query& q)
{
    LinhaMultiCte l;
    l.tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
    l.id = q.fieldByName(QStringLiteral("ID_ITEM_MULTICTE")).asFloat();
    l.protocolo = q.fieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO")).asFloat();
    l.chave = q.fieldByName(QStringLiteral("CTE_CHAVE_ACESSO")).asString();
    l.emissao = q.fieldByName(QStringLiteral("CTE_DATA_EMISSAO")).asDateTime();
    const db::Field& mde = q.fieldByName(QStringLiteral("ID_MDECONSULTARETORNO"));
    l.idMde = mde.isNull() ? QVariant() : QVariant(mde.asFloat());
    return l;
}

} // namespace

void TF_Nota_Entrada_Novo::criaAbaMultiCte()
{
    btnImportarMultiCTE = new QToolButton(tsMultiCte);
    btnImportarMultiCTE->setObjectName(QStringLiteral("btnImportarMultiCTE"));
    btnImportarMultiCTE->setText(QStringLiteral("Importar Multi CTe"));
    btnImportarMultiCTE->setToolTip(QStringLiteral("Importar Multi CTe"));
    // Placed just after btnPosicinarInconcistencia, which must already be in this layout: indexOf
    // gives -1 for an absent widget and the button would land at position 0.
    ui_->multiCteTopoLayout->insertWidget(ui_->multiCteTopoLayout->indexOf(btnPosicinarInconcistencia) + 1, btnImportarMultiCTE);
    pnlGerandoNota = new framework::PainelAguarde(QStringLiteral("Aguarde, criando nota!"), this);
    pnlGerandoNota->setObjectName(QStringLiteral("pnlGerandoNota"));
    ui::connectGuarded(btnImportarMultiCTE, &QToolButton::clicked, this, [this] { btnImportarMultiCTEClick(btnImportarMultiCTE); });
}

void TF_Nota_Entrada_Novo::btnImportarMultiCTEClick(QObject* /*Sender*/)
{
    if (!Q_MultiCTE.active() || Q_MultiCTE.isEmpty())
        return;
    // Closed and reopened so that the UF below is read afresh; with no row it stays a null string.
    Q_ParametrosEDoc.close();
    Q_ParametrosEDoc.open();
    codEmpresa = empresaSelecionada();
    ContextoMultiCte c;
    c.codigoEmpresa = empresaSelecionada();
    c.ufEmpresa = Q_ParametrosEDoc.eof() ? QString() : Q_ParametrosEDoc.fieldByName(QStringLiteral("UF")).asString();
    c.owner = this;
    c.logAba = logImportacao();
    c.mostraAguarde = [this] { pnlGerandoNota->mostra(); };
    c.escondeAguarde = [this] { pnlGerandoNota->hide(); };
    // Copied before the import, so the import does not depend on the dataset staying on this row.
    const LinhaMultiCte linha = linhaAtual(Q_MultiCTE);
    id_categoria_MultiCTe = 0;
    importarLinhaMultiCte(linha, c);
    btnLocalizaClick(this);
}

void TF_Nota_Entrada_Novo::GravaLogErroMultiCTE(int /*FProtocoloIntegracao*/, const QString& FMessage)
{
    if (Q_MultiCTE.active() && !Q_MultiCTE.isEmpty())
        gravaLogLinhaMultiCte(linhaAtual(Q_MultiCTE), FMessage);
}

void TF_Nota_Entrada_Novo::NotificarErroMultiCTE(QObject* /*Sender*/, const std::exception& E)
{
    GravaLogErroMultiCTE(Q_MultiCTE.active() ? Q_MultiCTE.fieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO")).asInteger() : 0,
                         exceptionMessage(E));
}

} // namespace kavro::inbound
