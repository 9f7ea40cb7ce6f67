// The numbering at print on both backends: the zero-suffix rule, what the number is written into,
// the browse row's cache settled for the number alone, every failure leaving everything as it
// was, and two connections numbering at once.
#include "NumeracaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"
#include "printing/NumeracaoNotaEntrada.h"
#include "ScopedSettings.h"

#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::FormaNotaTeste;
using kavro::test::NotaTeste;

// The printed number is the last six digits of the stored one, so a stored number ending in six
// zeros would print as 000000; the rule steps over it. After 999999 comes 1000001, printed 000001,
// not 1000000. Shorter numbers are not padded: 1234 prints as 1234.
TEST(NumeracaoNotaEntrada, TheNextNumberSkipsOnesEndingInSixZeros)
{
    struct Caso {
        // Invoice numbers travel as doubles; these whole values are held exactly, so comparing
        // them with == is sound.
        double ultimo, dado;
        const char* impresso;
    };
    // The last rows guard the other side of the rule: 100000 ends in five zeros and 1000010 in
    // one, so both are given out as they come.
    const Caso casos[] = {
        {999999, 1000001, "000001"}, {2999999, 3000001, "000001"}, {9999999, 10000001, "000001"},
        {1999999, 2000001, "000001"}, {999998, 999999, "999999"},  {1000009, 1000010, "000010"},
        {99999, 100000, "100000"},    {1233, 1234, "1234"},        {1234566, 1234567, "234567"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(proximoNumeroNota(c.ultimo), c.dado) << c.ultimo;
        EXPECT_EQ(numeroNotaSeisDigitos(c.dado), QString::fromLatin1(c.impresso)) << c.dado;
    }
}

class NumeracaoNotaEntradaDb : public kavro::test::NumeracaoDbTest {
protected:
    // Invoices 501 (numbered here) and 502 (its neighbour), both never printed, with ledger entries.
    void SetUp() override
    {
        // A skip raised in the base set-up returns from that function alone, so it has to be asked
        // about here before any insert runs.
        NumeracaoDbTest::SetUp();
        if (IsSkipped())
            return;
        for (double chave : {501.0, 502.0}) {
            NotaTeste n;
            n.chave = chave;
            // Zero stands for an invoice not numbered yet, and it is the value esperaIntocado
            // looks for after a failure. The two items give two ledger entries, which is why the
            // ledger checks expect lists of two.
            n.numero = 0;
            n.itens = 2;
            insereNota(n);
            // The items must exist by now, since ligaEstoque updates them and copies its ledger
            // rows from them.
            ligaEstoque(chave);
        }
    }

    // Company 4 is the one whose series the tests define. Leaving out nota makes a numbering that
    // touches the database alone; leaving out propriedade must keep the property the invoice
    // already has.
    ContextoNumeracao contexto(db::Query* nota = nullptr, std::optional<double> propriedade = std::nullopt)
    {
        ContextoNumeracao c;
        c.notaEntrada = nota;
        c.CodigoEmpresa = 4;
        c.SequencialNotaEntrada = 501;
        c.propriedadeRural = propriedade;
        return c;
    }

    // The neighbour's row with a change of its own still in the cache, then back on 501.
    void alteracaoPendenteNaVizinha(FormaNotaTeste& f)
    {
        // The form uses cached updates, so this post stays in the dataset until applyUpdates and
        // the database does not have it yet. Going back to 501 matters: the tests read the current
        // row, and that has to be the invoice being numbered.
        f.Q_Nota_Entrada.locate("SEQUENCIAL_NOTA_ENTRADA", 502.0);
        f.Q_Nota_Entrada.edit();
        f.Q_Nota_Entrada.fieldByName("OBSERVACOES").setValue("pendente");
        f.Q_Nota_Entrada.post();
        f.Q_Nota_Entrada.locate("SEQUENCIAL_NOTA_ENTRADA", 501.0);
    }

    // Expects a series at 999999, the form standing on 501 and the neighbour's change pending. The
    // database is read first, then the cached row, so that a number left behind in either place is
    // found.
    void esperaIntocado(FormaNotaTeste& f, const char* passo)
    {
        EXPECT_EQ(ultimoDaSerie(4), 999999) << passo;
        EXPECT_EQ(numeroDaNota(501), 0) << passo;
        EXPECT_EQ(usoInterno(501), "") << passo;
        EXPECT_EQ(documentosEstoque(501), (QList<double>{77, 77})) << passo;
        EXPECT_EQ(f.Q_Nota_Entrada.state(), db::DatasetState::Browse) << passo;
        EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("NOTA_ENTRADA").asFloat(), 0) << passo;
        // updateStatus speaks of the current row and updatesPending of the whole dataset, so 501
        // can be unmodified while the change on 502 still waits. The two checks together show that
        // neither row's cache was disturbed.
        EXPECT_EQ(f.Q_Nota_Entrada.updateStatus(), db::UpdateStatus::Unmodified) << passo;
        EXPECT_TRUE(f.Q_Nota_Entrada.updatesPending()) << passo << ": the neighbour's change is kept";
    }
};

