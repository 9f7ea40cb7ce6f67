// The cost distribution of the invoice editor's financial tab and the equipment history tab: the
// buttons over their dialogs (inbound/editor/ISubDialogosNota.h), with the checks of inbound/DistribuicaoCusto.h
// and inbound/HistoricoEquipamento.h.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "inbound/custos/DistribuicaoCusto.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QToolButton>

namespace kavro::inbound {

namespace {

// Turns a dialog pointer into a reference, or raises an Error naming the form through
// I::nomeFormulario. The handlers that save the invoice call it before the save, so a missing
// dialog stops them with nothing written.
template <class I>
I& dialogoDistribuicao(I* dialogo)
{
    if (!dialogo)
        throw Error(QStringLiteral("O formulário %1 não está disponível.").arg(QLatin1String(I::nomeFormulario)));
    return *dialogo;
}

// The invoice saved and put back into edit state, as the tabs' dialogs expect it.
void gravaNotaDistribuicao(TF_Nota_Entrada_Detalhe_Novo& e)
{
    // Edit state is entered even when nothing was changed, so Grava() starts from the same state
    // for each caller.
    if (!e.MainTable->editing())
        e.MainTable->edit();
    e.Grava();
    e.MainTable->edit();
}

// The total is a query of its own and does not follow the rows of Q_DistribuicaoCusto, so the cost
// handlers call this after their dialog returns.
void reabreTotalDistribuicao(TF_Nota_Entrada_Detalhe_Novo& e)
{
    e.Q_Total_Custo.close();
    e.Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setValue(e.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    e.Q_Total_Custo.open();
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaCustoClick(QObject* /*Sender*/)
{
    if (!b_AdicionaCusto->isEnabled() || !MainTable)
        return;
    INota_Entrada_Detalhe_Custo_Novo& dialogo = dialogoDistribuicao(F_Nota_Entrada_Detalhe_Custo_Novo);
    const QDate inicio = core::valorConfiguracao("Data_Sistema_Custo_NE").toDate();
    const QDate entrada = MainTable->fieldByName(QStringLiteral("DATA_ENTRADA")).asDate();
    // the save comes between the date check and the balance check
    verificaInclusaoDistribuicao(inicio, entrada, {});
    // totalCusto receives only the key and cannot see edits still pending in MainTable, so these
    // are saved before the balance is checked. The date check has already passed by then, and a
    // refused date leaves the invoice unsaved.
    if (MainTable->editing())
        gravaNotaDistribuicao(*this);
    // The dates are left empty in this call, just as the balance was in the first one: each call
    // passes only the values of its own check.
    verificaInclusaoDistribuicao({}, {}, totalCusto(MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat()));
    dialogo.NovoRegistro(Q_DistribuicaoCusto);
    reabreTotalDistribuicao(*this);
}

void TF_Nota_Entrada_Detalhe_Novo::b_ModificaCustoClick(QObject* /*Sender*/)
{
    if (!MainTable || !Q_DistribuicaoCusto.active() || Q_DistribuicaoCusto.isEmpty())
        return;
    // a row of the items' distribution is refused whatever the button's state
    verificaOrigemDistribuicao(Q_DistribuicaoCusto, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    if (!b_ModificaCusto->isEnabled())
        return;
    INota_Entrada_Detalhe_Custo_Novo& dialogo = dialogoDistribuicao(F_Nota_Entrada_Detalhe_Custo_Novo);
    // This flag is shared beyond the editor object and stays false after the dialog closes;
    // conferirNota() reads it to decide whether to show its notice.
    vNotaGeradaImportacaoXML = false;
    // The permission check reads the payable titles, so a list not loaded yet is opened for this
    // invoice. One already open is left as it is.
    for (const DatasetFilhoNota& f : datasetsFilhos())
        if (f.dataset == &Q_Titulo_Pagar && !Q_Titulo_Pagar.active())
            reabreDatasetFilho(f, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    verificaPermissaoAlteracaoDistribuicao(Q_Titulo_Pagar);
    // Kept as a lambda because it can run twice: once normally and once more after a failure.
    const auto altera = [&] {
        dialogo.vchecaFormShow = false;
        dialogo.AlteraRegistro(Q_DistribuicaoCusto);
    };
    try {
        // An invoice whose SITUACAO is "F" skips the save and goes straight to the dialog.
        if (MainTable->editing() && MainTable->fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("F"))
            gravaNotaDistribuicao(*this);
        altera();
    } catch (const Abort&) {
        // Abort goes on to the caller with no warning, no cancel and no second attempt.
        throw;
    } catch (const Error& erro) {
        // the invoice's failed save is dropped and the row offered again
        ui::dialogs().warning(QString::fromUtf8(erro.what()), QStringLiteral("Atenção"));
        // The try covers the dialog call too, so an Error raised there also drops the pending
        // edits and opens the row again. A failure of this second attempt goes to the caller.
        MainTable->cancel();
        MainTable->edit();
        altera();
    }
    reabreTotalDistribuicao(*this);
}

void TF_Nota_Entrada_Detalhe_Novo::b_ExcluiCustoClick(QObject* /*Sender*/)
{
    if (!b_ExcluiCusto->isEnabled() || !MainTable || !Q_DistribuicaoCusto.active() || Q_DistribuicaoCusto.isEmpty())
        return;
    INota_Entrada_Detalhe_Custo_Novo& dialogo = dialogoDistribuicao(F_Nota_Entrada_Detalhe_Custo_Novo);
    for (const DatasetFilhoNota& f : datasetsFilhos())
        if (f.dataset == &Q_Titulo_Pagar && !Q_Titulo_Pagar.active())
            reabreDatasetFilho(f, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    // The check takes both the row and the payable titles, which is why the titles are opened
    // above. It comes before the dialog's delete, and the invoice itself is not saved on this
    // path.
    verificaExclusaoDistribuicao(Q_DistribuicaoCusto, Q_Titulo_Pagar);
    dialogo.ExcluiRegistro(Q_DistribuicaoCusto);
    reabreTotalDistribuicao(*this);
}

// ---- the equipment history ----

void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaHistoricoClick(QObject* /*Sender*/)
{
    if (!b_AdicionaHistorico->isEnabled() || !MainTable)
        return;
    INota_Entrada_Detalhe_Historico_Equipamento_Novo& dialogo = dialogoDistribuicao(F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo);
    // Unlike the cost tab, the save here does not depend on the invoice being in edit state.
    gravaNotaDistribuicao(*this);
    dialogo.NovoRegistro(Q_HistoricoEquip);
}

void TF_Nota_Entrada_Detalhe_Novo::b_ModificaHistClick(QObject* /*Sender*/)
{
    if (!b_ModificaHist->isEnabled() || !MainTable || !Q_HistoricoEquip.active() || Q_HistoricoEquip.isEmpty())
        return;
    INota_Entrada_Detalhe_Historico_Equipamento_Novo& dialogo = dialogoDistribuicao(F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo);
    dialogo.AlteraRegistro(Q_HistoricoEquip);
    // The list is read again after a change, with the invoice's key bound anew; adding and
    // deleting leave Q_HistoricoEquip as the dialog left it.
    for (const DatasetFilhoNota& f : datasetsFilhos())
        if (f.dataset == &Q_HistoricoEquip)
            reabreDatasetFilho(f, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
}

void TF_Nota_Entrada_Detalhe_Novo::b_ExcluiHistoricoClick(QObject* /*Sender*/)
{
    if (!b_ExcluiHistorico->isEnabled() || !MainTable || !Q_HistoricoEquip.active() || Q_HistoricoEquip.isEmpty())
        return;
    // The dialog reference is used for this one call, so a missing form raises its Error before
    // anything is deleted.
    dialogoDistribuicao(F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo).ExcluiRegistro(Q_HistoricoEquip);
}

} // namespace kavro::inbound
