// Bookmarks, locate, the local filter, sorting, refreshing and held notifications.
#include "DatasetTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"

#include <QSignalSpy>

using namespace kavro;
using namespace kavro::db;

namespace {

// Five records held in memory, with the first one current. Each ID equals the position at which
// its record was appended, so an ID still names the record after a sort, a filter or a deletion.
// The mixed letter case, the accented name, the Null VALOR of 3 and the Null DATA of 4 are what
// the expected lists below depend on.
struct Products {
    MemDataset t;
    Products()
    {
        t.addField("ID", FieldType::Integer);
        t.addField("NOME", FieldType::String, 20);
        t.addField("VALOR", FieldType::Float);
        t.addField("DATA", FieldType::Date);
        t.open();
        t.appendRecord({1, "Carne Bovina", 10.5, QDate(2026, 1, 5)});
        t.appendRecord({2, QString("carne suína"), 20, QDate(2026, 2, 10)});
        t.appendRecord({3, "Frango", QVariant(), QDate(2026, 3, 15)});
        t.appendRecord({4, "Cordeiro", 40, QVariant()});
        t.appendRecord({5, "CARNE MOIDA", 7.25, QDate(2026, 1, 20)});
        t.first();
    }
    int id() { return t.fieldByName("ID").asInteger(); }
    // Reads column 0, the ID, of each visible row through valueAt, which leaves the current record
    // alone: tests call id() afterwards to see where the dataset stands.
    QList<int> ids()
    {
        QList<int> out;
        for (int r = 0; r < t.recordCount(); ++r)
            out << t.valueAt(r, 0).toInt();
        return out;
    }
};

} // namespace

TEST(DatasetNavigation, LocateMatchesByTypeAndOptions)
{
    const auto ci = LocateOption::CaseInsensitive;
    const auto partial = LocateOption::PartialKey;
    struct Case {
        QString fields;
        QVariant values;
        LocateOptions options;
        int found;   // 0: not found
    };
    // PartialKey alone respects letter case, so "carne" passes over "Carne Bovina" and finds 2;
    // with CaseInsensitive added, "CARNE" stops at 1, the first match. Without PartialKey the
    // whole value must match. The text "7,25" is taken as the number 7.25, a Null value finds the
    // Null VALOR of 3, and a list gives one value per field, which must all match in the same
    // record.
    const std::vector<Case> cases{
        {"NOME", "Frango", {}, 3},
        {"NOME", "frango", {}, 0},
        {"NOME", "frango", ci, 3},
        {"nome", "carne", partial, 2},
        {"NOME", "CARNE", partial | ci, 1},
        {"NOME", "Carne", {}, 0},
        {"ID", "4", {}, 4},
        {"VALOR", 7.25, {}, 5},
        {"VALOR", "7,25", {}, 5},
        {"VALOR", QVariant(), {}, 3},
        {"DATA", QDate(2026, 2, 10), {}, 2},
        {"ID;NOME", QVariantList{2, QString("carne suína")}, {}, 2},
        {"ID;NOME", QVariantList{2, "Frango"}, {}, 0},
    };
    for (const Case& c : cases) {
        Products p;
        // Starting from record 5 shows that the search also covers the records before the current
        // one, and that a miss leaves the dataset where it was. For the cases that find 5 only the
        // returned value tells a hit from a miss.
        p.t.last();
        EXPECT_EQ(p.t.locate(c.fields, c.values, c.options), c.found != 0) << c.fields.toStdString();
        EXPECT_EQ(p.id(), c.found ? c.found : 5) << c.fields.toStdString();   // not found: stays
    }
    Products p;
    EXPECT_EQ(p.t.lookup("ID", 4, "NOME").toString(), "Cordeiro");
    // lookup read record 4 without leaving record 1.
    EXPECT_EQ(p.id(), 1);
    // Two field names need a list of values; a single value is refused instead of being matched
    // against the first field.
    EXPECT_THROW(p.t.locate("ID;NOME", 1), Error);
    EXPECT_THROW(p.t.locate("SEM_CAMPO", 1), Error);
}

