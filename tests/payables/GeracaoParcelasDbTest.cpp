// The instalment generator without its dialog: numbers, due dates and values as a table read back
// from the database, the cost copy, the refusals, a failing copy and the caller's transaction.
#include "TitulosPagarTeste.h"

#include "payables/GeracaoParcelas.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

TEST(GeracaoParcelas, NumbersMonthsAndTheCostCopy)
{
    // The bars keep empty pieces visible: a number without a suffix ends in a bare bar, so a piece
    // landing in the wrong slot fails the comparison.
    const auto numero = [](const char* n) {
        const NumeroParcela p = divideNumeroTitulo(QString::fromLatin1(n));
        return (p.prefixo + QLatin1Char('|') + p.parcela + QLatin1Char('|') + p.sufixo).toStdString();
    };
    EXPECT_EQ(numero("1234-1/3"), "1234|1|3");
    EXPECT_EQ(numero("500-1"), "500|1|");
    // With no hyphen the slash does the hyphen's job, so the 2 is the instalment and not the
    // suffix. In 1234-1/3, where both are present, what follows the slash is the suffix.
    EXPECT_EQ(numero("7/2"), "7|2|");
    EXPECT_EQ(numero("1234"), "1234|1|") << "the number is kept as the prefix";
    // A separator with nothing after it still gives instalment 1, the same as a number with no
    // separator at all.
    EXPECT_EQ(numero("88-"), "88|1|");
    // Splitting and rebuilding must agree: only the middle piece changes, the suffix returns after
    // its slash, and a number that had no separator gains a hyphen.
    EXPECT_EQ(montaNumeroParcela(divideNumeroTitulo(QStringLiteral("1234-1/3")), 2), QStringLiteral("1234-2/3"));
    EXPECT_EQ(montaNumeroParcela(divideNumeroTitulo(QStringLiteral("1234")), 2), QStringLiteral("1234-2"));

    // The months are counted from the base date in one go. Chaining from a shortened date would
    // lose the day for other bases: 30 January gives 29 February in 2024, and 30 March could not
    // be recovered from that.
    EXPECT_EQ(somaMeses(QDate(2025, 1, 31), 1), QDate(2025, 2, 28));
    EXPECT_EQ(somaMeses(QDate(2025, 1, 31), 2), QDate(2025, 3, 31));
    EXPECT_EQ(somaMeses(QDate(2025, 1, 31), 3), QDate(2025, 4, 30));
    EXPECT_EQ(somaMeses(QDate(2025, 2, 28), 1), QDate(2025, 3, 31)) << "a month's last day gives each month's last day";
    EXPECT_EQ(somaMeses(QDate(2024, 1, 30), 1), QDate(2024, 2, 29));
    EXPECT_EQ(somaMeses(QDate(2025, 1, 15), 13), QDate(2026, 2, 15));

    struct Caso {
        std::vector<double> origem;
        double total;
        std::vector<double> esperado;
    };
    // Shares keep their source values in order and the last takes the difference: 600 and 400 for
    // 1200 become 600 and 600. When the earlier shares already use up the total, as 600 does for
    // 600 or 500, every share is scaled instead: 600 × 500 / 1000 = 300. The last then also
    // absorbs the rounding, hence 33.34. No source shares give no result, whatever the total. The
    // vectors compare doubles exactly, so the values must come out rounded to cents.
    for (const Caso& c : {Caso{{600, 400}, 1000, {600, 400}}, Caso{{600, 400}, 1200, {600, 600}}, Caso{{600, 400}, 900, {600, 300}},
                          Caso{{600, 400}, 500, {300, 200}}, Caso{{600, 400}, 600, {360, 240}}, Caso{{333.33, 333.33, 333.34}, 100, {33.33, 33.33, 33.34}},
                          Caso{{50}, 80, {80}}, Caso{{}, 80, {}}})
        EXPECT_EQ(valoresCopiaCusto(c.origem, c.total), c.esperado) << c.total;
}

