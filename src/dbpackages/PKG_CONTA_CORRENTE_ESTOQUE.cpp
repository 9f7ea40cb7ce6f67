/*
 * Converts quantities to a material's stock unit. The factor routine reads the material first and
 * the conversion table only when the unit differs from the stock unit; the quantity routine
 * multiplies by that factor.
 */
#include "dbpackages/PKG_CONTA_CORRENTE_ESTOQUE.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Exceptions.h"

namespace kavro::dbpackages::PKG_CONTA_CORRENTE_ESTOQUE {

double FATOR_CONVERSAO(const db::Database& db, double codigoMaterial, const QString& unidade)
{
    // Going through an integer keeps a large key readable in the messages: 1234567 and not
    // 1.23457e+06.
    const QString material = QString::number(qlonglong(codigoMaterial));
    auto m = consulta(db, "SELECT CODIGO_UNIDADE_MEDIDA FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :MATERIAL",
                      {{"MATERIAL", codigoMaterial}});
    // This check precedes the empty-unit shortcut, so an unknown material raises even when no unit
    // is given.
    if (m->isEmpty())
        throw DatabaseError(QStringLiteral("Material %1 não cadastrado.").arg(material),
                            QStringLiteral("ORA-20001: material %1").arg(material));
    const QString u = unidade.trimmed().toUpper();
    // Both sides are normalised, so "kg " matches "KG" and needs no conversion row.
    if (u.isEmpty() || u == m->field(0).asString().trimmed().toUpper())
        return 1;
    auto f = consulta(db,
                      "SELECT FATOR FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO"
                      " WHERE CODIGO_MATERIAL = :MATERIAL AND UPPER(TRIM(UNIDADE)) = :UNIDADE",
                      {{"MATERIAL", codigoMaterial}, {"UNIDADE", u}});
    if (f->isEmpty())
        throw DatabaseError(QStringLiteral("Unidade %1 sem fator de conversão para o material %2.").arg(u, material),
                            QStringLiteral("ORA-20001: conversao %1 %2").arg(u, material));
    return f->field(0).asFloat();
}

double QUANTIDADE_CONVERTIDA(const db::Database& db, double codigoMaterial, double quantidade, const QString& unidade)
{
    // With a factor of 12, a quantity of 3 gives 36.
    return quantidade * FATOR_CONVERSAO(db, codigoMaterial, unidade);
}

} // namespace kavro::dbpackages::PKG_CONTA_CORRENTE_ESTOQUE
