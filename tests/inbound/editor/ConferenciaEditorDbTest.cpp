// The invoice editor's conference page and its commands through the editor's own controls: the
// workflow's lock and release over the controls, the write-off and the hand-over to analysis from
// their buttons, the close and the reopen from "&Fechar Nota", and the lists, layouts and formats of
// the divergence and physical-receipt grids.
#include "GravacaoNotaTestSupport.h"
#include "RegrasNotaEntradaTestSupport.h"

#include "FakeEdocService.h"
#include "FakeFormularios.h"
#include "FakeReclassificacao.h"
#include "FakeXmlStore.h"
#include "ScopedSettings.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/DBGrid.h"
#include "framework/report/ReportViewer.h"
#include "framework/report/U_Preview.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/fechamento/ProtocoloPagamento.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/db/DatasetModel.h"
#include "platform/report/Document.h"
#include "xmlimport/ClienteISDM.h"

#include <QAction>
#include <optional>
#include <QLabel>
#include <QTimer>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;
using kavro::test::Nota;

namespace {

// Each test writes its invoices by SQL, opens the list form, points the detail editor at one row
// through editorSobre and then compares the editor's controls with what the database holds. The
// editor is reached through a global pointer, so the tests that loop over a table call liberaForm
// at the end of a pass and let abre set the forms up again for the next.
class ConferenciaEditorDb : public test::RegrasNotaEntradaDbTest {
protected:
    // An invoice with an item of 40 and the situation given; `totalProdutos` other than 40 makes the
    // validation find an obligatory divergence.
    int notaConferencia(const QString& situacao = QStringLiteral("A"), double totalProdutos = 40)
    {
        Nota n;
        n.numero = 9380;
        n.situacao = situacao;
        const int nota = insereNota(n);
        // The first call in a test builds the composite item and the webhook settings; later calls
        // add one plain item row, because that setup is needed once. The post-increment makes the
        // second call see 1 and leave 2, so its item gets key 9412, the third 9413, and the keys
        // stay distinct.
        if (itens_++ == 0) {
            test::insereItemComposto(db(), nota, {});
            test::configuraWebhook(db());
        }
        else
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                                "VALOR_TOTAL) VALUES (%1, %2, 9673, 40)")
                     .arg(9410 + itens_)
                     .arg(nota));
        // One arg call replaces both places of %1, so the products' total and the invoice total
        // stay equal, and the issue date is made the entry date. What is left to differ is the
        // item sum: with totalProdutos 50 against an item of 40 the validation finds 10 too much,
        // with 40 it finds nothing.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = %1, VALOR_TOTAL = %1, DATA_EMISSAO = DATA_ENTRADA "
                            "WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
                 .arg(totalProdutos)
                 .arg(nota));
        return nota;
    }

    // Repeats by hand the steps of opening the editor on an invoice: cursor on the row, main
    // table, FormShow, old number, child datasets and, unless altera is false, edit state. A test
    // that leaves altera true has a row in edit and has to cancel it before the form is released.
    inbound::TF_Nota_Entrada_Detalhe_Novo& editorSobre(inbound::TF_Nota_Entrada_Novo& f, int nota, bool altera = true)
    {
        inbound::TF_Nota_Entrada_Detalhe_Novo* e = inbound::F_Nota_Entrada_Detalhe_Novo;
        EXPECT_NE(e, nullptr);
        EXPECT_TRUE(posiciona(f.Q_Nota_Entrada, nota));
        e->MainTable = &f.Q_Nota_Entrada;
        e->FormShow(e);
        e->auxT = 1;
        // Holds the invoice number as it stood before any change, so it is read while the row is
        // still unedited, ahead of Altera.
        e->numero_antigo = f.Q_Nota_Entrada.fieldByName("NOTA_ENTRADA").asFloat();
        // The child datasets are opened again with this invoice's key, so that items, divergences
        // and the other children belong to the row under test and not to the one the editor last
        // showed.
        for (const inbound::DatasetFilhoNota& filho : e->datasetsFilhos())
            inbound::TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(filho, nota);
        if (altera)
            e->Altera();
        return *e;
    }

    // Sets how divergences are written off for company 1: forma 0 closes directly, 1 goes through
    // the workflow; console switches the two divergence tabs. It is a plain UPDATE, so it depends
    // on the parameters row being there, and the tests call it before abre so that the form opens
    // with the new values.
    void formaBaixa(int forma, int console = 1)
    {
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = %1, UTILIZA_CONSOLE_DIVERGENCIA = %2 "
                            "WHERE CODIGO_EMPRESA = 1")
                 .arg(forma)
                 .arg(console));
    }

    // Adds one approval request of the workflow. The situation is quoted by the statement but the
    // date is pasted as it comes, which is why callers pass it with its own quotes inside the
    // string. The id is the row's key and has to differ from that of every other request in the
    // test.
    void pedido(int nota, int id, const char* situacao, const char* data)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW (ID_APROVACAO_DIVERG_WORKFLOW, "
                            "SEQUENCIAL_NOTA_ENTRADA, DATA, USUARIO, SITUACAO) VALUES (%1, %2, %3, 'ANA', '%4')")
                 .arg(id)
                 .arg(nota)
                 .arg(QLatin1String(data), QLatin1String(situacao)));
    }

    // Reads the stored row and not the editor's dataset, so an expectation on it proves that the
    // change reached the database. A null column comes back as empty text; where null itself
    // matters the tests ask gravado directly.
    QString texto(int nota, const char* coluna) { return gravado(nota, QString::fromLatin1(coluna)).toString(); }

    // Qt reports a widget as disabled when its parent is disabled, so "off" may come from the
    // control or from a panel around it. Text instead of a bool makes a failed comparison
    // readable.
    static std::string estado(const QWidget* w) { return w->isEnabled() ? "on" : "off"; }

