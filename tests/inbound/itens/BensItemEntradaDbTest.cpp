// The assets of a new item on both databases: the codes from the initial one, moved on when another
// item's asset holds any of them, two sessions saving at once under the asset table's lock; the
// close's walk of the location rows over the assets; the CIAP instalments' months and checks.
#include "NotaEntradaTestSupport.h"

#include "ScopedSettings.h"
#include "inbound/itens/BensItemEntrada.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"

#include <chrono>
#include <tuple>
#include <vector>
#include <latch>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Drives geraBensItemNovo, distribuiBensObjetoCusto and the CIAP functions against a real database
// and judges them by reading the tables back. SetUp leaves one invoice and one material;
// insereItem adds items to that invoice, gera opens an item's row and has its assets made, and
// codigos reads the codes they got. The location walk needs assets that gera has already created,
// while the instalment test works on rows of its own. The concurrent test runs gera on two
// connections and uses latches to fix which of them goes first.
class BensItemEntradaDb : public kavro::test::NotaEntradaDbTest {
protected:
    int chaveNota = 0;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // inserts below would still run in a skipped test.
        if (IsSkipped())
            return;
        chaveNota = insereNota({});
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9701, 'EMPILHADEIRA')");
    }
    // An item of `quantidade` assets proposing `codigo`.
    void insereItem(int chave, double quantidade, double codigo)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                            " QUANTIDADE_UND, VALOR_UNITARIO_ITEM, DESCRICAO_BEM, CODIGO_BEM_INICIAL) VALUES (%1, %2, 9701, %3, 50, 'EMPILHADEIRA', %4)")
                 .arg(chave)
                 .arg(chaveNota)
                 .arg(quantidade)
                 .arg(codigo));
    }
    // The connection is a parameter so that the second session can run this on its own one. The
    // result is the first code of the range the item received.
    static double gera(const db::Database& base, int chave)
    {
        db::Query item(base);
        item.sql() << QStringLiteral("SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave);
        item.open();
        return geraBensItemNovo(base, item);
    }
    QStringList codigos(int chave)
    {
        return linhas(QStringLiteral("SELECT CODIGO_BEM FROM KAVRO_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = %1 ORDER BY CODIGO_BEM").arg(chave));
    }
};

