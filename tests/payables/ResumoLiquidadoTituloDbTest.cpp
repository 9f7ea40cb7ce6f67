// The settled-amounts summary of a payable title: the payment currencies in bank-movement order, the
// settled sums per currency by conta_moeda_internacional, invoice payments in the national column
// unless the title is in foreign currency 1, and the captions from the currencies' symbols.
#include "TelaTituloFalsa.h"
#include "TitulosPagarTeste.h"

#include "payables/ResumoLiquidadoTitulo.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Stores two titles with payments in several currencies and checks how their settled amounts are
// summed and labelled. abreConfigKavro comes first and returns the currencies of a title as a
// MoedasResumo; abreResumo uses them to fill the sums, and legendasMoedas turns them into captions
// that aplicaLegendasResumo puts on the screen.
class ResumoLiquidadoTituloDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip in the base SetUp only leaves that method, so without this check the inserts
        // below would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, CIFRA) VALUES (3, 'EURO', '€')");
        titulo(1, 1000, "2026-06-10");
        titulo(2, 400, "2026-06-10");
        // Puts title 2 in dollars; its payment without a currency of its own then counts as
        // dollars.
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
        // title 1: reais 200, dollars 50 (the later movement), euros 30 (the earlier one), 100 reversed
        pagamento(1, 1, 9, "NULL", 200);
        // Has the lower payment id but the later bank movement, 7 against the euro's 4, so the
        // tests can tell which of the two orders is used.
        pagamento(2, 1, 7, "2", 50);
        pagamento(3, 1, 4, "3", 30);
        pagamento(4, 1, 8, "NULL", 100);
        // Takes payment 4 out of the sums: the national column of title 1 is 200 + 40 from the
        // invoice = 240, not 340.
        exec("INSERT INTO KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, ID_PAGAMENTO_TITULO, DATA_ESTORNO)"
             " VALUES (1, 4, '2026-05-06')");
        fatura(1, 1, 40);
        // title 2, in dollars: 60 in dollars and an invoice payment of 25
        pagamento(5, 2, 10, "NULL", 60);
        // Joins the 60 as 85 when the dollar is foreign currency 1; otherwise it is counted as 25
        // in the national column.
        fatura(2, 2, 25);
    }

    // The currency is put into the SQL as it stands, so "NULL" becomes a real Null and "2" a
    // number. The amount is used for both gross and net value.
    void pagamento(int id, int titulo, int movimento, const char* indice, double liquido)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO,"
                            " CODIGO_INDICE, DATA_PAGAMENTO, DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO)"
                            " VALUES (%1, %2, %3, %4, '2026-05-02', '2026-05-02 10:00:00', %5, %5)")
                 .arg(id)
                 .arg(titulo)
                 .arg(movimento)
                 .arg(QLatin1String(indice))
                 .arg(liquido));
    }
    void fatura(int id, int titulo, double liquido)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO,"
                            " DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (%1, %2, '2026-05-03', '2026-05-03 09:00:00', %3, %3)")
                 .arg(id)
                 .arg(titulo)
                 .arg(liquido));
    }
};

TEST_P(ResumoLiquidadoTituloDb, ThePaymentCurrenciesInBankMovementOrder)
{
    db::Query config(QStringLiteral("Data_Base"));
    const MoedasResumo m = abreConfigKavro(config, 1);
    EXPECT_TRUE(m.comLinha);
    EXPECT_EQ(m.moedaNacional, 1);
    EXPECT_EQ(m.moedaInternacional1, QVariant(3.0)) << "the euro's movement comes first";
    EXPECT_EQ(m.moedaInternacional2, QVariant(2.0));
    // Title 99 has no payments: the configuration row is still found, but both foreign currencies
    // are Null.
    const MoedasResumo nenhuma = abreConfigKavro(config, 99);
    EXPECT_TRUE(nenhuma.comLinha);
    EXPECT_TRUE(nenhuma.moedaInternacional1.isNull());
    EXPECT_TRUE(nenhuma.moedaInternacional2.isNull());
    exec("DELETE FROM KAVRO.CONFIG_KAVRO");
    // The flag tells whether the configuration row exists; payments play no part in it.
    EXPECT_FALSE(abreConfigKavro(config, 1).comLinha);
}

