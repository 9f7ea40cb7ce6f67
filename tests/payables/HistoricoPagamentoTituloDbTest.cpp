// The payment history of a payable title: one row of each source in date order with its texts, the
// reversal pair drawn apart, the open and settled values, the total paid outside the modalities,
// and the summary's captions by their four rules.
#include "TitulosPagarTeste.h"

#include "payables/HistoricoPagamentoTitulo.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Seeds title 1 with a payment of each source the history reads and leaves title 2 with none, so
// one fixture serves the full list, the totals and the empty case. The amounts and dates differ
// enough to tell the expected rows apart; changing one means working out the sums and the row
// order in the tests again.
class HistoricoPagamentoTituloDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the inserts below would still run for a skipped test.
        if (IsSkipped())
            return;
        titulo(1, 1000, "2026-06-10");
        titulo(2, 400, "2026-06-10");
        // Bank 237, branch 12, account 3 and the movements form one chain of keys. The history's
        // bank and account columns are reached through a payment's movement, so the parents go in
        // first.
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (237, 'BRADESCO')");
        exec("INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO) VALUES (12, 237)");
        exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (3, 12, '4455')");
        // This is the movement with SITUACAO 'C', and its payment is the one expected with "*";
        // the payment of movement 2, with 'A', expects a blank.
        exec("INSERT INTO KAVRO_FIN.MOVIMENTO_BANCARIO (ID_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, SITUACAO)"
             " VALUES (1, 3, 'CH', '000123', 'C')");
        // Movements 2 and 3 share document 77 and differ in ESPECIE, TED against EST, so a row
        // showing the wrong movement of the reversal pair is noticed.
        exec("INSERT INTO KAVRO_FIN.MOVIMENTO_BANCARIO (ID_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, SITUACAO)"
             " VALUES (2, 3, 'TED', '77', 'A')");
        exec("INSERT INTO KAVRO_FIN.MOVIMENTO_BANCARIO (ID_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO, SITUACAO)"
             " VALUES (3, 3, 'EST', '77', 'A')");
        // a payment reconciled, of no modality
        exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO, DATA_PAGAMENTO,"
             " DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, USUARIO)"
             " VALUES (1, 1, 1, '2026-05-02', '2026-05-02 10:00:00', 200, 205, 3, 2, 0, 0, 'JOAO')");
        // a payment of a modality, reversed later
        exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO,"
             " ID_TITULO_PAGAR_MODALIDADE, DATA_PAGAMENTO, DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO)"
             " VALUES (2, 1, 2, 9, '2026-05-04', '2026-05-04 10:00:00', 100, 100)");
        exec("INSERT INTO KAVRO_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, ID_PAGAMENTO_TITULO, ID_MOVIMENTO_BANCARIO,"
             " DATA_ESTORNO) VALUES (1, 2, 3, '2026-05-06')");
        // The two invoice payments fall on the same day, created at 09:00 and 11:00, and are
        // expected in that order. This one carries 'LTR' and reads "Receber"; the next leaves the
        // origin out and reads "Pagar".
        exec("INSERT INTO KAVRO_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, DATA_CRIACAO,"
             " VALOR_BRUTO, VALOR_LIQUIDO, ORIGEM_LANCAMENTO) VALUES (1, 1, '2026-05-03', '2026-05-03 09:00:00', 50, 50, 'LTR')");
        exec("INSERT INTO KAVRO_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, DATA_CRIACAO,"
             " VALOR_BRUTO, VALOR_LIQUIDO, NUMERO_NOTA_DEVOLUCAO) VALUES (2, 1, '2026-05-03', '2026-05-03 11:00:00', 30, 30, '881')");
        exec("INSERT INTO KAVRO_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, SITUACAO, DATA_PAGAMENTO,"
             " DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1, 'P', '2026-05-07', '2026-05-07 08:00:00', 20, 20)");
        // Differs from the row before in key and SITUACAO alone. Just one of the two is expected
        // in the history and its 20 is added once to the total, so the state must filter them.
        exec("INSERT INTO KAVRO_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, SITUACAO, DATA_PAGAMENTO,"
             " DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (2, 1, 'A', '2026-05-07', '2026-05-07 08:00:00', 20, 20)");
    }
};