TEST_P(NumeracaoNotaEntradaDb, TheNumberGoesToTheSeriesTheInvoiceItsLedgerAndTheBrowseRow)
{
    defineSerie(4, 999999);
    FormaNotaTeste f;
    f.abre({501, 502}, 501);
    alteracaoPendenteNaVizinha(f);
    // From 999999 the plain successor would be 1000000, so this call also passes through the
    // zero-suffix rule.
    EXPECT_EQ(NumeraNotaEntrada(contexto(&f.Q_Nota_Entrada, 1.0)), 1000001);
    EXPECT_EQ(ultimoDaSerie(4), 1000001);
    EXPECT_EQ(numeroDaNota(501), 1000001);
    EXPECT_EQ(usoInterno(501), "I");
    EXPECT_EQ(valor("SELECT ID_PROPRIEDADE_RURAL FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 501").toDouble(), 1);
    EXPECT_EQ(documentosEstoque(501), (QList<double>{1000001, 1000001}));
    EXPECT_EQ(documentosEstoque(502), (QList<double>{77, 77})) << "another invoice's entries stay";
    // the row shows the number, which is not written again; the neighbour's change is still pending
    EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("NOTA_ENTRADA").asFloat(), 1000001);
    // Had the row stayed modified, the applyUpdates below would write 501 a second time through
    // the update object.
    EXPECT_EQ(f.Q_Nota_Entrada.updateStatus(), db::UpdateStatus::Unmodified);
    ASSERT_TRUE(f.Q_Nota_Entrada.updatesPending());
    // Applying by hand shows that the neighbour's change is not just flagged as pending but can
    // still be written; the query that follows reads it from the table and not from the dataset.
    f.Q_Nota_Entrada.applyUpdates();
    f.Q_Nota_Entrada.commitUpdates();
    EXPECT_EQ(valor("SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 502").toString(), "pendente");

    // without a property chosen the invoice's stays; without a dataset only the database is written
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 502");
    // The second call goes on from 1000001 to 1000002, and the property 1 set by SQL just above
    // has to survive because this context carries none.
    ContextoNumeracao c = contexto();
    c.SequencialNotaEntrada = 502;
    EXPECT_EQ(NumeraNotaEntrada(c), 1000002);
    EXPECT_EQ(numeroDaNota(502), 1000002);
    EXPECT_EQ(valor("SELECT ID_PROPRIEDADE_RURAL FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 502").toDouble(), 1);
}

