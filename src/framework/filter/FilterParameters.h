#pragma once
// The parameters a filter gives the list's query, bound by name.
#include "framework/filter/FilterCriterion.h"

namespace kavro::db {
class Query;
}

namespace kavro::framework {

// Gives each parameter of the query that the list names (names ignore case) the list's data type
// and value; the query's other parameters keep theirs.
void bindFilterParameters(db::Query& query, const ListaParametros& params);

// Whether each parameter of the query that the list names already holds the list's value and type.
bool filterParametersBound(db::Query& query, const ListaParametros& params);

} // namespace kavro::framework
