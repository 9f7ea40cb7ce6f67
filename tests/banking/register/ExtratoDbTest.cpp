// The statement-history mapping of a bank: a new row's values, the required statement text, the
// checks on leaving the credit and debit history fields and their searches.
#include "CadastroTestSupport.h"

#include "banking/register/U_Banco.h"
#include "banking/register/U_Banco_Detalhe.h"
#include "banking/register/U_Banco_Detalhe_Extrato_Bancario.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::banking::cadastro::test {
namespace {

using framework::FormPtr;
using ui::MessageKind;

// Runs the mapping dialog of a bank the way a user reaches it, on a small set of seeded rows.
// SetUp writes bank 990, one credit and one debit species and three histories, and leaves the
// browse on that bank. The tests hand their steps to novaLinha, which clicks through browse and
// detail, so those steps run while the dialog is shown, inside the outer click. Saving happens
// only where a step calls Grava; what reached the table is read with SQL once the dialogs have
// closed.
class ExtratoDb : public CadastroDbTest {
protected:
    void SetUp() override
    {
        CadastroDbTest::SetUp();
        // A skip in the base SetUp only returns from that function, before the alias and the
        // scripted dialogs exist, so it is tested again here before anything is inserted.
        if (IsSkipped())
            return;
        banco(990, "Banco Teste");
        insere("KAVRO_FIN.ESPECIE_MOVIMENTO", {{"CODIGO_ESPECIE_MOVIMENTO", 1}, {"DESCRICAO", "Créditos"}, {"TIPO", "C"}});
        insere("KAVRO_FIN.ESPECIE_MOVIMENTO", {{"CODIGO_ESPECIE_MOVIMENTO", 2}, {"DESCRICAO", "Débitos"}, {"TIPO", "D"}});
        // Two credit histories and one debit: 12 is a valid credit that isn't the first of its
        // list, so choosing it shows that the search took the narrowed row.
        historico(11, "DEPÓSITO EM CONTA", 1);
        historico(12, "TRANSFERÊNCIA RECEBIDA", 1);
        historico(21, "TARIFA BANCÁRIA", 2);
        browse = abreBrowse();
        // B_Altera opens the browse's current row, so every test depends on this position; a
        // failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(browse->Q_Banco.locate("CODIGO_BANCO", 990));
    }
    void TearDown() override
    {
        // The browse holds an open query, so it goes before the base removes the connection alias
        // and the shared search dialogs.
        browse.reset();
        CadastroDbTest::TearDown();
    }
    void historico(int codigo, const QString& descricao, int especie) const
    {
        insere("KAVRO_FIN.HISTORICO_BANCARIO",
               {{"CODIGO_HISTORICO_BANCARIO", codigo}, {"DESCRICAO", descricao}, {"CODIGO_ESPECIE_MOVIMENTO", especie}});
    }
    // Opens a new mapping row of bank 990 and hands the dialog to `passo`.
    void novaLinha(const std::function<void(TF_Banco_Detalhe_Extrato_Bancario&)>& passo)
    {
        // The checks in `passo` would silently not run if the dialog never opened; the flag turns
        // that into a failure.
        bool mostrado = false;
        dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
            // Answers are scripted before the click that needs them: the detail's before B_Altera,
            // this one while the detail is shown and before B_Adiciona_Extrato.
            dialogs->answerDialog<TF_Banco_Detalhe_Extrato_Bancario>([&](TF_Banco_Detalhe_Extrato_Bancario& e) {
                mostrado = true;
                passo(e);
                return int(QDialog::Rejected);
            });
            d.B_Adiciona_Extrato->click();
            return int(QDialog::Rejected);
        });
        browse->B_Altera->click();
        EXPECT_TRUE(mostrado);
    }
    int linhas() const { return conta("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE CODIGO_BANCO = 990"); }

    FormPtr<TF_Banco> browse;
};

