// The payable-title detail form through its widgets: the show (datasets per title, tabs, the cheque
// warning, the control rules bound), the save and its refusals, "new", the close as a table, the
// invoice's due dates and the printed history.
#include "InstantaneoBanco.h"
#include "TitulosPagarTeste.h"

#include "framework/widgets/FormFactory.h"
#include "payables/RelatorioHistoricoPagamento.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/core/Exceptions.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/StatementFaults.h"
#include "platform/report/DataSource.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QRadioButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTabWidget>
#include <QTableView>
#include <QFont>
#include <QColor>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Holds the list form, and through it the detail form. The detail works on the list's own query
// Q_TituloPagarLista, so tests set fields there and then drive the detail form.
class DetalheTituloPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        // The base must run first, since exec and titulo below need its database.
        TitulosPagarTeste::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // inserts below would run on a test already skipped.
        if (IsSkipped())
            return;
        // Comes before the factory is asked for ITitulo_Pagar further down.
        registraTitulosPagar();
        // JOAO is the user that mostra passes to the list query, here with the right to view
        // payables.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'João', 'JOAO', 1)");
        exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ALTERA_TITULO_PAGAR) VALUES (1, 1)");
        titulo(1, 100, "2026-06-10");
        titulo(2, 200, "2026-06-11");
        titulo(3, 300, "2026-06-12");
        // Title 1 has no cancelled write-off, title 2 has one and title 3 has two, so a record
        // count tells which title a dataset was opened for.
        exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO_LIQUIDA, TIPO, SEQUENCIAL_TITULO, VALOR)"
             " VALUES (1, 'P', 2, 20)");
        exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO_LIQUIDA, TIPO, SEQUENCIAL_TITULO, VALOR)"
             " VALUES (2, 'P', 3, 30)");
        exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO_LIQUIDA, TIPO, SEQUENCIAL_TITULO, VALOR)"
             " VALUES (3, 'P', 3, 31)");
        // The factory returns the interface; the cast reaches the concrete list form, whose query
        // and detail form the tests use directly.
        titulos = framework::FormFactory<ITitulo_Pagar>::create();
        lista = dynamic_cast<TF_Titulo_Pagar*>(titulos.get());
        detalhe = &lista->detalhe();
    }

    // The list holds title `chave`; the detail form shown for a change (edit) or a look (browse),
    // `durante` run while it is open, then closed with `fecho` answered to the save question.
    void mostra(double chave, bool altera, const std::function<void()>& durante, ui::Button fecho = ui::Button::No)
    {
        // The query may still be open from an earlier show, so it is closed before its parameters
        // change and then opened on one title.
        db::Query& q = lista->Q_TituloPagarLista;
        q.close();
        q.paramByName("chave").setAsFloat(chave);
        q.paramByName("empresa").setAsFloat(0);
        q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
        // All three states are switched on, so the title is found whether it is open, settled or
        // overdue.
        for (const char* s : {"aberto", "liquidado", "vencido"})
            q.paramByName(QString::fromLatin1(s)).setAsString(QStringLiteral("S"));
        q.open();
        // On failure this leaves only mostra: the calling test goes on and `durante` never runs.
        ASSERT_EQ(q.recordCount(), 1);
        // Registered before the form is shown, because the script has to be in place when the
        // dialog opens. `durante` is captured by reference, which is valid as the dialog runs
        // inside this call.
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&, fecho](QDialog& d) {
            durante();
            // When `durante` has already closed the form, for example by saving, no answer is
            // queued, so none is left over for a later question.
            if (d.isVisible()) {
                // The answer is queued first because reject raises the save question and needs it
                // at once.
                dialogos.answer(fecho);
                d.reject();
            }
            return d.result();
        });
        // Set before the form opens, to agree with the call chosen below: 1 for a change, 0 for a
        // look.
        detalhe->AtivaOuDesativa = altera ? 1 : 0;
        if (altera)
            detalhe->AlteraRegistro(q);
        else
            detalhe->ConsultaRegistro(q);
    }

    // Hidden tabs keep their index and still count, so each is tested for visibility. The captions
    // come back in tab order.
    QStringList abasVisiveis()
    {
        QStringList r;
        for (int i = 0; i < detalhe->PageControl1->count(); ++i)
            if (detalhe->PageControl1->isTabVisible(i))
                r << detalhe->PageControl1->tabText(i);
        return r;
    }
    // Gives nullptr for a name that is not on the form. Most callers use the result unchecked, so
    // a renamed widget crashes the test instead of failing it.
    QWidget* w(const char* nome) { return detalhe->findChild<QWidget*>(QLatin1String(nome)); }

    // Members are destroyed in reverse order, so the forms below go first, while the scripted
    // dialogs can still answer them.
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<ITitulo_Pagar> titulos;
    // Both pointers lead into the object that `titulos` owns and must not be deleted or used after
    // it.
    TF_Titulo_Pagar* lista = nullptr;
    TF_Titulo_Pagar_Detalhe* detalhe = nullptr;
};

