/*
 * Carries requests to the slip-registration service and picks values out of its replies.
 * TServicosPlugBoleto joins a base address from the settings to a fixed path,
 * TClienteHttpPlugBoleto sends to that address and decodes the reply, and the free functions at
 * the end parse the text and walk the JSON tree. definirAmbientePlugBoleto must run before a
 * switched endpoint is asked for, since an unset environment counts as homologation. Addresses and
 * token are looked up at each use; the client itself keeps only the tax id.
 */
#include "banking/boletos/U_PlugBoleto.h"

#include "banking/boletos/FMXUtils.h"
#include "platform/core/Settings.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/core/Windows1252.h"

#include <QStringDecoder>

namespace kavro::banking::boletos {

namespace {

// The base address of a setting, without its final "/"; refused unless it is https.
QString basePlugBoleto(const char* chave)
{
    QString base = setting(QLatin1String(chave)).toString().trimmed();
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("A configuração \"%1\" deve conter o endereço https do PlugBoleto.").arg(QLatin1String(chave)));
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

QString apiPlugBoleto(bool producao) { return basePlugBoleto(producao ? kPlugBoletoApiProducao : kPlugBoletoApiHomologacao); }
QString impressaoPlugBoleto(bool producao)
{
    return basePlugBoleto(producao ? kPlugBoletoImpressaoProducao : kPlugBoletoImpressaoHomologacao);
}

QString tokenPlugBoleto() { return setting(QLatin1String(kPlugBoletoToken)).toString(); }

QString textoRespostaPlugBoleto(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works lazily: storing the result in a QString is what runs it, so hasError() may
    // only be asked afterwards. An accented Windows-1252 byte followed by plain ASCII, such as E7
    // 61 for "ça", is invalid UTF-8 and leads to the fallback.
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        return fromWindows1252(bytes);
    return texto;
}

QString textoJsonPlugBoleto(const JsonPlugBoleto& v)
{
    // A JSON string loses its quotes; any other value gives its JSON text, so both "123" and 123
    // read as 123, and null reads as the word null.
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

// Runs a reader, turning the JSON reader's errors into ours.
template <typename F>
auto lendoPlugBoleto(F&& f)
{
    // Only the JSON library's exceptions are translated. An Error thrown inside the reader, as
    // arrayPlugBoleto does, passes through with its own text.
    try {
        return f();
    } catch (const nlohmann::json::exception& e) {
        throw Error(QStringLiteral("Resposta do PlugBoleto fora do formato esperado: %1").arg(QString::fromUtf8(e.what())));
    }
}

const JsonPlugBoleto& arrayPlugBoleto(const JsonPlugBoleto& v, const char* nome)
{
    if (!v.is_array())
        throw Error(QStringLiteral("Resposta do PlugBoleto fora do formato esperado: %1 não é uma lista.").arg(QLatin1String(nome)));
    return v;
}

} // namespace

QString TServicosPlugBoleto::IncluiServicoBoleto() const { return apiPlugBoleto(producao()) + "/api/v1/boletos/lote"; }
QString TServicosPlugBoleto::ConsultaBoleto() const { return apiPlugBoleto(producao()) + "/api/v1/boletos"; }
QString TServicosPlugBoleto::DescartaServicoBoleto() const { return apiPlugBoleto(producao()) + "/api/v1/boletos/descarta/lote"; }
QString TServicosPlugBoleto::SolicitandoPDF() const { return apiPlugBoleto(producao()) + "/api/v1/boletos/impressao/lote"; }
QString TServicosPlugBoleto::ProtocoloPDF() const { return impressaoPlugBoleto(producao()) + "/api/v1/boletos/impressao/lote/"; }
QString TServicosPlugBoleto::GeraArquivoRemessa() const { return apiPlugBoleto(false) + "/api/v1/remessas/lote"; }
QString TServicosPlugBoleto::GeraArquivoRemessaAlteracao() const { return apiPlugBoleto(false) + "/api/v1/boletos/altera/lote"; }
QString TServicosPlugBoleto::GeraArquivoRemessaBaixa() const { return apiPlugBoleto(false) + "/api/v1/boletos/baixa/lote"; }
QString TServicosPlugBoleto::ConsultaRemessaAlteracao() const { return apiPlugBoleto(false) + "/api/v1/boletos/altera/lote/"; }
QString TServicosPlugBoleto::ConsultaRemessaBaixa() const { return apiPlugBoleto(false) + "/api/v1/boletos/baixa/lote/"; }
QString TServicosPlugBoleto::IncluiContaCorrente() const { return apiPlugBoleto(false) + "/api/v1/cedentes/contas"; }
QString TServicosPlugBoleto::AlteraContaCorrente() const { return apiPlugBoleto(false) + "/api/v1/cedentes/contas/"; }
QString TServicosPlugBoleto::IncluiConvenioConta() const { return apiPlugBoleto(false) + "/api/v1/cedentes/contas/convenios"; }
QString TServicosPlugBoleto::AlteraConvenioConta() const
{
    return impressaoPlugBoleto(false) + "/api/v1/cedentes/contas/convenios/";
}
QString TServicosPlugBoleto::UploadArquivoRetornoRemessa() const { return apiPlugBoleto(false) + "/api/v1/retornos"; }
QString TServicosPlugBoleto::ConsultaArquivoRetornoRemessa() const { return apiPlugBoleto(false) + "/api/v1/retornos/"; }

void definirAmbientePlugBoleto(db::Query& dados, TServicosPlugBoleto& servicos)
{
    // Reads the record the dataset stands on, so the call must be repeated when a row with another
    // environment becomes current.
    const db::Field* f = dados.findField(QStringLiteral("conta_homologada"));
    servicos.SetProducao(f ? f->asString() : QStringLiteral("0"));
}

// The base class is built before the members, so the message masks the parameter itself rather
// than trecho_. The excerpt is inserted after the status, which keeps a "%1" inside the reply from
// being taken for a placeholder.
ErroStatusPlugBoleto::ErroStatusPlugBoleto(int status, const QString& corpo, const QString& trecho)
    : Error(QStringLiteral("O PlugBoleto respondeu com o status %1: %2").arg(status).arg(semTokenPlugBoleto(trecho))),
      status_(status), corpo_(semTokenPlugBoleto(corpo)), trecho_(semTokenPlugBoleto(trecho))
{
}
ErroStatusPlugBoleto::~ErroStatusPlugBoleto() = default;

TClienteHttpPlugBoleto::TClienteHttpPlugBoleto(QString cnpjCedente) : cnpjCedente_(std::move(cnpjCedente)) {}

QList<http::Header> TClienteHttpPlugBoleto::cabecalhos() const
{
    return {{"Content-Type", "application/json"}, {"token-sh", tokenPlugBoleto().toUtf8()}, {"cnpj-cedente", cnpjCedente_.toUtf8()}};
}

RespostaPlugBoleto TClienteHttpPlugBoleto::envia(const QByteArray& metodo, const QString& url, const QByteArray& corpo) const
{
    // Callers pass complete addresses, so the scheme is tested again here, before the token is put
    // into a header.
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("O endereço do PlugBoleto deve ser https: %1").arg(url));
    http::Request r;
    r.method = metodo;
    r.url = url;
    r.headers = cabecalhos();
    r.body = corpo;
    r.caFile = setting(QLatin1String(kPlugBoletoArquivoCa)).toString();
    r.timeoutMs = timeoutSetting(QLatin1String(kPlugBoletoTempoLimite), kPlugBoletoTempoLimitePadraoMs, 1000);
    r.segredos = {tokenPlugBoleto()};
    const http::Response resposta = http::send(r);
    RespostaPlugBoleto p;
    p.status = resposta.status;
    p.bytes = resposta.body;
    p.texto = textoRespostaPlugBoleto(resposta.body);
    // The text is decoded before this test so that the exception can carry a readable body. Any
    // status below 400 that reaches this point, 3xx included, is returned as an ordinary reply.
    if (p.status >= 400)
        throw ErroStatusPlugBoleto(p.status, p.texto, http::trechoRespostaErro(r, resposta));
    return p;
}

RespostaPlugBoleto TClienteHttpPlugBoleto::Get(const QString& url) const { return envia("GET", url, {}); }

RespostaPlugBoleto TClienteHttpPlugBoleto::Post(const QString& url, const QString& corpoJson) const
{
    return envia("POST", url, corpoWindows1252PlugBoleto(corpoJson));
}

std::unique_ptr<TClienteHttpPlugBoleto> criarClienteHttpPlugBoleto(db::Query& dados)
{
    const db::Field* cnpj = dados.findField(QStringLiteral("CNPJ"));
    // The default replaces only a missing field; a CNPJ field that exists is used as it stands,
    // even when empty.
    return std::make_unique<TClienteHttpPlugBoleto>(cnpj ? cnpj->asString()
                                                         : setting(QLatin1String(kPlugBoletoCnpjPadrao)).toString());
}

QByteArray corpoWindows1252PlugBoleto(const QString& json)
{
    QString escapado;
    escapado.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        char32_t ponto = c.unicode();
        // The bound check comes first so that a high surrogate ending the text is not read past;
        // without its partner it is handled as a single unit.
        const bool par = c.isHighSurrogate() && i + 1 < json.size() && json.at(i + 1).isLowSurrogate();
        if (par)
            ponto = QChar::surrogateToUcs4(c, json.at(i + 1));
        if (!par && inWindows1252(ponto)) {
            escapado += c;
            continue;
        }
        // outside the code page: as JSON escapes (only strings hold such characters)
        escapado += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        if (par) {
            escapado += QStringLiteral("\\u%1").arg(json.at(i + 1).unicode(), 4, 16, QLatin1Char('0'));
            // The low half has just been written, so the loop must not meet it again.
            ++i;
        }
    }
    return toWindows1252(escapado);
}

