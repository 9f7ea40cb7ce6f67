#pragma once
// KAVRO_MAT.CUSTO_MEDIO: the average cost of a material in a company at a date.
#include "platform/db/Database.h"

#include <QDateTime>
#include <map>

namespace kavro::dbpackages {

// CUSTO_MEDIO(codigo_material, data, codigo_empresa): the quantity-weighted unit value of the
// company's inbound items of the material (KAVRO_MAT.ITEM_ENTRADA of KAVRO_MAT.NOTA_ENTRADA) that
// entered up to the day of `data`: the sum of their VALOR_TOTAL over the sum of their QUANTIDADE_UND.
// Items without a positive quantity and invoices that are cancelled (SITUACAO 'C') are left out; 0
// when no item counts. Not rounded. Reads only.
double CUSTO_MEDIO(const db::Database& db, double codigoMaterial, const QDateTime& data, double codigoEmpresa);

// CUSTO_MEDIO of every material on the items of one invoice, by material code, in one statement.
std::map<double, double> CUSTO_MEDIO_ITENS_NOTA(const db::Database& db, double sequencialNota, const QDateTime& data,
                                                double codigoEmpresa);

} // namespace kavro::dbpackages
