/*
 * Ties an invoice to a contract and to one of its unsettled instalments. The searches and the exit
 * checks share the kParcelasLivres fragment, so they agree on which instalments are free. A search
 * button stores the chosen key and then calls the exit routine, which completes the remaining
 * fields from the database. The contract comes first: without it the instalment is cleared and
 * refused. Apart from the two functions that only return SQL, the public routines do nothing
 * unless the invoice's situation is "A" or "D".
 */
#include "inbound/financeiro/ContratoDespesaNota.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace {

// The contract's unsettled titles that no other invoice holds.
const char* const kParcelasLivres =
    "  FROM KAVRO_FIN.TITULO_PAGAR T"
    " WHERE T.DATA_BAIXA IS NULL"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA NH"
    "                    WHERE NH.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
    "                      AND NH.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA)";

bool emEdicaoContrato(db::Query& nota)
{
    const QString s = nota.fieldByName(QStringLiteral("SITUACAO")).asString();
    return s == QLatin1String("A") || s == QLatin1String("D");
}

// Called before each write to the invoice's fields; an edit already open is kept with its pending
// changes.
void editaContrato(db::Query& nota)
{
    if (!nota.editing())
        nota.edit();
}

// Writes Null, not zero or empty text, which matters to the isNull tests on ID_CONTRATO and
// SEQUENCIAL_TITULO_PAGAR below.
void limpaContrato(db::Query& nota, std::initializer_list<const char*> campos)
{
    editaContrato(nota);
    for (const char* c : campos)
        nota.fieldByName(QLatin1String(c)).setValue(QVariant());
}

// SEQUENCIAL_TITULO_PAGAR is not among these fields; whoever must also let go of the instalment
// clears it separately.
void limpaCincoContrato(db::Query& nota)
{
    limpaContrato(nota, {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"});
}

bool semFornecedorContrato(db::Query& nota)
{
    return nota.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat() == 0;
}

// Feeds the exclusion in kParcelasLivres, thanks to which the instalment this invoice already
// holds still counts as free for it.
double chaveNotaContrato(db::Query& nota) { return nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(); }

} // namespace

// The fragment starts at FROM and ends inside the WHERE, so the GROUP BY can follow it directly.
// With unsettled instalments of 100.00 and 50.00, the second held by another invoice, the pending
// value is 100.00. A contract with no free instalment has no row in P and the join drops it.
QString sqlPesquisaContratos()
{
    return QStringLiteral(
               "SELECT C.ID_CONTRATO \"Contrato\", C.DESCRICAO \"Descrição\", C.TIPO_CONTRATO \"Tipo\","
               "       TC.DESCRICAO \"Descrição Tipo\", P.PENDENTE \"Valor Pendente\""
               "  FROM KAVRO_FIN.CONTRATO C"
               "  LEFT JOIN KAVRO_FIN.TIPO_CONTRATO TC ON TC.TIPO_CONTRATO = C.TIPO_CONTRATO"
               "  JOIN (SELECT T.ID_CONTRATO, SUM(T.VALOR) PENDENTE") +
           QLatin1String(kParcelasLivres) +
           QStringLiteral(
               "         GROUP BY T.ID_CONTRATO) P ON P.ID_CONTRATO = C.ID_CONTRATO"
               " WHERE C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND P.PENDENTE > 0"
               " ORDER BY C.ID_CONTRATO");
}

// The key must stay the first column, because btnParcelaClick asks for column 1.
QString sqlPesquisaParcelas()
{
    return QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR \"Sequencial\", T.NUMERO_TITULO \"Número Título\","
                          "       T.DATA_VENCIMENTO \"Data Vencimento\", T.VALOR \"Valor\"") +
           QLatin1String(kParcelasLivres) +
           QStringLiteral("   AND T.ID_CONTRATO = :ID_CONTRATO"
                          " ORDER BY T.DATA_VENCIMENTO DESC, T.SEQUENCIAL_TITULO_PAGAR DESC");
}

