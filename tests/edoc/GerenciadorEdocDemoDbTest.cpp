// The native manager over the demo database: the demo company's authorised NF-e opens with its data,
// its cattle order and its load list list their NF-e. With KAVRO_SCREENSHOT_DIR set the manager on the
// demo NF-e is saved there as "gerenciador-edoc-nativo.png" (run under Xvfb for a real picture). The
// demo NF-e in typing is sent through the simulator; the demo EPEC one is listed.
#include "EdocTestSupport.h"
#include "ScopedSettings.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/ComponentesFiscais.h"
#include "edoc/FormularioPreImpressoEdoc.h"
#include "framework/FormFactory.h"
#include "printing/ImpressaoLayoutNota.h"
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
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Opens the native manager on the demo rows and checks what its dialog shows, what its list
// queries hold and what it writes back after a send through the simulator; a further test prints
// an invoice from a stored layout without opening the manager. Each dialog test registers its
// answer before calling the manager, copies what it needs out of the form inside that answer, and
// asserts after the call returns. The alias, the session and the simulator register are shared
// state, prepared in SetUp.
class GerenciadorEdocDemoDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The base SetUp can skip the test, but that doesn't end this function; the setup must not
        // go on after a skip.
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
    }
    void TearDown() override
    {
        // Pending deleteLater calls are carried out before the alias goes away, so objects the
        // tests left behind are not destroyed after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        pasta_.reset();
        DbTest::TearDown();
    }
    // Looks the id up by number, because the tests know the demo invoices by their document
    // number. It returns 0 when there is no such row.
    int idNFe(int numero) const
    {
        db::Query q(db());
        q.sql() << "SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 1 AND SERIE = '1' AND NUMERO_DOCUMENTO = :N";
        q.paramByName("N").setAsInteger(numero);
        q.open();
        return q.eof() ? 0 : q.field(0).asInteger();
    }
    std::unique_ptr<edoc::GerenciadorEdocNativo> nativo()
    {
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
        // Ownership leaves the factory's pointer here and is taken up by the unique_ptr of the
        // concrete type, which gives the tests the native class's own methods.
        auto* n = dynamic_cast<edoc::GerenciadorEdocNativo*>(g.release());
        EXPECT_NE(n, nullptr);
        return std::unique_ptr<edoc::GerenciadorEdocNativo>(n);
    }

    ScopedSettings settings_;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
};

TEST_P(GerenciadorEdocDemoDb, TheDemoCompanysAuthorisedNFeOpensWithItsData)
{
    // Stops at once if the demo row is missing, instead of opening the manager on id 0.
    ASSERT_NE(idNFe(50102), 0);
    ui::ScopedScriptedDialogs dialogs;
    QString chave, situacao, valor;
    // The labels are read while the dialog is being answered, and copied to locals because the
    // assertions run after the manager has returned.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        chave = f.DBText4->text();
        situacao = f.findChild<QLabel*>(QStringLiteral("DBTextSituacao"))->text();
        valor = f.findChild<QLabel*>(QStringLiteral("DBTextValor"))->text();
        const QString pasta = qEnvironmentVariable("KAVRO_SCREENSHOT_DIR");
        // The log lines and the picture are made only when the variable names a folder; a normal
        // run leaves the form untouched.
        if (!pasta.isEmpty()) {
            f.exibirLog(QStringLiteral("Consultando Status do Serviço..."), Qt::black);
            f.exibirLog(QStringLiteral("NF-e 50102 autorizada: protocolo 135260000501020"), Qt::darkGreen);
            // Lets pending events, such as repaints after the log lines, be handled before the
            // form is grabbed.
            QCoreApplication::processEvents();
            f.grab().save(QDir(pasta).filePath(QStringLiteral("gerenciador-edoc-nativo.png")));
        }
        return 0;
    });
    auto g = nativo();
    const edoc::TNFe r = g->gerenciarNFe(idNFe(50102));
    EXPECT_EQ(chave, QStringLiteral("35261211222333000181550010000501021000501020"));
    EXPECT_EQ(situacao, QStringLiteral("Autorizada"));
    EXPECT_EQ(valor, QStringLiteral("125.300,00"));
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    // No message may have come up along the way; if one did, its text is printed with the failure.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_P(GerenciadorEdocDemoDb, TheDemoCattleOrderAndLoadListListTheirNFe)
{
    ui::ScopedScriptedDialogs dialogs;
    // Starting at -1 separates an answer that never ran from a query that ran and found 0 rows.
    int ordem = -1, romaneio = -1;
    bool guia = false;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        ordem = f.Q_OrdemCompra->recordCount();
        guia = f.V_ExistGuiaRecolhimento;
        return 0;
    });
    nativo()->gerenciarOrdemCompra(9501);
    EXPECT_EQ(ordem, 1) << "the settlement's return invoice";
    EXPECT_TRUE(guia);

    // The second opening needs an answer of its own, since this one reads the load-list query
    // instead of the order's.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        romaneio = static_cast<edoc::TF_eDoc_Nativo&>(d).Q_Romaneio->recordCount();
        return 0;
    });
    // gerenciarRomaneio takes no argument: the load list 9502 is handed over through the IN-clause
    // rows under key 14, which must therefore be stored before the call.
    core::insereClausulaIn(14, 9502.0);
    nativo()->gerenciarRomaneio();
    EXPECT_EQ(romaneio, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

TEST_P(GerenciadorEdocDemoDb, TheDemoNFeInTypingIsSentAndAuthorisedAndTheEpecOneIsListed)
{
    // The pause hook is global, so it is made a no-op only around the send and put back to empty
    // straight afterwards.
    kavro::setWorkstationPause([](int) {});
    ui::ScopedScriptedDialogs dialogs;
    QTemporaryDir xmls;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        // The XML folder and certificate path have to be set before the click, because the send
        // starts from it. The folder is temporary and lives until the test ends, so it outlasts
        // the send.
        f.spdNFe->configuracao().DiretorioXml = xmls.path();
        f.spdNFe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/demo.pfx");
        f.btnEnvia->click();
        return 0;
    });
    nativo()->gerenciarNFe(idNFe(50108));
    kavro::setWorkstationPause({});
    // The row is read afresh from the database, so the check covers what was stored and not merely
    // what the form displayed.
    db::Query nfe(db());
    nfe.sql() << "SELECT SITUACAO, NUMERO_PROTOCOLO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id";
    nfe.paramByName("id").setAsInteger(idNFe(50108));
    nfe.open();
    EXPECT_EQ(nfe.fieldByName("SITUACAO").asString(), QStringLiteral("A"));
    EXPECT_FALSE(nfe.fieldByName("NUMERO_PROTOCOLO").asString().isEmpty());
    // The register is indexed by access key; this one contains series 001 and number 000050108.
    // Three entries with a product name are expected in the text sent.
    EXPECT_EQ(edoc::simulador::RegistroSefaz::global().tx2(QStringLiteral("35261211222333000181550010000501081000501080")).filter(
                  QStringLiteral("xProd_I04=")).size(),
              3);

    db::Query lista(db());
    edoc::preparaConsultaNotasEPEC(lista);
    lista.paramByName(QStringLiteral("empresa")).setAsFloat(1);
    lista.open();
    // Without this stop, a missing 50109 would have the receipt and state read from some other
    // row.
    ASSERT_TRUE(lista.locate(QStringLiteral("numero_documento"), 50109));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("numero_recibo")).asString(), QStringLiteral("351000000050109"));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("situacao")).asString(), QStringLiteral("P"));
}

} // namespace

