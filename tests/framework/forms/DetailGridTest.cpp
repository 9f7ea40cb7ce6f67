// The edit base forms of both generations: the save and delete units of work, the rights, the
// read-only display, the closing question and the buttons.
#include "FormsTestSupport.h"
#include "../FormTestSupport.h"

#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/C_DetailGrid5.h"
#include "framework/widgets/DBGrid.h"
#include "framework/forms/DireitosUsuario.h"
#include "framework/widgets/StringTable.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::framework;
using kavro::framework::test::showActive;
using ui::Button;

namespace {

// An edit form of each generation over the test list: the name in an edit, a grid of its own.
template <class Base>
class EditaTeste : public Base {
public:
    // The edit is bound to the list's data source, so text typed into it reaches the NOME field
    // that Grava writes. The grid gets no data; the tests look at its read-only state alone. Both
    // are added to a layout of the client area, which makes them its children and deletes them
    // with it.
    explicit EditaTeste(db::DataSource* ds)
    {
        auto* layout = new QVBoxLayout(this->clientArea());
        DBEdit1 = new TDBEdit;
        DBEdit1->setObjectName("DBEdit1");
        DBEdit1->setDataSource(ds);
        DBEdit1->setDataField("NOME");
        layout->addWidget(DBEdit1);
        Grade = new TDBGrid;
        Grade->setObjectName("Grade");
        layout->addWidget(Grade);
        this->FirstTabField = DBEdit1;
    }
    void FormShow(QObject* Sender) override
    {
        Base::FormShow(Sender);
        ++shows;
    }
    TDBEdit* DBEdit1;
    TDBGrid* Grade;
    // Counts the runs of the show handler. The tests compare it with an earlier reading and not
    // with a fixed number, because the first show has already been counted by then.
    int shows = 0;
};

using Edita2 = EditaTeste<TF_DetailGrid2>;
using Edita5 = EditaTeste<TF_DetailGrid5>;

// Overloads that give both generations one spelling, so that the deletion template can call
// either. The second generation is told to ask its question (true), which makes its third argument
// irrelevant.
void exclui(TF_DetailGrid2& f, db::Query& q) { f.ExcluiRegistro(q); }
void exclui(TF_DetailGrid5& f, db::Query& q) { f.ExcluiRegistro(q, true, 0); }

// Each test gets a list of its own, opened on the seeded rows 1 Banana, 2 Abacate and 3 Caju, and
// a counter for the keys of new rows. The edit forms share this one query, so whatever a form
// leaves pending in it is seen by the next form of the same test.
class DetailGridDb : public kavro::test::FormsDbTest {
protected:
    void SetUp() override
    {
        FormsDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to leave by
        // itself; lista then stays null.
        if (IsSkipped())
            return;
        lista = std::make_unique<kavro::test::ListaTeste>();
        // Keys are handed out when a row is started, not when it is saved. A cancelled row uses up
        // its number too, and a test that wants the key of the coming row reads proximoId before
        // the insert.
        lista->q.onNewRecord = [this](db::Query& q) { q.fieldByName("ID").setValue(proximoId++); };
        lista->q.open();
    }
    void TearDown() override
    {
        // Goes before the base tear-down, in the reverse order of SetUp. After a skipped SetUp it
        // is null and the reset does nothing.
        lista.reset();
        // The language is shared by the whole test program; a test that changed it must not hand
        // it on.
        setActiveLanguage(1);
        FormsDbTest::TearDown();
    }
    // 0 is no open transaction, 1 the outer one, 2 a savepoint inside it.
    int depth() const { return db().transactionDepth(); }
    db::Query& q() { return lista->q; }

    template <class F>
    std::unique_ptr<F, FormDeleter> novoForm()
    {
        return std::unique_ptr<F, FormDeleter>(makeForm<F>(&lista->ds));
    }

