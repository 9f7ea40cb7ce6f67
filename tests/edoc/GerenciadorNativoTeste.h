#pragma once
// The company's native fiscal-document manager through the factory, for the manager's tests.
#include "edoc/SelecaoGerenciadorEdoc.h"
#include "edoc/U_ControleTipoDocumento.h"
#include "edoc/U_eDoc_Nativo.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>
#include <QVariantList>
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

// Q_NFeSelecionada over the ids put under IN-list key 1, open.
inline std::unique_ptr<db::Query> selecaoNFeTeste(const db::Database& d, const QVariantList& ids)
{
    edoc::limpaSelecaoEdoc();
    edoc::insereSelecaoEdoc(ids);
    auto q = std::make_unique<db::Query>(d);
    q->sql() << edoc::sqlNFeSelecionada();
    edoc::preparaNFeSelecionada(*q);
    q->open();
    return q;
}

} // namespace kavro::test
