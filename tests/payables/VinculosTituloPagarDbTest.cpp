// The links of a payable title on its detail form: the advance totals, the invoices of a title and
// the attachments button, the titles paid with an advance and the advances that paid a title, the
// conversion tab and the sales-order panel of a title compensated against receivables.
#include "TelaTituloFalsa.h"
#include "TitulosPagarTeste.h"

#include "payables/VinculosTituloPagar.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Title 1 is an advance, title 2 belongs to an invoice and title 3 has no links; each test reads
// these and adds the rows its own case needs.
class VinculosTituloPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (1, 'Compras')");
        // the advance of 1000, compensated by two due dates and reimbursed by a receivable received
        titulo(1, 1000, "2026-06-10");
        // titulo() stores origin 'D' and no approval, so the row is turned into an approved
        // advance afterwards.
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = 'A', SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
        exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR)"
             " VALUES (1, 1, 1, 1000)");
        exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR, VALOR_ADIANTAMENTO)"
             " VALUES (1, 1, 1000)");
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (50, 5001, 800)");
        // This and the next due date point at title 1 with 300 and 200 paid, which makes the 500
        // compensated.
        exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR,"
             " DATA_VENCIMENTO, VALOR, VALOR_PAGO) VALUES (1, 50, 1, '2026-06-10', 300, 300)");
        exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR,"
             " DATA_VENCIMENTO, VALOR, VALOR_PAGO) VALUES (2, 50, 1, '2026-07-10', 200, 200)");
        // The settlement date marks the receivable as received; linked to the advance below, it
        // gives the 100 reimbursed.
        exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, DATA_BAIXA)"
             " VALUES (900, 1, 100, '2026-06-01')");
        exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_RESARCIMENTO, ID_ADIANTAMENTO_FORNECEDOR,"
             " SEQUENCIAL_TITULO_RECEBER) VALUES (1, 1, 900)");
        // an invoice title of an open invoice, and a title of no invoice
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (60, 6001, 700)");
        // Tied to its invoice by the title's own column, with no due-date row, unlike title 1,
        // which reaches invoice 50 through VENCIMENTOS_NOTA.
        titulo(2, 700, "2026-06-10", "SEQUENCIAL_NOTA_ENTRADA", "60");
        // The negative case: no invoice at first, until a test links it to a settlement, a
        // conversion or an advance.
        titulo(3, 100, "2026-06-10");
    }

    // Amounts stay 0 when there is no row, so linhas has to be checked to tell that apart from
    // real zeros.
    struct Totais {
        int linhas = 0;
        double adiantamento = 0, compensado = 0, ressarcido = 0, saldo = 0;
    };
    // Builds a fresh query on each call, so a change made by a test between two calls is seen.
    Totais totais(double chave)
    {
        db::Query q(QStringLiteral("Data_Base"));
        montaTotalAdiantamento(q);
        q.paramByName(QStringLiteral("CHAVE")).setAsFloat(chave);
        q.open();
        Totais t;
        t.linhas = q.recordCount();
        if (t.linhas) {
            t.adiantamento = q.fieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).asFloat();
            t.compensado = q.fieldByName(QStringLiteral("T_COMPENSADO")).asFloat();
            t.ressarcido = q.fieldByName(QStringLiteral("T_RESARCIDO")).asFloat();
            t.saldo = q.fieldByName(QStringLiteral("SALDO")).asFloat();
        }
        return t;
    }
};

