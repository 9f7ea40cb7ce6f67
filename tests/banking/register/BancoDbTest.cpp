// The bank browse and detail: a new bank's values, saving under a changed code, deleting, the first
// remittance number, a failing save, the homologation lock, the look-up on leaving the code, the ISPB
// code, the financial products and the cheque position dialogs.
#include "CadastroTestSupport.h"

#include "banking/register/U_Banco.h"
#include "banking/register/U_Banco_Detalhe.h"
#include "banking/register/U_Detalhe_Banco_Cheque.h"
#include "framework/forms/BrowseHooks.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"

#include <QPushButton>
#include <algorithm>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::banking::cadastro::test {
namespace {

using framework::FormPtr;
using ui::Button;

// Reads single columns of a bank by SQL, so a test sees what the database holds and not what an
// open form still keeps to itself.
class CadastroBancoDb : public CadastroDbTest {
protected:
    QVariant colunaBanco(const QString& coluna, int codigo) const
    {
        // The column name is joined into the text because a bind parameter can stand only for a
        // value; the code itself is bound as :C. Pass column names from the test's own literals.
        return valor("SELECT " + coluna + " FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = :C", codigo);
    }
};

// Records the listings the browse hands over; filters leave the list as it is.
struct ListagensGravadas : framework::BrowseHooks {
    // One entry for each listing printed, so a second, unwanted print would show as well.
    QStringList titulos;
    // The grid of the latest listing; null until one is printed. It is not owned.
    QTableView* grade = nullptr;
    framework::RespostaFiltroGlobal filtroGlobal(const framework::PedidoFiltroGlobal& p) override
    {
        // Hands back the table's present SQL together with the criterion and order that came in,
        // so filtering changes nothing.
        return {p.tabela->sqlText(), {}, p.criterio, p.ordem};
    }
    bool filtroGlobal2(QWidget*, db::Query&, framework::ListaCriterios&) override { return false; }
    void imprimeListagem(QTableView* g, framework::VistaGrade, const QString& titulo) override
    {
        grade = g;
        titulos << titulo;
    }
    void imprimeListagem5(QTableView*, framework::VistaGrade, const QString&) override {}
};

// Reads by row number instead of walking with first and next. The codes keep the order of the
// dataset, which is what the sorting checks compare; an empty dataset gives an empty list.
QList<int> codigos(db::Query& q)
{
    QList<int> out;
    for (int linha = 0; linha < q.recordCount(); ++linha)
        out << int(db::convert::toLargeInt(q.valueAt(linha, q.fieldByName("CODIGO_BANCO").index())));
    return out;
}

// The banks go in as 990, 100, 500, so the ascending list on opening cannot come from the order of
// insertion.
TEST_P(CadastroBancoDb, TheBrowseListsTheBanksWithTheirAccountSortsOpensOnADoubleClickAndPrints)
{
    banco(990, "Zeta");
    banco(100, "Alfa");
    // Bank 500 points to account 7, whose number and name the browse must show as NUMERO_CONTA and
    // NOME_CONTA_CORRENTE.
    banco(500, "Meio", {{"SEQUENCIAL_CONTA_CORRENTE", 7}});
    insere("KAVRO_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 1}, {"CODIGO_BANCO", 500}});
    insere("KAVRO_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 7}, {"SEQUENCIAL_AGENCIA", 1},
                                        {"NUMERO_CONTA", "4321-0"}, {"NOME", "Conta Movimento"}});
    auto browse = abreBrowse();
    EXPECT_EQ(browse->windowTitle(), "Banco");
    // Both markers are looked for literally, so rewording or dropping them in the query fails
    // here.
    EXPECT_TRUE(browse->Q_Banco.sql().contains("/* Clausula WHERE */"));
    EXPECT_TRUE(browse->Q_Banco.sql().contains("/* Clausula ORDER BY */"));
    EXPECT_EQ(codigos(browse->Q_Banco), (QList<int>{100, 500, 990}));
    ASSERT_TRUE(browse->Q_Banco.locate("CODIGO_BANCO", 500));
    EXPECT_EQ(browse->Q_Banco.fieldByName("NUMERO_CONTA").asString(), "4321-0");
    EXPECT_EQ(browse->Q_Banco.fieldByName("NOME_CONTA_CORRENTE").asString(), "Conta Movimento");
    db::DatasetModel* grade = browse->modeloGrade();
    QStringList titulos;
    // The account's fields are in the dataset but not among the grid's columns, so only three
    // titles are expected.
    for (int c = 0; c < grade->columnCount(); ++c)
        titulos << grade->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Código", "Nome", "Home Page"}));

    // Code order and name order agree for these banks, so the first click leaves the list as it
    // was. The second click turns it round, which shows that the click does sort.
    emit grade->titleClicked(1, "NOME");
    EXPECT_EQ(codigos(browse->Q_Banco), (QList<int>{100, 500, 990}));
    emit grade->titleClicked(1, "NOME");
    EXPECT_EQ(codigos(browse->Q_Banco), (QList<int>{990, 500, 100}));

    ASSERT_TRUE(browse->Q_Banco.locate("CODIGO_BANCO", 500));
    // Stays 0 if the dialog never opens, so the check after the double click also proves that it
    // was shown.
    int aberto = 0;
    // Has to be set before the double click, because the dialog runs while the signal is being
    // handled.
    dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
        aberto = d.MainTable->fieldByName("CODIGO_BANCO").asInteger();
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
        return int(QDialog::Rejected);
    });
    // Record numbers count from 1 and model rows from 0. In the descending list bank 500 is record
    // 2, hence row 1.
    emit browse->DBGrid1->doubleClicked(grade->index(browse->Q_Banco.recNo() - 1, 0));
    EXPECT_EQ(aberto, 500);

    ListagensGravadas listagens;
    // Declared after listagens and therefore destroyed before it, so the hooks are released while
    // the recorder still exists.
    framework::ScopedBrowseHooks ganchos(listagens);
    browse->B_Print->click();
    EXPECT_EQ(listagens.titulos, QStringList{"Banco"});
    EXPECT_EQ(listagens.grade, browse->DBGrid1);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

