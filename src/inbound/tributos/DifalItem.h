#pragma once
// The DIFAL of an inbound item: the routines without a form that the item editor and the supplier
// XML import call. The DIFAL tab's own rules join them here.
#include "inbound/tributos/ValidacoesFiscaisItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace kavro::inbound {

// The rate difference: the database's absolute value of aliquota_icms minus aliquota_icms_origem,
// a Null rate counting 0 (selected from KAVRO.DUAL as DIFERENCIAL_ALIQUOTA).
double CalculaDiferencialAliquota(const db::Database& db, double aliquota_icms, double aliquota_icms_origem);

// The ICMS charged and exonerated under a reduction: charged := (base - base x aliquota_reducao / 100)
// x aliquota / 100; valor_icms := charged and valor_desonerado := base x aliquota / 100 - charged (the
// unrounded charged), each rounded to 2 places with halves to even in extended precision.
void CalculaIcmsComReducao(double& valor_icms, double& valor_desonerado, double base, double aliquota, double aliquota_reducao);

// The company marks "DIF (+)" by itself: MARCAR_AUTO_NOTA_ENTRADA_DIFAL (0 when Null) of its
// KAVRO_MAT.PARAMETRO_MATERIAIS row is greater than 0.
bool marcaAutoDifalEmpresa(const db::Database& db, double empresa);

// A CT-e (model "57") whose DIFAL is computed: KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE of the
// invoice is greater than 0. False for any other model.
bool verificaDifalCte(const db::Database& db, const QString& modeloDocumento, double sequencialNota);

// The DIFAL tab is offered for a CFOP of another state or abroad (first digit 2 or 3), or a CT-e
// whose DIFAL is computed.
bool abaDifalVisivel(double cfop, bool cteDifal);

// The form of calculation of an item's DIFAL. "U" to begin with; the entry ICMS rules count only
// with the unified entry on (inicio_imposto_entrada_auto set and ativa_nota_entrada_unificada above
// 0). The first of, by rank: a rule of the category and the two states valid on the entry day whose
// classifying columns match (a rule column or an argument of 0 matches anything; rank 0 with
// nature, enquadramento and classification all set down to 7 with none), then the classification's
// exception (9), then the supplier (10). Among rules of one rank the lowest id. A first row whose form
// is Null gives ""; "U" stays only when nothing is found.
QString BuscaFormaCalculoDifal(const db::Database& db, const QString& codigo_situacao_tributaria, const QString& uf_origem,
                               const QString& uf_destino, double codigo_fornecedor, double codigo_material,
                               double sequencial_categoria_entrada, double natureza_estabelecimento,
                               double enquadramento_estabelecimento, double id_classificacao_fiscal, double codigo_natureza_operacao,
                               const QDate& data_entrada);

// The package's DIFAL base (KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA); 0 without row.
double CalculaBaseDifal(const db::Database& db, const QString& forma_calculo_difal, double valor_mercadoria, double diferencial_aliquota,
                        double aliquota_estado_origem, double aliquota_icms_interno, double libera_base_dif_aliquota,
                        double base_diferencial_aliquota);
// The package's DIFAL value (CALCULA_VALOR_DIF_ALIQUOTA, bound in the package's own order); 0 without row.
double CalculaValorDifal(const db::Database& db, const QString& forma_calculo_difal, double valor_mercadoria, double diferencial_aliquota,
                         double aliquota_estado_origem, double aliquota_icms_interno, double base_diferencial_aliquota);
// Both: valor and base 0, then the base, then the value on that base.
void CalculaDifal(const db::Database& db, const QString& forma_calculo_difal, double& valor, double& base, double valor_mercadoria,
                  double diferencial_aliquota, double aliquota_estado_origem, double aliquota_icms_interno,
                  double libera_base_dif_aliquota, double base_diferencial_aliquota);

// ---- the item editor's DIFAL, on the item row and the invoice row ----

// The form for the item: its own for an occurrence-report category, else BuscaFormaCalculoDifal with
// the item's and the invoice's keys.
QString formaCalculoDifalItem(const db::Database& db, const db::Query& item, const db::Query& nota, bool boletimOcorrencia);

// calculaDifalItem: the form to FORMA_CALCULO_DIFAL (always); with goods above 0 and an item that is
// not single-phase, BASE_DIFERENCIAL_ALIQUOTA and VALOR_DIFERENCIAL_ALIQUOTA from the package, the
// ICMS base standing for the goods value. The form is written also when the package fails.
void calculaDifalItem(const db::Database& db, db::Query& item, const db::Query& nota, bool boletimOcorrencia, bool monofasico,
                      bool liberaBase);

// recalculaDifalItem's guards: an invoice open for changes (not 'C', 'F', 'O' or 'R'), the item in
// edit or insert, and its material, classification, CFOP and ICMS situation all informed.
bool recalculaDifalItemPermitido(const db::Query& item, const db::Query& nota);

// The group "Diferencial de Alíquota": open for an "FE" CFOP of an item not single-phase, or a CT-e
// with DIFAL; the states of its edits (the rates' only without the automatic tax rules).
std::vector<std::pair<QString, EstadoCampo>> estadosGrupoDifal(const QString& tipoNatureza, bool monofasico, bool cteDifal,
                                                               bool impostoEntradaAutomatico);

// The tab "DIFAL" ("Calcular"): the split between the start and the end state and the poverty fund.
enum class PartilhaDifal {
    Calculada,
    SemMercadoria,         // goods not above 0: nothing computed
    Zerada,                // a rate or the share missing: the four values 0
    SemAliquotaDestino,    // zeroed, and the end-state rate is to be asked for
    AliquotaDestinoInvalida,   // an end-state rate of 100 or more: refused, nothing changed
};
PartilhaDifal calculaDifalPartilha(const db::Database& db, db::Query& item, const db::Query& nota, bool boletimOcorrencia);

} // namespace kavro::inbound
