// The item editor's "Distribuição Financeira" on both databases: the item pre-save, "Adiciona" with
// its refusals and the detail dialog, the material lock, the allocation table, the trip-expense form
// and the detail dialog's layout and typed values. The invoice and the item are rows of the test's
// own; the invoice editor's rules come through the context.
#include "EditorItemTestSupport.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/custos/DespesaViagemItem.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Builds a small world of rows, opens an invoice and its item 801 as live datasets, and drives the
// real item form over them by calling its click and exit handlers directly. Dialogs are answered
// by handlers queued beforehand, so an answer must be registered before the click that opens its
// dialog. Results are checked three ways: in the form's datasets, in the tables themselves, and
// through the recorded saves and the count of pre-save rule runs. Each test starts with item 801
// in edit, worth 100 and with nothing distributed.
class ItemEditorDistribuicaoDb : public kavro::test::EditorItemDbTest {
protected:
    test::GravacoesItemDeTeste gravacoes;   // the item's saves, Completa when its own checks run

    void SetUp() override
    {
        // A skip raised in the base only ends the base's own function, so the check below is what
        // keeps the inserts from running without a usable database.
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // The numbers here are what the tests count on. Accounts 4202 and 4203 are both allowed to
        // the material's group, but 4202 sits in a group of type 'D' and has an EMPENHO_CONTA row,
        // while 4203 is in a type 'R' group and has none. Allocation table 31 splits in two
        // halves, order 8002 already has a closing date, and trip 70 has expenses of 100, 50 and
        // 20.
        const char* const mundo[] = {
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (9501, 'PARAFUSO', 8, 1)",
            "INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO, PERMITE_TODAS_CONTAS_CONSUMO) VALUES (8, 1, 'FERRAGENS', 0)",
            "INSERT INTO KAVRO_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO) VALUES (8, 1, 4202)",
            "INSERT INTO KAVRO_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO) VALUES (8, 1, 4203)",
            "INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (9500, 'ANA', 'ANA')",
            "INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (9500, 'DESPESAS', 'D')",
            "INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (9501, 'RECEITAS', 'R')",
            "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO) VALUES (4202, 'MANUTENCAO', 1, 1, 9500)",
            "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO) VALUES (4203, 'VENDAS', 1, 1, 9501)",
            "INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (91, 'ABATE', 1)",
            "INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (91, 9500)",
            "INSERT INTO KAVRO_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (4202, 1, 91)",
            "INSERT INTO KAVRO_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (31, 'METADES')",
            "INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, PERCENTUAL) VALUES (1, 31, 91, 4202, 50)",
            "INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, PERCENTUAL) VALUES (2, 31, 91, 4202, 50)",
            "INSERT INTO KAVRO_MAN.OBJETO_INDUSTRIA (ID_OBJETO_INDUSTRIA, DESCRICAO) VALUES (604, 'SERRA')",
            "INSERT INTO KAVRO_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, ID_OBJETO_INDUSTRIA, DESCRICAO, DATA_ABERTURA, DATA_ENCERRAMENTO) VALUES (8002, 604, 'REVISAO', '2026-09-01', '2026-09-03')",
            "INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (9502, 1, 4202, 'MANUTENCAO', 1)",
            "INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (70, 1)",
            "INSERT INTO KAVRO_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, CODIGO_FORNECEDOR, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, DESPESA_VALOR) VALUES (7001, 70, 101, 9502, 91, 100)",
            "INSERT INTO KAVRO_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, CODIGO_FORNECEDOR, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, DESPESA_VALOR) VALUES (7002, 70, 101, 9502, 91, 50)",
            "INSERT INTO KAVRO_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, CODIGO_FORNECEDOR, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, DESPESA_VALOR) VALUES (7003, 70, 101, 9502, 91, 20)",
            "UPDATE KAVRO_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = 9502 WHERE CODIGO_EMPENHO = 4202",
        };
        // Run in the order written: the closing UPDATE links account 4202 to 9502 and would touch
        // no row if it came before the insert of 4202.
        for (const char* l : mundo)
            exec(QString::fromUtf8(l));
        // The invoice comes first because its generated key goes into the item's row and into both
        // queries below.
        chaveNota = insereNota({});
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 100, DESCONTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chaveNota));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,"
                            " VALOR_MERCADORIA, VALOR_TOTAL, VALOR_UNITARIO) VALUES (801, %1, 9501, 5, 100, 100, 1)")
                 .arg(chaveNota));
        nota.sql() << QStringLiteral("SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chaveNota);
        nota.open();
        item.sql() << "SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 801";
        // Only the two values and the direct application flag are written back on an update. A
        // test that changes another column, such as the warehouse, changes it in the dataset and
        // not in the table.
        updItem.modifySQL() = QStringList{"UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_MERCADORIA = :VALOR_MERCADORIA, VALOR_TOTAL = :VALOR_TOTAL,",
                                          " APLICACAO_DIRETA = :APLICACAO_DIRETA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"};
        updItem.insertSQL() = QStringList{"INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,",
                                          " CODIGO_ALMOXARIFADO, VALOR_MERCADORIA, VALOR_TOTAL) VALUES (:SEQUENCIAL_ITEM_ENTRADA,",
                                          " :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL, :CODIGO_ALMOXARIFADO, :VALOR_MERCADORIA, :VALOR_TOTAL)"};
        // With cached updates a posted row stays in memory until it is applied through updItem, so
        // reading the table with linhas proves that a save went all the way.
        item.setCachedUpdates(true);
        item.setUpdateObject(&updItem);
        item.open();

        // The context is shared state reached through a function, so it is emptied first;
        // otherwise a rule or dataset pointer set by an earlier test could still be there.
        contextoEditorNota() = {};
        contextoEditorNota().Q_Nota_Entrada = &nota;
        contextoEditorNota().Q_Item_Entrada = &item;
        // Warehouse 5 is the one that gets a name; for any other code the empty name means that
        // the warehouse is not valid.
        contextoEditorNota().ValidaAlmoxarifado = [](double a, double, double) { return a == 5 ? QStringLiteral("CENTRAL") : QString(); };
        regrasPreGravacaoDeTeste();
        form = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Novo>();
        form->ensureCreated();
        form->setMainTable(&item);
        form->editorItens = &gravacoes;
        // The tests begin in the middle of an edit, as a user would; the distribution and its
        // total are then opened for this item, giving 100 still to distribute.
        item.edit();
        form->reabreDistribuicao();
        form->reabreTotalCusto();
    }
    QPushButton* botao(const char* nome) { return form->findChild<QPushButton*>(QString::fromLatin1(nome)); }
    // Answers the detail dialog: fills the row, then saves it through "&Grava".
    void respondeDetalhe(const std::function<void(TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo&)>& preenche)
    {
        // preenche is captured by copy because the handler runs later, when the dialog opens,
        // after this function has returned and its parameter may be gone.
        dialogs->answerDialog<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo>([preenche](TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& d) {
            preenche(d);
            d.B_GravaClick(&d);
            return 1;
        });
    }
};