// The same table of expected values is checked twice: on the fresh row in the open dialog, then in
// the database after saving. A default that is shown but not stored, or the reverse, fails one of
// the two.
TEST_P(CadastroBancoDb, ANewBankTakesItsValuesAndIsStoredWithThem)
{
    auto browse = abreBrowse();
    const struct {
        const char* campo;
        // Values are compared as text. An empty text on a numeric column such as TAXA means null,
        // which differs from the "0" that most positions start with. The blank at the end of "BOM
        // PARA " belongs to the value.
        const char* esperado;
    } casos[] = {
        {"LEIAUTE_PAGFOR", "CNAB 240"},     {"NUMERO_INICIAL_REMESSA_PAGFOR", "1"}, {"BANCO_CORRESPONDENTE", "0"},
        {"QUANTIDADE_LINHAS", "0"},         {"LARGURA", "0"},                       {"QUANTIDADE_CHEQUES", "0"},
        {"DIGITO_IMPRESSORA_CHEQUE", ""},   {"LINHA_VALOR", "0"},                   {"COLUNA_VALOR", "0"},
        {"LINHA_EXTENSO1", "0"},            {"COLUNA_EXTENSO2", "0"},               {"LINHA_NOMINAL", "0"},
        {"COLUNA_DATA", "0"},               {"LINHA_ANO", "0"},                     {"COLUNA_ANO", "0"},
        {"IMPRESSAO_OITAVOS", "0"},         {"COLUNA_VALOR_CHEQUE2", "0"},          {"COLUNA_ANO_CHEQUE3", "0"},
        {"ANO_QUANTIDADE_CASAS", "4"},      {"DESCRICAO_VENCIMENTO", "BOM PARA "},  {"LINHA_VENCIMENTO", ""},
        {"COLUNA_VENCIMENTO", ""},          {"TIPO_NUMERACAO_BOLETO", "B"},         {"NUMERO_DOCUMENTO_BOLETO", "T"},
        {"TAXA", ""},                       {"SEQUENCIAL_CONTA_COBRANCA", ""},
    };
    dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
        EXPECT_EQ(d.windowTitle(), "Detalhes do Banco");
        db::Query& q = *d.MainTable;
        EXPECT_EQ(q.state(), db::DatasetState::Insert);
        for (const auto& c : casos)
            EXPECT_EQ(q.fieldByName(c.campo).asString(), QString::fromUtf8(c.esperado)) << c.campo;
        // Code and name are the only values the test supplies; the remaining ones must come from
        // the form.
        q.fieldByName("CODIGO_BANCO").setValue(990);
        q.fieldByName("NOME").setValue("Banco Novo");
        d.DBEdit_HomePage->setFocus();
        d.Grava();
        return int(QDialog::Accepted);
    });
    // The dialog opens, saves and closes within this click, so its handler must already be set and
    // the checks below can read the stored row.
    browse->B_Novo->click();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    EXPECT_EQ(colunaBanco("NOME", 990).toString(), "Banco Novo");
    for (const auto& c : casos)
        EXPECT_EQ(db::convert::toString(colunaBanco(c.campo, 990)), QString::fromUtf8(c.esperado)) << c.campo;
}

