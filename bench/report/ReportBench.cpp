// A 10,000-row listing: layout alone, and layout plus PDF.
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace kavro::report;

namespace {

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
    columns.addText({0, 0, 20, 6}, "Data").setFont(bold);
    columns.addText({22, 0, 20, 6}, "Documento").setFont(bold);
    columns.addText({44, 0, 80, 6}, QStringLiteral("Descrição")).setFont(bold);
    columns.addText({126, 0, 24, 6}, "Quantidade").setFont(bold).setAlignment(Qt::AlignRight);
    columns.addText({152, 0, 38, 6}, "Valor").setFont(bold).setAlignment(Qt::AlignRight);

    Group& g = r->addGroup("cliente", "CLIENTE");
    g.repeatHeader = true;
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
    footer.addValue({0, 2, 80, 4}, [](const Context& c) { return c.printedAt(); }, "'Emissão: 'dd/mm/yyyy hh:nn");
    footer.addPageNumber({140, 2, 50, 4}, QStringLiteral("Página %1 de %2")).setAlignment(Qt::AlignRight);
    return r;
}

void BM_Listing10kLayout(benchmark::State& state)
{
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
    const QString file = QDir::temp().filePath(QStringLiteral("kavro_report_bench.pdf"));
    for (auto _ : state) {
        const Document doc = report->layout();
        writePdf(doc, file);
        state.counters["pages"] = doc.pageCount();
    }
    state.counters["pdf_kb"] = double(QFileInfo(file).size()) / 1024.0;
    QFile::remove(file);
}
BENCHMARK(BM_Listing10kToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);       // fonts need the application
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
