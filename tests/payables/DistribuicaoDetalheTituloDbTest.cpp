// The detail form's "Distribuição Financeira" through its widgets: the regeneration from the
// invoice at each of its triggers and only inside the cost date, a refused save that leaves the row
// and the shares as they were, the share dialog as it opens and saves, the delete's warning and the
// instalment button.
#include "TitulosPagarTeste.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Each test drives the real list and detail forms over seeded rows and compares what the widgets
// show with what the tables hold. SetUp seeds title 1 of 100 linked to invoice 70, then builds the
// forms. A test changes rows, calls `mostra` with a step, and the step runs while the detail form
// is open; checks after `mostra` see the state once it has closed. The list's query is the dataset
// the detail form edits, so values set through `titulo1` are pending edits, whereas `custos` reads
// the stored shares.
class DistribuicaoDetalheTituloDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this test
        // the inserts below would still run with no database prepared.
        if (IsSkipped())
            return;
        // The registration has to come before the factory call further down, which can only create
        // a form it knows.
        registraTitulosPagar();
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR, PERMITE_EXCLUIR_DISTRIB_FIN,"
             " ALTERAR_DISTRIBUICAO) VALUES (1, 'João', 'JOAO', 1, 1, 1)");
        exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ALTERA_TITULO_PAGAR) VALUES (1, 1)");
        exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Despesas', 'D')");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO)"
             " VALUES (3101, 'Material de consumo', 1, 1, 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (10, 'Abate', 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (11, 'Desossa', 1)");
        for (int o : {10, 11})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (%1, 1)").arg(o));
        // Both cost objects are paired with empenho 3101 in company 1, so a test can move a share
        // between 10 and 11 and still save it.
        for (int o : {0, 10, 11})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (3101, 1, %1)").arg(o));
        // This is the boundary for regeneration and it counts as inside: a title issued on
        // 2026-01-01 gets its shares, one issued on 2025-12-31 does not.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = '2026-01-01'");
        // The invoice totals 1000 but title 1 is only 100 of it, and the regenerated share is 100:
        // it takes empenho 3101 and object 10 from the invoice and follows the title's value.
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ORIGEM, DATA_ENTRADA, VALOR_TOTAL, CODIGO_EMPENHO,"
             " CODIGO_OBJETO_CUSTO) VALUES (70, 1, 'M', '2026-02-01', 1000, 3101, 10)");
        titulo(1, 100, "2026-06-10", QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("70"));
        // Rows inserted with explicit keys do not advance a sequence. Restarting both at 1000
        // keeps the keys the forms generate clear of the hand-written key 1, and makes generated
        // titles sort after title 1.
        db::Migration m;
        m.version = 9441;
        m.name = QStringLiteral("9441_chaves_teste.sql");
        m.script = QStringLiteral("ALTER SEQUENCE KAVRO_FIN.SQ_TITULO_PAGAR RESTART WITH 1000;\n"
                                  "ALTER SEQUENCE KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR RESTART WITH 1000;\n");
        db::migrate(db(), {m});
        titulos = framework::FormFactory<ITitulo_Pagar>::create();
        // `titulos` owns the form; `lista` and `detalhe` are plain pointers into it, valid only as
        // long as it lives.
        lista = dynamic_cast<TF_Titulo_Pagar*>(titulos.get());
        detalhe = &lista->detalhe();
    }

    // The detail form on title `chave` for a change, `durante` run while it is open, then closed
    // with `fecho` answered to the save question.
    void mostra(double chave, const std::function<void()>& durante, ui::Button fecho = ui::Button::No)
    {
        // The query is closed and reopened with fresh parameters on each call, so a second
        // `mostra` in one test picks up what `exec` changed in between.
        db::Query& q = lista->Q_TituloPagarLista;
        q.close();
        q.paramByName("chave").setAsFloat(chave);
        q.paramByName("empresa").setAsFloat(0);
        q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
        for (const char* s : {"aberto", "liquidado", "vencido"})
            q.paramByName(QString::fromLatin1(s)).setAsString(QStringLiteral("S"));
        q.open();
        // A failed assertion leaves only `mostra`, not the calling test, so the step never runs
        // and the caller's later expectations are still evaluated.
        ASSERT_EQ(q.recordCount(), 1);
        // The handler must be in place before AlteraRegistro shows the form. It uses `durante` by
        // reference, which holds because the form is opened and closed before `mostra` returns.
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&, fecho](QDialog& d) {
            durante();
            // A step that saves may already have closed the form; then no answer is queued that a
            // later question could pick up. Otherwise the answer goes in before the reject, since
            // the question comes up while the form is closing.
            if (d.isVisible()) {
                dialogos.answer(fecho);
                d.reject();
            }
            return d.result();
        });
        detalhe->AtivaOuDesativa = 1;
        detalhe->AlteraRegistro(q);
    }
    // The reference follows the query, not the key: after a new title or generated instalments it
    // stands on another row than title 1.
    db::Query& titulo1() { return lista->Q_TituloPagarLista; }
    // Each line reads empenho|object|value, so "3101|10|100" is 100 on object 10. The key is fixed
    // at title 1 whatever row the form stands on.
    QStringList custos() { return linhas("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"
                                         " WHERE SEQUENCIAL_TITULO_PAGAR = 1 ORDER BY ID_CUSTO_TITULO_PAGAR"); }
    // Qt signals a tab change only when the index differs, so calling this again while the page is
    // showing triggers nothing.
    void abaDistribuicao() { detalhe->PageControl1->setCurrentIndex(1); }

    // Declared before the form so that it is destroyed after it; the scripted answers stay
    // installed while the form is torn down.
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<ITitulo_Pagar> titulos;
    TF_Titulo_Pagar* lista = nullptr;
    TF_Titulo_Pagar_Detalhe* detalhe = nullptr;
};