// Follows the print path by hand: find the typed invoice of company 751, check that the header
// query leads to layout 9900, load that definition and render it with the invoice's id. The query
// factory must stay registered until the document has been made, because the layout obtains its
// header and item queries through it.
TEST_P(GerenciadorEdocDemoDb, TheDemoPlantWithoutElectronicInvoicesPrintsItsTypedInvoiceThroughTheStoredLayout)
{
    db::Query q(db());
    q.sql() << "SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 751 AND NUMERO_DOCUMENTO = 1201 AND SITUACAO = 'D'";
    q.open();
    // The id is read from this row next, so an absent invoice has to end the test.
    ASSERT_FALSE(q.eof());
    const double id = q.field(0).asFloat();
    // the layouts read the managers' queries
    framework::ScopedFormFactory<printing::IConsultasImpressaoNotaFiscal> consultas([](QWidget*) {
        // Supplies the same header and item queries the managers use, without creating a manager
        // or its form.
        struct Consultas : printing::IConsultasImpressaoNotaFiscal {
            printing::ConsultaImpressao Q_NotaFiscal() override { return edoc::consultaNotaFiscalFormulario(); }
            printing::ConsultaImpressao Q_ItemNota() override { return edoc::consultaItemNotaFormulario(); }
        };
        return std::unique_ptr<printing::IConsultasImpressaoNotaFiscal>(std::make_unique<Consultas>());
    });
    db::Query nota(db());
    nota.sql() << edoc::consultaNotaFiscalFormulario().sql;
    nota.paramByName("ID_NOTA_FISCAL").setAsFloat(id);
    nota.open();
    // Ties the invoice to the layout loaded below; otherwise the test could render a layout the
    // invoice doesn't point to.
    EXPECT_EQ(nota.fieldByName("ID_LAYOUT_NOTA_FISCAL").asInteger(), 9900);
    QByteArray definicao;
    {
        db::Query l(db());
        l.sql() << "SELECT LAYOUT FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 9900";
        l.open();
        // The definition is read as text and passed on as UTF-8 bytes, the form
        // documentoLayoutNota receives it in.
        definicao = l.field(0).asString().toUtf8();
    }
    const report::Document paginas = printing::documentoLayoutNota(definicao, id);
    // Guards the access to the first page below.
    ASSERT_GE(paginas.pageCount(), 1);
    // The page's texts are joined with a separator, so the product and the number are found
    // wherever the layout places them.
    const QString textos = paginas.pages[0].texts().join(u'|');
    EXPECT_TRUE(textos.contains(QStringLiteral("COSTILLA VACUNA"))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("1201"))) << textos.toStdString();
}

KAVRO_DB_TEST_SUITE(GerenciadorEdocDemoDb);

} // namespace kavro::test