// The pre-save writes the item to the table but leaves it in edit and skips the item's own checks.
// The mode must last for that one save only, whether it succeeds or is refused.
TEST_P(ItemEditorDistribuicaoDb, PreSaveStoresTheItemWithoutItsOwnHandlerAndARefusalEndsAdd)
{
    item.fieldByName("VALOR_MERCADORIA").setAsFloat(90);
    form->preGravaItem();
    EXPECT_EQ(regrasItem, 1);
    EXPECT_EQ(gravacoes.completas(), 0);
    EXPECT_EQ(gravacoes.modos, std::vector<ModoGravacaoItem>{ModoGravacaoItem::SemChecagens});
    EXPECT_TRUE(item.editing());
    // The 90 is already in the table although the item is still in edit, so rows added next can
    // refer to a stored item.
    EXPECT_EQ(linhas("SELECT VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 801").value(0).toDouble(), 90);
    // the next save is the item's whole save again
    form->PostaRegistro();
    EXPECT_EQ(gravacoes.completas(), 1);

    item.edit();
    // From here the pre-save rules refuse with this text. It must be the one message shown, and
    // the detail dialog must not open.
    recusaItem = QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!");
    dialogs->clear();
    EXPECT_TRUE(aborta([&] { form->b_add_obj_custo_empenhoClick(nullptr); }));
    EXPECT_EQ(dialogs->texts(), QStringList{recusaItem});
    EXPECT_TRUE(dialogs->dialogsRun().empty());
    EXPECT_TRUE(item.editing());
    // recusaItem is still set, yet this save completes: the refusal belongs to the pre-save rules,
    // and being refused has not left the form in the pre-save mode.
    form->PostaRegistro();
    EXPECT_EQ(gravacoes.completas(), 2);
}

