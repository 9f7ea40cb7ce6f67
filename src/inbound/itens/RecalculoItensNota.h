#pragma once
// The spreading of an inbound invoice's header discount and accessory expenses over its items: each
// item's share and ICMS recomputed (calculaIcmsItemEntrada), written at once with its cost
// distribution, the cents left over put on the item of greatest value, the unit values refreshed and
// the automatic taxes regenerated; and the recomputation of every item's average unit cost through
// the item editor. The header edits' exits call RecalculaImpostoItens after recording the values
// before and after the user's change.
#include "inbound/itens/GravacaoItemEntrada.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

// What the recalculation reads of, and does to, the invoice editor besides the item checks' state.
class IEditorRecalculoItens : public IEditorItensNota {
public:
    ~IEditorRecalculoItens() override;

    // The header values before (old_) and after (new_) the user's last change.
    double new_total_produtos = 0;
    double old_total_produtos = 0;
    double new_descontos = 0;
    double old_descontos = 0;
    double new_despesas_acessorias = 0;
    double old_despesas_acessorias = 0;

    // The products total edit takes the focus.
    virtual void focaTotalProdutos() {}
    // The editor's Q_Item_Entrada closed and reopened for the invoice; nullptr while it has none.
    virtual db::Query* reabreItens() { return nullptr; }
    // The item editor pointed at a row of `itens` and what the item's save reads of it (nothing
    // without an item editor).
    virtual ContextoGravacaoItem contextoGravacaoItem(db::Query& /*itens*/) { return {}; }
    // What the item editor computes before an item's save (its unit cost and tax engine).
    virtual void antesDeGravarItem() {}
};

class RecalculoItensNota {
public:
    // `nota` is the invoice row (the browse form's Q_Nota_Entrada) in edit or insert state.
    RecalculoItensNota(db::Query& nota, IEditorRecalculoItens& editor) : nota_(nota), editor_(editor) {}

    // Refuses accessory expenses, and a discount, while products and services are 0; does nothing
    // when no value changed or there is nothing to spread; asks before losing taxes changed by hand
    // (No puts the previous header values back). Items are written one by one.
    void RecalculaImpostoItens();
    // The rounding leftovers of the invoice's discount and expenses on its item of greatest value
    // (ties by the lowest item key), with its cost distribution; then the unit values net of the
    // discount.
    void acertaDiferencaRateioNota(double descontoNota, double despesasAcessoriasNota, double sequencialNotaEntrada);
    // When the first item's taxes can carry credits, every item's unit cost through the item editor,
    // each row saved through the item's save, then what follows on the invoice once, all one unit of
    // work. A refusal of an item is answered and leaves every item as it was.
    std::optional<RecusaItem> atualizaDadosCustoMedioUnitario();

private:
    void recalculaItens();
    bool primeiroItemCreditaImpostos(const db::Query& itens) const;

    db::Query& nota_;
    IEditorRecalculoItens& editor_;
};

} // namespace kavro::inbound
