#pragma once
// TConexao: the webhook connection. Posts JSON documents with Basic authentication to a service of
// the integration tables found by name, checks that each reply has the agreed shape (a "status" and
// a "message"), and logs each call on its own database session, so that the row stays whatever the
// caller's transaction does. Made for one piece of work and freed by its user.
#include "integrations/JsonIntegracao.h"

#include <QString>
#include <memory>

namespace kavro::core {
class TDatabase;
}

namespace kavro::integrations {

class SessaoIntegracao;

class TConexao {
public:
    // DataModuleCreate: the own session from the library's database component (kept for the next
    // connection of the same host, see SessaoIntegracao::para); a failed connect raises the
    // database's message.
    TConexao();
    explicit TConexao(const core::TDatabase& host);
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // The service chosen by name (its NOME holds the name), the resource by name, with an address.
    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso) const;
    // The resource's service path; the resource name when there is none.
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso) const;
    // "delete" for "D…", "insert" for "I…", "update" otherwise.
    static QString RetornaOperacao(const QString& AOperacao);
    // {"documento":…,"operacao":…,"id_integracao":<number>}
    static Json RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao);

    // Sends AJson to URL + "/" + AServico of the service ANomeApi with the method of AOperacao
    // (POST, PUT, DELETE; nothing for "G" and other letters), logs the call under AMetodoLog's
    // operation with the key Aid_integracao and answers the reply (AJsonRetorno "N": "OK" when its
    // status is "OK"). An HTTP error status is answered with the first few hundred characters of its
    // body, masked; any other failure is logged and raised.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const Json& AJson, int& AStatusCode, const QString& AMetodoLog,
                        const QString& AJsonRetorno);

    SessaoIntegracao& sessao() const { return *sessao_; }

    // The messages of the connection.
    static QString mensagemUrlNaoInformada();
    static QString mensagemForaDoPadrao();

private:
    std::shared_ptr<SessaoIntegracao> sessao_;
};

} // namespace kavro::integrations
