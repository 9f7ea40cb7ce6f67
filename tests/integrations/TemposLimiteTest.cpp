// The time-outs of the integration clients' settings, mistyped: each client falls back to its default
// (never "no time-out"), and a call to a server that never answers ends with the time-out error. The
// observer shortens the waits four-hundredfold, so the test does not wait the defaults out.
#include "ScopedSettings.h"
#include "ServidorMudo.h"
#include "TemposObservados.h"

#include "integrations/ApisulLogProd.h"
#include "integrations/ChamadaServico.h"
#include "integrations/WSIntegracaoRavex.h"

#include <gtest/gtest.h>

namespace kavro::integrations {
namespace {
namespace temposlimite {

// Feeds mistyped time-out settings to the integration clients and calls a server that stays
// silent. For each value below, a test writes the settings, makes the call, expects a time-out
// error through terminaPorTempo and then checks the limits the observer recorded. The settings
// have to be written before the client is made or the call runs, and the observer is cleared for
// each value so that its counts belong to one round.
const char* const kValoresErrados[] = {"abc", "0", "-1", "1e10", ""};

// A call that returns is a failure, and so is an HTTP error of another kind. Other exceptions are
// not caught here and fail the test through gtest.
template <typename F>
void terminaPorTempo(F&& chamada)
{
    try {
        chamada();
        ADD_FAILURE() << "a server that never answers";
    } catch (const http::HttpError& e) {
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Timeout) << qPrintable(e.message());
    }
}

TEST(TemposLimite, TheServiceCallsTimeOutIsItsDefault)
{
    test::ScopedSettings ajustes;
    test::ServidorMudo mudo;
    // With a divisor of 400 the default of 30000 ms is waited as 75 ms. The observer still reports
    // the undivided 30000, which is what the checks compare.
    test::TemposObservados tempos(400);
    for (const char* valor : kValoresErrados) {
        SCOPED_TRACE(valor);
        ajustes.set(QStringLiteral("integracoes/tempo_limite_s"), QString::fromLatin1(valor));
        tempos.limpa();
        EXPECT_EQ(tempoLimiteChamadaMs(), 30000);
        ChamadaServico c;
        c.url = mudo.url() + QStringLiteral("/webhook");
        c.corpo = "{}";
        terminaPorTempo([&] { executaChamada(c); });
        // Guards the indexing below and shows that the call was tried once, without a retry.
        ASSERT_EQ(tempos.vistos().size(), 1u);
        EXPECT_EQ(tempos.vistos()[0].totalMs, 30000);
    }
}

TEST(TemposLimite, TheSoapClientsTimeOutsAreTheirDefaults)
{
    test::ScopedSettings ajustes;
    test::ServidorMudo mudo;
    test::TemposObservados tempos(400);
    ajustes.set(QStringLiteral("apisul/endereco"), mudo.url() + QStringLiteral("/SMP.svc"));
    ajustes.set(QStringLiteral("apisul/espaco_nomes"), QStringLiteral("http://smp.apisul.test"));
    ajustes.set(QStringLiteral("apisul/raiz_contratos"), QStringLiteral("http://schemas.datacontract.test/"));
    for (const char* valor : kValoresErrados) {
        SCOPED_TRACE(valor);
        for (const char* grupo : {"apisul", "ravex_soap"})
            for (const char* chave : {"tempo_conexao_ms", "tempo_maximo_ms"})
                ajustes.set(QStringLiteral("%1/%2").arg(QLatin1String(grupo), QLatin1String(chave)), QString::fromLatin1(valor));

        tempos.limpa();
        // Both clients are obtained inside the loop, after the settings change, so that they see
        // the value of this round.
        const auto smp = ObterClienteSMP(false, mudo.url() + QStringLiteral("/SMP.svc"));
        terminaPorTempo([&] { smp->CancelaSMP(1, RegistroSoap(kTipoCancelaSMPModeloIntegracao)); });

        const auto ravex = obterServicoViagem(mudo.url() + QStringLiteral("/SiviraFullWebService.asmx"));
        EXPECT_EQ(ravex->servico().tempoConexaoMs, 15000);
        EXPECT_EQ(ravex->servico().tempoMaximoMs, 120000);
        terminaPorTempo([&] { ravex->ImportarViagem(QStringLiteral("frigo"), QStringLiteral("senha"), RegistroSoap(kTipoViagem)); });

        // One entry for the SMP call and one for the trip call.
        ASSERT_EQ(tempos.vistos().size(), 2u);
        for (const http::TemposChamada& t : tempos.vistos()) {
            EXPECT_EQ(t.conexaoMs, 15000);
            EXPECT_EQ(t.totalMs, 120000);
        }
    }
}

} // namespace temposlimite
} // namespace
} // namespace kavro::integrations