private:
    // Counts the invoices made by notaConferencia in one test. GoogleTest builds a new fixture
    // object for each test, so it starts at 0 again every time.
    int itens_ = 0;
};

// The latest request by date decides: pending or endorsed locks the controls, rejected or none
// releases them. Two settings bypass this, the direct write-off and an invoice already closed, and
// there the controls are left as they were.
TEST_P(ConferenciaEditorDb, TheWorkflowLocksAndReleasesTheEditorsControls)
{
    struct Caso {
        const char* nome;
        int forma;
        // The pairs are written in the order of insertion with their dates inside SQL quotes. The
        // two cases with an R and a P differ in which of them is later: R on the 1st and P on the
        // 2nd locks, P on the 1st and R on the 2nd releases.
        std::vector<std::pair<const char*, const char*>> pedidos;   // situation, date
        bool notaFechada;
        bool bloqueada;          // the workflow's lock
        bool reabrirVisivel;
        bool reabrirHabilitado;
    } const casos[] = {
        {"direct write-off", 0, {{"P", "'2026-03-01 10:00:00'"}}, false, false, false, false},
        {"pending", 1, {{"P", "'2026-03-01 10:00:00'"}}, false, true, true, true},
        {"endorsed", 1, {{"V", "'2026-03-01 10:00:00'"}}, false, true, true, true},
        {"rejected", 1, {{"R", "'2026-03-01 10:00:00'"}}, false, false, true, false},
        {"no request", 1, {}, false, false, true, false},
        {"an older rejection does not hide a new request", 1,
         {{"R", "'2026-03-01 10:00:00'"}, {"P", "'2026-03-02 10:00:00'"}}, false, true, true, true},
        {"a newer rejection releases", 1,
         {{"P", "'2026-03-01 10:00:00'"}, {"R", "'2026-03-02 10:00:00'"}}, false, false, true, false},
        {"a locked invoice", 1, {{"P", "'2026-03-01 10:00:00'"}}, true, false, true, false},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        formaBaixa(c.forma);
        const int nota = notaConferencia(QStringLiteral("V"));
        // notaConferencia gives the number 9380 to every invoice, so each pass gets its own: 9381,
        // 9382 and so on.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(9381 + numero).arg(nota));
        // Request keys start ten apart, 9381 for the first case, 9391 for the second, 9401 for the
        // third. That leaves room for ten requests a case before two cases would collide.
        int id = 9381 + 10 * numero++;
        for (const auto& [situacao, data] : c.pedidos)
            pedido(nota, id++, situacao, data);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
        // The caption carries the closed state. The stored situation is V in all the cases, and "a
        // locked invoice" differs from "pending" in this text alone, yet the first expects no lock
        // and the second does. A change of the caption's wording would therefore change the rule
        // as well.
        e.b_conferir_nota->setText(c.notaFechada ? QStringLiteral("&Reabrir Nota") : QStringLiteral("&Fechar Nota"));
        // The two controls start in opposite states so that the three outcomes can be told apart:
        // a lock leaves off and off, a release on and on, and an untouched form off and on. With
        // equal starting states one of the outcomes would look like doing nothing.
        e.DBEdit9->setEnabled(false);
        e.edtPesq->setEnabled(true);
        e.verificaWorkflow();

        // isHidden looks at the widget's own flag. isVisible would also need every parent to be on
        // screen, which would make the answer depend on the page being shown.
        EXPECT_EQ(!e.b_reabrir->isHidden(), c.reabrirVisivel);
        EXPECT_EQ(e.b_reabrir->isEnabled(), c.reabrirHabilitado);
        // The two panels exclude each other: Panel36 belongs to the direct write-off, pnlWorkflow
        // to the workflow, and the setting alone picks one, whatever the requests say.
        EXPECT_EQ(e.Panel36->isHidden(), c.forma != 0);
        EXPECT_EQ(e.pnlWorkflow->isHidden(), c.forma == 0);
        if (c.bloqueada) {
            const std::vector<const QWidget*> travados = {e.DBEdit1, e.DBEdit9, e.edtPesq, e.Edit1, e.b_baixar, e.b_add_item, e.DBDateEdit1};
            for (const QWidget* w : travados)
                EXPECT_EQ(estado(w), "off") << w->objectName().toStdString();
            // The way out of a lock has to stay open: a new invoice, saving, leaving and the
            // reopen button keep working while the fields are off.
            for (const QWidget* w : {e.B_Novo, e.B_Grava, e.B_Sair, e.b_reabrir})
                EXPECT_EQ(estado(w), "on") << w->objectName().toStdString();
            // The menu entries follow the same rule as the buttons: closing and writing off are
            // barred during the lock, and reopening the divergences is possible just then.
            EXPECT_FALSE(e.FecharNota1->isEnabled());
            EXPECT_FALSE(e.BaixarDivergncias1->isEnabled());
            EXPECT_TRUE(e.ReabrirDivergncias1->isEnabled());
        } else if (c.forma != 0 && !c.notaFechada) {
            // released: plain fields enabled, the number fields not, the write-off by the situation
            EXPECT_EQ(estado(e.DBEdit9), "on");
            EXPECT_EQ(estado(e.edtPesq), "on");
            EXPECT_EQ(estado(e.DBEdit25), "off");
            EXPECT_EQ(estado(e.DBDateEdit1), "off");
            EXPECT_EQ(estado(e.b_baixar), "on");
            EXPECT_TRUE(e.FecharNota1->isEnabled());
            EXPECT_FALSE(e.ReabrirDivergncias1->isEnabled());
        } else {
            // nothing walked: the controls keep what they had
            EXPECT_EQ(estado(e.DBEdit9), "off");
            EXPECT_EQ(estado(e.edtPesq), "on");
        }
        // editorSobre put the row in edit state, so the edit is dropped before the form goes;
        // nothing of this pass is meant to be posted.
        f.Q_Nota_Entrada.cancel();
        liberaForm();
    }
}

