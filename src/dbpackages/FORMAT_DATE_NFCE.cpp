/*
 * Writes a date-time as text and appends the offset stored for the state.
 */
#include "dbpackages/FORMAT_DATE_NFCE.h"

#include "dbpackages/Comandos.h"
#include "platform/db/Field.h"

#include <QDateTime>

namespace kavro::dbpackages {

QVariant FORMAT_DATE_NFCE(const db::Database& db, const QVariant& data, const QVariant& uf)
{
    const QDateTime momento = data.toDateTime();
    // Tested first, so an unusable date costs no query.
    if (data.isNull() || !momento.isValid())
        return {};
    auto q = consulta(db, QStringLiteral("SELECT FUSO_HORARIO FROM KAVRO_MAT.ESTADO WHERE UF = :UF"), {{"UF", uf.toString()}});
    const QString zona = q->isEmpty() ? QString() : q->field(0).asString().trimmed();
    // The offset is only appended: the clock time is not converted to it.
    return momento.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + zona;
}

} // namespace kavro::dbpackages
