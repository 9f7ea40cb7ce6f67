// The bank pages' set-up of the modality form, model only: configuraAbasBanco over every paying bank
// x release form x row state (insert, edit, browse) x FGTS flag (target: the whole sweep under 50 ms;
// one run under 0.1 ms).
//
//   kavro_abas_banco_bench
#include "payables/AbasBancoModalidade.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace kavro::payables;

namespace {

// Times the rules that set up the bank pages, with an in-memory row in place of the form.
// LinhaBench keeps the row's columns in a map; varre writes bank, release form and FGTS flag into
// it, sets the state and calls configuraAbasBanco for each combination. One model and one row
// serve all runs, so a column written through grava stays for the next run unless varre sets it
// again.
class LinhaBench : public LinhaAbasBanco {
public:
    // Set directly by the sweep; the single-run benchmark leaves it at editing.
    EstadoLinhaAba e = EstadoLinhaAba::Edicao;
    std::map<QString, QVariant> linha;
    EstadoLinhaAba estado() const override { return e; }
    // A column never written answers an invalid QVariant, so the rules see it as null.
    QVariant campo(const QString& c) const override
    {
        const auto i = linha.find(c);
        return i == linha.end() ? QVariant() : i->second;
    }
    void grava(const QString& c, const QVariant& v) override { linha[c] = v; }
    QVariant campoTitulo(const QString&) const override { return {}; }
    // Every lookup succeeds with a default-built company, so no run takes the path of a company
    // not found.
    std::optional<Empresa> empresaLocal(const QVariant&) override { return Empresa{}; }
};

const QStringList kBancos = {"1", "33", "41", "237", "237P", "341", "356", "399", "409", "422", "637", "745", "756"};
const QStringList kCodigos = {"", "01", "02", "03", "04", "05", "06", "07", "08", "10", "11", "13", "16", "17", "18", "19", "20", "21", "22", "23",
                              "24", "25", "26", "27", "28", "30", "31", "34", "35", "41", "43", "44", "45", "47", "50", "60", "70", "071",
                              "072", "073", "081", "083", "CC", "DOC", "TED", "CHQ", "CAB", "COB"};

// One run of every case; answers the number of runs.
int varre(ModeloAbasBanco& m, LinhaBench& l)
{
    int runs = 0;
    for (const QString& banco : kBancos) {
        // 237P is a marker of this list only: the row receives bank 237, and the layout name
        // PAGFOR tells the case apart from plain 237.
        const bool pagfor = banco == QLatin1String("237P");
        l.linha[QStringLiteral("CODIGO_BANCO_MODALIDADE")] = pagfor ? QStringLiteral("237") : banco;
        for (const QString& codigo : kCodigos)
            for (EstadoLinhaAba e : {EstadoLinhaAba::Insercao, EstadoLinhaAba::Edicao, EstadoLinhaAba::Consulta})
                for (int fgts : {0, 1}) {
                    l.e = e;
                    l.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = codigo;
                    l.linha[QStringLiteral("PAGAMENTO_FGTS")] = fgts;
                    // Emptied before each run so that entries from earlier runs cannot pile up
                    // over the sweep.
                    m.chamadas.clear();
                    m.configuraAbasBanco(l, pagfor ? QStringLiteral("PAGFOR") : QStringLiteral("CNAB 240"));
                    ++runs;
                }
    }
    // With 13 banks, 48 codes, 3 states and 2 flags this is 3,744.
    return runs;
}

void BM_BankPagesSweep(benchmark::State& state)
{
    ModeloAbasBanco m;
    LinhaBench l;
    int runs = 0;
    for (auto _ : state)
        runs = varre(m, l);
    state.counters["runs"] = runs;
    // The rate of runs, inverted, gives seconds per run: 3,744 runs in 37.44 ms come out as
    // 0.00001 s, which is 10 microseconds.
    state.counters["per_run_us"] = benchmark::Counter(double(runs) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BankPagesSweep)->Unit(benchmark::kMillisecond);

// One fixed case, bank 341 with form 16 in the editing state, an empty layout name and no FGTS
// column in the row.
void BM_BankPagesOneRun(benchmark::State& state)
{
    ModeloAbasBanco m;
    LinhaBench l;
    l.linha[QStringLiteral("CODIGO_BANCO_MODALIDADE")] = QStringLiteral("341");
    l.linha[QStringLiteral("MODALIDADE_PAGAMENTO")] = QStringLiteral("16");
    for (auto _ : state)
        m.configuraAbasBanco(l, {});
}
BENCHMARK(BM_BankPagesOneRun)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
