// The designer's model of a stored definition: edits as commands that undo and redo, edits the
// report layer refuses leaving everything as it was, the design page's places, and a detail source
// read under its master.
#include "platform/core/Exceptions.h"
#include "platform/report/DefinitionEditor.h"
#include "platform/report/DesignPage.h"
#include "platform/report/LinkedSource.h"
#include "platform/report/NamedSources.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

namespace kavro::report {
namespace {
namespace definitioneditor {

// Builds the invoices and items the tests below share, linked by key. Invoice 7 has two items, 9
// has one, 8 has none, and one item has no invoice, so both kinds of unmatched row are present.
NamedSources notaEItens()
{
    auto nota = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"SEQUENCIAL_NOTA_ENTRADA", FieldType::Float}, {"NUMERO_NOTA", FieldType::Integer}, {"NOME_ENTIDADE", FieldType::String}});
    nota->addRow({7.0, 1201, QStringLiteral("Pecuária Boa Vista")});
    nota->addRow({8.0, 1202, QStringLiteral("Sem itens")});
    nota->addRow({9.0, 1203, QStringLiteral("José da Silva")});
    // The item of invoice 9 is added before those of 7, so a result in the items' own order would
    // differ from one in invoice order.
    auto itens = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"SEQUENCIAL_NOTA_ENTRADA", FieldType::String}, {"DESCRICAO", FieldType::String}, {"VALOR_TOTAL", FieldType::Float}});
    // keys as text, as SQLite may give them; the detail's own order is kept within an invoice
    itens->addRow({QStringLiteral("9"), QStringLiteral("Novilha"), 10.0});
    itens->addRow({QStringLiteral("7"), QStringLiteral("Boi gordo"), 20.0});
    // Both "7" and "7.0" must find the master's number 7.0; comparing keys as text would lose at
    // least one of them.
    itens->addRow({QStringLiteral("7.0"), QStringLiteral("Vaca gorda"), 30.0});
    itens->addRow({QString(), QStringLiteral("Sem nota"), 40.0});
    NamedSources s;
    s.add(QStringLiteral("RBpp_NotaFiscal"), nota);
    s.add(QStringLiteral("RBpp_ItemNota"), itens);
    // Both sources are added before they are linked, because linking to a name that is not there
    // throws.
    s.link(QStringLiteral("RBpp_ItemNota"), QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
           QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    return s;
}

TEST(LinkedSource, EachMasterRowGivesItsDetailsWithTheMastersFields)
{
    const NamedSources s = notaEItens();
    // Source names are found whatever their case: this one was added as RBpp_ItemNota.
    const DataSource* itens = s.find(QStringLiteral("rbpp_itemnota"));
    // Two items for invoice 7 and one for 9 make three rows.
    ASSERT_EQ(itens->rowCount(), 3) << "the invoice without items and the item without invoice give no row";
    QStringList linhas;
    for (int r = 0; r < itens->rowCount(); ++r)
        linhas << itens->value(r, QStringLiteral("RBpp_NotaFiscal.NUMERO_NOTA")).toString() + u' ' +
                      itens->value(r, QStringLiteral("DESCRICAO")).toString();
    EXPECT_EQ(linhas, (QStringList{"1201 Boi gordo", "1201 Vaca gorda", "1203 Novilha"}));
    EXPECT_EQ(itens->fieldType(QStringLiteral("rbpp_notafiscal.NOME_ENTIDADE")), FieldType::String);
    EXPECT_TRUE(itens->fieldNames().contains(QStringLiteral("RBpp_NotaFiscal.NOME_ENTIDADE")));
    // The prefix names a real master, but the master has no such field, so reading it throws
    // instead of giving an empty value.
    EXPECT_THROW(itens->value(0, QStringLiteral("RBpp_NotaFiscal.PRECO")), kavro::Error);
    NamedSources sem;
    sem.add(QStringLiteral("A"), std::make_shared<MemoryDataSource>());
    EXPECT_THROW(sem.link(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("X")), kavro::Error);
}