// TAXA, ENDERECO and the other extra columns get values of their own. A save that deleted the row
// and inserted it anew from the form's fields would lose them.
TEST_P(CadastroBancoDb, AChangedCodeFindsTheRowByItsOldCodeAndKeepsWhatTheRegisterDoesNotEdit)
{
    banco(990, "Banco Antigo", {{"TAXA", 1.25}, {"ENDERECO", "Rua A, 10"}, {"OBSERVACAO_BOLETO", "Não receber após o vencimento"},
                                {"NUMERO_BOLETO", 4711}, {"SEQUENCIAL_CONTA_COBRANCA", 77}});
    banco(100, "Outro Banco");
    auto browse = abreBrowse();
    noBanco(*browse, 990, [&](TF_Banco_Detalhe& d) {
        // The update has to look for 990, the code the row was loaded with. Searching for 991
        // would find no row and the change would be lost.
        d.MainTable->fieldByName("CODIGO_BANCO").setValue(991);
        d.MainTable->fieldByName("HOME_PAGE").setValue("www.novo.com.br");
        d.DBEdit_HomePage->setFocus();
        d.Grava();
    });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    // No row may remain under the old code: the bank is renumbered, not copied.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = 990"), 0);
    EXPECT_EQ(colunaBanco("NOME", 991).toString(), "Banco Antigo");
    EXPECT_EQ(colunaBanco("HOME_PAGE", 991).toString(), "www.novo.com.br");
    EXPECT_DOUBLE_EQ(colunaBanco("TAXA", 991).toDouble(), 1.25);
    EXPECT_EQ(colunaBanco("ENDERECO", 991).toString(), "Rua A, 10");
    EXPECT_EQ(colunaBanco("OBSERVACAO_BOLETO", 991).toString(), "Não receber após o vencimento");
    EXPECT_EQ(colunaBanco("NUMERO_BOLETO", 991).toInt(), 4711);
    EXPECT_EQ(colunaBanco("SEQUENCIAL_CONTA_COBRANCA", 991).toInt(), 77);
    // The second bank guards against an update that reaches more than the one row.
    EXPECT_EQ(colunaBanco("NOME", 100).toString(), "Outro Banco");
}

TEST_P(CadastroBancoDb, DeletingABankAsksFirst)
{
    banco(990, "Banco Teste");
    auto browse = abreBrowse();
    // The refusal comes first because the bank must still be there for the round that confirms.
    for (const Button resposta : {Button::No, Button::Yes}) {
        ASSERT_TRUE(browse->Q_Banco.locate("CODIGO_BANCO", 990));
        // Drops the messages of the round before; otherwise the second round would find the
        // question listed twice.
        dialogs->clear();
        dialogs->answer(resposta);
        browse->B_Exclui->click();
        EXPECT_EQ(mensagens(), QStringList{"Deseja excluir registro?"});
        // One row is left after No, none after Yes.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = 990"), resposta == Button::Yes ? 0 : 1);
    }
}

