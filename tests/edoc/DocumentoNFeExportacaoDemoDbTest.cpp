// The demo's indirect-export sale written as TX2 over the demo database: the inbound invoices of its
// export items and of its container referenced once each, the export rows of both items, the
// container's coverage value and the shipping place.
#include "TestDatabase.h"
#include "edoc/DocumentoNFe.h"
#include "platform/db/Schema.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

class DocumentoNFeExportacaoDemoDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    void TearDown() override
    {
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
};

TEST_P(DocumentoNFeExportacaoDemoDb, TheDemoIndirectExportSaleReferencesItsInboundInvoicesAndSharesTheContainer)
{
    edoc::TNFe nfe;
    nfe.id_nota = 9301;
    edoc::gerarTX2NFe(nfe, {});
    EXPECT_EQ(nfe.chave_acesso, QStringLiteral("35261211222333000181550010000093011000093013"));
    const QStringList& l = nfe.NFe;
    const QStringList refs = l.filter(QStringLiteral("refNFe_BA02="));
    EXPECT_EQ(refs.size(), 5);
    EXPECT_EQ(refs.first(), QStringLiteral("refNFe_BA02=50261222333444000181550010000093031000093030")) << "the container's first";
    EXPECT_EQ(l.count(QStringLiteral("INCLUIRPARTE=ExportInd")), 5);
    EXPECT_EQ(l.filter(QStringLiteral("qExport_I55=")),
              (QStringList{"qExport_I55=10000.0000", "qExport_I55=8000.0000", "qExport_I55=3000.0000", "qExport_I55=3000.0000",
                           "qExport_I55=3000.0000"}));
    EXPECT_EQ(l.count(QStringLiteral("nDraw_I51=20260093011")), 2) << "the order item's act in each of its rows";
    EXPECT_EQ(l.count(QStringLiteral("nRE_I53=002600930102")), 3);
    EXPECT_TRUE(l.contains(QStringLiteral("xCampo_Z05=ValorContainer")) && l.contains(QStringLiteral("xTexto_Z06=185000.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("xLocExporta_ZA03=PORTO DE SANTOS")));
}

KAVRO_DB_TEST_SUITE(DocumentoNFeExportacaoDemoDb);

} // namespace
} // namespace kavro::test