    // These templates hold the checks that both generations must pass. They are defined beside the
    // test that runs them, once with Edita2 and once with Edita5.
    template <class F>
    void hookQueFalhaDeixaOBancoComoEstava();
    template <class F>
    void exclusao();
    template <class F>
    void somenteLeitura();
    template <class F>
    void perguntaAoFechar(const QString& pergunta);
    template <class F>
    void novoGravaAntes();

    std::unique_ptr<kavro::test::ListaTeste> lista;
    // First key of a new row, well above the seeded 1 to 3 and the 9 that the deletion test
    // inserts.
    int proximoId = 10;
};

// Each step logs the transaction depth it runs at, which shows both the order and the nesting:
// posting happens inside the save's own transaction (1), applying the cache in a savepoint of it
// (2), and the hook back in the outer one (1).
TEST_P(DetailGridDb, GravaPostsAppliesCallsTheHookAndCommitsInThatOrder)
{
    auto form = novoForm<Edita2>();
    QStringList log;
    q().beforePost = [&](db::Query&) { log << QString("beforePost@%1").arg(depth()); };
    q().afterPost = [&](db::Query&) { log << QString("afterPost@%1").arg(depth()); };
    // The handler writes the row itself through the update object and reports it as applied; the
    // kind passed on decides between insert and update.
    q().onUpdateRecord = [&](db::Query&, db::UpdateKind kind, db::UpdateAction& action) {
        log << QString("%1@%2").arg(kind == db::UpdateKind::Insert ? "insert" : "modify").arg(depth());
        lista->upd.apply(kind);
        action = db::UpdateAction::Applied;
    };
    // The hook already finds the row in the database but the cache still pending. The cache may be
    // emptied only after the commit, otherwise a failure in the hook would leave nothing to apply
    // again.
    form->OnCommit = [&](bool exclusao) {
        log << QString("OnCommit(%1)@%2 sees %3, cache pending %4")
                   .arg(exclusao)
                   .arg(depth())
                   .arg(nomeNoBanco(10))
                   .arg(q().updatesPending());
        // Registered from within the hook, so it reports how the transaction around the hook
        // ended; its entry must come after the hook's.
        db().afterTransaction([&](bool committed) { log << QString("commit(%1)").arg(committed); });
    };
    form->MainTable = &q();
    q().insert();
    q().fieldByName("NOME").setValue("Damasco");
    form->Grava();
    log << QString("cache pending %1").arg(q().updatesPending());

    EXPECT_EQ(log, (QStringList{"beforePost@1", "afterPost@1", "insert@2", "OnCommit(0)@1 sees Damasco, cache pending 1",
                                "commit(1)", "cache pending 0"}));
    EXPECT_EQ(nomeNoBanco(10), "Damasco");
    EXPECT_EQ(depth(), 0);
}

// Runs the same failure for an inserted and for a changed row: the first Grava fails in the hook
// and must leave the table as it was, the second one, with a hook that accepts, must write the
// same values without their being typed again.
template <class F>
void DetailGridDb::hookQueFalhaDeixaOBancoComoEstava()
{
    struct Case {
        const char* name;
        bool novo;
    };
    for (const Case c : {Case{"new row", true}, Case{"changed row", false}}) {
        SCOPED_TRACE(c.name);
        // An earlier pass may have left Damasco in row 1, as the run for the other generation
        // does; the check after the failure needs Banana there.
        exec("UPDATE KAVRO.TESTE_FORM SET NOME = 'Banana' WHERE ID = 1");
        const int antes = linhasNoBanco();
        q().cancelUpdates();
        q().open();
        auto form = novoForm<F>();
        form->MainTable = &q();
        // Read before the insert, which advances the counter: with proximoId at 10 the new row
        // gets 10 and the counter goes to 11.
        const int id = c.novo ? proximoId : 1;
        if (c.novo) {
            q().insert();
        } else {
            ASSERT_TRUE(q().locate("ID", 1));
            q().edit();
        }
        q().fieldByName("NOME").setValue("Damasco");
        int chamadas = 0;
        form->OnCommit = [&](bool) {
            ++chamadas;
            // Thrown when the row has already been applied, so the save has real work to undo and
            // not just a post to refuse.
            throw Error("Falha no envio da reclassificação.");
        };
        EXPECT_THROW(form->Grava(), Error);
        EXPECT_EQ(nomeNoBanco(id), c.novo ? "<none>" : "Banana");
        EXPECT_EQ(linhasNoBanco(), antes);
        // Edit for the new row too: it had been posted to the cache before the hook failed, so
        // what is reopened is a cached row and no longer an insert. A refusal before the post
        // leaves Insert instead.
        EXPECT_EQ(q().state(), db::DatasetState::Edit);
        EXPECT_TRUE(q().updatesPending());
        EXPECT_EQ(q().fieldByName("NOME").asString(), "Damasco");
        EXPECT_EQ(depth(), 0);

        // the same cached updates are applied again by the next save
        form->OnCommit = [](bool) {};
        form->Grava();
        EXPECT_EQ(nomeNoBanco(id), "Damasco");
        // A retried insert adds exactly one row, which shows that the failed attempt left no
        // second copy in the cache.
        EXPECT_EQ(linhasNoBanco(), antes + (c.novo ? 1 : 0));
        EXPECT_FALSE(q().updatesPending());
        // Still 1, since the retry ran the replacement hook and not the one that throws.
        EXPECT_EQ(chamadas, 1);
    }
}

TEST_P(DetailGridDb, AFailingHookLeavesTheDatabaseUnchangedAndTheUpdatesAppliable)
{
    hookQueFalhaDeixaOBancoComoEstava<Edita2>();
    hookQueFalhaDeixaOBancoComoEstava<Edita5>();
}

TEST_P(DetailGridDb, ASilentRefusalBeforePostKeepsTheNewRowWithoutAMessage)
{
    auto form = novoForm<Edita2>();
    form->MainTable = &q();
    // Abort is the silent exception. Thrown before the post, it stops the save while the row is
    // still being inserted, so nothing has reached the cache or the table and the typed row stays
    // open.
    q().beforePost = [](db::Query&) { throw Abort(); };
    q().insert();
    q().fieldByName("NOME").setValue("Damasco");
    EXPECT_THROW(form->Grava(), Abort);
    EXPECT_EQ(q().state(), db::DatasetState::Insert);
    // The three seeded rows and no other.
    EXPECT_EQ(linhasNoBanco(), 3);
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(depth(), 0);
}

// Grava uses the same code with and without a caller's transaction. Inside one, its success is
// provisional until the caller commits, and its failure must take back its own writes without
// touching the caller's.
TEST_P(DetailGridDb, ASaveInsideAnOpenTransactionIsASavepointOfIt)
{
    auto form = novoForm<Edita2>();
    form->MainTable = &q();
    {
        // the caller's own work and a save that succeeds: both end with the caller's rollback
        db::Transaction chamador(db());
        exec("UPDATE KAVRO.TESTE_FORM SET NOME = 'Figo' WHERE ID = 3");
        ASSERT_TRUE(q().locate("ID", 1));
        q().edit();
        q().fieldByName("NOME").setValue("Damasco");
        form->Grava();
        // The save has ended its own level and left the caller's open; a commit of the whole would
        // show 0 here.
        EXPECT_EQ(depth(), 1);
        // Visible inside the transaction, though the rollback on the next line takes it away again
        // together with Figo in row 3.
        EXPECT_EQ(nomeNoBanco(1), "Damasco");
        chamador.rollback();
    }
    EXPECT_EQ(nomeNoBanco(1), "Banana");
    EXPECT_EQ(nomeNoBanco(3), "Caju");
    {
        // a failing save undoes only its own part
        db::Transaction chamador(db());
        exec("UPDATE KAVRO.TESTE_FORM SET NOME = 'Figo' WHERE ID = 3");
        // The rollback undid the save in the database, so the list is read again before it is
        // edited a second time.
        q().refresh();
        ASSERT_TRUE(q().locate("ID", 1));
        q().edit();
        q().fieldByName("NOME").setValue("Goiaba");
        form->OnCommit = [](bool) { throw Error("Falha."); };
        EXPECT_THROW(form->Grava(), Error);
        // The failed save went back to its savepoint. The caller's transaction is still usable and
        // commits Figo in row 3, while Goiaba never reaches row 1.
        EXPECT_EQ(depth(), 1);
        chamador.commit();
    }
    EXPECT_EQ(nomeNoBanco(3), "Figo");
    EXPECT_EQ(nomeNoBanco(1), "Banana");
}

// Works on a row 9 of its own and judges by what is left of it in the table, the list and the
// cache. A refusal can come from the user, the rights, the query's own handler or the hook, and
// after all four the row must still be there.
template <class F>
void DetailGridDb::exclusao()
{
    struct Case {
        const char* name;
        Button resposta;
        int noDelete;
        bool recusaAntes;
        bool hookFalha;
        bool excluido;
    };
    const std::vector<Case> cases = {
        {"answered No", Button::No, 0, false, false, false},
        {"answered Yes", Button::Yes, 0, false, false, true},
        {"refused before delete", Button::Yes, 0, true, false, false},
        {"delete barred", Button::Yes, 1, false, false, false},
        {"failing hook", Button::Yes, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row may be gone or still there from the pass before. Deleting it first keeps the
        // insert from meeting a duplicate key.
        exec("DELETE FROM KAVRO.TESTE_FORM WHERE ID = 9");
        exec("INSERT INTO KAVRO.TESTE_FORM (ID, NOME, VALOR) VALUES (9, 'Kiwi', 1)");
        q().open();
        ASSERT_TRUE(q().locate("ID", 9));
        direitos(0, 0, c.noDelete);
        // Stands for a program's check that explains itself and then stops the delete with the
        // silent exception.
        q().beforeDelete = [&](db::Query&) {
            if (c.recusaAntes) {
                ui::dialogs().warning("Registro em uso.");
                throw Abort();
            }
        };
        auto form = novoForm<F>();
        QStringList hook;
        form->OnCommit = [&](bool exclusao) {
            hook << QString("OnCommit(%1)@%2").arg(exclusao).arg(depth());
            if (c.hookFalha)
                throw Error("Falha.");
        };
        // Drops the dialogs of the pass before, so the first one recorded belongs to this case.
        // Those of the last case stay for the test that called this template.
        dialogs->clear();
        dialogs->answer(c.resposta);
        // Whether a refusal comes out as an exception is not judged here, only its effect on the
        // row; both kinds are therefore swallowed.
        try {
            exclui(*form, q());
        } catch (const Abort&) {
        } catch (const Error&) {
        }
        EXPECT_EQ(nomeNoBanco(9), c.excluido ? "<none>" : "Kiwi");
        // Three seeded rows plus Kiwi make 4. A refused row has to be back in the list as well as
        // still in the table.
        EXPECT_EQ(q().recordCount(), c.excluido ? 3 : 4);
        // Unlike a failed save, a failed delete leaves nothing pending; otherwise the next save
        // would carry the deletion out after all.
        EXPECT_FALSE(q().updatesPending());
        // The failing hook counts as called, because it logs before it throws. In the other
        // refused cases the delete stops before the hook is reached.
        EXPECT_EQ(hook.isEmpty(), c.resposta != Button::Yes || c.recusaAntes || c.noDelete);
        if (!hook.isEmpty()) {
            // The argument is true for a deletion, where a save passes false, and the hook runs
            // inside the open transaction.
            EXPECT_EQ(hook.first(), "OnCommit(1)@1");
        }
        EXPECT_EQ(depth(), 0);
    }
}

TEST_P(DetailGridDb, DeletionAsksDeletesCallsTheHookAndKeepsARefusedRow)
{
    exclusao<Edita2>();
    EXPECT_EQ(dialogs->shown().front().text, "Deseja excluir registro?");
    exclusao<Edita5>();
    EXPECT_EQ(dialogs->shown().front().text, "Deseja excluir registro?");
}

// With the question switched off, the third argument stands for the answer: 7 and 0 leave the row,
// mrYes deletes it. With the question on, the argument counts for nothing.
TEST_P(DetailGridDb, TheCallerMayAnswerTheSecondGenerationDeleteQuestion)
{
    auto form = novoForm<Edita5>();
    struct Case {
        bool pergunta;
        int retorno;
        bool excluido;
    };
    // mrYes comes last, because the row with ID 2 is gone after it.
    for (const Case c : {Case{false, 7, false}, Case{false, 0, false}, Case{false, mrYes, true}}) {
        q().open();
        ASSERT_TRUE(q().locate("ID", 2));
        form->ExcluiRegistro(q(), c.pergunta, c.retorno);
        EXPECT_EQ(nomeNoBanco(2), c.excluido ? "<none>" : "Abacate") << c.retorno;
    }
    EXPECT_TRUE(dialogs->shown().empty());

    setActiveLanguage(2);
    dialogs->answer(Button::No);
    // The caller passes mrYes but the user answers No, and the user's answer wins.
    form->ExcluiRegistro(q(), true, mrYes);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().text, "Desea borrar el registro?");
    // Two rows, as the loop above deleted one of the three and this call none.
    EXPECT_EQ(linhasNoBanco(), 2);
}

// The flags are set on the form directly, so the refusal has to come from Grava itself and not
// from a disabled button. Which flag counts depends on the row: NO_Insert for a new one, NO_Update
// for an existing one.
TEST_P(DetailGridDb, TheRightsAreCheckedAgainWhereTheRowIsWritten)
{
    struct Case {
        const char* name;
        bool novo;
        bool noInsert, noUpdate;
        QString recusa;
    };
    // The order matters: the barred update expects Banana still in row 1, and the case after it
    // overwrites that name with Damasco.
    const std::vector<Case> cases = {
        {"insert barred", true, true, false, mensagemSemDireitoIncluir()},
        {"update barred", false, false, true, mensagemSemDireitoAlterar()},
        {"insert barred, change allowed", false, true, false, {}},
        {"update barred, insert allowed", true, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused save leaves its row in the query; it is dropped here before the next case
        // starts its own.
        q().cancelUpdates();
        q().open();
        auto form = novoForm<Edita5>();
        form->MainTable = &q();
        form->NO_Insert = c.noInsert;
        form->NO_Update = c.noUpdate;
        if (c.novo)
            q().insert();
        else
            q().edit();
        const int id = q().fieldByName("ID").asInteger();
        q().fieldByName("NOME").setValue("Damasco");
        if (c.recusa.isEmpty()) {
            form->Grava();
            EXPECT_EQ(nomeNoBanco(id), "Damasco");
            continue;
        }
        // Caught by hand because the message is compared too; arriving at the line after Grava is
        // itself the failure.
        try {
            form->Grava();
            ADD_FAILURE() << "saved";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.recusa);
        }
        // The refusal keeps the row open, so what the user typed is not lost.
        EXPECT_TRUE(q().editing());
        EXPECT_EQ(nomeNoBanco(id), c.novo ? "<none>" : "Banana");
    }
}

// The form is inspected while it runs as a dialog: answerDialog queues a function that is called
// in place of the user during AlteraRegistro. The same form is then opened for a new record, which
// must show nothing of the read-only state.
template <class F>
void DetailGridDb::somenteLeitura()
{
    auto form = novoForm<F>();
    direitos(0, 1, 0);
    ASSERT_TRUE(q().locate("ID", 1));
    // Set at the end of the queued function. Without it, a dialog that never ran would pass with
    // none of the checks made.
    bool verificado = false;
    dialogs->answerDialog([&](QDialog&) {
        EXPECT_TRUE(showActive(*form));
        for (QObject* o : std::initializer_list<QObject*>{form->B_Novo, form->B_Grava})
            EXPECT_FALSE(qobject_cast<QWidget*>(o)->isEnabled()) << o->objectName().toStdString();
        EXPECT_FALSE(form->Novo1->isEnabled());
        EXPECT_FALSE(form->Grava1->isEnabled());
        EXPECT_FALSE(form->Exclui1->isEnabled());
        EXPECT_TRUE(form->B_Sair->isEnabled());
        EXPECT_TRUE(form->Sair1->isEnabled());
        EXPECT_TRUE(form->Grade->isReadOnly());
        EXPECT_FALSE(form->onShowAtribuido());
        // A value set by program behind the read-only display. It must neither bring up the
        // closing question nor reach the table, which the checks after the dialog confirm.
        q().fieldByName("NOME").setValue("Damasco");
        form->B_Sair->click();
        EXPECT_FALSE(form->isVisible());
        verificado = true;
        return int(QDialog::Rejected);
    });
    form->AlteraRegistro(q());
    EXPECT_TRUE(verificado);
    EXPECT_TRUE(dialogs->shown().empty());   // closing asked nothing
    EXPECT_FALSE(q().editing());
    EXPECT_EQ(nomeNoBanco(1), "Banana");

    // the next new record shows every button as designed again
    dialogs->answerDialog([&](QDialog&) {
        // Updating is still barred at this point but inserting is not, so the buttons come back
        // for the new record.
        EXPECT_TRUE(form->B_Grava->isEnabled());
        EXPECT_TRUE(form->B_Novo->isEnabled());
        EXPECT_TRUE(form->Grava1->isEnabled());
        EXPECT_TRUE(form->Exclui1->isEnabled());
        EXPECT_FALSE(form->Grade->isReadOnly());
        EXPECT_TRUE(form->onShowAtribuido());
        return int(QDialog::Rejected);
    });
    form->NovoRegistro(q());
    // The dialog was left without saving, and the new row went with it.
    EXPECT_EQ(q().recordCount(), 3);
}

TEST_P(DetailGridDb, AUserBarredFromUpdatingSeesTheRecordReadOnly)
{
    somenteLeitura<Edita2>();
    somenteLeitura<Edita5>();
}

// Two kinds of answer are queued: a button for the closing question, and a function that plays the
// user in the edit form. The function changes a field, presses B_Sair and notes whether the form
// is still there afterwards.
template <class F>
void DetailGridDb::perguntaAoFechar(const QString& pergunta)
{
    struct Case {
        const char* name;
        Button resposta;
        bool hookFalha;
        bool ficaAberto;
        bool gravado;
    };
    const std::vector<Case> cases = {
        {"Yes saves and closes", Button::Yes, false, false, true},
        {"No drops the changes and closes", Button::No, false, false, false},
        {"Cancel stays open", Button::Cancel, false, true, false},
        {"a failing save stays open", Button::Yes, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = novoForm<F>();
        form->OnCommit = [&](bool) {
            if (c.hookFalha)
                throw Error("Falha na gravação.");
        };
        // The key NovoRegistro is about to give the row. Rows saved by earlier cases stay in the
        // table, so each case looks up its own key.
        const int id = proximoId;
        bool aberto = false;
        dialogs->clear();
        dialogs->answer(c.resposta);
        dialogs->answerDialog([&](QDialog&) {
            q().fieldByName("NOME").setValue("Damasco");
            form->B_Sair->click();
            // Read before the function returns, since its return ends the dialog whatever the
            // answer was.
            aberto = form->isVisible();
            return int(QDialog::Rejected);
        });
        form->NovoRegistro(q());
        EXPECT_EQ(aberto, c.ficaAberto);
        ASSERT_FALSE(dialogs->shown().empty());
        EXPECT_EQ(dialogs->shown().front().text, pergunta);
        EXPECT_EQ(dialogs->shown().front().buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
        // The question comes first and the error of the failed save last, which is why the texts
        // are looked up from both ends.
        if (c.hookFalha) {
            EXPECT_EQ(dialogs->texts().last(), "Falha na gravação.");
        }
        EXPECT_EQ(nomeNoBanco(id), c.gravado ? "Damasco" : "<none>");
        EXPECT_FALSE(q().editing());
        // A save that failed in the hook leaves its row in the cache; without this it would be
        // applied along with the row of a later case.
        q().cancelUpdates();
    }
}

TEST_P(DetailGridDb, ClosingWithUnsavedChangesAsksYesNoCancel)
{
    perguntaAoFechar<Edita2>("Dados alterados. Deseja gravar o registro?");
    perguntaAoFechar<Edita5>("Dados alterados. Deseja gravar o registro?");
    setActiveLanguage(3);
    perguntaAoFechar<Edita5>("Do you save record?");
}

// Presses B_Novo twice in one dialog, first with a save that succeeds and then with one that
// fails. The fixed keys 10 and 11 require proximoId to be 10 on entry.
template <class F>
void DetailGridDb::novoGravaAntes()
{
    auto form = novoForm<F>();
    bool falha = false;
    form->OnCommit = [&](bool) {
        if (falha)
            throw Error("Falha na gravação.");
    };
    dialogs->answerDialog([&](QDialog&) {
        const int shows = form->shows;
        q().fieldByName("NOME").setValue("Damasco");
        form->B_Novo->click();
        // the first row is saved, a second one is being inserted and the show handler ran again
        EXPECT_EQ(nomeNoBanco(10), "Damasco");
        EXPECT_EQ(q().state(), db::DatasetState::Insert);
        EXPECT_EQ(q().fieldByName("ID").asInteger(), 11);
        EXPECT_EQ(form->shows, shows + 1);

        // From here on the save fails, so the form must stay on row 11: no third row, no new key
        // and no further run of the show handler.
        falha = true;
        q().fieldByName("NOME").setValue("Figo");
        const int registros = q().recordCount();
        form->B_Novo->click();
        EXPECT_EQ(q().recordCount(), registros);
        EXPECT_EQ(q().fieldByName("ID").asInteger(), 11);
        EXPECT_EQ(form->shows, shows + 1);
        EXPECT_EQ(dialogs->texts().last(), "Falha na gravação.");
        return int(QDialog::Rejected);
    });
    form->NovoRegistro(q());
    EXPECT_EQ(nomeNoBanco(11), "<none>");
    // The three seeded rows and row 10; row 11 was dropped when the dialog ended.
    EXPECT_EQ(linhasNoBanco(), 4);
}

TEST_P(DetailGridDb, NewSavesTheCurrentRowBeforeStartingTheNext)
{
    novoGravaAntes<Edita2>();
    q().cancelUpdates();
    q().open();
    // The first run used up 10 and 11. Without the reset the second would start at 12 and miss the
    // keys the template expects.
    proximoId = 10;
    exec("DELETE FROM KAVRO.TESTE_FORM WHERE ID >= 10");
    novoGravaAntes<Edita5>();
}

TEST_P(DetailGridDb, TheSaveRunsTheFocusedEditsExitOnceWithItsText)
{
    auto form = novoForm<Edita2>();
    QStringList saidas;
    // Notes the field's value at the time of the exit and whether the edit still has its handler.
    // "Damasco detached" means that the typed text had already reached the field and that a
    // further loss of focus during the save would find nothing to call.
    form->DBEdit1->OnExit = [&](QObject* sender) {
        saidas << static_cast<TDBEdit*>(sender)->field()->asString()
                      + (static_cast<TDBEdit*>(sender)->OnExit ? " attached" : " detached");
    };
    dialogs->answerDialog([&](QDialog&) {
        EXPECT_TRUE(showActive(*form));
        form->DBEdit1->setFocus();
        QTest::keyClicks(form->DBEdit1, "Damasco");
        form->B_Grava->click();
        return int(QDialog::Accepted);
    });
    form->NovoRegistro(q());
    EXPECT_EQ(saidas, QStringList{"Damasco detached"});
    EXPECT_EQ(nomeNoBanco(10), "Damasco");
    // Detached for the duration of the save only; the handler is back afterwards.
    EXPECT_TRUE(bool(form->DBEdit1->OnExit));

    // the second generation's save itself runs no exit
    auto form5 = novoForm<Edita5>();
    saidas.clear();
    // The copied handler works for the other form because it looks at its sender and not at a
    // particular edit. It writes to the same list, hence the clear before it.
    form5->DBEdit1->OnExit = form->DBEdit1->OnExit;
    dialogs->answerDialog([&](QDialog&) {
        EXPECT_TRUE(showActive(*form5));
        form5->DBEdit1->setFocus();
        QTest::keyClicks(form5->DBEdit1, "Figo");
        // Called directly and checked before the dialog ends, so that an exit caused by a button
        // or by closing is not mistaken for one run by the save. The typed text has to reach the
        // table without it.
        form5->Grava();
        EXPECT_TRUE(saidas.isEmpty());
        return int(QDialog::Rejected);
    });
    form5->NovoRegistro(q());
    EXPECT_EQ(nomeNoBanco(11), "Figo");
}

TEST_P(DetailGridDb, ConsultShowsTheRecordWithoutSaveAndNew)
{
    auto form2 = novoForm<Edita2>();
    dialogs->answerDialog([&](QDialog&) {
        EXPECT_FALSE(form2->B_Grava->isEnabled());
        EXPECT_FALSE(form2->B_Novo->isEnabled());
        EXPECT_FALSE(form2->Grava1->isEnabled());
        EXPECT_FALSE(form2->Novo1->isEnabled());
        return int(QDialog::Rejected);
    });
    form2->ConsultaRegistro(q());
    // The same form can serve for editing next, so the consultation must give the buttons back.
    EXPECT_TRUE(form2->B_Grava->isEnabled() && form2->B_Novo->isEnabled());
    EXPECT_TRUE(form2->Grava1->isEnabled() && form2->Novo1->isEnabled());

    // the second generation gives the buttons the states their menu items had
    auto form5 = novoForm<Edita5>();
    // Only the menu item is disabled; B_Novo is left alone. That it ends up disabled as well shows
    // that its state was taken from Novo1 and not from its own earlier one.
    form5->Novo1->setEnabled(false);
    dialogs->answerDialog([&](QDialog&) {
        EXPECT_FALSE(form5->B_Grava->isEnabled() || form5->Grava1->isEnabled());
        return int(QDialog::Rejected);
    });
    form5->ConsultaRegistro(q());
    EXPECT_TRUE(form5->B_Grava->isEnabled() && form5->Grava1->isEnabled());
    EXPECT_FALSE(form5->B_Novo->isEnabled() || form5->Novo1->isEnabled());
}

KAVRO_DB_TEST_SUITE(DetailGridDb);

// One form lives through all the changes of language, so the captions must follow the change
// itself and not just the language at creation. Portuguese comes last, which also leaves the
// shared language at 1 for other tests.
TEST(DetailGrid2Menus, MenuCaptionsFollowTheLanguageAndButtonsStayPortuguese)
{
    FormPtr<TF_DetailGrid2> form(makeForm<TF_DetailGrid2>());
    struct Case {
        int language;
        QStringList captions;   // Novo1, Sair1, Adiciona1, Exclui1
    };
    for (const Case& c : {Case{2, {"&Nuevo", "&Salir", "&Añade", "&Borra"}}, Case{3, {"&New", "E&xit", "&Adds", "&Delete"}},
                          Case{1, {"&Novo", "&Sair", "&Adiciona", "&Exclui"}}}) {
        setActiveLanguage(c.language);
        EXPECT_EQ((QStringList{form->Novo1->text(), form->Sair1->text(), form->Adiciona1->text(), form->Exclui1->text()}),
                  c.captions);
        EXPECT_EQ(form->B_Novo->text(), "&Novo");
        EXPECT_EQ(form->Grava1->text(), "&Grava");
    }
}

} // namespace