TEST_P(ExtratoDb, ANewRowUpdatesTheStatementAndMatchesTheExactText)
{
    novaLinha([&](TF_Banco_Detalhe_Extrato_Bancario& e) {
        EXPECT_EQ(e.windowTitle(), "Banco Extrato Bancário");
        db::Query& q = *e.MainTable;
        EXPECT_EQ(q.state(), db::DatasetState::Insert);
        // The key is already filled when the dialog opens, before any save.
        EXPECT_FALSE(q.fieldByName("ID_HISTOR_CONCILIACAO_EXTRATO").isNull());
        EXPECT_EQ(q.fieldByName("CODIGO_BANCO").asInteger(), 990);
        EXPECT_TRUE(e.DBCheckBox_Atualiza->isChecked());
        EXPECT_EQ(e.DBRadioGroup_Forma->itemIndex(), 0);
        EXPECT_EQ(e.DBRadioGroup_Forma->items(), (QStringList{"Texto Exato", "Texto Iniciado Por"}));
        // focusWidget names the child that gets the focus once the window is active, so it can be
        // checked before ativa; the typing and focus moves below need the active window.
        EXPECT_EQ(e.focusWidget(), e.DBEdit_Descricao);
        EXPECT_TRUE(ativa(e));
        digita(e.DBEdit_Descricao, "dep dinheiro");
        EXPECT_EQ(e.DBEdit_Descricao->text(), "DEP DINHEIRO");
        digita(e.DBEdit_Credito, "11");
        // Leaving the credit field runs its check on code 11 before the save, as when a user moves
        // on.
        e.DBCheckBox_Atualiza->setFocus();
        e.Grava();
    });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    EXPECT_EQ(valor("SELECT HISTORICO_CORRESPONDENTE FROM KAVRO_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE CODIGO_BANCO = 990")
                  .toString(),
              "DEP DINHEIRO");
    // Puts the untouched defaults in the condition too: the checked box is stored as 1 and "Texto
    // Exato", item 0, as 0.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE CODIGO_BANCO = 990 "
                    "AND CODIGO_HISTORICO_BANCARIO = 11 AND ATUALIZA_EXTRATO = 1 AND FORMA_BUSCA_HIST_BANCARIO = 0"),
              1);
}

TEST_P(ExtratoDb, ARowWithoutStatementTextIsNotSaved)
{
    novaLinha([&](TF_Banco_Detalhe_Extrato_Bancario& e) {
        // Set in the dataset rather than typed, so no field is left and the only message expected
        // is the one from Grava.
        e.MainTable->fieldByName("CODIGO_HISTORICO_BANCARIO").setValue(11);
        EXPECT_THROW(e.Grava(), Abort);
        EXPECT_EQ(mensagens(), QStringList{"Campo descrição precisa ser preenchido."});
        EXPECT_EQ(dialogs->shown()[0].kind, MessageKind::Information);
        // The refused row stays in insert, so the user can fill in the text and save again.
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Insert);
    });
    EXPECT_EQ(linhas(), 0);
}

