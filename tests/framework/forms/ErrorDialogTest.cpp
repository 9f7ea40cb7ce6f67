// The error dialog: translated text, technical detail, silent abort (the accounting path is
// inbound's: tests/inbound/workspace/InconsistenciasContabeisDbTest.cpp).
#include "TestDatabase.h"

#include "framework/forms/U_Erro.h"
#include "platform/ui/EventGuard.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QPlainTextEdit>

using namespace kavro;
using kavro::test::DbTest;

// Each test gets its own F_Erro, the handler set by instalaTratamentoErros and the connection
// named "Data_Base"; errors thrown inside ui::guard then end up in that dialog, where a script
// answers it.
class ErrorDialog : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base only returns from the base's SetUp, so without this check the lines
        // below would go on without a usable database.
        if (IsSkipped())
            return;
        db::Database::setAlias("Data_Base", db());
        framework::F_Erro = new framework::TF_Erro();
        framework::instalaTratamentoErros();
    }
    void TearDown() override
    {
        // The handler goes before the form, so that no error raised during the teardown can reach
        // a deleted F_Erro.
        kavro::setApplicationErrorHandler({});
        delete framework::F_Erro;
        framework::F_Erro = nullptr;
        db::Database::removeAlias("Data_Base");
        DbTest::TearDown();
    }

    // Raises a real database error of the backend: a duplicate key.
    void raiseDuplicate() const
    {
        // Both rows carry CODIGO_EMPRESA 1 and differ in RAZAO_SOCIAL, so the second insert can
        // only collide on the key.
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'B')");
    }
};

TEST_P(ErrorDialog, ShowsTheUserTextAndKeepsTheRawOne)
{
    ui::ScopedScriptedDialogs dialogs;
    QString shownText;
    // shownText keeps the text of the last dialog run, so each check below has to follow its own
    // guard call.
    dialogs.onDialog("F_Erro", [&](QDialog&) {
        shownText = framework::F_Erro->Memo1->toPlainText();
        return int(QDialog::Accepted);
    });

    ui::guard([&] { raiseDuplicate(); });
    EXPECT_EQ(shownText, "Registro já cadastrado. Por favor verifique!");
    EXPECT_FALSE(framework::F_Erro->sMensagemTecnica.isEmpty());
    EXPECT_NE(framework::F_Erro->sMensagemTecnica, shownText);

    ui::guard([] { throw Error("Nota sem itens."); });  // unknown to the package
    EXPECT_EQ(shownText, "Nota sem itens.");
    EXPECT_EQ(framework::F_Erro->informacoesTecnicas(),
              "****** Mensagem Exibida ******\nNota sem itens.\n\n****** Mensagem Técnica ******\nNota sem itens.");

    ui::guard([] { throw Abort(); });
    // The two dialogs are the duplicate key and "Nota sem itens."; a third would mean that Abort
    // was shown.
    EXPECT_EQ(dialogs.dialogsRun().size(), 2u) << "the silent abort shows nothing";

    // A framed window with its title, which the clerk can move off the form it explains.
    const Qt::WindowFlags flags = framework::F_Erro->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(framework::F_Erro->windowTitle(), QStringLiteral("Mensagem"));
}

TEST_P(ErrorDialog, FallsBackToTheRawTextWhenTheDatabaseCannotTranslate)
{
    ui::ScopedScriptedDialogs dialogs;
    QString shownText;
    dialogs.onDialog("F_Erro", [&](QDialog&) {
        shownText = framework::F_Erro->Memo1->toPlainText();
        return int(QDialog::Accepted);
    });
    // With the name gone the handler has no connection to translate through. TearDown removes it
    // once more, so removeAlias has to accept an absent name.
    db::Database::removeAlias("Data_Base");
    ui::guard([] { throw Error("ORA-00942: table or view does not exist"); });
    EXPECT_EQ(shownText, "ORA-00942: table or view does not exist");
}

KAVRO_DB_TEST_SUITE(ErrorDialog);
