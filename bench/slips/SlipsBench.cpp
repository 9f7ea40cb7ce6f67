// Printed bank slips: 1,000 slips of mixed banks and layouts as one PDF (goal: under 10 s on one
// core), and single GerarPDF calls.
#include "banking/gbRegraBanco.h"
#include "banking/print/gbBoletoLayout.h"
#include "banking/print/gbSaidaBoleto.h"
#include "platform/report/Renderer.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kavro::banking;
using kavro::Currency;

namespace {

// Only the bank code follows `banco`; the account and the other codes are the same for every bank.
// `n` varies the payer's name, the numbers, the due date and the value, so equal arguments give
// equal slips.
void preencher(TgbTitulo& t, const QString& banco, int n)
{
    TgbContaBancaria& c = t.Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    c.SetCodigoAgencia(QStringLiteral("1234"));
    c.SetDigitoAgencia(QStringLiteral("5"));
    c.SetNumeroConta(QStringLiteral("56789"));
    c.SetDigitoConta(QStringLiteral("0"));
    c.SetNumeroContrato(QStringLiteral("3456789"));
    t.Cedente.SetCodigoCedente(QStringLiteral("7654321"));
    t.Cedente.SetCodigoConvenio(QStringLiteral("1234567"));
    t.Cedente.SetCodigoEmpresaBanco(QStringLiteral("87654321"));
    t.Cedente.SetNome(QStringLiteral("Frigorífico Serra Azul Ltda"));
    t.Sacado.SetNome(QStringLiteral("Açougue %1").arg(n));
    t.Sacado.SetNumeroCPFCGC(QStringLiteral("12345678909"));
    t.Sacado.Endereco.SetRua(QStringLiteral("Rua das Flores"));
    t.Sacado.Endereco.SetCEP(QStringLiteral("89801000"));
    t.SetCarteira(QStringLiteral("09"));
    t.SetNossoNumero(QString::number(1000 + n));
    t.SetNumeroDocumento(QStringLiteral("NF%1").arg(n));
    t.DataDocumento = QDate(2025, 2, 10);
    // The remainder keeps the due dates between 10 March and 8 May 2025: n = 61 gives 11 March
    // again.
    t.DataVencimento = QDate(2025, 3, 10).addDays(n % 60);
    t.ValorDocumento = Currency::fromCents(10000 + n);
    t.SetParcela(QStringLiteral("001"));
    t.SetDataJuliana(QStringLiteral("0695"));
    t.SetInstrucoes({QStringLiteral("Não receber após 30 dias")});
}

// Tries each registered bank with a filled slip and keeps, in registry order, those whose layout
// is built without a std::exception; the layout itself is discarded.
std::vector<QString> bancosQueImprimem()
{
    std::vector<QString> r;
    for (const QString& b : CodigosBancosRegistrados()) {
        TgbTitulo t;
        preencher(t, b, 0);
        try {
            LayoutTitulo(t, EscolherLayout(t));
            r.push_back(b);
        } catch (const std::exception&) {
        }
    }
    return r;
}

void BM_ThousandSlipsToOnePdf(benchmark::State& state)
{
    // Probed before the timed loop, so failed layouts do not count in the figure. The list must
    // not be empty, since its size is the divisor that picks the bank below.
    const std::vector<QString> bancos = bancosQueImprimem();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("mil.pdf"));
    for (auto _ : state) {
        kavro::report::Document todos;
        for (int i = 0; i < 1000; ++i) {
            TgbTitulo t;
            preencher(t, bancos[std::size_t(i) % bancos.size()], i);
            // Slips 0, 7, 14 and so on up to 994 get 0, which is 143 of the 1,000.
            t.CobrancaRegistrada = i % 7 == 0 ? 0 : 1;
            todos.append(LayoutTitulo(t, EscolherLayout(t)));
        }
        kavro::report::writePdf(todos, arquivo);
    }
    // Read while `pasta` is alive, because the temporary folder is deleted with its contents when
    // the function ends.
    state.counters["bytes"] = double(QFile(arquivo).size());
}
BENCHMARK(BM_ThousandSlipsToOnePdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HundredGerarPdf(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            TgbTitulo t;
            preencher(t, QStringLiteral("237"), i);
            QStringList mensagem;
            // Deleting inside the loop keeps the files from piling up; the deletion is part of the
            // measured time.
            QFile::remove(GerarPDF(t, QStringLiteral("X"), QStringLiteral("A"), mensagem));
        }
    }
}
BENCHMARK(BM_HundredGerarPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QGuiApplication, which picks its platform plugin on construction. A value
    // already in the environment is kept.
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
