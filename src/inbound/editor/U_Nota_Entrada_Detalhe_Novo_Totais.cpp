// The header values of the invoice editor: the total from the other values, the items' sums into
// the header, the weights, the spreading of the discount and expenses over the items when the
// products, discount or expenses edit is left, and the lock of the products value of a return with
// occurrence reports.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/nota/TotaisNotaEntrada.h"
#include "platform/db/Field.h"

namespace kavro::inbound {
namespace {

double valorEditTotais(const db::Query& nota, const char* campo) { return campos::numero(nota, campo); }

} // namespace

// Recomputes the invoice total from the other header values. It asks just for an active dataset,
// while the exit handlers below also require one being edited.
void TF_Nota_Entrada_Detalhe_Novo::Valor_Total(QObject* /*Sender*/)
{
    if (MainTable && MainTable->active())
        inbound::Valor_Total(*MainTable, v_nf_importacao_cat108);
}

// The rule gets the form's own Grava as a callback, so a save it makes goes through the editor.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaValorNota()
{
    if (MainTable && MainTable->active())
        inbound::AtualizaValorNota(*MainTable, [this] { Grava(); });
}

void TF_Nota_Entrada_Detalhe_Novo::PesoNota()
{
    if (MainTable && MainTable->active())
        inbound::PesoNota(*MainTable);
}

void TF_Nota_Entrada_Detalhe_Novo::atualizaDadosCustoMedioUnitario()
{
    // A returned refusal is shown to the user, and the Abort then stops whatever called this; an
    // empty result means there is nothing to report.
    if (MainTable && MainTable->active())
        if (const auto recusa = RecalculoItensNota(*MainTable, *this).atualizaDadosCustoMedioUnitario()) {
            mostraRecusaItem(*recusa);
            throw Abort();
        }
}

void TF_Nota_Entrada_Detalhe_Novo::RecalculaImpostoItens()
{
    if (MainTable && MainTable->active())
        RecalculoItensNota(*MainTable, *this).RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe_Novo::montaValoresNota()
{
    DBEdit7->OnEnter = [this](QObject* s) { DBEdit7Enter(s); };
    DBEdit7->OnExit = [this](QObject* s) { DBEdit7Exit(s); };
    DBEdit8->OnExit = [this](QObject* s) { DBEdit8Exit(s); };
    DBEdit9->OnEnter = [this](QObject* s) { DBEdit9Enter(s); };
    DBEdit9->OnExit = [this](QObject* s) { DBEdit9Exit(s); };
    DBEditValorTotal->OnEnter = [this](QObject* s) { DBEdit10Enter(s); };
    // These four edits share one exit handler, which renews the total but does not recalculate the
    // items as the exits of DBEdit7, DBEdit8 and DBEdit9 do.
    for (framework::TDBEdit* e : {DBEdit6, DBEdit27, DBEdit29, DBEdit26})
        e->OnExit = [this](QObject* s) { valorNotaExit(s); };
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Enter(QObject* /*Sender*/)
{
    if (!MainTable || !MainTable->active())
        return;
    // Closed and reopened at each entry, so occurrence reports recorded since the last visit are
    // counted when entraTotalProdutos decides.
    Q_BO.close();
    Q_BO.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    Q_BO.open();
    entraTotalProdutos(*MainTable, old_total_produtos, FsolicitarBoletimOcorrencia, !Q_BO.isEmpty());
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Exit(QObject* Sender)
{
    if (!MainTable || !MainTable->editing())
        return;
    // With products at zero the total is left as it is, but the items are still recalculated
    // below.
    if (valorEditTotais(*MainTable, "TOTAL_PRODUTOS") > 0)
        Valor_Total(Sender);
    // RecalculaImpostoItens hands this editor to RecalculoItensNota, so the new value is stored
    // before the call.
    new_total_produtos = valorEditTotais(*MainTable, "TOTAL_PRODUTOS");
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit8Exit(QObject* Sender)
{
    if (!MainTable || !MainTable->editing())
        return;
    // A discount of 50 disables the two item edits and 0 enables them again; without an item form
    // this step is skipped.
    new_descontos = valorEditTotais(*MainTable, "DESCONTOS");
    // the items' own discounts only while the invoice carries none
    if (INota_Entrada_Detalhe_Item_Novo* ie = itemNota())
        for (const char* nome : {"DBEdit12", "DBEdit17"})
            if (QWidget* w = ie->controle(QString::fromLatin1(nome)))
                w->setEnabled(new_descontos <= 0);
    if (valorEditTotais(*MainTable, "TOTAL_PRODUTOS") > 0)
        Valor_Total(Sender);
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Enter(QObject* /*Sender*/)
{
    // Kept on entry because the field holds the typed value by the time DBEdit9Exit runs.
    if (MainTable && MainTable->active())
        old_despesas_acessorias = valorEditTotais(*MainTable, "DESPESAS_ACESSORIAS");
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Exit(QObject* Sender)
{
    if (!MainTable || !MainTable->editing())
        return;
    new_despesas_acessorias = valorEditTotais(*MainTable, "DESPESAS_ACESSORIAS");
    if (valorEditTotais(*MainTable, "TOTAL_PRODUTOS") > 0)
        Valor_Total(Sender);
    RecalculaImpostoItens();
}

// Renews the total as soon as its edit is entered, so the user does not see an outdated sum.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit10Enter(QObject* Sender) { Valor_Total(Sender); }

void TF_Nota_Entrada_Detalhe_Novo::valorNotaExit(QObject* Sender)
{
    // Passing through the edit without the invoice in edit mode changes nothing.
    if (MainTable && MainTable->editing())
        Valor_Total(Sender);
}

} // namespace kavro::inbound
