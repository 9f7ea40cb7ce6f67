// 200 CT-e sent one per request through the tax-authority simulator in one "Envia", then their
// insurance run: for each CT-e its emission form, P, its TX2 lines, the conversion, signing and send,
// the XML from the component's folder and A with its protocol; then each registration recorded on its
// insurance row, its trip order's insurance and its MDF-e's (the insurer's answer given in process, so
// the run measures the manager's work and not a network). Each iteration on a fresh database.
//
//   kavro_envio_cte_bench        SQLite (and PostgreSQL when KAVRO_TEST_DB is set)
//
// Target on SQLite: under 10 s for the 200 CT-e.
#include "BancoEnvioBench.h"
#include "BancosBench.h"
#include "ConhecimentosEnvioBench.h"

#include "integrations/AverbacaoCTe.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/rotas/componente/EnvioCTe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

#include <QTemporaryDir>
#include <memory>

using namespace kavro;

namespace {

using bench::criaConhecimentosBench;
using bench::kConhecimentosBench;

void BM_EnvioCTeSimulador(benchmark::State& state, db::Backend backend)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto banco = bench::abreBancoEnvioBench(backend);
        criaConhecimentosBench(banco->db());
        edoc::simulador::RegistroSefaz::global().limpa();
        QTemporaryDir xmls;
        auto spd = edoc::simulador::criaSpdCTeSimulado(bench::parametrosSimuladorBench());
        spd->configuracao().DiretorioXml = xmls.path();
        db::Query selecao(banco->db());
        selecao.sql() << edoc::sqlCTeSelecionado();

        edoc::ContextoAverbacaoCTe a;
        a.reabrirSelecao = [&] {
            selecao.close();
            selecao.open();
            return &selecao;
        };
        a.enviar = [](bool, double id) {
            edoc::TXMLAverbacao r;
            r.tipoRetorno = edoc::TTipoRetorno::trAverbado;
            r.NumDoc = QString::number(id, 'f', 0);
            r.ProtocoloAverbacao = QStringLiteral("0650%1").arg(qint64(id), 9, 10, QLatin1Char('0'));
            r.DataAverbacao = QStringLiteral("17/12/2026");
            r.HoraAverbacao = QStringLiteral("10:00:00");
            return r;
        };
        edoc::AverbacaoCTe averbacao(a);
        edoc::ContextoEnvioCTe c;
        c.spdCTe = spd.get();
        c.gerarTX2 = bench::documentoEnvioCTeBench;
        c.averbar = [&](db::Query& s) { averbacao.averbarSeguroCTe(s); };
        edoc::EnvioCTe envio(c);
        QVariantList ids;
        QStringList ordem;
        for (int i = 1; i <= kConhecimentosBench; ++i) {
            ids << i;
            ordem << QString::number(i);
        }
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc(ids);
        selecao.open();
        state.ResumeTiming();

        envio.enviarCTe(selecao, ordem);

        state.PauseTiming();
        const auto conta = [&](const char* sql) { return bench::contaEnvioCTeBench(banco->db(), sql); };
        if (conta("SELECT COUNT(*) FROM KAVRO_FIS.CTE WHERE SITUACAO = 'A' AND NUMERO_PROTOCOLO IS NOT NULL AND ARQUIVO_CTE IS NOT NULL")
            != kConhecimentosBench)
            state.SkipWithError("not every CT-e was authorised with its protocol and XML");
        else if (conta("SELECT COUNT(*) FROM KAVRO_FIS.CTE_SEGURO WHERE SITUACAO_AVERBACAO = 'A'") != kConhecimentosBench
                 || conta("SELECT COUNT(*) FROM KAVRO_FIS.MDFE_SEGURO_AVERBACAO") != kConhecimentosBench
                 || conta("SELECT COUNT(*) FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO_SEGURO WHERE NUMERO_AVERBACAO IS NOT NULL") != kConhecimentosBench)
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
        benchmark::RegisterBenchmark(("BM_EnvioCTeSimulador/" + nome).c_str(), BM_EnvioCTeSimulador, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    });
}
