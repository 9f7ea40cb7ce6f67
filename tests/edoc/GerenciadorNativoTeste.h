#pragma once
// The company's native fiscal-document manager through the factory, for the manager's tests.
#include "edoc/U_ControleTipoDocumento.h"
#include "edoc/U_eDoc_Nativo.h"

#include <gtest/gtest.h>
#include <memory>

namespace kavro::test {

inline std::unique_ptr<edoc::GerenciadorEdocNativo> gerenciadorNativo(double empresa = 1)
{
    edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, empresa);
    auto* n = dynamic_cast<edoc::GerenciadorEdocNativo*>(g.get());
    EXPECT_NE(n, nullptr);
    g.release();
    return std::unique_ptr<edoc::GerenciadorEdocNativo>(n);
}

} // namespace kavro::test