TEST_P(DetalheTituloPagarDb, ThreeShowsInARowReopenEachDatasetWithItsKey)
{
    // The counts go 0, 2, 1, up and then down, so a dataset left from the previous show would give
    // the wrong number. The init captures are needed because a structured binding cannot be
    // captured directly in C++17.
    for (const auto& [chave, cancelamentos] : std::vector<std::pair<int, int>>{{1, 0}, {3, 2}, {2, 1}})
        mostra(chave, true, [&, c = cancelamentos, k = chave] {
            EXPECT_EQ(detalhe->Q_HistoricoCancelamento.recordCount(), c) << k;
            EXPECT_EQ(detalhe->windowTitle(), QStringLiteral("Título Pagar Detalhe"));
        });
}

TEST_P(DetalheTituloPagarDb, TabsInOrderAndByTheirData)
{
    const QStringList todas{"Documento", "Distribuição Financeira", "Favorecido", "Modalidade Pagamento", "Histórico Pagamento",
                            "Ocorrências", "Anexos", "Nota Entrada", "Histórico Cancelamento PagFor", "Conversão",
                            "Títulos de Adiantamento", "Hist. Cancelamento Baixa", "Histórico Aprovação"};
    // Read before any show and with hidden tabs included, so the full order is checked whatever
    // the data.
    QStringList legendas;
    for (int i = 0; i < detalhe->PageControl1->count(); ++i)
        legendas << detalhe->PageControl1->tabText(i);
    EXPECT_EQ(legendas, todas);
    // A second company with a Null count: the approval tab has to stay hidden across several
    // parameters rows, not just one.
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA) VALUES (2)");
    mostra(1, true, [&] {
        EXPECT_FALSE(abasVisiveis().contains(QStringLiteral("Conversão"))) << "no conversion";
        EXPECT_FALSE(abasVisiveis().contains(QStringLiteral("Títulos de Adiantamento"))) << "paid by no advance";
        EXPECT_FALSE(abasVisiveis().contains(QStringLiteral("Histórico Cancelamento PagFor"))) << "no cancelled electronic payment";
        EXPECT_FALSE(abasVisiveis().contains(QStringLiteral("Histórico Aprovação"))) << "every parameters row 1 or Null";
        EXPECT_EQ(detalhe->PageControl1->currentIndex(), 0);
    });
    // With this row and the raised count below, two of the tabs hidden a moment ago must come back
    // on the next show of the same title.
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_PAGFOR (ID_HISTORICO_CANCELAMENTO_PAGFOR, SEQUENCIAL_TITULO_PAGAR, RETORNO)"
         " VALUES (1, 1, 'R')");
    exec("UPDATE KAVRO_FIN.PARAMETROS SET QTDE_APROVACAO_FINANCEIRA = 2 WHERE CODIGO_EMPRESA = 1");
    mostra(1, true, [&] {
        EXPECT_TRUE(abasVisiveis().contains(QStringLiteral("Histórico Cancelamento PagFor")));
        EXPECT_TRUE(abasVisiveis().contains(QStringLiteral("Histórico Aprovação")));
    });
}

// The "Conversão" tab shows exactly when the conversion has destination titles; the title's own row
// is navy and bold in its grid, the other rows black.
TEST_P(DetalheTituloPagarDb, TheConversionTabByItsDestinationsWithTheTitlesOwnRowInNavyBold)
{
    // One conversion serves both halves of the test; only its item row is turned round between the
    // shows.
    exec("INSERT INTO KAVRO_FIN.CONVERSAO_TITULO_PAGAR (SEQUENCIAL_CONVERSAO, CODIGO_EMPRESA, DATA, VALOR) VALUES (7, 1, '2026-05-05', 100)");
    // title 1 converted into a title that is no longer there
    exec("INSERT INTO KAVRO_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM,"
         " SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (1, 7, 1, 999, 100)");
    mostra(1, false, [&] {
        // The item row exists, but its destination 999 is no title, so the destination list is
        // empty and the tab stays hidden.
        EXPECT_TRUE(detalhe->Q_ConversaoDestino.isEmpty());
        EXPECT_FALSE(abasVisiveis().contains(QStringLiteral("Conversão")));
    });
    // title 2 converted into title 1
    exec("UPDATE KAVRO_FIN.ITEM_CONVERSAO_PAGAR SET SEQUENCIAL_TITULO_ORIGEM = 2, SEQUENCIAL_TITULO_DESTINO = 1");
    mostra(1, false, [&] {
        ASSERT_TRUE(abasVisiveis().contains(QStringLiteral("Conversão")));
        // Reads colour and weight from the model's display roles, as the grid does when it paints.
        // The row count uses EXPECT because ASSERT cannot be used in a lambda that returns a
        // value.
        const auto estilo = [&](const char* grade) {
            const QAbstractItemModel* m = detalhe->findChild<QTableView*>(QLatin1String(grade))->model();
            EXPECT_EQ(m->rowCount(), 1) << grade;
            const QModelIndex i = m->index(0, 0);
            return std::pair{m->data(i, Qt::ForegroundRole).value<QColor>(), m->data(i, Qt::FontRole).value<QFont>().bold()};
        };
        // Title 1, the one shown, is now the destination, so its row is highlighted there. The
        // origin grid holds title 2, which is not the shown title and stays plain.
        EXPECT_EQ(estilo("DBGridConversaoDestino"), (std::pair{QColor(0, 0, 128), true}));
        EXPECT_EQ(estilo("DBGridConversaoOrigem"), (std::pair{QColor(Qt::black), false}));
    });
}

