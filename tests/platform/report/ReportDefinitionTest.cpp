/*
 * Saves reports as JSON definitions, loads them back and compares both the bytes and the drawn
 * pages. everything() declares a wide report over the rows that itemSources() registers by name,
 * and minimal() builds small definition texts for the failing cases. A definition holds the name
 * of its data source, not the rows, so loading looks the name up in a NamedSources, or goes
 * without data when given null. Failures are told apart by the path in the error message, such as
 * bands[0].elements[0], so those paths are part of what is tested.
 */
#include "DrawingCommands.h"
#include "platform/core/Exceptions.h"
#include "platform/report/NamedSources.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace kavro::report {
namespace {
namespace reportdefinition {

// Returns 70 rows shaped to exercise the report: the first 30 belong to one supplier and the other
// 40 to the next, so the group breaks once. OBSERVACAO is filled in every seventh row from row 0,
// ten in all, and is a null string elsewhere. Equal suppliers must stay next to each other, since
// a group ends when its key changes.
std::shared_ptr<MemoryDataSource> invoiceItems()
{
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"FORNECEDOR", FieldType::String}, {"PRODUTO", FieldType::String}, {"QUANTIDADE", FieldType::Float},
        {"VALOR", FieldType::Float}, {"OBSERVACAO", FieldType::String}, {"CHAVE", FieldType::String}});
    for (int i = 0; i < 70; ++i)
        src->addRow({i < 30 ? QStringLiteral("Frigorífico Norte") : QStringLiteral("Fazenda Sul"),
                     QStringLiteral("Produto %1").arg(i), 1.5 * i, 10.25 * i,
                     i % 7 == 0 ? QStringLiteral("Observação longa que quebra em mais de uma linha na coluna estreita %1").arg(i) : QString(),
                     QStringLiteral("3524%1").arg(i, 6, 10, QChar(u'0'))});
    return src;
}

