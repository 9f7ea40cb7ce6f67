// The CF-e SAT client's consult and cancellation, on the coupon world, through the same bad replies of
// a local server (tests/support/ClienteExternoLimite.h), the SAT manager's "EXCEPTION" reply of status
// 200 echoing the request among them: each ends in the SAT client's own error, short and without the
// SAT manager's password of the cookie.
#include "ClienteExternoLimite.h"
#include "DataBaseDbTest.h"
#include "SatTestSupport.h"
#include "ScopedSettings.h"

#include "edoc/cupons/U_SAT.h"

#include <gtest/gtest.h>

using namespace kavro;

namespace {

class SatLimiteDb : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        if (IsSkipped())
            return;
        test::configuraCredenciaisSat(configuracao);
        test::criaMundoSat(db(), servidor.porta());
    }

    test::ScopedSettings configuracao;
    test::FakeRespostaGrande servidor;
};

TEST_P(SatLimiteDb, EachCallEndsABadReplyInTheClientsOwnShortErrorWithoutThePassword)
{
    const QStringList segredos{QStringLiteral("S3gr3d0-SAT")};
    test::verificaClientesExternos(
        servidor,
        {
            {"SAT, the consult of a coupon",
             [](const QString&) {
                 return test::desfechoDe([] { edoc::TSAT(test::kCupomPropriedade, edoc::TTipoConexao::tcBDE).ConsultarCFeSAT(); });
             },
             segredos,
             true,
             true},
            {"SAT, the cancellation of a coupon",
             [](const QString&) {
                 return test::desfechoDe([] {
                     edoc::TSAT(test::kCupomPropriedade, edoc::TTipoConexao::tcBDE).CancelarCFESAT(test::kChaveCupomSat, QStringLiteral("erro"));
                 });
             },
             segredos,
             true,
             true},
        });
}

} // namespace

KAVRO_DB_TEST_SUITE(SatLimiteDb);
