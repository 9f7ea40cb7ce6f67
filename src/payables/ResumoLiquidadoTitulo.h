#pragma once
// The settled-amounts summary of a payable title's "Histórico Pagamento": the configuration's
// currencies with the first two currencies the title was paid in (Q_ConfigKavro), the settled sums
// per currency (Q_Resumo) and the summary's captions at the show.
#include "payables/HistoricoPagamentoTitulo.h"
#include "payables/TelaTituloDetalhe.h"

#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// What Q_ConfigKavro answers: the configuration row (comLinha false without one) and, among the
// title's payments not reversed in bank-movement order, the first two currencies other than the
// national one (Null when there are fewer).
struct MoedasResumo {
    bool comLinha = false;
    int contaMoedaInternacional = 0;
    double moedaNacional = 1;
    QVariant moedaEstrangeira1, moedaEstrangeira2;
    QVariant moedaInternacional1, moedaInternacional2;
};
// Q_ConfigKavro (parameter sequencial_titulo_pagar): one row a payment in a foreign currency, each
// with the configuration's columns; a single row with MOEDA Null without such payments.
void montaConfigKavro(db::Query& q);
MoedasResumo abreConfigKavro(db::Query& q, double sequencialTitulo);

// Q_Resumo (parameters sequencial, moeda_internacional1, moeda_internacional2): over the payments
// not reversed and the invoice payments, VALOR_LIQUIDADO_N the net values in the national currency,
// VALOR_LIQUIDADO1_E and VALOR_LIQUIDADO2_E those in the configuration's foreign currencies 1 and 2
// while conta_moeda_internacional is 0 and they are not 0, else those in the payment currencies 1
// and 2. An invoice payment is in the national currency unless the title is in foreign currency 1.
// Shown ",0.00"; nothing is rounded.
void montaResumo(db::Query& q);
void abreResumo(db::Query& q, double sequencialTitulo, const MoedasResumo& m);

// The captions of the summary from the currencies' symbols (legendasResumo).
LegendasResumo legendasMoedas(const MoedasResumo& m);

// The show's currency captions and panels: "Moeda Nacional (symbol) ", the foreign panel headed by
// the title's symbol (with the first payment currency's appended when the rows are by payment
// currency) and shown only for a foreign title, the foreign settled rows by the captions' rules, and
// the "Cotação Dia" label for an index neither national nor foreign currency 1.
void aplicaLegendasResumo(ITelaTituloDetalhe& tela, const LegendasResumo& l, bool comLinha, const QVariant& indiceTitulo);

} // namespace kavro::payables
