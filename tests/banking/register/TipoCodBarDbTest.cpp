// The bar-code layout types of a bank on the bank detail form: the one-default rule, new types and
// lines, deleting a type with lines, the default type drawn in blue, the lines grouped by kind, the
// field-name check against the payment-modality row, and the copy of a type to another bank.
#include "CadastroTestSupport.h"

#include "banking/AlteracaoConfigBoleto.h"
#include "banking/register/GradesCadastro.h"
#include "banking/register/RegrasTipoCodBar.h"
#include "banking/register/U_Banco.h"
#include "banking/register/U_Banco_Detalhe.h"
#include "banking/register/U_Config_Boleto.h"
#include "banking/register/U_Copia_Config_Boleto.h"
#include "banking/register/U_TipoCodBar.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/widgets/NumEdit.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/db/ColumnCatalog.h"
#include "platform/db/Transaction.h"

#include <QColor>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::banking::cadastro::test {
namespace {

using framework::FormPtr;
using ui::Button;
using ui::MessageKind;

// The tests compare message texts whole, accents and final full stop included, so a change of
// wording in the form has to be made here too.
const QString kPadraoRecusado =
    QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco.");

// Base of the tests below. The helpers nest: noBanco opens the bank form, noTipo opens the type
// form from it, and a test may open a line form from there. A handler for a dialog is registered
// before the click that opens it, so the expectations inside a handler run while the forms beneath
// it are still open.
class TipoCodBarDb : public CadastroDbTest {
protected:
    void SetUp() override
    {
        CadastroDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the inserts below would still run in a skipped test.
        if (IsSkipped())
            return;
        banco(990, "Banco Teste");
        banco(991, "Banco Destino");
        browse = abreBrowse();
    }
    void TearDown() override
    {
        // The form must go before the base takes down what it set up. Left to the destructor, it
        // would outlive TearDown, since the fixture's members die only after that call.
        browse.reset();
        CadastroDbTest::TearDown();
    }
    // Opens the detail of the bank (990 unless told) and hands it to `passo`.
    void noBanco(const std::function<void(TF_Banco_Detalhe&)>& passo, int codigo = 990)
    {
        // The qualification is needed because this overload hides the base one of the same name.
        CadastroDbTest::noBanco(*browse, codigo, passo);
    }
    // Opens the type dialog on type `id` through Modifica and hands it to `passo`.
    void noTipo(TF_Banco_Detalhe& d, int id, const std::function<void(TF_TipoCodBar&)>& passo)
    {
        // The form acts on the current row, so the cursor is put on the type first. If the type is
        // not found, the assertion leaves only this helper: `passo` never runs and the test goes
        // on with a failure recorded.
        ASSERT_TRUE(d.Q_TipoCodBar.locate("ID_TIPO_CODBAR", id));
        // Set inside the handler to prove that the dialog opened. Without it, a click that does
        // nothing would skip the expectations in `passo` and the test would still pass.
        bool mostrado = false;
        dialogs->answerDialog<TF_TipoCodBar>([&](TF_TipoCodBar& t) {
            mostrado = true;
            passo(t);
            // The dialog is always answered as rejected, whatever `passo` did. What `passo` saved
            // with Grava stays saved, and several tests rely on that.
            return int(QDialog::Rejected);
        });
        d.B_Modifica_TipoCodBar->click();
        EXPECT_TRUE(mostrado);
    }
    // Type 501 of bank 990 as the only type, without lines.
    void soTipo(int padrao) const
    {
        // Lines refer to types through ID_TIPO_CODBAR, so they are deleted first. Both tables are
        // emptied for every bank, not just for 990, which lets the table-driven tests start each
        // case from the same rows.
        exec("DELETE FROM KAVRO_FIN.CONFIG_BOLETO");
        exec("DELETE FROM KAVRO_FIN.TIPO_CODBAR");
        tipo(501, 990, "Cobrança", padrao);
    }
    int padrao(int id) const
    {
        // A row that is missing or has a null default flag also reads as 0 here, so a 0 alone does
        // not prove that the type exists.
        return valor("SELECT CODIGO_BARRA_PADRAO FROM KAVRO_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :ID", id).toInt();
    }
    int linhasDoTipo(int id) const
    {
        return conta("SELECT COUNT(*) FROM KAVRO_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :ID", id);
    }
    void removeSequenciaLinhas() const
    {
        // Makes the next request for a line key fail. PostgreSQL has a real sequence to drop,
        // while the other database keeps its sequences as rows of a table, so there the row is
        // deleted.
        if (isPostgres())
            db().execNative("DROP SEQUENCE kavro_fin.sq_config_boleto");
        else
            db().execNative("DELETE FROM kavro__sequences WHERE name = 'kavro_fin.sq_config_boleto'");
    }
    // The type, bank and line columns of a type's lines, in kind and order.
    QStringList linhasComoTexto(const QVariant& idTipo) const
    {
        db::Query q(db());
        // The line key and the type key are left out, so a copied type can be compared with its
        // source. The bank comes first, giving rows that start like "990|0|1|CODIGO_BANCO|". Lines
        // sharing both kind and order would come back in no fixed order, so test data must keep
        // that pair unique within a type.
        q.sql() << "SELECT CODIGO_BANCO, TIPO, ORDEM, NOME_CAMPO, DESCRICAO, POSICAO, TAMANHO"
                << "  FROM KAVRO_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :ID ORDER BY TIPO, ORDEM";
        // The id arrives either as a plain integer or as a value read from a query, and going
        // through a double accepts both.
        q.paramByName("ID").setAsFloat(idTipo.toDouble());
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList l;
            for (int i = 0; i < q.fieldCount(); ++i)
                l << q.field(i).asString();
            out << l.join('|');
        }
        return out;
    }

