// The service's emission modes, status and numbering against the fake fiscal-document service.
#include "FakeEdocService.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/rotas/conexao/ServicoModoEmissao.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::edoc;

// The port is read from the running server, so the server must already be listening when this is
// called and must stay alive while the returned connection is in use.
ConexaoServicoEdoc conexaoDoServico(const FakeHttpServer& s)
{
    ConexaoServicoEdoc c;
    c.configura({QStringLiteral("http://127.0.0.1"), QString::number(s.porta()), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                 QStringLiteral("Segredo#1"), QStringLiteral("|"), QStringLiteral("11222333000181")});
    return c;
}

// Flattens the recorded requests to one string each, in order of arrival, so that a whole exchange
// can be compared with one list. A request without parameters gives the bare path with no question
// mark.
QStringList consultas(const FakeHttpServer& s)
{
    QStringList out;
    for (const PedidoHttp& p : s.pedidos()) {
        QStringList partes;
        for (auto it = p.consulta.cbegin(); it != p.consulta.cend(); ++it)
            partes << it.key() + QLatin1Char('=') + it.value();
        out << p.caminho + (partes.isEmpty() ? QString() : QLatin1Char('?') + partes.join(QLatin1Char('&')));
    }
    return out;
}

TEST(ServicoModoEmissao, TheModesAsTheServiceNamesThem)
{
    // Collects the message boxes raised below, so their texts can be compared instead of waiting
    // for a user.
    ui::ScopedScriptedDialogs dialogos;
    FakeEdocService servico;
    const ConexaoServicoEdoc c = conexaoDoServico(servico);
    // "1" goes out unchanged, "5" becomes FSDA and "9" becomes 10. "2" has no name at the service,
    // yet the request is still sent, with an empty value.
    for (const char* modo : {"1", "5", "9", "2"})
        setarModoManagerNFCe(c, QString::fromLatin1(modo));
    EXPECT_EQ(consultas(servico), (QStringList{"/ManagerAPIWeb/nfce/modo?modo=1", "/ManagerAPIWeb/nfce/modo?modo=FSDA",
                                               "/ManagerAPIWeb/nfce/modo?modo=10", "/ManagerAPIWeb/nfce/modo?modo="}));
    // Without this the four NFC-e requests above would still stand in the list compared next.
    servico.limpaPedidos();
    // The hyphen of FS-DA is dropped in the request but kept in the box, whose text also ends in a
    // carriage return.
    alterarModoNFeParametros(c, QStringLiteral("FS-DA"));
    alterarModoNFeParametros(c, QStringLiteral("normal"));
    // An empty mode is ignored: three calls leave two requests and two boxes.
    alterarModoNFeParametros(c, QString());
    EXPECT_EQ(consultas(servico), (QStringList{"/ManagerAPIWeb/nfe/modo?Modo=FSDA", "/ManagerAPIWeb/nfe/modo?Modo=normal"}));
    EXPECT_EQ(dialogos.texts(), (QStringList{"Modo de Emissão alterado com sucesso para Contingência FS-DA\r",
                                             "Modo de Emissão alterado com sucesso para normal"}));
    EXPECT_TRUE(verificarManagerAtivoNFCe(c));
}

TEST(ServicoModoEmissao, AFailedModeRequestShowsItsBoxAndRaisesNothing)
{
    ui::ScopedScriptedDialogs dialogos;
    ConexaoServicoEdoc c;
    c.configura({QStringLiteral("http://127.0.0.1"), QStringLiteral("9"), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                 QStringLiteral("s"), QStringLiteral("|"), QStringLiteral("11222333000181")});
    // Replaces the address given to configura by one where no server answers, so the requests fail
    // while connecting. The timeout bounds how long each of them can take.
    c.ServerURL = FakeHttpServer::enderecoSemServidor();
    c.connectTimeoutMs = 2000;
    EXPECT_NO_THROW(setarModoManagerNFCe(c, QStringLiteral("1")));
    EXPECT_NO_THROW(alterarModoNFeParametros(c, QStringLiteral("EPEC")));
    // One box for each failed setter. This is an ASSERT because the loop below would pass on an
    // empty list.
    ASSERT_EQ(dialogos.shown().size(), 2u);
    for (const ui::Message& m : dialogos.shown()) {
        EXPECT_EQ(m.kind, ui::MessageKind::Error);
        EXPECT_TRUE(m.text.startsWith(QStringLiteral("Problemas ao alterar Modo!\r"))) << m.text.toStdString();
    }
    // Unlike the two setters, this call lets the failure reach its caller and shows no box of its
    // own.
    EXPECT_THROW(verificarManagerAtivoNFCe(c), std::exception) << "the reachability check raises";
}