TEST_P(HistoricoPagamentoTituloDb, OneRowOfEachSourceInDateOrder)
{
    db::Query q(QStringLiteral("Data_Base"));
    montaHistoricoPagamento(q);
    EXPECT_TRUE(q.sqlText().contains(QLatin1String("/*FILTRO*/")));
    // 10 May lies after the last payment date, 7 May, and before the due date, 10 June.
    abreHistoricoPagamento(q, 1, QDate(2026, 5, 10));
    struct Linha {
        QString situacao, documento, conciliado, origem;
        int estorno;
        double liquido;
    };
    QList<Linha> linhas;
    for (q.first(); !q.eof(); q.next())
        linhas.append({q.fieldByName("SITUACAO").asString(), q.fieldByName("DOCUMENTO").asString(), q.fieldByName("CONCILIADO").asString(),
                       q.fieldByName("ORIGEM_DESCRICAO").asString(), q.fieldByName("ESTORNO").asInteger(),
                       q.fieldByName("VALOR_LIQUIDO").asFloat()});
    // Six is payment 1, two invoice payments, payment 2, its reversal and one workflow row. The
    // assertion stops the test here, since the indexes below would otherwise run past the list.
    ASSERT_EQ(linhas.size(), 6);
    EXPECT_EQ(linhas[0].documento, QStringLiteral("(CH)000123")) << "the payment of the 2nd";
    EXPECT_EQ(linhas[0].conciliado, QStringLiteral("*"));
    EXPECT_EQ(linhas[1].origem, QStringLiteral("Receber")) << "the invoice payment launched by a receivable";
    EXPECT_EQ(linhas[1].documento, QStringLiteral("(DUP)N1"));
    EXPECT_EQ(linhas[2].documento, QStringLiteral("(DEV-NF: 881)"));
    EXPECT_EQ(linhas[2].origem, QStringLiteral("Pagar"));
    EXPECT_EQ(linhas[3].documento, QStringLiteral("(TED)77")) << "the reversed payment with its own movement";
    // The reversed payment keeps ESTORNO 0 and stays a row of its own; the flag 1 belongs to the
    // reversal that follows it.
    EXPECT_EQ(linhas[3].estorno, 0);
    EXPECT_EQ(linhas[3].conciliado, QStringLiteral(" "));
    EXPECT_EQ(linhas[4].documento, QStringLiteral("(EST)77")) << "the reversal with the movement it made";
    EXPECT_EQ(linhas[4].estorno, 1);
    EXPECT_EQ(linhas[5].situacao, QStringLiteral("Aguardando Aprovação"));
    // The loop ended past the last row, so the query goes back to payment 1 before its bank,
    // surcharges (3 + 2 = 5) and computed values are read.
    q.first();
    EXPECT_EQ(q.fieldByName("CODIGO_BANCO").asFloat(), 237);
    EXPECT_EQ(q.fieldByName("NUMERO_CONTA").asString(), QStringLiteral("4455"));
    EXPECT_DOUBLE_EQ(q.fieldByName("ACRESCIMOS").asFloat(), 5);
    EXPECT_EQ(q.fieldByName("CIFRA").asString(), QStringLiteral("R$"));
    // settled: 205 + 50 + 30, the reversed 100 undone; open: the title's value less its payments
    EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_LIQUIDADO").asFloat(), 285);
    // The two values count differently: the settled one includes the invoice payments of 50 and
    // 30, while the open one takes off just the 205 of payment 1.
    EXPECT_DOUBLE_EQ(q.fieldByName("VALOR_ABERTO").asFloat(), 1000 - 205);
    // The second argument is a fallback for an empty history. With rows present the 999 is ignored
    // and the open value, 795, comes back.
    EXPECT_DOUBLE_EQ(emAbertoHistorico(q, 999), 795);
    EXPECT_EQ(corLinhaHistorico(true, false), QColor(Qt::red));
    EXPECT_EQ(corLinhaHistorico(false, false), QColor(Qt::black));
    // The second flag wins over the first: white even where the first alone would give red.
    EXPECT_EQ(corLinhaHistorico(true, true), QColor(Qt::white));

    db::Query vazio(QStringLiteral("Data_Base"));
    montaHistoricoPagamento(vazio);
    abreHistoricoPagamento(vazio, 2, QDate(2026, 5, 10));
    EXPECT_TRUE(vazio.isEmpty());
    EXPECT_DOUBLE_EQ(emAbertoHistorico(vazio, 412.5), 412.5) << "a title without payments shows its updated value";
}