TEST_P(DetalheTituloPagarDb, ChequeWarningAtEveryShowAlsoInBrowse)
{
    // Only title 1 has a cheque request; title 2 is the counter-check.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 1 WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    const QString aviso = QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !");
    mostra(1, false, [] {});
    mostra(1, true, [] {});
    mostra(2, true, [] {});
    // Texts pile up over the three shows: one warning in browse and one in change for title 1,
    // none for title 2, which makes 2.
    EXPECT_EQ(dialogos.texts().count(aviso), 2);
}

TEST_P(DetalheTituloPagarDb, MovementCaptionAndContractTitleWithoutNew)
{
    // This calculation method is what makes the form caption Label6 as "Movimento".
    exec("UPDATE KAVRO.CONFIG_KAVRO SET CALCULO_FATURAMENTO = 'METODO_C'");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = 'T' WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    mostra(1, true, [&] {
        EXPECT_EQ(detalhe->Label6->text(), QStringLiteral("Movimento"));
        EXPECT_FALSE(detalhe->B_Novo->isHidden());
    });
    mostra(2, true, [&] {
        // isHidden looks at the widget's own flag, so the result does not depend on whether a
        // parent is on screen.
        EXPECT_TRUE(detalhe->B_Novo->isHidden()) << "a contract title";
        // The qualified name picks the member of the base TF_DetailGrid2: the menu entry must go
        // together with the button, or a new title could still be started from there.
        EXPECT_FALSE(detalhe->TF_DetailGrid2::Novo1->isVisible());
    });
}

TEST_P(DetalheTituloPagarDb, TheControlRulesAreBoundToTheWidgets)
{
    // Origin L marks a payroll title, whose main fields are locked even when the form is opened
    // for a change.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = 'L' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    mostra(1, true, [&] {
        for (const char* c : {"DBEdit1", "DBEdit2", "DBEdit7", "DBDateEdit3", "edmObservacao", "RG_Origem"})
            EXPECT_FALSE(w(c)->isEnabled()) << c << " of a payroll title";
        // The one field checked that stays usable on a payroll title: enabled, and not turned
        // read-only either.
        EXPECT_TRUE(w("edmObservacaoPagEletronico")->isEnabled());
        EXPECT_FALSE(w("edmObservacaoPagEletronico")->property("readOnly").toBool());
    });
    // the close opened them again for the next show
    for (const char* c : {"DBEdit1", "DBEdit2", "DBEdit7", "edmObservacao"})
        EXPECT_TRUE(w(c)->isEnabled()) << c;
}

// The title's dates take the digits as the clerk types them, the slashes put by the edit.
TEST_P(DetalheTituloPagarDb, TheDatesTakeTheDigitsTyped)
{
    mostra(1, true, [&] {
        for (const auto& [edit, campo] : std::vector<std::pair<const char*, const char*>>{
                 {"DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL"}, {"DBDateEdit3", "DATA_VENCIMENTO"}, {"DBDateEdit4", "DATA_DESCONTO"}}) {
            auto* e = qobject_cast<QLineEdit*>(w(edit));
            ASSERT_NE(e, nullptr) << edit;
            // Key events and focus changes depend on an active window, so the form is activated
            // before the edit takes the focus.
            detalhe->activateWindow();
            QApplication::setActiveWindow(detalhe);
            e->setFocus(Qt::TabFocusReason);
            // Selecting everything makes the digits replace the date already there instead of
            // being inserted into it.
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("17012027"));
            // Leaving the edit passes the typed text on to the dataset, so both checks below come
            // after the Tab.
            QTest::keyClick(e, Qt::Key_Tab);
            EXPECT_EQ(e->text(), QStringLiteral("17/01/2027")) << edit;
            // Day, month, year: 17012027 must reach the field as 17 January 2027. The close then
            // answers No, so the database keeps its dates.
            EXPECT_EQ(lista->Q_TituloPagarLista.fieldByName(QLatin1String(campo)).asDate(), QDate(2027, 1, 17)) << campo;
        }
    });
}

TEST_P(DetalheTituloPagarDb, SaveRefusesAnEmptyNumberAndSpecies)
{
    for (const auto& [campo, texto] : std::vector<std::pair<const char*, const char*>>{
             {"NUMERO_TITULO", "Numero do Titulo Precisa Ser Preenchido !"},
             {"CODIGO_ESPECIE", "Espécie de Título não permitida para o usuário! Por favor, verifique!"}}) {
        // Texts pile up, so they are cleared to make sure the message found below was raised in
        // this round.
        dialogos.clear();
        mostra(1, true, [&, campo = campo] {
            lista->Q_TituloPagarLista.fieldByName(QLatin1String(campo)).setAsString(QString());
            // The refusal shows its message and then throws Abort, which stops the click before
            // anything is written.
            EXPECT_THROW(detalhe->B_GravaClick(detalhe->B_Grava), Abort);
            EXPECT_TRUE(detalhe->isVisible()) << "the form stays open";
        });
        EXPECT_TRUE(dialogos.texts().contains(QString::fromUtf8(texto))) << texto;
    }
    // Both rounds closed with No after the refusal, so the number is still the one given at the
    // start.
    EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toString(), QStringLiteral("N1"));
}

