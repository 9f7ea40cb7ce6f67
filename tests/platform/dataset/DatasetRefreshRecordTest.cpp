// Re-reading the current record in place (refreshRecordFrom): the values the database holds now,
// with no event, no cache entry and nothing written; the calculated columns computed again alone.
#include "DatasetTestSupport.h"

#include "platform/core/Exceptions.h"

using namespace kavro;
using namespace kavro::db;
using kavro::test::EventLog;

namespace {

// Sets up a dataset over the test table with an update object and a calculated column DOBRO, twice
// VALOR. It is left closed, because each test first chooses its cached mode, filter or handler and
// then opens it.
class DatasetRefreshRecord : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // table would still be created.
        if (IsSkipped())
            return;
        kavro::test::createTestTable(db(), GetParam());
        query_ = std::make_unique<Query>(db());
        Query& q = *query_;
        kavro::test::fillUpdateObject(upd);
        q.setUpdateObject(&upd);
        q.sql() << "SELECT ID, NOME, VALOR FROM KAVRO.TESTE_DATASET ORDER BY ID";
        q.addCalculatedField("DOBRO", FieldType::Float);
        q.onCalcFields = [](Query& d) { d.fieldByName("DOBRO").setAsFloat(d.fieldByName("VALOR").asFloat() * 2); };
    }

    // The row of the key as the database holds it now, its columns in another order.
    std::unique_ptr<Query> readAgain(int id)
    {
        // The other column order, and DATA, which the dataset does not select, mean that values
        // can only arrive correctly if they are matched by field name.
        auto r = std::make_unique<Query>(db());
        r->sql() << "SELECT VALOR, DATA, NOME, ID FROM KAVRO.TESTE_DATASET WHERE ID = :ID";
        r->paramByName("ID").setAsInteger(id);
        r->open();
        return r;
    }

    void TearDown() override
    {
        // The dataset is released before the base class takes down its part.
        query_.reset();
        DbTest::TearDown();
    }

    // Handed to the dataset by address. Declared before query_, it is also destroyed after it.
    UpdateSQL upd;
    std::unique_ptr<Query> query_;
};

TEST_P(DatasetRefreshRecord, TakesTheValuesReadAgainWithoutEventsCacheOrWrites)
{
    Query& q = *query_;
    for (const bool cached : {true, false}) {
        q.close();
        q.setCachedUpdates(cached);
        q.open();
        ASSERT_TRUE(q.locate("ID", 2));
        // Written past the dataset, which goes on holding "Dois" and 20 until the record is read
        // again.
        exec("UPDATE KAVRO.TESTE_DATASET SET NOME = 'Dois lido', VALOR = 25 WHERE ID = 2");
        EventLog log;
        log.attach(q);
        QStringList more;
        q.beforeRefresh = q.afterRefresh = [&](Query&) { more << "refresh"; };
        q.onUpdateRecord = [&](Query&, UpdateKind, UpdateAction& a) {
            more << "update";
            a = UpdateAction::Applied;
        };
        q.fieldByName("NOME").onChange = [&](Field&) { more << "onChange"; };
        q.fieldByName("NOME").onValidate = [&](Field&, const QVariant&) { more << "onValidate"; };
        // Read-only stops an edit by the user of the field, but taking values from the database is
        // no edit and must still get through.
        q.fieldByName("NOME").readOnly = true;
        int changed = 0;
        // The row counts from zero, so recNo 2 arrives as row 1. A null field means the whole
        // record changed, not one column.
        QObject::connect(&q, &Query::recordChanged, [&](int row, Field* f) {
            EXPECT_EQ(row, 1);
            EXPECT_EQ(f, nullptr);
            ++changed;
        });
        q.refreshRecordFrom(*readAgain(2));

        EXPECT_EQ(q.fieldByName("NOME").asString(), "Dois lido") << cached;
        EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 25.0) << cached;
        // Computed from the VALOR just taken: 25 * 2.
        EXPECT_EQ(q.fieldByName("DOBRO").asFloat(), 50.0) << cached;
        EXPECT_EQ(q.recNo(), 2);
        EXPECT_EQ(q.state(), DatasetState::Browse);
        EXPECT_FALSE(q.updatesPending());
        // The old value is replaced along with the current one, so the record does not count as
        // changed.
        EXPECT_EQ(q.oldFieldValue(q.fieldByName("NOME").index()), QVariant("Dois lido"));
        EXPECT_TRUE(log.take().isEmpty()) << cached;
        EXPECT_TRUE(more.isEmpty()) << more.join(",").toStdString();
        EXPECT_EQ(changed, 1);
        QObject::disconnect(&q, &Query::recordChanged, nullptr, nullptr);
        q.fieldByName("NOME").readOnly = false;
        q.onUpdateRecord = nullptr;
        // Puts the row back so that the second pass starts from the same values.
        exec("UPDATE KAVRO.TESTE_DATASET SET NOME = 'Dois', VALOR = 20 WHERE ID = 2");
    }
}