// The total adds gross values: payment 1 counts 200, not its net 205. Payment 2 and its reversal
// cancel out, giving 300, then 100 once payment 1 is moved to modality 4. A title without payments
// gives 0.
TEST_P(HistoricoPagamentoTituloDb, TheTotalPaidOutsideTheModalities)
{
    // the payment of no modality and the invoice payments; the reversal counts against
    EXPECT_DOUBLE_EQ(totalPagoSemModalidade(1), 200 + 50 + 30 + 20 + 100 - 100);
    exec("UPDATE KAVRO_FIN.PAGAMENTO_TITULO SET ID_TITULO_PAGAR_MODALIDADE = 4 WHERE ID_PAGAMENTO_TITULO = 1");
    EXPECT_DOUBLE_EQ(totalPagoSemModalidade(1), 50 + 30 + 20 + 100 - 100) << "the payment of a modality is left out";
    EXPECT_DOUBLE_EQ(totalPagoSemModalidade(2), 0);
}

// A pure function over currency texts, so it needs no database. The first payment currency names
// the first caption and the header suffix; without one, the foreign currency names the caption and
// the suffix stays empty. With no row the captions stay plain, whatever currencies are passed.
TEST(LegendasResumoTitulo, TheFourRules)
{
    const struct {
        const char* nome;
        bool linha;
        const char *estrangeira1, *pagamento1, *pagamento2;
        int conta;
        bool v1;
        const char* l1;
        bool v2;
        const char* l2;
        const char* sufixo;
    } casos[] = {
        {"1-2: no foreign currency nor payment currency", true, "", "", "", 0, false, "Liquidado", false, "Liquidado", ""},
        {"3: the foreign currency 1", true, "US$", "", "", 0, true, "Liquidado (US$) ", false, "Liquidado", ""},
        {"4: the payment currencies", true, "US$", "US$", "€", 1, true, "Liquidado (US$) ", true, "Liquidado (€) ", " (US$) "},
        {"4: one payment currency", true, "", "€", "", 0, true, "Liquidado (€) ", false, "Liquidado () ", " (€) "},
        {"without a row", false, "US$", "US$", "", 1, false, "Liquidado", false, "Liquidado", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The table's texts are UTF-8 and the euro sign takes several bytes, so they are read with
        // fromUtf8; a Latin-1 reading would split it into separate characters.
        const LegendasResumo l = legendasResumo(c.linha, QStringLiteral("R$"), QString::fromUtf8(c.estrangeira1),
                                                QString::fromUtf8(c.pagamento1), QString::fromUtf8(c.pagamento2), c.conta);
        EXPECT_EQ(l.nacional, c.linha ? QStringLiteral("Moeda Nacional (R$) ") : QStringLiteral("Moeda Nacional"));
        EXPECT_EQ(l.estrangeira1Visivel, c.v1);
        EXPECT_EQ(l.estrangeira1, QString::fromUtf8(c.l1));
        EXPECT_EQ(l.estrangeira2Visivel, c.v2);
        // The second caption matters just while it is shown, so the expected text of a hidden one
        // is not compared.
        if (c.v2) {
            EXPECT_EQ(l.estrangeira2, QString::fromUtf8(c.l2));
        }
        EXPECT_EQ(l.sufixoCabecalho, QString::fromUtf8(c.sufixo));
    }
}

KAVRO_DB_TEST_SUITE(HistoricoPagamentoTituloDb);

} // namespace
} // namespace kavro::test
