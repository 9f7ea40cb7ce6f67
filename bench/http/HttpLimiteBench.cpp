// The memory a reply costs when it passes the bound: a reply of the default bound plus a megabyte,
// streamed by a local server in a child process (so that only the client's memory is counted), ends in
// the client's error; the client's peak resident memory over the call, beside the bound. The reply
// comes as it is (binary) or compressed by the server (text, which the client inflates).
#include "FakeRespostaGrande.h"
#include "platform/http/HttpClient.h"

#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kMb = 1024.0 * 1024.0;

// The local server in a child process that ends with this one.
class ServidorEmOutroProcesso {
public:
    ServidorEmOutroProcesso()
    {
        int canal[2];
        if (pipe(canal) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(canal[0]);
            kavro::test::FakeRespostaGrande servidor;
            const int porta = servidor.porta();
            if (write(canal[1], &porta, sizeof porta) != sizeof porta)
                _exit(1);
            close(canal[1]);
            for (;;)
                pause();
        }
        close(canal[1]);
        if (read(canal[0], &porta_, sizeof porta_) != sizeof porta_)
            porta_ = 0;
        close(canal[0]);
    }
    ~ServidorEmOutroProcesso()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(porta_); }
    bool pronto() const { return pid_ > 0 && porta_ > 0; }

private:
    pid_t pid_ = -1;
    int porta_ = 0;
};

// A field of /proc/self/status in MB: "VmHWM:" the peak resident memory, "VmRSS:" what is resident now.
double statusMb(const char* campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray nome(campo);
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith(nome))
            return linha.mid(nome.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
// The peak set back to what is resident now.
void zeraPico()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_ReplyJustOverTheBound(benchmark::State& state)
{
    const bool comprimida = state.range(0) == 1;
    ServidorEmOutroProcesso servidor;
    if (!servidor.pronto()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    kavro::http::Request req;
    const qint64 limite = kavro::http::limiteResposta(req);
    req.url = servidor.url() + QStringLiteral("/fluxo?bytes=%1%2").arg(limite + qint64(kMb)).arg(comprimida ? "" : "&binario=1");
    req.timeoutMs = 60000;
    kavro::http::Request primeiro;   // libcurl set up before the count
    primeiro.url = servidor.url() + QStringLiteral("/fluxo?bytes=10");
    kavro::http::send(primeiro);
    int erros = 0;
    double crescimento = 0;
    for (auto _ : state) {
        zeraPico();
        const double antes = statusMb("VmRSS:");
        try {
            kavro::http::send(req);
        } catch (const kavro::http::HttpError& e) {
            erros += e.kind() == kavro::http::HttpError::Kind::TooLarge;
        }
        crescimento = std::max(crescimento, statusMb("VmHWM:") - antes);
    }
    state.counters["bound_MB"] = double(limite) / kMb;
    state.counters["reply_MB"] = double(limite) / kMb + 1;
    state.counters["peak_growth_MB"] = crescimento;
    state.counters["too_large"] = benchmark::Counter(double(erros), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReplyJustOverTheBound)->ArgName("compressed")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
