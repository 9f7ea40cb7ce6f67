// The browse base forms of both generations: rights and button states, filters, re-reading a row,
// printing, and the hand-over to the edit form.
#include "FormsTestSupport.h"
#include "../FormTestSupport.h"

#include "core/U_KAVRO_Auditoria.h"
#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/C_EntryGrid2.h"
#include "framework/forms/C_EntryGrid5.h"
#include "framework/filter/C_FiltroGlobal2.h"
#include "framework/widgets/DBGrid.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Transaction.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::framework;
using kavro::framework::test::showActive;

namespace {

// A first-generation browse form over the test list, with its edit form.
class Navega2 : public TF_EntryGrid2 {
public:
    // The grid shows the query through a DatasetModel, which also does the sorting by title. The
    // form itself is never told to open the list here; that happens in FormShow.
    Navega2()
    {
        setWindowTitle("Frutas");
        lista.q.setParent(this);
        auto* layout = new QVBoxLayout(clientArea());
        Grade = new TDBGrid;
        Grade->setObjectName("Grade");
        modelo = new db::DatasetModel(&lista.q, this);
        Grade->setModel(modelo);
        layout->addWidget(Grade);
    }
    // The base handler runs first; MainTable is then in place before a show needs it. The edit
    // form is created once and reused for each record.
    void FormCreate(QObject* Sender) override
    {
        TF_EntryGrid2::FormCreate(Sender);
        MainTable = &lista.q;
        edita.reset(makeForm<TF_DetailGrid2>());
        // Makes the form act on title clicks that the model reports. The grid's header still has
        // to be connected to the model, which the sorting test does itself.
        ligaCliqueTitulo(modelo);
    }
    void B_NovoClick(QObject*) override { edita->NovoRegistro(*MainTable); }
    // The base handler goes first and the edit form then opens the current row. Whether it opens
    // read-only is decided by AlteraRegistro from the rights, not here.
    void B_AlteraClick(QObject* Sender) override
    {
        TF_EntryGrid2::B_AlteraClick(Sender);
        edita->AlteraRegistro(*MainTable);
    }

