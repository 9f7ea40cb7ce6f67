#pragma once
// Dataset helpers of the global routines.
#include "platform/db/Query.h"

#include <QVariantList>

class QObject;

namespace kavro::core {

// Closes and re-opens the dataset and, when it is not empty and the record it was on still exists,
// returns to that record (by its bookmark: the same position of the new result).
void reabreMantendoPosicao(db::Query& dataset);

// Whether the current record of the query has changes: false for no query, a closed one or one
// without records; otherwise true at the first field, in field order, that is a blob field marked
// modified (any state), or, in edit state, a non-blob field whose value differs as text from its old
// value, or, in insert state, a non-blob field that is not Null.
bool registroAlterado(const db::Query* consulta);

// The current record's values as a form shows them, to tell later whether the record changed since
// (registroDifere); empty for no query, a closed one or one without records.
QVariantList valoresDoRegistro(const db::Query* consulta);
// Whether a field of the current record holds another value than in `valores`: calculated fields
// are left out; numbers compare by their value, a blank number as 0 (a blank the form filled with 0
// is no change); other fields as text.
bool registroDifere(const db::Query* consulta, const QVariantList& valores);

// Closes every open query that the form owns (its direct children); in-memory tables are no queries
// and stay open.
void fechaConsultasForm(QObject* form);

} // namespace kavro::core