    FormPtr<TF_Banco> browse;
};

TEST_P(TipoCodBarDb, ASecondDefaultIsRefusedUntilTheFirstIsUnticked)
{
    // Two types of bank 990 and one of bank 991. Type 503 is a default as well, and must neither
    // block the change nor be altered by it, because the rule holds per bank.
    tipo(501, 990, "Cobrança", 1);
    tipo(502, 990, "Convênio", 0);
    tipo(503, 991, "Cobrança do outro banco", 1);
    noBanco([&](TF_Banco_Detalhe& d) {
        noTipo(d, 502, [&](TF_TipoCodBar& t) {
            EXPECT_EQ(t.windowTitle(), "Tipo de CodBar");
            t.DBCheckBox_Padrao->click();
            // The refusal comes as a message followed by Abort, which stops the save before
            // anything is written.
            EXPECT_THROW(t.Grava(), Abort);
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown()[0].text, kPadraoRecusado);
            EXPECT_EQ(dialogs->shown()[0].kind, MessageKind::Information);
            EXPECT_EQ(dialogs->shown()[0].caption, ".:: Informação ::.");
            // The record is still being edited after the refusal, so the user can take the tick
            // off or cancel.
            EXPECT_EQ(t.MainTable->state(), db::DatasetState::Edit);
        });
        EXPECT_EQ(padrao(502), 0);
        // The click toggles the box, so here it takes the default away from 501. Saving a bank
        // with no default at all is allowed, and this is the step that frees the place for 502.
        noTipo(d, 501, [&](TF_TipoCodBar& t) {
            t.DBCheckBox_Padrao->click();
            t.Grava();
        });
        // The tick refused earlier was never stored, so the box opens unticked again and one click
        // sets it.
        noTipo(d, 502, [&](TF_TipoCodBar& t) {
            t.DBCheckBox_Padrao->click();
            t.Grava();
        });
    });
    EXPECT_EQ(padrao(501), 0);
    EXPECT_EQ(padrao(502), 1);
    EXPECT_EQ(padrao(503), 1);
    // The list of messages is not cleared in this test, so a count still at 1 shows that the two
    // later saves raised none.
    EXPECT_EQ(dialogs->shown().size(), 1u);
}

TEST_P(TipoCodBarDb, ANewTypeTakesItsKeyTheBankAndIsNotTheDefault)
{
    noBanco([&](TF_Banco_Detalhe& d) {
        dialogs->answerDialog<TF_TipoCodBar>([&](TF_TipoCodBar& t) {
            db::Query& q = *t.MainTable;
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            // The key is already assigned when the form opens, not at the moment of saving, which
            // is why it can be read below and looked for in the table.
            EXPECT_FALSE(q.fieldByName("ID_TIPO_CODBAR").isNull());
            EXPECT_EQ(q.fieldByName("CODIGO_BANCO").asInteger(), 990);
            EXPECT_EQ(q.fieldByName("CODIGO_BARRA_PADRAO").asInteger(), 0);
            EXPECT_FALSE(t.DBCheckBox_Padrao->isChecked());
            EXPECT_TRUE(t.DBEdit_Codigo->isReadOnly());
            q.fieldByName("DESCRICAO").setValue("Concessionárias");
            // a line of a type not yet saved saves the type first
            const QVariant id = q.fieldByName("ID_TIPO_CODBAR").value();
            // Registered while the type form is open, because the click on B_Adiciona further down
            // opens the line form on top of it.
            dialogs->answerDialog<TF_Config_Boleto>([&](TF_Config_Boleto& l) {
                // Counted while the line form is open, so the type must have been stored before
                // that form appeared and not after it closed.
                EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :ID", id), 1);
                EXPECT_EQ(l.MainTable->fieldByName("ID_TIPO_CODBAR").value(), id);
                return int(QDialog::Rejected);
            });
            t.B_Adiciona->click();
            // The early save turned the insert into an edit. The Grava that follows therefore
            // updates the same row, and the line form being rejected does not take the type back.
            EXPECT_EQ(q.state(), db::DatasetState::Edit);
            t.Grava();
            return int(QDialog::Accepted);
        });
        d.B_Adiciona_TipoCodBar->click();
    });
    // Exactly one row is expected: two would mean that the second save inserted the type again.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 990 AND CODIGO_BARRA_PADRAO = 0 "
                    "AND DESCRICAO = 'Concessionárias'"),
              1);
}