QString semTokenPlugBoleto(const QString& texto)
{
    const QString token = tokenPlugBoleto();
    if (token.isEmpty())
        return texto;
    return http::mascaraCredenciais(texto, {token});
}

JsonPlugBoleto lerJsonPlugBoleto(const QString& texto)
{
    // toStdString() yields UTF-8, which the parser requires, even when the reply arrived in
    // Windows-1252.
    return lendoPlugBoleto([&] { return JsonPlugBoleto::parse(texto.toStdString()); });
}

QString statusInclusao(const JsonPlugBoleto& resposta)
{
    return lendoPlugBoleto([&] {
        // The list check matters for the comparison below: a null _sucesso would dump as "null",
        // differ from "[]" and count as success.
        const JsonPlugBoleto& sucesso = arrayPlugBoleto(resposta.at("_dados").at("_sucesso"), "_sucesso");
        // One accepted slip is enough for SUCESSO, whatever _falha holds.
        return sucesso.dump() != "[]" ? QStringLiteral("SUCESSO") : QStringLiteral("ERRO");
    });
}

QString idIntegracaoSucesso(const JsonPlugBoleto* resposta)
{
    if (!resposta)
        return {};
    // Only the first accepted slip is read. An empty _sucesso makes at(0) raise, so statusInclusao
    // should have answered SUCESSO first.
    return lendoPlugBoleto([&] { return textoJsonPlugBoleto(resposta->at("_dados").at("_sucesso").at(0).at("idintegracao")); });
}