TEST_P(DatasetRefreshRecord, RefusedWhileEditingOrOverCachedChanges)
{
    Query& q = *query_;
    q.setCachedUpdates(true);
    q.open();
    // Read before the edit and used for both refusals, which therefore depend on the state of the
    // dataset alone.
    const auto lido = readAgain(1);
    q.edit();
    q.fieldByName("NOME").setAsString("Editado");
    EXPECT_THROW(q.refreshRecordFrom(*lido), Error);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Editado");
    // After post the state no longer blocks the refresh, but the cached change does.
    q.post();
    EXPECT_THROW(q.refreshRecordFrom(*lido), Error);   // the cached change stays
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Editado");
    q.next();
    // The refusal goes by record: 2 has no cached change, so it is accepted while record 1 still
    // has one pending.
    EXPECT_NO_THROW(q.refreshRecordFrom(*readAgain(2)));
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Dois");
}

TEST_P(DatasetRefreshRecord, ARecordTheFilterNoLongerAcceptsLeavesTheView)
{
    Query& q = *query_;
    q.open();
    q.setFilter("VALOR < 30");
    q.setFiltered(true);
    ASSERT_EQ(kavro::test::datasetRows(q), "1:Um|2:Dois");
    exec("UPDATE KAVRO.TESTE_DATASET SET VALOR = 99 WHERE ID = 1");
    // The filter is tested again with the value taken, 99, so record 1 goes and the next one, 2,
    // becomes current.
    q.refreshRecordFrom(*readAgain(1));
    EXPECT_EQ(kavro::test::datasetRows(q), "2:Dois");
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
}

// The calculated columns computed again over the rows already read: the database's newer values are
// not read, the current record stays, a filter on a calculated column is applied again.
TEST_P(DatasetRefreshRecord, RecalculatedFieldsUseTheRowsReadAndKeepTheRecord)
{
    Query& q = *query_;
    double fator = 2;
    // fator is captured by reference, so a new value changes the formula without setting the
    // handler again.
    q.onCalcFields = [&fator](Query& d) { d.fieldByName("DOBRO").setAsFloat(d.fieldByName("VALOR").asFloat() * fator); };
    q.open();
    ASSERT_TRUE(q.locate("ID", 3));
    exec("UPDATE KAVRO.TESTE_DATASET SET VALOR = 99 WHERE ID = 3");
    int resets = 0;
    QObject::connect(&q, &Query::reset, [&] { ++resets; });
    fator = 10;
    q.recalculateFields();
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
    EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 30.0);
    // 30 * 10, from the VALOR in memory; reading the 99 now in the database would give 990.
    EXPECT_EQ(q.fieldByName("DOBRO").asFloat(), 300.0);
    EXPECT_EQ(resets, 1);
    // DOBRO stands at 100, 200 and 300, so record 3 is filtered out.
    q.setFilter("DOBRO < 250");
    q.setFiltered(true);
    ASSERT_EQ(kavro::test::datasetRows(q), "1:Um|2:Dois");
    // DOBRO becomes 10, 20 and 30: record 3 returns to the view, and the current record stays 2
    // although it is no longer the last.
    fator = 1;
    q.last();
    q.recalculateFields();
    EXPECT_EQ(kavro::test::datasetRows(q), "1:Um|2:Dois|3:Tres");
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
}

KAVRO_DB_TEST_SUITE(DatasetRefreshRecord);

} // namespace
