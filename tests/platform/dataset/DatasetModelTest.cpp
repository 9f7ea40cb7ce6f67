// The grid model over a dataset: presentation from the fields, the current row in step both ways,
// editing through the grid and title clicks.
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QFont>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::db;

namespace {

// Shows a dataset in a table view through the model and checks that both sides agree on rows,
// texts, edits and column widths. The fixture joins the parts in a chain: the data source points
// to the dataset, the model to the data source, and the view to the model. Moves travel along it
// in both directions, and a write to a cell goes through the field, so conversion, calculated
// columns and refusals work as in the dataset. Refused texts end in a scripted dialog service,
// where tests can read the message without a window opening.
struct Grid {
    MemDataset t;
    DataSource ds{&t};
    DatasetModel model;
    QTableView view;
    ui::ScriptedDialogService dialogs;

    Grid()
    {
        // The service is global, so it is set before anything can report an error.
        ui::setDialogService(&dialogs);
        t.addField("ID", FieldType::Integer).displayLabel = "Código";
        t.addField("NOME", FieldType::String, 20);
        t.addField("VALOR", FieldType::Float).displayFormat = "#,##0.00";
        t.addField("OCULTO", FieldType::String).visible = false;
        t.addCalculatedField("DOBRO", FieldType::Float);
        t.onCalcFields = [](Query& q) { q.fieldByName("DOBRO").setAsFloat(2 * q.fieldByName("VALOR").asFloat()); };
        t.open();
        for (int i = 1; i <= 5; ++i)
            t.appendRecord({i, QString("Item %1").arg(i), 1000.0 * i});
        // The cursor is on the first row before the model is connected, so the view starts with
        // row 0 as its current one.
        t.first();
        model.setDataSource(&ds);
        view.setModel(&model);
        // Has to follow setModel(), which gives the view a new selection model; one fetched
        // earlier would not be the one the view uses.
        model.setSelectionModel(view.selectionModel());
    }
    // Without this the global service would go on pointing to a member of a destroyed fixture.
    ~Grid() { ui::setDialogService(nullptr); }
    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }
};

} // namespace

