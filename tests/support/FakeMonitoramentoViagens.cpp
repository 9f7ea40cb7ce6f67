/*
 * Supplies a scripted form through an installed factory. Each form made adds one Formulario entry
 * to the shared Estado and writes its calls there, so the record outlives the form; the answers
 * are read from the same Estado at click time.
 */
#include "FakeMonitoramentoViagens.h"

namespace kavro::test {

namespace {

class FormularioFalsoMonitoramento : public integrations::IF_IntegracaoMonitoramentoViagens {
public:
    FormularioFalsoMonitoramento(std::shared_ptr<FakeMonitoramentoViagens::Estado> estado, size_t indice)
        : estado_(std::move(estado)), indice_(indice)
    {
    }
    ~FormularioFalsoMonitoramento() override
    {
        // Cleared only when it still points here, so destroying one form does not unset the global
        // for another.
        if (integrations::F_IntegracaoMonitoramentoViagens == this)
            integrations::F_IntegracaoMonitoramentoViagens = nullptr;
    }
    void FormShow(QObject*) override { registra(QStringLiteral("FormShow")); }
    void btn_EnviaClick(QObject*) override
    {
        registra(QStringLiteral("btn_EnviaClick"));
        texto_ = estado_->texto;
        vViagemFaturada = estado_->aceita;
    }
    QString textoRetorno() const override { return texto_; }

private:
    void registra(const QString& chamada)
    {
        // Found by index on each call because the vector may reallocate as forms are added;
        // company and shipment are overwritten, so the latest call's values remain.
        FakeMonitoramentoViagens::Formulario& f = estado_->formularios.at(indice_);
        f.codigoEmpresa = vCodigoEmpresa;
        f.sequencialRomaneio = vSequencialRomaneio;
        f.chamadas << chamada;
    }
    std::shared_ptr<FakeMonitoramentoViagens::Estado> estado_;
    size_t indice_;
    QString texto_;
};

} // namespace

FakeMonitoramentoViagens::FakeMonitoramentoViagens() : estado_(std::make_shared<Estado>())
{
    instalado_ = std::make_unique<integrations::MonitoramentoViagensInstalado>(
        [estado = estado_](QWidget*) -> std::unique_ptr<integrations::IF_IntegracaoMonitoramentoViagens> {
            estado->formularios.emplace_back();
            return std::make_unique<FormularioFalsoMonitoramento>(estado, estado->formularios.size() - 1);
        });
}

FakeMonitoramentoViagens::~FakeMonitoramentoViagens() = default;

} // namespace kavro::test
