// A unit committed without waiting for the disk: its rows are committed as any other's, it ends with
// a transaction already open, a failure rolls it back, and the connection's own setting comes back,
// whichever of its statements fails.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/CommitWithoutSync.h"
#include "platform/db/FollowUps.h"
#include "platform/db/StatementFaults.h"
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

TEST_P(CommitWithoutSync, AFaultAtAnyStatementLeavesNothingOrTheRowsWithAFollowUpMessageAndTheSettingComesBack)
{
    if (isPostgres())
        db().execNative(QStringLiteral("SET synchronous_commit = on"));   // the test server's is off
    const QString setting = commitSetting();
    int desfeitas = 0, gravadasComMensagem = 0;
    int codigo = 960;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 40) << "the unit never ran through";
        ++codigo;
        QString mensagem;
        bool seguimento = false, disparou = false;
        {
            ScopedStatementFault falha(db(), n);
            try {
                inTransactionWithoutSync(db(), [&] {
                    insere(codigo);
                    insere(codigo + 100);
                });
            } catch (const FollowUpError& e) {
                seguimento = true;
                mensagem = e.message();
            } catch (const DatabaseError& e) {
                mensagem = e.message();
            }
            disparou = falha.fired();
        }
        EXPECT_EQ(disparou, !mensagem.isEmpty());
        EXPECT_EQ(db().transactionDepth(), 0);
        // nothing, or both rows: the work whole, whatever failed after its commit
        const int esperadas = !disparou || seguimento ? 1 : 0;
        EXPECT_EQ(conta(codigo), esperadas);
        EXPECT_EQ(conta(codigo + 100), esperadas);
        // the statements above were the connection's next use: the setting is back
        EXPECT_EQ(commitSetting(), setting);
        if (!disparou)
            break;
        if (seguimento) {
            ++gravadasComMensagem;
            EXPECT_EQ(mensagem.toStdString(), "Os dados foram gravados, mas a etapa \"retorno da espera pela gravação em disco\" não foi "
                                              "executada: disk I/O error");
        } else {
            ++desfeitas;
        }
    }
    // SQLite: NORMAL, BEGIN, two inserts, COMMIT, then FULL again after the commit; PostgreSQL:
    // BEGIN, SET LOCAL, two inserts, COMMIT
    EXPECT_EQ(desfeitas, 5);
    EXPECT_EQ(gravadasComMensagem, isPostgres() ? 0 : 1);
}

TEST_P(CommitWithoutSync, ASettingNotPutBackIsPutBackByTheNextStatementOrFailsIt)
{
    if (isPostgres())
        GTEST_SKIP() << "SQLite's connection setting";
    // statements sent for one insert from now on
    const auto enviadas = [&](int codigo) {
        ScopedStatementFault contagem(db(), 1000);
        insere(codigo);
        return StatementFaults::sent(db());
    };
    {
        // the sixth statement: FULL again after the commit
        ScopedStatementFault falha(db(), 6);
        EXPECT_THROW(inTransactionWithoutSync(db(), [&] {
                         insere(980);
                         insere(981);
                     }),
                     FollowUpError);
        ASSERT_TRUE(falha.fired());
    }
    {
        // the next statement tries again first; failing, the statement fails with it and runs not
        ScopedStatementFault falha(db(), 1);
        EXPECT_THROW(insere(982), DatabaseError);
        EXPECT_TRUE(falha.fired());
    }
    EXPECT_EQ(enviadas(982), 2);   // the setting, then the insert
    EXPECT_EQ(enviadas(983), 1);
    EXPECT_EQ(commitSetting().toStdString(), "2");
    EXPECT_EQ(conta(980) + conta(981) + conta(982) + conta(983), 4);
}

KAVRO_DB_TEST_SUITE(CommitWithoutSync);

} // namespace kavro::db
