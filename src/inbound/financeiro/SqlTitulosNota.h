#pragma once
// The statements of the invoice editor's payable-titles tab: the titles list (Q_Titulo_Pagar) with its
// update object, the compensated receivables (Q_Titulo_Compensacao), the carrier's instalment rule
// (Q_VerificaTransportadora), the insert of a freight instalment (Q_GeraTituloPagar), the removal of
// every title of an invoice (Q_ExcluirTitulos) and the title number (SP_ComplementoTitulo). Each takes
// the invoice key as :SEQUENCIAL_NOTA_ENTRADA.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::db {
class Query;
class UpdateSQL;
}

namespace kavro::inbound::SqlTitulosNota {

// Q_Titulo_Pagar: the invoice's own titles (VALOR_TITULO = VALOR) and those of other origins it
// consumes (VALOR_TITULO = the part it consumes), each branch with VALOR_TOTAL, the sum of its own
// amounts; ordered by due date.
QStringList titulosPagar();
// Upd_Titulo_Pagar: only the delete, by OLD_SEQUENCIAL_TITULO_PAGAR.
void preparaUpdTituloPagar(db::UpdateSQL& upd);
// The SQL, the update object and the cached updates; the display formats after each open.
void preparaTitulosPagar(db::Query& q, db::UpdateSQL& upd);

// Q_Titulo_Compensacao: the receivables compensated with the invoice, by due date.
QStringList titulosCompensacao();
void preparaTitulosCompensacao(db::Query& q);

// Q_VerificaTransportadora: one row per instalment of the rule of the supplier's carrier, at least one
// row for any invoice; GERA_TITULO_FRETE_AUTO, NUMERO, PERCENTUAL, DIAS_VENCIMENTO,
// CRITERIO_APROVACAO_PARCELAS ("T" when not set), ULTIMA_PARCELA; ordered by NUMERO.
QStringList verificaTransportadora();

// Q_GeraTituloPagar: the block that inserts one freight instalment (origin "M") from its parameters
// SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO,
// VALOR, NUMERO_TITULO, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA_LOCAL.
QStringList geraTituloPagar();

// Q_ExcluirTitulos: the block that takes every title off the invoice: advances ("A") and contract
// instalments ("T") are unlinked, the others deleted with their cost shares; the invoice's
// VENCIMENTOS_NOTA rows go.
QStringList excluirTitulos();

// The block of the cost of a freight instalment; with `aprova` the first instalment is approved
// inside the replication mode.
QStringList custoTituloPagar(bool aprova);

// SP_ComplementoTitulo (KAVRO_FIN.COMPLEMENTO_TITULO): the number of a new title of the invoice.
QString numeroTitulo(double sequencialNota, const QVariant& complementoTitulo, const QVariant& numeroComplemento);

// The display format ",0.00" of the amount columns a list has.
void formataValores(db::Query& q, const QStringList& campos);

} // namespace kavro::inbound::SqlTitulosNota
