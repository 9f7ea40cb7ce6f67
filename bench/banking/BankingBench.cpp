// Slip throughput and the size of a title.
//   BM_BarCodeAndLine        (a) title -> bar code + digitable line, titles of every bank
//   BM_LineFromBarCode       (b) digitable line of a finished bar code
//   BM_ValidateTypedLine     (c) a typed line checked: three field digits, rebuilt bar code, general digit
//                            (...KeepCode: the rebuilt bar code kept as a TgbCobCodBar)
//   BM_MemoryPerTitle        (d) heap and object bytes per title (counters, one pass)
// The ...Text variants take and give QString, as the forms and files do at the edge; BM_BareQString
// is the QString each of them gives, alone.
// --csv=FILE (or KAVRO_BANKING_BENCH_CSV=FILE) also writes what one pass builds: bank, bar code, line
// (bench/banking/peers.sh feeds the same codes and lines to the JavaScript packages).
#include "banking/Montagem.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <vector>

namespace {

using namespace kavro::banking;
using kavro::Currency;

constexpr int TitulosPorBanco = 100;

// One title per bank and sequence number, with every field the rules of any bank read.
TgbTitulo novoTitulo(const QString& banco, int sequencia)
{
    TgbTitulo t;
    TgbContaBancaria& c = t.Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    c.SetCodigoAgencia(QString::number(1000 + sequencia % 9000));
    c.SetDigitoAgencia(QString::number(sequencia % 10));
    c.SetPostoAgencia(QStringLiteral("07"));
    c.SetNumeroConta(QString::number(10000 + sequencia * 7 % 90000));
    c.SetDigitoConta(QString::number(sequencia * 3 % 10));
    c.SetTipoContrato(QStringLiteral("12"));
    c.SetNumeroContrato(QStringLiteral("3456789"));
    c.SetDigitoContrato(QStringLiteral("1"));
    t.Cedente.SetCodigoCedente(QString::number(7654321 + sequencia));
    t.Cedente.SetDigitoCodigoCedente(QString::number(sequencia % 10));
    t.Cedente.SetCodigoConvenio(QStringLiteral("1234567"));
    t.Cedente.SetCodigoEmpresaBanco(QStringLiteral("87654321"));
    t.SetCarteira(QString::number(1 + sequencia % 19));
    t.SetNossoNumero(QString::number(100000 + sequencia * 7919));
    t.DataVencimento = QDate(2025, 1, 1).addDays(sequencia * 11 % 900);
    t.ValorDocumento = Currency::fromCents(100 + sequencia * 12345 % 99999999);
    t.SetParcela(QStringLiteral("001"));
    t.SetDataJuliana(QStringLiteral("0695"));
    t.CobrancaRegistrada = sequencia % 2;
    return t;
}

std::vector<TgbTitulo> titulosDeTodosOsBancos()
{
    std::vector<TgbTitulo> titulos;
    for (const QString& banco : CodigosBancosRegistrados())
        for (int i = 0; i < TitulosPorBanco; ++i)
            titulos.push_back(novoTitulo(banco, i));
    return titulos;
}

std::vector<TgbCobCodBar> codigosDeTodosOsBancos()
{
    std::vector<TgbCobCodBar> codigos;
    for (TgbTitulo& t : titulosDeTodosOsBancos())
        codigos.push_back(t.CodigoBarra());
    return codigos;
}

void BM_BarCodeAndLine(benchmark::State& state)
{
    auto titulos = titulosDeTodosOsBancos();
    Montagem linha;
    for (auto _ : state) {
        for (TgbTitulo& t : titulos) {
            const TgbCobCodBar codigo = t.CodigoBarra();
            linha.limpar();
            codigo.LinhaDigitavel(linha);
            benchmark::DoNotOptimize(linha.texto().data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titulos.size()));
    state.SetLabel("slips of every bank");
}
BENCHMARK(BM_BarCodeAndLine)->Unit(benchmark::kMillisecond);

void BM_BarCodeAndLineText(benchmark::State& state)
{
    auto titulos = titulosDeTodosOsBancos();
    for (auto _ : state) {
        for (TgbTitulo& t : titulos) {
            const QString codigo = t.CodigoBarra().Codigo();
            benchmark::DoNotOptimize(TgbCobCodBar(codigo).LinhaDigitavel());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(titulos.size()));
    state.SetLabel("QString code and line");
}
BENCHMARK(BM_BarCodeAndLineText)->Unit(benchmark::kMillisecond);

void BM_LineFromBarCode(benchmark::State& state)
{
    const auto codigos = codigosDeTodosOsBancos();
    Montagem linha;
    for (auto _ : state) {
        for (const TgbCobCodBar& codigo : codigos) {
            linha.limpar();
            codigo.LinhaDigitavel(linha);
            benchmark::DoNotOptimize(linha.texto().data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codigos.size()));
}
BENCHMARK(BM_LineFromBarCode)->Unit(benchmark::kMicrosecond);

void BM_LineFromBarCodeText(benchmark::State& state)
{
    QStringList codigos;
    for (const TgbCobCodBar& codigo : codigosDeTodosOsBancos())
        codigos << codigo.Codigo();
    for (auto _ : state) {
        for (const QString& codigo : codigos)
            benchmark::DoNotOptimize(TgbCobCodBar(codigo).LinhaDigitavel());
    }
    state.SetItemsProcessed(state.iterations() * codigos.size());
    state.SetLabel("QString to QString");
}
BENCHMARK(BM_LineFromBarCodeText)->Unit(benchmark::kMicrosecond);

// A QString of a line's size (47 digits, 54 as printed) made and freed alone: the floor of the
// ...Text forms, each of which gives one.
void BM_BareQString(benchmark::State& state)
{
    const auto n = static_cast<qsizetype>(state.range(0));
    for (auto _ : state) {
        QString s(n, Qt::Uninitialized);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareQString)->Arg(47)->Arg(54);

// The line checked as the JavaScript packages check it: valid or not. ...KeepCode also keeps the
// rebuilt bar code.
void validarLinhas(benchmark::State& state, bool guardarCodigo)
{
    QStringList linhas;
    for (const TgbCobCodBar& codigo : codigosDeTodosOsBancos())
        linhas << codigo.LinhaDigitavel();
    TgbCobCodBar codigo;
    for (auto _ : state) {
        for (const QString& linha : linhas) {
            const bool valida = ValidarLinhaDigitavel(linha, guardarCodigo ? &codigo : nullptr);
            benchmark::DoNotOptimize(valida);
        }
    }
    state.SetItemsProcessed(state.iterations() * linhas.size());
    state.SetLabel("formatted lines");
}

void BM_ValidateTypedLine(benchmark::State& state)
{
    validarLinhas(state, false);
}
BENCHMARK(BM_ValidateTypedLine)->Unit(benchmark::kMicrosecond);

void BM_ValidateTypedLineKeepCode(benchmark::State& state)
{
    validarLinhas(state, true);
}
BENCHMARK(BM_ValidateTypedLineKeepCode)->Unit(benchmark::kMicrosecond);

// A slip title with typical field lengths: a company beneficiary with its one-line address and its
// account, a person payer with a full address and e-mail, two instruction lines.
void preencherTituloTipico(TgbTitulo& t, int n)
{
    TgbCedente& c = t.Cedente;
    c.TipoInscricao = tiPessoaJuridica;
    c.SetNome(QStringLiteral("FRIGORÍFICO BOA CARNE LTDA"));
    c.SetRazaoSocial(QStringLiteral("FRIGORÍFICO BOA CARNE LTDA"));
    c.SetNumeroCPFCGC(QStringLiteral("12345678000195"));
    c.SetEnderecoCedente(QStringLiteral("RODOVIA BR-153, KM 12 - ZONA RURAL - ARAGUAÍNA/TO"));
    c.SetCodigoCedente(QStringLiteral("0012345"));
    c.SetDigitoCodigoCedente(QStringLiteral("6"));
    c.SetCodigoConvenio(QStringLiteral("1234567"));
    c.ContaBancaria.Banco.SetCodigo(QStringLiteral("341"));
    c.ContaBancaria.SetCodigoAgencia(QStringLiteral("1234"));
    c.ContaBancaria.SetDigitoAgencia(QStringLiteral("5"));
    c.ContaBancaria.SetNumeroConta(QStringLiteral("56789"));
    c.ContaBancaria.SetDigitoConta(QStringLiteral("0"));
    TgbPessoa& s = t.Sacado;
    s.SetNome(QStringLiteral("AÇOUGUE E MERCEARIA SÃO JOSÉ %1").arg(n));
    s.SetNumeroCPFCGC(QString::number(10000000000LL + n));
    s.Endereco.SetRua(QStringLiteral("AVENIDA DAS ACÁCIAS"));
    s.Endereco.SetNumero(QString::number(100 + n % 900));
    s.Endereco.SetComplemento(QStringLiteral("LOJA 2"));
    s.Endereco.SetBairro(QStringLiteral("CENTRO"));
    s.Endereco.SetCidade(QStringLiteral("GOIÂNIA"));
    s.Endereco.SetEstado(QStringLiteral("GO"));
    s.Endereco.SetCEP(QStringLiteral("74000000"));
    s.Endereco.SetEMail(QStringLiteral("compras%1@acougue.com.br").arg(n));
    t.SetNossoNumero(QString::number(10000000 + n));
    t.SetSeuNumero(QStringLiteral("NF%1").arg(100000 + n));
    t.SetNumeroDocumento(QStringLiteral("%1/01").arg(100000 + n));
    t.SetCarteira(QStringLiteral("109"));
    t.SetParcela(QStringLiteral("001"));
    t.SetInstrucoes({QStringLiteral("APÓS O VENCIMENTO COBRAR MULTA DE 2%"),
                     QStringLiteral("JUROS DE 0,033% AO DIA. NÃO RECEBER APÓS 30 DIAS")});
    t.EspecieDocumento = edDuplicataMercantil;
    t.DataDocumento = QDate(2025, 3, 1);
    t.DataProcessamento = QDate(2025, 3, 1);
    t.DataVencimento = QDate(2025, 3, 31).addDays(n % 60);
    t.ValorDocumento = Currency::fromCents(15000 + n);
}

std::size_t heapEmUso()
{
    return mallinfo2().uordblks;
}

// Titles made one by one, each with its own texts: the worst case of one title alone.
// Titles of one batch, copied from one model (Add) and given their own values: the parties they
// share keep one block of texts, as when a batch is filled from one beneficiary.
void BM_MemoryPerTitle(benchmark::State& state)
{
    constexpr int N = 20000;
    double sozinho = 0, lote = 0;
    for (auto _ : state) {
        {
            TgbTituloList lista;
            lista.Reserve(N);
            const std::size_t reservado = heapEmUso();
            for (int i = 0; i < N; ++i) {
                TgbTitulo t;
                preencherTituloTipico(t, i);
                lista.Insert(i, std::move(t));
            }
            sozinho = static_cast<double>(heapEmUso() - reservado) / N + sizeof(TgbTitulo);
        }
        {
            TgbTitulo modelo;
            preencherTituloTipico(modelo, 0);
            TgbTituloList lista;
            lista.Reserve(N);
            const std::size_t reservado = heapEmUso();
            for (int i = 0; i < N; ++i) {
                TgbTitulo& t = lista.GetItem(lista.Add(modelo));
                t.SetNossoNumero(QString::number(10000000 + i));
                t.SetSeuNumero(QStringLiteral("NF%1").arg(100000 + i));
                t.SetNumeroDocumento(QStringLiteral("%1/01").arg(100000 + i));
                t.Sacado.SetNome(QStringLiteral("AÇOUGUE E MERCEARIA SÃO JOSÉ %1").arg(i));
                t.Sacado.SetNumeroCPFCGC(QString::number(10000000000LL + i));
                t.Sacado.Endereco.SetNumero(QString::number(100 + i % 900));
                t.Sacado.Endereco.SetEMail(QStringLiteral("compras%1@acougue.com.br").arg(i));
                t.DataVencimento = QDate(2025, 3, 31).addDays(i % 60);
                t.ValorDocumento = Currency::fromCents(15000 + i);
            }
            lote = static_cast<double>(heapEmUso() - reservado) / N + sizeof(TgbTitulo);
        }
    }
    state.counters["bytes_title_alone"] = sozinho;
    state.counters["bytes_title_in_batch"] = lote;
    state.counters["sizeof_TgbTitulo"] = sizeof(TgbTitulo);
    state.SetLabel("typical field lengths; heap bytes as malloc counts them, plus the object");
}
BENCHMARK(BM_MemoryPerTitle)->Iterations(1)->Unit(benchmark::kMillisecond);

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
    for (TgbTitulo& t : titulosDeTodosOsBancos()) {
        const TgbCobCodBar codigo = t.CodigoBarra();
        out << t.Cedente.ContaBancaria.Banco.Codigo() << ',' << codigo.Codigo() << ',' << codigo.LinhaDigitavel() << '\n';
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
