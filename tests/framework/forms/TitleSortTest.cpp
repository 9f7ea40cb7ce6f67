// Title sorts of the browse, edit and consult forms: the SQL text they write and the order the
// list comes in.
#include "FormsTestSupport.h"

#include "framework/forms/C_Consult_Form5.h"
#include "framework/forms/C_DetailGrid5.h"
#include "framework/forms/C_EntryGrid2.h"
#include "framework/forms/C_EntryGrid5.h"
#include "framework/forms/TitleSort.h"
#include "platform/db/DatasetModel.h"

#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
namespace titlesort {

using namespace kavro;
using namespace kavro::framework;

// The sort functions find their own earlier work by this marker, so it must match their text to
// the letter. Counting it shows whether repeated sorts pile up.
const QString kOrder = "/* Clausula ORDER BY */";
const QString kWhere = "/* Clausula WHERE */";

TEST(TitleSortText, FirstGenerationTogglesTheDirectionAndWrapsOnce)
{
    const QString base = "SELECT ID, NOME FROM KAVRO.TESTE_FORM";
    struct Click {
        QString field;
        QStringList expected;
    };
    const QString wrapped = "SELECT * FROM (SELECT ID, NOME FROM KAVRO.TESTE_FORM) X";
    // The clicks form one sequence, each starting from the text the last one left. NOME goes ASC,
    // DESC, ASC; then ID starts at ASC again, because the direction noted in the text belonged to
    // NOME.
    const std::vector<Click> clicks = {
        {"NOME", {wrapped, kOrder, "ORDER BY \"NOME\" ASC /* ORDER ASC */"}},
        {"NOME", {wrapped, kOrder, "ORDER BY \"NOME\" DESC /* ORDER DESC */"}},
        {"NOME", {wrapped, kOrder, "ORDER BY \"NOME\" ASC /* ORDER ASC */"}},
        {"ID", {wrapped, kOrder, "ORDER BY \"ID\" ASC /* ORDER ASC */"}},
    };
    QString text = base;
    for (const Click& c : clicks) {
        // The SQL text is the only memory between clicks: proximaDirecaoTitulo reads the next
        // direction out of it, and the result is joined back into text for the next round.
        const QStringList lines = ordenaTextoPrimeiraGeracao(text, c.field, proximaDirecaoTitulo(text, c.field));
        EXPECT_EQ(lines, c.expected);
        text = lines.join('\n');
        // A second marker would mean that the old sort part was kept in front of the new one.
        EXPECT_EQ(text.count(kOrder), 1);
    }
}

TEST(TitleSortText, FirstGenerationCutsAFilterAtItsMarkerAndKeepsLineCommentsClosed)
{
    // a filter's text keeps everything before the marker
    const QString filtered = "SELECT * FROM ( SELECT ID FROM T\n) X where (\"ID\" > :pFiltro1)"
                             "/* Clausula ORDER BY */ order by \"ID\" desc";
    // The old "order by" goes because the text is cut at the marker. What is left is already a
    // wrapped select, so it gets no second wrapping, and its line break makes two entries in the
    // list. An empty direction writes neither ASC nor DESC.
    EXPECT_EQ(ordenaTextoPrimeiraGeracao(filtered, "ID", {}),
              (QStringList{"SELECT * FROM ( SELECT ID FROM T", ") X where (\"ID\" > :pFiltro1)", kOrder,
                           "ORDER BY \"ID\""}));
    // a trailing line comment would swallow the closing of the sub-select
    EXPECT_EQ(ordenaTextoPrimeiraGeracao("SELECT ID FROM T -- lista", "ID", {}),
              (QStringList{"SELECT * FROM (SELECT ID FROM T -- lista", ") X", kOrder, "ORDER BY \"ID\""}));
    // an inner double quote is doubled
    EXPECT_EQ(ordenaTextoPrimeiraGeracao("SELECT 1 \"A\"\"B\"", "A\"B", {}).last(), "ORDER BY \"A\"\"B\"");
}

TEST(TitleSortText, SecondGenerationMarkerLines)
{
    struct Case {
        const char* name;
        QStringList lines;
        // Chooses when a WHERE marker is added. TextoSemMarcaWhere adds one only if the text has
        // none. PrimeiraOrdenacao adds one on the first sort even beside an existing marker, which
        // is why one detail grid case expects two in a row, and adds none once a sort part is
        // there.
        RegraMarcaWhere regra;
        // Empty writes the bare column name; otherwise the word follows it, as in ORDER BY "NOME"
        // DESC.
        QString direction;
        QStringList expected;
    };
    const QString from = "FROM KAVRO.TESTE_FORM";
    const std::vector<Case> cases = {
        {"entry grid, first sort adds the WHERE place", {"SELECT ID", from}, RegraMarcaWhere::TextoSemMarcaWhere, {},
         {"SELECT ID", from, kWhere, kOrder, "ORDER BY \"NOME\""}},
        {"entry grid, a filter's WHERE part stays",
         {"SELECT ID", from, kWhere, "WHERE ", "  \"ID\" = :pCriterio1", kOrder, "ORDER BY \"ID\""},
         RegraMarcaWhere::TextoSemMarcaWhere, {},
         {"SELECT ID", from, kWhere, "WHERE ", "  \"ID\" = :pCriterio1", kOrder, "ORDER BY \"NOME\""}},
        {"entry grid, a WHERE marker without sort adds none", {"SELECT ID", from, kWhere},
         RegraMarcaWhere::TextoSemMarcaWhere, {}, {"SELECT ID", from, kWhere, kOrder, "ORDER BY \"NOME\""}},
        {"detail grid, first sort adds the WHERE place", {"SELECT ID", from, kWhere}, RegraMarcaWhere::PrimeiraOrdenacao,
         {}, {"SELECT ID", from, kWhere, kWhere, kOrder, "ORDER BY \"NOME\""}},
        {"detail grid, a later sort replaces the sort part only",
         {"SELECT ID", from, kWhere, kOrder, "ORDER BY \"ID\""}, RegraMarcaWhere::PrimeiraOrdenacao, {},
         {"SELECT ID", from, kWhere, kOrder, "ORDER BY \"NOME\""}},
        {"view sort with its direction", {"SELECT ID", from}, RegraMarcaWhere::TextoSemMarcaWhere, "DESC",
         {"SELECT ID", from, kWhere, kOrder, "ORDER BY \"NOME\" DESC"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ordenaLinhasSegundaGeracao(c.lines, "NOME", c.regra, c.direction), c.expected) << c.name;
}

// The lists really come sorted, on each backend.
class TitleSortDb : public kavro::test::FormsDbTest {};

TEST_P(TitleSortDb, FirstGenerationClicksSortTheBrowseListAndBecomeItsSortList)
{
    // Declared before the form, so it is destroyed after it. That order matters for the parent
    // change below.
    kavro::test::ListaTeste lista;
    auto form = makeOwnedForm<TF_EntryGrid2>();
    // The query is a member of lista, yet a Qt parent deletes its children. The link must be
    // undone before the form goes, or the query would be destroyed twice.
    lista.q.setParent(form.get());
    form->MainTable = &lista.q;
    // Calls the show handler directly, so no window has to appear before the clicks.
    form->FormShow(form.get());

    const std::vector<QStringList> esperado = {
        {"Abacate", "Banana", "Caju"}, {"Caju", "Banana", "Abacate"}, {"Abacate", "Banana", "Caju"}};
    for (const QStringList& nomes : esperado) {
        form->OnCliqueTitulo(lista.q.fieldByName("NOME"));
        EXPECT_EQ(kavro::test::columnValues(lista.q, "NOME"), nomes);
        EXPECT_EQ(lista.q.sqlText().count(kOrder), 1);
        // Later clicks must reuse the first wrapping; a new one each time would nest the select
        // deeper with every click.
        EXPECT_EQ(lista.q.sqlText().count("SELECT * FROM ("), 1);
    }
    // The expected name is taken from the field, not from a literal, because databases differ in
    // the letter case they report for unquoted names.
    EXPECT_EQ(form->ULTIMO_ORDER_BY_Filtro, quotedIdentifier(lista.q.fieldByName("NOME").fieldName()));

    ordenaPorTitulo(lista.q.fieldByName("VALOR"));
    // Abacate has 10, Caju 20 and Banana 30, so this order can't be mistaken for a sort by name.
    EXPECT_EQ(kavro::test::columnValues(lista.q, "NOME"), (QStringList{"Abacate", "Caju", "Banana"}));
    // ordenaPorTitulo gives no direction: the text ends right after the quoted name, without ASC
    // or the direction comment that the clicks add.
    EXPECT_TRUE(lista.q.sqlText().endsWith("ORDER BY " + quotedIdentifier(lista.q.fieldByName("VALOR").fieldName())));
    // Takes the query back from the form, which is destroyed first at the end of the test.
    lista.q.setParent(nullptr);
}

TEST_P(TitleSortDb, SecondGenerationSortsOfEachForm)
{
    auto browse = makeOwnedForm<TF_EntryGrid5>();
    // Select and FROM are separate entries, since the second generation works on the list of lines
    // and does not wrap the text.
    browse->MainTable->sql() << "SELECT ID, NOME, VALOR" << "FROM KAVRO.TESTE_FORM";
    browse->FormShow(browse.get());
    browse->CliqueTitulo(browse->MainTable->fieldByName("NOME"));
    EXPECT_EQ(kavro::test::columnValues(*browse->MainTable, "NOME"), (QStringList{"Abacate", "Banana", "Caju"}));
    EXPECT_EQ(browse->MainTable->sqlText().count(kWhere), 1);

    // the view's direction: ascending first, then the other way round
    db::DatasetModel model(browse->MainTable);
    QTableView view;
    view.setModel(&model);
    // The view's click handler takes a column number of the model, not a field, so the number is
    // looked up by name.
    const int valor = model.columnOfField("VALOR");
    // The text is sorted by NOME at this point, so the first click on VALOR starts ascending. The
    // second finds VALOR ascending and turns it round.
    browse->CliqueTituloCxGrid(&view, valor);
    EXPECT_TRUE(browse->MainTable->sqlText().endsWith(" ASC"));
    EXPECT_EQ(kavro::test::columnValues(*browse->MainTable, "VALOR"), (QStringList{"10", "20", "30"}));
    browse->CliqueTituloCxGrid(&view, valor);
    EXPECT_TRUE(browse->MainTable->sqlText().endsWith(" DESC"));
    EXPECT_EQ(kavro::test::columnValues(*browse->MainTable, "VALOR"), (QStringList{"30", "20", "10"}));
    EXPECT_EQ(browse->MainTable->sqlText().count(kOrder), 1);

    // the edit and consult forms sort any grid's query
    kavro::test::ListaTeste lista;
    // Assigning to sql() replaces the whole text, so the counts below start from a query without
    // markers.
    lista.q.sql() = QStringList{"SELECT ID, NOME, VALOR", "FROM KAVRO.TESTE_FORM"};
    lista.q.open();
    auto edit = makeOwnedForm<TF_DetailGrid5>();
    edit->CliqueTitulo(lista.q.fieldByName("VALOR"));
    // By value the rows are ID 2 with 10, ID 3 with 20 and ID 1 with 30. By name the order changes
    // to 2, 1, 3, so the two sorts can be told apart.
    EXPECT_EQ(kavro::test::columnValues(lista.q, "ID"), (QStringList{"2", "3", "1"}));
    auto consult = makeOwnedForm<TF_Consult_Form5>();
    consult->CliqueTitulo(lista.q.fieldByName("NOME"));
    EXPECT_EQ(kavro::test::columnValues(lista.q, "ID"), (QStringList{"2", "1", "3"}));
    // The edit form's sort wrote the marker and the consult form's sort found it, so two different
    // forms working on one query still leave a single one.
    EXPECT_EQ(lista.q.sqlText().count(kWhere), 1);
}

// TEST_P bodies run only for a suite that is given parameters, so the fixture needs this line.
KAVRO_DB_TEST_SUITE(TitleSortDb);

} // namespace titlesort
} // namespace
