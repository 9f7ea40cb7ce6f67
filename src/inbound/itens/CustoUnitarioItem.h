#pragma once
// The unit cost in stock of an inbound item (the item editor's Valor_Unitario): the net cost of the
// item's material over the chain formed by the invoice, the invoices that complement it and the one it
// complements, divided by the stock quantity of the chain's first invoice.
#include "inbound/itens/U_KAVRO_CadeiaComplemento.h"
#include "platform/db/Query.h"

#include <QString>
#include <functional>
#include <optional>

namespace kavro::inbound {

// What one row's cost reads, the chain's invoices as the walks follow them and the chain's source:
// the core's, shared with the first generation's unit cost.
using LinhaCustoItem = core::LinhaCustoNota;
using EloNotaCusto = core::EloNotaComplemento;
using IFonteCustoItem = core::IFonteCustoCadeia;
// On the editor's queries Q_NF_Complementar, Q_NF_Origem and Q_NF_Item.
using FonteCustoItemBanco = core::FonteCustoCadeiaBanco;

inline LinhaCustoItem linhaCustoDe(const db::Query& linha) { return core::linhaCustoNotaDe(linha); }
// The net cost of one row, every term by the two-place text rounding: goods plus IPI, less the credited
// IPI, ICMS, PIS and COFINS and the row's share of the invoice discount, plus its share of the accessory
// expenses, its own freight, the credited ST and the DIFAL.
double custoLinhaItem(const LinhaCustoItem& l);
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