void btnContratoClick(db::Query& nota, const PesquisaContrato& pesquisa)
{
    if (!emEdicaoContrato(nota))
        return;
    if (semFornecedorContrato(nota)) {
        // The fields are emptied before the warning, so a contract does not remain on an invoice
        // without a supplier.
        limpaCincoContrato(nota);
        ui::dialogs().warning(QStringLiteral("É necessário informar o fornecedor!"));
        throw Abort();
    }
    const double fornecedor = nota.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    const double chave = chaveNotaContrato(nota);
    // Column 1 is ID_CONTRATO. Both parameters are always in this SELECT, hence paramByName
    // without a prior test.
    const QVariant escolhido = pesquisa(sqlPesquisaContratos(), 1, [fornecedor, chave](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor);
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chave);
    });
    if (escolhido.isNull())
        return;
    editaContrato(nota);
    nota.fieldByName(QStringLiteral("ID_CONTRATO")).setValue(escolhido);
    // Fills the description for the contract just stored.
    edtContratoExit(nota);
}

void edtContratoExit(db::Query& nota)
{
    if (!emEdicaoContrato(nota))
        return;
    // An empty contract is allowed and raises no warning; it takes the instalment's key along,
    // since an instalment cannot stand without its contract.
    if (nota.fieldByName(QStringLiteral("ID_CONTRATO")).isNull()) {
        limpaCincoContrato(nota);
        limpaContrato(nota, {"SEQUENCIAL_TITULO_PAGAR"});
        return;
    }
    if (semFornecedorContrato(nota)) {
        limpaCincoContrato(nota);
        ui::dialogs().warning(QStringLiteral("É necessário informar o fornecedor!"));
        throw Abort();
    }
    db::Query q;
    // The fragment serves here as a subquery for the sum, tied to the contract by the condition
    // appended to it. With no free instalment the sum is Null, the comparison is not true and no
    // row comes back.
    q.sql() << "SELECT C.DESCRICAO FROM KAVRO_FIN.CONTRATO C"
            << " WHERE C.ID_CONTRATO = :ID_CONTRATO"
            << "   AND (SELECT SUM(T.VALOR)" << kParcelasLivres << " AND T.ID_CONTRATO = C.ID_CONTRATO) > 0";
    q.paramByName(QStringLiteral("ID_CONTRATO")).setAsFloat(nota.fieldByName(QStringLiteral("ID_CONTRATO")).asFloat());
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNotaContrato(nota));
    q.open();
    editaContrato(nota);
    // A contract not found loses its description, but its number stays and no message is shown.
    nota.fieldByName(QStringLiteral("DESCRICAO_CONTRATO")).setValue(q.isEmpty() ? QVariant() : q.field(0).value());
}

void btnParcelaClick(db::Query& nota, const PesquisaContrato& pesquisa)
{
    if (!emEdicaoContrato(nota))
        return;
    if (nota.fieldByName(QStringLiteral("ID_CONTRATO")).isNull()) {
        // Only the number is emptied here, before the warning.
        limpaContrato(nota, {"NUMERO_TITULO"});
        ui::dialogs().warning(QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"));
        throw Abort();
    }
    const double contrato = nota.fieldByName(QStringLiteral("ID_CONTRATO")).asFloat();
    const double chave = chaveNotaContrato(nota);
    const QVariant escolhido = pesquisa(sqlPesquisaParcelas(), 1, [contrato, chave](db::Query& q) {
        q.paramByName(QStringLiteral("ID_CONTRATO")).setAsFloat(contrato);
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chave);
    });
    if (escolhido.isNull())
        return;
    editaContrato(nota);
    // Storing the key first makes edtParcelaExit search by it instead of by contract and number.
    nota.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(escolhido);
    // The number has to be in the invoice before the exit runs, because edtParcelaExit takes an
    // empty number as a removal and would clear the key just stored.
    db::Query numero;
    numero.sql() << "SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    numero.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(db::convert::toFloat(escolhido));
    numero.open();
    // If the title has vanished meanwhile, the empty text sends the exit down that clearing path.
    nota.fieldByName(QStringLiteral("NUMERO_TITULO")).setValue(numero.isEmpty() ? QVariant(QString()) : numero.field(0).value());
    edtParcelaExit(nota);
}

