// Schema files applied to a database made from nothing and to one that already holds some of them:
// the same tables, columns (added and dropped), defaults and rows either way; from nothing, a failing file leaves no file
// recorded, while on a database in use the files before it stay applied.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

using namespace kavro;
using namespace kavro::db;
using kavro::test::Contents;
using kavro::test::DbTest;

namespace {

Migration arquivo(int versao, const char* script)
{
    Migration m;
    m.version = versao;
    m.name = QStringLiteral("%1_teste.sql").arg(versao, 4, 10, QLatin1Char('0'));
    m.script = QString::fromUtf8(script);
    return m;
}

// A table made in the first file, widened in the next two (a column dropped between two added), a
// second table made after the first was widened, and rows written between the files.
std::vector<Migration> arquivos()
{
    return {
        arquivo(1, "CREATE TABLE KAVRO.MIG_A (ID NUMBER(5) NOT NULL PRIMARY KEY, NOME VARCHAR2(10));"
                   "INSERT INTO KAVRO.MIG_A (ID, NOME) VALUES (1, 'um');"),
        arquivo(2, "ALTER TABLE KAVRO.MIG_A ADD VALOR NUMBER(15,2) DEFAULT 7;"
                   "ALTER TABLE KAVRO.MIG_A ADD DIA DATE;"
                   "INSERT INTO KAVRO.MIG_A (ID, NOME, DIA) VALUES (2, 'dois', '2026-01-05 10:30:00');"),
        arquivo(3, "ALTER TABLE KAVRO.MIG_A DROP COLUMN NOME;"
                   "ALTER TABLE KAVRO.MIG_A ADD NOME VARCHAR2(20) DEFAULT 'novo';"
                   "CREATE TABLE KAVRO.MIG_B (ID NUMBER(5) NOT NULL PRIMARY KEY);"
                   "ALTER TABLE KAVRO.MIG_B ADD OBS VARCHAR2(20);"
                   "INSERT INTO KAVRO.MIG_B (ID, OBS) VALUES (1, 'b');"),
    };
}

// Columns dropped from tables made in the same run: one no statement names between (and one added
// again after its drop), one whose values moved to a new column while its table held no row, and
// the same move over a table that held one; a view over the first made after the drops.
std::vector<Migration> arquivosComColunasLargadas()
{
    return {
        arquivo(1, "CREATE TABLE KAVRO.MIG_D (ID NUMBER(5) NOT NULL PRIMARY KEY, ANTIGO VARCHAR2(10), FIM VARCHAR2(5));"
                   "INSERT INTO KAVRO.MIG_D (ID, FIM) VALUES (1, 'f');"
                   "UPDATE KAVRO.MIG_D SET ANTIGO = 'd';"
                   "CREATE TABLE KAVRO.MIG_C (ID NUMBER(5) NOT NULL PRIMARY KEY, VELHO VARCHAR2(10), MEIO NUMBER(5), FIM VARCHAR2(5));"),
        arquivo(2, "ALTER TABLE KAVRO.MIG_C ADD NOVO VARCHAR2(10);"
                   "UPDATE KAVRO.MIG_C SET NOVO = VELHO;"
                   "ALTER TABLE KAVRO.MIG_D ADD NOVO VARCHAR2(10);"
                   "UPDATE KAVRO.MIG_D SET NOVO = ANTIGO;"),
        arquivo(3, "ALTER TABLE KAVRO.MIG_C DROP COLUMN VELHO;"
                   "ALTER TABLE KAVRO.MIG_D DROP COLUMN ANTIGO;"
                   "ALTER TABLE KAVRO.MIG_C DROP COLUMN MEIO;"
                   "ALTER TABLE KAVRO.MIG_C ADD MEIO NUMBER(5) DEFAULT 3;"
                   "INSERT INTO KAVRO.MIG_C (ID, NOVO) VALUES (1, 'c');"
                   "CREATE VIEW KAVRO.V_MIG_C AS SELECT C.* FROM KAVRO.MIG_C C;"),
    };
}

QString colunas(const Database& db, const char* tabela)
{
    Query q(db);
    q.sql() << QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabela));
    q.open();
    QStringList nomes;
    for (int i = 0; i < q.fieldCount(); ++i)
        nomes << q.field(i).fieldName().toUpper();
    return nomes.join(',');
}

} // namespace

class MigrationFromNothing : public DbTest {
protected:
    Contents contents() const override { return Contents::Empty; }

    QStringList aplicados() const { return linhas("SELECT VERSION FROM KAVRO.SCHEMA_MIGRATIONS ORDER BY VERSION"); }
};

