#pragma once
// Fiscal look-ups shared by the item screens: ICMS deferral of a tax situation, the ST operation of the
// DIEF declaration, single-phase fuel taxation, the product's taxable unit and the region of a client's
// state. Each reads the database afresh through "Data_Base"; database errors pass to the caller.
#include "framework/widgets/AcoesTela.h"
#include "platform/db/SqlFragment.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

namespace kavro::core {

// The deferral flag of a tax situation: `diferimento` itself unless it is -1 and the code is not empty,
// then KAVRO_FIS.SITUACAO_TRIBUTARIA.DIFERIMENTO of the code. A code without a row (or without the
// flag) is refused with kavro::Error.
int diferimentoSituacaoTributaria(const QString& codigoSituacaoTributaria, int diferimento);

// What the deferral edit shows: open for deferral 1; otherwise locked (disabled, in the menus' colour)
// and its field set to 0 through gravaCampo (may be empty). The item form paints the state.
framework::EstadoCampo habilitaDiferimento(const QString& codigoSituacaoTributaria,
                                           const std::function<void(const QVariant&)>& gravaCampo, int diferimento);

// The ST operation of the DIEF for a fiscal operation of one of the kinds `tiposNatureza` (a fixed
// list of quoted kinds, "'E','S'"): operacao_st_dief_sem when the tax value is 0, else
// operacao_st_dief; Null when there is no row.
QVariant buscaOperacaoStDief(db::SqlFragment tiposNatureza, double codigoNatureza, double valorImposto);

// True when the tax situation is marked single-phase and its code ends in 02, 15, 53 or 61 (at least
// three characters).
bool tributacaoMonofasica(const QString& codigoSituacaoTributaria);

// The stored function's answer for the product and the kind ("P": the product itself); 0 when none.
int produtoTributacaoMonofasica(const QString& tipo, double sequencialProduto);

// The taxable unit of the product's fiscal classification; empty when none.
QString unidadeTributavelProduto(double sequencialProduto);

// Ad-rem ICMS rate and blend index of the material's fuel product, valid at the entry date (days
// compared whole); both 0 when there is no row.
void dadosCombustivelAnp(double& adRemIcms, double& indiceMistura, double codigoMaterial, const QDate& dataEntrada);

// codigo_regiao_uf of the client's state, as text; empty when the client has no state or the state
// has no row.
QString regiaoUfCliente(double codigoCliente);

} // namespace kavro::core
