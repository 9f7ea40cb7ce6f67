#pragma once
// The rules of the item editor's IPI, PIS/COFINS and ISS tabs: which release boxes a rate or base
// edit resets and which amounts it lets the tax engine recompute, the PIS/COFINS situation's defaults
// (its rates by the company's regime, the credit and its five base flags), and the presumed-credit
// rate of an item (BuscaAliquotaPisCofins).
#include "inbound/tributos/ImpostosItemEntrada.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <functional>
#include <optional>

namespace kavro::inbound {

// A rate or base edit of the tabs: its comparison pair and field, the release boxes it resets when
// changed, the amounts it lets the engine recompute (each while its box is unchecked) and whether the
// unit cost follows.
struct SaidaValorImpostoItem {
    const char* edit;
    const char* par;
    const char* campo;
    const char* caixas[2];
    bool ipi, pis, cofins, iss;
    bool valorUnitario;
};
// The edit's row; nullptr for an edit of no row.
const SaidaValorImpostoItem* saidaValorImpostoItem(const QString& edit);
// The engine's flags for that edit, `liberado` answering whether a box is checked.
FlagsVerificaSituacao flagsSaidaValorImposto(const SaidaValorImpostoItem& saida, const std::function<bool(const char*)>& liberado);

// The PIS/COFINS situation's row with the invoice company's: the default rates of the company's
// regime (INCIDENCIA_TRIB_PIS_COFINS 1 or Null: non-cumulative; else cumulative), Null flags as 0.
struct SituacaoPisCofinsEntrada {
    int tipo = 0;
    int incideCustoMedio = 0;
    double aliquotaPis = 0;
    double aliquotaCofins = 0;
    int possuiExcecaoBase = 0;
    int deduzIcmsPis = 0;
    int deduzIcmsCofins = 0;
    int deduzFecpPis = 0;
    int deduzFecpCofins = 0;
    // "PIS (-)" and "COFINS (-)" checked (and locked): a taxed situation whose credit leaves the cost.
    bool creditaCusto() const { return tipo == 1 && incideCustoMedio == 1; }
};
// No row when the situation or the company is unknown.
std::optional<SituacaoPisCofinsEntrada> situacaoPisCofinsEntrada(const db::Database& base, const QString& situacao, double codigoEmpresa);
// The defaults into the item: the five flags always, the two rates when the situation changed.
void aplicaSituacaoPisCofins(db::Query& item, const SituacaoPisCofinsEntrada& s, bool situacaoMudou);

// The PIS (imposto 3) or COFINS (4) rate as a fraction, not a percentage: the observation's rate of
// the item's CFOP for the tax (a row without company serves every company) over 100, times the
// presumed credit of the fiscal classification (the product's before the material's) over 100 when
// there is one. A missing row counts as 0; a failing statement raises.
double BuscaAliquotaPisCofins(const db::Database& base, double codigoMaterial, double codigoEmpresa, double cfop, int imposto);
// The same on the item dataset (CODIGO_MATERIAL, CODIGO_EMPRESA, CODIGO_NATUREZA_OPERACAO).
double BuscaAliquotaPisCofins(const db::Database& base, const db::Query& QueryItem, int Imposto);

} // namespace kavro::inbound
