#pragma once
// The DIFAL of an inbound item: the routines without a form that the item editor and the supplier
// XML import call. The DIFAL tab's own rules join them here.
#include "platform/db/Database.h"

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

} // namespace kavro::inbound
