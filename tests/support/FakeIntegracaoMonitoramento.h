#pragma once
// A trip sending for tests: installed while the object lives, it records every send and cancellation
// it is asked for and answers the code and message it was given (or raises the failure it was given).
#include "integrations/IIntegracaoMonitoramento.h"

#include <QString>
#include <memory>
#include <vector>

namespace kavro::test {

class FakeIntegracaoMonitoramento {
public:
    struct Chamada {
        bool cancelamento = false;
        double codigoEmpresa = 0;
        double sequencialRomaneio = 0;   // of a send
        int idViagem = 0;                // of a cancellation
        QString identificador;
        QString cnpj;
        bool atualizar = false;
    };
    struct Estado {
        std::vector<Chamada> chamadas;
        int codigo = 1;
        QString mensagem = QStringLiteral("1 - OK");
        QString falha;   // raised by every call when set
    };

    FakeIntegracaoMonitoramento();
    ~FakeIntegracaoMonitoramento();
    FakeIntegracaoMonitoramento(const FakeIntegracaoMonitoramento&) = delete;
    FakeIntegracaoMonitoramento& operator=(const FakeIntegracaoMonitoramento&) = delete;

    void responde(int codigo, const QString& mensagem)
    {
        estado_->codigo = codigo;
        estado_->mensagem = mensagem;
    }
    void falha(const QString& mensagem) { estado_->falha = mensagem; }
    const std::vector<Chamada>& chamadas() const { return estado_->chamadas; }

private:
    std::shared_ptr<Estado> estado_;
    std::unique_ptr<integrations::IntegracaoMonitoramentoInstalada> instalada_;
};

// The SOAP trip service on 127.0.0.1 (path "/sivirafull/Service.asmx"): records every request and
// answers ImportarViagem and CancelarViagem with a Retorno of the Id and Mensagem it was given.
class FakeServicoViagemSoap {
public:
    FakeServicoViagemSoap();
    ~FakeServicoViagemSoap();
    FakeServicoViagemSoap(const FakeServicoViagemSoap&) = delete;
    FakeServicoViagemSoap& operator=(const FakeServicoViagemSoap&) = delete;

    // The address the company configures.
    QString endereco() const;
    void responde(int id, const QString& mensagem);
    // The next replies: a fault, an HTTP status with a body, or silence (the client's time-out).
    void respondeFalha(const QString& faultstring);
    void respondeHttp(int status, const QByteArray& corpo);
    void naoResponde();
    struct Pedido {
        QByteArray acao;     // SOAPAction
        QByteArray corpo;
    };
    std::vector<Pedido> pedidos() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace kavro::test
