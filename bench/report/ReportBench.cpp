// A 10,000-row listing: layout alone, and layout plus PDF. A stored definition of 200 elements:
// loading it, and loading it and laying out an invoice of 500 items.
#include "platform/report/NamedSources.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace kavro::report;

namespace {

// Gives each client 100 consecutive rows, so the rows arrive already ordered for the grouping in
// listing(): 10,000 rows make clients 000 to 099. Row 250 is "Cliente 002", dated 7 September
// 2024, document 100250, quantity 1 and value 352.50.
std::shared_ptr<MemoryDataSource> listingRows(int rows)
{
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"CLIENTE", FieldType::String}, {"DATA", FieldType::Date}, {"DOCUMENTO", FieldType::Integer},
        {"DESCRICAO", FieldType::String}, {"QUANTIDADE", FieldType::Float}, {"VALOR", FieldType::Float}});
    src->reserve(rows);
    for (int i = 0; i < rows; ++i)
        src->addRow({QStringLiteral("Cliente %1").arg(i / 100, 3, 10, QChar(u'0')), QDate(2024, 1, 1).addDays(i % 365),
                     100000 + i, QStringLiteral("Carcaça bovina resfriada lote %1").arg(i % 977),
                     1.0 + (i % 50) * 0.25, 10.0 + (i % 1000) * 1.37});
    return src;
}

// Builds the grouped listing over the given rows, with a total for each client and one for the
// whole report. The report shares ownership of the source, so the caller need not keep it.
std::unique_ptr<Report> listing(std::shared_ptr<MemoryDataSource> src)
{
    auto r = std::make_unique<Report>();
    r->title = QStringLiteral("Listagem de notas");
    r->setDataSource(std::move(src));
    Band& header = r->addBand(BandKind::PageHeader, 16);
    header.addText({0, 2, 190, 8}, r->title).setFont(makeFont(14)).setAlignment(Qt::AlignRight);
    header.addLine({0, 14}, {190, 14});
    Band& columns = r->addBand(BandKind::ColumnHeader, 6);
    const QFont bold = makeFont(8, true);
    // The positions and widths repeat those of the detail fields further down, ending at 190 like
    // the ruled lines; a column moved in one place must be moved in the other.
    columns.addText({0, 0, 20, 6}, "Data").setFont(bold);
    columns.addText({22, 0, 20, 6}, "Documento").setFont(bold);
    columns.addText({44, 0, 80, 6}, QStringLiteral("Descrição")).setFont(bold);
    columns.addText({126, 0, 24, 6}, "Quantidade").setFont(bold).setAlignment(Qt::AlignRight);
    columns.addText({152, 0, 38, 6}, "Valor").setFont(bold).setAlignment(Qt::AlignRight);

    Group& g = r->addGroup("cliente", "CLIENTE");
    g.repeatHeader = true;
    // Limited to the group, so it gives one sum per client; the one below has no scope and runs
    // over the whole listing. The footer and summary refer to both by name, so the names must
    // match.
    r->addAggregate("TOTAL_CLIENTE", AggregateKind::Sum, "VALOR", AggregateScope::of(g));
    r->addAggregate("TOTAL", AggregateKind::Sum, "VALOR");
    g.header.height = 6;
    g.header.addField({0, 0, 100, 6}, "CLIENTE").setFont(bold);
    g.footer.height = 7;
    g.footer.addText({100, 1, 40, 5}, "Total do cliente");
    g.footer.addAggregate({152, 1, 38, 5}, "TOTAL_CLIENTE", "#,##0.00").setAlignment(Qt::AlignRight);

    Band& detail = r->addBand(BandKind::Detail, 4.5);
    detail.addField({0, 0, 20, 4.5}, "DATA", "dd/mm/yyyy");
    detail.addField({22, 0, 20, 4.5}, "DOCUMENTO");
    detail.addField({44, 0, 80, 4.5}, "DESCRICAO");
    detail.addField({126, 0, 24, 4.5}, "QUANTIDADE", "#,##0.000").setAlignment(Qt::AlignRight);
    detail.addField({152, 0, 38, 4.5}, "VALOR", "#,##0.00").setAlignment(Qt::AlignRight);

    r->addBand(BandKind::Summary, 8).addAggregate({152, 1, 38, 5}, "TOTAL", "#,##0.00").setAlignment(Qt::AlignRight);
    Band& footer = r->addBand(BandKind::PageFooter, 7);
    footer.addLine({0, 1}, {190, 1});
    // Taken from the context through a function, because the time of printing is not known while
    // the report is being built. The quoted part of the format is literal text.
    footer.addValue({0, 2, 80, 4}, [](const Context& c) { return c.printedAt(); }, "'Emissão: 'dd/mm/yyyy hh:nn");
    // The second number is the page total, which cannot be known until the last page has been laid
    // out.
    footer.addPageNumber({140, 2, 50, 4}, QStringLiteral("Página %1 de %2")).setAlignment(Qt::AlignRight);
    return r;
}