TEST_P(TipoCodBarDb, AddingATypeToABankNotYetSavedSavesTheBankFirst)
{
    // Handles the bank form that B_Novo opens at the end of the test, and in turn prepares the
    // type form that opens from it.
    dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
        d.MainTable->fieldByName("CODIGO_BANCO").setValue(995);
        d.MainTable->fieldByName("NOME").setValue("Banco Recente");
        d.DBEdit_HomePage->setFocus();
        dialogs->answerDialog<TF_TipoCodBar>([&](TF_TipoCodBar& t) {
            // The bank row has to be there before the type form opens, since the type carries the
            // bank's code.
            EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = 995"), 1);
            EXPECT_EQ(t.MainTable->fieldByName("CODIGO_BANCO").asInteger(), 995);
            t.MainTable->fieldByName("DESCRICAO").setValue("Cobrança");
            t.Grava();
            return int(QDialog::Accepted);
        });
        d.B_Adiciona_TipoCodBar->click();
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
        // Rejecting the bank form at this point does not undo the bank or the type, as both were
        // stored by the time it closes.
        return int(QDialog::Rejected);
    });
    browse->B_Novo->click();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 995"), 1);
}

TEST_P(TipoCodBarDb, DeletingOrCopyingWithoutATypeWarns)
{
    noBanco([&](TF_Banco_Detalhe& d) {
        // SetUp inserts banks but no types, so both buttons find an empty list.
        d.B_Exclui_TipoCodBar->click();
        d.B_Copia_TipoCodBar->click();
        // the pop-up menu acts only while its button does
        d.B_Exclui_TipoCodBar->setEnabled(false);
        d.Exclui_TipoCodBar1->trigger();
    });
    // Three actions were tried but two messages are expected: the menu item triggered with its
    // button disabled must stay silent.
    ASSERT_EQ(dialogs->shown().size(), 2u);
    EXPECT_EQ(dialogs->shown()[0].text, "Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!");
    EXPECT_EQ(dialogs->shown()[1].text, "Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!");
    for (const ui::Message& m : dialogs->shown()) {
        EXPECT_EQ(m.kind, MessageKind::Warning);
        EXPECT_EQ(m.caption, ".:: Advertência ::.");
    }
}

