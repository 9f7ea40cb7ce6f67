#pragma once
// What the send benchmarks share: a fresh database under the "Data_Base" alias with the user JOAO, and
// the plant's fiscal parameters for the simulator's components.
#include "BancosBench.h"

#include "edoc/motor/IFiscalComponents.h"

#include <memory>

namespace kavro::bench {

inline std::unique_ptr<test::TestDatabase> abreBancoEnvioBench(db::Backend backend)
{
    auto banco = std::make_unique<test::TestDatabase>(backend);
    db::Database::setAlias(QStringLiteral("Data_Base"), banco->db());
    banco->db().session().userName = QStringLiteral("JOAO");
    return banco;
}

inline void fechaBancoEnvioBench(std::unique_ptr<test::TestDatabase>& banco)
{
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    banco.reset();
}

inline edoc::ParametrosFiscaisEmpresa parametrosSimuladorBench()
{
    edoc::ParametrosFiscaisEmpresa p;
    p.CNPJ = QStringLiteral("11222333000181");
    p.UF = QStringLiteral("CE");
    p.caminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
    return p;
}

} // namespace kavro::bench