TEST_P(VinculosTituloPagarDb, TheAdvanceCompensatedByDueDatesAndAReceivable)
{
    // Balance: 1000 - (300 + 200) - 100 = 400.
    const Totais t = totais(1);
    ASSERT_EQ(t.linhas, 1);
    EXPECT_DOUBLE_EQ(t.adiantamento, 1000);
    EXPECT_DOUBLE_EQ(t.compensado, 500);
    EXPECT_DOUBLE_EQ(t.ressarcido, 100);
    EXPECT_DOUBLE_EQ(t.saldo, 400);

    // refused: only the payments made with it count
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'R' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    // Due dates and receivable are still stored, but they no longer count for a refused advance,
    // and with no payment made with it there is no row at all.
    EXPECT_EQ(totais(1).linhas, 0);
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (ID_PAGAMENTO_TIT_COM_ADIANT, SEQUENCIAL_TITULO_PAGAR,"
         " SEQUENCIAL_TITULO_ADIANTAMENTO, CODIGO_FORNECEDOR, VALOR_PAGO) VALUES (1, 3, 1, 10, 150)");
    const Totais r = totais(1);
    ASSERT_EQ(r.linhas, 1);
    // Just the new payment of 150 is compensated, so the balance is 1000 - 150 = 850.
    EXPECT_DOUBLE_EQ(r.compensado, 150);
    EXPECT_DOUBLE_EQ(r.ressarcido, 0);
    EXPECT_DOUBLE_EQ(r.saldo, 850);

    // the titles it paid, and the advances that paid title 3
    db::Query pagos(QStringLiteral("Data_Base"));
    montaTitulosPagosAdiantamento(pagos);
    // Here CHAVE is the advance and the rows are the titles it paid; in the query further down
    // CHAVE is the paid title and the rows are the advances.
    pagos.paramByName(QStringLiteral("CHAVE")).setAsFloat(1);
    pagos.open();
    ASSERT_EQ(pagos.recordCount(), 1);
    EXPECT_EQ(pagos.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("N3"));
    EXPECT_EQ(pagos.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(), QStringLiteral("Frigorífico"));
    db::Query adiantamentos(QStringLiteral("Data_Base"));
    montaTitulosAdiantamento(adiantamentos);
    adiantamentos.paramByName(QStringLiteral("CHAVE")).setAsFloat(3);
    adiantamentos.open();
    ASSERT_EQ(adiantamentos.recordCount(), 1);
    // VALOR is the advance's whole amount, while somaValorPago adds up the part of it used on this
    // title.
    EXPECT_DOUBLE_EQ(adiantamentos.fieldByName(QStringLiteral("VALOR")).asFloat(), 1000);
    EXPECT_DOUBLE_EQ(somaValorPago(adiantamentos), 150);
    // Closed before the key changes, so the reopen runs for title 2, which no advance paid.
    adiantamentos.close();
    adiantamentos.paramByName(QStringLiteral("CHAVE")).setAsFloat(2);
    adiantamentos.open();
    EXPECT_TRUE(adiantamentos.isEmpty()) << "its tab hides";
}

