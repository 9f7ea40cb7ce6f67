/*
 * Turns a service call description into an HTTP request, sends it and hides credentials in error
 * text. pedidoDaChamada is the single place where headers, timeouts and certificate settings are
 * set, used both for sending and for building an error excerpt. MascaraSegredos collects secret
 * values and field names first, then aplica rewrites a text with them.
 */
#include "integrations/ChamadaServico.h"

#include "platform/core/Settings.h"

#include <QRegularExpression>

namespace kavro::integrations {

MascaraSegredos::MascaraSegredos(const CredenciaisServico& c)
{
    adiciona(c.senha);
    adiciona(c.token);
    if (!c.usuario.isEmpty() || !c.senha.isEmpty())
        adiciona(c.usuario + ':' + c.senha);   // its Base64 form is the Basic credential
}

void MascaraSegredos::adiciona(const QString& segredo)
{
    // a secret of one or two characters would mask ordinary text; such a secret is no secret
    if (segredo.trimmed().size() >= 3 && !segredos_.contains(segredo))
        segredos_ << segredo;
}

// Field names are masked by position, whatever the value, so they also cover secrets not known in
// advance.
void MascaraSegredos::adicionaCampo(const QString& nome)
{
    if (!nome.isEmpty() && !campos_.contains(nome))
        campos_ << nome;
}

QString MascaraSegredos::aplica(QString texto) const
{
    // Known values go first, then the patterns, which catch values by the name beside them.
    texto = http::mascaraCredenciais(texto, segredos_, QStringLiteral("****"));
    for (const QString& c : campos_) {
        const QString nome = QRegularExpression::escape(c);
        // a JSON string value (escaped quotes included) or any other JSON value
        const QRegularExpression json(QStringLiteral("(\"%1\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^\\s,}\\]]+)").arg(nome),
                                      QRegularExpression::CaseInsensitiveOption);
        // The quotes are put back even around a bare value, so "pin": 123 becomes "pin": "****"
        // and the text remains JSON.
        texto.replace(json, QStringLiteral("\\1\"****\""));
        const QRegularExpression formulario(QStringLiteral("((?:^|&)%1=)[^&\\s]*").arg(nome), QRegularExpression::CaseInsensitiveOption);
        // For a field named pin, "a=1&pin=99&b=2" becomes "a=1&pin=****&b=2"; the leading anchor
        // keeps a longer name that ends in pin from matching.
        texto.replace(formulario, QStringLiteral("\\1****"));
    }
    // an Authorization header echoed in a reply or a message
    static const QRegularExpression autorizacao(QStringLiteral("(Authorization\"?\\s*[:=]\\s*\"?)(Basic|Bearer)\\s+[^\\s\",}]+"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Keeps the scheme, so "Authorization: Bearer abc" reads "Authorization: Bearer ****".
    texto.replace(autorizacao, QStringLiteral("\\1\\2 ****"));
    return texto;
}

int tempoLimiteChamadaMs()
{
    return timeoutSetting(QStringLiteral("integracoes/tempo_limite_s"), kTempoLimiteChamadaPadraoMs, 1000);
}

QString arquivoCaChamadas() { return setting(QStringLiteral("integracoes/arquivo_ca")).toString().trimmed(); }

http::Request pedidoDaChamada(const ChamadaServico& chamada)
{
    http::Request r;
    r.method = chamada.metodo;
    r.url = chamada.url;
    r.headers = chamada.cabecalhos;
    r.body = chamada.corpo;
    const CredenciaisServico& c = chamada.credenciais;
    if (c.tipo == Autenticacao::Basic)
        r.headers.append({"Authorization", "Basic " + (c.usuario + ':' + c.senha).toUtf8().toBase64()});
    else if (c.tipo == Autenticacao::Bearer)
        r.headers.append({"Authorization", "Bearer " + c.token.toUtf8()});
    r.timeoutMs = tempoLimiteChamadaMs();
    // Connecting may take at most 15 seconds and never longer than the whole call: a limit of
    // 60000 gives 15000, one of 8000 gives 8000.
    r.connectTimeoutMs = qMin(r.timeoutMs, 15000);
    r.verifyPeer = true;
    r.caFile = arquivoCaChamadas();
    r.followRedirects = chamada.seguirRedirecionamentos;
    if (c.tipo == Autenticacao::Bearer)
        r.segredos = {c.token};
    return r;
}

QString trechoErroChamada(const ChamadaServico& chamada, const http::Response& resposta)
{
    return http::trechoRespostaErro(pedidoDaChamada(chamada), resposta);
}

http::Response executaChamada(const ChamadaServico& chamada)
{
    const CredenciaisServico& c = chamada.credenciais;
    const http::Request r = pedidoDaChamada(chamada);
    try {
        return http::send(r);
    } catch (const http::HttpError& e) {
        // Raised again with the same code, so callers can still tell failures apart while the
        // message has its credentials masked.
        throw http::HttpError(MascaraSegredos(c).aplica(e.message()), e.code());
    }
}

} // namespace kavro::integrations