// An approved request is a third state beside lock and release. The controls begin with mixed
// values, off, on and on, and have to come out with the same ones, which neither a lock nor a
// release would leave.
TEST_P(ConferenciaEditorDb, AnApprovedRequestChangesNothing)
{
    formaBaixa(1);
    const int nota = notaConferencia(QStringLiteral("V"));
    pedido(nota, 9390, "A", "'2026-03-01 10:00:00'");
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    e.DBEdit9->setEnabled(false);
    e.edtPesq->setEnabled(true);
    e.b_reabrir->setEnabled(true);
    e.verificaWorkflow();
    EXPECT_EQ(estado(e.DBEdit9), "off");
    EXPECT_EQ(estado(e.edtPesq), "on");
    EXPECT_EQ(estado(e.b_reabrir), "on");
}

// The same button leads two ways. Under the direct setting an accepted justification closes the
// invoice and reports it; under the workflow setting it files a request and the invoice stays in
// V. Cancelling the dialog has to leave no trace: no close, no request, no post.
TEST_P(ConferenciaEditorDb, TheWriteOffButtonClosesDirectlyOrAsksTheWorkflow)
{
    struct Caso {
        const char* nome;
        int forma;
        bool justifica;
        // The situation, the number of requests and the number of posts are checked together, so
        // that a close without its report, or a request that also closes, fails the case.
        const char* situacao;      // written afterwards
        int pedidos;
        int posts;
    } const casos[] = {
        {"direct", 0, true, "F", 0, 1},
        {"direct, justification cancelled", 0, false, "V", 0, 0},
        {"workflow", 1, true, "V", 1, 0},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        formaBaixa(c.forma);
        const int nota = notaConferencia(QStringLiteral("V"));
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(9400 + numero++).arg(nota));
        // A pending divergence is inserted so that there is something to write off.
        test::insereDivergencia(db(), nota, QStringLiteral("A"), QStringLiteral("P"));
        test::FakesFormularios fakes;
        // The text is supplied by the fake form at the moment it is shown, and line by line the
        // same text is expected in the invoice's justification column after a close.
        fakes.justificativa.configura = [](test::FakeJustificativa& j) { j.texto = QStringLiteral("Peso conferido na balança"); };
        test::FakeReclassificacao webhook;
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
        e.b_baixar->setEnabled(true);
        // The answer has to be registered before the click, since the dialog runs inside the click
        // handler and the click does not return until it is answered.
        dialogs->answerDialog(QStringLiteral("TF_Consulta_Divergencia_Baixar"),
                              [&c](QDialog&) { return c.justifica ? int(QDialog::Accepted) : int(QDialog::Rejected); });
        e.b_baixar->click();

        EXPECT_EQ(texto(nota, "SITUACAO").toStdString(), c.situacao);
        EXPECT_EQ(webhook.posts().size(), size_t(c.posts));
        // Counted for the invoice's key and in all three cases, so the two direct ones also prove
        // that no request was filed on the way.
        db::Query pedidos(db());
        pedidos.sql() << "SELECT COUNT(*) N FROM KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
        pedidos.paramByName("N").setAsFloat(nota);
        pedidos.open();
        EXPECT_EQ(pedidos.fieldByName("N").asInteger(), c.pedidos);
        // User, justification and date of the write-off are stored just when the write-off itself
        // closes the invoice, so they are looked at in that case alone.
        if (QLatin1String(c.situacao) == QLatin1String("F")) {
            EXPECT_EQ(texto(nota, "USUARIO_BAIXA_DIVERGENCIA"), core::usuarioAtual());
            EXPECT_EQ(texto(nota, "JUSTIFICATIVA_BAIXA_DIVERGEN").toStdString(), "Peso conferido na balança");
            EXPECT_FALSE(gravado(nota, QStringLiteral("DATA_BAIXA_DIVERGENCIA")).isNull());
            EXPECT_FALSE(e.DBEdit9->isEnabled());   // the closed invoice is locked
        }
        if (c.forma != 0) {
            EXPECT_FALSE(e.b_reabrir->isHidden());
            EXPECT_TRUE(e.b_reabrir->isEnabled());   // the new request locks the invoice
            EXPECT_FALSE(e.DBEdit9->isEnabled());
        }
        // Whether the row is still in edit depends on the path taken, a close or a cancelled
        // dialog, hence the test before the cancel.
        if (f.Q_Nota_Entrada.editing())
            f.Q_Nota_Entrada.cancel();
        liberaForm();
    }
}

