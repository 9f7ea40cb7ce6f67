// The world of the integration clients' tests: the library's database component on the test
// database (with the host's parameters, so that the clients open their own session), a fake webhook
// service on 127.0.0.1 configured in the integration tables, and the log rows as texts.
#pragma once

#include "FakeHttpServer.h"
#include "ScopedSettings.h"
#include "TestDatabase.h"
#include "core/TDatabase.h"
#include "integrations/SessaoIntegracao.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

// A list of texts in a failed assertion, one text after the other (found beside QList by argument lookup).
inline void PrintTo(const QList<QString>& lista, std::ostream* os) { *os << '[' << lista.join(QStringLiteral(" ; ")).toStdString() << ']'; }

namespace kavro::test {

inline const QString kSenhaWebhook = QStringLiteral("S3nh@-Webhook-9f2");

class IntegracaoDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        configuracoes_ = std::make_unique<ScopedSettingsFile>();
        host_ = std::make_unique<core::TDatabase>(QStringLiteral("Data_Base"));
        host_->attachHandle(db());
        const db::ConnectionUrl u = db::ConnectionUrl::parse(database().url());
        host_->params() = {"SERVER NAME=" + (u.backend == db::Backend::SQLite ? u.path : u.host), "USER NAME=" + u.user,
                           "PASSWORD=" + u.password, "DEFAULT COMPANY=1"};
        servidor_ = std::make_unique<FakeHttpServer>();
    }
    void TearDown() override
    {
        integrations::SessaoIntegracao::fechaSessoes();
        servidor_.reset();
        host_.reset();
        configuracoes_.reset();
        DbTest::TearDown();
    }

    core::TDatabase& host() { return *host_; }
    FakeHttpServer& servidor() { return *servidor_; }

    // The service "QuorvaneWebhooks" at `url` (the fake's when empty; a final "/" as the console
    // may keep it) with its resource "Reclassificacao".
    void configuraWebhook(const QString& url = {}, const QString& nome = QStringLiteral("QuorvaneWebhooks"))
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA)"
                << " VALUES (7001, :NOME, :URL, ' quorvane ', :SENHA)";
        q.paramByName("NOME").setAsString(nome);
        q.paramByName("URL").setAsString(url.isEmpty() ? servidor().url() + "/" : url);
        q.paramByName("SENHA").setAsString(kSenhaWebhook);
        q.execSql();
        exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
             " VALUES (7002, 7001, 'Reclassificacao', 'webhooks/reclassificacao')");
    }

    // The reply of the fake's reclassification route.
    void respondeWebhook(int status, const QByteArray& corpo)
    {
        servidor().rota("POST", QStringLiteral("/webhooks/reclassificacao"), [status, corpo](const PedidoHttp&) {
            RespostaHttp r;
            r.status = status;
            r.corpo = corpo;
            r.tipo = "application/json";
            return r;
        });
    }

    // ID|IDENTIFICADOR|CHAVE|SITUACAO|RESOLVE_INTEGRACAO|ID_RESOLVE_INTEGRACAO, in id order.
    QStringList linhasLog()
    {
        return linhas("SELECT ID_INTEGRACAO_LOG, IDENTIFICADOR, CHAVE, SITUACAO, RESOLVE_INTEGRACAO, ID_RESOLVE_INTEGRACAO"
                      "  FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    }
    // Every text of the log rows and of the resource, joined.
    QString textosLog()
    {
        return linhas("SELECT TIMESTAMP_LOG, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO"
                      "  FROM KAVRO_MAT.INTEGRACAO_LOG")
                   .join('\n')
             + linhas("SELECT PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM FROM KAVRO_MAT.INTEGRACAO_RECURSO").join('\n');
    }

private:
    std::unique_ptr<ScopedSettingsFile> configuracoes_;
    std::unique_ptr<core::TDatabase> host_;
    std::unique_ptr<FakeHttpServer> servidor_;
};

} // namespace kavro::test
