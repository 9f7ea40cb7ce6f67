// The demo document models on both databases: the term of commitment loads for the demo user with a
// control of each parameter type and merges the loads of its list; the CT-e documents form finds the
// demo CT-e's contract, declaration, freight letter and fuelling report.
#include "FakeOffice.h"
#include "OdtTeste.h"
#include "TestDatabase.h"

#include "framework/widgets/FormFactory.h"
#include "framework/search/SearchDialogs.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/ModeloDocumento.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_eDocImpressaoDocumentos.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::printing {
namespace {

// Fixture that runs the two document forms without a real word processor, printer or message box.
// SetUp migrates the demo contents, points the alias Data_Base at the test database, enters the
// session as DEMO and then puts the scoped settings, printers, fake office and scripted dialogs in
// place. The tests drive a form and afterwards read what the fake office opened and what the
// dialogs said.
class DemoModelosDb : public kavro::test::DbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to return by
        // itself before it uses db().
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        db().session().userName = QStringLiteral("DEMO");
        settings = std::make_unique<kavro::test::ScopedSettingsFile>();
        printers = std::make_unique<kavro::test::ScopedPrinters>(QStringList{"EPSON_LX300"}, "EPSON_LX300");
        office = std::make_unique<kavro::test::ScopedFakeOffice>();
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        framework::criaDialogosPesquisa();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. GoogleTest also calls TearDown after a skipped SetUp, so
        // the pointers may still be null here, which reset() accepts.
        framework::liberaDialogosPesquisa();
        dialogs.reset();
        office.reset();
        printers.reset();
        settings.reset();
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
    // Returns the paragraphs of an ODT file. When the file can't be opened the path becomes the
    // single paragraph, so the failing expectation prints which file was meant.
    static QStringList paragrafos(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? kavro::test::paragrafosOdt(f.readAll()) : QStringList{caminho};
    }

    // Held by pointer because they must start after the database is ready and end in a fixed
    // order, not with the fixture's constructor and destructor.
    std::unique_ptr<kavro::test::ScopedSettingsFile> settings;
    std::unique_ptr<kavro::test::ScopedPrinters> printers;
    std::unique_ptr<kavro::test::ScopedFakeOffice> office;
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogs;
};

TEST_P(DemoModelosDb, TheTermOfCommitmentHasAControlOfEachTypeAndMergesTheLoadsOfItsList)
{
    auto f = framework::makeOwnedForm<TF_ImprimeDocumento>();
    // The focus handlers are called directly, around the change of text, as a user would enter the
    // field, type the code and leave it.
    f->edtDocumentoEnter(f->edtDocumento);
    f->edtDocumento->setText("9700");
    f->edtDocumentoExit(f->edtDocumento);
    EXPECT_EQ(f->lblDocumento->text(), "TERMO DE COMPROMISSO");
    // qobject_cast gives null both for a missing control and for one of another class, so each
    // line checks existence and type at once. A parameter with a search has its edit under its own
    // name and the button under the prefix psq.
    EXPECT_NE(qobject_cast<QLineEdit*>(f->controle("CODIGO_EMPRESA")), nullptr);
    EXPECT_NE(qobject_cast<QToolButton*>(f->controle("psqCODIGO_EMPRESA")), nullptr);
    EXPECT_NE(qobject_cast<QLabel*>(f->controle("lblPsqCODIGO_EMPRESA")), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(f->controle("RESPONSAVEL")), nullptr);
    EXPECT_NE(qobject_cast<QDateEdit*>(f->controle("DATA_TERMO")), nullptr);
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(f->controle("SEQUENCIAL_ROMANEIO")), nullptr);
    EXPECT_NE(qobject_cast<QToolButton*>(f->controle("psqSEQUENCIAL_ROMANEIO")), nullptr);

    db::Params params;
    // The list travels as one string with a load on each line. Its three lines are what the text
    // later counts as "3 carga(s)".
    params.add("SEQUENCIAL_ROMANEIO").setAsString("501\r\n502\r\n503");
    f->VisualizaDocumentoSemTela(9700, params, f->botaoVisualiza());
    // Must be an ASSERT, as abertos[0] is read next. The dialog texts are added because a failed
    // merge would most likely have left its reason there.
    ASSERT_EQ(office->abertos.size(), 1) << dialogs->texts().join(" | ").toStdString();
    const QString texto = paragrafos(office->abertos[0]).join('\n');
    EXPECT_TRUE(texto.contains("A empresa Norvesa Alimentos Ltda - Famelo, CNPJ 55666777000110, representada por DEMO"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("as 3 carga(s)")) << texto.toStdString();
    EXPECT_EQ(dialogs->texts(), QStringList{kProcessoConcluido});
}

TEST_P(DemoModelosDb, TheDemoCTeHasItsFourDocuments)
{
    // List 16 is emptied first so that 9700 is its one value, and it is filled before FormShow
    // because the test hands the form no other key.
    core::limpaClausulaIn(16);
    core::insereClausulaIn(16, 9700);
    auto f = framework::makeOwnedForm<TF_eDocImpressaoDocumentos>();
    f->FormShow(f.get());
    for (QCheckBox* c : {f->chkContrato, f->chkDeclaracao, f->chkCartaFrete, f->chkAbastecimento}) {
        EXPECT_TRUE(c->isEnabled()) << c->text().toStdString();
        EXPECT_TRUE(c->isChecked()) << c->text().toStdString();
    }
    // With these two cleared, the contract and the declaration remain. That is why two documents
    // are expected, in that order, with one closing message for both.
    f->chkCartaFrete->setChecked(false);
    f->chkAbastecimento->setChecked(false);
    f->B_VisualizaClick(f->B_Visualiza);
    ASSERT_EQ(office->abertos.size(), 2) << dialogs->texts().join(" | ").toStdString();
    EXPECT_TRUE(paragrafos(office->abertos[0]).join('\n').contains("CONTRATO DE PRESTAÇÃO DE SERVIÇO DE TRANSPORTE"));
    EXPECT_TRUE(paragrafos(office->abertos[1]).join('\n').contains("DECLARAÇÃO DO TRANSPORTADOR"));
    EXPECT_EQ(dialogs->texts(), QStringList{kProcessoConcluido});
}

KAVRO_DB_TEST_SUITE(DemoModelosDb);

} // namespace
} // namespace kavro::printing
