#pragma once
// The "Documento" tab of the payable-title detail form over the title row: the net value, the exits
// that keep the charges, discounts and dates consistent, the value exit, and the currency rules (the
// index's quote and symbol, the day quote, the exchange-closing panel, which currency panels show).
// Amounts are doubles and nothing is rounded. "While editing" means while the title is being
// inserted or edited.
#include "payables/TelaTituloDetalhe.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// The net value of the title on the workstation's day (PKG_TITULO_PAGAR::valorLiquido).
double calculaValorLiquidoTitulo(db::Query& titulo);
// The form's Q_ValorAtualizado: PKG_TITULO_PAGAR.VALOR_ATUALIZADO of a title on a day.
void montaValorAtualizado(db::Query& q);
// Reopens Q_ValorAtualizado for the title on the server's day (a dataset of its own when none is
// given); while editing, VALOR_ATUALIZADO takes its value and VALOR_LIQUIDO the net value.
void Calcula_Valor_Liquido(db::Query& titulo, db::Query* valorAtualizado = nullptr);

// KAVRO_FIN.VALOR_INDICE of the index on the server's day: 1 without a row, 0 when it is Null.
double cotacaoIndice(const QVariant& codigoIndice);
// CIFRA of the index (empty when none).
QString cifraIndice(const QVariant& codigoIndice);
// MOEDA_NACIONAL of the configuration (1 when it is not set).
double moedaNacional();

// The charge exits, each ending with Calcula_Valor_Liquido (over `va`, the form's
// Q_ValorAtualizado, when given) where it acts.
void multaPercExit(db::Query& titulo, db::Query* va = nullptr);        // dbMultaPercExit
void moraPercExit(db::Query& titulo, db::Query* va = nullptr);         // dbMoraPercExit
void valorJurosExit(db::Query& titulo, db::Query* va = nullptr);       // DBEdit12Exit
void moraDiariaExit(db::Query& titulo, db::Query* va = nullptr);       // DBEdit9Exit
void descontoDiarioExit(db::Query& titulo, db::Query* va = nullptr);   // DBEdit16Exit
void descontoExit(db::Query& titulo, ITelaTituloDetalhe& tela, db::Query* va = nullptr);       // AdrockDBCalcEdit4Exit
void tipoDescontoExit(db::Query& titulo, ITelaTituloDetalhe& tela, db::Query* va = nullptr);   // DBComboBox1Exit
// DBEdit8Exit (the fine amount and the discount-date editor): a discount limit after the due date
// is refused with the message and cleared.
void dataDescontoExit(db::Query& titulo, ITelaTituloDetalhe& tela, db::Query* va = nullptr);
void taxaBoletoExit(db::Query& titulo, db::Query* va = nullptr);       // dbEdtTaxaBoletoExit
// DBDateEdit2Exit: an empty due date takes the original one.
void vencimentoOriginalExit(db::Query& titulo, ITelaTituloDetalhe& tela);
// DBDateEdit3Exit: an empty due date is refused (Abort); a discount limit after it is cleared.
void vencimentoExit(db::Query& titulo, ITelaTituloDetalhe& tela);

// Q_Cotacao: the exchange of the title (VALOR_CAMBIO, the contract's for origin "T") and the quote of
// its index on its issue day.
struct CotacaoTitulo {
    double valorCambio = 0;
    double cotacaoHoje = 0;
};
CotacaoTitulo Q_Cotacao(db::Query& titulo, const QString& origem);
// The form's Q_Cotacao dataset: built once, opened for the title (",0.00").
void montaCotacao(db::Query& q);
CotacaoTitulo abreCotacao(db::Query& q, db::Query& titulo, const QString& origem);

// DBEdit7Exit: the cost shares of an invoice title (geraCusto), the fine and interest percents;
// then, while inserting, the title's value in both currencies by its index's quote, the national
// currency being MOEDA_NACIONAL. The quote is read into `dadosCotacao` when given (the form's Q_Cotacao).
void valorExit(db::Query& titulo, const QString& origem, const std::function<void()>& geraCusto,
               db::Query* dadosCotacao = nullptr, db::Query* va = nullptr);

// The exchange-closing panel ("Fechamento Câmbio") shows for an index other than the national one;
// hidden (also when the configuration cannot be read) it clears the closing date and value.
void exibeFechamentoCambio(db::Query& titulo, ITelaTituloDetalhe& tela);
// The legend and national panels always show; the quote and foreign panels only for a foreign title.
void posicionaPaineisMoeda(ITelaTituloDetalhe& tela, bool estrangeira);
// The day quote shown: for an index neither national nor MOEDA_ESTRANGEIRA1.
bool mostraCotacaoDia(const QVariant& codigoIndice);
// DBEdit4Exit: the index's description ("Moeda Inválida" for an empty field, the exit going on),
// the day quote "dd/mm/yyyy - 9,999", the exchange-closing panel and the currency panels.
void indiceExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto);
// The tab change to "Histórico Pagamento": the currency panels as for the index exit, the foreign
// heading, and today's quote zeroed for a title with nothing open.
void historicoPagamentoTabChange(db::Query& titulo, ITelaTituloDetalhe& tela);

} // namespace kavro::payables