// The picture is drawn in memory, so no image file is needed. The fill matters because a new
// QImage has undefined pixels, which would put chance content into the saved definition.
QImage logo()
{
    QImage img(40, 20, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(5, 5, 20, 10, Qt::darkRed);
    return img;
}

// A report that uses every kind of band, element, aggregate and condition a definition holds.
std::unique_ptr<Report> everything(const NamedSources& sources)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Relação de itens");
    // The name is what gets saved, and setDataSource() attaches the rows for layout. Both are set
    // from the same entry so that the loaded report finds the same source again.
    r->dataSourceName = QStringLiteral("RBpp_ItemNota");
    r->setDataSource(sources.find(r->dataSourceName));
    // ExactMatch keeps Qt from replacing the size with a standard one that is merely close.
    r->page.size = QPageSize(QSizeF(180, 180), QPageSize::Millimeter, QStringLiteral("Custom"), QPageSize::ExactMatch);
    r->page.orientation = QPageLayout::Landscape;
    r->page.margins = QMarginsF(8, 7.5, 6, 5);

    Band& header = r->addBand(BandKind::PageHeader, 16);
    header.addImage({0, 0, 30, 12}, logo()).fit = ImageElement::Fit::KeepAspect;
    header.addText({40, 1, 120, 8}, r->title).setFont(makeFont(12, true)).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header.addLine({0, 14}, {160, 14}, 0.3).style = Qt::DotLine;
    // Differs from the default on purpose, like printOnLastPage below, so a flag lost in saving
    // would change the pages.
    header.printOnFirstPage = false;
    r->addBand(BandKind::Title, 10).addBox({0, 0, 160, 9}, 0.4).fill = QColor(QStringLiteral("#eeeeee"));
    r->addBand(BandKind::ColumnHeader, 6).addText({0, 0, 40, 6}, QStringLiteral("Produto")).setFont(makeFont(8, false, true));

    Group& g = r->addGroup(QStringLiteral("fornecedor"), QStringLiteral("FORNECEDOR"));
    g.repeatHeader = true;
    g.keepTogether = true;
    // The scope refers to the group, so the group has to exist first. Elements refer to a total by
    // its name, as the group footer does below.
    r->addAggregate(QStringLiteral("TOTAL_FORNECEDOR"), AggregateKind::Sum, QStringLiteral("VALOR"), AggregateScope::of(g));
    r->addAggregate(QStringLiteral("TOTAL_PAGINA"), AggregateKind::Sum, QStringLiteral("VALOR"), AggregateScope::page());
    // A count needs no field, since it counts rows. With no scope given, this total and the next
    // run over the whole report.
    r->addAggregate(QStringLiteral("ITENS"), AggregateKind::Count, QString());
    r->addAggregate(QStringLiteral("MAIOR"), AggregateKind::Maximum, QStringLiteral("QUANTIDADE"));
    g.header.height = 7;
    g.header.addField({0, 1, 100, 6}, QStringLiteral("FORNECEDOR")).setFont(makeFont(9, true));
    g.footer.height = 6;
    g.footer.addAggregate({110, 0, 50, 6}, QStringLiteral("TOTAL_FORNECEDOR"), QStringLiteral("#,##0.00")).setAlignment(Qt::AlignRight);

    Band& detail = r->addBand(BandKind::Detail, 5);
    detail.addRecordNumber({0, 0, 8, 5}, QStringLiteral("000"));
    detail.addField({10, 0, 40, 5}, QStringLiteral("PRODUTO"));
    detail.addField({52, 0, 30, 5}, QStringLiteral("OBSERVACAO")).setStretch();
    detail.addField({85, 0, 20, 5}, QStringLiteral("QUANTIDADE"), QStringLiteral(",0.000")).setAlignment(Qt::AlignRight);
    TextElement& valor = detail.addField({107, 0, 20, 5}, QStringLiteral("VALOR"), QStringLiteral("#,##0.00"));
    valor.setAlignment(Qt::AlignRight).setColor(QColor(QStringLiteral("#0000aa")));
    valor.name = QStringLiteral("valor");
    // A FieldTest is plain data and can be saved, unlike a function set in printWhen. VALOR is
    // 10.25 times the row number, so row 9 with 92.25 fails the test and row 10 with 102.50
    // passes.
    valor.when = {QStringLiteral("VALOR"), FieldTest::Op::Greater, QStringLiteral("100")};
    BarcodeElement& code = detail.addBarcodeField({130, 0, 30, 5}, BarcodeType::Code128, QStringLiteral("CHAVE"));
    // Holds for the ten rows that have an OBSERVACAO, the same rows whose text stretches the band.
    code.when = {QStringLiteral("OBSERVACAO"), FieldTest::Op::NotEmpty, {}};

    Band& summary = r->addBand(BandKind::Summary, 12);
    summary.addAggregate({0, 0, 60, 5}, QStringLiteral("ITENS"));
    summary.addAggregate({60, 0, 60, 5}, QStringLiteral("MAIOR"), QStringLiteral("#,##0.0"));
    summary.addBarcode({120, 0, 12, 12}, BarcodeType::QrCode, QStringLiteral("https://example.invalid/nfe"));
    // The barcode has a second way of being drawn, as an image, and this one sets it so that the
    // flag goes through saving too.
    summary.addBarcode({0, 6, 60, 5}, BarcodeType::Interleaved2of5, QStringLiteral("12345678")).asImage = true;

    Band& footer = r->addBand(BandKind::PageFooter, 6);
    // The part of the mask in single quotes is printed as it stands, and the rest is filled in
    // from the date.
    footer.addPrintDate({0, 0, 60, 5}, QStringLiteral("'Emissão: 'dd/mm/yyyy"));
    footer.addAggregate({60, 0, 40, 5}, QStringLiteral("TOTAL_PAGINA"), QStringLiteral("#,##0.00"));
    footer.addPageNumber({100, 0, 60, 5}, QStringLiteral("Página %1 de %2")).setAlignment(Qt::AlignRight);
    footer.printOnLastPage = false;
    return r;
}

// The name must equal the dataSourceName set in everything() and the one written by minimal(), or
// loading fails with an unknown data source.
NamedSources itemSources()
{
    NamedSources s;
    s.add(QStringLiteral("RBpp_ItemNota"), invoiceItems());
    return s;
}

// Equal bytes show that no saved property is lost or reordered, and equal drawing commands show
// that the loaded report also behaves the same when laid out.
TEST(ReportDefinition, SavedAndLoadedLaysOutTheSamePagesAndSavesTheSameBytes)
{
    const NamedSources sources = itemSources();
    auto declared = everything(sources);
    const QByteArray saved = declared->toDefinition();
    auto loaded = Report::fromDefinition(saved, &sources);
    // Compares pointers: the loaded report must use the registered source itself, not a copy.
    ASSERT_EQ(loaded->dataSource(), sources.find(QStringLiteral("RBpp_ItemNota")));
    EXPECT_EQ(loaded->toDefinition(), saved);

    const Document a = declared->layout();
    const Document b = loaded->layout();
    // Makes sure a page break takes part in the comparison, as repeated headers and page totals
    // depend on it. The 70 rows of at least 5 mm need 350 mm, more than the 180 mm page holds.
    ASSERT_GT(a.pageCount(), 1);
    EXPECT_EQ(kavro::test::drawingCommands(a), kavro::test::drawingCommands(b));
    EXPECT_EQ(a.title, b.title);
}