TEST_P(VinculosTituloPagarDb, TheInvoicesOfATitleAndTheAttachmentsButton)
{
    // Stored with the later year first, while the expected text starts with 2025, so the list
    // follows the order's year and not the order of insertion.
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (60, 2026, 17)");
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (60, 2025, 9)");
    const struct {
        double titulo;
        int linhas;
        double pago, adiantamento;
        const char* ordem;
    } casos[] = {
        {2, 1, 700, 0, "9/2025, 17/2026"},   // the open invoice: its total as paid
        {1, 2, 300, 500, ""},                // the due dates the advance paid
        {3, 0, 0, 0, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo);
        db::Query q(QStringLiteral("Data_Base"));
        montaNotasTitulo(q);
        q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(c.titulo);
        q.open();
        ASSERT_EQ(q.recordCount(), c.linhas);
        // A new double for each case, so a button disabled by one case cannot carry over into the
        // next.
        TelaTituloFalsa tela;
        habilitaAnexosNotas(tela, q);
        EXPECT_EQ(tela.habilitado(QStringLiteral("btnAnexos")), c.linhas > 0);
        // With no rows there is no current record to read the fields from.
        if (!c.linhas)
            continue;
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_PAGO")).asFloat(), c.pago);
        EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).asFloat(), c.adiantamento);
        EXPECT_EQ(q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), QLatin1String(c.ordem));
    }
    // a cattle settlement the title pays
    exec("INSERT INTO KAVRO_PEC.ACERTO (ID_ACERTO, DATA_ACERTO, ID_ORDEM_COMPRA_GADO, DATA_ORDEM_COMPRA_GADO) VALUES (1, '2026-05-02', 88, '2026-05-01')");
    exec("INSERT INTO KAVRO_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, VALOR_ADIANTAMENTO) VALUES (1, 50, 40)");
    exec("INSERT INTO KAVRO_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) VALUES (1, 3)");
    db::Query q(QStringLiteral("Data_Base"));
    montaNotasTitulo(q);
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(3);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // Paid is the total of invoice 50, the advance comes from the settlement's invoice row, and
    // the order text joins the cattle order's number and date.
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_PAGO")).asFloat(), 800);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).asFloat(), 40);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), QStringLiteral("88 - 01/05/2026"));

    TelaTituloFalsa tela;
    layoutNotaEntrada(tela, QStringLiteral("A"));
    EXPECT_EQ(tela.legendas.value(QStringLiteral("TabSheetNotaEntrada")), QStringLiteral("Compensação"));
    EXPECT_TRUE(tela.visivel(QStringLiteral("p_Total")));
    // Applied to the same double, so the second origin has to replace the caption left by the
    // first.
    layoutNotaEntrada(tela, QStringLiteral("M"));
    EXPECT_EQ(tela.legendas.value(QStringLiteral("TabSheetNotaEntrada")), QStringLiteral("Nota Entrada"));
    EXPECT_FALSE(tela.visivel(QStringLiteral("gbTipoBaixa")));
}

TEST_P(VinculosTituloPagarDb, TheConversionTabShownAndHidden)
{
    // Conversion 7 turns title 2 into titles 3 and 1, and its value is the sum of the two items:
    // 600 + 500 = 1100.
    exec("INSERT INTO KAVRO_FIN.CONVERSAO_TITULO_PAGAR (SEQUENCIAL_CONVERSAO, CODIGO_EMPRESA, DATA, VALOR) VALUES (7, 1, '2026-05-05', 1100)");
    exec("INSERT INTO KAVRO_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM,"
         " SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (1, 7, 2, 3, 600)");
    exec("INSERT INTO KAVRO_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM,"
         " SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (2, 7, 2, 1, 500)");
    // A title is found on either side of a conversion: 3 is a destination and 2 an origin. A title
    // on neither side gives 0.
    EXPECT_EQ(conversaoDoTitulo(3), 7);
    EXPECT_EQ(conversaoDoTitulo(2), 7);
    EXPECT_EQ(conversaoDoTitulo(99), 0);
    // Both tab queries take the same parameter, so one helper opens either from its builder
    // function.
    const auto abre = [](void (*monta)(db::Query&), db::Query& q, double conversao) {
        monta(q);
        q.paramByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).setAsFloat(conversao);
        q.open();
    };
    db::Query origem(QStringLiteral("Data_Base")), destino(QStringLiteral("Data_Base"));
    abre(montaConversaoOrigem, origem, 7);
    abre(montaConversaoDestino, destino, 7);
    // Title 2 is the origin of both items and still appears twice, because the rows follow the
    // items and not the titles.
    EXPECT_EQ(origem.recordCount(), 2) << "one row per item";
    EXPECT_DOUBLE_EQ(origem.fieldByName(QStringLiteral("VALOR")).asFloat(), 600) << "the item's value";
    ASSERT_EQ(destino.recordCount(), 2) << "one row per destination title";
    // The first destination row is title 1, whose own value is 1000; its item in the conversion is
    // worth 500.
    EXPECT_DOUBLE_EQ(destino.fieldByName(QStringLiteral("VALOR")).asFloat(), 1000) << "the title's value";
    EXPECT_EQ(destino.fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString(), QStringLiteral("DUP"));
    EXPECT_DOUBLE_EQ(destino.fieldByName(QStringLiteral("VALOR_CONVERSAO")).asFloat(), 1100);
    db::Query nenhuma(QStringLiteral("Data_Base"));
    // The 0 returned for no conversion can be passed straight on: it matches no row, so the caller
    // needs no special case.
    abre(montaConversaoDestino, nenhuma, conversaoDoTitulo(99));
    EXPECT_TRUE(nenhuma.isEmpty()) << "a title in no conversion hides the tab";

    // Navy and bold mark the row where the first two arguments are equal; a different title stays
    // black. The last argument, when true, removes the bold even from an equal pair.
    const EstiloLinha proprio = estiloLinhaConversao(3, 3, false);
    EXPECT_EQ(proprio.cor, QColor(0, 0, 128));
    EXPECT_TRUE(proprio.negrito);
    EXPECT_EQ(estiloLinhaConversao(1, 3, false).cor, QColor(Qt::black));
    EXPECT_FALSE(estiloLinhaConversao(3, 3, true).negrito);
}