TEST_P(DetalheTituloPagarDb, SaveClosesTheFormAndAFailureRollsBackKeepingTheEdit)
{
    mostra(1, true, [&] {
        lista->Q_TituloPagarLista.fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("X-1"));
        detalhe->B_GravaClick(detalhe->B_Grava);
        // A successful save closes the form itself, so mostra finds it hidden and asks nothing
        // more.
        EXPECT_FALSE(detalhe->isVisible());
    });
    EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toString(), QStringLiteral("X-1"));
    mostra(1, true, [&] {
        db::Query& q = lista->Q_TituloPagarLista;
        q.fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("X-2"));
        // The hook is kept and put back before the form closes; left in place, the throwing one
        // would break later commits on this form.
        const auto gancho = detalhe->OnCommit;
        // Simulates a failure at the commit, to check that the save is rolled back as a whole and
        // the error reaches the caller.
        detalhe->OnCommit = [](bool) { throw Error(QStringLiteral("falha do banco")); };
        EXPECT_THROW(detalhe->B_GravaClick(detalhe->B_Grava), Error);
        detalhe->OnCommit = gancho;
        EXPECT_TRUE(detalhe->isVisible());
        // Staying in edit with the typed number lets the user try again without retyping.
        EXPECT_TRUE(q.editing()) << "the row left in edit";
        EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("X-2")) << "with the typed value";
    });
    // X-1 comes from the first save; X-2 must not have reached the table.
    EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toString(), QStringLiteral("X-1"));
}

// Each statement of the save failing in turn: the database holds what it held before, the row stays
// in edit with what was typed, the invoice links' removal still waits; then the save goes through.
TEST_P(DetalheTituloPagarDb, SaveUnderInjectedFaultsLeavesTheDatabaseAsItWas)
{
    // Title 1 is linked to invoice 60 both directly and through a due-date row, so the save has
    // links to remove as well as a row to update.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (60, 6001, 700)");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 60, ORIGEM = 'M' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR,"
         " DATA_VENCIMENTO, VALOR) VALUES (1, 60, 1, '2026-06-10', 100)");
    int falhas = 0;
    mostra(1, true, [&] {
        db::Query& q = lista->Q_TituloPagarLista;
        q.fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("F-1"));
        // Queued before the click because changing the origin raises a question.
        dialogos.answer(ui::Button::Yes);
        // The change of origin only marks the links for removal; they are deleted by the save,
        // which is why the pending mark can be checked here.
        detalhe->RG_Origem->button(3)->click();
        ASSERT_TRUE(detalhe->origem.remocaoPendente().has_value());
        FotografoBanco fotografo(db());
        InstantaneoBanco antes = fotografo.tira();
        // Each round makes the n-th statement fail. A save of four statements would fail for n = 1
        // to 4 and go through at n = 5, where the loop ends.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            // Stops the loop if the save keeps failing for a reason other than the injected fault.
            ASSERT_LT(n, 200) << "the save never succeeded";
            bool falhou = false;
            {
                // Lives only in this inner block, so the fault is gone before the snapshot below
                // runs its own statements.
                db::ScopedStatementFault falha(db(), n);
                try {
                    detalhe->B_GravaClick(detalhe->B_Grava);
                } catch (const DatabaseError&) {
                    falhou = true;
                    // Shows that the error came from the injected fault and not from a real one in
                    // the save.
                    EXPECT_TRUE(falha.fired());
                }
            }
            if (!falhou)
                break;
            ++falhas;
            // No transaction may stay open, or the next round would start inside the failed one.
            EXPECT_EQ(db().transactionDepth(), 0);
            InstantaneoBanco depois = fotografo.tira();
            EXPECT_EQ(diferencasBanco(antes, depois), QStringList());
            // The new snapshot becomes the base, so a difference is reported in the round that
            // caused it and not again in every later one.
            antes = std::move(depois);
            EXPECT_TRUE(q.editing());
            EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("F-1"));
            // If the mark were lost on failure, the retry would save the title and leave its
            // due-date row behind.
            EXPECT_TRUE(detalhe->origem.remocaoPendente().has_value());
        }
    });
    // At least two rounds failed, so the save was interrupted at more than one point.
    EXPECT_GT(falhas, 1);
    EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toString(), QStringLiteral("F-1"));
    // After the round that succeeded, the pending removal has been carried out.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 1").toInt(), 0);
}

TEST_P(DetalheTituloPagarDb, NewSavesInsertsAndShowsAgain)
{
    mostra(1, true, [&] {
        db::Query& q = lista->Q_TituloPagarLista;
        q.fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("A-1"));
        // Disabled by hand, so that finding it enabled below proves the click switched it on
        // again.
        detalhe->b_parcela->setEnabled(false);
        // One click does it all: the current title is saved, a row is inserted and the form sets
        // itself up for it.
        detalhe->B_NovoClick(detalhe->B_Novo);
        // The new row was never saved; mostra closes with No and it is dropped.
        EXPECT_EQ(q.state(), db::DatasetState::Insert) << "a new row";
        EXPECT_TRUE(detalhe->b_parcela->isEnabled());
        EXPECT_TRUE(w("DBEdit20")->isEnabled());
        EXPECT_TRUE(w("b_Empresa")->isEnabled());
        for (const char* c : {"AdrockDBCalcEdit4", "DBDateEdit4", "edmObservacao", "edmObservacaoPagEletronico"})
            EXPECT_TRUE(w(c)->isEnabled()) << c;
    });
    // The number typed before the click was saved, although the form was closed with No
    // afterwards.
    EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toString(), QStringLiteral("A-1"));
}