TEST_P(TipoCodBarDb, DeletingATypeWithLinesAsksForTheLinesAndThenForTheType)
{
    const QString perguntaLinhas = "Existem registros de campos para esse tipo de CodBar.\r\nDeseja excluir eles para poder continuar?";
    // Lines and type are confirmed and deleted in two separate steps. In "Yes then No" the lines
    // are already gone when the type is kept, which gives 0 lines beside a type that still exists.
    // A No to the first question ends the deletion, so both lines remain and the second question
    // is not asked.
    const struct {
        const char* nome;
        bool comLinhas;
        std::vector<Button> respostas;
        bool tipoExcluido;
        int linhasRestantes;
    } casos[] = {
        {"lines, Yes and Yes", true, {Button::Yes, Button::Yes}, true, 0},
        {"lines, Yes then No", true, {Button::Yes, Button::No}, false, 0},
        {"lines, No", true, {Button::No}, false, 2},
        {"no lines, Yes", false, {Button::Yes}, true, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case may have deleted the type or its lines, so each case builds them
        // afresh.
        soTipo(0);
        if (c.comLinhas) {
            // One line of each kind, to show that the deletion covers both kinds and not just the
            // bar code.
            linha(501, 501, 0, 1, "CODIGO_BANCO", 1, 3);
            linha(502, 501, 1, 1, "CODIGO_BANCO", 1, 3);
        }
        dialogs->clear();
        // Answers are queued in the order in which the questions will come.
        for (Button b : c.respostas)
            dialogs->answer(b);
        noBanco([&](TF_Banco_Detalhe& d) {
            d.B_Exclui_TipoCodBar->click();
            EXPECT_EQ(d.Q_TipoCodBar.recordCount(), c.tipoExcluido ? 0 : 1);
            EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
        });
        QStringList perguntas;
        if (c.comLinhas)
            perguntas << perguntaLinhas;
        // Builds the expected questions from the case. With lines and a first answer of No, only
        // the question about the lines is expected; without lines, only the one about the type.
        if (!c.comLinhas || c.respostas.front() == Button::Yes)
            perguntas << "Deseja excluir registro?";
        EXPECT_EQ(mensagens(), perguntas);
        if (c.comLinhas) {
            EXPECT_EQ(dialogs->shown()[0].caption, ".:: Confirmação ::.");
            EXPECT_EQ(dialogs->shown()[0].kind, MessageKind::Confirmation);
        }
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 501"), c.tipoExcluido ? 0 : 1);
        EXPECT_EQ(linhasDoTipo(501), c.linhasRestantes);
    }
}

TEST_P(TipoCodBarDb, TheDefaultTypeIsDrawnInBlueAndTheOthersInBlack)
{
    tipo(501, 990, "Convênio", 0);
    // The default is the second type, so a model that simply coloured the first key would fail.
    tipo(502, 990, "Cobrança", 1);
    noBanco([&](TF_Banco_Detalhe& d) {
        ModeloDestaque* modelo = d.modeloTipos();
        ASSERT_EQ(modelo->rowCount(), 2);
        for (int linha = 0; linha < 2; ++linha) {
            // The id is read from the row itself, so the check does not depend on the order in
            // which the types are listed.
            const int id = modelo->data(modelo->index(linha, 0)).toInt();
            // The colour applies to the whole row, so every column is checked.
            for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
                EXPECT_EQ(modelo->data(modelo->index(linha, coluna), Qt::ForegroundRole).value<QColor>(),
                          QColor(id == 502 ? Qt::blue : Qt::black))
                    << id;
        }
        EXPECT_EQ(modelo->headerData(0, Qt::Horizontal).toString(), "Código");
        EXPECT_EQ(modelo->headerData(1, Qt::Horizontal).toString(), "Descrição");
        EXPECT_EQ(d.findChild<QLabel*>("Label_Padrao")->text(), "Código de Barra Padrão");
        // The legend's square is navy, a darker shade than the Qt::blue (0, 0, 255) used for the
        // text of the rows.
        EXPECT_EQ(d.Shape_Padrao->palette().color(QPalette::Window), QColor(0, 0, 128));
    });
}

TEST_P(TipoCodBarDb, TheLinesOfATypeAreGroupedByKindAndExpanded)
{
    tipo(501, 990, "Cobrança", 1);
    // The lines are inserted against the expected order: the kind 1 line comes first, and in kind
    // 0 the line with order 2 has a lower key than the one with order 1. Sorting by key would
    // therefore show.
    linha(501, 501, 1, 1, "CODIGO_BANCO", 1, 3);
    linha(502, 501, 0, 2, "VALOR_DOCUMENTO", 10, 10);
    linha(503, 501, 0, 1, "CODIGO_BANCO", 1, 3);
    noBanco([&](TF_Banco_Detalhe& d) {
        noTipo(d, 501, [&](TF_TipoCodBar& t) {
            ModeloAgrupado* m = t.Grid_Linhas->modelo();
            // Kind 0 is shown as "Código Barra" and kind 1 as "Linha Digitável", and the groups
            // follow the number of the kind.
            EXPECT_EQ(m->grupos(), (QStringList{"Código Barra", "Linha Digitável"}));
            EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Tipo: Código Barra");
            ASSERT_EQ(m->rowCount(m->index(0, 0)), 2);
            EXPECT_EQ(m->rowCount(m->index(1, 0)), 1);
            EXPECT_EQ(m->data(m->index(0, 1, m->index(0, 0))).toString(), "CODIGO_BANCO");
            EXPECT_EQ(m->data(m->index(1, 1, m->index(0, 0))).toString(), "VALOR_DOCUMENTO");
            EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Descrição Campo");
            EXPECT_TRUE(t.Grid_Linhas->gruposExpandidos());
        });
    });
}

TEST_P(TipoCodBarDb, DeletingALineAsksAndLeavesTheTypeInEdit)
{
    tipo(501, 990, "Cobrança", 1);
    linha(501, 501, 0, 1, "CODIGO_BANCO", 1, 3);
    linha(502, 501, 0, 2, "VALOR_DOCUMENTO", 10, 10);
    noBanco([&](TF_Banco_Detalhe& d) {
        noTipo(d, 501, [&](TF_TipoCodBar& t) {
            t.Grava();   // the type in browse, as after a save
            ASSERT_TRUE(t.Q_Config_Boleto.locate("SEQUENCIAL_CONFIG_BOLETO", 502));
            for (const Button resposta : {Button::No, Button::Yes}) {
                dialogs->clear();
                dialogs->answer(resposta);
                t.B_Exclui->click();
                EXPECT_EQ(mensagens(), QStringList{"Deseja excluir registro?"});
                EXPECT_EQ(linhasDoTipo(501), resposta == Button::Yes ? 1 : 2);
                // Even the No leaves the type in edit, although the first click found it in
                // browse.
                EXPECT_EQ(t.MainTable->state(), db::DatasetState::Edit);
            }
            // The grid must have read the lines again: its first group, the bar code, now holds
            // one line.
            EXPECT_EQ(t.Grid_Linhas->modelo()->rowCount(t.Grid_Linhas->modelo()->index(0, 0)), 1);
        });
    });
}

// A cut of a slip keeps the lines it read while this count stays: each way the register writes a
// type's lines moves it.
TEST_P(TipoCodBarDb, EveryWriteOfATypesLinesMovesTheConfigurationCount)
{
    tipo(501, 990, "Cobrança", 1);
    linha(501, 501, 0, 1, "CODIGO_BANCO", 1, 3);
    linha(502, 501, 0, 2, "VALOR_DOCUMENTO", 10, 10);
    // Runs one write and requires the count to be higher afterwards. How far it moves is not
    // fixed, so a write may raise it more than once.
    const auto move = [](const char* caso, const std::function<void()>& escrita) {
        SCOPED_TRACE(caso);
        const std::uint64_t antes = versaoConfigBoleto();
        escrita();
        EXPECT_GT(versaoConfigBoleto(), antes);
    };
    noBanco([&](TF_Banco_Detalhe& d) {
        noTipo(d, 501, [&](TF_TipoCodBar& t) {
            move("a line changed in the line form", [&] {
                dialogs->answerDialog<TF_Config_Boleto>([&](TF_Config_Boleto& l) {
                    l.MainTable->fieldByName("TAMANHO").setValue(8);
                    l.Grava();
                    return int(QDialog::Accepted);
                });
                // Selects the line for the change here and for the deletion that follows, which
                // must take 502 and leave 501.
                ASSERT_TRUE(t.Q_Config_Boleto.locate("SEQUENCIAL_CONFIG_BOLETO", 502));
                t.B_Modifica->click();
            });
            EXPECT_EQ(valor("SELECT TAMANHO FROM KAVRO_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = 502").toInt(), 8);
            move("a line deleted", [&] {
                dialogs->answer(Button::Yes);
                t.B_Exclui->click();
            });
        });
    });
    EXPECT_EQ(linhasDoTipo(501), 1);
    // The lines written here belong to a new type of another bank, so the count is shared by all
    // types and not kept for each one.
    move("a type copied", [] { copiaTipoCodBar(501, 991); });
    // Type 501 still has one line at this point, so there is something to delete.
    move("a type's lines deleted", [] { excluiLinhasTipo(501); });
    EXPECT_EQ(linhasDoTipo(501), 0);
}

TEST_P(TipoCodBarDb, ANewLineTakesTheNextBarCodeOrderAndKeepsItOnTheOtherKind)
{
    // The proposed order is the highest order among the kind 0 lines plus one. With orders 1 and 4
    // in kind 0 and 9 in kind 1 the result is 5: not 3, as counting lines would give, nor 10, as
    // taking both kinds would. With no lines it is 1.
    const struct {
        const char* nome;
        bool comLinhas;
        int ordem;
    } casos[] = {{"no lines", false, 1}, {"lines of both kinds", true, 5}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        soTipo(1);
        if (c.comLinhas) {
            linha(501, 501, 0, 1, "CODIGO_BANCO", 1, 3);
            linha(502, 501, 0, 4, "FATOR_VENCIMENTO", 6, 4);
            linha(503, 501, 1, 9, "CODIGO_BANCO", 1, 3);
        }
        // Kept outside the handlers because the stored line is looked up by its key after the
        // forms have closed.
        QVariant novaLinha;
        noBanco([&](TF_Banco_Detalhe& d) {
            noTipo(d, 501, [&](TF_TipoCodBar& t) {
                dialogs->answerDialog<TF_Config_Boleto>([&](TF_Config_Boleto& l) {
                    db::Query& q = *l.MainTable;
                    EXPECT_EQ(l.windowTitle(), "Detalhes Pagamento Eletrônico");
                    EXPECT_EQ(q.state(), db::DatasetState::Insert);
                    novaLinha = q.fieldByName("SEQUENCIAL_CONFIG_BOLETO").value();
                    EXPECT_FALSE(novaLinha.isNull());
                    EXPECT_EQ(q.fieldByName("ID_TIPO_CODBAR").asInteger(), 501);
                    EXPECT_TRUE(q.fieldByName("CODIGO_BANCO").isNull());
                    EXPECT_EQ(q.fieldByName("TIPO").asInteger(), 0);
                    EXPECT_EQ(q.fieldByName("ORDEM").asInteger(), c.ordem);
                    EXPECT_EQ(l.DBRadioGroup_Tipo->itemIndex(), 0);
                    // Changing to kind 1 must not work the order out again. In the second case it
                    // stays 5, although kind 1 already reaches 9.
                    l.DBRadioGroup_Tipo->button(1)->click();
                    q.fieldByName("NOME_CAMPO").setValue("VALOR_DOCUMENTO");
                    q.fieldByName("POSICAO").setValue(38);
                    q.fieldByName("TAMANHO").setValue(10);
                    l.Grava();
                    return int(QDialog::Accepted);
                });
                t.B_Adiciona->click();
                // the lines are read again and the dialog is back on the line it was on
                EXPECT_EQ(t.Q_Config_Boleto.recordCount(), c.comLinhas ? 4 : 1);
            });
        });
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
        EXPECT_EQ(valor("SELECT TIPO FROM KAVRO_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = :S", novaLinha).toInt(), 1);
        EXPECT_EQ(valor("SELECT ORDEM FROM KAVRO_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = :S", novaLinha).toInt(),
                  c.ordem);
    }
}

TEST_P(TipoCodBarDb, TheFieldNameIsAColumnOfThePaymentRecordAsTheCatalogueNamesIt)
{
    // The name must match the catalogue exactly, capitals included. The table's own name is not
    // accepted as a column, and text with quotes in it is treated as one more name that does not
    // exist.
    const struct {
        const char* nome;
        bool valido;
    } casos[] = {{"VALOR_DOCUMENTO", true},  {"CHAVE_PIX", true},       {"ID_TITULO_PAGAR_MODALIDADE", true},
                 {"NAO_EXISTE", false},      {"valor_documento", false}, {"TITULO_PAGAR_MODALIDADE", false},
                 {"VALOR' OR '1'='1", false}};
    for (const auto& c : casos)
        EXPECT_EQ(campoLinhaValido(QString::fromLatin1(c.nome)), c.valido) << c.nome;
    EXPECT_TRUE(db::catalogHasColumn(db(), "KAVRO_FIN", "BANCO", "CODIGO_ISPB"));
    // CHAVE_PIX is accepted above as a payment column but is unknown in BANCO, so the lookup is
    // tied to the table. A table that does not exist gives false and no error.
    EXPECT_FALSE(db::catalogHasColumn(db(), "KAVRO_FIN", "BANCO", "CHAVE_PIX"));
    EXPECT_FALSE(db::catalogHasColumn(db(), "KAVRO_FIN", "NAO_HA_TABELA", "CODIGO_BANCO"));
}

TEST_P(TipoCodBarDb, AFieldNameThatIsNoColumnIsRefusedOnLeavingTheFieldAndOnSaving)
{
    tipo(501, 990, "Cobrança", 1);
    // A valid name fills an empty description with itself, while a description already typed, such
    // as "Fator", is kept. An invalid name leaves the description empty.
    const struct {
        const char* nome;
        const char* descricaoDigitada;
        bool valido;
        const char* descricao;
    } casos[] = {
        {"NAO_EXISTE", "", false, ""},
        {"valor_documento", "", false, ""},
        {"VALOR_DOCUMENTO", "", true, "VALOR_DOCUMENTO"},
        {"FATOR_VENCIMENTO", "Fator", true, "Fator"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Lines saved by earlier cases stay in the type, so each case compares with its own
        // starting count: 0 for the first three and 1 for the last.
        const int antes = linhasDoTipo(501);
        noBanco([&](TF_Banco_Detalhe& d) {
            noTipo(d, 501, [&](TF_TipoCodBar& t) {
                dialogs->answerDialog<TF_Config_Boleto>([&](TF_Config_Boleto& l) {
                    EXPECT_TRUE(ativa(l));
                    EXPECT_EQ(l.focusWidget(), l.DBEdit_Campo);
                    db::Query& q = *l.MainTable;
                    q.fieldByName("DESCRICAO").setValue(QString::fromUtf8(c.descricaoDigitada));
                    // Cleared so that the next check sees only what leaving the field raises.
                    dialogs->clear();
                    digita(l.DBEdit_Campo, QString::fromLatin1(c.nome));
                    // Moving the focus away is what sets off the check of the name.
                    l.DBEdit_Posicao->setFocus();
                    EXPECT_EQ(mensagens(), c.valido ? QStringList() : QStringList{"Nome de Campo Inválido!"});
                    if (!c.valido) {
                        EXPECT_EQ(dialogs->shown()[0].kind, MessageKind::Error);
                    }
                    // The error does not hold the user in the field. An invalid name can thus
                    // still be there when saving, so Grava has to check it again.
                    EXPECT_EQ(l.focusWidget(), l.DBEdit_Posicao);
                    EXPECT_EQ(q.fieldByName("DESCRICAO").asString(), QString::fromUtf8(c.descricao));
                    dialogs->clear();
                    if (c.valido) {
                        l.Grava();
                        EXPECT_TRUE(mensagens().isEmpty());
                    } else {
                        EXPECT_THROW(l.Grava(), Abort);
                        EXPECT_EQ(mensagens(), QStringList{"Nome de Campo Inválido!"});
                        // The aborted save leaves the new line pending, with its values still in
                        // the form for correction.
                        EXPECT_EQ(q.state(), db::DatasetState::Insert);
                    }
                    return int(QDialog::Rejected);
                });
                t.B_Adiciona->click();
            });
        });
        EXPECT_EQ(linhasDoTipo(501), antes + (c.valido ? 1 : 0));
    }
}

TEST_P(TipoCodBarDb, TheFieldSearchListsTheColumnsOfThePaymentRecord)
{
    tipo(501, 990, "Cobrança", 1);
    // B_Modifica needs an existing line to open the line form on.
    linha(501, 501, 0, 1, "CODIGO_BANCO", 1, 3);
    noBanco([&](TF_Banco_Detalhe& d) {
        noTipo(d, 501, [&](TF_TipoCodBar& t) {
            dialogs->answerDialog<TF_Config_Boleto>([&](TF_Config_Boleto& l) {
                QStringList nomes;
                dialogs->answerDialog<framework::TF_PesquisaGlobal>([&](framework::TF_PesquisaGlobal& p) {
                    EXPECT_FALSE(p.WordSearch);
                    EXPECT_EQ(p.Query.field(0).fieldName(), "Nome do Campo");
                    for (p.Query.first(); !p.Query.eof(); p.Query.next())
                        nomes << p.Query.field(0).asString();
                    // Puts the cursor on the row to be chosen; accepting the search then takes the
                    // current row.
                    EXPECT_TRUE(p.Query.locate("Nome do Campo", "CHAVE_PIX"));
                    return int(QDialog::Accepted);
                });
                l.B_Pesquisa_Campo->click();
                // The list is not alphabetical, as CHAVE_PIX would then come before this name.
                // value(0) gives an empty string for an empty list, so that case fails without
                // reading out of range.
                EXPECT_EQ(nomes.value(0), "ID_TITULO_PAGAR_MODALIDADE");
                EXPECT_TRUE(nomes.contains("VALOR_DOCUMENTO"));
                for (const QString& n : nomes)
                    EXPECT_EQ(n, n.toUpper());
                EXPECT_EQ(l.MainTable->fieldByName("NOME_CAMPO").asString(), "CHAVE_PIX");
                return int(QDialog::Rejected);
            });
            t.B_Modifica->click();
        });
    });
}

// Adds one default type with lines of both kinds, the source of every copy below. Being a default,
// it lets the tests show that the copy does not inherit the flag.
class CopiaTipoCodBarDb : public TipoCodBarDb {
protected:
    void SetUp() override
    {
        TipoCodBarDb::SetUp();
        // Needed again here: the return in the parent's SetUp does not stop this one.
        if (IsSkipped())
            return;
        tipo(501, 990, "Cobrança", 1);
        linha(511, 501, 0, 1, "CODIGO_BANCO", 1, 3);
        linha(512, 501, 0, 2, "VALOR_DOCUMENTO", 10, 10);
        linha(513, 501, 1, 1, "CODIGO_BANCO", 1, 3);
        // Gives the lines a known bank, so that a copy to 991 can be seen to change it and a copy
        // to 990 to keep it.
        exec("UPDATE KAVRO_FIN.CONFIG_BOLETO SET CODIGO_BANCO = 990");
    }
    // Copies type 1 through the detail's Copia with the destination typed in the dialog, which
    // `passo` may drive further (default: OK).
    void copia(const QString& destino, const std::function<void(TF_Copia_Config_Boleto&)>& passo = {})
    {
        noBanco([&](TF_Banco_Detalhe& d) {
            ASSERT_TRUE(d.Q_TipoCodBar.locate("ID_TIPO_CODBAR", 501));
            dialogs->answerDialog<TF_Copia_Config_Boleto>([&](TF_Copia_Config_Boleto& c) {
                EXPECT_EQ(c.windowTitle(), "Copiar Configuração do Boleto de um Banco para Outro");
                EXPECT_EQ(c.lbBancoOrigem->text(), "990 - Banco Teste");
                EXPECT_EQ(c.lbTipoCodBar->text(), "501 - Cobrança");
                EXPECT_DOUBLE_EQ(c.codigoBancoOrigem, 990);
                EXPECT_DOUBLE_EQ(c.idTipoCodBarOrigem, 501);
                EXPECT_TRUE(ativa(c));
                digita(c.edBancoDestino, destino);
                // A given `passo` replaces the click on OK, so it must close the dialog itself.
                if (passo)
                    passo(c);
                else
                    c.B_OK->click();
                // Hands back the result set by the button that closed the dialog, so OK and Cancel
                // both reach the caller as they happened.
                return c.result();
            });
            d.B_Copia_TipoCodBar->click();
            // the list is read again and stays on the copied type
            EXPECT_EQ(d.Q_TipoCodBar.fieldByName("ID_TIPO_CODBAR").asInteger(), 501);
        });
    }
    QVariant tipoCopiado(int banco) const
    {
        // Leaving out 501 finds the copy even when it is made to the source's own bank. The result
        // is null when there is no copy, and the query expects at most one per bank.
        return valor("SELECT ID_TIPO_CODBAR FROM KAVRO_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = :B AND ID_TIPO_CODBAR <> 501", banco);
    }
};

TEST_P(CopiaTipoCodBarDb, ACopyToTheTypesOwnBankDoublesItWithItsLinesUnderNewKeysAndNotAsDefault)
{
    const QStringList originais = linhasComoTexto(501);
    copia("990");
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    const QVariant novo = tipoCopiado(990);
    ASSERT_FALSE(novo.isNull());
    // Two defaults in bank 990 would break the one-default rule, so the copy gets 0 and 501 keeps
    // its 1.
    EXPECT_EQ(padrao(novo.toInt()), 0);
    EXPECT_EQ(padrao(501), 1);
    EXPECT_EQ(valor("SELECT DESCRICAO FROM KAVRO_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :ID", novo).toString(), "Cobrança");
    EXPECT_EQ(linhasComoTexto(novo), originais);
    EXPECT_EQ(linhasComoTexto(501), originais);
    // The three original keys are still in use and the total is 3 + 3 = 6, so the copy wrote new
    // lines and did not move the old ones.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO IN (511, 512, 513)"), 3);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.CONFIG_BOLETO"), 6);
}

TEST_P(CopiaTipoCodBarDb, ACopyToAnotherBankCarriesThatBankOnTheTypeAndItsLines)
{
    // The source's own bank is typed first and then replaced through the search, so the copy must
    // use the code present when OK is clicked.
    copia("990", [&](TF_Copia_Config_Boleto& c) {
        c.edBancoDestino->clearFocus();   // leaving the destination shows its name
        EXPECT_EQ(c.lbNomeBancoDestino->text(), "Banco Teste");
        // the search lists the banks by name and puts the chosen code in
        dialogs->answerDialog<framework::TF_PesquisaGlobal>([&](framework::TF_PesquisaGlobal& p) {
            EXPECT_TRUE(p.WordSearch);
            EXPECT_EQ(p.Query.field(0).fieldName(), "Nome");
            EXPECT_EQ(p.Query.field(1).fieldName(), "Código");
            EXPECT_EQ(p.Query.recordCount(), 2);
            EXPECT_TRUE(p.Query.locate("Código", 991));
            return int(QDialog::Accepted);
        });
        c.B_Pesquisa_Banco->click();
        EXPECT_DOUBLE_EQ(c.edBancoDestino->Value(), 991);
        // Choosing from the search refreshes the name at once, without the field having to lose
        // the focus first.
        EXPECT_EQ(c.lbNomeBancoDestino->text(), "Banco Destino");
        c.B_OK->click();
    });
    const QVariant novo = tipoCopiado(991);
    ASSERT_FALSE(novo.isNull());
    QStringList esperadas = linhasComoTexto(501);
    // The anchor limits the change to the leading bank column: "990|0|1|" becomes "991|0|1|", and
    // a 990 in another column would stay as it is.
    esperadas.replaceInStrings(QRegularExpression("^990\\|"), "991|");
    EXPECT_EQ(linhasComoTexto(novo), esperadas);
    EXPECT_EQ(padrao(novo.toInt()), 0);
}

TEST_P(CopiaTipoCodBarDb, AnUnknownDestinationKeepsTheDialogOpenWithTheFocusOnIt)
{
    copia("777", [&](TF_Copia_Config_Boleto& c) {
        c.B_OK->click();
        EXPECT_EQ(mensagens(), QStringList{"Banco Destino informado (777) não encontrado !\r\nInforme um Banco válido!"});
        EXPECT_EQ(dialogs->shown()[0].caption, ".:: Advertência ::.");
        EXPECT_EQ(dialogs->shown()[0].kind, MessageKind::Warning);
        EXPECT_TRUE(c.isVisible());
        EXPECT_EQ(c.focusWidget(), c.edBancoDestino);
        // The refused OK left the dialog open, so it has to be closed here before `copia` can go
        // on.
        c.B_Cancela->click();
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TIPO_CODBAR"), 1);
}

TEST_P(CopiaTipoCodBarDb, AFailureHalfwayLeavesNoCopiedRowAndReportsTheError)
{
    removeSequenciaLinhas();
    copia("991");
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens()[0], "Problemas ao Copiar Tipo. Processo Cancelado!\r\n\r\n"
                              "Sequence KAVRO_FIN.SQ_CONFIG_BOLETO não existe!");
    EXPECT_EQ(dialogs->shown()[0].caption, ".:: Advertência ::.");
    // The counts are those of SetUp, one type and three lines, so no row of the new type survives
    // the failure.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TIPO_CODBAR"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.CONFIG_BOLETO"), 3);
    // The failed copy must not leave a transaction open, or later work on this connection would
    // fall inside it.
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_P(CopiaTipoCodBarDb, TheCopyEndsOnlyItsOwnWorkInsideACallersTransaction)
{
    const QString nome = "SELECT NOME FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = 991";
    {
        // a copy that succeeds commits nothing of the caller's: the caller's rollback takes both
        db::Transaction chamador(db());
        exec("UPDATE KAVRO_FIN.BANCO SET NOME = 'Nome do chamador' WHERE CODIGO_BANCO = 991");
        EXPECT_FALSE(copiaTipoCodBar(501, 991).isNull());
        // Depth 1 is the caller's own transaction: the copy has closed the level it opened and
        // nothing more.
        EXPECT_EQ(db().transactionDepth(), 1);
        chamador.rollback();
    }
    EXPECT_EQ(valor(nome).toString(), "Banco Destino");
    EXPECT_TRUE(tipoCopiado(991).isNull());
    {
        // a copy that fails undoes only its own rows: the caller's work goes on and is committed
        db::Transaction chamador(db());
        exec("UPDATE KAVRO_FIN.BANCO SET NOME = 'Nome do chamador' WHERE CODIGO_BANCO = 991");
        // Done only now because the copy in the first block needs the sequence. The caller's
        // commit below makes the removal permanent.
        removeSequenciaLinhas();
        EXPECT_THROW(copiaTipoCodBar(501, 991), Error);
        // The error has passed through the copy, yet the caller's transaction is still open and
        // can be committed.
        EXPECT_EQ(db().transactionDepth(), 1);
        chamador.commit();
    }
    EXPECT_EQ(valor(nome).toString(), "Nome do chamador");
    EXPECT_TRUE(tipoCopiado(991).isNull());
    // a source that does not exist copies nothing
    EXPECT_TRUE(copiaTipoCodBar(404, 991).isNull());
}

} // namespace

KAVRO_DB_TEST_SUITE(TipoCodBarDb);
// The derived fixture does not inherit the tests written for its parent, so each suite is
// registered on its own.
KAVRO_DB_TEST_SUITE(CopiaTipoCodBarDb);

} // namespace kavro::banking::cadastro::test