TEST_P(ExtratoDb, LeavingAHistoryFieldChecksThatItExistsThenItsSpecies)
{
    // Code 77 has no row, while 21 and 11 exist with the other species, which tells the two
    // messages apart. An empty `mensagem` marks an accepted code.
    const struct {
        const char* nome;
        bool credito;
        const char* codigo;
        QString mensagem;
        const char* descricao;
    } casos[] = {
        {"unknown code in the credit field", true, "77", "Histórico Bancário Inexistente.", ""},
        {"unknown code in the debit field", false, "77", "Histórico Bancário Inexistente.", ""},
        {"debit history in the credit field", true, "21", "Histórico Bancário não é do tipo 'Crédito'.", ""},
        {"credit history in the debit field", false, "11", "Histórico Bancário não é do tipo 'Débito'.", ""},
        {"credit history in the credit field", true, "12", {}, "TRANSFERÊNCIA RECEBIDA"},
        {"debit history in the debit field", false, "21", {}, "TARIFA BANCÁRIA"},
    };
    novaLinha([&](TF_Banco_Detalhe_Extrato_Bancario& e) {
        EXPECT_TRUE(ativa(e));
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            framework::TDBEdit* campo = c.credito ? e.DBEdit_Credito : e.DBEdit_Debito;
            framework::TDBText* descricao = c.credito ? e.DBText_Credito : e.DBText_Debito;
            const char* campoDescricao = c.credito ? "DESC_HIST_CRE" : "DESC_HIST_DEB";
            // A marker that shows whether the check wrote: a refused code leaves "anterior" in
            // place, an accepted one replaces it with the history's description.
            e.MainTable->fieldByName(campoDescricao).setValue("anterior");
            dialogs->clear();
            digita(campo, QString::fromLatin1(c.codigo));
            e.DBEdit_Descricao->setFocus();
            // Lets pending events run, so the focus is settled before it is compared.
            QCoreApplication::processEvents();
            EXPECT_EQ(mensagens(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
            if (!c.mensagem.isEmpty()) {
                EXPECT_EQ(dialogs->shown()[0].kind, MessageKind::Information);
                EXPECT_EQ(e.focusWidget(), campo);
                EXPECT_EQ(e.MainTable->fieldByName(campoDescricao).asString(), "anterior");
            } else {
                EXPECT_EQ(e.MainTable->fieldByName(campoDescricao).asString(), QString::fromUtf8(c.descricao));
                EXPECT_EQ(descricao->text(), QString::fromUtf8(c.descricao));
            }
            // After a refusal the focus is still in this field. Without clearing, the next case
            // would leave it with the old code, say 77, and get that message as well as its own.
            e.MainTable->fieldByName(c.credito ? "CODIGO_HISTORICO_BANCARIO" : "CODIGO_HISTORICO_BANCARIO_DEB").clear();
        }
    });
}

TEST_P(ExtratoDb, ClearingAHistoryCodeClearsItsDescription)
{
    novaLinha([&](TF_Banco_Detalhe_Extrato_Bancario& e) {
        EXPECT_TRUE(ativa(e));
        for (framework::TDBEdit* campo : {e.DBEdit_Credito, e.DBEdit_Debito}) {
            const bool credito = campo == e.DBEdit_Credito;
            digita(campo, credito ? "11" : "21");
            e.DBEdit_Descricao->setFocus();
            // Makes sure there is a description to lose, so the null below comes from clearing the
            // code.
            EXPECT_FALSE(e.MainTable->fieldByName(credito ? "DESC_HIST_CRE" : "DESC_HIST_DEB").isNull());
            digita(campo, "");
            e.DBEdit_Descricao->setFocus();
            EXPECT_TRUE(e.MainTable->fieldByName(credito ? "DESC_HIST_CRE" : "DESC_HIST_DEB").isNull());
            EXPECT_EQ((credito ? e.DBText_Credito : e.DBText_Debito)->text(), "");
        }
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    });
}

TEST_P(ExtratoDb, EachHistorySearchListsOnlyItsSpeciesAndChecksTheChoice)
{
    novaLinha([&](TF_Banco_Detalhe_Extrato_Bancario& e) {
        for (const bool credito : {true, false}) {
            SCOPED_TRACE(credito ? "credit" : "debit");
            QStringList oferecidos;
            dialogs->answerDialog<framework::TF_PesquisaGlobal>([&](framework::TF_PesquisaGlobal& p) {
                EXPECT_TRUE(p.WordSearch);
                EXPECT_EQ(p.Query.field(0).fieldName(), "Descrição");
                EXPECT_EQ(p.Query.field(1).fieldName(), "Código");
                // Collects the whole list before the word search narrows it; for credit that is 11
                // and 12, then only 12.
                for (p.Query.first(); !p.Query.eof(); p.Query.next())
                    oferecidos << p.Query.field(0).asString();
                // a word search narrows the list by the description
                p.Word_Search->setText(credito ? "recebida" : "tarifa");
                p.B_Pesquisa->click();
                EXPECT_EQ(p.Query.recordCount(), 1);
                // Accepting takes the current row, by now the only one left.
                return int(QDialog::Accepted);
            });
            (credito ? e.B_Pesquisa_Credito : e.B_Pesquisa_Debito)->click();
            // The expected order fits both code and description, so it doesn't tell which one
            // sorts the list.
            EXPECT_EQ(oferecidos, credito ? (QStringList{"DEPÓSITO EM CONTA", "TRANSFERÊNCIA RECEBIDA"})
                                          : (QStringList{"TARIFA BANCÁRIA"}));
            // The choice fills code and description together, with nothing typed in the field.
            EXPECT_EQ(e.MainTable->fieldByName(credito ? "CODIGO_HISTORICO_BANCARIO" : "CODIGO_HISTORICO_BANCARIO_DEB")
                          .asInteger(),
                      credito ? 12 : 21);
            EXPECT_EQ(e.MainTable->fieldByName(credito ? "DESC_HIST_CRE" : "DESC_HIST_DEB").asString(),
                      credito ? "TRANSFERÊNCIA RECEBIDA" : "TARIFA BANCÁRIA");
        }
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    });
}

} // namespace

// The tests take the database as their parameter and run only through this instantiation.
KAVRO_DB_TEST_SUITE(ExtratoDb);

} // namespace kavro::banking::cadastro::test