TEST_P(MigrationFromNothing, GivesTheSameTablesAsFileByFile)
{
    const std::vector<Migration> todos = arquivos();
    const struct {
        const char* what;
        std::size_t antes;   // files applied by a first run
    } cases[] = {{"from nothing", 0}, {"after the first file", 1}, {"after two files", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestDatabase banco(GetParam(), Contents::Empty);
        if (c.antes > 0) {
            EXPECT_EQ(migrate(banco.db(), {todos.begin(), todos.begin() + std::ptrdiff_t(c.antes)}), MigrationResult::Applied);
        }
        EXPECT_EQ(migrate(banco.db(), todos), MigrationResult::Applied);
        EXPECT_EQ(migrate(banco.db(), todos), MigrationResult::UpToDate);

        Query a(banco.db());
        a.sql() << "SELECT * FROM KAVRO.MIG_A ORDER BY ID";
        a.open();
        QStringList nomes;
        for (int i = 0; i < a.fieldCount(); ++i)
            nomes << a.field(i).fieldName().toUpper();
        EXPECT_EQ(nomes.join(','), "ID,VALOR,DIA,NOME");
        // the defaults of the added columns on the rows written before them; the day kept without its time
        EXPECT_EQ(DbTest::linhas(banco.db(), "SELECT ID, VALOR, DIA, NOME FROM KAVRO.MIG_A ORDER BY ID"),
                  (QStringList{"1|7||novo", "2|7|05/01/2026|novo"}));
        EXPECT_EQ(DbTest::linhas(banco.db(), "SELECT ID, OBS FROM KAVRO.MIG_B"), QStringList{"1|b"});
        EXPECT_EQ(DbTest::linhas(banco.db(), "SELECT VERSION FROM KAVRO.SCHEMA_MIGRATIONS ORDER BY VERSION"),
                  (QStringList{"1", "2", "3"}));
    }
}

TEST_P(MigrationFromNothing, DroppedColumnsGiveTheSameTablesAsFileByFile)
{
    const std::vector<Migration> todos = arquivosComColunasLargadas();
    for (const std::size_t antes : {0, 1, 2}) {
        SCOPED_TRACE(antes);
        test::TestDatabase banco(GetParam(), Contents::Empty);
        if (antes > 0)
            migrate(banco.db(), {todos.begin(), todos.begin() + std::ptrdiff_t(antes)});
        EXPECT_EQ(migrate(banco.db(), todos), MigrationResult::Applied);
        EXPECT_EQ(colunas(banco.db(), "KAVRO.MIG_C"), "ID,FIM,NOVO,MEIO");
        EXPECT_EQ(colunas(banco.db(), "KAVRO.V_MIG_C"), "ID,FIM,NOVO,MEIO");
        EXPECT_EQ(colunas(banco.db(), "KAVRO.MIG_D"), "ID,FIM,NOVO");
        EXPECT_EQ(DbTest::linhas(banco.db(), "SELECT ID, FIM, NOVO, MEIO FROM KAVRO.V_MIG_C"), QStringList{"1||c|3"});
        // the value moved before its column went
        EXPECT_EQ(DbTest::linhas(banco.db(), "SELECT ID, FIM, NOVO FROM KAVRO.MIG_D"), QStringList{"1|f|d"});
        EXPECT_EQ(DbTest::linhas(banco.db(), "SELECT VERSION FROM KAVRO.SCHEMA_MIGRATIONS ORDER BY VERSION"),
                  (QStringList{"1", "2", "3"}));
    }
}

TEST_P(MigrationFromNothing, AFailingFileLeavesNothingRecordedFromNothingAndTheFilesBeforeItOtherwise)
{
    std::vector<Migration> todos = arquivos();
    todos.push_back(arquivo(4, "INSERT INTO KAVRO.MIG_A (ID) VALUES (3);"
                               "INSERT INTO KAVRO.MIG_A (ID) VALUES (3);"));   // the key twice
    EXPECT_THROW(migrate(db(), todos), DatabaseError);
    EXPECT_EQ(appliedSchemaVersion(db()), 0);
    EXPECT_TRUE(aplicados().isEmpty());

    test::TestDatabase emUso(GetParam(), Contents::Empty);
    migrate(emUso.db(), {todos.front()});
    EXPECT_THROW(migrate(emUso.db(), todos), DatabaseError);
    EXPECT_EQ(appliedSchemaVersion(emUso.db()), 3);
    EXPECT_EQ(DbTest::linhas(emUso.db(), "SELECT COUNT(*) FROM KAVRO.MIG_A"), QStringList{"2"});
}

KAVRO_DB_TEST_SUITE(MigrationFromNothing);
