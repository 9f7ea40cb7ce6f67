/*
 * Matches by walking the query's parameters and looking each one up in the list, so list entries
 * the query does not use are ignored.
 */
#include "framework/filter/FilterParameters.h"

#include "platform/db/Query.h"

namespace kavro::framework {

void bindFilterParameters(db::Query& query, const ListaParametros& params)
{
    for (int i = 0; i < query.paramCount(); ++i) {
        db::Param& p = query.param(i);
        if (const ParametroFiltro* v = findParameter(params, p.name())) {
            p.setDataType(v->type);
            p.setValue(v->value);
        }
    }
}

bool filterParametersBound(db::Query& query, const ListaParametros& params)
{
    for (int i = 0; i < query.paramCount(); ++i) {
        const db::Param& p = query.param(i);
        const ParametroFiltro* v = findParameter(params, p.name());
        if (v && (v->value != p.value() || v->type != p.effectiveType()))
            return false;
    }
    // Also the answer when the query has no parameters or the list names none of them.
    return true;
}

} // namespace kavro::framework
