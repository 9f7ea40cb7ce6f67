#pragma once
// The trip expenses of a carrier (KAVRO_FIS.CTE_VIAGEM_DESPESA) charged to an inbound-invoice item:
// the open expenses of the invoice's supplier with a ledger account of its company, the search
// condition of the form's search panel, the ticked total, and the write that makes one distribution
// row of the item per ticked expense and marks the expense with it, as one unit of work.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::db {
class UpdateSQL;
}

namespace kavro::inbound {

namespace DespesaViagemSql {
// Q_ViagemDespesa (codigo_fornecedor, codigo_empresa), with SELECIONADO 0 on every row.
QStringList viagemDespesa();
// UpdateSQL1: marks the expense with its distribution row, only while it is still open (an expense
// another session charged meanwhile fails the write).
void montaUpdViagemDespesa(db::UpdateSQL& upd);
} // namespace DespesaViagemSql

// The comparison of the search panel's operator ("Contendo", "Iniciado", "Finalizado", "=", "<",
// "<=", ">", ">=", "<>") over a value bound as :valor_pesquisa (the LIKE patterns carry their "%").
QString Predicado(const QString& operador);

// The search condition of a column: the extra condition and the value to bind.
struct PesquisaDespesa {
    QString condicao;   // empty: no extra condition
    QVariant valor;
};
// `campo` the column's SQL expression; a text column compares upper-cased text, any other column
// needs a number ("Valor Inválido!" and kavro::Abort), rewritten in the number format.
PesquisaDespesa pesquisaDespesa(const QString& campo, bool campoTexto, const QString& operador, const QString& texto);

// The sum of DESPESA_VALOR of the ticked rows.
double totalSelecionadoDespesas(db::Query& despesas);
// "Total Selecionado:" texts: at the show (",0000000000.00") and after a tick (",00000000.00").
QString textoTotalDespesasInicial(double total);
QString textoTotalDespesas(double total);

// Sets SELECIONADO of the rows with these expense keys: 1, 0 or the opposite (Inverter).
enum class MarcaDespesa { Todos, Nenhum, Inverter };
void marcaDespesas(db::Query& despesas, const QList<double>& chaves, MarcaDespesa marca);

// "&Grava": for each ticked expense a new distribution row of the item (its invoice, material and
// warehouse; the expense's cost object, the account of its ledger account, value, vehicle and
// quantity) and the expense marked with the row, in one unit of work: on any failure nothing is
// written, the marks are undone in the dataset and the failure goes on. Answers the rows written.
int gravaDespesasDistribuicao(db::Query& despesas, const db::Query& item);

} // namespace kavro::inbound