TEST_P(CadastroBancoDb, AFirstRemittanceNumberBelowOneOrEmptyIsStoredAsOne)
{
    // The cases share this row, so a dialog opens with the number the case before it stored: 5 at
    // first, then 1, and 7 at the end.
    banco(990, "Banco Teste", {{"NUMERO_INICIAL_REMESSA_PAGFOR", 5}});
    auto browse = abreBrowse();
    const struct {
        const char* digitado;
        int gravado;
    } casos[] = {{"0", 1}, {"-3", 1}, {"", 1}, {"7", 7}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        noBanco(*browse, 990, [&](TF_Banco_Detalhe& d) {
            EXPECT_TRUE(ativa(d));
            // An edit on a hidden tab page cannot take the focus, so its page is brought to the
            // front before typing.
            d.PageControl1->setCurrentIndex(0);
            digita(d.DBEdit_NumeroInicial, QString::fromLatin1(c.digitado));
            // Leaving the edit hands the typed text to the field, so this comes before saving.
            d.DBEdit_Remessa->setFocus();
            d.Grava();
        });
        EXPECT_EQ(colunaBanco("NUMERO_INICIAL_REMESSA_PAGFOR", 990).toInt(), c.gravado);
    }
}

// Covers a save that fails and its repair in the same dialog: the database must be as before,
// while the form keeps what was entered so that it can be corrected.
TEST_P(CadastroBancoDb, ADatabaseErrorWhileSavingRollsBackAndLeavesTheRowInEdit)
{
    banco(990, "Banco Um");
    banco(991, "Banco Dois");
    auto browse = abreBrowse();
    noBanco(*browse, 990, [&](TF_Banco_Detalhe& d) {
        d.MainTable->fieldByName("NOME").setValue("Banco Um Alterado");
        d.MainTable->fieldByName("CODIGO_BANCO").setValue(991);   // the code of another bank
        d.DBEdit_HomePage->setFocus();
        // The duplicate code reaches the caller as an exception, so the dialog's handler goes on
        // and can examine the row.
        EXPECT_THROW(d.Grava(), Error);
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(d.MainTable->fieldByName("NOME").asString(), "Banco Um Alterado");
        // A depth of 0 shows that the failed save closed its transaction. One left open would draw
        // the next save into it.
        EXPECT_EQ(db().transactionDepth(), 0);
        // Read while the dialog is still open: the database has the old name although the form
        // shows the new one.
        EXPECT_EQ(colunaBanco("NOME", 990).toString(), "Banco Um");
        // the same row saves once the code is mended
        d.MainTable->fieldByName("CODIGO_BANCO").setValue(992);
        // The row must still be found under 990, its stored code, although the field has since
        // held 991 and now holds 992.
        d.Grava();
    });
    EXPECT_EQ(colunaBanco("NOME", 992).toString(), "Banco Um Alterado");
    // The bank whose code was tried keeps its own name, so the failed save did not overwrite it.
    EXPECT_EQ(colunaBanco("NOME", 991).toString(), "Banco Dois");
}