// Title 1 is the source in every test here, and a title with another key counts as new. The
// helpers depend on that split.
class GeracaoParcelasDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // statements below would still run.
        if (IsSkipped())
            return;
        // This USERNAME is the creator that InstalmentsAsATable expects on the generated titles.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (7, 'João', 'JOAO')");
        // new keys above the ones the tests write
        db::Migration m;
        m.version = 9441;
        m.name = QStringLiteral("9441_chaves_teste.sql");
        // Starting at 1000 also puts generated titles after the handwritten key 900, so ordering
        // by key lists them in the order they were made.
        m.script = QStringLiteral("ALTER SEQUENCE KAVRO_FIN.SQ_TITULO_PAGAR RESTART WITH 1000;\n"
                                  "ALTER SEQUENCE KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR RESTART WITH 1000;\n");
        db::migrate(db(), {m});
    }

    // Title 1 numbered `numero` of `valor`, of the invoice of `totalNota` when given.
    void atual(const char* numero, double valor, double totalNota = 0)
    {
        titulo(1, valor, "2026-03-10");
        // There is no WHERE, so every title in the table is renumbered. Call this helper before
        // adding further titles, as the repeated-number test does.
        exec(QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET NUMERO_TITULO = '%1', ORIGEM = 'M', MULTA = 2.5, OBSERVACAO = 'obs'").arg(QLatin1String(numero)));
        if (totalNota > 0) {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, VALOR_TOTAL) VALUES (70, 1, %1)").arg(totalNota));
            exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 70");
        }
    }

    EntradaParcelas entrada(int parcelas, PrazoParcelas prazo, const QDate& base)
    {
        EntradaParcelas e;
        e.titulo = 1;
        e.parcelas = parcelas;
        e.prazo = prazo;
        e.base = base;
        return e;
    }

    // The new titles as "number date value".
    QStringList novos()
    {
        // Rows are picked by key alone, so a second handwritten title would show up here as if it
        // were generated.
        db::Query q(db());
        q.sql() << "SELECT NUMERO_TITULO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR FROM KAVRO_FIN.TITULO_PAGAR"
                << " WHERE SEQUENCIAL_TITULO_PAGAR <> 1 ORDER BY SEQUENCIAL_TITULO_PAGAR";
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            // Checked for each row on every call: a new title starts with its original due date
            // equal to its due date.
            EXPECT_EQ(q.field(1).asDate(), q.field(2).asDate());
            r << QStringLiteral("%1 %2 %3").arg(q.field(0).asString(), q.field(1).asDate().toString(QStringLiteral("dd/MM/yyyy")),
                                                QString::number(q.field(3).asFloat(), 'f', 2));
        }
        return r;
    }
};

