#pragma once
// The trip sending of a shipment to the SOAP trip-monitoring service (companies whose monitoring layout
// is "R") as the fiscal-document managers reach it: for each shipment of their list they call
// enviarViagemMonitoramento (status "P") or cancelarViagemMonitoramento (status "A" or "M") with
// Atualizar true, and print the outcome on their progress log. Codigo −1: the service gave no reply;
// positive: accepted; zero or negative: refused, the reason in Mensagem. The sending comes with the
// outside-service integrations; until one is installed the default raises that it is not available.
// Tests install a fake. The header stands alone.
#include "integrations/IIntegracaoSafeTrace.h"
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace kavro::integrations {

class IIntegracaoMonitoramento {
public:
    virtual ~IIntegracaoMonitoramento() = default;
    // Sends shipment SequencialRomaneio of company CodigoEmpresa as a trip; with Atualizar records the
    // outcome in the shipment row. Only an error while reading the company parameters raises.
    virtual void enviarViagemMonitoramento(QString& XMLEnvio, QString& XMLRetorno, int& Codigo, double CodigoEmpresa,
                                           double SequencialRomaneio, bool Atualizar, QString& Mensagem) = 0;
    // Cancels the trip IdViagem (the shipment's stored protocol) whose identifier is Identificador (the
    // shipment number); with Atualizar records an accepted cancellation in that shipment's row.
    virtual void cancelarViagemMonitoramento(int IdViagem, const QString& Identificador, const QString& Cnpj, double CodigoEmpresa,
                                             QString& XMLRetorno, int& Codigo, bool Atualizar, QString& Mensagem) = 0;
};

// What answers while no sending is installed.
class IntegracaoMonitoramentoIndisponivel : public IIntegracaoMonitoramento {
public:
    static QString mensagem()
    {
        return QStringLiteral("A integração de monitoramento de viagens não está disponível nesta instalação: nada foi enviado.");
    }
    void enviarViagemMonitoramento(QString&, QString&, int& Codigo, double, double, bool, QString&) override
    {
        Codigo = -1;
        throw Error(mensagem());
    }
    void cancelarViagemMonitoramento(int, const QString&, const QString&, double, QString&, int& Codigo, bool, QString&) override
    {
        Codigo = -1;
        throw Error(mensagem());
    }
};

using FabricaIntegracaoMonitoramento = std::function<std::unique_ptr<IIntegracaoMonitoramento>()>;

inline FabricaIntegracaoMonitoramento& fabricaIntegracaoMonitoramento()
{
    static FabricaIntegracaoMonitoramento fabrica;
    return fabrica;
}

// Installs the sending (an empty function puts the default back).
inline void instalaIntegracaoMonitoramento(FabricaIntegracaoMonitoramento fabrica)
{
    fabricaIntegracaoMonitoramento() = std::move(fabrica);
}

inline std::unique_ptr<IIntegracaoMonitoramento> criaIntegracaoMonitoramento()
{
    if (const FabricaIntegracaoMonitoramento& f = fabricaIntegracaoMonitoramento())
        if (auto envio = f())
            return envio;
    return std::make_unique<IntegracaoMonitoramentoIndisponivel>();
}

// Installs a sending while it lives and puts the previous one back (tests).
class IntegracaoMonitoramentoInstalada {
public:
    explicit IntegracaoMonitoramentoInstalada(FabricaIntegracaoMonitoramento fabrica) : anterior_(fabricaIntegracaoMonitoramento())
    {
        instalaIntegracaoMonitoramento(std::move(fabrica));
    }
    ~IntegracaoMonitoramentoInstalada() { instalaIntegracaoMonitoramento(std::move(anterior_)); }
    IntegracaoMonitoramentoInstalada(const IntegracaoMonitoramentoInstalada&) = delete;
    IntegracaoMonitoramentoInstalada& operator=(const IntegracaoMonitoramentoInstalada&) = delete;

private:
    FabricaIntegracaoMonitoramento anterior_;
};

} // namespace kavro::integrations
