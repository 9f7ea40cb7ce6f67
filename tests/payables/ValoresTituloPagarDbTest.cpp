// The values of a payable title: the net value by its steps, and the paid, settled, open and updated
// values over its payments, a reversal and another currency, as statements reach them.
#include "TitulosPagarTeste.h"

#include "dbpackages/KAVRO_FIN.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using dbpackages::PKG_TITULO_PAGAR::DadosValorLiquido;
using dbpackages::PKG_TITULO_PAGAR::valorLiquido;

// A title with every late charge set and no discount, abatement or settlement date, so the result
// depends only on the due date and the day asked for.
DadosValorLiquido titulo1000(const QDate& vencimento)
{
    DadosValorLiquido t;
    t.valor = 1000;
    t.multa = 20;
    t.moraDiaria = 1.5;
    t.taxaBoleto = 3.5;
    t.dataVencimentoOriginal = vencimento;
    return t;
}

TEST(ValorLiquidoTitulo, TheExamplesOfTheNetValue)
{
    // Consecutive dates around one weekend. Checking that the first is a Friday is enough, since
    // the others are fixed offsets from it.
    const QDate sexta(2026, 5, 8), sabado(2026, 5, 9), segunda(2026, 5, 11), quarta(2026, 5, 13);
    ASSERT_EQ(sexta.dayOfWeek(), Qt::Friday);
    EXPECT_DOUBLE_EQ(valorLiquido(titulo1000(sexta), quarta), 1031) << "5 days late: fine, 7.5 interest and the fee";
    EXPECT_DOUBLE_EQ(valorLiquido(titulo1000(sabado), segunda), 1003.5) << "a Saturday due date moves to the Monday";
    // Once the Monday has passed, lateness counts from the original Saturday: 9 to 12 May is 3
    // days, so 3 x 1.5 = 4.5 of interest, plus the fine and the fee.
    EXPECT_DOUBLE_EQ(valorLiquido(titulo1000(sabado), QDate(2026, 5, 12)), 1000 + 20 + 4.5 + 3.5) << "not moved on a Tuesday";

    DadosValorLiquido d;
    d.valor = 1000;
    d.abatimento = 50;
    d.desconto = 10;
    d.descTipoDesconto = QStringLiteral("%");
    d.dataDesconto = quarta.addDays(1);
    d.dataVencimentoOriginal = quarta.addDays(10);
    d.taxaBoleto = 3.5;
    // The percentage is taken on the full value, not on what the abatement leaves: 1000 - 50 - 100
    // = 850. On 950 it would be 95 and give 855.
    EXPECT_DOUBLE_EQ(valorLiquido(d, quarta), 850 + 3.5);
    d.descontoDiario = 2;
    EXPECT_DOUBLE_EQ(valorLiquido(d, quarta), 850 + 3.5) << "with an abatement the daily discount is not deducted";

    DadosValorLiquido v;
    v.valor = 1000;
    v.desconto = 10;
    v.descTipoDesconto = QStringLiteral("$");
    v.dataDesconto = quarta;
    v.descontoDiario = 2;
    v.dataVencimentoOriginal = quarta.addDays(5);
    v.taxaBoleto = 3.5;
    // The discount still applies on its last day, and the daily one counts the days left to the
    // due date: 1000 - 10 - 5 x 2 = 980, plus the fee.
    EXPECT_DOUBLE_EQ(valorLiquido(v, quarta), 980 + 3.5);

    DadosValorLiquido baixado = titulo1000(sexta);
    baixado.dataBaixa = quarta;
    // The settlement date overrides the rest: the same title and day gave 1031 above.
    EXPECT_EQ(valorLiquido(baixado, quarta), 0);
}

class ValoresTituloPagarDb : public TitulosPagarTeste {
protected:
    // Gross and net are stored equal. indice and cotacao are spliced in as SQL text, so the
    // default is the word NULL and a number is passed as a string.
    void pagamento(int id, int titulo, double valor, const QString& dia, const QString& indice = QStringLiteral("NULL"),
                   const QString& cotacao = QStringLiteral("NULL"))
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO,"
                            " VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE, COTACAO) VALUES (%1, %2, '%3', %4, %4, %5, %6)")
                 .arg(id)
                 .arg(titulo)
                 .arg(dia)
                 .arg(valor)
                 .arg(indice, cotacao));
    }
    // Goes through a SELECT so the function is reached as SQL reaches it. A Null answer would turn
    // into 0 here, so checks for Null call valor directly.
    double funcao(const QString& chamada) { return valor(QStringLiteral("SELECT %1 V FROM DUAL").arg(chamada)).toDouble(); }
};