TEST(ServicoModoEmissao, TheNumberingOfEachKindAndTheStatus)
{
    FakeEdocService servico;
    const ConexaoServicoEdoc c = conexaoDoServico(servico);
    servico.defineNumeroAutomatico(QStringLiteral("nfce"), QStringLiteral("1"));
    // The fake was given a value for nfce alone; the CT-e, left undefined, reads as "0" and not as
    // an empty text.
    EXPECT_EQ(consultarNumeracaoAutomatica(c, QStringLiteral("NFCE")), QStringLiteral("1"));
    EXPECT_EQ(consultarNumeracaoAutomatica(c, QStringLiteral("CTE")), QStringLiteral("0"));
    // Empties the record so that the next check proves NFSE is turned away before a request is
    // made.
    servico.limpaPedidos();
    EXPECT_EQ(consultarNumeracaoAutomatica(c, QStringLiteral("NFSE")), QString());
    EXPECT_TRUE(servico.pedidos().empty()) << "another kind asks nothing";
    // Replaces the reply with one that has a mode line but no numbering line. The result is then
    // empty, which a caller can tell apart from "0".
    servico.rota("GET", QStringLiteral("/ManagerAPIWeb/mdfe/modo"), [](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = "ModoOperacao=NORMAL\r\n";
        return r;
    });
    EXPECT_EQ(consultarNumeracaoAutomatica(c, QStringLiteral("MDFE")), QString()) << "no NumeroAutomatico line";

    // Counts how often the status call asks about the certificate; returning false means it has
    // not expired.
    int vencidos = 0;
    const auto nenhumVencido = [&](const QString&) {
        ++vencidos;
        return false;
    };
    EXPECT_TRUE(consultarStatusNFeParametros(c, nenhumVencido).contains(QLatin1String("MODOATUAL=Normal")));
    // This predicate does not touch the counter, so the call adds nothing to the total checked at
    // the end.
    EXPECT_EQ(consultarStatusNFeParametros(c, [](const QString&) { return true; }), QString()) << "an expired certificate";
    // A body that begins with EXCEPTION has to surface as an Error carrying the service's own
    // message, not as status text.
    servico.rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/status"), [](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = "EXCEPTION|EspdManException|Servico parado";
        return r;
    });
    try {
        consultarStatusNFeParametros(c, nenhumVencido);
        FAIL() << "not raised";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Servico parado"))) << e.message().toStdString();
    }
    // One for the normal status and one for the call that raised: the certificate is asked about
    // even when the service answers with an exception.
    EXPECT_EQ(vencidos, 2);
}

TEST(ServicoModoEmissao, TheNFeStatusTextRead)
{
    // The situation values lose their first twelve characters, and each delimiter in them becomes
    // a space: 123456789012Servico|em|Operacao reads as "Servico em Operacao".
    const QString texto = QStringLiteral("AMBIENTE=Homologacao\r\nMODOATUAL=SVCRS\r\nSCAN=123456789012Contingencia|ativa\r\n"
                                         "NORMAL=123456789012Servico|em|Operacao\r\n[Estatística]\r\nDocumentos=0\r\n");
    const TStatusNFCe s = lerStatusNFeParametros(texto);
    EXPECT_EQ(s.Ambiente, QStringLiteral("Homologacao"));
    EXPECT_EQ(s.Modo, 5);
    EXPECT_EQ(s.SitScan, QStringLiteral("Contingencia ativa"));
    EXPECT_EQ(s.SitSefaz, QStringLiteral("Servico em Operacao"));
    // FSDA and FS share code 1, SVCAN and EPEC share code 4. OUTRO matches no name and leaves the
    // mode that was passed in.
    const struct {
        const char* modo;
        int codigo;
    } modos[] = {{"Normal", 0}, {"FSDA", 1}, {"FS", 1}, {"DPEC", 2}, {"SCAN", 3}, {"SVCAN", 4}, {"EPEC", 4}, {"SVCRS", 5}, {"OUTRO", 7}};
    TStatusNFCe atual;
    // 7 lies outside the codes 0 to 5 that the names map to, so a mode left untouched cannot be
    // taken for a mapped one.
    atual.Modo = 7;
    for (const auto& m : modos)
        EXPECT_EQ(lerStatusNFeParametros(QStringLiteral("AMBIENTE=P MODOATUAL=%1 SCAN= NORMAL=").arg(QLatin1String(m.modo)), atual).Modo, m.codigo)
            << m.modo;
}

} // namespace
} // namespace kavro::test
