#pragma once
// The import's numbers checked as values where they are written, whatever brought them (the XML,
// the grid's editable quantities, a conversion factor): finite, within the column's NUMBER(p,s)
// and of the column's sign. Every number the import writes is an amount, a quantity, a rate or a
// key, none of them negative; a conversion factor is above zero. A refusal names the field's
// caption and the row, and raises kavro::Error before the statement is sent: the save's unit then
// rolls back whatever it had written.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::xmlimport {

// Runs the INSERT or UPDATE `statement` of the save once its numbers are checked; `onde` names the
// row in the message ("do item 2 (material 1001)", "da nota", "do título 1").
int executaValoresConferidos(db::Query& statement, const QString& onde);

// Every row of the document's item table (RxMemoryData) checked before the rows are summed into
// invoice items, each field against the column it is written to: a negative quantity would
// otherwise be summed away or stored as 0, a factor of -1 give a negative stock quantity.
void confereValoresItens(db::Query& itens);

} // namespace kavro::xmlimport