TEST_P(ValoresTituloPagarDb, PaidSettledOpenAndUpdatedOverPaymentsReversalsAndCurrencies)
{
    // Due after every date asked about below, so no fine or interest enters the figures; the
    // abatement alone brings the net value to 950.
    titulo(1, 1000, "2026-06-30", QStringLiteral("ABATIMENTO"), QStringLiteral("50"));
    pagamento(1, 1, 300, "2026-05-02");
    pagamento(2, 1, 200, "2026-05-20");
    pagamento(3, 1, 100, "2026-05-03");
    // Cancels payment 3, so its 100 appears in none of the totals below.
    exec("INSERT INTO KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, ID_PAGAMENTO_TITULO) VALUES (1, 3)");
    // a payment in dollars at a fixed quote, and one at the day's index value
    pagamento(4, 1, 10, "2026-05-04", QStringLiteral("2"), QStringLiteral("5"));
    exec("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, '2026-05-05', 4)");
    // Carries no quote of its own, so the index value of its day is used: 10 x 4 = 40 in reais,
    // against 10 x 5 = 50 for payment 4.
    pagamento(5, 1, 10, "2026-05-05", QStringLiteral("2"));

    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(1)"), 300 + 200 + 10 + 10) << "as recorded, the reversal left out";
    // Counts payments up to the given date, converted: payment 2, of 20 May, is left out here and
    // enters in the next check.
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(1, '2026-05-10', 1)"), 300 + 50 + 40);
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(1, '2026-05-31', 1)"), 300 + 50 + 40 + 200);
    // The abatement is deducted along with what was settled, leaving 560.
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(1, '2026-05-10')"), 1000 - 50 - 390);
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(1, '2026-05-10')"), 950 - 390) << "not due: the net value";
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDO(1, '2026-05-10')"), 950);

    // a dollar title: a national payment is divided by the dollar's quote of its day
    titulo(2, 100, "2026-06-30");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    pagamento(6, 2, 40, "2026-05-05", QStringLiteral("1"));
    // With NULL as the currency the answer comes in the title's own, dollars here: 40 reais / 4 =
    // 10.
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(2, '2026-05-10', NULL)"), 10);
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(2, '2026-05-10')"), 90);

    // settled: nothing open; a title not stored answers Null
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_BAIXA = '2026-05-06' WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    // 90 dollars were still unpaid, yet the settlement date closes the title and both values drop
    // to 0.
    EXPECT_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(2, '2026-05-10')"), 0);
    EXPECT_EQ(funcao("KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(2, '2026-05-10')"), 0);
    EXPECT_TRUE(valor("SELECT KAVRO_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(77) V FROM DUAL").isNull());
}

TEST_P(ValoresTituloPagarDb, IndexValueAndTitleDescription)
{
    exec("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, '2026-05-05', 5.2)");
    // A stored zero and a missing row both answer 1, which leaves an amount unchanged when
    // multiplied or divided by it.
    exec("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, '2026-05-06', 0)");
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.VALOR_INDICE(2, '2026-05-05')"), 5.2);
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.VALOR_INDICE(2, '2026-05-06')"), 1) << "0 counts 1";
    EXPECT_DOUBLE_EQ(funcao("KAVRO_FIN.VALOR_INDICE(2, '2026-05-07')"), 1) << "no row counts 1";

    titulo(3, 10, "2026-06-30");
    EXPECT_EQ(valor("SELECT KAVRO_FIN.DESCRICAO_TITULO(3) D FROM DUAL").toString(), QStringLiteral("Frigorífico"));
    // The payee wins over the supplier, who is still set on the title.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_FAVORECIDO = 11 WHERE SEQUENCIAL_TITULO_PAGAR = 3");
    EXPECT_EQ(valor("SELECT KAVRO_FIN.DESCRICAO_TITULO(3) D FROM DUAL").toString(), QStringLiteral("Curtume")) << "the payee";
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (5, 'Cliente')");
    // A payee of 0 counts as none, as Null does; with the supplier cleared too, the customer's
    // name is the one left.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_FAVORECIDO = 0, CODIGO_FORNECEDOR = NULL, CODIGO_CLIENTE = 5 WHERE SEQUENCIAL_TITULO_PAGAR = 3");
    EXPECT_EQ(valor("SELECT KAVRO_FIN.DESCRICAO_TITULO(3) D FROM DUAL").toString(), QStringLiteral("Cliente"));
    EXPECT_TRUE(valor("SELECT KAVRO_FIN.DESCRICAO_TITULO(4) D FROM DUAL").isNull());
}

KAVRO_DB_TEST_SUITE(ValoresTituloPagarDb);

} // namespace
} // namespace kavro::test
