// The order of the dataset's events and the state left by a refusal in a "before" event.
#include "DatasetTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"

#include <functional>

using namespace kavro;
using namespace kavro::db;
using kavro::test::EventLog;

class DatasetEventOrder : public kavro::test::DbTest {};

// The steps form one continuous session and can't be reordered or dropped alone: the row inserted
// before row 1 is renamed, passed over by next() and reached again by prior(), and the later
// delete counts on that position.
TEST_P(DatasetEventOrder, CachedUpdatesFireTheEventsInDatasetOrder)
{
    kavro::test::createTestTable(db(), GetParam());
    Query q(db());
    UpdateSQL upd;
    kavro::test::fillUpdateObject(upd);
    q.setUpdateObject(&upd);
    // With cached updates on, the posts and the delete below stay pending in the query until
    // applyUpdates().
    q.setCachedUpdates(true);
    // The order by ID fixes which row each next(), prior() and last() lands on.
    q.sql() << "SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_DATASET ORDER BY ID";
    EventLog log;
    // Attached before open(), or the first step would miss beforeOpen and afterOpen.
    log.attach(q);

    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    };
    const std::vector<Step> steps{
        {"open", [&] { q.open(); }, {"beforeOpen(I)", "afterOpen(B)", "afterScroll(B)"}},
        {"insert", [&] { q.insert(); },
         {"beforeInsert(B)", "beforeScroll(B)", "onNewRecord(N)", "afterInsert(N)", "afterScroll(N)"}},
        {"post of the new row",
         [&] {
             // Writing a field adds nothing to the log, and post() stays on the row, so the step
             // expects the post pair without a scroll.
             q.fieldByName("ID").setAsInteger(9);
             q.post();
         },
         {"beforePost(N)", "afterPost(B)"}},
        {"edit", [&] { q.edit(); }, {"beforeEdit(B)", "afterEdit(E)"}},
        {"edit again does nothing", [&] { q.edit(); }, {}},
        {"cancel",
         [&] {
             // This value must be gone after cancel(); the row check at the end would show it
             // otherwise.
             q.fieldByName("NOME").setAsString("x");
             q.cancel();
         },
         {"beforeCancel(E)", "afterCancel(B)"}},
        {"cancel in browse does nothing", [&] { q.cancel(); }, {}},
        {"post in browse does nothing", [&] { q.post(); }, {}},
        {"moving while editing posts first",
         [&] {
             // The changed row is posted before beforeScroll fires, which is why both scroll
             // events carry B and not E. A handler that refuses the scroll therefore comes too
             // late to stop the post.
             q.edit();
             q.fieldByName("NOME").setAsString("Nove");
             q.next();
         },
         {"beforeEdit(B)", "afterEdit(E)", "beforePost(E)", "afterPost(B)", "beforeScroll(B)", "afterScroll(B)"}},
        {"moving with an unchanged edit cancels it",
         [&] {
             // No field is written, so there is nothing to post and prior() cancels the edit. It
             // also takes the cursor from row 1 back to row 9, where the next step starts.
             q.edit();
             q.prior();
         },
         {"beforeEdit(B)", "afterEdit(E)", "beforeCancel(E)", "afterCancel(B)", "beforeScroll(B)", "afterScroll(B)"}},
        {"delete",
         [&] {
             // Steps from row 9 to row 1, giving the first scroll pair; row 1 is then the one
             // deleted. The delete brings its own scroll, since another record becomes current,
             // and afterDelete falls between its two events.
             q.next();
             q.deleteRecord();
         },
         {"beforeScroll(B)", "afterScroll(B)", "beforeDelete(B)", "beforeScroll(B)", "afterDelete(B)",
          "afterScroll(B)"}},
        {"delete in insert state cancels the new row",
         [&] {
             // The new row was never posted, so deleteRecord() takes the path of a cancel: the
             // cancel pair is logged and beforeDelete is not.
             q.append();
             q.deleteRecord();
         },
         {"beforeInsert(B)", "beforeScroll(B)", "onNewRecord(N)", "afterInsert(N)", "afterScroll(N)",
          "beforeCancel(N)", "afterCancel(B)"}},
        {"next at the end stops after beforeScroll",
         [&] {
             // last() makes a full move with both events. The next() after it announces a move,
             // finds no further row and ends without afterScroll.
             q.last();
             q.next();
         },
         {"beforeScroll(B)", "afterScroll(B)", "beforeScroll(B)"}},
        {"apply fires no dataset event", [&] { q.applyUpdates(); }, {}},
        {"close", [&] { q.close(); }, {"beforeClose(B)", "afterClose(I)"}},
    };
    for (const Step& s : steps) {
        s.act();
        // Taking the log also has to empty it, because each expected list holds just the events of
        // its own step.
        EXPECT_EQ(log.take(), s.expected) << s.what;
    }
    // The pending changes were applied in the step before the close; the table is then read
    // through the connection and not through the query.
    q.commitUpdates();
    // 1 was deleted, 9 inserted then renamed "Nove" and later moved over; 2 and 3 untouched.
    EXPECT_EQ(kavro::test::tableRows(db()), "2:Dois|3:Tres|9:Nove");
}

