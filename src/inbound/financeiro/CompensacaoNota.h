#pragma once
// The client's open receivables an inbound invoice may compensate: the list the compensation dialog
// shows, its marks (kept in memory only) and the recording of the marked ones.
#include <QStringList>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// The receivables list: "0 SELECIONADO", the title's columns, CIFRA of its currency, FAVORECIDO (the
// client's name, or the ledger account's description for a title without client, at most 40
// characters) and VALOR_ABERTO (KAVRO_FIN.V_TITULO_RECEBER_ABERTO); the client's titles not settled,
// of the currency :MOEDA and the company :CODIGO_EMPRESA (each ignored when Null or 0), not yet
// recorded for the invoice :SEQUENCIAL_NOTA_ENTRADA, with an open value above 0, by due date.
QStringList sqlTituloCompensacao();

// The marks over the rows the list shows (its filter is the grid's), keeping the current row:
// every mark set to `valor` (1 or 0), or each one turned over.
void marcaTodosTitulos(db::Query& lista, int valor);
void inverteSelecaoTitulos(db::Query& lista);
// The rows shown whose mark is "1".
int contaTitulosSelecionados(db::Query& lista);

// Records the marked receivables for compensation: under key 3 of KAVRO.CLAUSULA_IN (this session's)
// and one KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO row each (by due date, the key the database's). None
// marked: "Não há Títulos selecionados!" (a warning) and Abort. True when one was recorded.
bool registraTitulosCompensacao(db::Query& lista, double sequencialNotaEntrada);

} // namespace kavro::inbound
