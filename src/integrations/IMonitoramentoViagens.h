#pragma once
// The trip-monitoring form of the REST providers and of the SMP service (layouts "P", "T", "X", "A") as
// the fiscal-document managers drive it without showing it: for each shipment they create one form
// into F_IntegracaoMonitoramentoViagens, set the company and the shipment, call FormShow and
// btn_EnviaClick, and read the progress text and vViagemFaturada (true once the provider accepted the
// send). A manager that hands the form its progress log gets the progress lines there, and the form's
// own text stays empty. The plug-in installs the form; tests install a fake. The header stands alone.
#include "platform/ui/Progress.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>

class QObject;
class QWidget;

namespace kavro::integrations {

class IF_IntegracaoMonitoramentoViagens {
public:
    virtual ~IF_IntegracaoMonitoramentoViagens() = default;

    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
    // The send was accepted by the provider in the last "Envia".
    bool vViagemFaturada = false;
    // The driving manager's log; none: the lines go to the form's own text.
    ui::Progress progresso;

    virtual void FormShow(QObject* Sender) = 0;
    virtual void btn_EnviaClick(QObject* Sender) = 0;
    // The text of memoRetorno.
    virtual QString textoRetorno() const = 0;
};

// The instance the managers created last (FormShow sets its caption); nullptr when none.
inline IF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

using FabricaMonitoramentoViagens = std::function<std::unique_ptr<IF_IntegracaoMonitoramentoViagens>(QWidget* owner)>;

inline FabricaMonitoramentoViagens& fabricaMonitoramentoViagens()
{
    static FabricaMonitoramentoViagens fabrica;
    return fabrica;
}

// Installs the form (an empty function removes it).
inline void instalaMonitoramentoViagens(FabricaMonitoramentoViagens fabrica) { fabricaMonitoramentoViagens() = std::move(fabrica); }

// A new form, held in F_IntegracaoMonitoramentoViagens; nullptr when none is installed.
inline std::unique_ptr<IF_IntegracaoMonitoramentoViagens> criaMonitoramentoViagens(QWidget* owner = nullptr)
{
    if (!fabricaMonitoramentoViagens())
        return nullptr;
    auto form = fabricaMonitoramentoViagens()(owner);
    F_IntegracaoMonitoramentoViagens = form.get();
    return form;
}

// Installs a form while it lives and puts the previous one back (tests).
class MonitoramentoViagensInstalado {
public:
    explicit MonitoramentoViagensInstalado(FabricaMonitoramentoViagens fabrica) : anterior_(fabricaMonitoramentoViagens())
    {
        instalaMonitoramentoViagens(std::move(fabrica));
    }
    ~MonitoramentoViagensInstalado() { instalaMonitoramentoViagens(std::move(anterior_)); }
    MonitoramentoViagensInstalado(const MonitoramentoViagensInstalado&) = delete;
    MonitoramentoViagensInstalado& operator=(const MonitoramentoViagensInstalado&) = delete;

private:
    FabricaMonitoramentoViagens anterior_;
};

} // namespace kavro::integrations
