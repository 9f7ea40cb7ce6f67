#pragma once
// Valor_Unitario_Legado: the first generation's unit cost of an inbound item, in place of the item
// editor's. The cost of the item's material over its invoice's complement chain (forward to the last
// complement, then back to the first invoice), divided by the stock quantity of the last row costed;
// each row's share of the invoice discount and expenses is cut to two places, every other term rounded
// to two places (halves away from zero); the item's DIFAL is computed again before each row's cost.
#include "inbound/itens/U_KAVRO_CadeiaComplemento.h"
#include "platform/db/Query.h"


namespace kavro::xmlimport {

using LinhaCustoLegado = core::LinhaCustoNota;

// cost(R): goods with the item discount, plus IPI, less the credited IPI, ICMS, PIS and COFINS and the
// row's share of the invoice discount, plus its share of the expenses, its freight, the credited ST
// (or the retained ST when no ST is charged) and the DIFAL.
double custoLinhaLegado(const LinhaCustoLegado& linha);

// The statements of Q_NF_Complementar, Q_NF_Origem and Q_NF_Item, made for the chain's source.
struct ConsultasCustoLegado {
    ConsultasCustoLegado();
    db::Query Q_NF_Complementar;
    db::Query Q_NF_Origem;
    db::Query Q_NF_Item;
};

// The chain of the database, on its own three queries.
class FonteCustoLegadoBanco : private ConsultasCustoLegado, public core::FonteCustoCadeiaBanco {
public:
    FonteCustoLegadoBanco() : core::FonteCustoCadeiaBanco(Q_NF_Complementar, Q_NF_Origem, Q_NF_Item) {}
};

// The item editor's switches and the values its form remembered before the edit.
struct ChavesCustoLegado {
    bool mantemFormaDifal = false;   // the invoice editor keeps the item's form of the DIFAL
    bool liberaBaseDifal = false;    // the item form frees the DIFAL base for editing
    bool controleBem = false;        // the item is under asset control
    double valorUnitarioAntes = 0;   // VALOR_UNITARIO_ITEM
    double quantidadeAntes = 0;      // QUANTIDADE_UND
    double baseCiapAntes = 0;        // VALOR_BASE_CIAP_BEM
    double custoAntes = 0;           // VALOR_UNITARIO
};

struct ResultadoCustoLegado {
    bool calculou = false;
    double anterior = 0;   // the old unit cost
    double novo = 0;       // the new unit cost
};

// VALOR_UNITARIO of the item row being edited (nothing unless it is in edit or insert), the invoice
// header `nota` with the workspace's joins (UF_EMPRESA, UF_CLIENTE_FORNECEDOR, NATUREZA_ESTABELECIMENTO,
// ENQUADRAMENTO). The DIFAL goes through the entry tax rules in force.
ResultadoCustoLegado Valor_Unitario_Legado(core::IFonteCustoCadeia& fonte, const db::Query& nota, db::Query& item,
                                           const ChavesCustoLegado& chaves = {});

} // namespace kavro::xmlimport
