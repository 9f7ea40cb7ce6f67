#pragma once
// The traceability sending of a shipment (SafeTrace) as the fiscal-document managers reach it: for
// each romaneio they process, enviarRomaneioSafeTrace with an empty XML text and the generate flag
// on, writing their progress lines on their log; they ignore its failure (the sending has
// recorded and mailed it). The sending comes with the outside-service integrations; until one is
// installed the default sends nothing and raises that the integration is not available, so a
// romaneio is never taken for sent. Tests install a fake. The header stands alone.
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace kavro::integrations {

class IIntegracaoSafeTrace {
public:
    virtual ~IIntegracaoSafeTrace() = default;
    // Builds, stores and sends the documents of the romaneio's orders that take part; raises on a
    // failure ("Falha no envio do XML. Erro: " and the cause, or a parameter message).
    virtual void enviarRomaneioSafeTrace(QString& xml, bool gerar, double codigoEmpresa, double sequencialRomaneio) = 0;
};

// What answers while no sending is installed.
class IntegracaoSafeTraceIndisponivel : public IIntegracaoSafeTrace {
public:
    static QString mensagem()
    {
        return QStringLiteral("A integração Safe Trace não está disponível nesta instalação: nada foi enviado.");
    }
    void enviarRomaneioSafeTrace(QString&, bool, double, double) override { throw Error(mensagem()); }
};

using FabricaIntegracaoSafeTrace = std::function<std::unique_ptr<IIntegracaoSafeTrace>()>;

inline FabricaIntegracaoSafeTrace& fabricaIntegracaoSafeTrace()
{
    static FabricaIntegracaoSafeTrace fabrica;
    return fabrica;
}

// Installs the sending (an empty function puts the default back).
inline void instalaIntegracaoSafeTrace(FabricaIntegracaoSafeTrace fabrica) { fabricaIntegracaoSafeTrace() = std::move(fabrica); }

inline std::unique_ptr<IIntegracaoSafeTrace> criaIntegracaoSafeTrace()
{
    if (const FabricaIntegracaoSafeTrace& f = fabricaIntegracaoSafeTrace())
        if (auto envio = f())
            return envio;
    return std::make_unique<IntegracaoSafeTraceIndisponivel>();
}

// Installs a sending while it lives and puts the previous one back (tests).
class IntegracaoSafeTraceInstalada {
public:
    explicit IntegracaoSafeTraceInstalada(FabricaIntegracaoSafeTrace fabrica) : anterior_(fabricaIntegracaoSafeTrace())
    {
        instalaIntegracaoSafeTrace(std::move(fabrica));
    }
    ~IntegracaoSafeTraceInstalada() { instalaIntegracaoSafeTrace(std::move(anterior_)); }
    IntegracaoSafeTraceInstalada(const IntegracaoSafeTraceInstalada&) = delete;
    IntegracaoSafeTraceInstalada& operator=(const IntegracaoSafeTraceInstalada&) = delete;

private:
    FabricaIntegracaoSafeTrace anterior_;
};

} // namespace kavro::integrations