TEST_P(NumeracaoNotaEntradaDb, AFailureAtAnyStepLeavesEverythingAsItWas)
{
    kavro::test::ScopedSettings ajustes;
    // The short wait lets the case with the held lock fail soon instead of stalling the run.
    ajustes.set("database/lock_timeout", 300);
    // An empty mensagem selects the branch that expects Abort; any other text must appear within
    // the message of an Error.
    struct Caso {
        const char* passo;
        std::function<void(FormaNotaTeste&, ContextoNumeracao&)> prepara;
        QString mensagem;   // a part of the error's text
    };
    // Both live outside the loop because the lock must outlast the lambda that takes it. The
    // transaction is declared after its connection and so is destroyed before it.
    std::unique_ptr<db::Database> outra;
    std::unique_ptr<db::Transaction> travaOutra;
    // Each prepara runs after the form is open and the neighbour's change is cached, so every
    // failure meets the same pending state that esperaIntocado then looks for.
    const std::vector<Caso> casos = {
        {"no series row", [this](auto&, auto&) { semSerie(4); }, "empresa 4"},
        {"a refusing post rule", [](auto& f, auto&) { f.Q_Nota_Entrada.beforePost = [](db::Query&) { throw Abort(); }; }, ""},
        {"the update finds no invoice", [](auto&, auto& c) { c.SequencialNotaEntrada = 999; c.notaEntrada = nullptr; }, "999"},
        {"the lock held by another connection",
         [&](auto&, auto&) {
             // The lock belongs to the transaction kept in travaOutra, so the table stays locked
             // through the numbering attempt on the main connection.
             outra = std::make_unique<db::Database>(database().openAnother("numeracao_outra"));
             travaOutra = std::make_unique<db::Transaction>(*outra);
             db::lockTablesExclusive(*outra, {QStringLiteral("KAVRO_MAT.NOTA_SAIDA_SEQUENCIA")});
         },
         kSerieEmUso},
    };
    for (const Caso& caso : casos) {
        // The retry at the end of each pass moves the series to 1000001, so it is set back here
        // before the next case.
        defineSerie(4, 999999);
        FormaNotaTeste f;
        f.abre({501, 502}, 501);
        alteracaoPendenteNaVizinha(f);
        ContextoNumeracao c = contexto(&f.Q_Nota_Entrada, 1.0);
        caso.prepara(f, c);
        // This case removes the very row that esperaIntocado reads, so the series is put back at
        // 999999 before the common checks. Without that, the maximum over no rows would read as 0.
        if (QString::fromLatin1(caso.passo) == u"no series row") {
            try {
                NumeraNotaEntrada(c);
                ADD_FAILURE() << caso.passo;
            } catch (const Error& e) {
                EXPECT_TRUE(QString::fromStdString(e.what()).contains(caso.mensagem)) << e.what();
            }
            defineSerie(4, 999999);
        } else if (caso.mensagem.isEmpty()) {
            EXPECT_THROW(NumeraNotaEntrada(c), Abort) << caso.passo;
        } else {
            try {
                NumeraNotaEntrada(c);
                ADD_FAILURE() << caso.passo;
            } catch (const Error& e) {
                EXPECT_TRUE(QString::fromStdString(e.what()).contains(caso.mensagem)) << caso.passo << ": " << e.what();
            }
        }
        // The other connection has to let go of the table before the retry below, which needs the
        // same series.
        if (travaOutra) {
            travaOutra->rollback();
            travaOutra.reset();
        }
        // A failed numbering must have ended the transaction it opened; otherwise the retry would
        // be refused as running inside one.
        EXPECT_FALSE(db().inTransaction()) << caso.passo;
        esperaIntocado(f, caso.passo);
        // the next print tries again and numbers
        f.Q_Nota_Entrada.beforePost = nullptr;
        // A new context is built because a case may have changed the key or dropped the dataset in
        // its own. Reaching 1000001 shows that the failed attempt used up no number.
        EXPECT_EQ(NumeraNotaEntrada(contexto(&f.Q_Nota_Entrada)), 1000001) << caso.passo;
        // The retry really numbered invoice 501, so its number, its mark and the ledger documents
        // go back to their starting values before the next form opens.
        exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL, NOTA_ENTRADA = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 501");
        exec("UPDATE KAVRO_MAT.CONTA_CORRENTE_ESTOQUE SET DOCUMENTO = 77");
    }
    if (outra)
        db::Database::close("numeracao_outra");
}

