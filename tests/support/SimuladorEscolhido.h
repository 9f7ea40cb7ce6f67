#pragma once
// The tax-authority simulator chosen for a test, as an installation chooses it: the setting
// edoc/componentes_fiscais says "simulador" for this process, the simulator is registered under that
// name and the components' factories are installed. Header only: the test links kavro_edoc and
// kavro_componentes_simulador. SemComponentesFiscais is the opposite: no components chosen while it lives.
#include "edoc/ComponentesFiscais.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Settings.h"

namespace kavro::test {

inline void escolheSimulador()
{
    setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), QString::fromLatin1(edoc::kNomeSimulador));
    edoc::registraComponentesFiscais(QString::fromLatin1(edoc::kNomeSimulador), edoc::simulador::implementacaoSimulador());
    edoc::instalaComponentesFiscais();
}

class SemComponentesFiscais {
public:
    SemComponentesFiscais()
        : anterior_(setting(QStringLiteral("edoc/componentes_fiscais")))
    {
        setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), QString());
        edoc::instalaComponentesFiscais();
    }
    ~SemComponentesFiscais() { setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), anterior_); }
    SemComponentesFiscais(const SemComponentesFiscais&) = delete;
    SemComponentesFiscais& operator=(const SemComponentesFiscais&) = delete;

private:
    QVariant anterior_;
};

} // namespace kavro::test
