/*
 * Replaces the traceability sending with a recorder: each object the installed factory makes
 * appends to the Estado shared with FakeIntegracaoSafeTrace, so the calls stay readable after that
 * object is destroyed.
 */
#include "FakeIntegracaoSafeTrace.h"

namespace kavro::test {
namespace {

class EnvioSafeTraceFalso : public integrations::IIntegracaoSafeTrace {
public:
    explicit EnvioSafeTraceFalso(std::shared_ptr<FakeIntegracaoSafeTrace::Estado> estado) : estado_(std::move(estado)) {}

    void enviarRomaneioSafeTrace(QString& xml, bool gerar, double codigoEmpresa, double sequencialRomaneio) override
    {
        // Kept before the failure check, so an attempt that throws is still listed in envios.
        estado_->envios.push_back({xml, gerar, codigoEmpresa, sequencialRomaneio});
        if (!estado_->falha.isEmpty())
            throw Error(estado_->falha);
    }

private:
    std::shared_ptr<FakeIntegracaoSafeTrace::Estado> estado_;
};

} // namespace

FakeIntegracaoSafeTrace::FakeIntegracaoSafeTrace() : estado_(std::make_shared<Estado>())
{
    instalada_ = std::make_unique<integrations::IntegracaoSafeTraceInstalada>(
        [estado = estado_]() -> std::unique_ptr<integrations::IIntegracaoSafeTrace> {
            return std::make_unique<EnvioSafeTraceFalso>(estado);
        });
}

FakeIntegracaoSafeTrace::~FakeIntegracaoSafeTrace() = default;

} // namespace kavro::test
