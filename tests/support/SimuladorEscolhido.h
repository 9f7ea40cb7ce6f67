#pragma once
// The tax-authority simulator chosen for a test, as an installation chooses it: the setting
// edoc/componentes_fiscais says "simulador" for this process, the simulator is registered under that
// name and the components' factories are installed. Header only: the test links kavro_edoc and
// kavro_componentes_simulador. SemComponentesFiscais is the opposite: no components chosen while it lives;
// esperaRecusaSemComponentes runs an operation under it.
#include "InstantaneoBanco.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <functional>
#include <gtest/gtest.h>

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

// The operation, with no components chosen, refuses with the one message that names the setting and
// leaves the whole database as it was.
inline void esperaRecusaSemComponentes(const db::Database& db, const std::function<void()>& operacao)
{
    const InstantaneoBanco antes = instantaneoBanco(db);
    try {
        operacao();
        ADD_FAILURE() << "went on with no components";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), edoc::mensagemSemComponentesFiscais());
    }
    EXPECT_EQ(diferencasBanco(antes, instantaneoBanco(db)), QStringList());
}

} // namespace kavro::test
