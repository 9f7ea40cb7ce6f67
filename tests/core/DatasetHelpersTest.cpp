// The dataset helpers of the global routines: re-opening in place, "has the record changed", and
// closing a form's queries.
#include "platform/dataset/DatasetTestSupport.h"

#include "core/U_KAVRO_Datasets.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"

#include <QWidget>

using namespace kavro;
using namespace kavro::db;
using kavro::core::registroAlterado;

// Each test starts from a newly created table, whose first record also gets a blob. The parameter
// goes to the table's creation, so the same tests can run for several values.
class DatasetHelpers : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base set-up returns from that function alone; without this check the lines
        // below would run on a database that is not there.
        if (IsSkipped())
            return;
        kavro::test::createTestTable(db(), GetParam());
        Query foto(db());
        foto.sql() << "UPDATE KAVRO.TESTE_DATASET SET FOTO = :FOTO WHERE ID = 1";
        // The length is given because the bytes are data and not a terminated text.
        foto.paramByName("FOTO").setAsBlob(QByteArray("\x89PNG", 4));
        foto.execSql();
    }

    // Cached updates are switched on before opening, and the tests do not apply them. What a case
    // edits or posts stays in its own query, so the next case finds the table as it was.
    std::unique_ptr<Query> openTable(const QString& where = {})
    {
        auto q = std::make_unique<Query>(db());
        q->setCachedUpdates(true);
        q->sql() << "SELECT ID, NOME, VALOR, DATA, FOTO FROM KAVRO.TESTE_DATASET" << where << "ORDER BY ID";
        q->open();
        return q;
    }
};

TEST_P(DatasetHelpers, RegistroAlteradoByStateAndField)
{
    struct Case {
        const char* what;
        std::function<void(Query&)> setUp;
        bool expected;
    };
    // Text and numbers count as changed by value, so writing "Um" over "Um" is no change. A blob
    // counts by its modified mark: the same bytes written again are a change, and the mark is
    // enough even in browse state. In a new record a written 0 differs from the Null it had. The
    // last case edits again after a post and changes nothing more, yet the earlier change in the
    // cache still counts.
    const std::vector<Case> cases{
        {"browse after a blob was read", [](Query& q) { EXPECT_FALSE(q.fieldByName("FOTO").isNull()); }, false},
        {"edit without changes", [](Query& q) { q.edit(); }, false},
        {"edit with a changed text",
         [](Query& q) {
             q.edit();
             q.fieldByName("NOME").setAsString("Outro");
         },
         true},
        {"edit with the same text written again",
         [](Query& q) {
             q.edit();
             q.fieldByName("NOME").setAsString("Um");
             q.fieldByName("VALOR").setAsString("10");
         },
         false},
        {"edit with the blob written again, even with the same bytes",
         [](Query& q) {
             q.edit();
             q.fieldByName("FOTO").setAsBytes(q.fieldByName("FOTO").asBytes());
         },
         true},
        {"browse with the blob marked modified", [](Query& q) { q.fieldByName("FOTO").setModified(true); }, true},
        {"new record with nothing filled", [](Query& q) { q.append(); }, false},
        {"new record with a value",
         [](Query& q) {
             q.append();
             q.fieldByName("VALOR").setAsFloat(0);
         },
         true},
        {"edit of a record changed earlier in the cache",
         [](Query& q) {
             q.edit();
             q.fieldByName("NOME").setAsString("Outro");
             q.post();
             q.edit();
         },
         true},
    };
    for (const Case& c : cases) {
        auto q = openTable();
        c.setUp(*q);
        EXPECT_EQ(registroAlterado(q.get()), c.expected) << c.what;
    }
    // Without a record to compare, the answer is false and not an error: no dataset, a closed one,
    // or one without rows.
    EXPECT_FALSE(registroAlterado(nullptr));
    auto closed = openTable();
    closed->close();
    EXPECT_FALSE(registroAlterado(closed.get()));
    auto empty = openTable("WHERE ID < 0");
    EXPECT_FALSE(registroAlterado(empty.get()));
}

