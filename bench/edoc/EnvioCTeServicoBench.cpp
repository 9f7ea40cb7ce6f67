// 200 CT-e sent in 4 batches of 50 (layout "3.00") through the fiscal-document service's face on
// 127.0.0.1, each batch then registered with the insurer's fake service: for each CT-e its emission
// form, P, its document with the e-mail line, the batch with its header posted and consulted by its
// number, A with its protocol and the XML of its line; then each registration over HTTP recorded on its
// insurance rows. Each iteration on a fresh database.
//
//   kavro_envio_cte_servico_bench        SQLite (and PostgreSQL when KAVRO_TEST_DB is set)
//
// Target on SQLite: under 10 s for the 200 CT-e.
#include "BancoEnvioBench.h"
#include "BancosBench.h"
#include "ConhecimentosEnvioBench.h"
#include "FakeEdocServiceCTe.h"
#include "FakeSeguradoraAverbacao.h"
#include "ScopedSettings.h"

#include "integrations/AverbacaoCTe.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/rotas/servico/EnvioCTeServico.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/db/Field.h"

#include <memory>

using namespace kavro;

namespace {

using bench::kConhecimentosBench;

constexpr int kLoteCTeServicoBench = 50;

void BM_EnvioCTeServico(benchmark::State& state, db::Backend backend)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = bench::abreBancoEnvioBench(backend);
        bench::criaConhecimentosBench(banco->db());
        bench::executaSqlBench(banco->db(), "UPDATE KAVRO_FIS.SEGURADORA SET CODIGO_ATM = '00150', USUARIO_WEB_SERVICE = 'transp',"
                                            " SENHA_WEB_SERVICE = 'segredo' WHERE ID_SEGURADORA = 1");
        test::ScopedSettings configuracao;
        test::FakeSeguradora seguradora;
        configuracao.set(QStringLiteral("averbacao/endereco"), seguradora.url() + QStringLiteral("/"));
        test::FakeEdocServiceCTe face;
        face.defineCredenciais(QStringLiteral("11222333000181"), QStringLiteral("FRIGO"), QStringLiteral("edoc"), QStringLiteral("Bench#2"));
        edoc::ConexaoServicoEdoc conexao;
        conexao.configura({QStringLiteral("http://127.0.0.1"), QString::number(face.porta()), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                           QStringLiteral("Bench#2"), QStringLiteral("|"), QStringLiteral("11222333000181")});
        db::Query selecao(banco->db());
        selecao.sql() << edoc::sqlCTeSelecionado();

        edoc::ContextoAverbacaoCTe a;
        a.reabrirSelecao = [&] {
            selecao.close();
            selecao.open();
            return &selecao;
        };
        edoc::AverbacaoCTe averbacao(a);
        edoc::ContextoEnvioCTeServico c;
        c.servico = &conexao;
        c.versaoLayout = QStringLiteral("3.00");
        c.aba.cte = true;
        c.gerarTX2 = [](edoc::TCTe& cte) {
            bench::documentoEnvioCTeBench(cte);
            edoc::incluirEmailDestinatarioCTe(cte.id_cte, cte.CTe);
        };
        c.averbar = [&](db::Query& s) { averbacao.averbarSeguroCTe(s); };
        edoc::EnvioCTeServico envio(c);
        state.ResumeTiming();

        for (int inicio = 1; inicio <= kConhecimentosBench; inicio += kLoteCTeServicoBench) {
            QVariantList ids;
            for (int i = inicio; i < inicio + kLoteCTeServicoBench; ++i)
                ids << i;
            edoc::limpaSelecaoEdoc();
            edoc::insereSelecaoEdoc(ids);
            selecao.close();
            selecao.open();
            envio.enviarCTe(selecao, {});
        }

        state.PauseTiming();
        const auto conta = [&](const char* sql) { return bench::contaEnvioCTeBench(banco->db(), sql); };
        if (face.lotesCTe().size() != size_t(kConhecimentosBench / kLoteCTeServicoBench))
            state.SkipWithError("the CT-e did not go in batches of 50");
        else if (conta("SELECT COUNT(*) FROM KAVRO_FIS.CTE WHERE SITUACAO = 'A' AND NUMERO_PROTOCOLO IS NOT NULL AND ARQUIVO_CTE LIKE '<cteProc%'")
                 != kConhecimentosBench)
            state.SkipWithError("not every CT-e was authorised with its protocol and XML");
        else if (conta("SELECT COUNT(*) FROM KAVRO_FIS.CTE_SEGURO WHERE SITUACAO_AVERBACAO = 'A'") != kConhecimentosBench)
            state.SkipWithError("not every registration was recorded");
        selecao.close();
        bench::fechaBancoEnvioBench(banco);
        state.ResumeTiming();
    }
    state.counters["cte"] = benchmark::Counter(double(kConhecimentosBench) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::executaBenchmarksPorBanco(argc, argv, [](const std::string& nome, db::Backend backend) {
        benchmark::RegisterBenchmark(("BM_EnvioCTeServico/" + nome).c_str(), BM_EnvioCTeServico, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    });
}
