// The traceability sending as the managers reach it: the default that sends nothing and says so, and
// the fake.
#include "FakeIntegracaoSafeTrace.h"
#include "integrations/IIntegracaoSafeTrace.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Asks the factory for a new object at each step to show that its answer depends on whether a fake
// is alive: the default raises an Error, while the fake records the call and raises only once told
// to fail.
TEST(IntegracaoSafeTrace, TheDefaultSendsNothingAndTheFakeRecords)
{
    QString xml;
    try {
        criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 1, 700);
        ADD_FAILURE() << "the default took the romaneio for sent";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), IntegracaoSafeTraceIndisponivel::mensagem());
    }
    {
        test::FakeIntegracaoSafeTrace fake;
        criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 2, 701);
        fake.falha(QStringLiteral("Falha no envio do XML. Erro: FALHA Pedido: 9"));
        EXPECT_THROW(criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 2, 702), Error);
        // The failed call counts too: 701 and 702 make two.
        ASSERT_EQ(fake.envios().size(), 2u);
        EXPECT_EQ(fake.envios()[1].sequencialRomaneio, 702);
    }
    // The fake's scope has ended, so the default answers again.
    EXPECT_THROW(criaIntegracaoSafeTrace()->enviarRomaneioSafeTrace(xml, true, 1, 700), Error);
}

} // namespace