// With null instead of sources, field names cannot be checked, yet loading succeeds. The source's
// name must be kept, or the bytes saved again would differ.
TEST(ReportDefinition, TheLayoutLoadsWithoutData)
{
    const NamedSources sources = itemSources();
    const QByteArray saved = everything(sources)->toDefinition();
    auto loaded = Report::fromDefinition(saved, nullptr);
    EXPECT_EQ(loaded->dataSource(), nullptr);
    EXPECT_EQ(loaded->toDefinition(), saved);
}

// Functions cannot be written to JSON, so saving has to throw instead of dropping them without
// notice. A dropped condition, for example, would make an element print where it should not.
TEST(ReportDefinition, WhatOnlyCodeExpressesIsRefusedOnSaving)
{
    struct Case {
        const char* name;
        std::function<void(Report&)> declare;
        const char* place;
    };
    const std::vector<Case> cases{
        {"computed value of code", [](Report& r) {
             r.addBand(BandKind::Detail, 5).addValue({0, 0, 5, 5}, [](const Context&) { return QVariant(1); });
         }, "bands[0].elements[0]"},
        {"band hook", [](Report& r) { r.addBand(BandKind::Summary, 5).beforePrint = [](Band&, const Context&) {}; }, "bands[0]"},
        {"condition of code", [](Report& r) {
             r.addBand(BandKind::Title, 5).addText({0, 0, 5, 5}, "x").printWhen = [](const Context&) { return true; };
         }, "bands[0].elements[0]"},
        {"group key of code", [](Report& r) { r.addGroup("g", [](const Context&) { return QVariant(); }); }, "groups[0]"},
    };
    // A new Report for each case keeps the refused part at index 0 of its list, which is what the
    // expected places name.
    for (const Case& c : cases) {
        Report r;
        c.declare(r);
        try {
            r.toDefinition();
            ADD_FAILURE() << c.name << ": saved";
        } catch (const kavro::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.place))) << c.name << ": " << e.message().toStdString();
        }
    }
}

// A small valid definition, changed by each bad case.
QByteArray minimal(const QByteArray& detailElement, const QByteArray& extraRoot = {}, const QByteArray& height = "5.0")
{
    // extraRoot is inserted right after the data source name, so it must begin with its own comma.
    // height is raw JSON text, which lets a case pass a value such as -1.
    return "{\"version\": 1, \"dataSource\": \"RBpp_ItemNota\"" + extraRoot
           + ", \"bands\": [{\"kind\": \"detail\", \"height\": " + height + ", \"elements\": [" + detailElement + "]}]}";
}