TEST_P(ResumoLiquidadoTituloDb, SettledSumsPerCurrency)
{
    struct Caso {
        const char* nome;
        const char* config;  // the configuration's currencies
        int titulo;
        double nacional, estrangeira1, estrangeira2;
    };
    // For title 1 the amounts stay at 50 dollars and 30 euros and only change columns. The
    // configured order puts the dollar first; the payment order, used when no currency is
    // configured or CONTA_MOEDA_INTERNACIONAL is 1, puts the euro first.
    const Caso casos[] = {
        {"no foreign currencies configured: the payment currencies", "MOEDA_ESTRANGEIRA1 = NULL, CONTA_MOEDA_INTERNACIONAL = 0", 1,
         240, 30, 50},
        {"the configured dollar first while it has sums", "MOEDA_ESTRANGEIRA1 = 2, MOEDA_ESTRANGEIRA2 = 3, CONTA_MOEDA_INTERNACIONAL = 0", 1,
         240, 50, 30},
        {"counted by payment currency", "MOEDA_ESTRANGEIRA1 = 2, MOEDA_ESTRANGEIRA2 = 3, CONTA_MOEDA_INTERNACIONAL = 1", 1, 240, 30, 50},
        {"a dollar title of foreign currency 1: its invoice payment in dollars", "MOEDA_ESTRANGEIRA1 = 2, CONTA_MOEDA_INTERNACIONAL = 0",
         2, 0, 85, 0},
        {"a dollar title of no configured currency: its invoice payment national", "MOEDA_ESTRANGEIRA1 = 3, CONTA_MOEDA_INTERNACIONAL = 0",
         2, 25, 60, 0},
        {"without payments", "MOEDA_ESTRANGEIRA1 = 2, CONTA_MOEDA_INTERNACIONAL = 0", 99, 0, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Sets only the columns the case names, so a value such as MOEDA_ESTRANGEIRA2 = 3 carries
        // over into the later cases. Keep that in mind when moving them.
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET %1").arg(QLatin1String(c.config)));
        db::Query config(QStringLiteral("Data_Base"));
        db::Query resumo(QStringLiteral("Data_Base"));
        abreResumo(resumo, c.titulo, abreConfigKavro(config, c.titulo));
        // One row is expected even for title 99, which has no payments and shows zeros.
        ASSERT_EQ(resumo.recordCount(), 1);
        EXPECT_DOUBLE_EQ(resumo.fieldByName("VALOR_LIQUIDADO_N").asFloat(), c.nacional);
        EXPECT_DOUBLE_EQ(resumo.fieldByName("VALOR_LIQUIDADO1_E").asFloat(), c.estrangeira1);
        EXPECT_DOUBLE_EQ(resumo.fieldByName("VALOR_LIQUIDADO2_E").asFloat(), c.estrangeira2);
        EXPECT_EQ(resumo.fieldByName("VALOR_LIQUIDADO_N").displayFormat, QStringLiteral(",0.00"));
    }
}

TEST_P(ResumoLiquidadoTituloDb, CaptionsFromTheCurrenciesSymbols)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET MOEDA_ESTRANGEIRA1 = 2, CONTA_MOEDA_INTERNACIONAL = 0");
    db::Query config(QStringLiteral("Data_Base"));
    // The euro comes first although the dollar is configured, since the captions follow the
    // currencies of the payments.
    const LegendasResumo pagas = legendasMoedas(abreConfigKavro(config, 1));
    EXPECT_EQ(pagas.nacional, QStringLiteral("Moeda Nacional (R$) "));
    EXPECT_EQ(pagas.estrangeira1, QStringLiteral("Liquidado (€) "));
    EXPECT_EQ(pagas.estrangeira2, QStringLiteral("Liquidado (US$) "));
    EXPECT_EQ(pagas.sufixoCabecalho, QStringLiteral(" (€) "));
    // Without payments the caption falls back to the configured dollar, and the second one is
    // hidden.
    const LegendasResumo semPagamentos = legendasMoedas(abreConfigKavro(config, 99));
    EXPECT_TRUE(semPagamentos.estrangeira1Visivel);
    EXPECT_EQ(semPagamentos.estrangeira1, QStringLiteral("Liquidado (US$) "));
    EXPECT_FALSE(semPagamentos.estrangeira2Visivel);
}

TEST_P(ResumoLiquidadoTituloDb, TheShowCaptionsOnTheScreen)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET MOEDA_ESTRANGEIRA1 = 2, CONTA_MOEDA_INTERNACIONAL = 1");
    db::Query config(QStringLiteral("Data_Base"));
    const MoedasResumo m = abreConfigKavro(config, 1);
    TelaTituloFalsa dolar;
    // The last argument is the currency of the title, here the dollar, which is also foreign
    // currency 1.
    aplicaLegendasResumo(dolar, legendasMoedas(m), m.comLinha, 2.0);
    EXPECT_TRUE(dolar.visivel("pnlMoedaEstrangeira"));
    EXPECT_TRUE(dolar.visivel("pnlCotacao"));
    // The symbol of the title's currency followed by the header suffix, which names the first
    // payment currency.
    EXPECT_EQ(dolar.legendas.value("pnlMoedaEstrangeira"), QStringLiteral("US$ (€) ")) << "by payment currency";
    EXPECT_TRUE(dolar.visivel("LbEstrangeira1") && dolar.visivel("DBTextLiquidado1E"));
    EXPECT_TRUE(dolar.visivel("LbEstrangeira2") && dolar.visivel("DBTextLiquidado2E"));
    EXPECT_FALSE(dolar.visivel("lblCotacaoDia")) << "foreign currency 1 has no day quote";
    TelaTituloFalsa real;
    // A title in the national currency, 1, hides both foreign panels although its payments include
    // dollars and euros.
    aplicaLegendasResumo(real, legendasMoedas(m), m.comLinha, 1.0);
    EXPECT_FALSE(real.visivel("pnlMoedaEstrangeira"));
    EXPECT_FALSE(real.visivel("pnlCotacao"));
    EXPECT_FALSE(real.visivel("lblCotacaoDia"));
    TelaTituloFalsa semLinha;
    // Without a configuration row no national caption is written, yet the day quote is still
    // decided from the title's currency.
    aplicaLegendasResumo(semLinha, legendasMoedas(MoedasResumo{}), false, 3.0);
    EXPECT_FALSE(semLinha.visivel("LbEstrangeira1"));
    EXPECT_FALSE(semLinha.legendas.contains(QStringLiteral("lbMoedaNacional")));
    EXPECT_TRUE(semLinha.visivel("lblCotacaoDia")) << "the euro: neither national nor foreign currency 1";
}

// Supplies the parameter with which the tests above are run.
KAVRO_DB_TEST_SUITE(ResumoLiquidadoTituloDb);

} // namespace
} // namespace kavro::test
