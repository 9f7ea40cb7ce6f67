#pragma once
// The data of the payment receipts of the titles selected in the list (key 0 of KAVRO.CLAUSULA_IN):
// the layout the configuration chooses, the paying company, one receipt per party (the client when
// the title has one, else the supplier) and settled state, or one per title in the default layout,
// the payments of a date for the dated layouts and the payment events of a party. Per-title charges
// are not rounded; amounts are doubles.
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace kavro::payables {

enum class LayoutRecibo { A, B, C, D, E, F };
// IMPRIME_RECIBO_PAGAR: "LAYOUT_B" ... "LAYOUT_F"; any other value is the default layout A.
LayoutRecibo layoutRecibo(const QString& configuracao);
// The layouts that ask the payment date (C and D).
bool reciboDatado(LayoutRecibo layout);

// The dialog's date as the statements take it: a date from 1 January 1970 to today plus 3,650
// days, otherwise none.
QVariant dataParametroRecibo(const QDate& data, const QDate& hoje);
// day " de " month " de " year ("17 de Dezembro de 2026").
QString dataPorExtensoRecibo(const QDate& data);

struct EmpresaRecibo {
    double codigo = 0;
    QString razaoSocial, uf, filial, endereco, cidade, cidadeUf, fax, cgc, cgcFormatado, inscricaoEstadual;
};
// Q_Empresa_Report / Q_Firma: the company of the current title.
EmpresaRecibo leEmpresaRecibo(double codigoEmpresa);

// One selected title as the receipts read it.
struct TituloRecibo {
    double chave = 0, parte = 0;
    bool cliente = false;
    QString numero, observacao;
    QDate emissao, vencimento, vencimentoOriginal, baixa;
    double valor = 0, liquido = 0, multa = 0, moraDiaria = 0, juros = 0, desconto = 0, abatimento = 0, descontoDiario = 0;
    // the party's data
    QString tipoPessoa, razaoSocial, endereco, uf, cidade, cnpj, fone, codigoBanco, agencia, conta;
};
// The charges of a title on the day `hoje`: the fine once the original due date has passed; the
// days since the original due date times the daily late charge; the interest; while the net value
// differs from the value, the days from the due date to the settlement (or to `hoje`) times the
// discount; while the original due date lies ahead, the days left times the daily discount. The
// per-title receipt (`porTitulo`) counts the fine as the discount: the days late, to the settlement
// or to `hoje`, times the fine, while the net value differs from the value.
struct EncargosRecibo {
    double multa = 0, mora = 0, juros = 0, desconto = 0, descontoDiario = 0, abatimento = 0;
    int diasAtraso = 0;
    double acrescimos() const { return multa + mora + juros; }
    double descontos() const { return desconto + abatimento + descontoDiario; }
};
EncargosRecibo encargosTituloRecibo(const TituloRecibo& t, const QDate& hoje, bool porTitulo = false);

// Transaction mode (`transacao`, the dialog's v_lista_valor_liquidado "S"): a title's net value is
// its sum in KAVRO_FIN.TEMP_TRANSACAO_TITULO_PAGAR for the transactions listed under key 99 of the
// IN-list table, a payment counts only when a payment transaction listed under key 12 made it
// (KAVRO_FIN.TRANSACAO_PAGAR_EFETUADA), and each title has a receipt of its own.

// The selected titles of companies the user may use; for a dated layout only those with a title
// payment on `data` (a QDate, or Null for none).
std::vector<TituloRecibo> leTitulosRecibo(const QVariant& data, bool datado, const QDate& hoje, bool transacao = false);

// Q_Recibo: one receipt per party and settled state (and title in transaction mode, where the
// titles' value is the sum of their net values), in the order of the titles read.
struct ParteRecibo {
    double codigo = 0;
    bool baixaLiquidada = false;
    TituloRecibo dados;                 // the party's data (of its first title)
    std::vector<double> titulos;
    QString numeros, emissoes, vencimentos, observacao, atualEmissao;
    double valorLiquido = 0, acrescimos = 0, descontos = 0, valorTotal = 0, valorTitulo = 0;
};
std::vector<ParteRecibo> agrupaRecibos(const std::vector<TituloRecibo>& titulos, const QVariant& data, const QDate& hoje,
                                       bool transacao = false);

// The net value of a payment event.
struct PagamentoRecibo {
    QDate data, baixa;
    double titulo = 0;
    QString numeroTitulo, tipo, documento, observacao, descricao;
    double valorLiquido = 0;
    int qtdBaixas = 0;                 // the title's paying payments on any date
};
// Q_FormaPagamento: the party's payment events of its titles, by date: title and invoice payments of
// paying write-off types ("B", "C", "D" with PAGAR 1); a reversed payment keeps its line and its
// reversal (ESTORNO_PAGAMENTO_TITULO, ESTORNO_PAGAMENTO) adds one of the opposite value on the
// reversal's date; outside transaction mode also the numeric complements of the occurrences that
// update the title's abatement (COMPLEMENTO 1, TIPO_COMPLEMENTO "N", ATUALIZA_TITULO 1,
// CAMPO_MODIFICACAO "A"), document "(OCOR.)", of the history row's date.
std::vector<PagamentoRecibo> formasPagamentoRecibo(const std::vector<double>& titulos, bool transacao = false);
// Q_Pagamento: the sum of those events' net values (a reversed payment and its reversal cancel out).
double valorPagoRecibo(const std::vector<double>& titulos, bool transacao = false);
// Q_HistoricoPagamento: the payments not reversed on the day `data`, with the descriptions of the
// dated layouts.
std::vector<PagamentoRecibo> historicoPagamentoRecibo(const std::vector<double>& titulos, const QDate& data, bool transacao = false);
// The reference sentence of the dated layouts from the first payment of the day.
QString referenciaPagamentoRecibo(const PagamentoRecibo& primeiro, const QDate& data);
// The latest paying payment date of the title (title or invoice payments); none without one.
std::optional<QDate> ultimoPagamentoTitulo(double titulo);

} // namespace kavro::payables