TEST_P(DetalheTituloPagarDb, ClosingAsATable)
{
    // One row per answer to the save question: what the table holds afterwards, whether the form
    // stays open, and whether nao_gravou is set by that answer.
    struct Caso {
        ui::Button resposta;
        const char* gravado;
        bool aberto;
        bool naoGravou;
    };
    for (const Caso& c : {Caso{ui::Button::Yes, "Y", false, false}, Caso{ui::Button::No, "N1", false, true},
                          Caso{ui::Button::Cancel, "N1", true, false}}) {
        // The Yes round leaves Y in the table and the flag outlives a show, so both are reset to
        // start every round alike.
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET NUMERO_TITULO = 'N1' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
        detalhe->nao_gravou = false;
        bool abertoDepois = false;
        mostra(1, true, [&] {
            lista->Q_TituloPagarLista.fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("Y"));
            // Queued before close, which asks about the typed number at once. Visibility is noted
            // straight after, before any second close.
            dialogos.answer(c.resposta);
            detalhe->close();
            abertoDepois = detalhe->isVisible();
            if (abertoDepois) {
                EXPECT_EQ(lista->Q_TituloPagarLista.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("Y"))
                    << "the change kept";
                // After Cancel the form is closed again with No, so the round ends and mostra
                // finds nothing left to close.
                dialogos.answer(ui::Button::No);
                detalhe->close();
            }
        });
        EXPECT_EQ(abertoDepois, c.aberto);
        EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toString(),
                  QString::fromLatin1(c.gravado));
        // Yes leaves the flag off and No sets it. Cancel does not set it by itself, but the second
        // close with No does, so true is expected there too: false || true.
        EXPECT_EQ(detalhe->nao_gravou, c.naoGravou || c.aberto);
    }
}

TEST_P(DetalheTituloPagarDb, MinimumTermRefusedOnlyWhileChangesArePending)
{
    exec("UPDATE KAVRO_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 5 WHERE CODIGO_EMPRESA = 1");
    // Issue and due date are two days apart, under the minimum of 5, so the check fails whenever
    // it is made.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_EMISSAO = '2026-05-10', DATA_VENCIMENTO = '2026-05-12' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    const QString recusa = QStringLiteral("O prazo de vencimento deve ser maior que 5 dias!");
    // No: cancelled, no check
    mostra(1, true, [&] {
        lista->Q_TituloPagarLista.fieldByName(QStringLiteral("VALOR")).setAsFloat(150);
        dialogos.answer(ui::Button::No);
        detalhe->close();
    });
    // Must come before the second show, which does raise the refusal: the texts are not cleared in
    // between.
    EXPECT_FALSE(dialogos.texts().contains(recusa));
    // NO_Update: posted to the cache, not applied, closing refused
    mostra(1, true, [&] {
        db::Query& q = lista->Q_TituloPagarLista;
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(150);
        q.post();
        // Holds back the save on close, so the posted change is still pending when the term is
        // checked.
        detalhe->NO_Update = true;
        detalhe->close();
        EXPECT_TRUE(detalhe->isVisible()) << "refused";
        // Released before the second close; with No the change is dropped and the form can go.
        detalhe->NO_Update = false;
        dialogos.answer(ui::Button::No);
        detalhe->close();
    });
    EXPECT_TRUE(dialogos.texts().contains(recusa));
}

TEST_P(DetalheTituloPagarDb, DueDatesOnlyWithAnInvoiceKey)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (60, 6001, 700)");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 60, ORIGEM = 'M' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    // -1 means the dialog never opened, which a count of 0 rows could not tell apart from an empty
    // list.
    int linhas = -1;
    // Stays registered for both shows, so if title 2 opened the window, `linhas` would change from
    // -1.
    dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"), [&](QDialog& d) {
        auto& v = dynamic_cast<TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(d);
        EXPECT_EQ(v.pb_Sequencial_Nota_Entrada, 60);
        EXPECT_EQ(v.windowTitle(), QStringLiteral("Vencimentos da Nota de Entrada"));
        linhas = v.Q_VencimentosNotaEntrada.recordCount();
        return 0;
    });
    mostra(1, true, [&] { detalhe->SpeedButton6->click(); });
    // Title 1 is linked only by its own invoice key, without a due-date row, and is still listed.
    EXPECT_EQ(linhas, 1);
    linhas = -1;
    // The handler is called directly because click() does nothing on a disabled button; this way
    // the handler's own check of the key is reached.
    mostra(2, true, [&] { detalhe->SpeedButton6Click(detalhe->SpeedButton6); });
    EXPECT_EQ(linhas, -1) << "a title without an invoice opens nothing";
}