TEST(DatasetNavigation, FilterTextAndHandler)
{
    struct Case {
        QString filter;
        FilterOptions options;
        QList<int> ids;
    };
    // A trailing * matches any ending, unless NoPartialCompare makes it an ordinary character,
    // which no name contains. A Null VALOR fails both range comparisons, so 3 drops out, while "=
    // NULL" accepts a Null just as IS NULL does. LIKE respects letter case here: "CARNE MOIDA" has
    // no small a. The date text is read day first, as 1 February, which leaves the January records
    // 1 and 5.
    const std::vector<Case> cases{
        {"ID > 2", {}, {3, 4, 5}},
        {"NOME = 'Carne*'", {}, {1}},
        {"NOME = 'carne*'", FilterOption::CaseInsensitive, {1, 2, 5}},
        {"NOME = 'Carne*'", FilterOption::NoPartialCompare, {}},
        {"VALOR >= 10 AND VALOR < 40", {}, {1, 2}},
        {"VALOR IS NULL OR DATA = NULL", {}, {3, 4}},
        {"NOT (ID = 1) AND NOME LIKE '%a%'", {}, {2, 3}},
        {"DATA < '01/02/2026'", {}, {1, 5}},
        {"[ID] = '3'", {}, {3}},
        {"", {}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        Products p;
        p.t.filterOptions = c.options;
        p.t.setFilter(c.filter);
        p.t.setFiltered(true);
        EXPECT_EQ(p.ids(), c.ids) << c.filter.toStdString();
        p.t.setFiltered(false);
        EXPECT_EQ(p.t.recordCount(), 5);
    }
    Products p;
    // The text is parsed as it is set, so a bad one throws although filtering is still off.
    EXPECT_THROW(p.t.setFilter("ID >"), Error);
    EXPECT_THROW(p.t.setFilter("NOME = 'x"), Error);

    // Text and handler together; a posted record that leaves the filter leaves the view.
    p.t.setFilter("ID > 1");
    p.t.onFilterRecord = [](Query& q) { return q.fieldByName("VALOR").asFloat() > 15; };
    p.t.setFiltered(true);
    EXPECT_EQ(p.ids(), (QList<int>{2, 4}));
    // Record 1 was current and is rejected, so the dataset stands on the first accepted record.
    EXPECT_EQ(p.id(), 2);
    p.t.edit();
    // With VALOR 1 the record fails the handler's test at post, and the next accepted record, 4,
    // becomes current. It is only hidden: switching the filter off shows all five again.
    p.t.fieldByName("VALOR").setAsFloat(1);
    p.t.post();
    EXPECT_EQ(p.ids(), (QList<int>{4}));
    EXPECT_EQ(p.id(), 4);
    p.t.setFiltered(false);
    EXPECT_EQ(p.ids(), (QList<int>{1, 2, 3, 4, 5}));
}

TEST(DatasetNavigation, BookmarksFollowTheirRecords)
{
    Products p;
    p.t.locate("ID", 3);
    const Bookmark three = p.t.bookmark();
    p.t.first();
    p.t.deleteRecord();                       // row 1 goes: 3 moves up
    p.t.gotoBookmark(three);
    EXPECT_EQ(p.id(), 3);
    EXPECT_EQ(p.t.recNo(), 2);
    p.t.sortOnFields("NOME", true, true);     // sorted: the record keeps its mark
    EXPECT_EQ(p.ids(), (QList<int>{3, 4, 2, 5}));
    EXPECT_EQ(p.id(), 3);
    p.t.last();
    p.t.gotoBookmark(three);
    EXPECT_EQ(p.id(), 3);
    // Deleting the marked record itself ends the mark, and going to it throws instead of landing
    // on a neighbour.
    p.t.deleteRecord();
    EXPECT_FALSE(p.t.bookmarkValid(three));
    EXPECT_THROW(p.t.gotoBookmark(three), Error);
    EXPECT_FALSE(p.t.bookmarkValid(Bookmark()));
}

TEST(DatasetNavigation, SortOnFields)
{
    struct Case {
        QString fields;
        bool caseInsensitive;
        bool descending;
        QList<int> ids;
    };
    // Null sorts below every value, so it comes first ascending and last descending. Ignoring case
    // puts "CARNE MOIDA" between "Carne Bovina" and "carne suína".
    const std::vector<Case> cases{
        {"VALOR", true, false, {3, 5, 1, 2, 4}},   // Null first
        {"VALOR", true, true, {4, 2, 1, 5, 3}},
        {"DATA;ID", true, false, {4, 1, 5, 2, 3}},
        {"NOME", true, false, {1, 5, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        Products p;
        p.t.sortOnFields(c.fields, c.caseInsensitive, c.descending);
        EXPECT_EQ(p.ids(), c.ids) << c.fields.toStdString();
    }
}

TEST(DatasetNavigation, HeldNotificationsAreSentOnceWhenEnabled)
{
    Products p;
    QSignalSpy scrolled(&p.t, &Query::scrolled);
    QSignalSpy reset(&p.t, &Query::reset);
    QSignalSpy changed(&p.t, &Query::recordChanged);
    p.t.disableControls();
    // Holds are counted: two calls here need two enableControls before anything is sent.
    p.t.disableControls();
    for (; !p.t.eof(); p.t.next()) {
        p.t.edit();
        p.t.fieldByName("VALOR").setAsFloat(1);
        p.t.post();
    }
    p.t.enableControls();
    EXPECT_EQ(scrolled.count() + reset.count() + changed.count(), 0);
    p.t.enableControls();
    // Five posts and the moves between them come out as one reset and one scroll; the single
    // record changes are not sent, since the reset covers them.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    p.t.first();
    EXPECT_EQ(scrolled.count(), 2);
}

class DatasetRefresh : public kavro::test::DbTest {};

TEST_P(DatasetRefresh, RefreshKeepsTheRecordByKeyOrPosition)
{
    kavro::test::createTestTable(db(), GetParam());
    Query q(db());
    q.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATASET ORDER BY ID";
    q.open();
    q.locate("ID", 2);
    exec("INSERT INTO KAVRO.TESTE_DATASET (ID, NOME) VALUES (0, 'Zero')");
    q.refresh();   // by position
    // The new row 0 sorts ahead of the others, so position 2, which held ID 2, now holds ID 1.
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
    q.locate("ID", 2);
    q.keyFields = QStringList{"ID"};
    exec("INSERT INTO KAVRO.TESTE_DATASET (ID, NOME) VALUES (-1, 'Menos um')");
    q.refresh();   // by key
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
    // The rows are now -1, 0, 1, 2, 3: the key leads back to ID 2, which has moved to the fourth
    // place.
    EXPECT_EQ(q.recNo(), 4);
    EXPECT_EQ(q.recordCount(), 5);
}

KAVRO_DB_TEST_SUITE(DatasetRefresh);