// Account 10 belongs to bank 990. Account 20 belongs to bank 991 but names 10 as its
// correspondent, and account 30 belongs to 991 with no tie to 990. The first two lock bank 990
// when homologated; the third does not.
TEST_P(CadastroBancoDb, ASlipHomologationOfTheBanksAccountsLocksCodeNameAndCorrespondentFlag)
{
    banco(990, "Banco Proprio");
    banco(991, "Banco Parceiro");
    insere("KAVRO_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 1}, {"CODIGO_BANCO", 990}});
    insere("KAVRO_FIN.AGENCIA", {{"SEQUENCIAL_AGENCIA", 2}, {"CODIGO_BANCO", 991}});
    insere("KAVRO_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 10}, {"SEQUENCIAL_AGENCIA", 1}});
    // an account of the other bank that collects through the bank's account
    insere("KAVRO_FIN.CONTA_CORRENTE",
           {{"SEQUENCIAL_CONTA_CORRENTE", 20}, {"SEQUENCIAL_AGENCIA", 2}, {"SEQ_CONTA_CORRESPONDENTE", 10}});
    insere("KAVRO_FIN.CONTA_CORRENTE", {{"SEQUENCIAL_CONTA_CORRENTE", 30}, {"SEQUENCIAL_AGENCIA", 2}});
    const struct {
        const char* nome;
        QVariant contaHomologada;
        // True opens the form for a new bank. It stays unlocked even though account 10 is
        // homologated, since that account belongs to a bank already stored.
        bool novo;
        bool bloqueado;
    } casos[] = {
        {"the bank's own account", 10, false, true},
        {"an account whose correspondent account is the bank's", 20, false, true},
        {"an account of another bank only", 30, false, false},
        {"no homologation", {}, false, false},
        {"a new bank", 10, true, false},
    };
    auto browse = abreBrowse();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts without homologations, so one left by an earlier case cannot lock the
        // bank.
        exec("DELETE FROM KAVRO_FIN.HOMOLOGACAO_BOLETO");
        // A null account stands for the case without any homologation, so nothing is inserted.
        if (!c.contaHomologada.isNull())
            insere("KAVRO_FIN.HOMOLOGACAO_BOLETO", {{"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_CONTA_CORRENTE", c.contaHomologada}});
        // Shared by both ways of opening the form, so a new and an existing bank face the same
        // checks.
        const auto verifica = [&](TF_Banco_Detalhe& d) {
            EXPECT_EQ(d.bancoBloqueado(), c.bloqueado);
            EXPECT_EQ(d.DBEdit_Codigo->isReadOnly(), c.bloqueado);
            EXPECT_EQ(d.DBEdit_Nome->isReadOnly(), c.bloqueado);
            EXPECT_EQ(d.DBCheckBox_Correspondente->isEnabled(), !c.bloqueado);
            // Comparing two truth values covers both directions: the background must be white when
            // the edit is free and must not be white when it is locked.
            EXPECT_EQ(d.DBEdit_Codigo->palette().color(QPalette::Base) == QColor(Qt::white), !c.bloqueado);
            EXPECT_EQ(d.DBEdit_Nome->palette().color(QPalette::Base) == QColor(Qt::white), !c.bloqueado);
            // The home page stays editable in all the cases, so the lock may not spread to the
            // whole form.
            EXPECT_TRUE(d.DBEdit_HomePage->isEnabled() && !d.DBEdit_HomePage->isReadOnly());
        };
        if (c.novo) {
            dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
                verifica(d);
                // Rejecting leaves no new bank behind.
                return int(QDialog::Rejected);
            });
            browse->B_Novo->click();
        } else {
            noBanco(*browse, 990, verifica);
        }
    }
}

// Uses a new, unsaved row: typing a code that is already stored fills in that bank's data, and an
// unknown code empties the two fields.
TEST_P(CadastroBancoDb, LeavingTheCodeFillsNameAndHomePageOfAKnownBankAndClearsThemOtherwise)
{
    banco(237, "Banco Bradesco S.A.", {{"HOME_PAGE", "www.bradesco.com.br"}});
    auto browse = abreBrowse();
    dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
        EXPECT_TRUE(ativa(d));
        // A new bank starts at the code, the field whose look-up fills the others.
        EXPECT_EQ(d.focusWidget(), d.DBEdit_Codigo);
        db::Query& q = *d.MainTable;
        const struct {
            const char* codigo;
            const char* nome;
            const char* homePage;
        } casos[] = {{"237", "Banco Bradesco S.A.", "www.bradesco.com.br"}, {"999", "", ""}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.codigo);
            // Both fields hold a text beforehand, so the look-up has to replace it. For 999 the
            // text must go, not merely be left alone.
            q.fieldByName("NOME").setValue("digitado");
            q.fieldByName("HOME_PAGE").setValue("digitado");
            digita(d.DBEdit_Codigo, QString::fromLatin1(c.codigo));
            // The look-up runs when the code loses the focus, so the focus must move before
            // anything is checked.
            d.DBEdit_Nome->setFocus();
            EXPECT_EQ(q.fieldByName("CODIGO_BANCO").asString(), QString::fromLatin1(c.codigo));
            EXPECT_EQ(q.fieldByName("NOME").asString(), QString::fromUtf8(c.nome));
            EXPECT_EQ(q.fieldByName("HOME_PAGE").asString(), QString::fromUtf8(c.homePage));
            // Checks the edit besides the field, because the value set by the look-up must also
            // appear on the screen.
            EXPECT_EQ(d.DBEdit_Nome->text(), QString::fromUtf8(c.nome));
        }
        return int(QDialog::Rejected);
    });
    browse->B_Novo->click();
}

