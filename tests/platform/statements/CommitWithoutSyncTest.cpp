// A unit committed without waiting for the disk: its rows are committed as any other's, it ends with
// a transaction already open, a failure rolls it back, and the connection's own setting comes back.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/CommitWithoutSync.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>
#include <stdexcept>

namespace kavro::db {
namespace {

class CommitWithoutSync : public test::DbTest {
protected:
    // What the connection's commits wait for: SQLite's synchronous, PostgreSQL's synchronous_commit.
    QString commitSetting() const
    {
        QSqlQuery q(db().qt());
        const bool ok = q.exec(isPostgres() ? QStringLiteral("SHOW synchronous_commit") : QStringLiteral("PRAGMA synchronous")) && q.next();
        return ok ? q.value(0).toString() : QStringLiteral("?");
    }
    void insere(int codigo) const
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (%1, 'Linha')").arg(codigo));
    }
    int conta(int codigo) const
    {
        return linhas(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = %1").arg(codigo)).value(0).toInt();
    }
};

} // namespace

TEST_P(CommitWithoutSync, TheUnitIsCommittedAndTheConnectionKeepsItsSetting)
{
    if (isPostgres())
        db().execNative(QStringLiteral("SET synchronous_commit = on"));   // the test server's is off
    const QString setting = commitSetting();
    struct Caso {
        const char* nome;
        bool falha;          // the work throws after its insert
        bool dentroDeOutra;  // run inside an open transaction that then rolls back
        int linhas;          // rows left
    };
    const Caso casos[] = {
        {"committed", false, false, 1},
        {"failed", true, false, 0},
        {"inside a transaction rolled back", false, true, 0},
    };
    int codigo = 900;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++codigo;
        QString durante;
        const auto unidade = [&] {
            inTransactionWithoutSync(db(), [&] {
                durante = commitSetting();
                insere(codigo);
                if (c.falha)
                    throw std::runtime_error("falhou");
            });
        };
        if (c.dentroDeOutra) {
            Transaction outra(db());
            unidade();
            EXPECT_EQ(db().transactionDepth(), 1);
            EXPECT_EQ(conta(codigo), 1);
            outra.rollback();
        } else if (c.falha) {
            EXPECT_THROW(unidade(), std::runtime_error);
        } else {
            unidade();
            EXPECT_EQ(durante, isPostgres() ? QStringLiteral("off") : QStringLiteral("1"));
        }
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(commitSetting(), setting);
        EXPECT_EQ(conta(codigo), c.linhas);
    }
    // another session sees what was committed
    Database outra = database().openAnother(QStringLiteral("sem_espera_leitora"));
    EXPECT_EQ(linhas(outra, QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 901")), QStringList({"1"}));
    Database::close(QStringLiteral("sem_espera_leitora"));
}

TEST_P(CommitWithoutSync, ASessionWhoseCommitsDoNotWaitRunsTheWorkAsItIs)
{
    if (!isPostgres())
        GTEST_SKIP() << "PostgreSQL's session setting";
    // read once, by the connection's first unit
    db().execNative(QStringLiteral("SET synchronous_commit = off"));
    int profundidade = -1;
    inTransactionWithoutSync(db(), [&] {
        profundidade = db().transactionDepth();
        insere(950);
    });
    EXPECT_EQ(profundidade, 0);   // no transaction of its own: a statement commits by itself
    EXPECT_EQ(conta(950), 1);
    EXPECT_EQ(commitSetting(), QStringLiteral("off"));
}

KAVRO_DB_TEST_SUITE(CommitWithoutSync);

} // namespace kavro::db
