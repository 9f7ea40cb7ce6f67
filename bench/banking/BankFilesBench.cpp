// Bank files of 100,000 titles, made at run time:
//   BM_ReadReturnCnab400     a return of bank 341 (CNAB 400), read by LerRetorno from its file
//   BM_ReadReturnCnab240     a return of bank 104 (CNAB 240, a T and a U segment a title)
//   BM_WriteRemittance/...   a remittance of 341 (CNAB 400) and of 104 (CNAB 240, CNAB 400) written
// Counters: the heap the titles read hold, and the process's peak resident memory (run one benchmark
// at a time, --benchmark_filter, for a peak of its own).
// KAVRO_BANKING_BENCH_REMESSAS=DIR keeps each remittance written in DIR (remessa-BANK-LAYOUT.rem), to
// compare the bytes of two builds with cmp.
#include "banking/gbCobranca.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>

namespace {

using namespace kavro::banking;
using kavro::Currency;

// Sizes the files, the count lerRetorno expects back and the items reported. The CNAB 400 line
// number i + 2 has six digits, so it fits only up to 999,998 titles.
constexpr int Titulos = 100000;

// Overwrites bytes in place, with `de` counted from 1 as bank layouts count columns. The line
// keeps its length only while the text ends inside it: at 77, "341BANCO ITAU S.A.100325" fills
// columns 77 to 100.
void em(QByteArray& linha, int de, const char* texto)
{
    linha.replace(de - 1, static_cast<qsizetype>(qstrlen(texto)), texto);
}

// Pads but does not cut: numero(2, 6) gives "000002", while a value wider than `digitos` keeps all
// its digits and, through em, would run over the next field.
QByteArray numero(qint64 valor, int digitos)
{
    return QByteArray::number(valor).rightJustified(digitos, '0');
}

// Each record starts as 400 spaces and only the fields wanted are stamped on it, so whatever is
// not set stays blank.
QByteArray retornoCnab400()
{
    QByteArray r;
    // 100,002 records (header, titles, trailer) of 400 bytes plus CR LF: 40,200,804 bytes taken at
    // once, so the appends below do not reallocate.
    r.reserve(static_cast<qsizetype>(Titulos + 2) * 402);
    QByteArray header(400, ' ');
    em(header, 1, "02RETORNO01COBRANCA");
    em(header, 47, "FRIGORIFICO SAO JOAO LTDA");
    em(header, 77, "341BANCO ITAU S.A.100325");
    em(header, 109, "00007");
    r += header + "\r\n";
    for (int i = 0; i < Titulos; ++i) {
        QByteArray d(400, ' ');
        em(d, 1, "10212345678000195005700123457");
        em(d, 38, ("NF" + numero(i, 8)).constData());
        em(d, 63, numero(10000000 + i, 8).constData());
        em(d, 83, "109");
        // One title in ten gets code 09 and, further down, a blank date at column 296; the other
        // 90,000 get 06 and a date. The two tests on i must stay the same for code and date to
        // agree.
        em(d, 109, i % 10 == 0 ? "09" : "06");
        em(d, 153, numero(10000 + i, 13).constData());
        em(d, 174, "01");
        for (const int de : {176, 215, 228, 241, 267, 280})
            em(d, de, "0000000000000");
        em(d, 296, i % 10 == 0 ? "      " : "110325");
        em(d, 325, ("COMPRADOR " + numero(i, 6)).constData());
        em(d, 395, numero(i + 2, 6).constData());
        r += d + "\r\n";
    }
    QByteArray trailer(400, ' ');
    em(trailer, 1, "9");
    r += trailer + "\r\n";
    return r;
}

// Same method as retornoCnab400 with 240-byte records, but two lines a title and a batch header
// and trailer inside the file's own: 200,004 lines of 242 bytes.
QByteArray retornoCnab240()
{
    QByteArray r;
    r.reserve(static_cast<qsizetype>(2 * Titulos + 4) * 242);
    QByteArray header(240, ' ');
    em(header, 1, "10400000");
    em(header, 18, "212345678000195");
    em(header, 53, "0005730000000123457");
    em(header, 73, "FRIGORIFICO SAO JOAO LTDA");
    em(header, 143, "2");
    QByteArray lote(240, ' ');
    em(lote, 1, "10400011T01");
    em(lote, 184, "0000000710032025");
    r += header + "\r\n" + lote + "\r\n";
    for (int i = 0; i < Titulos; ++i) {
        QByteArray t(240, ' ');
        // The segment letter stands in column 14, here and in the U line. The U line carries no
        // title number, so the two must stay adjacent, T first.
        em(t, 1, "1040001300001T 06");
        em(t, 47, numero(1400000000 + i, 10).constData());
        em(t, 59, numero(i, 11).constData());
        em(t, 74, "10042025");
        em(t, 82, numero(10000 + i, 15).constData());
        em(t, 133, "1");
        em(t, 134, numero(12345678909LL, 15).constData());
        em(t, 149, ("COMPRADOR " + numero(i, 6)).constData());
        em(t, 199, "000000000000150");
        QByteArray u(240, ' ');
        em(u, 1, "1040001300002U ");
        for (const int de : {18, 33, 48, 63, 108, 123})
            em(u, de, "000000000000000");
        em(u, 146, "11042025");
        r += t + "\r\n" + u + "\r\n";
    }
    QByteArray trailerLote(240, ' ');
    em(trailerLote, 1, "10400015");
    QByteArray trailer(240, ' ');
    em(trailer, 1, "10499999");
    r += trailerLote + "\r\n" + trailer + "\r\n";
    return r;
}

double megabytes(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// A high-water mark of the whole process that does not fall when memory is freed, so it also
// includes the file contents built in memory before the reading.
double picoResidenteMb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Writes the contents to disk once, times repeated reads, then reads once more to weigh the heap.
// The times come from SetIterationTime, so a benchmark calling this must be registered with
// UseManualTime.
void lerRetorno(benchmark::State& state, const QByteArray& conteudo, int titulosEsperados)
{
    // Removes the directory and the file when it goes out of scope, so it has to outlive the reads
    // below.
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("retorno.ret"));
    {
        // The inner block closes the file before the first read; until then the end of the
        // contents could still sit in QFile's buffer.
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size()) {
            state.SkipWithError("cannot write the return file");
            return;
        }
    }
    // Timed: LerRetorno alone (reading the file included), not the freeing of the titles read.
    for (auto _ : state) {
        // A new batch each pass, so the count checked below is of this read alone. It is destroyed
        // after the time is set, which keeps the freeing out.
        TgbCobranca lote;
        lote.NomeArquivo = caminho;
        const auto inicio = std::chrono::steady_clock::now();
        const bool lido = lote.LerRetorno();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
        if (!lido || lote.Titulos.Count() != titulosEsperados) {
            state.SkipWithError("the return was not read whole");
            return;
        }
    }
    // The heap the titles read hold, measured apart (counting the heap walks it).
    TgbCobranca lote;
    lote.NomeArquivo = caminho;
    // Taken once the file name is set, so the difference leaves the name out; `lote` must still be
    // alive at the second count, or the titles would already be freed.
    const std::size_t antes = mallinfo2().uordblks;
    lote.LerRetorno();
    const double heap = megabytes(mallinfo2().uordblks - antes);
    state.SetItemsProcessed(state.iterations() * titulosEsperados);
    state.counters["file_MB"] = megabytes(static_cast<std::size_t>(conteudo.size()));
    state.counters["titles_heap_MB"] = heap;
    state.counters["peak_rss_MB"] = picoResidenteMb();
}

