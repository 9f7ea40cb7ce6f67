// 1,000 NF-e of three items each sent in 20 batches of 50 through the tax-authority simulator, the
// waits at zero: for each NF-e its TX2, P, the receipt number, the XML from the component's folder and
// A with its protocol. Each iteration on a fresh database.
//
//   kavro_envio_nfe_bench        SQLite (and PostgreSQL when KAVRO_TEST_DB is set)
//
// Target on SQLite: under 20 s for the 1,000 NF-e.
#include "BancoEnvioBench.h"
#include "BancosBench.h"
#include "NotasEnvioBench.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/componente/RotaNFeComponente.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Clock.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>
#include <memory>

using namespace kavro;

namespace {

using bench::criaNotasEnvioBench;
using bench::kLoteEnvioBench;
using bench::kNotasEnvioBench;

void BM_EnvioNFeSimulador(benchmark::State& state, db::Backend backend)
{
    kavro::setWorkstationPause([](int) {});
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = bench::abreBancoEnvioBench(backend);
        criaNotasEnvioBench(banco->db());
        edoc::simulador::RegistroSefaz::global().limpa();
        QTemporaryDir xmls;
        auto spd = edoc::simulador::criaSpdNFeSimulado(bench::parametrosSimuladorBench());
        spd->configuracao().DiretorioXml = xmls.path();
        edoc::ContextoEnvioNFe c;
        c.spdNFe = spd.get();
        c.gerarTX2 = [](edoc::TNFe& n) { edoc::gerarTX2NFe(n, edoc::ParametrosTX2NFe{}); };
        edoc::RotaNFeComponente envio(c);
        db::Query selecao(banco->db());
        selecao.sql() << edoc::sqlNFeSelecionada();
        edoc::preparaNFeSelecionada(selecao);
        state.ResumeTiming();

        bench::enviaEmLotesBench(selecao, [&](db::Query& q) { envio.enviarLoteNFe(q); });

        state.PauseTiming();
        if (bench::autorizadasEnvioBench(banco->db(), "NUMERO_PROTOCOLO IS NOT NULL AND NUMERO_RECIBO IS NOT NULL AND ARQUIVO_NFE IS NOT NULL AND ARQUIVO_TX2 IS NOT NULL") != kNotasEnvioBench)
            state.SkipWithError("not every NF-e was authorised with its protocol, receipt, XML and TX2");
        bench::fechaBancoEnvioBench(banco);
        state.ResumeTiming();
    }
    state.counters["nfe"] = benchmark::Counter(double(kNotasEnvioBench) * double(state.iterations()), benchmark::Counter::kIsRate);
    kavro::setWorkstationPause({});
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(argc, argv, [](const std::string& nome, db::Backend backend) {
        benchmark::RegisterBenchmark(("BM_EnvioNFeSimulador/" + nome).c_str(), BM_EnvioNFeSimulador, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    });
}