TEST_P(NumeracaoNotaEntradaDb, ATransactionAlreadyOpenIsRefusedAndLeftAlone)
{
    defineSerie(4, 999999);
    FormaNotaTeste f;
    f.abre({501, 502}, 501);
    // The caller's change to 502 is made inside this transaction and serves as the witness: if the
    // refusal rolled back, the text read at the end would be missing.
    db::Transaction doChamador(db());
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = 'do chamador' WHERE SEQUENCIAL_NOTA_ENTRADA = 502");
    try {
        NumeraNotaEntrada(contexto(&f.Q_Nota_Entrada));
        ADD_FAILURE() << "numbered inside the caller's transaction";
    } catch (const Error& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), kNumeracaoEmTransacao);
    }
    // The refusal may neither commit nor roll back, since the transaction belongs to the caller,
    // who commits it below.
    EXPECT_TRUE(db().inTransaction());
    EXPECT_EQ(ultimoDaSerie(4), 999999);
    EXPECT_EQ(f.Q_Nota_Entrada.updateStatus(), db::UpdateStatus::Unmodified);
    doChamador.commit();
    EXPECT_EQ(valor("SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 502").toString(), "do chamador");
}

TEST_P(NumeracaoNotaEntradaDb, TwoConnectionsNumberingAtOnceNeverShareANumber)
{
    kavro::test::ScopedSettings ajustes;
    // Here a side is meant to wait for its turn, so the timeouts are long: one side's wait must
    // not turn into an error while the other numbers.
    ajustes.set("database/lock_timeout", 20000);
    ajustes.set("database/sqlite_busy_timeout", 20000);
    defineSerie(4, 5000);
    const int rodadas = 20;
    std::mutex registro;   // opening and closing connections touch the process's tables: never while
    std::latch abertas(2), terminadas(2);   // the other side numbers
    std::vector<double> numeros[2];
    QString falhas[2];
    // Each side opens its own connection, meets the other at the first latch so that the numbering
    // overlaps, and waits at the second before closing. It writes only to its own slot of numeros
    // and falhas, so these need no mutex.
    auto numera = [&](int lado) {
        const QString nome = QStringLiteral("numeracao_%1").arg(lado);
        db::Database d;
        {
            std::lock_guard<std::mutex> l(registro);
            d = database().openAnother(nome);
        }
        abertas.arrive_and_wait();
        // An exception leaving a thread's function would end the process, so it is kept as text
        // and checked after the joins. Catching it here also lets this side reach the second
        // latch, where the other would otherwise wait forever.
        try {
            for (int i = 0; i < rodadas; ++i) {
                ContextoNumeracao c;
                c.banco = d;
                c.CodigoEmpresa = 4;
                // The sides number different invoices, 501 and 502, over and over, so what they
                // compete for is the company's series.
                c.SequencialNotaEntrada = 501 + lado;
                numeros[lado].push_back(NumeraNotaEntrada(c));
            }
        } catch (const std::exception& e) {
            falhas[lado] = QString::fromUtf8(e.what());
        }
        terminadas.arrive_and_wait();
        std::lock_guard<std::mutex> l(registro);
        db::Database::close(nome);
    };
    std::thread a(numera, 0), b(numera, 1);
    a.join();
    b.join();
    EXPECT_TRUE(falhas[0].isEmpty()) << qPrintable(falhas[0]);
    EXPECT_TRUE(falhas[1].isEmpty()) << qPrintable(falhas[1]);
    // A set drops duplicates, so 20 numbers from each side must leave 40 entries. With the lowest
    // at 5001 and the highest at 5040, 40 distinct whole numbers also mean that none was skipped.
    std::set<double> todos(numeros[0].begin(), numeros[0].end());
    todos.insert(numeros[1].begin(), numeros[1].end());
    EXPECT_EQ(todos.size(), size_t(2 * rodadas)) << "a number given twice";
    EXPECT_EQ(ultimoDaSerie(4), 5000 + 2 * rodadas);
    EXPECT_EQ(*todos.begin(), 5001);
    EXPECT_EQ(*todos.rbegin(), 5000 + 2 * rodadas);
}

KAVRO_DB_TEST_SUITE(NumeracaoNotaEntradaDb);