TEST_P(DatasetEventOrder, OpeningAnEmptyResultFiresNoScrollAndEditInsertsARow)
{
    // The false leaves the table without rows, which the rest of the test depends on.
    kavro::test::createTestTable(db(), GetParam(), false);
    Query q(db());
    q.setCachedUpdates(true);
    q.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATASET";
    EventLog log;
    log.attach(q);
    q.open();
    // There is no first row to land on, so the afterScroll seen when opening a filled table is
    // absent here.
    EXPECT_EQ(log.take(), (QStringList{"beforeOpen(I)", "afterOpen(B)"}));
    q.edit();   // on an empty dataset edit() is insert()
    EXPECT_EQ(q.state(), DatasetState::Insert);
    EXPECT_EQ(log.take(), (QStringList{"beforeInsert(B)", "beforeScroll(B)", "onNewRecord(N)", "afterInsert(N)",
                                       "afterScroll(N)"}));
}

KAVRO_DB_TEST_SUITE(DatasetEventOrder);

namespace {

// A memory table of three rows with every event logged.
struct Table {
    // The dataset a test works on; after construction it stands in browse state on the first of
    // the rows N1, N2 and N3.
    MemDataset t;
    EventLog log;
    Table()
    {
        t.addField("ID", FieldType::Integer);
        t.addField("NOME", FieldType::String, 20);
        t.open();
        for (int i = 1; i <= 3; ++i)
            t.appendRecord({i, QString("N%1").arg(i)});
        // appendRecord() leaves the last row current, so the cursor is brought back to record 1,
        // the position the cases below count from.
        t.first();
        // Attached last, so that building the table is not logged. A handler a test assigns later
        // replaces whatever was in that event.
        log.attach(t);
    }
};

} // namespace