TEST_P(DetalheTituloPagarDb, PrintingWithoutPaymentsPrintsNothing)
{
    mostra(1, true, [&] {
        EXPECT_FALSE(detalhe->b_imprimir->isEnabled());
        // The handler refuses by itself as well, not relying on the button being disabled.
        EXPECT_THROW(detalhe->b_imprimirClick(detalhe->b_imprimir), Abort);
    });
    EXPECT_TRUE(dialogos.texts().contains(QStringLiteral("Não há Dados para Imprimir! ")));
    // No preview may be among the dialogs that ran: the message has to come before the report is
    // built and shown.
    for (const auto& r : dialogos.dialogsRun())
        EXPECT_NE(r.className, QStringLiteral("kavro::framework::TF_Preview"));
}

TEST_P(DetalheTituloPagarDb, TheSummaryShowsTheSettledAmountsPerCurrency)
{
    // Makes currency 2 the first foreign currency, so payments in it count on the foreign line.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET MOEDA_ESTRANGEIRA1 = 2, CONTA_MOEDA_INTERNACIONAL = 0");
    // Has no CODIGO_INDICE, so its 60 counts as national money; the next payment names currency 2
    // and its 40 goes to the foreign line.
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO, DATA_PAGAMENTO,"
         " DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 1, 1, '2026-05-02', '2026-05-02 10:00:00', 60, 60)");
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO, CODIGO_INDICE,"
         " DATA_PAGAMENTO, DATA_CRIACAO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (2, 1, 2, 2, '2026-05-03', '2026-05-03 10:00:00', 40, 40)");
    // A missing label gives a text that matches no expectation, so the test fails instead of
    // dereferencing null.
    const auto texto = [this](const char* nome) {
        auto* l = detalhe->findChild<QLabel*>(QLatin1String(nome));
        return l ? l->text() : QStringLiteral("<none>");
    };
    mostra(1, false, [&] {
        EXPECT_EQ(texto("lbMoedaNacional"), QStringLiteral("Moeda Nacional (R$) "));
        EXPECT_EQ(texto("LbEstrangeira1"), QStringLiteral("Liquidado (US$) ")) << "the dollar payment";
        EXPECT_FALSE(w("LbEstrangeira1")->isHidden());
        EXPECT_TRUE(w("LbEstrangeira2")->isHidden());
        EXPECT_TRUE(w("pnlMoedaEstrangeira")->isHidden()) << "a title in reais";
        EXPECT_EQ(texto("DBTextLiquidadoN"), QStringLiteral("60,00"));
        EXPECT_EQ(texto("DBTextLiquidado1E"), QStringLiteral("40,00"));
        EXPECT_TRUE(detalhe->Q_Total.active());
        EXPECT_TRUE(detalhe->Q_Cotacao.active());
        // The same figures, collected for the printed report; they must agree with the labels
        // checked above.
        const ResumoHistorico r = detalhe->resumoHistorico();
        EXPECT_DOUBLE_EQ(r.liquidadoNacional, 60);
        EXPECT_DOUBLE_EQ(r.liquidadoEstrangeiro, 40);
        const std::vector<LinhaResumo> linhas = linhasResumoHistorico(r);
        // Original, updated, settled national, settled foreign and open. With both settled lines
        // present, their captions are the same and only the position tells 60 from 40.
        ASSERT_EQ(linhas.size(), 5u);
        EXPECT_EQ(linhas[2], (LinhaResumo{QStringLiteral("Liquidado"), 60}));
        EXPECT_EQ(linhas[3], (LinhaResumo{QStringLiteral("Liquidado"), 40}));
    });
    // a title in dollars: the quote and the foreign panel headed by its symbol and the payment currency's
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    // Moved to title 2, so that title is both stated and paid in the foreign currency.
    exec("UPDATE KAVRO_FIN.PAGAMENTO_TITULO SET SEQUENCIAL_TITULO_PAGAR = 2 WHERE ID_PAGAMENTO_TITULO = 2");
    // The only quote in the table, so 5.2 is what the quote panel has to find.
    exec("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, '2026-01-01', 5.2)");
    mostra(2, false, [&] {
        EXPECT_FALSE(w("pnlMoedaEstrangeira")->isHidden());
        EXPECT_FALSE(w("pnlCotacao")->isHidden());
        EXPECT_EQ(detalhe->findChild<QGroupBox*>(QStringLiteral("pnlMoedaEstrangeira"))->title(), QStringLiteral("US$ (US$) "));
        EXPECT_DOUBLE_EQ(detalhe->Q_Cotacao.fieldByName("COTACAO_HOJE").asFloat(), 5.2) << "the quote on the issue day";
        EXPECT_EQ(texto("DBTextCotacaoHoje"), QStringLiteral("5,20"));
        EXPECT_DOUBLE_EQ(detalhe->resumoHistorico().liquidadoEstrangeiro, 40);
    });
    exec("UPDATE KAVRO_FIN.PAGAMENTO_TITULO SET SEQUENCIAL_TITULO_PAGAR = 1 WHERE ID_PAGAMENTO_TITULO = 2");
    // no foreign currency configured nor paid in: the foreign rows hide, the printed line with them
    exec("UPDATE KAVRO.CONFIG_KAVRO SET MOEDA_ESTRANGEIRA1 = NULL");
    // Only the national payment of 60 is left, so neither the configuration nor a payment calls
    // for a foreign line.
    exec("DELETE FROM KAVRO_FIN.PAGAMENTO_TITULO WHERE ID_PAGAMENTO_TITULO = 2");
    mostra(1, false, [&] {
        EXPECT_TRUE(w("LbEstrangeira1")->isHidden());
        EXPECT_TRUE(w("DBTextLiquidado1E")->isHidden());
        const std::vector<LinhaResumo> linhas = linhasResumoHistorico(detalhe->resumoHistorico());
        ASSERT_EQ(linhas.size(), 4u);
        EXPECT_EQ(linhas[2], (LinhaResumo{QStringLiteral("Liquidado"), 60}));
        // With the foreign line gone, the open amount moves up from index 4 to index 3.
        EXPECT_EQ(linhas[3].legenda, QStringLiteral("Em Aberto"));
    });
}