TEST(DatasetModel, ColumnsAndTextsComeFromTheFields)
{
    Grid g;
    // Hiding OCULTO closes the gap: DOBRO, the fifth field, becomes column 3, the index used
    // below.
    ASSERT_EQ(g.model.columnCount(), 4);   // the hidden field is no column
    EXPECT_EQ(g.model.headerData(0, Qt::Horizontal).toString(), "Código");
    // NOME has no label, so its header falls back to the field's name.
    EXPECT_EQ(g.model.headerData(1, Qt::Horizontal).toString(), "NOME");
    EXPECT_EQ(g.model.rowCount(), 5);
    EXPECT_EQ(g.cell(2, 2), "3.000,00");
    // The edit text leaves out the display format: "3000" where the cell shows "3.000,00".
    EXPECT_EQ(g.model.index(2, 2).data(Qt::EditRole).toString(), "3000");
    EXPECT_EQ(g.cell(2, 3), "6000");                      // calculated, read for that row
    EXPECT_EQ(g.model.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_TRUE(g.model.flags(g.model.index(0, 1)) & Qt::ItemIsEditable);
    // Column 3 is calculated and can't be edited even while the model as a whole allows it.
    EXPECT_FALSE(g.model.flags(g.model.index(0, 3)) & Qt::ItemIsEditable);
    g.model.setReadOnly(true);
    EXPECT_FALSE(g.model.flags(g.model.index(0, 1)) & Qt::ItemIsEditable);

    // The given list replaces the columns taken from the fields. A title and a width may be left
    // out; VALOR still shows "5.000,00", because the format stays with its field.
    g.model.setColumns({{"NOME", "Nome do item", 120}, {"VALOR"}});
    EXPECT_EQ(g.model.columnCount(), 2);
    EXPECT_EQ(g.model.headerData(0, Qt::Horizontal).toString(), "Nome do item");
    EXPECT_EQ(g.model.columnWidth(0), 120);
    EXPECT_EQ(g.cell(4, 1), "5.000,00");
}

TEST(DatasetModel, CurrentRowFollowsTheDatasetBothWays)
{
    Grid g;
    int scrolls = 0;
    // Counts completed moves. The locate() and the click below must add up to 2; if a move echoed
    // from the view back to the dataset, the count would be higher.
    g.t.afterScroll = [&](Query&) { ++scrolls; };
    EXPECT_EQ(g.view.currentIndex().row(), 0);

    g.t.locate("ID", 4);
    EXPECT_EQ(g.view.currentIndex().row(), 3);

    g.view.setCurrentIndex(g.model.index(1, 1));
    // recNo() counts from 1 and model rows from 0, so row 1 is record 2.
    EXPECT_EQ(g.t.recNo(), 2);
    EXPECT_EQ(g.t.fieldByName("ID").asInteger(), 2);
    EXPECT_EQ(scrolls, 2);

    // The dataset refuses to move: the grid goes back to its record.
    g.t.beforeScroll = [](Query&) { throw Abort(); };
    g.view.setCurrentIndex(g.model.index(4, 1));
    // Lets queued work run first, so the check sees the view after it has settled back on its row.
    QCoreApplication::processEvents();
    EXPECT_EQ(g.t.recNo(), 2);
    EXPECT_EQ(g.view.currentIndex().row(), 1);
    // Abort is a silent refusal: the grid returns to its row and no message is shown.
    EXPECT_TRUE(g.dialogs.shown().empty());
    // Removed again, because the append and delete below need to scroll.
    g.t.beforeScroll = nullptr;

    // New and removed rows appear and go.
    g.t.append();
    EXPECT_EQ(g.model.rowCount(), 6);
    EXPECT_EQ(g.view.currentIndex().row(), 5);
    g.t.cancel();
    EXPECT_EQ(g.model.rowCount(), 5);
    EXPECT_EQ(g.view.currentIndex().row(), 1);
    // The cursor is on row 1, so "Item 2" goes and "Item 3" moves up into its place.
    g.t.deleteRecord();
    EXPECT_EQ(g.model.rowCount(), 4);
    EXPECT_EQ(g.cell(1, 1), "Item 3");

    g.t.close();
    EXPECT_EQ(g.model.rowCount(), 0);
    g.t.open();
    EXPECT_EQ(g.model.rowCount(), 0);   // an in-memory table opens empty
    EXPECT_EQ(g.model.columnCount(), 4);
}

TEST(DatasetModel, WritingACellEditsTheDataset)
{
    Grid g;
    // The dataset stands on record 1, and the write is for row 2. The model first moves the
    // dataset there, then starts the edit and sets the field, hence record 3 in Edit state.
    ASSERT_TRUE(g.model.setData(g.model.index(2, 1), "Novo nome"));
    EXPECT_EQ(g.t.state(), DatasetState::Edit);
    EXPECT_EQ(g.t.recNo(), 3);
    EXPECT_EQ(g.t.fieldByName("NOME").asString(), "Novo nome");
    EXPECT_EQ(g.cell(2, 1), "Novo nome");

    // Read as typed text, "1,5" is 1.5, and DOBRO becomes 2 × 1.5 = 3 while the row is still being
    // edited.
    ASSERT_TRUE(g.model.setData(g.model.index(2, 2), "1,5"));
    EXPECT_EQ(g.cell(2, 3), "3");                     // the calculated column follows

    // A text the field refuses is reported and leaves the value.
    EXPECT_FALSE(g.model.setData(g.model.index(2, 2), "muito"));
    // The field's error must not leave setData(); it turns into one dialog and a false result.
    // Asserted, since the next line reads the first entry.
    ASSERT_EQ(g.dialogs.shown().size(), 1u);
    EXPECT_EQ(g.dialogs.shown()[0].text, "'muito' não é um valor de ponto flutuante válido");
    EXPECT_DOUBLE_EQ(g.t.fieldByName("VALOR").asFloat(), 1.5);

    // Moving the grid posts the edited row.
    g.view.setCurrentIndex(g.model.index(0, 1));
    EXPECT_EQ(g.t.state(), DatasetState::Browse);
    EXPECT_EQ(g.t.valueAt(2, 1).toString(), "Novo nome");

    // Without AutoEdit the grid does not start editing.
    g.ds.autoEdit = false;
    // The dataset is in browse state and the data source forbids starting an edit, so the write is
    // turned down and the cell keeps its text.
    EXPECT_FALSE(g.model.setData(g.model.index(0, 1), "x"));
    EXPECT_EQ(g.t.state(), DatasetState::Browse);
    EXPECT_EQ(g.cell(0, 1), "Item 1");
}

TEST(DatasetModel, TickColumnsAndTitleClicks)
{
    MemDataset t;
    t.addField("SELECIONADO", FieldType::Integer);
    t.addField("NOME", FieldType::String);
    t.open();
    t.appendRecord({0, "a"});
    t.appendRecord({1, "b"});
    // The model also takes a dataset directly, without a data source made by the caller.
    DatasetModel model(&t);
    DatasetColumn tick{"SELECIONADO"};
    // Makes the column show its 0 or 1 as a tick, read and written through the check state role.
    tick.checkBox = true;
    model.setColumns({tick, {"NOME"}});
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    // Qt::Checked has the value 2, yet the field must receive 1, as the check after post() shows.
    ASSERT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    t.post();
    EXPECT_EQ(t.valueAt(0, 0).toInt(), 1);

    QTableView view;
    view.setModel(&model);
    model.connectHeader(view.horizontalHeader());
    QSignalSpy clicks(&model, &DatasetModel::titleClicked);
    // Emits the header's signal directly in place of a mouse click; the model answers with the
    // column number and the name of its field.
    emit view.horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_EQ(clicks[0][1].toString(), "NOME");
}

// Each title is measured in the header's font of the moment: a longer title or a larger font widens
// its column at the next reset.
TEST(DatasetModel, AColumnIsNeverNarrowerThanItsTitleInTheHeadersFont)
{
    MemDataset t;
    t.addField("ID", FieldType::Integer);
    // The single value is one digit long, so the title decides how wide the column has to be.
    t.open();
    t.appendRecord({1});
    DatasetModel model(&t);
    QTableView view;
    view.setModel(&model);
    QHeaderView* h = view.horizontalHeader();
    model.connectHeader(h);
    struct Case {
        const char* title;
        int points;
    };
    // The cases change one thing at a time: first a longer title, then a larger font. The title
    // with a line break is measured by its second line, the longer one, and the last case goes
    // back to a short title in the large font.
    const Case cases[] = {{"ID", 9}, {"UM TITULO BEM MAIS LONGO QUE O VALOR", 9}, {"UM TITULO BEM MAIS LONGO QUE O VALOR", 24},
                          {"CURTO\nA SEGUNDA LINHA É A MAIS LONGA DO TITULO", 24}, {"ID", 24}};
    for (const Case& c : cases) {
        QFont font = h->font();
        font.setPointSize(c.points);
        // The font is set before setColumns(), whose reset is the moment the titles are measured.
        h->setFont(font);
        model.setColumns({DatasetColumn("ID", QString::fromUtf8(c.title))});
        int title = 0;
        for (const QString& line : QString::fromUtf8(c.title).split(QLatin1Char('\n')))
            title = std::max(title, h->fontMetrics().horizontalAdvance(line));
        // Compared with the widest line of the title. The column may be wider, for padding or for
        // its values, but not narrower.
        EXPECT_GE(h->sectionSize(0), title) << c.title << " " << c.points;
    }
}

TEST(DatasetModel, ADatasetFreedFirstLeavesAnEmptyModel)
{
    // Allocated by hand so that it can be destroyed while the model is still alive.
    auto* t = new MemDataset;
    t->addField("ID", FieldType::Integer);
    t->open();
    t->appendRecord({1});
    DatasetModel model(t);
    EXPECT_EQ(model.rowCount(), 1);
    // The model has to notice the deletion and drop its dataset; afterwards it answers with no
    // rows, no columns and empty data.
    delete t;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.index(0, 0).data().isValid());
}


