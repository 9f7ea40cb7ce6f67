#pragma once
// The value of an inbound invoice spread, as expenses, over invoices of sales orders
// (KAVRO_MAT.NOTA_ENTRADA_INVOICE of KAVRO_VEN.INVOICE). Rows are typed in the grid and written to
// the database at once after each post and delete; the sum is checked against the invoice's total
// when a row is posted or deleted (a warning only: the close asks when they differ).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Query;
class UpdateSQL;
}

namespace kavro::inbound {

inline const QString kMsgTetoDespesasInvoice =
    QStringLiteral("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ");
inline const QString kMsgInvoiceJaRelacionada =
    QStringLiteral("Operação não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !");

// Q_NotaEntradaInvoice (:sequencial_nota_entrada): the rows whose sales-order invoice and sales order
// exist, with NUMERO_INVOICE, ID_ORDEM_VENDA, DESCRICAO and CODIGO_EMPRESA.
QStringList sqlNotaEntradaInvoice();
void preparaUpdNotaEntradaInvoice(db::UpdateSQL& upd);
// Q_NotaEntradaInvoiceAfterInsert.
void novaDespesaInvoice(db::Query& despesas, double sequencialNota);
// Q_NotaEntradaInvoiceBeforePost, only while the tab is shown: another row of the invoice with the
// same sales-order invoice is refused with the warning (the caller discards the row).
void verificaDespesaInvoice(db::Query& despesas, double sequencialNota, bool abaVisivel);
// The search of the sales-order invoices; column 2 is the key.
QString sqlPesquisaInvoice();
// The chosen sales-order invoice into the row (Q_Invoice's columns copied).
void escolheInvoice(db::Query& despesas, const QVariant& idInvoice);
// The footer sum of the rows' VALOR.
double somaDespesasInvoice(db::Query& despesas);
// The ceiling: a positive sum above the invoice's total, compared to the cent.
bool despesasUltrapassamNota(double soma, double valorTotalNota);
// After a post or delete: the row written at once, the sum into `valorTotalInvoice` (Null for no rows) and, when it
// passes the ceiling, the error once (then `focaGrade`).
void gravaDespesaInvoice(db::Query& despesas, double valorTotalNota, QVariant& valorTotalInvoice, const std::function<void()>& focaGrade);

} // namespace kavro::inbound