TEST_P(DetalheTituloPagarDb, ReturnModeFillsTheTitle)
{
    // The return's data are set on the list form before the show, because the detail form reads
    // them while it opens.
    lista->utiliza_devolucao = 1;
    lista->v_EmpresaDevolucao = 2;
    lista->v_ClienteDevolucao = 11;
    lista->v_ValorDevolucao = 77.5;
    mostra(1, true, [&] {
        db::Query& q = lista->Q_TituloPagarLista;
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), 2);
        EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat(), 11);
        // Only the code 11 was given; the form has to look up the supplier's name by itself.
        EXPECT_EQ(q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString(), QStringLiteral("Curtume"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 77.5);
        // In return mode the form serves one title, so starting another is switched off.
        EXPECT_FALSE(detalhe->B_Novo->isEnabled());
    });
    lista->utiliza_devolucao = 0;
}

TEST_P(DetalheTituloPagarDb, AddingFromAnInvoiceClearsTheDueDatesWithoutPaymentTerms)
{
    // Stands for an open invoice window that is adding a title. Without the payment-terms mark set
    // further down, both due dates must be cleared for the user to fill in.
    lista->ITitulo_Pagar::contextoNota.aberta = true;
    lista->ITitulo_Pagar::contextoNota.flag = QStringLiteral("Adiciona");
    mostra(1, true, [&] {
        EXPECT_TRUE(lista->Q_TituloPagarLista.fieldByName(QStringLiteral("DATA_VENCIMENTO")).isNull());
        EXPECT_TRUE(lista->Q_TituloPagarLista.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).isNull());
    });
    // With this mark the dates are kept. The first show was closed with No, so the query reads the
    // original dates again.
    lista->ITitulo_Pagar::contextoNota.InsereDataVencimentoTitulo = QStringLiteral("S");
    mostra(1, true, [&] { EXPECT_FALSE(lista->Q_TituloPagarLista.fieldByName(QStringLiteral("DATA_VENCIMENTO")).isNull()); });
    // Back to the defaults, so no later show takes itself for one started from an invoice.
    lista->ITitulo_Pagar::contextoNota = {};
}

// A picture of the form on a title that fills every tab: not blank, the form's size, the header's
// controls and the thirteen tab captions on it.
TEST_P(DetalheTituloPagarDb, ScreenshotOfADemoTitle)
{
    // This and the rows below supply the data for the tabs that are otherwise hidden: cancelled
    // electronic payment, approval, advance and conversion.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = 'M' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_PAGFOR (ID_HISTORICO_CANCELAMENTO_PAGFOR, SEQUENCIAL_TITULO_PAGAR, RETORNO)"
         " VALUES (1, 1, 'R')");
    exec("UPDATE KAVRO_FIN.PARAMETROS SET QTDE_APROVACAO_FINANCEIRA = 2 WHERE CODIGO_EMPRESA = 1");
    // paid in part by the advance 2, and converted into title 3
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (ID_PAGAMENTO_TIT_COM_ADIANT, SEQUENCIAL_TITULO_PAGAR,"
         " SEQUENCIAL_TITULO_ADIANTAMENTO, CODIGO_FORNECEDOR, VALOR_PAGO) VALUES (1, 1, 2, 10, 50)");
    exec("INSERT INTO KAVRO_FIN.CONVERSAO_TITULO_PAGAR (SEQUENCIAL_CONVERSAO, CODIGO_EMPRESA, DATA, VALOR) VALUES (7, 1, '2026-05-05', 100)");
    exec("INSERT INTO KAVRO_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM,"
         " SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (1, 7, 1, 3, 100)");
    mostra(1, true, [&] {
        const QImage foto = detalhe->grab().toImage();
        // grab renders in device pixels, so on a scaled screen the picture is larger than the form
        // by the pixel ratio.
        ASSERT_EQ(foto.size(), detalhe->size() * detalhe->devicePixelRatio());
        // Samples every seventh pixel both ways and stops at the third colour; a blank picture
        // would have one.
        QSet<QRgb> cores;
        for (int y = 0; y < foto.height() && cores.size() < 3; y += 7)
            for (int x = 0; x < foto.width() && cores.size() < 3; x += 7)
                cores.insert(foto.pixel(x, y));
        EXPECT_GE(cores.size(), 3) << "not blank";
        // isVisibleTo ignores whether the form itself is on screen and checks only the widgets
        // between it and the control.
        for (const char* c : {"DBEdit20", "DBEdit13", "DBEdit15", "DBEdit1", "DBEdit2", "DBEdit18", "dbdtDocumento", "RG_Origem"})
            EXPECT_TRUE(w(c)->isVisibleTo(detalhe)) << c;
        EXPECT_EQ(abasVisiveis().size(), 13);
        const QString pasta = QStringLiteral(KAVRO_BINARY_DIR "/test-output/payables");
        // Saving into a folder that does not exist fails, so it is made first.
        QDir().mkpath(pasta);
        // The backend's name is part of the file name, so the runs do not overwrite each other's
        // picture.
        EXPECT_TRUE(foto.save(QStringLiteral("%1/F_Titulo_Pagar_Detalhe-%2.png").arg(pasta, db::backendName(GetParam()))));
    });
}