void BM_Listing10kLayout(benchmark::State& state)
{
    // Rows and report are built once and laid out again in each iteration, so the time covers
    // neither generating the data nor defining the bands.
    auto report = listing(listingRows(10000));
    for (auto _ : state) {
        Document doc = report->layout();
        benchmark::DoNotOptimize(doc.pages.data());
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_Listing10kLayout)->Unit(benchmark::kMillisecond);

void BM_Listing10kToPdf(benchmark::State& state)
{
    auto report = listing(listingRows(10000));
    // One path for all iterations, so they do not leave a pile of files behind.
    const QString file = QDir::temp().filePath(QStringLiteral("kavro_report_bench.pdf"));
    for (auto _ : state) {
        const Document doc = report->layout();
        writePdf(doc, file);
        state.counters["pages"] = doc.pageCount();
    }
    // Measured after the loop, so it is the size of the last PDF written, and it must be read
    // before the file is removed.
    state.counters["pdf_kb"] = double(QFileInfo(file).size()) / 1024.0;
    QFile::remove(file);
}
BENCHMARK(BM_Listing10kToPdf)->Unit(benchmark::kMillisecond);

// The items of a single invoice, 4711, with totals that agree with their factors: item 4 is 102 at
// 18.75, which gives 1912.50.
std::shared_ptr<MemoryDataSource> invoiceItems(int rows)
{
    auto src = std::make_shared<MemoryDataSource>(std::vector<MemoryDataSource::Column>{
        {"NUMERO_NOTA", FieldType::Integer}, {"CODIGO_PRODUTO", FieldType::String}, {"DESCRICAO", FieldType::String},
        {"QUANTIDADE", FieldType::Float}, {"VALOR_UNITARIO", FieldType::Float}, {"VALOR_TOTAL", FieldType::Float}});
    src->reserve(rows);
    for (int i = 0; i < rows; ++i)
        src->addRow({4711, QStringLiteral("%1").arg(10000 + i), QStringLiteral("Meia carcaça bovina resfriada %1").arg(i),
                     100.0 + i * 0.5, 18.75, (100.0 + i * 0.5) * 18.75});
    return src;
}

// A pre-printed invoice form: 200 elements, most of them fixed texts and boxes of the header.
QByteArray invoiceDefinition()
{
    // This report has no rows attached; it exists only to be turned into a definition and is
    // discarded on return.
    Report r;
    // The benchmarks register their rows under this same name; the definition carries the name and
    // not the data.
    r.dataSourceName = QStringLiteral("RBpp_ItemNota");
    // ExactMatch keeps the 180 by 180 mm size as given instead of letting Qt settle for a standard
    // size close to it.
    r.page.size = QPageSize(QSizeF(180, 180), QPageSize::Millimeter, QStringLiteral("Custom"), QPageSize::ExactMatch);
    r.addAggregate(QStringLiteral("TOTAL"), AggregateKind::Sum, QStringLiteral("VALOR_TOTAL"));
    Band& header = r.addBand(BandKind::PageHeader, 60);
    // A grid of 10 columns and 18 rows in which every third cell is a box and the rest are texts,
    // 60 and 120 in all. Cell 57 is a box at 112 across and 16 down; the last row ends at 57.4,
    // inside the band's 60.
    for (int i = 0; i < 180; ++i) {
        const double x = (i % 10) * 16.0;
        const double y = (i / 10) * 3.2;
        if (i % 3 == 0)
            header.addBox({x, y, 15, 3}, 0.1);
        else
            header.addText({x, y, 15, 3}, QStringLiteral("Campo %1").arg(i)).setFont(makeFont(6));
    }
    header.addPageNumber({140, 57, 20, 3}, QStringLiteral("Folha %1 de %2"));
    Band& detail = r.addBand(BandKind::Detail, 4);
    detail.addField({0, 0, 20, 4}, QStringLiteral("CODIGO_PRODUTO"));
    detail.addField({22, 0, 70, 4}, QStringLiteral("DESCRICAO"));
    detail.addField({94, 0, 20, 4}, QStringLiteral("QUANTIDADE"), QStringLiteral("#,##0.000")).setAlignment(Qt::AlignRight);
    detail.addField({116, 0, 20, 4}, QStringLiteral("VALOR_UNITARIO"), QStringLiteral("#,##0.00")).setAlignment(Qt::AlignRight);
    detail.addField({138, 0, 22, 4}, QStringLiteral("VALOR_TOTAL"), QStringLiteral("#,##0.00")).setAlignment(Qt::AlignRight);
    Band& footer = r.addBand(BandKind::PageFooter, 20);
    // Two rows of six: text 7 lands at 26 across and 5 down.
    for (int i = 0; i < 12; ++i)
        footer.addText({(i % 6) * 26.0, (i / 6) * 5.0, 25, 4}, QStringLiteral("Rodapé %1").arg(i));
    r.addBand(BandKind::Summary, 6).addAggregate({138, 1, 22, 4}, QStringLiteral("TOTAL"), QStringLiteral("#,##0.00"));
    return r.toDefinition();
}

void BM_Definition200Load(benchmark::State& state)
{
    const QByteArray definition = invoiceDefinition();
    NamedSources sources;
    // The rows are registered once, outside the loop, and sources outlives each report that is
    // given a pointer to it.
    sources.add(QStringLiteral("RBpp_ItemNota"), invoiceItems(500));
    for (auto _ : state) {
        // Only reading the definition and building the report is timed; nothing is laid out here.
        auto report = Report::fromDefinition(definition, &sources);
        benchmark::DoNotOptimize(report.get());
    }
}
BENCHMARK(BM_Definition200Load)->Unit(benchmark::kMillisecond);

void BM_Definition200Invoice500Layout(benchmark::State& state)
{
    const QByteArray definition = invoiceDefinition();
    NamedSources sources;
    sources.add(QStringLiteral("RBpp_ItemNota"), invoiceItems(500));
    for (auto _ : state) {
        // The report is loaded anew in each iteration, so subtracting the time of
        // BM_Definition200Load leaves roughly the cost of the layout.
        auto report = Report::fromDefinition(definition, &sources);
        const Document doc = report->layout();
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_Definition200Invoice500Layout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is only the fallback when the variable is unset or empty, so a platform chosen in
    // the environment is kept. It must be set before the application object is created.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);       // fonts need the application
    benchmark::Initialize(&argc, argv);
    // Arguments known to Qt and to the benchmark library have been taken out by now, so a mistyped
    // option ends the program instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