TEST_P(GeracaoParcelasDb, InstalmentsAsATable)
{
    struct Caso {
        const char* nome;
        const char* numero;
        // With an invoice the last instalment closes its total: 3000 less the title's 900 and one
        // instalment of 900 leaves 1200. A nota of 0 means no invoice, and each instalment then
        // repeats the title's value.
        double valor, nota;
        // Normally this counts the new titles. For a contract it includes the current one, so 3
        // yields two new titles.
        int parcelas;
        bool contrato;
        // The contract value plays the invoice's part: 100 less 33.33 for the title and 33.33 for
        // the first new one leaves 33.34.
        double valorContrato;
        // ProjecaoDias steps 30 days from the base, so 10/03 gives 09/04, 09/05 and 08/06.
        // DataFixa puts every instalment on the base date. DiaFixo moves by months, starting one
        // month after the base.
        PrazoParcelas prazo;
        QDate base;
        QStringList esperado;
    };
    const QDate marco(2026, 3, 10);
    const Caso casos[] = {
        {"resto da nota", "500-1", 1000, 3000, 2, false, 0, PrazoParcelas::ProjecaoDias, marco,
         {"500-2 09/04/2026 1000.00", "500-3 09/05/2026 1000.00"}},
        {"última com o resto", "500-1", 900, 3000, 2, false, 0, PrazoParcelas::ProjecaoDias, marco,
         {"500-2 09/04/2026 900.00", "500-3 09/05/2026 1200.00"}},
        {"sufixo", "7-1/3", 33.33, 100, 2, false, 0, PrazoParcelas::ProjecaoDias, marco,
         {"7-2/3 09/04/2026 33.33", "7-3/3 09/05/2026 33.34"}},
        {"sem nota e sem separador", "1234", 250, 0, 3, false, 0, PrazoParcelas::ProjecaoDias, marco,
         {"1234-2 09/04/2026 250.00", "1234-3 09/05/2026 250.00", "1234-4 08/06/2026 250.00"}},
        {"contrato", "80-1", 33.33, 0, 3, true, 100, PrazoParcelas::DataFixa, marco,
         {"80-2 10/03/2026 33.33", "80-3 10/03/2026 33.34"}},
        {"dia fixo", "9-1", 100, 0, 3, false, 0, PrazoParcelas::DiaFixo, QDate(2025, 1, 31),
         {"9-2 28/02/2025 100.00", "9-3 31/03/2025 100.00", "9-4 30/04/2025 100.00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case inserts title 1 and possibly invoice 70 again, so both tables are emptied
        // first, beginning with the titles that refer to the invoice.
        exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        atual(c.numero, c.valor, c.nota);
        EntradaParcelas e = entrada(c.parcelas, c.prazo, c.base);
        e.contrato = c.contrato;
        e.valorContrato = c.valorContrato;
        ui::ScopedScriptedDialogs d;
        SaidaParcelas s;
        geraParcelas(e, s);
        EXPECT_EQ(novos(), c.esperado);
        EXPECT_TRUE(s.concluida);
        EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Parcelas geradas com sucesso !")});
        // The output keeps the number and key of the last title made, not the first.
        EXPECT_EQ(s.v_numero_titulo, c.esperado.last().section(QLatin1Char(' '), 0, 0));
        EXPECT_EQ(s.v_new_sequencial, valor("SELECT MAX(SEQUENCIAL_TITULO_PAGAR) FROM KAVRO_FIN.TITULO_PAGAR").toDouble());
    }
    // the copy keeps the title's columns and names the user who made it
    EXPECT_EQ(linhas("SELECT DISTINCT CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, MULTA, OBSERVACAO, ORIGEM, USUARIO_CRIACAO,"
                     " DATA_EMISSAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> 1"),
              QStringList{linhas("SELECT CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, MULTA, OBSERVACAO, ORIGEM, 'JOAO',"
                                 " DATA_EMISSAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1")});
}

TEST_P(GeracaoParcelasDb, ForecastTitlesAndTheirRefusals)
{
    atual("40-1", 100);
    EntradaParcelas e = entrada(2, PrazoParcelas::ProjecaoDias, QDate(2026, 3, 10));
    e.previsao = true;
    // The input is captured by reference, so each call sees the fields filled in since the
    // previous refusal.
    const auto recusa = [&](const QString& texto) {
        ui::ScopedScriptedDialogs d;
        SaidaParcelas s;
        EXPECT_THROW(geraParcelas(e, s), Abort);
        EXPECT_EQ(d.texts(), QStringList{texto});
        EXPECT_EQ(s.v_new_sequencial, 0);
    };
    // The local company is checked before the issue date; with both missing, only the first
    // message appears.
    recusa(QStringLiteral("É necessário informar a Empresa Local!  "));
    e.empresaLocal = 2.0;
    recusa(QStringLiteral("É necessário informar data de Emissão!  "));
    EXPECT_EQ(novos(), QStringList());
    e.emissao = QDate(2026, 3, 1);
    ui::ScopedScriptedDialogs d;
    SaidaParcelas s;
    geraParcelas(e, s);
    EXPECT_EQ(linhas("SELECT ORIGEM, CODIGO_EMPRESA_LOCAL FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> 1"),
              (QStringList{"P|2", "P|2"}));
    // Equal minimum and maximum prove that every new title took the given issue date.
    EXPECT_EQ(valor("SELECT MIN(DATA_EMISSAO) FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> 1").toDate(), QDate(2026, 3, 1));
    EXPECT_EQ(valor("SELECT MAX(DATA_EMISSAO) FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR <> 1").toDate(), QDate(2026, 3, 1));
}

TEST_P(GeracaoParcelasDb, ARepeatedNumberStopsWithTheTitlesMadeSoFar)
{
    atual("500-1", 100);
    titulo(900, 100, "2026-09-01");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET NUMERO_TITULO = '500-3' WHERE SEQUENCIAL_TITULO_PAGAR = 900");
    ui::ScopedScriptedDialogs d;
    SaidaParcelas s;
    // Of 500-2, 500-3 and 500-4, the first is written, the second collides with title 900 and the
    // third is never reached.
    EXPECT_THROW(geraParcelas(entrada(3, PrazoParcelas::ProjecaoDias, QDate(2026, 3, 10)), s), Abort);
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, "
                                                    "espécie e empresa!")});
    EXPECT_EQ(linhas("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR ORDER BY SEQUENCIAL_TITULO_PAGAR"),
              (QStringList{"500-1", "500-3", "500-2"}));
    EXPECT_FALSE(s.concluida);
    EXPECT_EQ(s.criados, 1);
    // After this refusal the key of the last title written is still reported, unlike the failing
    // copy and the total check below, which leave it at 0.
    EXPECT_EQ(s.v_new_sequencial, valor("SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '500-2'").toDouble());
}

