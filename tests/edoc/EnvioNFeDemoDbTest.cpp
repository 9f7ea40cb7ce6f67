// The demo rows of the NF-e send: the demo NF-e in typing is sent from the native manager through the
// simulator and authorised; the demo EPEC NF-e in processing is listed by the EPEC list.
#include "EdocTestSupport.h"
#include "ScopedSettings.h"
#include "edoc/ComponentesFiscais.h"
#include "edoc/ContingenciaEPEC.h"
#include "edoc/U_ControleTipoDocumento.h"
#include "edoc/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Clock.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Sends a stored invoice through the native manager with the simulator answering for the tax
// authority, then reads the outcome back from the database. SetUp migrates with the demo rows,
// points the Data_Base alias and the session at company 1, and empties the simulator's global
// register. The test has to script the manager's dialog first, because the click on the send
// button happens inside that answer; the row and the register are checked once gerenciarNFe has
// returned.
class EnvioNFeDemoDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        db().session().userName = QStringLiteral("DEMO");
        db().session().company = 1;
        pasta_ = std::make_unique<PastaConfiguracaoFiscal>(settings_);
        edoc::simulador::registraSimulador();
        edoc::instalaComponentesFiscais();
        edoc::simulador::RegistroSefaz::global().limpa();
        kavro::setWorkstationPause([](int) {});
    }
    void TearDown() override
    {
        // Objects handed to deleteLater are destroyed here, while the alias and the settings
        // folder still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kavro::setWorkstationPause({});
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        pasta_.reset();
        DbTest::TearDown();
    }
    QString colunaDemo(int numero, const char* coluna) const
    {
        db::Query q(db());
        // A column name can't be a bound parameter, so it is placed in the text, while the number
        // is bound. No row gives an empty string, which toInt turns into id 0.
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 1 AND SERIE = '1' AND NUMERO_DOCUMENTO = :N")
                       .arg(QLatin1String(coluna));
        q.paramByName("N").setAsInteger(numero);
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    }

    ScopedSettings settings_;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
};

TEST_P(EnvioNFeDemoDb, TheDemoNFeInTypingIsSentAndAuthorisedAndTheEpecOneIsListed)
{
    ui::ScopedScriptedDialogs dialogs;
    QTemporaryDir xmls;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        f.spdNFe->configuracao().DiretorioXml = xmls.path();
        f.spdNFe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/demo.pfx");
        f.btnEnvia->click();
        return 0;
    });
    edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
    g->gerenciarNFe(colunaDemo(50108, "ID_NOTA_FISCAL").toInt());
    EXPECT_EQ(colunaDemo(50108, "SITUACAO"), QStringLiteral("A"));
    EXPECT_FALSE(colunaDemo(50108, "NUMERO_PROTOCOLO").isEmpty());
    // The access key carries series 001 and number 000050108; three entries of the text kept under
    // it must hold a product name.
    EXPECT_EQ(edoc::simulador::RegistroSefaz::global().tx2(QStringLiteral("35261211222333000181550010000501081000501080")).filter(
                  QStringLiteral("xProd_I04=")).size(),
              3);

    db::Query lista(db());
    edoc::preparaConsultaNotasEPEC(lista);
    lista.paramByName(QStringLiteral("empresa")).setAsFloat(1);
    lista.open();
    // A failed locate has to end the test, since the reads below depend on the cursor standing on
    // 50109.
    ASSERT_TRUE(lista.locate(QStringLiteral("numero_documento"), 50109));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("numero_recibo")).asString(), QStringLiteral("351000000050109"));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("situacao")).asString(), QStringLiteral("P"));
}

} // namespace

KAVRO_DB_TEST_SUITE(EnvioNFeDemoDb);

} // namespace kavro::test