// A round trip: sending keeps the present situation in SITUACAO_ANTERIOR and sets O, undoing puts
// the kept one back and empties the column. So D becomes O with D remembered, and later D with
// nothing remembered. The undo is refused as long as a divergence has left the pending state.
TEST_P(ConferenciaEditorDb, TheAnalysisButtonSendsAndUndoesThroughTheEditor)
{
    formaBaixa(0);
    const int nota = notaConferencia(QStringLiteral("D"));
    test::insereDivergencia(db(), nota, QStringLiteral("O"), QStringLiteral("P"));
    inbound::TF_Nota_Entrada_Novo& f = abre();
    // The row is opened without edit state, because the button writes to the database and then
    // reads the row again.
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota, false);
    e.PageControl1->setCurrentWidget(e.TabSheetConferencia);
    e.pgcConferencia->setCurrentWidget(e.tbsDivergenciaCompra);
    // Qt signals a page change only when the page really differs. Calling the handler directly
    // makes the button's state be worked out even if the page was already the current one.
    e.pgcConferenciaChange(e.pgcConferencia);
    ASSERT_TRUE(e.b_EnviarAnalise->isEnabled());
    EXPECT_EQ(e.b_EnviarAnalise->text().toStdString(), "Enviar para Análise");

    // Each press asks for confirmation, so one Yes is queued before each press; without it the
    // question would have no prepared answer.
    dialogs->answer(ui::Button::Yes);
    e.b_EnviarAnalise->click();
    EXPECT_EQ(texto(nota, "SITUACAO").toStdString(), "O");
    EXPECT_EQ(texto(nota, "SITUACAO_ANTERIOR").toStdString(), "D");
    EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("SITUACAO").asString().toStdString(), "O");   // the row read again
    // Reading the row again must not move the cursor: the dataset still stands on the same
    // invoice.
    EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(), nota);
    EXPECT_EQ(e.b_EnviarAnalise->text().toStdString(), "Desfazer Envio");
    EXPECT_EQ(e.b_conferir_nota->text().toStdString(), "&Fechar Nota");
    // A second run of the page handler shows that the caption is derived from the invoice's
    // situation and does not fall back to the first text.
    e.pgcConferenciaChange(e.pgcConferencia);
    EXPECT_EQ(e.b_EnviarAnalise->text().toStdString(), "Desfazer Envio");

    // refused while a divergence is no longer pending; then undone
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = 'R' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
    dialogs->answer(ui::Button::Yes);
    // The handler is called directly and not by a click, because Qt does not support an exception
    // that passes through its signal delivery. The Abort can thus be caught here.
    EXPECT_THROW(e.b_EnviarAnaliseClick(e.b_EnviarAnalise), Abort);
    EXPECT_EQ(texto(nota, "SITUACAO").toStdString(), "O");
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = 'P' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
    dialogs->answer(ui::Button::Yes);
    e.b_EnviarAnalise->click();
    EXPECT_EQ(texto(nota, "SITUACAO").toStdString(), "D");
    EXPECT_TRUE(gravado(nota, QStringLiteral("SITUACAO_ANTERIOR")).isNull());
    EXPECT_EQ(e.b_EnviarAnalise->text().toStdString(), "Enviar para Análise");
    EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("SITUACAO").asString().toStdString(), "D");
}