TEST(ResumoHistoricoPagamento, TheThreePanelCases)
{
    struct Caso {
        bool nacional, estrangeira;
        std::vector<LinhaResumo> linhas;
    };
    // All the amounts differ, so a value printed on the wrong line cannot pass unnoticed.
    ResumoHistorico r;
    r.original = 100;
    r.atualizado = 110;
    r.liquidadoNacional = 40;
    r.liquidadoEstrangeiro = 8;
    r.emAberto = 70;
    r.legendaNacional = QStringLiteral("Liquidado R$");
    r.legendaEstrangeira1 = QStringLiteral("Liquidado US$");
    // When both settled lines are visible they carry the plain caption; when only one is, it takes
    // the caption of its own currency. The hidden amount is left out, not printed as zero.
    for (const Caso& c : {Caso{true, true, {{"Original", 100}, {"Atualizado", 110}, {"Liquidado", 40}, {"Liquidado", 8}, {"Em Aberto", 70}}},
                          Caso{true, false, {{"Original", 100}, {"Atualizado", 110}, {"Liquidado R$", 40}, {"Em Aberto", 70}}},
                          Caso{false, true, {{"Original", 100}, {"Atualizado", 110}, {"Liquidado US$", 8}, {"Em Aberto", 70}}}}) {
        r.nacionalVisivel = c.nacional;
        r.estrangeiraVisivel = c.estrangeira;
        EXPECT_EQ(linhasResumoHistorico(r), c.linhas) << c.nacional << c.estrangeira;
    }
}

TEST(RelatorioHistoricoPagamento, HeaderColumnsAmountsAndFooter)
{
    using report::FieldType;
    // Stands in for the payment query, so the report can be laid out without a database; it needs
    // these column names.
    report::MemoryDataSource historico({{"CONCILIADO", FieldType::String}, {"DATA", FieldType::Date}, {"CODIGO_TIPO_BAIXA", FieldType::String},
                                        {"CIFRA", FieldType::String}, {"VALOR_BRUTO", FieldType::Float}, {"ACRESCIMOS", FieldType::Float},
                                        {"DESCONTOS", FieldType::Float}, {"VALOR_LIQUIDO", FieldType::Float}, {"CODIGO_BANCO", FieldType::Float},
                                        {"CODIGO_AGENCIA", FieldType::Float}, {"NUMERO_CONTA", FieldType::String}, {"DOCUMENTO", FieldType::String},
                                        {"USUARIO", FieldType::String}});
    // Values in the order of the columns above. The figures agree with each other: 1200 + 5 - 2.5
    // = 1202.5.
    historico.addRow({"*", QDate(2026, 5, 2), "TED", "R$", 1200.0, 5.0, -2.5, 1202.5, 237.0, 12.0, "4455", "77", "JOAO"});
    CabecalhoHistorico c{QStringLiteral("Matriz"), QStringLiteral("Frigorífico"), QStringLiteral("N1"), QDate(2026, 6, 10), 1500};
    ResumoHistorico r;
    r.original = 1500;
    // Only the foreign line is switched off; the national line keeps its default visibility and
    // caption.
    r.estrangeiraVisivel = false;
    const report::Document doc = relatorioHistoricoPagamento(historico, c, r)->layout();
    ASSERT_EQ(doc.pageCount(), 1);
    // Each printed piece of text is one entry, so the checks below match whole texts and not parts
    // of them.
    const QStringList t = doc.pages[0].texts();
    // Covers the formatting too: 1500 prints as 1.500,00, the discount -2.5 as -2,50 and the due
    // date as day/month/year.
    for (const char* esperado : {"Histórico Pagamento", "Empresa:", "Matriz", "Fornecedor:", "Frigorífico", "N° Título:", "N1", "Vencimento:",
                                 "10/06/2026", "Valor:", "1.500,00", "Conc.", "Data", "Tipo", "Moeda", "Bruto", "Acréscimos", "Descontos",
                                 "Líquido", "Banco", "Agência", "Conta", "Documento", "Usuário", "1.200,00", "-2,50", "1.202,50", "TED",
                                 "Original", "Atualizado", "Em Aberto", "Emissão :", "Página 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << " in " << t.join(u'|').toStdString();
    EXPECT_EQ(t.count(QStringLiteral("Liquidado")), 1) << "the foreign line hidden";
}

// Instantiates the TEST_P cases for the database backends; the two plain tests above run once and
// need none.
KAVRO_DB_TEST_SUITE(DetalheTituloPagarDb);

} // namespace
} // namespace kavro::test
