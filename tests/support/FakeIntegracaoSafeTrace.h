#pragma once
// A traceability sending for tests: installed while the object lives, it records every romaneio it
// is asked to send and raises the failure it was given, if any.
#include "integrations/IIntegracaoSafeTrace.h"

#include <QString>
#include <memory>
#include <vector>

namespace kavro::test {

class FakeIntegracaoSafeTrace {
public:
    struct Envio {
        QString xml;
        bool gerar = false;
        double codigoEmpresa = 0;
        double sequencialRomaneio = 0;
    };
    struct Estado {
        std::vector<Envio> envios;
        QString falha;   // raised by every sending when set
    };

    FakeIntegracaoSafeTrace();
    ~FakeIntegracaoSafeTrace();
    FakeIntegracaoSafeTrace(const FakeIntegracaoSafeTrace&) = delete;
    FakeIntegracaoSafeTrace& operator=(const FakeIntegracaoSafeTrace&) = delete;

    void falha(const QString& mensagem) { estado_->falha = mensagem; }
    const std::vector<Envio>& envios() const { return estado_->envios; }

private:
    std::shared_ptr<Estado> estado_;
    std::unique_ptr<integrations::IntegracaoSafeTraceInstalada> instalada_;
};

} // namespace kavro::test
