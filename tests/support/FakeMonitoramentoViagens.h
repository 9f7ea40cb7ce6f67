#pragma once
// A trip-monitoring form for tests of its callers: installed while the object lives, each form it
// makes records the company, shipment and calls it gets, and answers the progress text and the
// accepted-send flag it was given.
#include "integrations/IMonitoramentoViagens.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kavro::test {

class FakeMonitoramentoViagens {
public:
    struct Formulario {
        int codigoEmpresa = 0;
        double sequencialRomaneio = 0;
        QStringList chamadas;   // "FormShow", "btn_EnviaClick"
    };
    struct Estado {
        std::vector<Formulario> formularios;
        QString texto;
        bool aceita = false;
    };

    FakeMonitoramentoViagens();
    ~FakeMonitoramentoViagens();
    FakeMonitoramentoViagens(const FakeMonitoramentoViagens&) = delete;
    FakeMonitoramentoViagens& operator=(const FakeMonitoramentoViagens&) = delete;

    // What each "Envia" answers: the progress text and vViagemFaturada.
    void responde(const QString& texto, bool aceita)
    {
        estado_->texto = texto;
        estado_->aceita = aceita;
    }
    const std::vector<Formulario>& formularios() const { return estado_->formularios; }

private:
    std::shared_ptr<Estado> estado_;
    std::unique_ptr<integrations::MonitoramentoViagensInstalado> instalado_;
};

} // namespace kavro::test
