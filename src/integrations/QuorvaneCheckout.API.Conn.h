#pragma once
// TQuorvaneCheckoutConn: the checkout connection. Calls a resource of a service of the integration
// tables found by id, with Basic or bearer authentication and any of the five methods, on a session
// of its own (look-ups, sequence and log included), and never raises to its caller: a failure is
// the error reply object. An empty "not found" about a payment link whose authorisation has lapsed
// can be turned into a synthetic "expired" reply.
#include "integrations/JsonIntegracao.h"

#include <QString>
#include <memory>

namespace kavro::core {
class TDatabase;
}

namespace kavro::integrations {

class SessaoIntegracao;

enum class TAutenticacao { BASIC, OAUTH2 };

class TQuorvaneCheckoutConn {
public:
    // The own session from the library's database component; "Não foi possível conectar ao banco de
    // dados." when it has no parameters.
    TQuorvaneCheckoutConn();
    explicit TQuorvaneCheckoutConn(const core::TDatabase& host);
    ~TQuorvaneCheckoutConn();
    TQuorvaneCheckoutConn(const TQuorvaneCheckoutConn&) = delete;
    TQuorvaneCheckoutConn& operator=(const TQuorvaneCheckoutConn&) = delete;

    bool RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso) const;
    QString RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso) const;

    // Calls URL + "/" + AServico (+ "/" + AParametro) of the service AIdAPI; "OK" or the error reply
    // object. AJsonRetorno gets the reply text (the synthetic expired reply when AVerificaVigencia,
    // an empty 404 and not ADataVigente), AStatusCode the status (0 when no reply was read). The call
    // is logged under ARecurso (no row when it names no resource of the service).
    QString RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico, const QString& ARecurso,
                        const QString& Aid_integracao, const Json& AJson, const QString& AParametro, int& AStatusCode,
                        QString& AJsonRetorno, const QString& AMetodoLog, TAutenticacao AAutenticacao,
                        bool AVerificaVigencia, bool ADataVigente);

    // {"$id":"1","productId":"","createdDate":now,"orders":[{"$id":"2","orderNumber":"","createdDate":now,
    //  "payment":{"$id":"3","price":"0","numberOfPayments":"1","createdDate":now,"status":"EXPIRED"}}]}
    static Json RetornaJsonExpirado();

    // As the webhook connection's: "delete", "insert" or "update"; {"documento","operacao","id_integracao"}.
    static QString RetornaOperacao(const QString& AOperacao);
    static Json RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao);

    // The bearer token to send in place of the service row's: a renewal whose write waits for the
    // host's transaction to end.
    void usaToken(const QString& token) { token_ = token; }

    SessaoIntegracao& sessao() const { return *sessao_; }

private:
    std::shared_ptr<SessaoIntegracao> sessao_;
    QString token_;
};

} // namespace kavro::integrations
