/*
 * Keeps the rows that spread an inbound invoice's expense over sales invoices: their statements,
 * the key of a new row, the choice of an invoice, the check against repeats and the save. A row
 * gets its keys in novaDespesaInvoice and its invoice in escolheInvoice, and
 * verificaDespesaInvoice relies on both. gravaDespesaInvoice then writes the rows, sums them and
 * compares the sum with the invoice total. Amounts are summed and compared as whole cents, so
 * binary fractions cannot tip the result.
 */
#include "inbound/vinculos/DespesaInvoiceNota.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <cmath>

namespace kavro::inbound {

QStringList sqlNotaEntradaInvoice()
{
    // Only the four NI columns are stored by the statements of preparaUpdNotaEntradaInvoice; those
    // joined from the invoice and its sales order are for display. The inner joins leave out a row
    // whose invoice or order is missing.
    return {
        "SELECT /*PRG #1754*/ NI.ID_NOTA_ENTRADA_INVOICE, NI.SEQUENCIAL_NOTA_ENTRADA, NI.ID_INVOICE, NI.VALOR,",
        "       I.NUMERO_INVOICE, OV.ID_ORDEM_VENDA, OV.DESCRICAO, OV.CODIGO_EMPRESA",
        "  FROM KAVRO_MAT.NOTA_ENTRADA_INVOICE NI",
        "  JOIN KAVRO_VEN.INVOICE I ON I.ID_INVOICE = NI.ID_INVOICE",
        "  JOIN KAVRO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA",
        " WHERE NI.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada",
        " ORDER BY NI.ID_NOTA_ENTRADA_INVOICE",
    };
}

void preparaUpdNotaEntradaInvoice(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)",
        " VALUES (:ID_NOTA_ENTRADA_INVOICE, :SEQUENCIAL_NOTA_ENTRADA, :ID_INVOICE, :VALOR)"};
    upd.modifySQL() = QStringList{"UPDATE KAVRO_MAT.NOTA_ENTRADA_INVOICE SET ID_INVOICE = :ID_INVOICE, VALOR = :VALOR",
                                  " WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE"};
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_MAT.NOTA_ENTRADA_INVOICE", " WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE"};
}

void novaDespesaInvoice(db::Query& despesas, double sequencialNota)
{
    despesas.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    despesas.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("kavro_mat.sq_nota_entrada_invoice")));
}

void verificaDespesaInvoice(db::Query& despesas, double sequencialNota, bool abaVisivel)
{
    if (!abaVisivel)
        return;
    db::Query q;
    // The row's own key is excluded; otherwise changing just the VALOR of a stored row would find
    // that row and be refused as a repeat.
    q.sql() << "SELECT /*PRG #1754*/ NI.ID_NOTA_ENTRADA_INVOICE FROM KAVRO_MAT.NOTA_ENTRADA_INVOICE NI"
            << " WHERE NI.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NI.ID_INVOICE = :ID_INVOICE"
            << "   AND NI.ID_NOTA_ENTRADA_INVOICE <> :ID_NOTA_ENTRADA_INVOICE";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("ID_INVOICE")).setAsFloat(despesas.fieldByName(QStringLiteral("ID_INVOICE")).asFloat());
    q.paramByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE"))
        .setAsFloat(despesas.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE")).asFloat());
    q.open();
    if (!q.isEmpty()) {
        ui::dialogs().warning(kMsgInvoiceJaRelacionada);
        // The exception leaves the method after the warning, so the caller's operation does not go
        // on with the repeated invoice.
        throw Abort();
    }
}

QString sqlPesquisaInvoice()
{
    return QStringList{
        "SELECT /*PRG #1754*/ OV.CODIGO_EMPRESA \"Empresa\", I.ID_INVOICE \"Código\", I.NUMERO_INVOICE \"Número Invoice\",",
        "       OV.ID_ORDEM_VENDA \"Ordem de Venda\", OV.DESCRICAO \"Descrição\"",
        "  FROM KAVRO_VEN.INVOICE I",
        "  JOIN KAVRO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA",
        " ORDER BY I.ID_INVOICE",
    }
        .join(QLatin1Char('\n'));
}

void escolheInvoice(db::Query& despesas, const QVariant& idInvoice)
{
    // A null or blank choice leaves the row as it was, without even putting it in edit mode.
    if (idInvoice.isNull() || idInvoice.toString().trimmed().isEmpty())
        return;
    if (!despesas.editing())
        despesas.edit();
    despesas.fieldByName(QStringLiteral("ID_INVOICE")).setValue(idInvoice.toDouble());
    db::Query invoice;
    invoice.sql() << "SELECT /*PRG #1754*/ I.NUMERO_INVOICE, OV.ID_ORDEM_VENDA, OV.DESCRICAO, OV.CODIGO_EMPRESA"
                  << "  FROM KAVRO_VEN.INVOICE I"
                  << "  JOIN KAVRO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA"
                  << " WHERE I.ID_INVOICE = :id_invoice";
    invoice.paramByName(QStringLiteral("id_invoice")).setAsFloat(idInvoice.toDouble());
    invoice.open();
    // These are the joined columns of sqlNotaEntradaInvoice, refilled by hand because the grid's
    // query is not run again. When the invoice is not found they become Null, so the previous
    // invoice's description does not stay beside the new ID_INVOICE.
    for (const char* campo : {"NUMERO_INVOICE", "ID_ORDEM_VENDA", "DESCRICAO", "CODIGO_EMPRESA"})
        despesas.fieldByName(QLatin1String(campo)).setValue(invoice.isEmpty() ? QVariant() : invoice.fieldByName(QLatin1String(campo)).value());
}

double somaDespesasInvoice(db::Query& despesas)
{
    qint64 centavos = 0;
    if (!despesas.active())
        return 0;
    // The sum walks the same dataset the grid shows, so the position is saved and the controls are
    // disabled during the loop, then both are restored.
    const db::Bookmark marca = despesas.bookmark();
    despesas.disableControls();
    // Integer cents add exactly: 0.10 and 0.20 give 10 + 20 = 30, returned as 0.30, where adding
    // doubles gives 0.30000000000000004.
    for (despesas.first(); !despesas.eof(); despesas.next())
        centavos += emCentavos(despesas.fieldByName(QStringLiteral("VALOR")).asFloat());
    if (despesas.bookmarkValid(marca))
        despesas.gotoBookmark(marca);
    despesas.enableControls();
    return double(centavos) / 100.0;
}

bool despesasUltrapassamNota(double soma, double valorTotalNota)
{
    // A sum equal to the total passes: 100.00 against 100.00 is False, 100.01 is True. A sum of
    // zero or less never exceeds, even when the total is negative.
    const qint64 s = emCentavos(soma);
    return s > 0 && s > emCentavos(valorTotalNota);
}

void gravaDespesaInvoice(db::Query& despesas, double valorTotalNota, QVariant& valorTotalInvoice, const std::function<void()>& focaGrade)
{
    // The rows are applied before the sum is checked, so going over the total shows an error and
    // returns normally; it undoes nothing and raises nothing.
    despesas.applyUpdates();
    despesas.commitUpdates();
    const double soma = somaDespesasInvoice(despesas);
    // an empty grid has no footer sum
    valorTotalInvoice = despesas.isEmpty() ? QVariant() : QVariant(soma);
    if (despesasUltrapassamNota(soma, valorTotalNota)) {
        ui::dialogs().error(kMsgTetoDespesasInvoice);
        // Calling an empty std::function would throw, so the callback is optional.
        if (focaGrade)
            focaGrade();
    }
}

} // namespace kavro::inbound