TEST(DatasetModel, TheLengthsOfAColumnsTextsAreThoseItShows)
{
    MemDataset t;
    t.addField("NOME", FieldType::String, 20);
    t.addField("VALOR", FieldType::Float).displayFormat = "#,##0.00";
    t.addField("QTDE", FieldType::Integer);
    t.addField("DIA", FieldType::Date);
    // The handler changes the length of the text: "A" shows as "<A>", 3 characters, so a length
    // taken from the raw value would be wrong.
    t.addField("SIGLA", FieldType::String, 5).onGetText = [](const Field& f, bool) { return "<" + f.asString() + ">"; };
    t.open();
    // repeated values, Nulls, empty texts and a number that gains a digit when rounded
    const QVariantList nulo{QVariant()};
    const std::vector<QVariantList> linhas{
        {"Ana", 1.5, 3, QDate(2026, 12, 1), "A"},  {"Ana", 9.995, 3, QDate(2026, 12, 1), ""},
        {"", 1000.0, -12, QDate(2026, 1, 31), "BCD"}, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"Bartolomeu", 1.5, 123456, QDate(2026, 12, 1), "A"}, {"Ana", -1000000.25, 0, QDate(1999, 5, 9), "EF"},
    };
    for (const QVariantList& l : linhas)
        t.appendRecord(l);
    DatasetModel model(&t);
    for (int c = 0; c < model.columnCount(); ++c) {
        // The limit of 100 lies above the six rows, so the lengths cover all of them.
        const std::vector<qsizetype> lengths = model.displayTextLengths(c, 100);
        // Asserted, because the loop below indexes the result by row.
        ASSERT_EQ(lengths.size(), linhas.size()) << c;
        for (int r = 0; r < model.rowCount(); ++r)
            EXPECT_EQ(lengths[size_t(r)], model.index(r, c).data().toString().size()) << "row " << r << ", column " << c;
    }
    // the rows asked for, no more than the dataset has
    EXPECT_EQ(model.displayTextLengths(0, 2), (std::vector<qsizetype>{3, 3}));
    EXPECT_TRUE(model.displayTextLengths(0, 0).empty());
}
