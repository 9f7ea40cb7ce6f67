// The assets of a new item on both databases: the codes from the initial one, moved on when another
// item's asset holds any of them, and two sessions saving at once under the asset table's lock.
#include "NotaEntradaTestSupport.h"

#include "ScopedSettings.h"
#include "inbound/rules/BensItemEntrada.h"
#include "platform/db/Transaction.h"

#include <chrono>
#include <latch>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

class BensItemEntradaDb : public kavro::test::NotaEntradaDbTest {
protected:
    int chaveNota = 0;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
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
    insereItem(1, 3, 1);
    EXPECT_EQ(gera(db(), 1), 1);
    EXPECT_EQ(codigos(1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 1"), QStringList{"3"});
    // saved again: its own codes are not "held"
    EXPECT_EQ(gera(db(), 1), 1);
    EXPECT_EQ(codigos(1), (QStringList{"1", "2", "3"}));
    // a code inside the range another item holds moves the whole range on
    insereItem(2, 2, 0);
    EXPECT_EQ(gera(db(), 2), 4);
    EXPECT_EQ(codigos(2), (QStringList{"4", "5"}));
    // an asset of another company holding the code moves it on as well
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (9790, 20, 2)");
    insereItem(3, 1, 20);
    EXPECT_EQ(gera(db(), 3), 21);
    // the index turns a slip into an error, never a duplicate
    EXPECT_ANY_THROW(exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (9791, 21, 1)"));
}

TEST_P(BensItemEntradaDb, TwoSessionsWithTheSameProposalGetDistinctCodes)
{
    kavro::test::ScopedSettings ajustes;
    ajustes.set("database/lock_timeout", 20000);
    ajustes.set("database/sqlite_busy_timeout", 20000);
    insereItem(11, 2, 100);
    insereItem(12, 2, 100);
    std::mutex registro;   // opening and closing connections touch the process's tables
    std::latch aberta(1), vai(1);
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
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        primeira.commit();
    }
    t.join();
    EXPECT_TRUE(falha.isEmpty()) << qPrintable(falha);
    EXPECT_GE(espera.count(), 300) << "the second session did not wait";
    EXPECT_EQ(codigoOutra, 102);
    EXPECT_EQ(codigos(11), (QStringList{"100", "101"}));
    EXPECT_EQ(codigos(12), (QStringList{"102", "103"}));
}

KAVRO_DB_TEST_SUITE(BensItemEntradaDb);

} // namespace