// Closing runs the validation first. With a total of 40 against the item of 40 it goes through,
// reports one post and locks the editor; with 50 the invoice stops in D, the editor stays open,
// the write-off is offered and nothing is posted.
TEST_P(ConferenciaEditorDb, TheCloseButtonClosesOrLeavesTheDivergencesAndTheReopenOpens)
{
    struct Caso {
        const char* nome;
        double totalProdutos;
        const char* situacao;
        bool editorHabilitado;
        bool baixar;
        int posts;
    } const casos[] = {
        {"no divergence", 40, "F", false, false, 1},
        {"an obligatory divergence", 50, "D", true, true, 0},
    };
    int numero = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The direct write-off with the console off, so that neither the workflow's lock nor the
        // console has a say in what the controls show.
        formaBaixa(0, 0);
        const int nota = notaConferencia(QStringLiteral("A"), c.totalProdutos);
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(9410 + numero++).arg(nota));
        test::FakesFormularios fakes;
        test::FakeReclassificacao webhook;
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Fechar Nota");
        e.b_conferir_nota->click();

        EXPECT_EQ(texto(nota, "SITUACAO").toStdString(), c.situacao);
        EXPECT_EQ(webhook.posts().size(), size_t(c.posts));
        EXPECT_EQ(e.DBEdit9->isEnabled(), c.editorHabilitado);
        EXPECT_EQ(e.b_baixar->isEnabled(), c.baixar);
        // The caption turns only after a real close. An invoice left with divergences still offers
        // to close, since it was not closed.
        EXPECT_EQ(e.b_conferir_nota->text().toStdString(), c.editorHabilitado ? "&Fechar Nota" : "&Reabrir Nota");
        if (!c.editorHabilitado) {
            // the reopen: open again, reported as a reopen
            e.b_conferir_nota->click();
            EXPECT_EQ(texto(nota, "SITUACAO").toStdString(), "A");
            EXPECT_EQ(webhook.posts().size(), size_t(c.posts) + 1);
            EXPECT_EQ(e.b_conferir_nota->text().toStdString(), "&Fechar Nota");
            EXPECT_TRUE(e.DBEdit9->isEnabled());
        }
        if (f.Q_Nota_Entrada.editing())
            f.Q_Nota_Entrada.cancel();
        liberaForm();
    }
}

TEST_P(ConferenciaEditorDb, TheConferencePageFollowsTheConsoleAndTheCategorysLayout)
{
    const int nota = notaConferencia(QStringLiteral("D"));
    test::insereDivergencia(db(), nota, QStringLiteral("O"), QStringLiteral("P"));   // with an occurrence item
    test::insereDivergencia(db(), nota, QStringLiteral("A"), QStringLiteral("R"));   // without one
    // The update and the insert that follows it work together as an upsert in plain SQL: whichever
    // the starting state, company 1 ends with a tolerance of 5. The insert yields one row for each
    // row of CONFIG_KAVRO, so it counts on that table holding a single one.
    exec("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET TOLERANCIA_RECEPCAO_FISICA = 5 WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, TOLERANCIA_RECEPCAO_FISICA) "
         "SELECT 1, 5 FROM KAVRO.CONFIG_KAVRO WHERE NOT EXISTS (SELECT 1 FROM KAVRO_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1)");
    // The same two divergences are seen through both settings: without the console the list holds
    // both, with it one of them.
    struct Caso {
        const char* nome;
        int console;
        int divergencias;
    } const casos[] = {{"console off", 0, 2}, {"console on", 1, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        formaBaixa(0, c.console);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota, false);
        e.PageControl1->setCurrentWidget(e.TabSheetConferencia);
        e.PageControl1Change(e.PageControl1);
        // A hidden tab stays in the tab widget, so indexOf still finds it and its visibility can
        // be asked; a removed tab would give -1.
        EXPECT_EQ(e.pgcConferencia->isTabVisible(e.pgcConferencia->indexOf(e.tbsDivergenciaCompra)), c.console == 1);
        EXPECT_EQ(e.pgcConferencia->isTabVisible(e.pgcConferencia->indexOf(e.tbsDivergenciaResolvida)), c.console == 1);
        ASSERT_TRUE(e.Q_Compra.active());
        EXPECT_EQ(e.Q_Compra.recordCount(), c.divergencias);
        ASSERT_TRUE(e.Q_DivergenciaRecepcaoFisica.active());
        ASSERT_FALSE(e.Q_DivergenciaRecepcaoFisica.isEmpty());
        // The number is set to a width of eight with a decimal comma, so "5,00" gets four spaces
        // in front before the percent sign. The spaces are part of the expected text.
        EXPECT_EQ(e.Q_DivergenciaRecepcaoFisica.fieldByName("TOLERANCIA_DESC").asString().toStdString(), "    5,00%");
        EXPECT_EQ(e.Q_DivergenciaRecepcaoFisica.fieldByName("PRODUTO").asString().toStdString(), "9673 - KIT CHURRASCO");
        // The weight on the invoice shows four decimals and the outgoing weight three, so the two
        // formats must not be merged into one.
        EXPECT_EQ(e.Q_DivergenciaRecepcaoFisica.fieldByName("PESO_NOTA").displayFormat.toStdString(), "#,###,###,##0.0000");
        EXPECT_EQ(e.Q_DivergenciaRecepcaoFisica.fieldByName("PESO_SAIDA").displayFormat.toStdString(), "#,###,###,##0.000");
        EXPECT_EQ(e.memoComoResolver->dataField().toStdString(), "COMO_RESOLVER");
        f.Q_Nota_Entrada.cancel();
        liberaForm();
    }

    // the two layouts by the category's occurrence-report flag
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota, false);
    auto* m = qobject_cast<db::DatasetModel*>(e.view_RecepcaoFisica->model());
    ASSERT_NE(m, nullptr);
    // Columns are found by field name through the model, so the check does not depend on their
    // order in the grid.
    auto oculta = [&](const char* campo) { return e.view_RecepcaoFisica->isColumnHidden(m->columnOfField(QString::fromLatin1(campo))); };
    // The flag goes from 1 to 0 on the same open form. The second pass thus also shows that
    // columns hidden by the first layout come back, and that those it showed are hidden.
    // DESCONSIDERAR stays hidden in both.
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        e.solicita_boletim_ocorrencia = flag;
        e.PageControl1->setCurrentWidget(e.TabSheetConferencia);
        e.PageControl1Change(e.PageControl1);
        EXPECT_EQ(oculta("PESO_SAIDA"), flag == 0);
        EXPECT_EQ(oculta("QUANTIDADE_SAIDA"), flag == 0);
        EXPECT_EQ(oculta("PESO_NF_COMPLEMENTO"), flag == 1);
        EXPECT_EQ(oculta("QTDE_NF_DEVOLUCAO"), flag == 1);
        EXPECT_EQ(oculta("TOLERANCIA_DESC"), flag == 1);
        EXPECT_TRUE(oculta("DESCONSIDERAR"));
    }
}