TEST_P(CadastroBancoDb, TheIspbCodeTakesDigitsOnlyAndAtMostEight)
{
    banco(990, "Banco Teste");
    auto browse = abreBrowse();
    noBanco(*browse, 990, [&](TF_Banco_Detalhe& d) {
        EXPECT_TRUE(ativa(d));
        d.PageControl1->setCurrentIndex(0);
        // Letters, the point and the dash drop out, leaving 123456789012; the first eight digits,
        // 12345678, are kept and the rest is refused.
        digita(d.DBEdit_Ispb, "1a2b3.4-56789012");
        EXPECT_EQ(d.DBEdit_Ispb->text(), "12345678");
        // The field is read after the edit has lost the focus, because that is when the text is
        // passed on.
        d.DBEdit_Remessa->setFocus();
        EXPECT_EQ(d.MainTable->fieldByName("CODIGO_ISPB").asString(), "12345678");
    });
}

// Product 501 starts linked to bank 990, 502 to bank 991, and 503 to neither. Adding and removing
// must reach the database straight away, while the bank's own row stays in edit.
TEST_P(CadastroBancoDb, ProductsAreLinkedAndUnlinkedAtOnceWithoutSavingTheBank)
{
    banco(990, "Banco Teste");
    banco(991, "Outro Banco");
    for (const auto& [id, descricao] : std::initializer_list<std::pair<int, const char*>>{
             {501, "Cobrança registrada"}, {502, "Pagamento a fornecedores"}, {503, "Conta garantida"}})
        insere("KAVRO_FIN.PRODUTO_FINANCEIRO", {{"ID_PRODUTO_FINANCEIRO", id}, {"DESCRICAO", QString::fromUtf8(descricao)}});
    insere("KAVRO_FIN.BANCO_PRODUTO_FINANCEIRO", {{"ID_BANCO_PRODUTO_FINANCEIRO", 501}, {"ID_PRODUTO_FINANCEIRO", 501}, {"CODIGO_BANCO", 990}});
    insere("KAVRO_FIN.BANCO_PRODUTO_FINANCEIRO", {{"ID_BANCO_PRODUTO_FINANCEIRO", 502}, {"ID_PRODUTO_FINANCEIRO", 502}, {"CODIGO_BANCO", 991}});
    // Counts the links of bank 990 to one product directly in the table, so it sees only what has
    // been stored.
    const QString vinculo = "SELECT COUNT(*) FROM KAVRO_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 990 AND ID_PRODUTO_FINANCEIRO = :P";
    auto browse = abreBrowse();
    noBanco(*browse, 990, [&](TF_Banco_Detalhe& d) {
        QList<int> oferecidos;
        // Stands in for the user in the search window: it notes the products on offer, puts the
        // cursor on 503 and accepts, which makes the current row the choice.
        dialogs->answerDialog<framework::TF_PesquisaGlobal5>([&](framework::TF_PesquisaGlobal5& p) {
            db::Field& codigo = p.Query.fieldByName("Código");
            for (p.Query.first(); !p.Query.eof(); p.Query.next())
                oferecidos << codigo.asInteger();
            EXPECT_TRUE(p.Query.locate("Código", 503));
            return int(QDialog::Accepted);
        });
        d.B_Adiciona_Produto->click();
        // Sorted because the order of the search result is not part of this check.
        std::sort(oferecidos.begin(), oferecidos.end());
        // 501 is missing because bank 990 already has it. 502 is offered because its link belongs
        // to another bank.
        EXPECT_EQ(oferecidos, (QList<int>{502, 503}));
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
        // Grava has not been called, so the link was stored by the button itself.
        EXPECT_EQ(conta(vinculo, 503), 1);
        EXPECT_EQ(d.Q_Produto_Financeiro.fieldByName("DESCRICAO").asString(), "Conta garantida");
        EXPECT_FALSE(d.Q_Produto_Financeiro.updatesPending());

        // a search without a choice adds nothing
        dialogs->answerDialog<framework::TF_PesquisaGlobal5>([](framework::TF_PesquisaGlobal5&) { return int(QDialog::Rejected); });
        d.B_Adiciona_Produto->click();
        // Still 501 and 503, as before the search that was given up.
        EXPECT_EQ(d.Q_Produto_Financeiro.recordCount(), 2);

        // the bank's own change stays unsaved while products go
        d.MainTable->fieldByName("NOME").setValue("Nome não gravado");
        ASSERT_TRUE(d.Q_Produto_Financeiro.locate("ID_PRODUTO_FINANCEIRO", 501));
        // Clears the earlier messages so that the list below holds just the question of this
        // deletion.
        dialogs->clear();
        dialogs->answer(Button::No);
        d.B_Exclui_Produto->click();
        EXPECT_EQ(mensagens(), QStringList{"Deseja excluir o registro ?"});
        EXPECT_EQ(conta(vinculo, 501), 1);
        dialogs->answer(Button::Yes);
        d.B_Exclui_Produto->click();
        EXPECT_EQ(conta(vinculo, 501), 0);
        // Only 503 is left in the list.
        EXPECT_EQ(d.Q_Produto_Financeiro.recordCount(), 1);
        // Removing the product neither posted nor cancelled the bank's row, which still carries
        // its unsaved name.
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
    });
    // The dialog ended without Grava, so the new name is gone although the product changes stayed.
    EXPECT_EQ(colunaBanco("NOME", 990).toString(), "Banco Teste");
    // The other bank's link to 502 survives the deletion.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 991"), 1);
}