void BM_ReadReturnCnab400(benchmark::State& state)
{
    // The contents are built before the timed loop, again on each call the library makes while it
    // looks for enough iterations to fill the minimum time.
    lerRetorno(state, retornoCnab400(), Titulos);
}
BENCHMARK(BM_ReadReturnCnab400)->Unit(benchmark::kMillisecond)->MinTime(2)->UseManualTime();

void BM_ReadReturnCnab240(benchmark::State& state)
{
    lerRetorno(state, retornoCnab240(), Titulos);
}
BENCHMARK(BM_ReadReturnCnab240)->Unit(benchmark::kMillisecond)->MinTime(2)->UseManualTime();

// 100,000 titles of one beneficiary, each with its own number, payer and amount.
TgbCobranca loteRemessa(const char* banco, TLayoutArquivo layout, const QString& arquivo)
{
    TgbCobranca lote;
    lote.NomeArquivo = arquivo;
    lote.LayoutArquivo = layout;
    // File number and date are fixed rather than taken from the clock, so that two builds can
    // write the same bytes for cmp.
    lote.NumeroArquivo = 7;
    lote.DataArquivo = QDateTime(QDate(2025, 3, 10), QTime(10, 15));
    lote.Titulos.Reserve(Titulos);
    // Holds what all titles share; `c` refers into it, so the account and beneficiary set below
    // reach each title through the copy that Add makes.
    TgbTitulo modelo;
    TgbCedente& c = modelo.Cedente;
    c.TipoInscricao = tiPessoaJuridica;
    c.SetNumeroCPFCGC("12345678000195");
    c.SetNome(QStringLiteral("Frigorífico São João Ltda"));
    c.SetCodigoCedente("1234567");
    c.ContaBancaria.Banco.SetCodigo(banco);
    c.ContaBancaria.SetCodigoAgencia("0057");
    c.ContaBancaria.SetDigitoAgencia("3");
    c.ContaBancaria.SetNumeroConta("12345");
    c.ContaBancaria.SetDigitoConta("7");
    modelo.SetCarteira("109");
    modelo.EspecieDocumento = edDuplicataMercantil;
    modelo.DataDocumento = QDate(2025, 3, 10);
    modelo.Sacado.Endereco.SetRua(QStringLiteral("Rua das Acácias"));
    modelo.Sacado.Endereco.SetBairro("Centro");
    modelo.Sacado.Endereco.SetCidade(QStringLiteral("Goiânia"));
    modelo.Sacado.Endereco.SetEstado("GO");
    modelo.Sacado.Endereco.SetCEP("74000100");
    for (int i = 0; i < Titulos; ++i) {
        // Add gives the index of the new copy. The reference is used only until the next Add, so
        // it would hold even if the list had to grow.
        TgbTitulo& t = lote.Titulos[lote.Titulos.Add(modelo)];
        t.SetNossoNumero(QString::number(10000000 + i));
        t.SetSeuNumero(QStringLiteral("NF%1").arg(i));
        t.SetNumeroDocumento(QStringLiteral("%1/01").arg(i));
        // Due dates repeat every 60 titles, from 10 April 2025 to 8 June 2025; the amounts below
        // do not repeat, running from 100.00 to 1,099.99.
        t.DataVencimento = QDate(2025, 4, 10).addDays(i % 60);
        t.ValorDocumento = Currency::fromCents(10000 + i);
        t.Sacado.SetNome(QStringLiteral("COMPRADOR %1").arg(i));
        // LL keeps the sum in 64 bits: the eleven-digit base does not fit an int.
        t.Sacado.SetNumeroCPFCGC(QString::number(10000000000LL + i));
        t.Sacado.Endereco.SetNumero(QString::number(i % 1000));
    }
    return lote;
}

