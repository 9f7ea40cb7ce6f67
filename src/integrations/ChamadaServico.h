#pragma once
// The service-call layer of the integration clients, over platform/http: the request of a service
// row with its credentials (Basic or bearer), the time-out and the trusted authorities from the
// settings file, one call and no retry. Secrets never leave it in clear: MascaraSegredos takes the
// password, the token and the Authorization header out of any text that goes to an error, a log
// row or a stored copy.
#include "platform/http/HttpClient.h"

#include <QString>
#include <QStringList>

namespace kavro::integrations {

enum class Autenticacao { Nenhuma, Basic, Bearer };

struct CredenciaisServico {
    Autenticacao tipo = Autenticacao::Nenhuma;
    QString usuario;
    QString senha;
    QString token;
};

// Every secret of a set of credentials, in each form it may travel or be echoed in (http::mascaraCredenciais),
// replaced by "****".
class MascaraSegredos {
public:
    MascaraSegredos() = default;
    explicit MascaraSegredos(const CredenciaisServico& c);
    void adiciona(const QString& segredo);
    // The value of every member or form field of that name ("uuid", "password", "access_token") is
    // masked in JSON texts ("name": "value") and url-encoded forms (name=value).
    void adicionaCampo(const QString& nome);
    QString aplica(QString texto) const;

private:
    QStringList segredos_;
    QStringList campos_;
};

struct ChamadaServico {
    QByteArray metodo = "POST";
    QString url;
    QList<http::Header> cabecalhos;      // sent in this order, the credentials' header after them
    QByteArray corpo;
    CredenciaisServico credenciais;
    bool seguirRedirecionamentos = false;
};

// The settings of the calls: "integracoes/tempo_limite_s" (the whole call, 30 s by default) and
// "integracoes/arquivo_ca" (a PEM file of trusted authorities; the system's when empty).
inline constexpr int kTempoLimiteChamadaPadraoMs = 30 * 1000;
int tempoLimiteChamadaMs();
QString arquivoCaChamadas();

// Sends the call once. A transport failure raises http::HttpError with its kind and a message
// without secrets; any status answered is the reply.
http::Response executaChamada(const ChamadaServico& chamada);
// The request the call sends (its credentials in their headers).
http::Request pedidoDaChamada(const ChamadaServico& chamada);
// The short, masked part of an error reply's body, for the call's message.
QString trechoErroChamada(const ChamadaServico& chamada, const http::Response& resposta);

} // namespace kavro::integrations