// Two services stand behind the buttons and both are replaced by local fakes. The store of XML
// files answers first; the second service is asked after the store has been emptied, which the
// list of its requests proves by being empty until then.
TEST_P(ConferenciaEditorDb, TheKeyCheckButtonsShowTheResultBesideTheKeyAndTheTimerClearsTheText)
{
    const QString chave = QStringLiteral("35260322333444000181550010000047111000047110");
    test::ScopedSettings settings;
    test::FakeEdocService edoc;
    test::FakeXmlStore loja;
    xmlimport::instalaClienteISDM();
    settings.set(QStringLiteral("xmlstore/servidor"), loja.url());
    db::Query parametros(db());
    parametros.sql() << "INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, XML_HOST, XML_PORTA, XML_GRUPO, XML_USUARIO, XML_SENHA, "
                        "EDOC_DELIMITADOR) VALUES (:EMPRESA, 'http://127.0.0.1', :PORTA, 'G1', 'fiscal', 'segredo', '|')";
    // The parameters are written for the session's company and with the port the fake took, so the
    // editor's request reaches the fake; a row for another company would not be used.
    parametros.paramByName("EMPRESA").setValue(core::empresaAtual());
    parametros.paramByName("PORTA").setAsInteger(edoc.porta());
    parametros.execSql();
    Nota n;
    n.numero = 9395;
    n.chave = chave;
    const int nota = insereNota(n);
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    e.SBConsultaSEFAZ->setEnabled(true);   // the panel's rule (document model, company switch) enables them
    e.SBSinconizaSEFAZ->setEnabled(true);
    // An authorised invoice is recorded as "N", shows the good icon and opens no message. Any
    // refusal tried here keeps the situation's own word, shows the error icon and the text, and
    // opens one message.
    struct Caso {
        const char* nome;
        const char* situacao;
        const char* erro;
        bool ok;
    } const casos[] = {{"cancelled", "CANCELADA", "CANCELADA", false}, {"authorised", "AUTORIZADA", "N", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared in each pass, so that the count of messages below is that of this click alone.
        dialogs->clear();
        xmlimport::NFeStruct r;
        r.chave = chave;
        r.situacao = QString::fromLatin1(c.situacao);
        loja.setRegistros({r});
        e.SBSinconizaSEFAZ->click();
        EXPECT_EQ(e.ErroChaveAcessoSefaz.toStdString(), c.erro);
        EXPECT_EQ(!e.SBResultadoSefazOk->isHidden(), c.ok);
        EXPECT_EQ(!e.SBResultadoSefazErro->isHidden(), !c.ok);
        EXPECT_EQ(!e.LblResultadoSefaz->isHidden(), !c.ok);
        EXPECT_TRUE(e.TimerSefaz->isActive());
        EXPECT_EQ(dialogs->texts().size(), c.ok ? 0 : 1);
    }
    EXPECT_TRUE(edoc.envios().empty());

    // the result text goes with the timer; the icons stay
    loja.setRegistros({});
    edoc.respondeEnvia(test::FakeEdocService::resposta(QStringLiteral("656"), QStringLiteral("Consumo indevido")));
    e.SBConsultaSEFAZ->click();
    EXPECT_EQ(e.LblResultadoSefaz->text().toStdString(), "Consumo indevido, tente mais tarde.");
    EXPECT_EQ(e.ErroChaveAcessoSefaz.toStdString(), "NÃO LOCALIZADA");
    EXPECT_EQ(e.SincronizaTecnoSpeed, 1);
    // The timer's handler is called instead of waiting for the interval, which keeps the test
    // quick and independent of the clock.
    e.TimerSefazTimer(e.TimerSefaz);
    EXPECT_TRUE(e.LblResultadoSefaz->isHidden());
    EXPECT_TRUE(e.LblResultadoSefaz->text().isEmpty());
}

// Titles reach the protocol by two routes, by the invoice's key on the title itself or through a
// due-date row. The advance is left out although it carries the key. So of the three titles
// inserted, 93971 and 93972 are printed and 93973 is not.
TEST_P(ConferenciaEditorDb, ThePaymentProtocolPrintsTheInvoicesTitlesOrSaysThereAreNone)
{
    Nota n;
    n.numero = 9397;
    n.situacao = QStringLiteral("F");
    n.chave = QStringLiteral("35260322333444000181550010000093971000093970");
    const int nota = insereNota(n);
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota, false);
    // Called directly, because a click on a disabled button does nothing in Qt; further down the
    // button is enabled first and then clicked.
    e.btnProtocoloClick(e.btnProtocolo);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Não existe Protocolo a ser impresso!")});
    EXPECT_FALSE(e.Q_Protocolo.active());

    // Supplier 102 receives the payment of the second title. Its seller and bank are filled here
    // so that they can be looked for in the print.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET NOME_VENDEDOR = 'JOAO VENDAS', CODIGO_BANCO = 341, CODIGO_AGENCIA = '1234', CONTA_CORRENTE_FORNECEDOR = '56789' "
         "WHERE CODIGO_FORNECEDOR = 102");
    const QString titulos[] = {
        // by the invoice's key, no due-date row
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
        "DATA_VENCIMENTO, SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA) VALUES (9420, 1, 101, '93971', 1500.5, '2026-04-10', 'A', 'M', %1)",
        // through a due date, paid to another supplier
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
        "DATA_VENCIMENTO, SITUACAO, ORIGEM, CODIGO_FAVORECIDO) VALUES (9421, 1, 101, '93972', 200, '2026-05-10', 'A', 'M', 102)",
        "INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR) "
        "VALUES (9422, %1, 9421, 200)",
        // an advance is not paid by the protocol
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
        "DATA_VENCIMENTO, SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA) VALUES (9423, 1, 101, '93973', 50, '2026-03-10', 'A', 'A', %1)",
    };
    // The second title names no invoice and has no %1; arg on a text without a marker only earns a
    // warning from Qt, so it is skipped there. The order matters too: title 9421 exists before the
    // due date that refers to it.
    for (const QString& t : titulos)
        exec(t.contains(QLatin1String("%1")) ? t.arg(nota) : t);

    struct Caso {
        const char* nome;
        int pais;
        QString numeroNota, numeroTitulo;
    } const casos[] = {
        {"Brazil", 1058, QStringLiteral("9397"), QStringLiteral("93971")},
        {"country without ICMS", 5860, QStringLiteral("000-000-0009397"), QStringLiteral("000-000-0009397-1")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = %1").arg(c.pais));
        // An open dataset keeps the row it has read, so it is closed and opened for the new
        // country to be seen.
        f.Q_ConfigKavro.close();
        f.Q_ConfigKavro.open();
        dialogs->clear();
        QStringList textos;
        int paginas = 0;
        // The preview is modal and exists only during the click, so its page count and texts are
        // copied out inside the answer, and the expectations run on the copies afterwards.
        dialogs->answerDialog<framework::TF_Preview>([&](framework::TF_Preview& p) {
            paginas = p.ppViewer1->pageCount();
            for (const report::Page& pagina : p.ppViewer1->document().pages)
                textos << pagina.texts();
            return int(QDialog::Accepted);
        });
        e.btnProtocolo->setEnabled(true);
        e.btnProtocolo->click();
        EXPECT_TRUE(dialogs->texts().isEmpty());
        EXPECT_EQ(paginas, 1);
        // The heading comes once for each title, hence two on the single page. The seller and bank
        // labels come once in all, which shows that the two blocks are two titles and not two
        // copies.
        EXPECT_EQ(textos.count(QStringLiteral("Protocolo de Pagamento")), 2);
        EXPECT_TRUE(textos.contains(QStringLiteral("1.500,50"))) << textos.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(textos.contains(c.numeroNota)) << textos.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(textos.contains(c.numeroTitulo)) << textos.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(textos.contains(QStringLiteral("93973")));
        // the favoured supplier's seller and bank only on the title paid to it
        EXPECT_EQ(textos.count(QStringLiteral("Vendedor:")), 1);
        EXPECT_EQ(textos.count(QStringLiteral("JOAO VENDAS")), 1);
        EXPECT_EQ(textos.count(QStringLiteral("Banco:")), 1);
        EXPECT_EQ(textos.count(QStringLiteral("341")), 1);
        EXPECT_FALSE(e.Q_Protocolo.active());
    }
}

