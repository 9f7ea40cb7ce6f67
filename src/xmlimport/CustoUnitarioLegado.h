#pragma once
// Valor_Unitario_Legado: the first generation's unit cost of an inbound item, in place of the item
// editor's. The cost of the item's material over its invoice's complement chain (forward to the last
// complement, then back to the first invoice), divided by the stock quantity of the last row costed;
// each row's share of the invoice discount and expenses is cut to two places, every other term rounded
// to two places (halves away from zero); the item's DIFAL is computed again before each row's cost.
#include "core/U_KAVRO_CadeiaComplemento.h"
#include "platform/db/Query.h"

#include <optional>

namespace kavro::xmlimport {

// What one row's cost reads: the item row (with its invoice's totals) or a stored item of another
// invoice of the chain.
struct LinhaCustoLegado {
    double quantidadeUnd = 0;
    double valorMercadoria = 0;
    double valorDescontoItem = 0;
    double totalProdutosNota = 0;
    double descontosNota = 0;
    double despesasAcessoriasNota = 0;
    double valorFrete = 0;
    double valorIpi = 0;
    double ipi = 0;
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
};

// The row's columns (the invoice totals under TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA and
// DESPESAS_ACESSORIAS_NOTA).
LinhaCustoLegado linhaCustoLegadoDe(const db::Query& linha);
// cost(R): goods with the item discount, plus IPI, less the credited IPI, ICMS, PIS and COFINS and the
// row's share of the invoice discount, plus its share of the expenses, its freight, the credited ST
// (or the retained ST when no ST is charged) and the DIFAL.
double custoLinhaLegado(const LinhaCustoLegado& linha);

// The chain and what the cost reads of its invoices.
class IFonteCustoLegado : public core::IFonteCadeiaComplemento {
public:
    // nvl(DEVOLUCAO, 0) of the entry category.
    virtual double devolucaoCategoria(double sequencialCategoria) = 0;
    // The first stored item (in key order) of the material on the invoice (Q_NF_Item).
    virtual std::optional<LinhaCustoLegado> itemDaNota(double sequencialNota, double codigoMaterial) = 0;
};

// On Q_NF_Complementar, Q_NF_Origem and Q_NF_Item of the database.
class FonteCustoLegadoBanco : public IFonteCustoLegado {
public:
    FonteCustoLegadoBanco();
    double devolucaoCategoria(double sequencialCategoria) override;
    std::optional<core::EloNotaComplemento> complementar(const core::EloNotaComplemento& nota) override;
    std::optional<core::EloNotaComplemento> origem(const core::EloNotaComplemento& nota) override;
    std::optional<LinhaCustoLegado> itemDaNota(double sequencialNota, double codigoMaterial) override;

private:
    db::Query Q_NF_Complementar;
    db::Query Q_NF_Origem;
    db::Query Q_NF_Item;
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
ResultadoCustoLegado Valor_Unitario_Legado(IFonteCustoLegado& fonte, const db::Query& nota, db::Query& item,
                                           const ChavesCustoLegado& chaves = {});

} // namespace kavro::xmlimport
