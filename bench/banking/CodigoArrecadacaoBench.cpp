// Collection codes (accounts and taxes): 1,000,000 conversions with their checks, half code -> line
// of four blocks, half line -> code (target: under 1 s).
#include "banking/CodigoArrecadacao.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace kavro::banking;

// Valid codes of both moduli, amounts and dates varied.
std::vector<QString> codigosArrecadacao(int quantidade)
{
    std::vector<QString> codigos;
    codigos.reserve(static_cast<std::size_t>(quantidade));
    for (int i = 0; i < quantidade; ++i) {
        // Runs 6, 7, 8, 9 in turn while the digit before it runs 1 to 9, so all 36 pairs come up
        // within the 1,000 codes.
        const QString identificador = QString::number(6 + i % 4);
        QString semDigito = QStringLiteral("8%1%2%3%4%5")
                                .arg(1 + i % 9)
                                .arg(identificador)
                                .arg(i % 100000000000LL, 11, 10, QLatin1Char('0'))
                                .arg(QStringLiteral("0138"))
                                .arg(QStringLiteral("2026%1%2123456789012345678")
                                         .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                         .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        semDigito.truncate(43);
        // The general digit belongs at index 3, so a 0 holds its place and DigitoGeralArrecadacao
        // gets all 44 digits. For i = 0 the code starts 816, then the digit, then eleven zeros.
        QString codigo = semDigito.left(3) + u'0' + semDigito.mid(3);
        codigo[3] = QChar(u'0' + DigitoGeralArrecadacao(codigo));
        codigos.push_back(codigo);
    }
    return codigos;
}

void BM_CollectionCodeRoundTrip(benchmark::State& state)
{
    const auto codigos = codigosArrecadacao(1000);
    // The loop below dereferences the line without testing it, so the samples are checked first;
    // after SkipWithError the timed loop does not run.
    for (const QString& c : codigos)
        if (!CodigoArrecadacaoValido(c))
            state.SkipWithError("an invalid sample code");
    for (auto _ : state) {
        int validos = 0;
        for (int vez = 0; vez < 500; ++vez)
            for (const QString& c : codigos) {
                const auto blocos = LinhaDoCodigoArrecadacao(c);
                const auto volta = CodigoDaLinhaArrecadacao((*blocos)[0] + (*blocos)[1] + (*blocos)[2] + (*blocos)[3]);
                validos += volta.has_value();
            }
        benchmark::DoNotOptimize(validos);
    }
    // 1,000 codes x 500 rounds x 2 directions; change it together with those numbers. The single
    // iteration makes the time reported that of the whole million.
    state.counters["conversions"] = 1000000;
}
BENCHMARK(BM_CollectionCodeRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