// Digits fill the mask from the right, and both 0 and # take one. 93971 in fourteen places gives
// 000-000-0009397-1; fifteen digits leave one over, which goes in front, so 000 becomes 1234. A
// plain # adds no zeros, so 00042 shows as 42. The value 0 shows the mask's third part.
TEST(ProtocoloPagamento, DocumentNumbersThroughTheCountrysMasks)
{
    struct Caso {
        const char* mascara;
        QVariant valor;
        const char* esperado;
    } const casos[] = {
        {"000-###-#######;0;_", 9397, "000-000-0009397"},
        {"000-###-#######;0;_", 0, "_"},
        {"000-###-#######-#;0;", QStringLiteral("93971"), "000-000-0009397-1"},
        {"000-###-#######-#;0;", QStringLiteral("123456789012345"), "1234-567-8901234-5"},   // more digits than places: in front
        {"#;0;", QStringLiteral("00042"), "42"},
        {"#;0;", QStringLiteral("9690/1"), "9690/1"},   // not a number: as it is
        {"", 9397, "9397"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mascara);
        EXPECT_EQ(inbound::numeroProtocolo(QString::fromLatin1(c.mascara), c.valor).toStdString(), c.esperado);
    }
    // Without a country there is no mask at all. For 1058 the title has one and the invoice number
    // none, so that number prints as it is; 5860 gives the invoice number its grouped form.
    EXPECT_TRUE(inbound::mascarasProtocolo(QVariant()).titulo.isEmpty());
    EXPECT_EQ(inbound::mascarasProtocolo(1058).titulo.toStdString(), "#;0;");
    EXPECT_TRUE(inbound::mascarasProtocolo(1058).notaEntrada.isEmpty());
    EXPECT_EQ(inbound::mascarasProtocolo(5860).notaEntrada.toStdString(), "000-###-#######;0;_");
}

