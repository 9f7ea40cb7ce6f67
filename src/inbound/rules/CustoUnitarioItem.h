#pragma once
// The unit cost in stock of an inbound item (the item editor's Valor_Unitario): the net cost of the
// item's material over the chain formed by the invoice, the invoices that complement it and the one it
// complements, divided by the stock quantity of the chain's first invoice.
#include "core/U_KAVRO_CadeiaComplemento.h"
#include "platform/db/Query.h"

#include <QString>
#include <functional>
#include <optional>

namespace kavro::inbound {

// What one row's cost reads: the item row (with its invoice's totals) or a stored item of another
// invoice of the chain.
struct LinhaCustoItem {
    double valorMercadoria = 0;
    double totalProdutosNota = 0;
    double descontosNota = 0;
    double despesasAcessoriasNota = 0;
    double valorFrete = 0;
    double ipi = 0;
    double valorIpi = 0;
    double creditaIpi = 0;
    double creditaIcms = 0;
    double icms = 0;
    double reducaoIcms = 0;
    double creditaPis = 0;
    double valorPisNfe = 0;
    double creditaCofins = 0;
    double valorCofinsNfe = 0;
    double creditaIcmsSt = 0;
    double valorIcmsSt = 0;
    double valorIcmsStRetido = 0;
    double valorDiferencialAliquota = 0;
    double quantidadeUnd = 0;
};

// The row's columns; the invoice totals under TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA and
// DESPESAS_ACESSORIAS_NOTA.
LinhaCustoItem linhaCustoDe(const db::Query& linha);
// The net cost of one row, every term by the two-place text rounding: goods plus IPI, less the credited
// IPI, ICMS, PIS and COFINS and the row's share of the invoice discount, plus its share of the accessory
// expenses, its own freight, the credited ST and the DIFAL.
double custoLinhaItem(const LinhaCustoItem& l);

// An invoice of the chain as the walks follow it.
using EloNotaCusto = core::EloNotaComplemento;

// The chain's complements and origins, and what the cost reads of its invoices.
class IFonteCustoItem : public core::IFonteCadeiaComplemento {
public:
    // nvl(DEVOLUCAO, 0) of the entry category.
    virtual double devolucaoCategoria(double sequencialCategoria) = 0;
    // The first stored item (in key order) of the material on the invoice.
    virtual std::optional<LinhaCustoItem> itemDaNota(double sequencialNota, double codigoMaterial) = 0;
};

// On the editor's queries Q_NF_Complementar, Q_NF_Origem and Q_NF_Item (montaConsultasCustoItem
// gives them their statements), reading the database afresh each time.
class FonteCustoItemBanco : public IFonteCustoItem {
public:
    FonteCustoItemBanco(db::Query& complementar, db::Query& origem, db::Query& item)
        : complementar_(complementar), origem_(origem), item_(item)
    {
    }
    double devolucaoCategoria(double sequencialCategoria) override;
    std::optional<EloNotaCusto> complementar(const EloNotaCusto& nota) override;
    std::optional<EloNotaCusto> origem(const EloNotaCusto& nota) override;
    std::optional<LinhaCustoItem> itemDaNota(double sequencialNota, double codigoMaterial) override;

private:
    db::Query& complementar_;
    db::Query& origem_;
    db::Query& item_;
};
void montaConsultasCustoItem(db::Query& complementar, db::Query& origem, db::Query& item);

struct GanchosCustoItem {
    std::function<void()> calculaDifalItem;       // the DIFAL of the item being edited, before its cost
    std::function<void()> Base_Depreciacao_Bem;   // the asset depreciation base, after a positive cost
};

struct ResultadoCustoItem {
    bool calculou = false;
    double anterior = 0;   // Custo_medio_unit_old
    double novo = 0;       // Custo_medio_unit_new
};

// VALOR_UNITARIO of the item row (nothing unless it is in edit or insert). Each walk stops at an
// invoice it has already visited, so a chain that complements itself is costed once.
ResultadoCustoItem Valor_Unitario(IFonteCustoItem& fonte, db::Query& nota, db::Query& item, const GanchosCustoItem& ganchos = {});

} // namespace kavro::inbound