TEST_P(DistribuicaoDetalheTituloDb, TheTabChangeRegeneratesOnlyInsideTheCostDate)
{
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_EMISSAO = '2025-12-31'");
    mostra(1, [&] { abaDistribuicao(); });
    EXPECT_EQ(custos(), QStringList()) << "issued before the cost system's date";
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_EMISSAO = '2026-01-01'");
    mostra(1, [&] {
        abaDistribuicao();
        EXPECT_EQ(detalhe->Q_Custo_Titulo_Pagar.recordCount(), 1) << "reopened after the save";
        EXPECT_EQ(detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).asString(),
                  QStringLiteral("(3101) Material de consumo"));
    });
    EXPECT_EQ(custos(), QStringList{"3101|10|100"});
    // The issue date stays inside the cost date, so the missing invoice link is the one condition
    // that differs. The share left by the second opening has to go, or it would hide whether a new
    // one was made.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL");
    exec("DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR");
    mostra(1, [&] { abaDistribuicao(); });
    EXPECT_EQ(custos(), QStringList()) << "not an invoice title";
}

TEST_P(DistribuicaoDetalheTituloDb, TheValueExitAndTheSaveRegenerateAChangedValue)
{
    // The share sits on object 11 while the invoice says 10, so the object shows whether a
    // regeneration replaced it.
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
         " VALUES (1, 1, 3101, 11, 100)");
    mostra(1, [&] {
        abaDistribuicao();
        EXPECT_EQ(custos(), QStringList{"3101|11|100"}) << "shares and an unchanged value stay";
        titulo1().fieldByName(QStringLiteral("VALOR")).setAsFloat(150);
        auto* editValor = detalhe->findChild<framework::TDBEdit*>(QStringLiteral("DBEdit7"));
        // Setting the field in code moves no focus, so the exit handler is called by hand. It
        // stores the title as well as the share: 150 is in both tables before the save button is
        // pressed.
        editValor->OnExit(editValor);
        EXPECT_EQ(custos(), QStringList{"3101|10|150"});
        EXPECT_EQ(valor("SELECT VALOR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toDouble(), 150);
        // No exit handler runs for 200, which leaves the save button alone to bring the share from
        // 150 to 200.
        titulo1().fieldByName(QStringLiteral("VALOR")).setAsFloat(200);
        detalhe->B_Grava->click();
    });
    EXPECT_EQ(custos(), QStringList{"3101|10|200"}) << "the after-post, once the row is applied";
}

TEST_P(DistribuicaoDetalheTituloDb, ARefusedSaveLeavesTheRowAndTheSharesAsTheyWere)
{
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
         " VALUES (1, 1, 3101, 11, 100)");
    mostra(1, [&] {
        // The supplier turns inactive only once the form is open, so it is the save made by the
        // tab change that is refused.
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 10");
        titulo1().fieldByName(QStringLiteral("VALOR")).setAsFloat(150);
        abaDistribuicao();
        EXPECT_TRUE(dialogos.texts().contains(QStringLiteral("ATENÇÃO: Este fornecedor está inativo !")));
        EXPECT_EQ(titulo1().fieldByName(QStringLiteral("VALOR")).asFloat(), 150) << "the typed value stays on screen";
        EXPECT_TRUE(titulo1().editing());
    });
    // Read after the form has closed with No: the pending 150 is dropped and the stored 100 was
    // never touched.
    EXPECT_EQ(valor("SELECT VALOR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toDouble(), 100);
    EXPECT_EQ(custos(), QStringList{"3101|11|100"});
}

TEST_P(DistribuicaoDetalheTituloDb, TheShareDialogAddsAShareAndTheDeleteWarns)
{
    // Without the invoice link the tab change creates no share, so the whole 100 is still open for
    // the dialog to offer.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL");
    mostra(1, [&] {
        abaDistribuicao();
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](QDialog& d) {
            auto& c = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(d);
            EXPECT_EQ(detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("VALOR")).asFloat(), 100) << "the title's VALOR";
            EXPECT_FALSE(c.Panelhistorico->isVisibleTo(&c)) << "no accounting parameter";
            EXPECT_EQ(c.Label3->text(), QStringLiteral("Empenho"));
            EXPECT_EQ(detalhe->DBGrid2->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Empenho"));
            EXPECT_TRUE(detalhe->Panel12->isHidden());
            // an empty empenho keeps the dialog open
            c.B_Grava->click();
            EXPECT_TRUE(dialogos.texts().contains(QStringLiteral("Cadastre um empenho válido!")));
            EXPECT_TRUE(c.isVisible());
            detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(3101);
            detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(10);
            // Lowering the offered 100 to 60 leaves 40 undistributed, which the label shows as
            // "40,00"; deleting the share afterwards brings the missing amount back to 100.
            detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("VALOR")).setAsFloat(60);
            c.B_Grava->click();
            return c.result();
        });
        detalhe->b_adiciona->click();
        EXPECT_EQ(custos(), QStringList{"3101|10|60"});
        EXPECT_EQ(detalhe->findChild<QLabel*>(QStringLiteral("DBTextADistribuir"))->text(), QStringLiteral("40,00"));
        // The confirmation is answered in advance because the click does not return until the
        // question has been dealt with.
        dialogos.answer(ui::Button::Yes);
        detalhe->b_exclui->click();
        EXPECT_EQ(custos(), QStringList());
        EXPECT_EQ(dialogos.texts().last(), QStringLiteral("Atenção! Faltam 100 a serem distribuídos na apuração dos custos!!!"));
    });
}

