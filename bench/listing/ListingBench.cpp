// The printed listing of a browse form over 10,000 rows: the grid's columns become a listing
// (TF_Listagem5), laid out and written as PDF.
#include "framework/widgets/DBGrid.h"
#include "framework/report/U_Listagem5.h"
#include "platform/report/Renderer.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

using namespace kavro;
using namespace kavro::framework;

namespace {

// Times turning a grid of 10,000 rows into a listing, once up to the laid-out document and once
// including the PDF file. The model's values derive from the row number alone, so every run lists
// the same data. Model and grid are built before the loop; each iteration makes a new
// TF_Listagem5, which takes its columns from the grid in CriaRelatorio and must have its title set
// before prepara yields the document.
std::unique_ptr<QStandardItemModel> notas(int rows)
{
    auto model = std::make_unique<QStandardItemModel>(rows, 6);
    model->setHorizontalHeaderLabels({"Sequencial", "CNPJ", "Fornecedor", "Emissão", "Valor", "Situação"});
    for (int r = 0; r < rows; ++r) {
        model->setData(model->index(r, 0), 100000 + r);
        // Padded with zeros to 14 digits: row 0 gives 01234567000100, row 1 gives 01234567000107.
        model->setData(model->index(r, 1), QStringLiteral("%1").arg(1234567000100LL + r * 7, 14, 10, QChar(u'0')));
        model->setData(model->index(r, 2), QStringLiteral("Frigorífico fornecedor %1 Ltda").arg(r % 997));
        model->setData(model->index(r, 3), QDate(2024, 1, 1).addDays(r % 365));
        // Repeats every 1,000 rows, from 10.00 up to 10 + 999 * 1.37 = 1378.63.
        model->setData(model->index(r, 4), 10.0 + (r % 1000) * 1.37);
        model->setData(model->index(r, 5), QStringLiteral("F"));
    }
    return model;
}

// The view does not take ownership of the model, so the caller has to keep it alive as long as the
// grid is used.
void configuraGrade(TDBGrid& grid, QStandardItemModel& model)
{
    grid.setModel(&model);
    const int larguras[] = {70, 110, 250, 80, 90, 60};
    for (int c = 0; c < 6; ++c)
        grid.setColumnWidth(c, larguras[c]);
}

void BM_Listagem10kLayout(benchmark::State& state)
{
    auto model = notas(10000);
    TDBGrid grid;
    configuraGrade(grid, *model);
    for (auto _ : state) {
        TF_Listagem5 listagem;
        // Hands back an empty optional, so no logo image enters the layout.
        listagem.fonteLogotipo = [] { return std::optional<QImage>(); };
        listagem.CriaRelatorio(&grid);
        listagem.setTitulo(QStringLiteral("Listagem Notas de Entrada"));
        const report::Document doc = listagem.prepara();
        state.counters["pages"] = doc.pageCount();
    }
}
BENCHMARK(BM_Listagem10kLayout)->Unit(benchmark::kMillisecond);

// Same steps as the layout benchmark plus writePdf, so the difference between the two times is the
// cost of writing the file.
void BM_Listagem10kToPdf(benchmark::State& state)
{
    auto model = notas(10000);
    TDBGrid grid;
    configuraGrade(grid, *model);
    // Every iteration writes to this one path; the size read after the loop is that of the last
    // file, taken before it is removed.
    const QString file = QDir::temp().filePath(QStringLiteral("kavro_listing_bench.pdf"));
    for (auto _ : state) {
        TF_Listagem5 listagem;
        listagem.fonteLogotipo = [] { return std::optional<QImage>(); };
        listagem.CriaRelatorio(&grid);
        listagem.setTitulo(QStringLiteral("Listagem Notas de Entrada"));
        const report::Document doc = listagem.prepara();
        report::writePdf(doc, file);
        state.counters["pages"] = doc.pageCount();
    }
    state.counters["pdf_kb"] = double(QFileInfo(file).size()) / 1024.0;
    QFile::remove(file);
}
BENCHMARK(BM_Listagem10kToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set only when the caller chose no platform, and before QApplication is constructed, which is
    // when Qt reads it. It lets the benchmark run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // the grid is a widget
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the run with code 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
