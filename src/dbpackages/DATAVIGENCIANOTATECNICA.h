#pragma once
// KAVRO_PDV.DATAVIGENCIANOTATECNICA: the effective date of a technical note's version.
#include "platform/db/Database.h"

#include <QVariant>

namespace kavro::dbpackages {

// DATAVIGENCIANOTATECNICA(codigo_tecnico, empresa, modelo, versao, ambiente): DATA_VIGENCIA of
// KAVRO_PDV.NOTA_TECNICA for the note, version, model and environment letter, the company's own row
// before the row for every company (CODIGO_EMPRESA null); Null without a row. Touches no rows.
QVariant DATAVIGENCIANOTATECNICA(const db::Database& db, const QVariant& codigoTecnico, const QVariant& empresa,
                                 const QVariant& modelo, const QVariant& versao, const QVariant& ambiente);

} // namespace kavro::dbpackages