    kavro::test::ListaTeste lista;
    TDBGrid* Grade;
    db::DatasetModel* modelo;
    // Null until FormCreate has run.
    FormPtr<TF_DetailGrid2> edita;
};

// Puts a recorder in place of the browse forms' filter dialogs and printing: it keeps what a form
// asks for and answers with what the test has set. A test that wants the library's own dialog ends
// the replacement by resetting escopo.
class EntryGridDb : public kavro::test::FormsDbTest {
protected:
    void SetUp() override
    {
        FormsDbTest::SetUp();
        if (IsSkipped())
            return;
        hooks = std::make_unique<kavro::test::HooksGravados>();
        escopo = std::make_unique<ScopedBrowseHooks>(*hooks);
    }
    void TearDown() override
    {
        // The scope refers to the recorder, so it ends first. The order of the two members gives
        // the same sequence if they are destroyed without this.
        escopo.reset();
        FormsDbTest::TearDown();
    }
    std::unique_ptr<kavro::test::HooksGravados> hooks;
    std::unique_ptr<ScopedBrowseHooks> escopo;
};

TEST_P(EntryGridDb, FirstGenerationButtonsFollowTheRights)
{
    struct Case {
        int noInsert, noUpdate, noDelete;
        bool novo;
        QString altera;
        bool exclui;
    };
    // Only the value 1 bars; the last case shows that a 2 leaves inserting allowed. A barred
    // update does not disable its button but turns it into "&Visualiza".
    const std::vector<Case> cases = {
        {0, 0, 0, true, "&Altera", true},  {1, 0, 0, false, "&Altera", true},   {0, 1, 0, true, "&Visualiza", true},
        {0, 0, 1, true, "&Altera", false}, {1, 1, 1, false, "&Visualiza", false}, {2, 0, 0, true, "&Altera", true},
    };
    FormPtr<Navega2> form(makeForm<Navega2>());
    EXPECT_TRUE(core::formBaseCriado());
    for (const Case& c : cases) {
        direitos(c.noInsert, c.noUpdate, c.noDelete);
        // The same form is shown again for each case, so a button disabled by one set of rights
        // must also be enabled by the next.
        form->FormShow(form.get());
        EXPECT_EQ(form->B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(form->Novo1->isEnabled(), c.novo);
        EXPECT_EQ(form->B_Altera->text(), c.altera);
        EXPECT_TRUE(form->B_Altera->isEnabled() && form->Altera1->isEnabled());
        EXPECT_EQ(form->B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(form->Exclui1->isEnabled(), c.exclui);
    }
    EXPECT_TRUE(form->lista.q.active());
    EXPECT_EQ(form->GetSQLPrincipal(), "SELECT ID, NOME, VALOR FROM KAVRO.TESTE_FORM");
}

TEST_P(EntryGridDb, ClicksOnTheGridTitlesSortTheList)
{
    FormPtr<Navega2> form(makeForm<Navega2>());
    // The click is then sent as the header's own signal, so the form need not be visible. The
    // first click sorts upwards, the second on the same column downwards.
    form->modelo->connectHeader(form->Grade->horizontalHeader());
    form->FormShow(form.get());
    const int nome = form->modelo->columnOfField("NOME");
    emit form->Grade->horizontalHeader()->sectionClicked(nome);
    EXPECT_EQ(kavro::test::columnValues(form->lista.q, "NOME"), (QStringList{"Abacate", "Banana", "Caju"}));
    emit form->Grade->horizontalHeader()->sectionClicked(nome);
    EXPECT_EQ(kavro::test::columnValues(form->lista.q, "NOME"), (QStringList{"Caju", "Banana", "Abacate"}));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_P(EntryGridDb, ABarredUserVisualizesTheRecordReadOnly)
{
    direitos(0, 1, 0);
    FormPtr<Navega2> form(makeForm<Navega2>());
    form->FormShow(form.get());
    ASSERT_EQ(form->B_Altera->text(), "&Visualiza");
    bool somenteLeitura = false;
    // The states are taken while the edit form is open, and B_Sair is pressed from inside it.
    // Closing must ask nothing, so the list of messages stays empty although one dialog was run.
    dialogs->answerDialog([&](QDialog& d) {
        EXPECT_TRUE(showActive(d));
        somenteLeitura = !form->edita->B_Grava->isEnabled() && !form->edita->B_Novo->isEnabled()
                         && form->edita->B_Sair->isEnabled();
        form->edita->B_Sair->click();
        return int(QDialog::Rejected);
    });
    form->B_Altera->click();
    EXPECT_TRUE(somenteLeitura);
    EXPECT_EQ(dialogs->dialogsRun().size(), 1u);
    EXPECT_TRUE(dialogs->shown().empty());
}

// Follows one form through a cancelled filter, a filter of the user, a condition of the program on
// top of it and the removal of the criterion. Each step starts from what the one before left in
// the form.
TEST_P(EntryGridDb, TheFilterRewritesTheListOnlyWhenItsTextChanges)
{
    FormPtr<Navega2> form(makeForm<Navega2>());
    form->FormShow(form.get());
    db::Query& q = form->lista.q;
    int aberturas = 0;
    // Attached after the first show, so that opening is not counted and each reopening by a filter
    // is.
    q.afterOpen = [&](db::Query&) { ++aberturas; };
    const QString inicial = q.sqlText();
    // Taken from the field itself, so the condition uses the column's name in the letter case the
    // database reports.
    const QString valor = quotedIdentifier(q.fieldByName("VALOR").fieldName());

    // cancelled: the dialog answers the current text, in other letter case too
    hooks->resposta = [&](const PedidoFiltroGlobal& p) {
        return RespostaFiltroGlobal{p.tabela->sqlText().toLower(), {}, "ignorado", "ignorado"};
    };
    form->B_Filtro->click();
    EXPECT_EQ(aberturas, 0);
    EXPECT_EQ(form->GetCriterioFiltro(), "");
    ASSERT_EQ(hooks->pedidos.size(), 1u);
    EXPECT_EQ(hooks->pedidos[0].sqlInicial, inicial);
    EXPECT_FALSE(hooks->pedidos[0].oculto);
    EXPECT_EQ(hooks->pedidos[0].tabela, &q);

    // a new text with its parameter
    hooks->resposta = [&](const PedidoFiltroGlobal& p) {
        RespostaFiltroGlobal r;
        // The filter wraps the form's initial statement as a subquery. The parameter in the text
        // and the one in the list must have the same name; with 15 as the limit, two of the three
        // rows remain.
        r.sql = "SELECT * FROM ( " + p.sqlInicial + ") X where (" + valor + " > :pFiltro1)";
        r.parametros = {ParametroFiltro{15.0, "pFiltro1", db::FieldType::Float}};
        r.criterio = valor + " > :pFiltro1";
        r.ordem = "NOME";
        return r;
    };
    EXPECT_FALSE(form->B_Filtro->isChecked()) << "no filter of the user: the button as it was";
    form->B_Filtro->click();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(kavro::test::columnValues(q, "ID").size(), 2);
    EXPECT_TRUE(form->B_Filtro->isChecked()) << "the filter in force shows on its button";
    EXPECT_EQ(form->B_Filtro->toolTip(), "Filtra os dados (filtro em uso)");
    EXPECT_EQ(form->GetCriterioFiltro(), valor + " > :pFiltro1");
    EXPECT_EQ(form->ULTIMO_ORDER_BY_Filtro, "NOME");
    // Still the statement without the filter. Later filters start from it, so they replace one
    // another instead of nesting deeper.
    EXPECT_EQ(form->GetSQLPrincipal(), inicial);

    // a condition of the program stays in force in later filters
    hooks->resposta = [&](const PedidoFiltroGlobal& p) {
        return RespostaFiltroGlobal{"SELECT * FROM ( " + p.sqlInicial + ") X where (" + p.condicaoExtra + ")", {},
                                    p.criterio, p.ordem};
    };
    // Asked for by the program, so the request is marked hidden. Of the rows 1, 2 and 3 it leaves
    // 1 and 3.
    form->AplicaFiltro("ID <> 2");
    EXPECT_TRUE(hooks->pedidos.back().oculto);
    EXPECT_EQ(form->ULTIMA_CONDICAO_EXTRA, "ID <> 2");
    EXPECT_EQ(kavro::test::columnValues(q, "ID").size(), 2);
    // The form has to supply all three remembered parts again: the program's condition, the user's
    // criterion and the order.
    form->B_Filtro->click();
    EXPECT_EQ(hooks->pedidos.back().condicaoExtra, "ID <> 2");
    EXPECT_EQ(hooks->pedidos.back().criterio, valor + " > :pFiltro1");
    EXPECT_EQ(hooks->pedidos.back().ordem, "NOME");
    EXPECT_TRUE(form->B_Filtro->isChecked()) << "a later filter keeping the criterion keeps its sign";

    // the criterion cleared: the list and its button back to the whole
    hooks->resposta = [&](const PedidoFiltroGlobal& p) { return RespostaFiltroGlobal{p.sqlInicial, {}, "", ""}; };
    form->B_Filtro->click();
    EXPECT_FALSE(form->B_Filtro->isChecked());
    EXPECT_EQ(form->B_Filtro->toolTip(), "Filtra os dados");
}

TEST_P(EntryGridDb, AnExtraConditionThroughTheFilterDialog)
{
    // TearDown resets it once more, which does nothing on an empty pointer.
    escopo.reset();   // the filter dialog of the library
    FormPtr<Navega2> form(makeForm<Navega2>());
    form->FormShow(form.get());
    form->AplicaFiltro("ID >= 2");
    EXPECT_EQ(kavro::test::columnValues(form->lista.q, "NOME"), (QStringList{"Abacate", "Caju"}));
    EXPECT_EQ(form->ULTIMA_CONDICAO_EXTRA, "ID >= 2");
    // A condition of the program goes through the real filter without a dialog being run.
    EXPECT_TRUE(dialogs->dialogsRun().empty());
}

// The values are read from the database into the current row without an edit as a user would make
// it. The handlers below would record a post, an update or a change of field, and the list they
// write to must stay empty.
TEST_P(EntryGridDb, ReReadingTheCurrentRowTouchesNeitherCacheNorDatabase)
{
    FormPtr<Navega2> form(makeForm<Navega2>());
    db::Query& q = form->lista.q;
    // A statement with a condition and a parameter of its own, both of which must survive when the
    // row is looked up by its key.
    q.sql() = QStringList{"SELECT ID, NOME, VALOR FROM KAVRO.TESTE_FORM", "WHERE VALOR >= :MINIMO"};
    q.paramByName("MINIMO").setAsFloat(15);
    form->FormShow(form.get());
    ASSERT_TRUE(q.locate("ID", 3));
    QStringList eventos;
    q.beforePost = [&](db::Query&) { eventos << "beforePost"; };
    q.onUpdateRecord = [&](db::Query&, db::UpdateKind, db::UpdateAction& a) {
        eventos << "update";
        a = db::UpdateAction::Applied;
    };
    q.fieldByName("NOME").onChange = [&](db::Field&) { eventos << "onChange"; };

    // The changes are not committed, yet the re-read must see them. It must also leave the
    // transaction as it found it, neither committed nor closed.
    db::Transaction chamador(db());
    exec("UPDATE KAVRO.TESTE_FORM SET NOME = 'Figo', VALOR = 25 WHERE ID = 3");
    exec("INSERT INTO KAVRO.TESTE_FORM (ID, NOME, VALOR) VALUES (9, 'Kiwi', 1)");
    // The key field is found whatever the letter case of its name.
    form->AtualizaValueFields("id");
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Figo");
    EXPECT_EQ(q.fieldByName("VALOR").asFloat(), 25.0);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(db().transactionDepth(), 1);
    chamador.rollback();
    // nothing was committed on the caller's behalf
    EXPECT_EQ(nomeNoBanco(9), "<none>");
    EXPECT_EQ(nomeNoBanco(3), "Caju");
    // The handler kept quiet during the re-read but must still be attached afterwards.
    EXPECT_TRUE(bool(q.fieldByName("NOME").onChange));

    // A name that is no field of the query is an error and not an empty result.
    EXPECT_THROW(form->AtualizaValueFields("CODIGO"), Error);
    q.edit();
    q.fieldByName("NOME").setValue("Pera");
    // A row being edited is refused, because reading it again would overwrite what was typed; Pera
    // is still there afterwards.
    EXPECT_THROW(form->AtualizaValueFields("ID"), Error);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "Pera");
}

TEST_P(EntryGridDb, PrintingGoesToTheListingOfTheRegisteredGrid)
{
    FormPtr<Navega2> form(makeForm<Navega2>());
    // With no grid registered there is nothing to print, and the call passes quietly.
    form->B_PrintClick(form.get());
    EXPECT_TRUE(hooks->impressoes.isEmpty());
    QTableView vista;
    form->cxGridBandTV = &vista;
    form->B_PrintClick(form.get());
    // The band view is still set at this point. The second entry is nevertheless the one for Grid,
    // so Grid takes precedence when both are there.
    form->Grid = form->Grade;
    form->B_PrintClick(form.get());
    // An entry is the generation, the kind of view and the window title.
    EXPECT_EQ(hooks->impressoes, (QStringList{QString("1|%1|Frutas").arg(int(VistaGrade::Bandas)),
                                              QString("1|%1|Frutas").arg(int(VistaGrade::GradeDB))}));

    FormPtr<TF_EntryGrid5> form5(makeForm<TF_EntryGrid5>());
    form5->setWindowTitle("Layouts");
    form5->B_PrintClick(form5.get());
    form5->cxGridTV = &vista;
    form5->B_PrintClick(form5.get());
    EXPECT_EQ(hooks->impressoes.last(), QString("5|%1|Layouts").arg(int(VistaGrade::Tabela)));
}

TEST_P(EntryGridDb, SecondGenerationButtonsFollowRightsAndRows)
{
    struct Case {
        const char* name;
        bool comLinhas;
        int noInsert, noDelete;
        bool novo, altera, exclui;
    };
    const std::vector<Case> cases = {
        {"rows", true, 0, 0, true, true, true},
        {"rows, delete barred", true, 0, 1, true, true, false},
        {"rows, insert barred", true, 1, 0, false, true, true},
        {"no rows", false, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Updating is barred in all four cases on purpose: in this generation it must neither
        // disable a button nor change a caption.
        direitos(c.noInsert, 1, c.noDelete);
        FormPtr<TF_EntryGrid5> form(makeForm<TF_EntryGrid5>());
        // The condition 1 = 0 gives an open query with the right fields and no rows, which is the
        // state under test.
        form->MainTable->sql() << "SELECT ID, NOME, VALOR" << (c.comLinhas ? "FROM KAVRO.TESTE_FORM" : "FROM KAVRO.TESTE_FORM WHERE 1 = 0");
        kavro::test::fillFormUpdateObject(*form->UPD_MainTable);
        form->FormShow(form.get());
        EXPECT_EQ(form->B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(form->B_Altera->isEnabled(), c.altera);
        // Printing needs rows and no right, so it shares the expectation of the change button.
        EXPECT_EQ(form->B_Print->isEnabled(), c.altera);
        EXPECT_EQ(form->B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(form->B_Altera->text(), "&Altera");   // updating barred changes no button here
        EXPECT_EQ(form->Novo1->isEnabled(), c.novo);
        EXPECT_EQ(form->Altera1->isEnabled(), c.altera);
        EXPECT_EQ(form->Imprime1->isEnabled(), c.altera);
        EXPECT_EQ(form->Exclui1->isEnabled(), c.exclui);
        if (c.comLinhas)
            continue;
        // a first row posted enables them; a hidden button keeps its state
        form->B_Print->setVisible(false);
        // Posting the row must refresh the buttons without another FormShow. B_Print was disabled
        // while the list was empty and, being hidden, is passed over.
        form->MainTable->appendRecord({7, "Uva", 5});
        EXPECT_TRUE(form->B_Altera->isEnabled() && form->B_Exclui->isEnabled() && form->Altera1->isEnabled());
        EXPECT_FALSE(form->B_Print->isEnabled());
    }
}

// The return value of the hook decides: true stores the rows it filled in, false leaves the stored
// ones as they were.
TEST_P(EntryGridDb, SecondGenerationCriteriaAreOfferedAgainUntilTheFormCloses)
{
    FormPtr<TF_EntryGrid5> form(makeForm<TF_EntryGrid5>());
    form->MainTable->sql() << "SELECT ID, NOME, VALOR" << "FROM KAVRO.TESTE_FORM";
    form->FormShow(form.get());
    const TCriterioFiltro caju{"E", "NOME", "IGUAL", "Caju", ""};
    const TCriterioFiltro figo{"E", "NOME", "IGUAL", "Figo", ""};
    hooks->filtro2 = [&](db::Query&, ListaCriterios& rows) {
        rows = {caju};
        return true;
    };
    form->B_FiltroClick(form.get());
    hooks->filtro2 = [&](db::Query&, ListaCriterios& rows) {
        rows = {figo};
        return false;   // cancelled
    };
    form->B_FiltroClick(form.get());
    form->B_FiltroClick(form.get());
    // What the three calls were given: nothing at first, then the accepted Caju, then Caju again
    // because the Figo of the cancelled call was dropped.
    ASSERT_EQ(hooks->criteriosRecebidos.size(), 3u);
    EXPECT_TRUE(hooks->criteriosRecebidos[0].isEmpty());
    EXPECT_EQ(hooks->criteriosRecebidos[1], ListaCriterios{caju});
    EXPECT_EQ(hooks->criteriosRecebidos[2], ListaCriterios{caju});
    EXPECT_EQ(form->Q_Criterio_Filtro2->recordCount(), 1);

    // closing drops them
    form->show();
    form->close();
    // Shown again after the close, the same form starts without criteria, so they last for one
    // showing and not for the life of the form.
    form->FormShow(form.get());
    form->B_FiltroClick(form.get());
    EXPECT_TRUE(hooks->criteriosRecebidos.back().isEmpty());
}

TEST_P(EntryGridDb, SecondGenerationFilterThroughTheCriteriaDialog)
{
    // Without the recorder the criteria pass through the real dialog and become a condition on the
    // query.
    escopo.reset();   // the filter dialog of the library
    FormPtr<TF_EntryGrid5> form(makeForm<TF_EntryGrid5>());
    form->MainTable->sql() << "SELECT ID, NOME, VALOR" << "FROM KAVRO.TESTE_FORM";
    form->FormShow(form.get());
    const QString nome = form->MainTable->fieldByName("NOME").fieldName();
    ListaCriterios recebidos;
    dialogs->answerDialog<TF_FiltroGlobal2>([&](TF_FiltroGlobal2& d) {
        recebidos = d.criterios();
        // Of the three names only Caju begins with "Ca".
        d.setCriterios({TCriterioFiltro{"E", nome, "INICIADO", "Ca", ""}});
        return int(QDialog::Accepted);
    });
    form->B_FiltroClick(form.get());
    EXPECT_EQ(kavro::test::columnValues(*form->MainTable, "NOME"), QStringList{"Caju"});
    EXPECT_TRUE(recebidos.isEmpty());
    // The second dialog is offered the stored criterion and is cancelled; the list keeps its one
    // filtered row.
    dialogs->answerDialog<TF_FiltroGlobal2>([&](TF_FiltroGlobal2& d) {
        recebidos = d.criterios();
        return int(QDialog::Rejected);
    });
    form->B_FiltroClick(form.get());
    EXPECT_EQ(recebidos, (ListaCriterios{TCriterioFiltro{"E", nome, "INICIADO", "Ca", ""}}));
    EXPECT_EQ(form->MainTable->recordCount(), 1);
}

KAVRO_DB_TEST_SUITE(EntryGridDb);

} // namespace
