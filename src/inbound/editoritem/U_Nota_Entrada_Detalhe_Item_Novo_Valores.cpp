// The value panel: the seven value edits with their recomputation, reset lists and tax switches; the
// item total, the unit value and the stock quantity; the credit boxes; and the unit cost in stock.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/itens/CustoUnitarioItem.h"
#include "inbound/itens/ValoresItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>

namespace kavro::inbound {
namespace {

// Selects the recalculation branch in saidaValor. Unitario and Percentual run the same steps, as
// do Ipi and Frete, but Ipi must stay a separate value because it also narrows the tax flags set
// at the end.
enum class RecalculoValor { Unitario, Percentual, Desconto, Mercadoria, Ipi, Frete, Quantidade };

// One value edit: its comparison pair, what its exit recomputes and the release boxes it resets.
struct SaidaValorItem {
    // Object name of the edit. ligaEventosValores finds the control by it and saidaValorItem finds
    // the row by it, so it must match the name given to the widget.
    const char* edit;
    // Key into pares: entradaValor remembers under it and saidaValor compares under it, so both
    // sides take it from this row.
    const char* par;
    RecalculoValor recalculo;
    // Boxes passed to desmarcaLibera, and only when the pair has changed.
    std::vector<const char*> reinicia;
};

const std::vector<const char*> kReiniciaValoresItem = {"chkLiberadaBaseICMS", "chkLiberadoICMS", "chkLiberadoIPI", "chkLiberadoCOFINS",
                                                       "chkLiberadoPIS", "chkLiberadoISS"};

// Built on the first call and kept for the life of the program, so the pointers handed out by
// saidaValorItem stay valid. The unit value row adds the desoneration box to the usual six; the
// IPI row resets just the two ICMS boxes and the IPI one.
const std::vector<SaidaValorItem>& saidasValorItem()
{
    static const std::vector<SaidaValorItem> s = {
        {"DBEdit3", "valor_unitario", RecalculoValor::Unitario,
         {"chkLiberadaBaseICMS", "chkLiberadoICMS", "chkLiberadoIPI", "chkLiberadoCOFINS", "chkLiberadoPIS", "chkLiberadoISS",
          "chkLiberadaValorDesoneracao"}},
        {"DBEdit12", "desconto", RecalculoValor::Percentual, kReiniciaValoresItem},
        {"DBEdit17", "valorDesconto", RecalculoValor::Desconto, kReiniciaValoresItem},
        {"DBEdit14", "valor_total", RecalculoValor::Mercadoria, kReiniciaValoresItem},
        {"DBEdit15", "valor_ipi", RecalculoValor::Ipi, {"chkLiberadaBaseICMS", "chkLiberadoICMS", "chkLiberadoIPI"}},
        {"DBEdit9", "valor_frete", RecalculoValor::Frete, kReiniciaValoresItem},
        {"DBEdit13", "quantidade", RecalculoValor::Quantidade, kReiniciaValoresItem},
    };
    return s;
}

// Returns nullptr for an edit outside the table, which makes saidaValor leave without doing
// anything.
const SaidaValorItem* saidaValorItem(const QString& edit)
{
    for (const SaidaValorItem& s : saidasValorItem())
        if (edit == QLatin1String(s.edit))
            return &s;
    return nullptr;
}

} // namespace

// ---- the unit cost ----

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario(QObject*)
{
    db::Query* n = nota();
    if (!MainTable || !n)
        return;
    FonteCustoItemBanco fonte(Q_NF_Complementar, Q_NF_Origem, Q_NF_Item);
    GanchosCustoItem ganchos;
    // Gives the calculation a way back to the form's own calculaDifalItem.
    ganchos.calculaDifalItem = [this] { calculaDifalItem(); };
    const ResultadoCustoItem r = inbound::Valor_Unitario(fonte, *n, *MainTable, ganchos);
    if (!r.calculou)
        return;
    // Both costs are stored even when the new one is 0; only a positive new cost goes on to the
    // depreciation base. When nothing was calculated, the earlier pair stays.
    Custo_medio_unit_old = r.anterior;
    Custo_medio_unit_new = r.novo;
    // the depreciation base compares the unit cost just computed
    if (r.novo > 0)
        Base_Depreciacao_Bem();
}

// ---- the totals ----

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total_Item(QObject*)
{
    // The calculation runs first in the condition, so a missing or disabled DBEdit17 only
    // suppresses the focus change, not the recalculation.
    if (MainTable && inbound::Valor_Total_Item(*MainTable) && DBEdit17 && DBEdit17->isEnabled())
        DBEdit17->setFocus();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total(QObject*)
{
    if (MainTable)
        inbound::Valor_Total(*MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario_Item(QObject*)
{
    if (MainTable)
        inbound::Valor_Unitario_Item(*MainTable);
}

// Also the unit combo's close-up, exit and key release: the quantity edit's exit.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Exit(QObject*)
{
    // Passes DBEdit13 and not the sender, because saidaValor picks its row by object name and the
    // unit combo has no row.
    saidaValor(DBEdit13);
}

// ---- the value edits ----

void TF_Nota_Entrada_Detalhe_Item_Novo::entradaValor(const char* par)
{
    if (!MainTable)
        return;
    pares.lembra(QString::fromLatin1(par), *MainTable);
}

// Order matters: compare the pair, recalculate, reset the release boxes, build the flags from
// those boxes, then call verificaSituacao. A disabled or read-only edit skips all of it.
void TF_Nota_Entrada_Detalhe_Item_Novo::saidaValor(QObject* Sender)
{
    auto* edit = qobject_cast<framework::TDBEdit*>(Sender);
    const SaidaValorItem* s = edit ? saidaValorItem(edit->objectName()) : nullptr;
    if (!s || !MainTable || !edit->isEnabled() || edit->isReadOnly())
        return;
    db::Query& item = *MainTable;
    // Taken before the recalculations, which write to the same item and could otherwise blur what
    // the user changed.
    const bool mudou = pares.mudou(QString::fromLatin1(s->par), item);
    switch (s->recalculo) {
    case RecalculoValor::Unitario:
        Valor_Total_Item(edit);
        Valor_Total(edit);
        Valor_Unitario(edit);
        break;
    case RecalculoValor::Percentual:
        Valor_Total_Item(edit);
        Valor_Total(edit);
        Valor_Unitario(edit);
        break;
    case RecalculoValor::Desconto:
        // This is the one branch that recalculates only on a change. The flags and
        // verificaSituacao below still run when nothing changed.
        if (mudou) {
            configurarCampoDesconto(campos::numero(item, "SEQUENCIAL_ITEM_ENTRADA"), campos::numero(item, "VALOR_DESCONTO_ITEM"),
                                    QStringLiteral("S"));
            Valor_Total_Item(edit);
            Valor_Total(edit);
            Valor_Unitario(edit);
        }
        break;
    case RecalculoValor::Mercadoria: {
        Valor_Total(edit);
        const auto& estoque = contextoEditorNota().Estoque;
        // An unset Estoque callback counts the same as a result other than 1: only the total is
        // recalculated.
        if (estoque && estoque() == 1) {
            Valor_Unitario(edit);
            Valor_Unitario_Item(edit);
        }
        break;
    }
    case RecalculoValor::Ipi:
    case RecalculoValor::Frete:
        Valor_Total(edit);
        Valor_Unitario(edit);
        break;
    case RecalculoValor::Quantidade:
        // The stock quantity is written before the totals and the unit cost run, so they see the
        // new QUANTIDADE_UND. An item without a material keeps the quantity it has.
        if (vCalculaQtdeEstoque && !campos::nulo(item, "CODIGO_MATERIAL")) {
            Qtde_Conv = quantidadeEstoqueItem(db::Database::named(QStringLiteral("Data_Base")), item);
            campos::edita(item);
            campos::grava(item, "QUANTIDADE_UND", Qtde_Conv);
        }
        Valor_Total_Item(edit);
        Valor_Unitario(edit);
        Valor_Total(edit);
        break;
    }
    // Must come before the flags, which read these boxes through liberado. With chkLiberadoICMS
    // ticked, an unchanged quantity leaves atualiza_valor_imposto false; a changed one resets the
    // box first, so the flag comes out true.
    if (mudou)
        for (const char* c : s->reinicia)
            desmarcaLibera(c);
    FlagsVerificaSituacao f;
    f.atualiza_base = !liberado("chkLiberadaBaseICMS");
    f.atualiza_valor_imposto = !liberado("chkLiberadoICMS");
    f.atualiza_base_ipi = mudou;
    f.atualiza_valor_ipi = !liberado("chkLiberadoIPI");
    // An IPI exit leaves the PIS, COFINS and ISS flags at their defaults, in step with its reset
    // list, which has none of their boxes.
    if (s->recalculo != RecalculoValor::Ipi) {
        f.atualiza_base_pis_cofins = mudou;
        f.atualiza_base_iss = mudou;
        f.atualiza_valor_pis = !liberado("chkLiberadoPIS");
        f.atualiza_valor_cofins = !liberado("chkLiberadoCOFINS");
        f.atualiza_valor_iss = !liberado("chkLiberadoISS");
    }
    verificaSituacao(f);
    // Read last, so it takes the unit value left by Valor_Unitario_Item and verificaSituacao.
    if (s->recalculo == RecalculoValor::Mercadoria)
        ValorUnitarioAntigo = campos::numero(item, "VALOR_UNITARIO");
    if (s->recalculo == RecalculoValor::Quantidade) {
        // The tab needs both a converted quantity of exactly 1 and a category operation of A; a
        // quantity of 2 fails the test whatever the category.
        mostraAba(pcPatrimonio, "tsAgregado",
                  campos::numero(item, "QUANTIDADE_CONVERSAO") == 1
                      && campos::texto(Q_Categoria_, "OPERACAO_CONTROLE_PATRIMONIAL") == QLatin1String("A"));
        // The unit combo's events also reach this exit without a new entry into the quantity edit,
        // so the pair is levelled here instead of waiting for the next entradaValor.
        pares.iguala(QStringLiteral("quantidade"));
    }
}

// ---- the credit boxes and the discount switch ----

void TF_Nota_Entrada_Detalhe_Item_Novo::creditoClick(QCheckBox* caixa)
{
    // The edit state comes from Q_Item_Entrada when the context supplies it, otherwise from
    // MainTable. Outside editing the click writes nothing.
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    if (!caixa || !MainTable || !(itens ? itens->editing() : MainTable->editing()))
        return;
    static const std::pair<const char*, const char*> kCampos[] = {
        {"cbIcms", "CREDITA_ICMS"}, {"cbIpi", "CREDITA_IPI"}, {"cbPis", "CREDITA_PIS"}, {"cbCofins", "CREDITA_COFINS"},
        {"CBICMSST", "CREDITA_ICMS_ST"}, {"cbxDifAliquota", "CREDITA_DIFERENCIAL_ALIQUOTA"}};
    for (const auto& [nome, campo] : kCampos)
        if (caixa->objectName() == QLatin1String(nome))
            campos::grava(*MainTable, campo, caixa->isChecked() ? 1 : 0);
    // Runs after the 1 or 0 is in the item, since the unit cost is worked out from that same item.
    Valor_Unitario(caixa);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbNaoConsideraDescontoClick(QObject*)
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    // Lets the handler run while mostrando_ is set, even though the form is not visible yet.
    if (!mostrando_ && !isVisible())
        return;
    if (!MainTable || !(itens ? itens->editing() : MainTable->editing()))
        return;
    if (auto* c = findChild<QCheckBox*>(QStringLiteral("cbNaoConsideraDesconto")))
        campos::grava(*MainTable, "NAO_CONSIDERA_DESCONTO", c->isChecked() ? 1 : 0);
    // No pair is compared here: each click resets all six boxes and asks for a full recalculation,
    // except for the desoneration value.
    for (const char* c : kReiniciaValoresItem)
        desmarcaLibera(c);
    FlagsVerificaSituacao f = FlagsVerificaSituacao::todas(true);
    f.atualiza_valor_desoneracao = false;
    verificaSituacao(f);
}

// Controls that are not found are skipped, so a form lacking one of them still gets the other
// events.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosValores()
{
    for (const SaidaValorItem& s : saidasValorItem()) {
        auto* e = qobject_cast<framework::TDBEdit*>(controle(QString::fromLatin1(s.edit)));
        if (!e)
            continue;
        const bool boletim = e == DBEdit13 || e == DBEdit3 || e == DBEdit14;
        // par is a pointer to a string literal from the static table, so capturing it by value
        // stays valid after the loop. The boletim check comes before the pair is remembered.
        e->OnEnter = [this, par = s.par, boletim](QObject*) {
            if (boletim)
                verificaBoletimNotaEntrada();
            entradaValor(par);
        };
        e->OnExit = [this, e](QObject*) { saidaValor(e); };
    }
    // These names must match those in creditoClick's kCampos; a box missing there would
    // recalculate the cost without storing its tick.
    for (const char* nome : {"cbIcms", "cbIpi", "cbPis", "cbCofins", "CBICMSST", "cbxDifAliquota"})
        if (auto* c = findChild<QCheckBox*>(QString::fromLatin1(nome)))
            ui::connectGuarded(c, &QCheckBox::clicked, this, [this, c] { creditoClick(c); });
    if (auto* c = findChild<QCheckBox*>(QStringLiteral("cbNaoConsideraDesconto")))
        ui::connectGuarded(c, &QCheckBox::clicked, this, [this, c] { cbNaoConsideraDescontoClick(c); });
}

} // namespace kavro::inbound