TEST_P(BensItemEntradaDb, CodesFromTheInitialOneMovedOnWhenHeld)
{
    // Three assets proposed from 1 take 1, 2 and 3, and each of them also gets its link row in
    // ITEM_ENTRADA_BEM.
    insereItem(1, 3, 1);
    EXPECT_EQ(gera(db(), 1), 1);
    EXPECT_EQ(codigos(1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 1"), QStringList{"3"});
    // saved again: its own codes are not "held"
    EXPECT_EQ(gera(db(), 1), 1);
    EXPECT_EQ(codigos(1), (QStringList{"1", "2", "3"}));
    // a code inside the range another item holds moves the whole range on
    insereItem(2, 2, 0);
    // Item 1 holds 1 to 3, so the first free run of two codes starts at 4.
    EXPECT_EQ(gera(db(), 2), 4);
    EXPECT_EQ(codigos(2), (QStringList{"4", "5"}));
    // an asset of another company holding the code moves it on as well
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (9790, 20, 2)");
    // Code 20 belongs to company 2, yet it still counts as taken: the single asset ends at 21.
    insereItem(3, 1, 20);
    EXPECT_EQ(gera(db(), 3), 21);
    // the index turns a slip into an error, never a duplicate
    EXPECT_ANY_THROW(exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (9791, 21, 1)"));
}

TEST_P(BensItemEntradaDb, TwoSessionsWithTheSameProposalGetDistinctCodes)
{
    kavro::test::ScopedSettings ajustes;
    // Both timeouts are far above the 400 ms the lock is held, so the second session waits for its
    // turn instead of failing on the lock.
    ajustes.set("database/lock_timeout", 20000);
    ajustes.set("database/sqlite_busy_timeout", 20000);
    insereItem(11, 2, 100);
    insereItem(12, 2, 100);
    std::mutex registro;   // opening and closing connections touch the process's tables
    // "aberta" tells the main thread that the other connection is open; "vai" keeps the other
    // session back until the first one has its codes and holds the lock.
    std::latch aberta(1), vai(1);
    // Written by the thread and read here after join, which orders the accesses, so these three
    // need no mutex.
    double codigoOutra = 0;
    QString falha;
    std::chrono::milliseconds espera{};
    // the other session: a connection of its own thread
    std::thread t([&] {
        db::Database outra;
        {
            std::lock_guard<std::mutex> l(registro);
            outra = database().openAnother(QStringLiteral("bens_outra"));
        }
        aberta.count_down();
        vai.wait();
        const auto inicio = std::chrono::steady_clock::now();
        // An exception leaving a thread's function would terminate the whole process, so its text
        // is carried out and checked after the join.
        try {
            codigoOutra = gera(outra, 12);
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
        }
        espera = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        std::lock_guard<std::mutex> l(registro);
        db::Database::close(QStringLiteral("bens_outra"));
    });
    aberta.wait();
    {
        db::Transaction primeira(db());
        EXPECT_EQ(gera(db(), 11), 100);   // the lock is held until this save ends
        vai.count_down();
        // Holds the lock long enough to be measured. The check below asks for 300 ms, not 400,
        // because the other thread may start its clock a little after the latch opens.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        primeira.commit();
    }
    t.join();
    EXPECT_TRUE(falha.isEmpty()) << qPrintable(falha);
    EXPECT_GE(espera.count(), 300) << "the second session did not wait";
    // The first save took 100 and 101 for its two assets, so the same proposal of 100 moves on to
    // 102.
    EXPECT_EQ(codigoOutra, 102);
    EXPECT_EQ(codigos(11), (QStringList{"100", "101"}));
    EXPECT_EQ(codigos(12), (QStringList{"102", "103"}));
}

TEST_P(BensItemEntradaDb, TheLocationWalkGivesEachRowItsQuantityInOneUnit)
{
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (81, 'ABATE', 1)");
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (82, 'DESOSSA', 1)");
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (83, 'EXPEDICAO', 1)");
    // An empty string in "objetos" stands for an asset left without a cost object.
    struct Caso {
        const char* nome;
        std::vector<std::pair<int, double>> linhas;   // cost object, quantity, in key order
        QStringList objetos;                            // of the three assets, by ID_BEM
    };
    // Each row serves the next assets in line. With quantities 0, 1 and 5 the first row is passed
    // over, 82 takes one asset and 83 the two that remain; its other three units go unused.
    const Caso casos[] = {
        {"rows of 2 and 1", {{81, 2}, {82, 1}}, {"81", "81", "82"}},
        {"a row of 0 takes none", {{81, 0}, {82, 1}, {83, 5}}, {"82", "83", "83"}},
        {"more rows than assets", {{81, 1}, {82, 1}, {83, 1}, {81, 1}}, {"81", "82", "83"}},
        {"a negative row takes none", {{81, -1}, {82, 2}}, {"82", "82", ""}},
    };
    // The three assets are made once and shared by the cases, so each case first clears the
    // location rows and the cost objects the previous one left.
    insereItem(21, 3, 500);
    gera(db(), 21);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_FIS.LOCALIZACAO_BEM");
        exec("UPDATE KAVRO_FIS.BEM SET CODIGO_OBJETO_CUSTO = NULL");
        // Ascending keys fix the order in which the walk meets the rows.
        int id = 1;
        for (const auto& [objeto, quantidade] : c.linhas)
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE)"
                                " VALUES (%1, 21, %2, %3)")
                     .arg(id++)
                     .arg(objeto)
                     .arg(quantidade));
        distribuiBensObjetoCusto(db(), 21);
        EXPECT_EQ(linhas("SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 21 ORDER BY ID_BEM"), c.objetos);
    }
    // a failure at any statement of the walk leaves no asset moved
    exec("DELETE FROM KAVRO_FIS.LOCALIZACAO_BEM");
    exec("INSERT INTO KAVRO_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) VALUES (1, 21, 81, 2)");
    exec("INSERT INTO KAVRO_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) VALUES (2, 21, 82, 1)");
    // Each pass makes a different statement fail; fired() proves the error came from the planted
    // fault and not from something else.
    for (int falha = 3; falha <= 7; ++falha) {
        SCOPED_TRACE(falha);
        // Reset before the fault is armed, and checked after its scope closes, so that the test's
        // own statements do not run into it.
        exec("UPDATE KAVRO_FIS.BEM SET CODIGO_OBJETO_CUSTO = NULL");
        {
            db::ScopedStatementFault f(db(), falha);
            EXPECT_ANY_THROW(distribuiBensObjetoCusto(db(), 21));
            EXPECT_TRUE(f.fired());
        }
        // The walk must also end the transaction it was in; one left open would carry over into
        // the next pass.
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIS.BEM WHERE CODIGO_OBJETO_CUSTO IS NOT NULL"), QStringList{"0"});
    }
}