// The batch is filled once before the loop, so what is timed is GerarRemessa alone, writing over
// the same file each pass.
void BM_WriteRemittance(benchmark::State& state, const char* banco, TLayoutArquivo layout)
{
    QTemporaryDir pasta;
    TgbCobranca lote = loteRemessa(banco, layout, pasta.filePath(QStringLiteral("remessa.rem")));
    for (auto _ : state) {
        if (!lote.GerarRemessa()) {
            state.SkipWithError("no remittance written");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Titulos);
    state.counters["file_MB"] = megabytes(static_cast<std::size_t>(QFile(lote.NomeArquivo).size()));
    const QString guardar = qEnvironmentVariable("KAVRO_BANKING_BENCH_REMESSAS");
    if (!guardar.isEmpty()) {
        const QString copia = QStringLiteral("%1/remessa-%2-%3.rem")
                                  .arg(guardar, QLatin1String(banco), layout == laCNAB240 ? QStringLiteral("240") : QStringLiteral("400"));
        // QFile::copy refuses to overwrite, so a copy left by an earlier run or an earlier call of
        // this benchmark has to go first. The layout in the name keeps the two files of bank 104
        // apart: remessa-104-240.rem and remessa-104-400.rem.
        QFile::remove(copia);
        if (!QFile::copy(lote.NomeArquivo, copia))
            state.SkipWithError("cannot keep the remittance");
    }
    state.counters["peak_rss_MB"] = picoResidenteMb();
}
BENCHMARK_CAPTURE(BM_WriteRemittance, Itau341Cnab400, "341", laCNAB400)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_WriteRemittance, Caixa104Cnab240, "104", laCNAB240)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(BM_WriteRemittance, Caixa104Cnab400, "104", laCNAB400)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