QString idIntegracaoFalha(const JsonPlugBoleto* resposta)
{
    if (!resposta)
        return {};
    // A rejected entry wraps the slip in a _dados of its own, one level deeper than an accepted
    // one.
    return lendoPlugBoleto(
        [&] { return textoJsonPlugBoleto(resposta->at("_dados").at("_falha").at(0).at("_dados").at("idintegracao")); });
}

QString errosInclusao(const QString& resposta)
{
    const JsonPlugBoleto j = lerJsonPlugBoleto(resposta);
    return lendoPlugBoleto([&] {
        const JsonPlugBoleto& erros = j.at("_dados").at("_falha").at(0).at("_erro").at("erros");
        if (!erros.is_object())
            throw Error(QStringLiteral("Resposta do PlugBoleto fora do formato esperado: erros não é um objeto."));
        // The object is flattened to text for display: {"campo":"texto"} ends as "campo":"texto".
        // Braces inside a message are removed as well, so the result can't be parsed again.
        QString texto = TFMXUtils::ReplaceHexToString(QString::fromStdString(erros.dump()));
        texto.remove(u'{');
        texto.remove(u'}');
        return texto;
    });
}

QString protocoloRespostaPDF(const QString& resposta)
{
    const JsonPlugBoleto j = lerJsonPlugBoleto(resposta);
    // Tested ahead of the reader so that a reply without _dados gets this specific message; a
    // _dados lacking protocolo still ends in the general format error.
    if (!j.is_object() || !j.contains("_dados"))
        throw Error(QStringLiteral("Atenção boleto não processado! Objeto _dados não encontrado"));
    return lendoPlugBoleto([&] { return textoJsonPlugBoleto(j.at("_dados").at("protocolo")); });
}

bool situacaoPermiteImpressao(const QString&) { return true; }

} // namespace kavro::banking::boletos
