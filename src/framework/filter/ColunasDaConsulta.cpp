// A query's fields as list columns; apart from the SQL convention, which the criterion fuzzer builds
// without the database layer.
#include "framework/filter/BrowseSqlConvention.h"
#include "platform/db/Query.h"

namespace kavro::framework {

QList<ColunaLista> colunasDaConsulta(const db::Query& query)
{
    QList<ColunaLista> out;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::Field& f = query.field(i);
        out << ColunaLista{f.fieldName(), f.caption(), f.dataType()};
    }
    return out;
}

} // namespace kavro::framework