TEST_P(VinculosTituloPagarDb, TheSalesOrderPanelOnlyWithAReceiptOfTypeCD)
{
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (10, 'Frigorífico')");
    exec("INSERT INTO KAVRO_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO) VALUES ('CD', 'Compensação', 'CD')");
    exec("INSERT INTO KAVRO_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO) VALUES ('DIN', 'Dinheiro', 'DI')");
    // Both settlements below share this one receipt of type CD, so the receipt cannot be what
    // tells the two titles apart.
    exec("INSERT INTO KAVRO_FIN.RECEBIMENTO_FATURA (ID_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR)"
         " VALUES (1, 900, 'CD', 100)");
    // The first pass settles title 2 and the second title 3, by way of tl + 1.
    for (int tl : {1, 2}) {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TRANSACAO_LIQUIDACAO (ID_TRANSACAO_LIQUIDACAO, CODIGO_CLIENTE) VALUES (%1, 10)").arg(tl));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TRANSACAO_RECEBER_PAGAR (ID_TRANSACAO_RECEBER_PAGAR, ID_TRANSACAO_LIQUIDACAO,"
                            " ID_RECEBIMENTO_FATURA) VALUES (%1, %1, 1)")
                 .arg(tl));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_TITULO_PAGAR, ID_TRANSACAO_LIQUIDACAO,"
                            " SEQUENCIAL_TITULO_PAGAR) VALUES (%1, %1, %2)")
                 .arg(tl)
                 .arg(tl + 1));
        // The deciding difference: title 2's settlement is recorded with CD and title 3's with
        // DIN.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_TIPO_BAIXA, ID_TRANSACAO_LIQUIDACAO, CODIGO_TIPO_BAIXA)"
                            " VALUES (%1, %1, '%2')")
                 .arg(tl)
                 .arg(tl == 1 ? "CD" : "DIN"));
    }
    TelaTituloFalsa tela;
    exibeOrdemVendaCompensacao(tela, 2);
    EXPECT_TRUE(tela.visivel(QStringLiteral("pnlOrdemVenda")));
    // The panel is visible from the call before, so the rule has to hide it actively and not
    // merely leave it alone.
    exibeOrdemVendaCompensacao(tela, 3);
    EXPECT_FALSE(tela.visivel(QStringLiteral("pnlOrdemVenda"))) << "settled by another kind of receipt";
    // Title 1 is in no settlement, since the loop linked just titles 2 and 3.
    exibeOrdemVendaCompensacao(tela, 1);
    EXPECT_FALSE(tela.visivel(QStringLiteral("pnlOrdemVenda"))) << "never compensated";
}

KAVRO_DB_TEST_SUITE(VinculosTituloPagarDb);

} // namespace
} // namespace kavro::test