// A record against the values a form showed it with: what the form wrote before the snapshot is no
// change, a blank number made 0 neither; another number, text or date is.
TEST_P(DatasetHelpers, RegistroDifereComparesWithTheValuesShown)
{
    // Done before the queries are opened, so that record 2 shows a blank number in the case that
    // turns it into 0.
    exec("UPDATE KAVRO.TESTE_DATASET SET VALOR = NULL WHERE ID = 2");
    struct Case {
        const char* what;
        int id;
        // Runs after edit and before the snapshot, so its writes belong to the values shown.
        std::function<void(Query&)> antes;    // the form's own writes, before the values are taken
        std::function<void(Query&)> depois;   // after
        bool expected;
    };
    const std::vector<Case> cases{
        {"nothing after the snapshot", 1, [](Query& q) { q.fieldByName("NOME").setAsString("Escrito ao mostrar"); }, [](Query&) {}, false},
        {"the same number written again", 1, [](Query&) {}, [](Query& q) { q.fieldByName("VALOR").setAsString("10,00"); }, false},
        {"a blank number made 0", 2, [](Query&) {}, [](Query& q) { q.fieldByName("VALOR").setAsFloat(0); }, false},
        {"another number", 1, [](Query&) {}, [](Query& q) { q.fieldByName("VALOR").setAsFloat(10.01); }, true},
        {"another text", 1, [](Query&) {}, [](Query& q) { q.fieldByName("NOME").setAsString("Outro"); }, true},
        {"a text cleared", 1, [](Query&) {}, [](Query& q) { q.fieldByName("NOME").clear(); }, true},
        {"another date", 1, [](Query&) {}, [](Query& q) { q.fieldByName("DATA").setAsDate(QDate(2026, 1, 2)); }, true},
    };
    for (const Case& c : cases) {
        auto q = openTable();
        ASSERT_TRUE(q->locate("ID", c.id)) << c.what;
        q->edit();
        c.antes(*q);
        // The snapshot must lie between the two writes. Taken before the first, it would make the
        // form's own text look like a change by the user.
        const QVariantList mostrado = kavro::core::valoresDoRegistro(q.get());
        c.depois(*q);
        EXPECT_EQ(kavro::core::registroDifere(q.get(), mostrado), c.expected) << c.what;
    }
    // No dataset is no difference, whatever values were shown.
    EXPECT_FALSE(kavro::core::registroDifere(nullptr, {}));
}

TEST_P(DatasetHelpers, ReabreMantendoPosicaoReturnsToTheSamePosition)
{
    auto q = openTable();
    q->locate("ID", 3);
    // Changes the row behind the open query, which still holds the old name; the new one below can
    // come only from reading again.
    exec("UPDATE KAVRO.TESTE_DATASET SET NOME = 'Tres novo' WHERE ID = 3");
    kavro::core::reabreMantendoPosicao(*q);
    // Record numbers start at 1, and with the rows ordered by ID the record with ID 3 is the
    // third.
    EXPECT_EQ(q->recNo(), 3);
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Tres novo");

    // The position no longer exists: the dataset stays on its first record.
    exec("DELETE FROM KAVRO.TESTE_DATASET WHERE ID > 1");
    kavro::core::reabreMantendoPosicao(*q);
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(q->recordCount(), 1);

    // A closed dataset is opened; a failing open passes its error on.
    q->close();
    // An inactive dataset has no position to return to, so this amounts to a plain open.
    kavro::core::reabreMantendoPosicao(*q);
    EXPECT_TRUE(q->active());
    // The statement is replaced while the query is open with the old one, so the failure comes
    // from the opening inside the helper.
    q->sql().clear();
    q->sql() << "SELECT * FROM KAVRO.TABELA_QUE_NAO_EXISTE";
    EXPECT_THROW(kavro::core::reabreMantendoPosicao(*q), DatabaseError);
    // The old rows are not brought back after a failed opening: the caller is left with a closed
    // dataset.
    EXPECT_FALSE(q->active());
}

TEST_P(DatasetHelpers, FechaConsultasFormClosesTheQueriesTheFormOwns)
{
    QWidget form;
    // The owner becomes the query's parent, and the helper chooses by that parent.
    auto open = [&](QObject* owner) {
        auto* q = new Query(db(), owner);
        q->sql() << "SELECT ID FROM KAVRO.TESTE_DATASET";
        q->open();
        return q;
    };
    Query* own1 = open(&form);
    Query* own2 = open(&form);
    // Owned by the form as well, but no query, so it must stay open.
    auto* memory = new MemDataset(&form);
    memory->addField("X", FieldType::Integer);
    memory->open();
    QWidget* panel = new QWidget(&form);
    Query* ofPanel = open(panel);          // owned by another component
    // Without an owner nothing would delete it, hence the unique_ptr; the other queries go with
    // the form or its panel.
    std::unique_ptr<Query> free(open(nullptr));

    kavro::core::fechaConsultasForm(&form);
    EXPECT_FALSE(own1->active());
    EXPECT_FALSE(own2->active());
    EXPECT_TRUE(memory->active());
    EXPECT_TRUE(ofPanel->active());
    EXPECT_TRUE(free->active());
    kavro::core::fechaConsultasForm(nullptr);
}

KAVRO_DB_TEST_SUITE(DatasetHelpers);
