/*
 * Serves the slip API and its print service from one TLS server with replaceable answers. The
 * fixed routes call the public Rota members on each request, so an answer assigned after
 * construction takes effect without registering the route again. The defaults chain together:
 * registration gives an id, the query echoes the id it receives, and the print request names the
 * protocol whose download is registered here.
 */
#include "FakePlugBoleto.h"

#include "ScopedSettings.h"

namespace kavro::test {

FakePlugBoleto::FakePlugBoleto() : servidor_(FakeHttpServer::Tls::Sim)
{
    inclusao = [this](const PedidoHttp&) {
        // Incremented before use, so the first two slips are PB-1 and PB-2.
        const QByteArray id = "PB-" + QByteArray::number(++ids_);
        return json(R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":")" + id + R"(","situacao":"SALVO"}],"_falha":[]}})");
    };
    consulta = [](const PedidoHttp& p) {
        // Accepts either spelling of the parameter, the capitalised one first; with neither, the
        // reply carries an empty id.
        const QString id = p.consulta.value(QStringLiteral("IdIntegracao"), p.consulta.value(QStringLiteral("idIntegracao")));
        return json(R"({"_status":"sucesso","_dados":[{"idintegracao":")" + id.toUtf8() + R"(","situacao":"EMITIDO"}]})");
    };
    impressao = [](const PedidoHttp&) { return json(R"({"_status":"sucesso","_dados":{"situacao":"SUCESSO","protocolo":"PROTO-1"}})"); };
    descarte = [](const PedidoHttp&) { return json(R"({"_status":"sucesso","_dados":{"_sucesso":[],"_falha":[]}})"); };
    servidor_.rota("POST", kCaminhoInclusao, [this](const PedidoHttp& p) { return inclusao(p); });
    servidor_.rota("GET", kCaminhoConsulta, [this](const PedidoHttp& p) { return consulta(p); });
    servidor_.rota("POST", kCaminhoImpressao, [this](const PedidoHttp& p) { return impressao(p); });
    servidor_.rota("POST", kCaminhoDescarte, [this](const PedidoHttp& p) { return descarte(p); });
    // Must match the protocol in the default impressao reply; a test that names another one has to
    // register it through protocolo, or the download gets 404.
    protocolo(QStringLiteral("PROTO-1"), [](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = pdfPadrao();
        r.tipo = "application/pdf";
        return r;
    });
}

void FakePlugBoleto::configura(ScopedSettings& settings) const
{
    for (const char* chave : {"plugboleto/endereco_api_producao", "plugboleto/endereco_api_homologacao",
                              "plugboleto/endereco_impressao_producao", "plugboleto/endereco_impressao_homologacao"})
        settings.set(QLatin1String(chave), url());
    settings.set(QStringLiteral("plugboleto/token_sh"), QLatin1String(kToken));
    settings.set(QStringLiteral("plugboleto/cnpj_cedente_padrao"), QLatin1String(kCnpjPadrao));
    // The certificate is self-signed, so a client that verifies it needs it as an authority.
    settings.set(QStringLiteral("plugboleto/arquivo_ca"), arquivoCertificado());
}

void FakePlugBoleto::protocolo(const QString& protocolo, Rota rota)
{
    servidor_.rota("GET", QLatin1String(kCaminhoProtocolo) + protocolo, std::move(rota));
}

std::vector<PedidoHttp> FakePlugBoleto::pedidos(const QByteArray& metodo, const QString& caminho) const
{
    std::vector<PedidoHttp> r;
    // The path must match in full, so asking for kCaminhoImpressao leaves out the protocol
    // downloads beneath it.
    for (const PedidoHttp& p : servidor_.pedidos())
        if (p.metodo == metodo && p.caminho == caminho)
            r.push_back(p);
    return r;
}

RespostaHttp FakePlugBoleto::json(const QByteArray& corpo, int status)
{
    RespostaHttp r;
    r.status = status;
    r.corpo = corpo;
    r.tipo = "application/json";
    return r;
}

QByteArray FakePlugBoleto::pdfPadrao() { return QByteArrayLiteral("%PDF-1.4\n% boleto PlugBoleto\n%%EOF\n"); }

} // namespace kavro::test