TEST(DefinitionEditor, EditsUndoAndRedoAndTheTextIsTheProgramsOwn)
{
    const NamedSources s = notaEItens();
    DefinitionEditor ed(&s);
    // An empty definition starts a blank report on the given source, and loading does not count as
    // a change.
    ed.load({}, QStringLiteral("RBpp_ItemNota"));
    EXPECT_FALSE(ed.modified());
    EXPECT_TRUE(ed.fields().contains(QStringLiteral("RBpp_NotaFiscal.NOME_ENTIDADE")));
    const QString banda = ed.addBand(QStringLiteral("detail"), 5);
    const QString campo = ed.addField(banda, QStringLiteral("VALOR_TOTAL"), {10, 0, 30, 5});
    // Each call is an undo step of its own, although all three move the same element; the undo
    // check below relies on that.
    for (int i = 0; i < 3; ++i)
        ed.move(campo, 0.1, 0);
    // The field stands at 10.3, so -50 would take it to -39.7. The left edge is held at 0 while
    // the vertical move of 1 still applies.
    ed.move(campo, -50, 1);   // not past the band's left edge
    EXPECT_EQ(ed.rect(campo), QRectF(0, 1, 30, 5));
    ed.set(campo, "format", "#,##0.00");
    EXPECT_TRUE(ed.modified());
    EXPECT_EQ(ed.undoText(), QStringLiteral("Alterar format"));

    const QByteArray editado = ed.text();
    // The first undo takes back the format, the second the long move, the third the last small
    // one: 10.3 goes back to 10.2.
    for (int i = 0; i < 3; ++i)
        ed.undo();
    EXPECT_EQ(ed.rect(campo), QRectF(10.2, 0, 30, 5));
    EXPECT_EQ(ed.at(campo)["format"], "");
    // Redoing all three steps must restore the very same bytes, not just an equivalent definition.
    ed.redo();
    ed.redo();
    ed.redo();
    EXPECT_EQ(ed.text(), editado);
    EXPECT_FALSE(ed.canRedo());
    // what the editor keeps reloads and saves to the same bytes
    EXPECT_EQ(Report::fromDefinition(editado, &s)->toDefinition(), editado);
    // Items come out in invoice order, 7, 7 and 9, so the values read 20, 30 and 10, printed with
    // the mask set above.
    const Document doc = ed.reportWithData()->layout();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].texts(), (QStringList{"20,00", "30,00", "10,00"}));

    ed.markSaved();
    EXPECT_FALSE(ed.modified());
    // Modified is judged against the saved state, so undoing past the save counts as a change even
    // though it removes an edit.
    ed.undo();
    EXPECT_TRUE(ed.modified());
}