TEST_P(BensItemEntradaDb, CiapInstalmentsInOrderFromTheEntryMonthAndTheirChecks)
{
    // stored out of order: the months follow the instalments, not the order the rows were read
    for (const auto& [id, parcela, valor] : {std::tuple{1, 3, 33.3333}, std::tuple{2, 1, 33.3333}, std::tuple{3, 2, 33.3334}})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA, VALOR)"
                            " VALUES (%1, 31, %2, %3)")
                 .arg(id)
                 .arg(parcela)
                 .arg(valor));
    db::Query ciap(db());
    montaCiapBem(ciap);
    // An entry on 20 November 2026 puts instalment 1 in that same month and takes instalment 3
    // across the year's end to 01/2027.
    abreCiapBem(ciap, 31, QDate(2026, 11, 20));
    QStringList meses;
    for (ciap.first(); !ciap.eof(); ciap.next())
        meses << QStringLiteral("%1:%2/%3").arg(ciap.fieldByName("NUMERO_PARCELA").asFloat()).arg(ciap.fieldByName("MES").asString(),
                                                                                                 ciap.fieldByName("ANO").asString());
    EXPECT_EQ(meses, (QStringList{"1:11/2026", "2:12/2026", "3:01/2027"}));
    // The loop above left the cursor past the last row.
    ciap.first();
    struct Caso {
        const char* nome;
        double parcelas;
        double base;
        const char* inicio;   // nullptr: accepted
    };
    // The stored values 33.3333, 33.3334 and 33.3333 add up to exactly 100. A base of 100.0001 is
    // therefore refused, although the message shows both amounts as 100,00.
    const Caso casos[] = {
        {"count and sum agree", 3, 100, nullptr},
        {"another count", 36, 100, "A quantidade de parcelas do CIAP não confere"},
        {"a sum off in the fourth decimal", 3, 100.0001, "A Soma das parcelas do CIAP (R$ 100,00) não confere com o valor do Crédito (R$ 100,00)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Refusals are matched by their opening words, so text after them may change without
        // failing the test.
        const QString recusa = recusaParcelasCiap(ciap, c.parcelas, c.base);
        if (!c.inicio)
            EXPECT_TRUE(recusa.isEmpty()) << qPrintable(recusa);
        else
            EXPECT_TRUE(recusa.startsWith(QString::fromUtf8(c.inicio))) << qPrintable(recusa);
    }
    // Item 32 has no instalment rows: it gets the "not generated" text rather than the one about
    // the count, although 48 were expected.
    abreCiapBem(ciap, 32, QDate(2026, 11, 20));
    EXPECT_EQ(recusaParcelasCiap(ciap, 48, 100),
              QStringLiteral("As parcelas do CIAP não foram geradas. \rPor favor, verifique na aba CIAP dentro da aba Patrimônio!"));
}

KAVRO_DB_TEST_SUITE(BensItemEntradaDb);

} // namespace
