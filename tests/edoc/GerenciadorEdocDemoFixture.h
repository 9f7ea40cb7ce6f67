#pragma once
// The native manager over the demo database, through the simulator: the components' folder of the
// test, the demo company's NF-e by number and its native manager made through the factory.
#include "BancoDemoTeste.h"
#include "EdocTestSupport.h"
#include "ScopedSettings.h"
#include "SimuladorEscolhido.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <memory>

namespace kavro::test {

class GerenciadorEdocDemoFixture : public BancoDemoDb {
protected:
    void SetUp() override
    {
        BancoDemoDb::SetUp();
        if (IsSkipped())
            return;
        pasta_ = std::make_unique<PastaConfiguracaoFiscal>(settings_);
        test::escolheSimulador();
        edoc::simulador::RegistroSefaz::global().limpa();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        pasta_.reset();
        BancoDemoDb::TearDown();
    }
    // The id of company 1's NF-e of series 1 with that number; 0 when there is none.
    int idNFe(int numero) const
    {
        db::Query q(db());
        q.sql() << "SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 1 AND SERIE = '1' AND NUMERO_DOCUMENTO = :N";
        q.paramByName("N").setAsInteger(numero);
        q.open();
        return q.eof() ? 0 : q.field(0).asInteger();
    }
    std::unique_ptr<edoc::GerenciadorEdocNativo> nativo(int empresa = 1)
    {
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, empresa);
        auto* n = dynamic_cast<edoc::GerenciadorEdocNativo*>(g.release());
        EXPECT_NE(n, nullptr);
        return std::unique_ptr<edoc::GerenciadorEdocNativo>(n);
    }

    ScopedSettings settings_;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
};

} // namespace kavro::test
