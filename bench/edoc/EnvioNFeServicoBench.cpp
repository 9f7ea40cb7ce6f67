// 1,000 NF-e of three items each sent in 20 batches of 50 through the fiscal-document service's face on
// 127.0.0.1: for each NF-e its TX2, P, the batch posted and consulted by its number, and A with its
// protocol and the XML of its line, in one unit. Each iteration on a fresh database.
//
//   kavro_envio_nfe_servico_bench        SQLite (and PostgreSQL when KAVRO_TEST_DB is set)
//
// Target on SQLite: under 30 s for the 1,000 NF-e.
#include "BancoEnvioBench.h"
#include "BancosBench.h"
#include "NotasEnvioBench.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/DocumentoNFe.h"
#include "FakeEdocServiceNFe.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/rotas/servico/RotaNFeServico.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

#include <memory>

using namespace kavro;

namespace {

using bench::criaNotasEnvioBench;
using bench::kLoteEnvioBench;
using bench::kNotasEnvioBench;

void BM_EnvioNFeServico(benchmark::State& state, db::Backend backend)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = bench::abreBancoEnvioBench(backend);
        criaNotasEnvioBench(banco->db());
        test::FakeEdocServiceNFe face;
        face.defineCredenciais(QStringLiteral("11222333000181"), QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Bench#1"));
        edoc::ConexaoServicoEdoc conexao;
        conexao.configura({QStringLiteral("http://127.0.0.1"), QString::number(face.porta()), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                           QStringLiteral("Bench#1"), QStringLiteral("|"), QStringLiteral("11222333000181")});
        edoc::ContextoEnvioNFeServico c;
        c.servico = &conexao;
        c.gerarTX2 = [](edoc::TNFe& n) { edoc::gerarTX2NFe(n, edoc::parametrosTX2NFeServico(QStringLiteral("H"), {}, {})); };
        edoc::RotaNFeServico envio(c);
        db::Query selecao(banco->db());
        selecao.sql() << edoc::sqlNFeSelecionada();
        edoc::preparaNFeSelecionada(selecao);
        state.ResumeTiming();

        bench::enviaEmLotesBench(selecao, [&](db::Query& q) { envio.enviarLoteNFe(q); });

        state.PauseTiming();
        if (bench::autorizadasEnvioBench(banco->db(), "NUMERO_PROTOCOLO IS NOT NULL AND ARQUIVO_NFE LIKE '<nfeProc%' AND ARQUIVO_TX2 IS NOT NULL") != kNotasEnvioBench)
            state.SkipWithError("not every NF-e was authorised with its protocol, XML and TX2");
        bench::fechaBancoEnvioBench(banco);
        state.ResumeTiming();
    }
    state.counters["nfe"] = benchmark::Counter(double(kNotasEnvioBench) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(argc, argv, [](const std::string& nome, db::Backend backend) {
        benchmark::RegisterBenchmark(("BM_EnvioNFeServico/" + nome).c_str(), BM_EnvioNFeServico, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    });
}
