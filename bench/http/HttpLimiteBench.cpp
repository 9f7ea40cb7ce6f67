// The memory a reply costs when it passes the bound: a reply of the default bound plus a megabyte,
// streamed by a local server, ends in the client's error; the process's peak resident memory before
// and after, beside the bound.
#include "FakeRespostaGrande.h"
#include "platform/http/HttpClient.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr double kMb = 1024.0 * 1024.0;

double picoResidenteMb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;   // kilobytes on Linux
}

void BM_ReplyJustOverTheBound(benchmark::State& state)
{
    kavro::test::FakeRespostaGrande servidor;
    kavro::http::Request req;
    const qint64 limite = kavro::http::limiteResposta(req);
    req.url = servidor.url() + QStringLiteral("/fluxo?bytes=%1").arg(limite + qint64(kMb));
    req.timeoutMs = 60000;
    const double antes = picoResidenteMb();
    int erros = 0;
    for (auto _ : state) {
        try {
            kavro::http::send(req);
        } catch (const kavro::http::HttpError& e) {
            erros += e.kind() == kavro::http::HttpError::Kind::TooLarge;
        }
    }
    state.counters["bound_MB"] = double(limite) / kMb;
    state.counters["reply_MB"] = double(limite) / kMb + 1;
    state.counters["peak_rss_MB"] = picoResidenteMb();
    state.counters["peak_growth_MB"] = picoResidenteMb() - antes;
    state.counters["too_large"] = benchmark::Counter(double(erros), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReplyJustOverTheBound)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