TEST(DefinitionEditor, AnEditTheLayerRefusesChangesNothing)
{
    const NamedSources s = notaEItens();
    DefinitionEditor ed(&s);
    ed.load({}, QStringLiteral("RBpp_ItemNota"));
    const QString banda = ed.addBand(QStringLiteral("summary"), 8);
    const QString campo = ed.addField(banda, QStringLiteral("DESCRICAO"), {0, 0, 20, 4});
    // The text and the undo label are the reference for every case: a refused edit may alter
    // neither the definition nor the history.
    const QByteArray antes = ed.text();
    const QString desfazer = ed.undoText();
    // mensagem is only a part of the error text expected. The edits capture the editor and the
    // identifiers by reference, so they must run while those are in scope.
    struct Caso {
        const char* nome;
        std::function<void()> edicao;
        const char* mensagem;
    };
    // All but the last of these edits must throw. The negative width is accepted and corrected,
    // which is why the loop treats it apart.
    const std::vector<Caso> casos{
        {"band declared twice", [&] { ed.addBand(QStringLiteral("summary"), 4); }, "banda declarada duas vezes"},
        {"unknown band kind", [&] { ed.addBand(QStringLiteral("sidebar"), 4); }, "valor desconhecido \"sidebar\""},
        {"unknown field", [&] { ed.addField(banda, QStringLiteral("PRECO"), {0, 0, 10, 4}); }, "campo desconhecido \"PRECO\""},
        {"negative height", [&] { ed.set(banda, "height", -2); }, "altura negativa"},
        {"wrong type", [&] { ed.set(campo, "stretch", "sim"); }, "esperado verdadeiro ou falso"},
        {"unknown member", [&] { ed.set(campo, "script", "x"); }, "membro desconhecido \"script\""},
        {"no such band", [&] { ed.addField(QStringLiteral("/bands/9"), QStringLiteral("DESCRICAO"), {}); }, "Banda inexistente"},
        {"negative width", [&] { ed.setRect(campo, QRectF(0, 0, -5, 4)); }, ""},
    };
    for (const Caso& c : casos) {
        try {
            c.edicao();
            if (std::string(c.nome) != "negative width")
                ADD_FAILURE() << c.nome << ": accepted";
        } catch (const kavro::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << e.message().toStdString();
        }
        // Turned round, the box would run from -5 to 0; the expected one starts at 0 with width 5,
        // inside the band as with a move past the left edge. It is a real edit, so it has to be
        // undone before the common checks.
        if (std::string(c.nome) == "negative width") {
            EXPECT_EQ(ed.rect(campo), QRectF(0, 0, 5, 4)) << "a dragged-over box is turned round";
            ed.undo();
        }
        EXPECT_EQ(ed.text(), antes) << c.nome;
        EXPECT_EQ(ed.undoText(), desfazer) << c.nome;
    }
    // The band height of -1 makes the load fail, and by then the current definition must not have
    // been replaced.
    EXPECT_THROW(ed.load("{\"version\": 1, \"bands\": [{\"kind\": \"detail\", \"height\": -1}]}"), kavro::Error);
    EXPECT_EQ(ed.text(), antes) << "a definition that does not load leaves the one in hand";
}

TEST(DesignPage, BandsLieOneUnderTheOtherAndElementsAreFoundWhereTheyAre)
{
    // With no sources given, the field name added below is accepted unchecked, whereas the editor
    // with sources refuses an unknown one.
    DefinitionEditor ed;
    const QString titulo = ed.addBand(QStringLiteral("title"), 20);
    const QString detalhe = ed.addBand(QStringLiteral("detail"), 6);
    DefinitionEditor::json texto;
    texto["type"] = "text";
    texto["rect"] = {5, 2, 40, 5};
    texto["text"] = "NOTA FISCAL";
    const QString elemento = ed.addElement(titulo, texto);
    const QString campo = ed.addField(detalhe, QStringLiteral("DESCRICAO"), {0, 0, 60, 5});
    const DesignPage p = designPage(ed);
    // margins 10 mm: the title's body under its caption, the detail's under the title
    EXPECT_EQ(p.areaOf(titulo), QRectF(10, 10 + kDesignCaptionHeight, 190, 20));
    // Above the detail's body lie the margin of 10, the title's 20 and both captions, hence 30
    // plus two caption heights.
    EXPECT_EQ(p.areaOf(detalhe), QRectF(10, 30 + 2 * kDesignCaptionHeight, 190, 6));
    // The text begins 5 from the left of the band, so it spans 15 to 55 across the page and x 20
    // falls inside it.
    EXPECT_EQ(p.elementAt({20, 17}), elemento);
    EXPECT_EQ(p.elementAt({12, 30 + 2 * kDesignCaptionHeight + 2}), campo);
    // A point in a band but off its elements gives an empty string, while bandAt still names the
    // band.
    EXPECT_EQ(p.elementAt({150, 17}), QString());
    EXPECT_EQ(p.bandAt({150, 17}), titulo);
    EXPECT_EQ(p.bandAt({150, 30 + kDesignCaptionHeight + 1}), detalhe) << "the caption belongs to its band";
    // Each band's caption precedes its elements, and a field shows its name in brackets because no
    // data is read here.
    EXPECT_EQ(p.page.texts(), (QStringList{"title", "NOTA FISCAL", "detail", "[DESCRICAO]"}));
}

} // namespace definitioneditor
} // namespace
} // namespace kavro::report
