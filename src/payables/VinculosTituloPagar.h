#pragma once
// The read-only links of a payable title on its detail form: the advance totals and the invoices of
// the tab "Nota Entrada" (captioned "Compensação" for an advance), the titles an advance paid, the
// advances that paid the title, its conversion, and whether it was compensated against receivables.
// Each dataset is a plain query the form's grids show; the rules read no widget.
#include "payables/TelaTituloDetalhe.h"

#include <QColor>
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// Q_Total (parameter CHAVE): one row per distinct advance value with VALOR_ADIANTAMENTO,
// T_COMPENSADO, T_RESARCIDO and SALDO, over the reimbursements, the invoice due dates, the advance
// occurrence, a single invoice, the payments made with the advance and the advance itself.
void montaTotalAdiantamento(db::Query& q);
// Q_NotaEntrada (parameter SEQUENCIAL_TITULO_PAGAR): the invoices of the title, directly, by its due
// dates and by the cattle settlements it pays; ORDEM_COMPRA is calculated (the delivered orders cut
// to 250 characters, or the settlement's cattle order "id - DD/MM/YYYY").
void montaNotasTitulo(db::Query& q);
// Q_TipoBaixa (parameter CHAVE): the titles the advance paid.
void montaTitulosPagosAdiantamento(db::Query& q);
// Q_TitulosAdiantamento (parameter CHAVE): the advances that paid the title.
void montaTitulosAdiantamento(db::Query& q);
// The sum of VALOR_PAGO over an open dataset's rows ("Total Pago", the footers).
double somaValorPago(db::Query& q);

// The tab's layout by the list row's origin: the totals and "Tipo Baixa" only for an advance.
void layoutNotaEntrada(ITelaTituloDetalhe& tela, const QString& origem);
// " &Anexos" enabled only while the invoices have rows (after the open and every scroll).
void habilitaAnexosNotas(ITelaTituloDetalhe& tela, db::Query& notas);

// The conversion the title takes part in, as origin or destination (the first found; 0 for none).
double conversaoDoTitulo(double sequencialTitulo);
// Q_ConversaoOrigem and Q_ConversaoDestino (parameter SEQUENCIAL_CONVERSAO).
void montaConversaoOrigem(db::Query& q);
void montaConversaoDestino(db::Query& q);
// How a conversion row is drawn: the title's own row navy and bold, the others black; the
// selected cell of the focused grid white.
struct EstiloLinha {
    QColor cor;
    bool negrito = false;
};
EstiloLinha estiloLinhaConversao(double chaveLinha, double chaveTitulo, bool celulaSelecionada);

// exibeOrdemVendaCompensacao: the sales-order panel pnlOrdemVenda shows only for a title whose
// payments were settled by receipts of type "CD" of the customer with the supplier's code.
bool compensadoComReceber(double sequencialTitulo);
void exibeOrdemVendaCompensacao(ITelaTituloDetalhe& tela, double sequencialTitulo);

} // namespace kavro::payables