TEST_P(DistribuicaoDetalheTituloDb, TheUnifiedAccountFixesTheObjectAndOriginALocksTheEdits)
{
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL");
    // Switched on after the forms were built but before the title is opened, so the detail form
    // has to take up the setting when it opens.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET PLANO_CONTAS_UNIFICADO = 1");
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (500, 1, 3101, 'Consumo', 1)");
    // Account 500 carries number 3101, the share's empenho, and allows object 11 alone, while the
    // stored share has object 10; the dialog therefore changes 10 to 11.
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (500, 11)");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$_visualiza_historico_titulo_pagar', 1)");
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM)"
         " VALUES (1, 1, 3101, 10, 100, 'A')");
    mostra(1, [&] {
        EXPECT_FALSE(detalhe->Panel12->isHidden()) << "the apportionment table under the unified chart";
        EXPECT_EQ(detalhe->DBGrid2->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Conta Contábil"));
        abaDistribuicao();
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](QDialog& d) {
            auto& c = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(d);
            EXPECT_EQ(c.Label3->text(), QStringLiteral("Conta Contábil"));
            EXPECT_TRUE(c.Panelhistorico->isVisibleTo(&c));
            // Being disabled and being read-only are checked apart: the first comes with origin A,
            // the second with the account's single object. The list is typed as QWidget* so that
            // edits and buttons fit one loop.
            for (QWidget* w : std::initializer_list<QWidget*>{c.DBEdit2, c.DBEdit3, c.b_objeto, c.b_empenho})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            // the account's one object fills the share and locks its edit
            EXPECT_EQ(detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asFloat(), 11);
            EXPECT_TRUE(c.DBEdit2->isReadOnly());
            dialogos.answer(ui::Button::No);
            d.reject();
            return QDialog::Rejected;
        });
        detalhe->b_modifica->click();
    });
}

