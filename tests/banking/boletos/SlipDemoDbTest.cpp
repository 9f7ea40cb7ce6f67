// The demo slips on both databases: the demo scripts apply over the schema, and the two titles of the
// demo note read by the slip query fill slips of banks 237 and 341 with their observations.
#include "TestDatabase.h"
#include "TestSupport.h"

#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "banking/boletos/ConsultaBoleto.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

// The test relies on rows of the demo contents chosen here, such as key 9700 and note 97001, and
// would find no slips without them.
class SlipDemo : public kavro::test::DbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
};

TEST_P(SlipDemo, TheDemoNoteGivesSlipsOfTwoBanksWithTheirObservations)
{
    db::migrate(db(), db::embeddedMigrations(true));
    db::Database::setAlias(QStringLiteral("Data_Base"), db());
    ui::ScopedScriptedDialogs dialogos;
    {
        // The inner block destroys the form, and with it the queries it holds, before the alias is
        // removed below.
        framework::FormPtr<TF_eDocImpressaoBoleto> f(framework::makeForm<TF_eDocImpressaoBoleto>());
        core::limpaClausulaIn(9);
        // List 9 is emptied first so that 9700 is its sole key. That one key selects two titles,
        // because it stands for the note and not for a title.
        core::insereClausulaIn(9, 9700.0);
        abreConsultaBoleto(f->Q_Impressao_Boleto_Laser, f->sql_boleto_laser.split('\n'), "A", 0, QDate::currentDate());
        db::Query& q = f->Q_Impressao_Boleto_Laser;
        ASSERT_EQ(q.recordCount(), 2);
        f->abreParametrosBoleto();
        QStringList bancos;
        QStringList primeiras;
        for (q.first(); !q.eof(); q.next()) {
            // Each title is prepared and then filled from the row the query stands on. The bank
            // code is read right after the fill, since the next title reuses the same gbBoleto.
            f->PrepararTitulo(q.fieldByName("NUMERO_TITULO_BANCO").asString());
            const ResultadoBoleto r = f->PreencherBoleto();
            EXPECT_TRUE(banking::testes::linhaDigitavelValida(r.linhaDigitavel)) << r.linhaDigitavel.toStdString();
            bancos << f->gbBoleto.Cedente.ContaBancaria.Banco.Codigo();
            primeiras << r.linhasInstrucao.value(0);
        }
        EXPECT_EQ(bancos, (QStringList{"237", "341"}));
        EXPECT_EQ(primeiras, (QStringList{"Referente a NF 97001.", "Pedido 97001."}));
        // Read after the loop, these flags belong to the last title filled, that of bank 341.
        EXPECT_EQ(f->observacaoDiasProtesto(), 1);
        EXPECT_EQ(f->observacaoValorAbatimento(), 1);
        EXPECT_EQ(f->gbBoleto.DescontoAbatimento, Currency());
    }
    db::Database::removeAlias(QStringLiteral("Data_Base"));
}

KAVRO_DB_TEST_SUITE(SlipDemo);

} // namespace
} // namespace kavro::banking::boletos::testes
