// The accounting path of the error dialog: an error of the online accounting integration lists the
// session's inconsistencies (the list the plug-in installs) and clears them; the list's report.
#include "DrawingCommands.h"
#include "TestDatabase.h"

#include "dbpackages/PKG_INCONSISTENCIA_CONTABIL.h"
#include "framework/forms/U_Erro.h"
#include "inbound/workspace/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

using namespace kavro;
using kavro::test::DbTest;

// Checks how a session's accounting inconsistencies are shown after an error and how their report
// prints. The fixture installs the error form, the error handler and a callback that shows the
// list; the first test throws inside ui::guard, so control runs through these to a scripted
// dialog. The two report tests skip that path and build the form themselves. Rows are registered
// on the DbTest connection, which is also published as the alias Data_Base.
class InconsistenciasContabeis : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it is tested again
        // here before db() is used. GoogleTest still runs TearDown after a skip.
        if (IsSkipped())
            return;
        db::Database::setAlias("Data_Base", db());
        framework::F_Erro = new framework::TF_Erro();
        framework::instalaTratamentoErros();
        framework::instalaInconsistenciasContabeis([] { inbound::mostraInconsistenciasContabeis(); });
    }
    void TearDown() override
    {
        // Both hooks are emptied before the form is deleted, so neither stays installed once
        // F_Erro is gone. The alias is removed while the base's connection still exists.
        framework::instalaInconsistenciasContabeis({});
        kavro::setApplicationErrorHandler({});
        delete framework::F_Erro;
        framework::F_Erro = nullptr;
        db::Database::removeAlias("Data_Base");
        DbTest::TearDown();
    }

    int inconsistencyRows() const
    {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO";
        q.open();
        return q.fieldByName("N").asInteger();
    }
};

TEST_P(InconsistenciasContabeis, AccountingErrorsListTheSessionsInconsistenciesAndClearThem)
{
    ui::ScopedScriptedDialogs dialogs;
    // Another session's row stays where it is.
    exec("INSERT INTO KAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DESCRICAO_ERRO, SESSION_ID) "
         "VALUES (1, 'outra', 'OTHER')");

    // The message names CTB_ONLINE, but this session has no rows yet, and the row of OTHER must
    // not open the form.
    ui::guard([] { throw Error("ORA-20001: CTB_ONLINE conta inexistente"); });
    EXPECT_TRUE(dialogs.dialogsRun().empty()) << "no inconsistency: no form";

    dbpackages::PKG_INCONSISTENCIA_CONTABIL::registra(
        db(), {1, QDate(2026, 12, 1), "NE-10", "NFE", "1234", "Conta contábil 1.1.01 sem contrapartida"});
    dbpackages::PKG_INCONSISTENCIA_CONTABIL::registra(db(), {1, QDate(2026, 12, 2), "NE-11", "NFE", "1235", "Centro de custo inativo"});
    // Starting at -1 tells a form that never opened from one that opened empty.
    int rows = -1;
    // The rows are counted while the form is up, because after the guard returns they have been
    // cleared.
    dialogs.onDialog("F_ProcessarContabilizacaoInconsistencia", [&](QDialog& d) {
        rows = static_cast<inbound::TF_ProcessarContabilizacaoInconsistencia&>(d).cxGrid1DBTableView1->model()->rowCount();
        return int(QDialog::Accepted);
    });
    ui::guard([] { throw Error("CTB_ONLINE: falha na contabilização"); });
    EXPECT_EQ(rows, 2);
    // Three rows were in the table, two of this session and one of OTHER, so one is left.
    EXPECT_EQ(inconsistencyRows(), 1) << "only this session's rows are cleared";
    EXPECT_EQ(dbpackages::PKG_INCONSISTENCIA_CONTABIL::pendentes(db()), 0);
    EXPECT_TRUE(framework::F_Erro->sMensagemTecnica.isEmpty());
}

TEST_P(InconsistenciasContabeis, InconsistencyReportCarriesTheRows)
{
    dbpackages::PKG_INCONSISTENCIA_CONTABIL::registra(db(), {1, QDate(2026, 12, 1), "NE-10", "NFE", "1234", "Conta sem contrapartida"});
    // No error path runs here, so the test calls the package itself, after registra and before
    // reabre loads the form.
    exec("BEGIN KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    framework::FormPtr<inbound::TF_ProcessarContabilizacaoInconsistencia> form(
        framework::makeForm<inbound::TF_ProcessarContabilizacaoInconsistencia>());
    form->reabre();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("r.pdf");
    ASSERT_TRUE(report::writePdf(form->Relatorio(), pdf));
    QProcess p;
    // The final "-" sends the text to standard output, where it is read below. The tool must be on
    // the PATH, or waitForFinished returns false and the test stops.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Relação Inconsistências Contabilização")) << qPrintable(text);
    EXPECT_TRUE(text.contains("Conta sem contrapartida"));
    // The date registered as QDate(2026, 12, 1) prints with the day first.
    EXPECT_TRUE(text.contains("01/12/2026"));
    EXPECT_TRUE(text.contains("Pag.:"));
}

// Saved as a definition and loaded back over the same rows, the report lays out the same pages.
TEST_P(InconsistenciasContabeis, InconsistencyReportSavedAsADefinitionLaysOutTheSamePages)
{
    dbpackages::PKG_INCONSISTENCIA_CONTABIL::registra(db(), {1, QDate(2026, 12, 1), "NE-10", "NFE", "1234", "Conta sem contrapartida"});
    exec("BEGIN KAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;");
    framework::FormPtr<inbound::TF_ProcessarContabilizacaoInconsistencia> form(
        framework::makeForm<inbound::TF_ProcessarContabilizacaoInconsistencia>());
    form->reabre();
    report::Report declarado;
    form->montaRelatorio(declarado);
    const QByteArray definicao = declarado.toDefinition();
    auto carregado = report::Report::fromDefinition(definicao, nullptr);
    // The loaded report is given the first one's data source, so a difference in the pages can
    // come from the definition but not from the rows.
    carregado->setDataSource(declarado.dataSource());
    EXPECT_EQ(carregado->toDefinition(), definicao);
    EXPECT_EQ(kavro::test::drawingCommands(carregado->layout()), kavro::test::drawingCommands(declarado.layout()));
}

KAVRO_DB_TEST_SUITE(InconsistenciasContabeis);