TEST_P(GeracaoParcelasDb, EachTitleIsWrittenWithItsShares)
{
    atual("60-1", 1000, 2200);
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR,"
         " ORIGEM, ID_HISTORICO) VALUES (2, 1, 3101, 10, 600, 'A', 40)");
    // Object, origin and history are left null, and the copy must keep them so: they read back as
    // empty pieces.
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) VALUES (3, 1, 3102, 400)");
    ui::ScopedScriptedDialogs d;
    SaidaParcelas s;
    geraParcelas(entrada(1, PrazoParcelas::ProjecaoDias, QDate(2026, 3, 10)), s);
    // the one new title takes the invoice's rest, 1,200, and the shares 600 and 600 in key order
    EXPECT_EQ(novos(), QStringList{"60-2 09/04/2026 1200.00"});
    EXPECT_EQ(linhas("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM, ID_HISTORICO FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"
                     " WHERE SEQUENCIAL_TITULO_PAGAR <> 1 ORDER BY ID_CUSTO_TITULO_PAGAR"),
              (QStringList{"3101|10|600|A|40", "3102||600||"}));
}

TEST_P(GeracaoParcelasDb, AFailingCopyLeavesThatTitleUnwritten)
{
    atual("70-1", 100);
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) VALUES (2, 1, 3101, 100)");
    EntradaParcelas e = entrada(3, PrazoParcelas::ProjecaoDias, QDate(2026, 3, 10));
    int copias = 0;
    e.copiaCusto = [&](double novo, double origem, double total) {
        if (++copias == 3) {
            // The third copy writes its shares before failing, so undoing that instalment has to
            // remove both the title and its cost rows.
            copiaCustoTitulo(novo, origem, total);
            throw Error(QStringLiteral("falha na cópia"));
        }
        copiaCustoTitulo(novo, origem, total);
    };
    ui::ScopedScriptedDialogs d;
    SaidaParcelas s;
    EXPECT_THROW(geraParcelas(e, s), Error);
    EXPECT_EQ(novos(), (QStringList{"70-2 09/04/2026 100.00", "70-3 09/05/2026 100.00"}));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C WHERE NOT EXISTS (SELECT 1 FROM KAVRO_FIN.TITULO_PAGAR T"
                       " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR)"),
              0);
    // One source share plus one for each of the two finished titles.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"), 3);
    EXPECT_EQ(s.v_new_sequencial, 0);
    EXPECT_TRUE(d.texts().isEmpty());
}

TEST_P(GeracaoParcelasDb, NothingIsCommittedInsideTheCallersTransaction)
{
    atual("90-1", 100);
    {
        db::Transaction t(db());
        ui::ScopedScriptedDialogs d;
        SaidaParcelas s;
        geraParcelas(entrada(2, PrazoParcelas::ProjecaoDias, QDate(2026, 3, 10)), s);
        EXPECT_EQ(novos().size(), 2);
        // Had the generator committed on its own, the two titles would survive this rollback.
        t.rollback();
    }
    EXPECT_EQ(novos(), QStringList());
}

TEST_P(GeracaoParcelasDb, TheTotalCheckStopsBeforeATitle)
{
    atual("95-1", 100);
    EntradaParcelas e = entrada(2, PrazoParcelas::ProjecaoDias, QDate(2026, 3, 10));
    int verificacoes = 0;
    e.verificaRateio = [&] {
        // The check runs before each title is written: the first call lets 95-2 through, and the
        // second stops the run before 95-3 exists.
        if (++verificacoes == 2)
            throw Abort();
    };
    ui::ScopedScriptedDialogs d;
    SaidaParcelas s;
    EXPECT_THROW(geraParcelas(e, s), Abort);
    EXPECT_EQ(novos(), QStringList{"95-2 09/04/2026 100.00"});
    EXPECT_EQ(s.v_new_sequencial, 0);
}

TEST(GeracaoParcelas, TheCountOfInstalments)
{
    ui::ScopedScriptedDialogs d;
    EXPECT_EQ(quantidadeParcelas(QStringLiteral(" 3 ")), 3);
    EXPECT_THROW(quantidadeParcelas(QString()), Abort);
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Digite a quantidade de parcelas !")});
    // Text that is not a whole number is an Error, whereas an empty count shows a message and
    // aborts.
    EXPECT_THROW(quantidadeParcelas(QStringLiteral("2,5")), Error);
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so the fixture must be named here;
// the plain TEST cases do not depend on it.
KAVRO_DB_TEST_SUITE(GeracaoParcelasDb);

} // namespace
} // namespace kavro::test
