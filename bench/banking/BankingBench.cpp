// Slip throughput: titles of every bank turned into bar codes and digitable lines.
// --csv=FILE (or KAVRO_BANKING_BENCH_CSV=FILE) also writes what one pass builds: bank, bar code, line.
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace kavro::banking;

constexpr int TitulosPorBanco = 100;

// One title per bank and sequence number, with every field the rules of any bank read.
std::unique_ptr<TgbTitulo> novoTitulo(const QString& banco, int sequencia)
{
    auto t = std::make_unique<TgbTitulo>();
    TgbContaBancaria& c = t->Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    c.SetCodigoAgencia(QString::number(1000 + sequencia % 9000));
    c.SetDigitoAgencia(QString::number(sequencia % 10));
    c.SetPostoAgencia(QStringLiteral("07"));
    c.SetNumeroConta(QString::number(10000 + sequencia * 7 % 90000));
    c.SetDigitoConta(QString::number(sequencia * 3 % 10));
    c.SetTipoContrato(QStringLiteral("12"));
    c.SetNumeroContrato(QStringLiteral("3456789"));
    c.SetDigitoContrato(QStringLiteral("1"));
    t->Cedente.SetCodigoCedente(QString::number(7654321 + sequencia));
    t->Cedente.SetDigitoCodigoCedente(QString::number(sequencia % 10));
    t->Cedente.SetCodigoConvenio(QStringLiteral("1234567"));
    t->Cedente.SetCodigoEmpresaBanco(QStringLiteral("87654321"));
    t->SetCarteira(QString::number(1 + sequencia % 19));
    t->SetNossoNumero(QString::number(100000 + sequencia * 7919));
    t->DataVencimento = QDate(2025, 1, 1).addDays(sequencia * 11 % 900);
    t->ValorDocumento = Currency::fromCents(100 + sequencia * 12345 % 99999999);
    t->SetParcela(QStringLiteral("001"));
    t->SetDataJuliana(QStringLiteral("0695"));
    t->CobrancaRegistrada = sequencia % 2;
    return t;
}

std::vector<std::unique_ptr<TgbTitulo>> titulosDeTodosOsBancos()
{
    std::vector<std::unique_ptr<TgbTitulo>> titulos;
    for (const QString& banco : CodigosBancosRegistrados())
        for (int i = 0; i < TitulosPorBanco; ++i)
            titulos.push_back(novoTitulo(banco, i));
    return titulos;
}

void BM_BarCodeAndLine(benchmark::State& state)
{
    auto titulos = titulosDeTodosOsBancos();
    for (auto _ : state) {
        for (auto& t : titulos) {
            const TgbCobCodBar codigo = t->CodigoBarra();
            benchmark::DoNotOptimize(codigo.LinhaDigitavel());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titulos.size()));
    state.SetLabel("slips of every bank");
}
BENCHMARK(BM_BarCodeAndLine)->Unit(benchmark::kMillisecond);

void BM_BarCodePicture(benchmark::State& state)
{
    const TgbCobCodBar codigo(QStringLiteral("34194101600000150001091234567812345678900000"));
    for (auto _ : state)
        benchmark::DoNotOptimize(codigo.Imagem());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarCodePicture)->Unit(benchmark::kMicrosecond);

bool escreverCsv(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&arquivo);
    out << "bank,bar_code,digitable_line\n";
    for (auto& t : titulosDeTodosOsBancos()) {
        const TgbCobCodBar codigo = t->CodigoBarra();
        out << t->Cedente.ContaBancaria.Banco.Codigo() << ',' << codigo.Codigo() << ',' << codigo.LinhaDigitavel() << '\n';
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QString csv = qEnvironmentVariable("KAVRO_BANKING_BENCH_CSV");
    std::vector<char*> argumentos;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--csv=", 6) == 0)
            csv = QString::fromLocal8Bit(argv[i] + 6);
        else
            argumentos.push_back(argv[i]);
    }
    int n = static_cast<int>(argumentos.size());
    QGuiApplication app(n, argumentos.data());
    if (!csv.isEmpty() && !escreverCsv(csv)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        return 1;
    }
    benchmark::Initialize(&n, argumentos.data());
    if (benchmark::ReportUnrecognizedArguments(n, argumentos.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