// The seven dialogs run one after another on the same bank row, which is saved once at the end.
// Values must therefore gather in the open row without disturbing those of the dialogs before.
TEST_P(CadastroBancoDb, EachChequeDialogEditsItsPositionsOnTheCurrentBankRow)
{
    banco(990, "Banco Teste", {{"ANO_QUANTIDADE_CASAS", 4}});
    const struct {
        // A pointer to member lets the table name a button before any form exists; it is applied
        // to the open form further down.
        QPushButton* TF_Banco_Detalhe::*botao;
        const char* classe;
        const char* titulo;
        const char* linha;
        const char* coluna;
    } casos[] = {
        {&TF_Banco_Detalhe::b_valor, "TF_Detalhe_Banco_Cheque_Valores", "Detalhes do Valor...", "LINHA_VALOR", "COLUNA_VALOR"},
        {&TF_Banco_Detalhe::b_extenso1, "TF_Detalhe_Banco_Cheque_Extenso", "Detalhes do Extenso 1...", "LINHA_EXTENSO1", "COLUNA_EXTENSO1"},
        {&TF_Banco_Detalhe::b_extenso2, "TF_Detalhe_Banco_Cheque_Extenso2", "Detalhes do Extenso 2...", "LINHA_EXTENSO2", "COLUNA_EXTENSO2"},
        {&TF_Banco_Detalhe::b_nominal, "TF_Detalhe_Banco_Cheque_Nominal", "Detalhes do Nominal...", "LINHA_NOMINAL", "COLUNA_NOMINAL"},
        {&TF_Banco_Detalhe::b_cidade, "TF_Detalhe_Banco_Cheque_Data", "Detalhes da Cidade e Data...", "LINHA_DATA", "COLUNA_DATA"},
        {&TF_Banco_Detalhe::b_ano, "TF_Detalhe_Banco_Cheque_Ano", "Detalhes do Ano...", "LINHA_ANO", "COLUNA_ANO"},
        {&TF_Banco_Detalhe::btVencimento, "TF_Detalhe_Banco_Cheque_Vencimento", "Detalhes Vencimento", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO"},
    };
    auto browse = abreBrowse();
    noBanco(*browse, 990, [&](TF_Banco_Detalhe& d) {
        d.PageControl1->setCurrentIndex(1);
        // Gives each dialog its own pair of numbers, from 1 and 10 to 7 and 70, so a dialog that
        // writes into another one's columns is noticed.
        int n = 0;
        for (const auto& c : casos) {
            SCOPED_TRACE(c.classe);
            ++n;
            // Set by the handler; it stays false if the button opens no dialog or one of another
            // class.
            bool mostrado = false;
            dialogs->answerDialog(QString::fromLatin1(c.classe), [&](QDialog& janela) {
                mostrado = true;
                // A cast to a reference throws if the window is not one of the cheque dialogs, so
                // the test cannot go on with a wrong one.
                auto& dialogo = dynamic_cast<TF_Detalhe_Banco_Cheque&>(janela);
                EXPECT_EQ(dialogo.windowTitle(), QString::fromUtf8(c.titulo));
                EXPECT_TRUE(ativa(dialogo));
                // The due date dialog is exempt from the rule that the line's edit has the focus
                // on opening.
                if (!QString::fromLatin1(c.classe).endsWith("Vencimento")) {
                    EXPECT_EQ(dialogo.focusWidget(), dialogo.DBEdit_Linha);
                }
                digita(dialogo.DBEdit_Linha, QString::number(n));
                digita(dialogo.DBEdit_Coluna, QString::number(10 * n));   // still being typed at "Sair"
                // Only the year dialog has the list of digits, so this part is passed over for the
                // others.
                if (auto* ano = dynamic_cast<TF_Detalhe_Banco_Cheque_Ano*>(&dialogo)) {
                    QStringList itens;
                    for (int i = 0; i < ano->DBComboBox_Casas->count(); ++i)
                        itens << ano->DBComboBox_Casas->itemText(i);
                    EXPECT_EQ(itens, (QStringList{"4 - AAAA", "2 - AA"}));
                    // Matches the 4 stored in ANO_QUANTIDADE_CASAS when the bank was inserted.
                    EXPECT_EQ(ano->DBComboBox_Casas->currentText(), "4 - AAAA");
                    ano->DBComboBox_Casas->setCurrentIndex(1);
                    // Qt sends activated only when a user picks an entry, not for setCurrentIndex,
                    // so the test sends it itself.
                    emit ano->DBComboBox_Casas->activated(1);
                    ano->DBEdit_Coluna->setFocus();
                }
                if (auto* venc = dynamic_cast<TF_Detalhe_Banco_Cheque_Vencimento*>(&dialogo)) {
                    // The blank at the end must survive into the field, as the check after the
                    // loop demands.
                    digita(venc->DBEdit_Descricao, "BOM PARA DIA ");
                    venc->DBEdit_Coluna->setFocus();
                }
                // A click made from code does not take the focus, so the column's edit still has
                // it. The dialog must hand over that text itself, or the column would keep its old
                // value.
                dialogo.B_Sair->click();
                EXPECT_FALSE(dialogo.isVisible());
                return int(QDialog::Rejected);
            });
            (d.*(c.botao))->click();
            EXPECT_TRUE(mostrado);
            // Read from the form's dataset: the values must be on the bank's row as soon as the
            // dialog closes, before any save.
            EXPECT_EQ(d.MainTable->fieldByName(c.linha).asInteger(), n);
            EXPECT_EQ(d.MainTable->fieldByName(c.coluna).asInteger(), 10 * n);
        }
        // The second entry, "2 - AA", was picked, so the number at its start is what the field
        // holds.
        EXPECT_EQ(d.MainTable->fieldByName("ANO_QUANTIDADE_CASAS").asInteger(), 2);
        EXPECT_EQ(d.MainTable->fieldByName("DESCRICAO_VENCIMENTO").asString(), "BOM PARA DIA ");
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
        d.DBEdit_HomePage->setFocus();
        // One save of the bank stores what all the dialogs left on the row.
        d.Grava();
    });
    // The due date is the seventh case, so its column is 10 * 7 = 70; the nominal is the fourth,
    // so its line is 4. Reordering the cases changes both numbers.
    EXPECT_EQ(colunaBanco("COLUNA_VENCIMENTO", 990).toInt(), 70);
    EXPECT_EQ(colunaBanco("LINHA_NOMINAL", 990).toInt(), 4);
}

} // namespace

// Tests written with TEST_P run only when their suite is instantiated, so this line must keep
// naming the fixture above.
KAVRO_DB_TEST_SUITE(CadastroBancoDb);

} // namespace kavro::banking::cadastro::test