TEST(ReportDefinition, BadDefinitionsAreRefusedNamingThePlace)
{
    // The valid element that most root-level cases reuse, so that the part they change is the one
    // thing wrong.
    const QByteArray field = R"({"type": "field", "rect": [0, 0, 10, 5], "field": "PRODUTO"})";
    // Proper base64 of bytes that are no picture, so the failure comes from reading the image and
    // not from the encoding.
    QByteArray notAnImage = QByteArray("not a picture").toBase64();
    struct Case {
        const char* name;
        QByteArray json;
        const char* expected;   // in the message
    };
    // Each case breaks one thing. chopped(1) removes the closing brace, and replace() changes the
    // source name or the version in text that is otherwise valid. Unknown fields, totals and
    // groups are refused while loading, before any layout. The expected texts are in Portuguese
    // because the messages are, so rewording a message means changing its case here.
    const std::vector<Case> cases{
        {"syntax error", minimal(field).chopped(1), "sintaxe"},
        {"unknown member", minimal(R"({"type": "field", "rect": [0, 0, 10, 5], "field": "PRODUTO", "script": "x"})"),
         "bands[0].elements[0]: membro desconhecido \"script\""},
        {"wrong type", minimal(R"({"type": "field", "rect": [0, 0, 10, 5], "field": "PRODUTO", "stretch": "yes"})"),
         "bands[0].elements[0].stretch: esperado verdadeiro ou falso"},
        {"rect of three", minimal(R"({"type": "box", "rect": [0, 0, 10]})"), "bands[0].elements[0].rect"},
        {"unknown field", minimal(R"({"type": "field", "rect": [0, 0, 10, 5], "field": "PRECO"})"),
         "bands[0].elements[0].field: campo desconhecido \"PRECO\""},
        {"unknown field in a condition",
         minimal(R"({"type": "text", "rect": [0, 0, 10, 5], "text": "a", "printWhen": {"field": "X", "op": "empty", "value": ""}})"),
         "bands[0].elements[0].printWhen.field"},
        {"unknown aggregate", minimal(R"({"type": "computed", "rect": [0, 0, 10, 5], "expression": {"kind": "aggregate", "argument": "TOTAL"}})"),
         "bands[0].elements[0].expression.argument: total desconhecido"},
        {"unknown expression", minimal(R"({"type": "computed", "rect": [0, 0, 10, 5], "expression": {"kind": "system", "argument": "rm"}})"),
         "bands[0].elements[0].expression.kind: valor desconhecido \"system\""},
        {"unknown element type", minimal(R"({"type": "script", "rect": [0, 0, 10, 5]})"), "bands[0].elements[0]: tipo de elemento desconhecido"},
        {"unknown data source", minimal(field).replace("RBpp_ItemNota", "RBpp_Outra"), "dataSource: fonte de dados desconhecida \"RBpp_Outra\""},
        {"newer version", minimal(field).replace("\"version\": 1", "\"version\": 2"), "version: versão 2 é mais nova"},
        {"no version", minimal(field).replace("\"version\": 1,", ""), "falta a versão"},
        {"negative band height", minimal(field, {}, "-1"), "bands[0].height: altura negativa"},
        {"image that does not decode", minimal(R"({"type": "image", "rect": [0, 0, 10, 5], "image": ")" + notAnImage + "\"}"),
         "bands[0].elements[0].image: a imagem não pôde ser lida"},
        {"unknown page size", minimal(field, R"(, "page": {"size": "A99"})"), "page.size: tamanho de papel desconhecido"},
        {"group band of its own", R"({"version": 1, "bands": [{"kind": "groupHeader"}]})", "bands[0].kind"},
        {"aggregate of an unknown group",
         minimal(field, R"(, "aggregates": [{"name": "T", "kind": "sum", "field": "VALOR", "scope": "group:g"}])"),
         "aggregates[0].scope: grupo desconhecido"},
        {"not an object", "[1, 2]", "esperado um objeto"},
    };
    // The field cases need real columns to be checked against: PRODUTO exists here and PRECO does
    // not.
    const NamedSources sources = itemSources();
    for (const Case& c : cases) {
        try {
            Report::fromDefinition(c.json, &sources);
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const kavro::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected)))
                << c.name << ": " << e.message().toStdString();
        }
    }
}

// The element prints its record number, so the text on the page tells which row met the condition:
// "1" for the row with x and 150, "2" for the row with no text and 50.
TEST(ReportDefinition, FieldConditionsDecideWhatPrints)
{
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"A", FieldType::String}, {"N", FieldType::Float}});
    src->addRow({QStringLiteral("x"), 150.0});
    src->addRow({QString(), 50.0});
    NamedSources sources;
    sources.add(QStringLiteral("S"), src);
    struct Case {
        const char* when;
        QStringList printed;   // for rows x and empty
    };
    // The value is text in the definition but is compared as a number for a Float field: as text,
    // 50 would come after 100 and row 2 would print too. The lower-case field name shows that case
    // does not matter. An empty text counts as different from x.
    const std::vector<Case> cases{
        {R"({"field": "A", "op": "=", "value": "x"})", {"1"}},
        {R"({"field": "A", "op": "<>", "value": "x"})", {"2"}},
        {R"({"field": "A", "op": "empty", "value": ""})", {"2"}},
        {R"({"field": "a", "op": "notEmpty", "value": ""})", {"1"}},
        {R"({"field": "N", "op": ">", "value": "100"})", {"1"}},
        {R"({"field": "N", "op": "<", "value": "100"})", {"2"}},
    };
    for (const Case& c : cases) {
        // The condition is the last member of the element, so the closing text ends, in turn, the
        // element, its list, the band, the band list and the definition.
        const QByteArray def = QByteArray(R"({"version": 1, "dataSource": "S", "bands": [{"kind": "detail", "height": 5, "elements": [)")
                               + R"({"type": "computed", "rect": [0, 0, 10, 5], "expression": {"kind": "recordNumber", "argument": ""}, "printWhen": )"
                               + c.when + "}]}]}";
        auto r = Report::fromDefinition(def, &sources);
        const Document doc = r->layout();
        ASSERT_EQ(doc.pageCount(), 1) << c.when;
        EXPECT_EQ(doc.pages[0].texts(), c.printed) << c.when;
    }
}

} // namespace reportdefinition
} // namespace
} // namespace kavro::report