// Follows the balance down: 100 is proposed and 60 kept, then 40 is proposed and accepted, and
// with 0 left a third add is refused before any dialog.
TEST_P(ItemEditorDistribuicaoDb, AddProposesTheBalanceLocksTheMaterialAndDeleteFreesIt)
{
    respondeDetalhe([](TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& d) {
        EXPECT_DOUBLE_EQ(d.MainTable->fieldByName("VALOR").asFloat(), 100);
        d.MainTable->fieldByName("VALOR").setAsFloat(60);
        d.MainTable->fieldByName("CODIGO_EMPENHO").setAsFloat(4202);
    });
    form->b_add_obj_custo_empenhoClick(nullptr);
    ASSERT_EQ(form->Q_Objeto_Custo_Empenho_.recordCount(), 1);
    EXPECT_EQ(linhas("SELECT VALOR || '/' || SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").size(), 1);
    EXPECT_FALSE(form->DBEdit1->isEnabled());
    EXPECT_DOUBLE_EQ(form->Q_Total_Custo.fieldByName("A_DISTRIBUIR").asFloat(), 40);
    // VALOR is left as proposed here, so the second row takes the whole 40 and uses up the
    // balance.
    respondeDetalhe([](TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& d) {
        EXPECT_DOUBLE_EQ(d.MainTable->fieldByName("VALOR").asFloat(), 40);
        d.MainTable->fieldByName("CODIGO_EMPENHO").setAsFloat(4202);
    });
    form->b_add_obj_custo_empenhoClick(nullptr);
    dialogs->clear();
    EXPECT_TRUE(aborta([&] { form->b_add_obj_custo_empenhoClick(nullptr); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"Não há mais Saldo a ser Distribuído!!!"});
    // deleting both rows frees the material again
    for (int i = 0; i < 2; ++i) {
        // Each delete asks its own question and removes one row, so a Yes is queued on every turn.
        dialogs->answer(ui::Button::Yes);
        form->b_exc_obj_custo_empenhoClick(nullptr);
    }
    EXPECT_TRUE(form->Q_Objeto_Custo_Empenho_.isEmpty());
    EXPECT_TRUE(form->DBEdit1->isEnabled());
}

// Warehouse 6 gets no name from the context's check, so the add aborts and clears the flag in both
// the check box and the record. The rule count of 0 shows that this happens before the pre-save
// rules are reached.
TEST_P(ItemEditorDistribuicaoDb, AnInvalidWarehouseUnticksDirectApplication)
{
    item.fieldByName("CODIGO_ALMOXARIFADO").setAsFloat(6);
    item.fieldByName("APLICACAO_DIRETA").setAsFloat(1);
    form->cbTipoAplicacao->setChecked(true);
    EXPECT_TRUE(aborta([&] { form->b_add_obj_custo_empenhoClick(nullptr); }));
    EXPECT_FALSE(form->cbTipoAplicacao->isChecked());
    EXPECT_DOUBLE_EQ(item.fieldByName("APLICACAO_DIRETA").asFloat(), 0);
    EXPECT_EQ(regrasItem, 0);
}

TEST_P(ItemEditorDistribuicaoDb, AllocationTableYesWritesTheBalanceNoNothing)
{
    form->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(QStringLiteral("31"));
    // Leaving the field looks up the table's description, which the question below then quotes.
    form->Edit2Exit(nullptr);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label29"))->text(), QStringLiteral("METADES"));
    dialogs->answer(ui::Button::No);
    form->SpeedButton2Click(nullptr);
    EXPECT_EQ(dialogs->texts(), QStringList{"Deseja incluir a Distribuição Financeira com base na Tabela METADES?"});
    EXPECT_TRUE(form->Q_Objeto_Custo_Empenho_.isEmpty());
    dialogs->answer(ui::Button::Yes);
    form->SpeedButton2Click(nullptr);
    // Two rows of 50 percent over a balance of 100 give 50 and 50; the sum is read from the
    // database to show that the rows were stored and nothing was lost in the split.
    ASSERT_EQ(form->Q_Objeto_Custo_Empenho_.recordCount(), 2);
    EXPECT_EQ(linhas("SELECT SUM(VALOR) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").value(0).toDouble(), 100);
    EXPECT_TRUE(item.editing());
}

TEST_P(ItemEditorDistribuicaoDb, TripExpensesTickedOnTheFormBecomeTheItemsRows)
{
    if (QWidget* d = form->findChild<QWidget*>(QStringLiteral("btnDespesa")))
        d->setEnabled(true);
    dialogs->answerDialog<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo>([](TF_Nota_Entrada_Detalhe_Item_Despesa_Novo& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Distribuição Financiera de Despesa"));
        EXPECT_EQ(f.ComboCampo->currentText(), QStringLiteral("Cód. Veiculo"));
        EXPECT_EQ(f.Q_ViagemDespesa.recordCount(), 3);
        // a search on the account's description keeps all three, then the expense value
        f.ComboCampo->setCurrentIndex(8);
        f.ComboBox2->setCurrentText(QStringLiteral(">="));
        f.edPesquisa->setText(QStringLiteral("50"));
        f.btnLocalizarClick(&f);
        EXPECT_EQ(f.Q_ViagemDespesa.recordCount(), 2);
        // Nothing is ticked yet, so inverting ticks both rows found, and the total becomes 100 +
        // 50 = 150.
        f.btnInverterTodosImportarClick(&f);
        EXPECT_EQ(f.lblTotal->text(), QStringLiteral("00.000.150,00"));
        f.btnGravarClick(&f);
        return 1;
    });
    try {
        form->btnDespesaClick(nullptr);
    } catch (...) {
        // An abort carries no text of its own here, so the messages shown so far are added to the
        // failure before the exception goes on.
        ADD_FAILURE() << dialogs->texts().join(u'|').toStdString();
        throw;
    }
    EXPECT_EQ(form->Q_Objeto_Custo_Empenho_.recordCount(), 2);
    // Both imported expenses now point to their distribution row, while the expense of 20 stays
    // unlinked.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIS.CTE_VIAGEM_DESPESA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA IS NOT NULL"), QStringList{"2"});
    // The item is pre-saved once for the whole import, not once for each expense.
    EXPECT_EQ(regrasItem, 1);
    // a row made from an expense keeps its destination and amount in the detail dialog
    bool travada = false;
    dialogs->answerDialog<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo>([&travada](TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& d) {
        travada = !d.DBEdit2->isEnabled() && !d.DBEdit3->isEnabled() && !d.b_empenho->isEnabled() && !d.DBEdit1->isEnabled();
        return 0;
    });
    form->b_modify_obj_custo_empenhoClick(nullptr);
    EXPECT_TRUE(travada);
}

TEST_P(ItemEditorDistribuicaoDb, DetailDialogTypedAccountOfDirectApplicationAndAClosedOrder)
{
    // There is no WHERE, so the settings hold for whichever category the invoice has; they must be
    // in place before the dialog opens.
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_EQUIPAMENTO_ITEM = 1, EXIGE_OS_MNT_APLICACAO_DIRETA = 1,"
         " TIPO_OS_APLICACAO_DIRETA = 'M'");
    item.fieldByName("APLICACAO_DIRETA").setAsFloat(1);
    dialogs->answerDialog<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo>([this](TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& d) {
        EXPECT_TRUE(d.DBEdit4->isVisibleTo(&d));
        EXPECT_TRUE(d.grpManutencaoIndustrial->isVisibleTo(&d));
        EXPECT_FALSE(d.gpOrdemServicoFrotas->isVisibleTo(&d));
        EXPECT_EQ(d.GroupBox1->height(), 110);
        EXPECT_EQ(d.modoConta(), ModoContaItem::AplicacaoDireta);
        // Account 4203 is allowed to the material's group but is refused for direct application,
        // with the message of that mode. 4202 passes the same exit and brings its description.
        d.MainTable->fieldByName("CODIGO_EMPENHO").setAsFloat(4203);
        dialogs->clear();
        EXPECT_TRUE(aborta([&] { d.DBEdit2Exit(&d); }));
        EXPECT_EQ(dialogs->texts(), QStringList{mensagemContaItem(ModoContaItem::AplicacaoDireta)});
        d.MainTable->fieldByName("CODIGO_EMPENHO").setAsFloat(4202);
        d.DBEdit2Exit(&d);
        EXPECT_EQ(d.MainTable->fieldByName("DESCRICAO_EMPENHO").asString(), QStringLiteral("MANUTENCAO"));
        // Order 8002 was closed on 2026-09-03, so leaving the field empties it instead of keeping
        // the number.
        d.MainTable->fieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").setAsFloat(8002);
        d.DBEditNROSExit(&d);
        EXPECT_TRUE(d.MainTable->fieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").isNull());
        return 0;
    });
    form->b_add_obj_custo_empenhoClick(nullptr);
    // The expectations above live inside the handler and would be silently skipped if the dialog
    // did not open, so its run is checked here.
    EXPECT_EQ(dialogs->dialogsRun().size(), 1u);
}

TEST_P(ItemEditorDistribuicaoDb, ChangingTheLowerPageStoresAnItemBeingInserted)
{
    // Drops the edit begun in SetUp, then starts a new item 802, which is stored through the
    // insert statement.
    item.cancel();
    item.append();
    for (const auto& [c, v] : {std::pair{"SEQUENCIAL_ITEM_ENTRADA", 802.0}, std::pair{"SEQUENCIAL_NOTA_ENTRADA", double(chaveNota)},
                               std::pair{"CODIGO_MATERIAL", 9501.0}, std::pair{"CODIGO_ALMOXARIFADO", 5.0}, std::pair{"VALOR_MERCADORIA", 30.0},
                               std::pair{"VALOR_TOTAL", 30.0}})
        item.fieldByName(QString::fromLatin1(c)).setAsFloat(v);
    // The lower page needs a stored item, so the change of page saves the new one and returns it
    // to edit.
    form->PageControl1Change(nullptr);
    EXPECT_EQ(linhas("SELECT VALOR_TOTAL FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 802").value(0).toDouble(), 30);
    EXPECT_EQ(item.state(), db::DatasetState::Edit);
    EXPECT_EQ(form->Q_LoteValidade.property("Tag").toInt(), 1);
    // the item's own save rules ran: this is the item's save, not the pre-save
    EXPECT_EQ(gravacoes.completas(), 1);
    EXPECT_EQ(regrasItem, 0);
    // an item already stored is not saved again
    form->PageControl1Change(nullptr);
    EXPECT_EQ(gravacoes.completas(), 1);
}

// TEST_P only defines the tests; this line is what instantiates them, so without it none of them
// would run on a database.
KAVRO_DB_TEST_SUITE(ItemEditorDistribuicaoDb);

} // namespace