TEST_P(DistribuicaoDetalheTituloDb, InReturnModeTheTabWritesTheSharesItself)
{
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL");
    // The return values are set on the list form before the title is opened, so they are in place
    // when the detail form shows.
    lista->utiliza_devolucao = 1;
    lista->v_EmpresaDevolucao = 1;
    lista->v_ClienteDevolucao = 10;
    lista->v_ValorDevolucao = 100;
    mostra(1, [&] {
        abaDistribuicao();
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](QDialog& d) {
            auto& c = dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(d);
            EXPECT_FALSE(c.B_Novo->isEnabled()) << "no new share in return mode";
            EXPECT_EQ(detalhe->Q_Custo_Titulo_Pagar.state(), db::DatasetState::Insert);
            detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(3101);
            detalhe->Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(11);
            // The step fills in only the empenho and the object; the stored value of 100 was
            // already in the share when the dialog opened.
            c.B_Grava->click();
            return c.result();
        });
        detalhe->b_adiciona->click();
        EXPECT_EQ(custos(), QStringList{"3101|11|100"});
        detalhe->b_exclui->click();
        EXPECT_EQ(custos(), QStringList());
        EXPECT_EQ(dialogos.texts().last(), QStringLiteral("Atenção! Faltam 100 a serem distribuídos na apuração dos custos!!!"));
    });
    lista->utiliza_devolucao = 0;
}

TEST_P(DistribuicaoDetalheTituloDb, NewSavesTheTitleWithItsRegeneratedShares)
{
    mostra(1, [&] {
        // The value is still pending when New is pressed, so a share of 120 on object 10 proves
        // that the title was saved and its shares regenerated before the blank row was inserted.
        // Closing with No then drops that row.
        titulo1().fieldByName(QStringLiteral("VALOR")).setAsFloat(120);
        detalhe->B_Novo->click();
        EXPECT_EQ(custos(), QStringList{"3101|10|120"});
        EXPECT_EQ(titulo1().state(), db::DatasetState::Insert) << "the new title";
    });
}

TEST_P(DistribuicaoDetalheTituloDb, TheInstalmentButtonOpensTheGeneratorAndReopensTheList)
{
    mostra(1, [&] {
        dialogos.answerDialog(QStringLiteral("F_GerarParcelasContasPagar"), [&](QDialog& d) {
            auto& g = dynamic_cast<TF_GerarParcelasContasPagar&>(d);
            EXPECT_EQ(g.Edit1->text(), QStringLiteral("1"));
            EXPECT_EQ(g.Prazo->checkedId(), 2) << "Projeção Dias";
            EXPECT_EQ(g.Label7->text(), QStringLiteral("100,00"));
            EXPECT_EQ(g.cxDateEdit1->text(), QStringLiteral("10/06/2026"));
            EXPECT_FALSE(g.PanelContrato->isVisibleTo(&g));
            // Asking for 2 instalments adds two titles, N1-2 and N1-3, and keeps N1, so three
            // titles exist at the end and the list stands on the last.
            g.Edit1->setText(QStringLiteral("2"));
            // Queued before the OK click, which raises its question while it runs.
            dialogos.answer(ui::Button::Yes);
            g.B_OK->click();
            d.accept();
            return QDialog::Accepted;
        });
        detalhe->b_parcela->click();
        EXPECT_EQ(detalhe->gerou_parcela, 1);
        EXPECT_EQ(titulo1().fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("N1-3")) << "the list on the new key";
        EXPECT_TRUE(titulo1().editing());
    });
    EXPECT_EQ(linhas("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR ORDER BY SEQUENCIAL_TITULO_PAGAR"), (QStringList{"N1", "N1-2", "N1-3"}));
    // each new invoice title has its shares: the invoice's regeneration on the first, copied to the others
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"), 3);
}

// Parameterised tests run only once their suite is instantiated; without this line none of the
// cases above would execute.
KAVRO_DB_TEST_SUITE(DistribuicaoDetalheTituloDb);

} // namespace
} // namespace kavro::test
