// The search of a code edit: F3 clicks the button while it is enabled or always; the button's search
// over each dialog writes the chosen value into the edit's field and runs the edit's exit handler; a
// cancelled search changes nothing.
#include "SearchTestSupport.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/search/SearchDialogs.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::framework::test {
namespace {

// Covers the path from a key press or button click to a value stored in an edit's field. The first
// test drives the key handler alone, with counters in place of a real search. The fixture then
// binds an edit to a one-row memory table and counts runs of the exit handler, while scripted
// answers stand in for the user inside the shared dialogs. Those dialogs must be created before a
// search and are released in TearDown. The tests read the outcome back from the table, not from
// the edit.
TEST(TeclaPesquisa, F3ClicksTheButtonWhileItIsEnabledOrAlways)
{
    // The third case needs more than a plain click(), which Qt ignores on a disabled button: with
    // sempre set, one click must still be counted. In the last two cases a search function is
    // present, so it runs once and the button gets no click.
    const struct {
        bool habilitado, sempre, comPesquisa;
        int cliques, pesquisas;
    } casos[] = {
        {true, false, false, 1, 0}, {false, false, false, 0, 0}, {false, true, false, 1, 0}, {false, true, true, 0, 1},
        {true, false, true, 0, 1},
    };
    for (const auto& c : casos) {
        QWidget janela;
        auto* edit = new QLineEdit(&janela);
        auto* botao = new QToolButton(&janela);
        int cliques = 0, pesquisas = 0;
        QObject::connect(botao, &QToolButton::clicked, [&] { ++cliques; });
        botao->setEnabled(c.habilitado);
        auto* tecla = new TeclaPesquisa(edit, botao, c.sempre);
        if (c.comPesquisa)
            tecla->pesquisa = [&] { ++pesquisas; };
        QTest::keyClick(edit, Qt::Key_F3);
        QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);   // not the search key
        QTest::keyClick(edit, Qt::Key_F4);
        EXPECT_EQ(cliques, c.cliques) << c.habilitado << c.sempre << c.comPesquisa;
        EXPECT_EQ(pesquisas, c.pesquisas);
    }
}

class PesquisaCampoDb : public SearchDbTest {
protected:
    ui::ScopedScriptedDialogs dialogs;
    db::MemDataset tabela;
    // The source is built from the table's address, so the table has to be declared first; reverse
    // destruction then removes the edit and the source before it.
    db::DataSource fonte{&tabela};
    TDBEdit edit;
    QToolButton botao;
    int saidas = 0;

    void SetUp() override
    {
        SearchDbTest::SetUp();
        if (IsSkipped())
            return;
        criaDialogosPesquisa();
        tabela.addField(QStringLiteral("CODIGO"), db::FieldType::Float);
        tabela.open();
        tabela.insert();
        // The starting code 7 differs from the codes the tests choose, 4 and 2, so an unchanged
        // field cannot pass for a written one.
        tabela.fieldByName(QStringLiteral("CODIGO")).setAsFloat(7);
        tabela.post();
        edit.setDataSource(&fonte);
        edit.setDataField(QStringLiteral("CODIGO"));
        edit.OnExit = [this](QObject*) { ++saidas; };
    }
    void TearDown() override
    {
        // GoogleTest also calls TearDown after a skipped SetUp, so this release can run when no
        // dialogs were created.
        liberaDialogosPesquisa();
        SearchDbTest::TearDown();
    }
};

TEST_P(PesquisaCampoDb, AChosenValueGoesIntoTheFieldAndIsCheckedByTheExit)
{
    PesquisaCampo p;
    p.sql = QStringLiteral("SELECT ID \"Código\", NOME \"Nome\" FROM KAVRO.TESTE_P WHERE ATIVO = :ATIVO ORDER BY ID");
    p.vincula = [](db::Query& q) { q.paramByName(QStringLiteral("ATIVO")).setAsInteger(1); };
    p.largura = 750;
    // The lambda captures p by reference and copies it when called, so p must outlive both clicks
    // below.
    ligaPesquisaCampo(&edit, &botao, [&] { return p; });
    // The dialog is shared between searches, so its width is noted here to check that the 750 of
    // this search does not stay behind.
    const int largura = F_PesquisaGlobal->width();
    dialogs.answerDialog<TF_PesquisaGlobal>([](TF_PesquisaGlobal& f) {
        EXPECT_EQ(f.width(), 750);
        EXPECT_EQ(f.Query.recordCount(), 3);
        // The query keeps active rows ordered by ID, so the last of the three is code 4, the value
        // expected in the field.
        f.Query.last();
        f.B_OK->click();
        return int(QDialog::Accepted);
    });
    botao.click();
    EXPECT_EQ(tabela.fieldByName(QStringLiteral("CODIGO")).asInteger(), 4);
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(F_PesquisaGlobal->width(), largura);

    // cancelled: nothing changes and the exit does not run
    dialogs.answerDialog<TF_PesquisaGlobal>([](TF_PesquisaGlobal&) { return int(QDialog::Rejected); });
    botao.click();
    EXPECT_EQ(tabela.fieldByName(QStringLiteral("CODIGO")).asInteger(), 4);
    EXPECT_EQ(saidas, 1);
}

TEST_P(PesquisaCampoDb, TheFieldAndOperatorDialogAnswersItsResultColumn)
{
    PesquisaCampo p;
    p.dialogo = PesquisaCampo::Dialogo::Global2;
    p.sql = QStringLiteral("SELECT NOME \"Nome\", ID \"Código\" FROM KAVRO.TESTE_P");
    // Result columns count from 1: "Nome" is column 1 and "Código" is column 2, so the code is
    // written rather than the name.
    p.colunaResultado = 2;
    dialogs.answerDialog<TF_PesquisaGlobal2>([](TF_PesquisaGlobal2& f) {
        f.Query.first();
        // The SELECT has no ORDER BY, so the row is found by its code instead of its position; the
        // eof test ends the loop if the code is absent.
        while (!f.Query.eof() && f.Query.fieldByName(QStringLiteral("Código")).asInteger() != 2)
            f.Query.next();
        f.B_OK->click();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(pesquisaCampo(&edit, p));
    EXPECT_EQ(tabela.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);
    EXPECT_EQ(saidas, 1);
}

KAVRO_DB_TEST_SUITE(PesquisaCampoDb);

} // namespace
} // namespace kavro::framework::test