// What can be reimbursed is the part of the supplier's advances on this invoice that no due date
// has taken. AD1 gives 300 less 100, that is 200; AD2 is used up, AD3 is another supplier's and
// NF1 is no advance. V_Ressarcimento_Automatico then decides whether the value is refused, taken
// or asked for.
TEST_P(ConferenciaEditorDb, TheReimbursementTakesTheSuppliersOpenAdvancesOfTheInvoice)
{
    Nota n;
    n.numero = 9398;
    const int nota = insereNota(n);
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 1000 "
                        "WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
    const QString linhas[] = {
        // an advance of the supplier, 100 of it already taken by a due date: 200 to compensate
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
        "SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA) VALUES (9424, 1, 101, 'AD1', 300, 'A', 'A', %1)",
        "INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR) "
        "VALUES (9425, %1, 9424, 100)",
        // one wholly taken, one of another supplier, an ordinary title: none counts
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
        "SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA) VALUES (9426, 1, 101, 'AD2', 50, 'A', 'T', %1)",
        "INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR) "
        "VALUES (9427, %1, 9426, 50)",
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
        "SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA) VALUES (9428, 1, 102, 'AD3', 70, 'A', 'A', %1)",
        "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, "
        "SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA) VALUES (9429, 1, 101, 'NF1', 1000, 'A', 'M', %1)",
    };
    for (const QString& l : linhas)
        exec(l.arg(nota));
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    struct Caso {
        const char* nome;
        const char* modo;
        // An empty optional means that no question may appear: no answer is prepared, and the
        // number of messages is expected to be 0.
        std::optional<ui::Button> resposta;
        double valor;
    } const casos[] = {
        {"never", "N", std::nullopt, 0},
        {"without asking", "S", std::nullopt, 200},
        {"asked, yes", "P", ui::Button::Yes, 200},
        {"asked, no", "P", ui::Button::No, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs->clear();
        // Set back to 0 before every pass. Otherwise the 200 of the case before would still stand
        // in the field and "asked, no" could not be told from a yes.
        f.Q_Nota_Entrada.fieldByName("VALOR_RESSARCIMENTO").setAsFloat(0);
        if (c.resposta)
            dialogs->answer(*c.resposta);
        e.V_Ressarcimento_Automatico = QString::fromLatin1(c.modo);
        e.calculaRessarcimento();
        EXPECT_DOUBLE_EQ(f.Q_Nota_Entrada.fieldByName("VALOR_RESSARCIMENTO").asFloat(), c.valor);
        EXPECT_EQ(dialogs->texts().size(), c.resposta ? 1 : 0);
    }
    // The messages left are those of the last pass, the one answered with no. The text names 300
    // as the advances, 1000 as the invoice and 200 as the balance, so the 50 of AD2 and the 70 of
    // AD3 are in neither figure.
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_EQ(dialogs->texts()[0].toStdString(),
              "O(s) adiantamentos(s) selecionados(s) de (R$ 300,00) ultrapassam o Valor do Acerto (R$ 1.000,00), restando um Saldo "
              "a Compensar de (R$ 200,00).  Deseja gerar um ressarcimento neste valor?");
}

} // namespace

// TEST_P bodies run once their suite is instantiated, which is done here for the fixture; the mask
// test is a plain TEST and does not depend on this line.
KAVRO_DB_TEST_SUITE(ConferenciaEditorDb);
