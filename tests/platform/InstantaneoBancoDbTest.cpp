// The snapshot the fault loops compare: any row written, changed or removed in any table is seen,
// a column added to a table too, and a rolled-back change leaves the snapshot as it was, taken
// again and again by the same photographer.
#include "InstantaneoBanco.h"
#include "TestDatabase.h"

#include "platform/db/Transaction.h"

#include <functional>

using namespace kavro;
using kavro::test::DbTest;

namespace {

class InstantaneoBancoDb : public DbTest {};

TEST_P(InstantaneoBancoDb, EveryChangeOfAnyTableIsSeenAndARollbackLeavesNone)
{
    exec("INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM, OBSERVACAO) VALUES ('FOTO', 'antes', NULL)");
    const QString log = isPostgres() ? QStringLiteral("kavro.log_kavro") : QStringLiteral("kavro__log_kavro");
    const struct {
        const char* nome;
        std::function<void()> muda;
        QString tabela;   // the one table that differs; empty when none does
    } casos[] = {
        {"nothing", [] {}, {}},
        {"a value changed", [&] { exec("UPDATE KAVRO.LOG_KAVRO SET FORM = 'depois'"); }, log},
        {"a null made an empty text", [&] { exec("UPDATE KAVRO.LOG_KAVRO SET OBSERVACAO = ''"); }, log},
        {"a row removed", [&] { exec("DELETE FROM KAVRO.LOG_KAVRO"); }, log},
        {"a row written to an empty wide table",
         [&] { exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA) VALUES (61, 6101)"); },
         isPostgres() ? QStringLiteral("kavro_mat.nota_entrada") : QStringLiteral("kavro_mat__nota_entrada")},
        {"a column added with a default", [&] { db().execNative("ALTER TABLE " + log + " ADD COLUMN EXTRA VARCHAR(10) DEFAULT 'x'"); }, log},
    };
    test::FotografoBanco fotografo(db());
    const test::InstantaneoBanco inicio = fotografo.tira();
    ASSERT_TRUE(inicio.contains(log));
    EXPECT_EQ(inicio.value(log).size(), 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            db::Transaction t(db());
            c.muda();
            const QStringList diferencas = test::diferencasBanco(inicio, fotografo.tira());
            if (c.tabela.isEmpty()) {
                EXPECT_EQ(diferencas, QStringList());
            } else {
                ASSERT_EQ(diferencas.size(), 1) << diferencas.join(u'\n').toStdString();
                EXPECT_TRUE(diferencas[0].startsWith(c.tabela + QStringLiteral(": "))) << diferencas[0].toStdString();
            }
            t.rollback();
        }
        EXPECT_EQ(test::diferencasBanco(inicio, fotografo.tira()), QStringList());
        EXPECT_EQ(test::diferencasBanco(inicio, test::instantaneoBanco(db())), QStringList());
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(InstantaneoBancoDb);