// Each case installs a handler that throws Abort, runs one operation and lets the exception reach
// the caller. What is checked afterwards is the state in force just before the refused part,
// including changes finished by then.
TEST(DatasetEvents, AbortInABeforeEventLeavesTheStateAsItWas)
{
    struct Case {
        const char* what;
        // The before events share one handler type, so a single throwing lambda serves all the
        // cases and each case only picks the event it goes into.
        std::function<void(Query&, Query::Event)> refuse;   // installs the refusing handler
        std::function<void(Query&)> act;
        DatasetState state;
        // A new row still being edited counts: 3 rows plus one refused in beforePost make 4, and
        // recNo is 4 as well.
        int records;
        int recNo;
        QString name;                                       // NOME of the current record
    };
    // The write matters as much as the edit(): an unchanged edit would be cancelled by next()
    // instead of posted, and the case of posting by moving would test something else.
    auto edited = [](Query& q) {
        q.edit();
        q.fieldByName("NOME").setAsString("changed");
    };
    const std::vector<Case> cases{
        {"beforeInsert", [](Query& q, Query::Event e) { q.beforeInsert = e; }, [](Query& q) { q.insert(); },
         DatasetState::Browse, 3, 1, "N1"},
        {"beforeEdit", [](Query& q, Query::Event e) { q.beforeEdit = e; }, [](Query& q) { q.edit(); },
         DatasetState::Browse, 3, 1, "N1"},
        {"beforePost", [](Query& q, Query::Event e) { q.beforePost = e; },
         [&](Query& q) {
             // A refused post keeps the dataset in Edit with the typed value, so the user can
             // correct it and post again.
             edited(q);
             q.post();
         },
         DatasetState::Edit, 3, 1, "changed"},
        {"beforePost of a new row", [](Query& q, Query::Event e) { q.beforePost = e; },
         [](Query& q) {
             // The appended row survives the refusal as record 4 in Insert state, with "novo"
             // still in the field.
             q.append();
             q.fieldByName("NOME").setAsString("novo");
             q.post();
         },
         DatasetState::Insert, 4, 4, "novo"},
        {"beforeCancel", [](Query& q, Query::Event e) { q.beforeCancel = e; },
         [&](Query& q) {
             // Refusing the cancel keeps both the edit and the changed text; nothing is rolled
             // back.
             edited(q);
             q.cancel();
         },
         DatasetState::Edit, 3, 1, "changed"},
        {"beforeDelete", [](Query& q, Query::Event e) { q.beforeDelete = e; }, [](Query& q) { q.deleteRecord(); },
         DatasetState::Browse, 3, 1, "N1"},
        {"beforeScroll", [](Query& q, Query::Event e) { q.beforeScroll = e; }, [](Query& q) { q.next(); },
         DatasetState::Browse, 3, 1, "N1"},
        {"beforeScroll on a post by moving", [](Query& q, Query::Event e) { q.beforeScroll = e; },
         [&](Query& q) {
             // next() first posts the edit and then asks beforeScroll. The refusal stops the move
             // alone: the cursor stays on record 1, but the state is already Browse and "changed"
             // is stored.
             edited(q);
             q.next();
         },
         DatasetState::Browse, 3, 1, "changed"},
        {"beforeClose", [](Query& q, Query::Event e) { q.beforeClose = e; }, [](Query& q) { q.close(); },
         DatasetState::Browse, 3, 1, "N1"},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, since the refusing handler and a half-finished edit would
        // carry over into the next one.
        Table tb;
        c.refuse(tb.t, [](Query&) { throw Abort(); });
        // Abort must come out of the operation itself; a dataset that swallowed it would let the
        // caller carry on as if the work were done.
        EXPECT_THROW(c.act(tb.t), Abort) << c.what;
        EXPECT_EQ(tb.t.state(), c.state) << c.what;
        EXPECT_EQ(tb.t.recordCount(), c.records) << c.what;
        EXPECT_EQ(tb.t.recNo(), c.recNo) << c.what;
        // The name tells both which row is current and whether a pending edit was kept.
        EXPECT_EQ(tb.t.fieldByName("NOME").asString(), c.name) << c.what;
    }
}

TEST(DatasetEvents, NewRecordFailureRemovesTheRowAndAfterEventsSeeTheNewState)
{
    Table tb;
    // Standing on the middle row makes the return after the failure visible: falling back to the
    // first or last row would give N1 or N3.
    tb.t.next();
    // The handler runs when the new row already exists and accepts values, so its failure has to
    // undo the insert, the default just written included.
    tb.t.onNewRecord = [](Query& q) {
        q.fieldByName("NOME").setAsString("default");
        throw Error("sem sequência");
    };
    EXPECT_THROW(tb.t.insert(), Error);
    EXPECT_EQ(tb.t.state(), DatasetState::Browse);
    EXPECT_EQ(tb.t.recordCount(), 3);
    EXPECT_EQ(tb.t.fieldByName("NOME").asString(), "N2");   // back on the row it was on

    // Defaults set in onNewRecord do not count as a change: moving away drops the new row.
    tb.t.onNewRecord = [](Query& q) { q.fieldByName("NOME").setAsString("default"); };
    tb.t.insert();
    EXPECT_EQ(tb.t.fieldByName("NOME").asString(), "default");
    EXPECT_FALSE(tb.t.modified());
    // The move finds the new row unmodified and cancels it instead of posting, so the count falls
    // from 4 back to 3.
    tb.t.first();
    EXPECT_EQ(tb.t.recordCount(), 3);

    // An after-event that fails leaves the operation done.
    tb.t.afterPost = [](Query&) { throw Error("depois"); };
    // first() left the cursor on record 1, and this is the row that gets edited.
    tb.t.edit();
    tb.t.fieldByName("NOME").setAsString("gravado");
    // The error of afterPost still reaches the caller, though the record is posted and the state
    // is Browse by then. A caller can't take an exception from post() as proof that nothing was
    // stored.
    EXPECT_THROW(tb.t.post(), Error);
    EXPECT_EQ(tb.t.state(), DatasetState::Browse);
    EXPECT_EQ(tb.t.fieldByName("NOME").asString(), "gravado");
}