// Returns the instalment's value when one was found and written to the invoice, and a Null variant
// in the other cases that do not abort.
QVariant edtParcelaExit(db::Query& nota)
{
    if (!emEdicaoContrato(nota))
        return {};
    // Emptying the number is how the instalment is removed; no contract is required for that, so
    // this test precedes the next one.
    if (nota.fieldByName(QStringLiteral("NUMERO_TITULO")).asString().isEmpty()) {
        limpaContrato(nota, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"});
        return {};
    }
    if (nota.fieldByName(QStringLiteral("ID_CONTRATO")).isNull()) {
        limpaContrato(nota, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"});
        ui::dialogs().warning(QStringLiteral("É necessário informar o contrato!"));
        throw Abort();
    }
    db::Query q;
    q.sql() << "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.VALOR, T.DATA_VENCIMENTO" << kParcelasLivres
            << "   AND T.ID_CONTRATO IS NOT NULL";
    // A key identifies one title. Without it the search falls back on contract and number, which
    // may match several rows.
    const QVariant sequencial = nota.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value();
    if (!sequencial.isNull()) {
        q.sql() << "   AND T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
        q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(db::convert::toFloat(sequencial));
    } else {
        q.sql() << "   AND T.ID_CONTRATO = :ID_CONTRATO AND T.NUMERO_TITULO = :NUMERO_TITULO";
        q.paramByName(QStringLiteral("ID_CONTRATO")).setAsFloat(nota.fieldByName(QStringLiteral("ID_CONTRATO")).asFloat());
        q.paramByName(QStringLiteral("NUMERO_TITULO")).setAsString(nota.fieldByName(QStringLiteral("NUMERO_TITULO")).asString());
    }
    // Of several matches the first row is used, which is the one due earliest; equal dates are
    // settled by the higher number.
    q.sql() << " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO DESC";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNotaContrato(nota));
    q.open();
    // Already settled, held by another invoice or unknown: the fields keep what they had and no
    // warning appears.
    if (q.isEmpty())
        return {};
    // Key, due date, number and value are all taken from the same row, so they cannot describe
    // different titles.
    editaContrato(nota);
    nota.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value());
    nota.fieldByName(QStringLiteral("VENCIMENTO_PARCELA")).setValue(q.fieldByName(QStringLiteral("DATA_VENCIMENTO")).value());
    nota.fieldByName(QStringLiteral("NUMERO_TITULO")).setValue(q.fieldByName(QStringLiteral("NUMERO_TITULO")).value());
    nota.fieldByName(QStringLiteral("VALOR_TITULO")).setValue(q.fieldByName(QStringLiteral("VALOR")).value());
    return q.fieldByName(QStringLiteral("VALOR")).value();
}

// Applies only to contract expenses (1). It reads the fields and writes none, so it needs no edit
// mode.
void edtDataVencimentoExit(db::Query& nota, int contratoDespesa)
{
    if (contratoDespesa != 1 || !emEdicaoContrato(nota))
        return;
    const QDate vencimento = nota.fieldByName(QStringLiteral("VENCIMENTO_PARCELA")).asDate();
    const QDate entrada = nota.fieldByName(QStringLiteral("DATA_ENTRADA")).asDate();
    // A missing date skips the check, and equal dates pass: with entry on the 10th, an instalment
    // due on the 10th is accepted and one due on the 9th of that month is refused.
    if (vencimento.isValid() && entrada.isValid() && vencimento < entrada) {
        ui::dialogs().error(
            QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"));
        throw Abort();
    }
}

} // namespace kavro::inbound
