#pragma once
// The tab "Histórico Pagamento" of the payable-title detail form: the payment history of the title
// (Q_Baixa) over its payments, invoice payments, those awaiting approval, reversed payments and
// reversal entries, with each row's open and settled amounts; the total paid outside the payment
// modalities; the captions of the settled-amounts summary.
#include <QColor>
#include <QDate>
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// Q_Baixa as designed (parameter SEQUENCIAL, the title),
// ordered by date and creation time. The payments' source carries the marker /*FILTRO*/ for an
// extra condition on the table named PAGAMENTO_TITULO. VALOR_ABERTO and VALOR_LIQUIDADO are
// calculated: the open value of the title (in a foreign currency: VALOR less what was settled up to
// HOJE, rounded to cents, times the index's quote on HOJE) and the sum of the approved rows' net
// values. Amounts as the grid shows them ("##,###,##0.00").
void montaHistoricoPagamento(db::Query& q);
// Opens it for the title on the day (the server's, without time) its open value is computed for.
void abreHistoricoPagamento(db::Query& q, double sequencialTitulo, const QDate& hoje);
// The "Em Aberto" shown: the history's VALOR_ABERTO, or the title's VALOR_ATUALIZADO without rows.
double emAbertoHistorico(db::Query& historico, double valorAtualizadoTitulo);
// The grid's colour of a row: a reversal red, others black, the selected cell of the focused grid white.
QColor corLinhaHistorico(bool estorno, bool celulaSelecionada);

// totalPagoSemModalidade: the history rebuilt from its designed text with only the payments of no
// modality, summed by VALOR_BRUTO (a reversal negative); 0 without rows. It reads a dataset of its
// own, so the grid's keeps its text and its position.
double totalPagoSemModalidade(double sequencialTitulo);

// The summary's captions at the show, from the symbols of the national currency, of foreign
// currency 1 and of the first two payment currencies, and conta_moeda_internacional.
struct LegendasResumo {
    QString nacional;                  // lbMoedaNacional
    bool estrangeira1Visivel = false;  // LbEstrangeira1 and its value
    QString estrangeira1;
    bool estrangeira2Visivel = false;  // LbEstrangeira2 and its value
    QString estrangeira2;
    QString sufixoCabecalho;           // appended to the foreign panel's heading
};
LegendasResumo legendasResumo(bool comLinha, const QString& cifraNacional, const QString& cifraEstrangeira1,
                              const QString& cifraPagamento1, const QString& cifraPagamento2, int contaMoedaInternacional);

} // namespace kavro::payables
