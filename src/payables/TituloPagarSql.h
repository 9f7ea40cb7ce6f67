#pragma once
// The statements of the payable-title list form: the list with its optional sections, the company
// list, and the update object of the title row.
#include <QString>
#include <QStringList>

namespace kavro::db {
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::payables {

// The 68 columns the insert writes, in order.
const QStringList& colunasTituloPagar();
// Those the modify leaves alone.
const QStringList& colunasSomenteInclusao();

// UpdateSQL1: the insert of the 68 columns; the modify of all but the insert-only ones by
// :OLD_SEQUENCIAL_TITULO_PAGAR, guarded by the row version; the delete by the old key. Dates are
// stored as days; the nulls of the charges are stored as 0, of NUMERO_TITULO_BANCO as ".".
void montaUpdateTituloPagar(db::UpdateSQL& upd);

// The list ("/*PRG #4043*/") as designed: every section off.
QStringList sqlListaTitulosPagar();
// The names of its 23 sections ("CRITERIO-00" ... "CRITERIO-F").
const QStringList& secoesListaTitulos();

// Q_Empresa: "<Todas>" (0) and the companies the user may use, as "( 9) NAME", ordered by that text
// in byte order.
QStringList sqlEmpresasTitulos();

} // namespace kavro::payables
