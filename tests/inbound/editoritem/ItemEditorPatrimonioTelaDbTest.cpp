// The screen of the item editor's "Patrimônio" on both databases: the depreciation base against its
// pairs, "Gerar CIAP" for "A" and "T" with the base, count and original exits, unticking, the
// location rows by cost object with their footer, the searches of "R" and the aggregate, the place
// search narrowed both ways, brand and model.
#include "EditorItemTestSupport.h"

#include "inbound/itens/AbaPatrimonioItem.h"
#include "inbound/itens/BensItemEntrada.h"
#include "platform/db/Field.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// The tests work on item 985 and play the user's part in the searches. A test puts the choice in
// `resposta`, calls a button's handler, and then finds the request in `pedidos` and the outcome in
// the item's fields.
class ItemEditorPatrimonioTelaDb : public kavro::test::EditorItemDbTest {
protected:
    // Requests are kept in the order of the clicks and are not cleared within a test, so an index
    // counts the searches since SetUp.
    QList<PedidoPesquisaItem> pedidos;
    // The value the next search returns. An invalid QVariant means nothing was chosen. It stays
    // until it is changed, so two searches in a row can get the same answer.
    QVariant resposta;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        chaveNota = insereNota({});
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_ENTRADA = '2026-11-20' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chaveNota));
        // Material, asset and cost objects are stored before the item that refers to them.
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9851, 'BALANCA')");
        exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO) VALUES (9860, 860, 1, 'SERRA')");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (85, 'ABATE', 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (86, 'DESOSSA', 1)");
        // Cost object 87 is inactive, which lets a test show that its description is not offered.
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (87, 'VELHO', 0)");
        // A unit value of 1000 less a CIAP base of 120 gives the depreciation base of 880 expected
        // below. The quantity and its conversion are both 1, so the purchase quantity is 1 as
        // well.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
                            " QUANTIDADE_CONVERSAO, VALOR_UNITARIO_ITEM, VALOR_UNITARIO, VALOR_BASE_CIAP_BEM, GERAR_CIAP_BEM, DESCRICAO_BEM)"
                            " VALUES (985, %1, 9851, 1, 1, 1000, 1000, 120, 1, 'BALANCA')")
                 .arg(chaveNota));
        // The joined codes and descriptions must be in the select because the form's handlers
        // write to those fields. The update names just four CIAP columns, so other fields changed
        // by a test are checked in the dataset and not in the table.
        abreEditorItem({"SELECT IE.*, M.CODIGO_MARCA_BEM, M.DESCRICAO DESC_MARCA_BEM, MO.CODIGO_MODELO_BEM, MO.DESCRICAO DESC_MODELO_BEM,",
                        "       L.DESCRICAO DESC_LOCAL, O.DESCRICAO DESC_OBJETO_CUSTO, E.CODIGO_BEM, A.CODIGO_BEM CODIGO_AGREGADO,",
                        "       A.DESCRICAO DESC_AGREGADO FROM KAVRO_MAT.ITEM_ENTRADA IE",
                        "  LEFT JOIN KAVRO_FIS.MARCA_BEM M ON M.ID_MARCA_BEM = IE.ID_MARCA_BEM",
                        "  LEFT JOIN KAVRO_FIS.MODELO_BEM MO ON MO.ID_MODELO_BEM = IE.ID_MODELO_BEM",
                        "  LEFT JOIN KAVRO_FIS.LOCAL L ON L.ID_LOCAL = IE.ID_LOCAL_BEM",
                        "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = IE.CODIGO_OBJETO_CUSTO_BEM",
                        "  LEFT JOIN KAVRO_FIS.BEM E ON E.ID_BEM = IE.ID_BEM",
                        "  LEFT JOIN KAVRO_FIS.BEM A ON A.ID_BEM = IE.ID_AGREGADO WHERE IE.SEQUENCIAL_ITEM_ENTRADA = 985"},
                       {"UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_BASE_CIAP_BEM = :VALOR_BASE_CIAP_BEM, GERAR_CIAP_BEM = :GERAR_CIAP_BEM,",
                        " NUMERO_PARCELA_CIAP_BEM = :NUMERO_PARCELA_CIAP_BEM, VALOR_ORIGINAL_CIAP_BEM = :VALOR_ORIGINAL_CIAP_BEM",
                        " WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"});
        contextoEditorNota().BeforePostItemEntrada = [] { return std::optional<RecusaItem>(); };
        form->controle_patrimonial = 1;
        form->vOperacaoControlePatrimonial = QStringLiteral("A");
        form->validaBaseCiap = true;
        // This replaces the search window. The request is stored before the answer goes back, so a
        // test can examine it even when nothing was chosen.
        form->pesquisaItem = [this](const PedidoPesquisaItem& p) {
            pedidos << p;
            return resposta;
        };
    }

    // The cast gives null if the control is missing or is not a button, and the callers use the
    // result without checking it.
    QAbstractButton* caixaCiap() { return qobject_cast<QAbstractButton*>(form->controle(QStringLiteral("chkGerarCiap"))); }
    // isHidden() is used because isVisible() is also false while a parent window or tab page is
    // not shown. Only the control's own hidden state matters here.
    bool visivel(const char* nome) { return !form->controle(QString::fromLatin1(nome))->isHidden(); }
    // The codes a search's statement lists, bound as the screen binds it.
    QStringList listados(const PedidoPesquisaItem& p, int coluna)
    {
        // The request is run on a query of its own, so the form's datasets are left as they are.
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << p.sql;
        // The binding function is optional: a statement without parameters comes without one.
        if (p.vincula)
            p.vincula(q);
        q.open();
        QStringList r;
        // The column of a request counts from 1 and the query's fields from 0, so column 2 is
        // field 1.
        for (q.first(); !q.eof(); q.next())
            r << q.field(coluna - 1).asString();
        // The codes are sorted as text, so the expected lists do not depend on the order of the
        // statement.
        r.sort();
        return r;
    }
    double parcelasGravadas()
    {
        // The count is taken from the table, so it shows what is stored even while the form's
        // instalment dataset is closed or out of date.
        return linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 985").value(0).toDouble();
    }
};

TEST_P(ItemEditorPatrimonioTelaDb, TheDepreciationBaseFollowsItsPairs)
{
    // One case: the base already in the item, the pairs of old and new values, and the base
    // expected afterwards.
    struct Caso {
        const char* nome;
        QVariant baseAtual;
        ParesBaseDepreciacao pares;
        double esperado;
    };
    // The values stand in pairs, old then new: unit value, quantity, CIAP base and average cost.
    // Equal pairs mean that nothing changed.
    ParesBaseDepreciacao iguais{100, 100, 2, 2, 120, 120, 1000, 1000};
    ParesBaseDepreciacao unitario = iguais, quantidade = iguais, ciap = iguais, custo = iguais;
    // Each variant changes one new value, so every pair is shown to trigger the calculation by
    // itself.
    unitario.unitarioNovo = 110;
    quantidade.quantidadeNova = 3;
    ciap.baseCiapNova = 130;
    custo.custoNovo = 990;
    // The pairs only decide whether to calculate; the amounts come from the item. That is why a
    // new CIAP base of 130 in a pair still gives 1000 - 120 = 880. A base that is empty or 0 is
    // always calculated, while an existing 500 stays as long as the pairs are equal.
    const std::vector<Caso> casos{{"no base yet", QVariant(), iguais, 880},
                                  {"a base of 0", 0.0, iguais, 880},
                                  {"a base, nothing changed", 500.0, iguais, 500},
                                  {"unit value changed", 500.0, unitario, 880},
                                  {"quantity changed", 500.0, quantidade, 880},
                                  {"CIAP base changed", 500.0, ciap, 880},
                                  {"average cost changed", 500.0, custo, 880}};
    for (const Caso& c : casos) {
        // The base is set anew for each case, because the case before may have left 880 in it.
        item.fieldByName("VALOR_BASE_DEPRECIACAO_BEM").setValue(c.baseAtual);
        aplicaBaseDepreciacaoBem(item, c.pares);
        EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_BASE_DEPRECIACAO_BEM").asFloat(), c.esperado) << c.nome;
    }
    // through the editor: the CIAP base pair of its own exit, nothing when assets are not controlled
    item.fieldByName("VALOR_BASE_DEPRECIACAO_BEM").setAsFloat(500);
    // Enter must run before the value is typed, since it takes the old base of 120 that the exit
    // compares with 200. The pair differs, so the 500 is replaced by 1000 - 200 = 800.
    form->DBValorCreditoEnter(nullptr);
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(200);
    form->DBValorCreditoExit(nullptr);
    EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_BASE_DEPRECIACAO_BEM").asFloat(), 800);
    form->controle_patrimonial = 0;
    // An empty base would normally be calculated, so its staying null shows that the switch alone
    // prevents it.
    item.fieldByName("VALOR_BASE_DEPRECIACAO_BEM").setValue(QVariant());
    form->Base_Depreciacao_Bem();
    EXPECT_TRUE(item.fieldByName("VALOR_BASE_DEPRECIACAO_BEM").isNull());
}

TEST_P(ItemEditorPatrimonioTelaDb, OperationAFixesTheCountAt48AndTheOriginalAtTheBase)
{
    // setChecked does not emit clicked(), so the click handler is called by hand after the state
    // is set.
    caixaCiap()->setChecked(true);
    form->cbGerarCIAPClick(nullptr);
    // Operation "A" leaves the user no choice of count, so the controls for count, instalment
    // value and original value are hidden and the value column is locked.
    EXPECT_DOUBLE_EQ(item.fieldByName("NUMERO_PARCELA_CIAP_BEM").asFloat(), 48);
    EXPECT_TRUE(visivel("DBValorCredito"));
    EXPECT_TRUE(visivel("bGerarParcelas"));
    EXPECT_FALSE(visivel("cbNumeroParcela"));
    EXPECT_FALSE(visivel("edtValorParcela"));
    EXPECT_FALSE(visivel("dbeValorOriginalCiap"));
    EXPECT_FALSE(form->colunaValorCiapEditavel());
    EXPECT_TRUE(form->Q_CiapBem.active());
    form->DBValorCreditoEnter(nullptr);
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(240);
    form->DBValorCreditoExit(nullptr);
    // The original value follows the base on exit, since its own edit is hidden for this
    // operation.
    EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_ORIGINAL_CIAP_BEM").asFloat(), 240);
    // The 240 is divided over 48 instalments of 5, so the sum agrees with the base.
    form->bGerarParcelasClick(nullptr);
    EXPECT_EQ(form->Q_CiapBem.recordCount(), 48);
    EXPECT_TRUE(form->validaSomaParcelaCIAPBem());
    // a base of 0 clears the count
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(0);
    form->DBValorCreditoExit(nullptr);
    // Without a base there is nothing to divide, so the count becomes null and not 0.
    EXPECT_TRUE(item.fieldByName("NUMERO_PARCELA_CIAP_BEM").isNull());
}

TEST_P(ItemEditorPatrimonioTelaDb, OperationTTypesItsCountOriginalAndValues)
{
    form->vOperacaoControlePatrimonial = QStringLiteral("T");
    caixaCiap()->setChecked(true);
    form->cbGerarCIAPClick(nullptr);
    // Unlike "A", operation "T" leaves the count empty for the user to choose.
    EXPECT_TRUE(item.fieldByName("NUMERO_PARCELA_CIAP_BEM").isNull());
    EXPECT_TRUE(visivel("cbNumeroParcela"));
    EXPECT_TRUE(visivel("edtValorParcela"));
    EXPECT_TRUE(visivel("dbeValorOriginalCiap"));
    EXPECT_TRUE(form->colunaValorCiapEditavel());
    form->DBValorCreditoEnter(nullptr);
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(360);
    form->DBValorCreditoExit(nullptr);
    EXPECT_DOUBLE_EQ(item.fieldByName("NUMERO_PARCELA_CIAP_BEM").asFloat(), 48);   // a base without count
    EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_ORIGINAL_CIAP_BEM").asFloat(), 360);
    // The change handler works out the value of one instalment, 360 / 36 = 10. The original value
    // is dealt with later, when the field is left.
    item.fieldByName("NUMERO_PARCELA_CIAP_BEM").setAsFloat(36);
    form->cbNumeroParcelaChange(nullptr);
    EXPECT_DOUBLE_EQ(form->valorParcelaCiap, 10);
    form->cbNumeroParcelaExit(nullptr);
    EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_ORIGINAL_CIAP_BEM").asFloat(), 0);   // to be typed
    EXPECT_TRUE(form->controle(QStringLiteral("dbeValorOriginalCiap"))->isEnabled());
    // The original may be higher than the base. The 36 instalments of 10 add up to the credit of
    // 360, and the check compares with that and not with the 400.
    item.fieldByName("VALOR_ORIGINAL_CIAP_BEM").setAsFloat(400);
    form->bGerarParcelasClick(nullptr);
    ASSERT_EQ(form->Q_CiapBem.recordCount(), 36);
    EXPECT_TRUE(form->validaSomaParcelaCIAPBem());
    // one instalment edited: stored at once; off in the fourth decimal, the save is stopped
    form->Q_CiapBem.moveTo(6);
    form->Q_CiapBem.edit();
    form->Q_CiapBem.fieldByName("VALOR").setAsFloat(10.0001);
    // The post writes the instalment straight to the table, before the item is saved.
    form->Q_CiapBem.post();
    EXPECT_EQ(linhas("SELECT VALOR FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 985 AND NUMERO_PARCELA = 7").value(0).toDouble(),
              10.0001);
    dialogs->clear();
    EXPECT_FALSE(form->validaSomaParcelaCIAPBem());
    // The sum is 360.0001, so the message shows the same 360,00 twice: the amounts are printed
    // with two decimals but compared more finely.
    EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("A Soma das parcelas do CIAP (R$ 360,00) não confere com o valor do Crédito (R$ 360,00)")));
    // a count of 48 again locks the original at the base
    item.fieldByName("NUMERO_PARCELA_CIAP_BEM").setAsFloat(48);
    form->cbNumeroParcelaExit(nullptr);
    // The 400 typed before is dropped: with 48 instalments the original is the base again and its
    // edit is closed.
    EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_ORIGINAL_CIAP_BEM").asFloat(), 360);
    EXPECT_FALSE(form->controle(QStringLiteral("dbeValorOriginalCiap"))->isEnabled());
}

TEST_P(ItemEditorPatrimonioTelaDb, UntickingDeletesTheInstalmentsAtOnceButNotDuringTheSetUp)
{
    // The stored item has a base of 120 but no count, and generating needs both.
    item.fieldByName("NUMERO_PARCELA_CIAP_BEM").setAsFloat(48);
    form->bGerarParcelasClick(nullptr);
    ASSERT_EQ(parcelasGravadas(), 48);
    // the show's set-up (Tag 0) with the box off clears nothing
    caixaCiap()->setChecked(false);
    // The handler tells the form's own set-up from a user's click by this property. With 0 it must
    // not clear anything, or merely opening an item with the box off would delete its instalments.
    caixaCiap()->setProperty("Tag", 0);
    form->cbGerarCIAPClick(nullptr);
    EXPECT_EQ(parcelasGravadas(), 48);
    EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_BASE_CIAP_BEM").asFloat(), 120);
    // the user's untick: values cleared, the item saved, the instalments gone even if the edit is cancelled
    caixaCiap()->setProperty("Tag", 1);
    form->cbGerarCIAPClick(nullptr);
    EXPECT_EQ(parcelasGravadas(), 0);
    // The box's new state is read from the table, which shows that the untick saved the item
    // without a separate save.
    EXPECT_EQ(linhas("SELECT GERAR_CIAP_BEM FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 985"), QStringList{"0"});
    EXPECT_DOUBLE_EQ(item.fieldByName("VALOR_BASE_CIAP_BEM").asFloat(), 0);
    // The instalment dataset is closed and the CIAP group disabled, so no deleted row can still be
    // edited on the screen.
    EXPECT_FALSE(form->Q_CiapBem.active());
    EXPECT_FALSE(form->controle(QStringLiteral("cxgCiap"))->isEnabled());
    item.cancel();
    EXPECT_EQ(parcelasGravadas(), 0);
}

TEST_P(ItemEditorPatrimonioTelaDb, LocationRowsStoredAsEditedWithTheirFooter)
{
    // The click starts an insert with the row's id and its item already filled in, leaving the
    // cost object and quantity to the user.
    form->b_AdicionaHistoricoClick(nullptr);
    db::Query& locais = form->Q_Localizacao_Bem;
    ASSERT_EQ(locais.state(), db::DatasetState::Insert);
    EXPECT_FALSE(locais.fieldByName("ID_LOCALIZACAO_BEM").isNull());
    EXPECT_EQ(locais.fieldByName("SEQUENCIAL_ITEM_ENTRADA").asFloat(), 985);
    // the cell's search gives the code, the code the active cost object's description
    resposta = 85;
    form->objetoCustoLocalizacaoPesquisa();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].sql.contains(QStringLiteral("O.ATIVO = 1")));
    EXPECT_EQ(pedidos[0].coluna, 2);
    EXPECT_EQ(locais.fieldByName("DESCRICAO").asString(), QStringLiteral("ABATE"));
    // No handler is called here. Setting the code is enough to look up the description, and a code
    // without an active cost object clears the old one.
    locais.fieldByName("CODIGO_OBJETO_CUSTO").setAsFloat(87);   // inactive: no description
    EXPECT_TRUE(locais.fieldByName("DESCRICAO").isNull());
    locais.fieldByName("CODIGO_OBJETO_CUSTO").setAsFloat(86);
    EXPECT_EQ(locais.fieldByName("DESCRICAO").asString(), QStringLiteral("DESOSSA"));
    // A sum of 1 equals the purchase quantity, which is still allowed, so the post gives no
    // message.
    locais.fieldByName("QUANTIDADE").setAsFloat(1);
    dialogs->clear();
    locais.post();
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(linhas("SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 985 AND QUANTIDADE = 1"),
              QStringList{"86"});
    // a second row above the purchase quantity of 1: the footer's message
    form->b_AdicionaHistoricoClick(nullptr);
    locais.fieldByName("CODIGO_OBJETO_CUSTO").setAsFloat(85);
    locais.fieldByName("QUANTIDADE").setAsFloat(1);
    locais.post();
    // The sum is now 1 + 1 = 2 against a purchase quantity of 1. The message only warns: the
    // second row is stored all the same, as the count of 2 below shows.
    EXPECT_EQ(dialogs->texts(), QStringList{"A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! "});
    EXPECT_EQ(form->qtde_objeto.toDouble(), 2);
    // "Exclui": No keeps the row, Yes deletes it at once
    dialogs->clear();
    // The answer has to be set before the click, because the question is asked inside the handler.
    dialogs->answer(ui::Button::No);
    form->b_ExcluiHistoricoClick(nullptr);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 985"), QStringList{"2"});
    EXPECT_EQ(dialogs->texts(), QStringList{"Deseja excluir registro?"});
    dialogs->answer(ui::Button::Yes);
    form->b_ExcluiHistoricoClick(nullptr);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 985"), QStringList{"1"});
    // The footer's sum follows the deletion, from 2 back to 1.
    EXPECT_EQ(form->qtde_objeto.toDouble(), 1);
}

TEST_P(ItemEditorPatrimonioTelaDb, SearchesOfOperationRAndTheAggregate)
{
    form->vOperacaoControlePatrimonial = QStringLiteral("R");
    // This asset would match the search but for its write-off date.
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO, DATA_BAIXA) VALUES (9861, 861, 1, 'BAIXADO', '2025-01-10')");
    resposta = 860;
    form->SpeedButton8Click(nullptr);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].coluna, 2);
    EXPECT_EQ(listados(pedidos[0], 2), QStringList{"860"});   // written-off assets not offered
    // The search returns the code 860; the id 9860 and the description come from a lookup by that
    // code.
    EXPECT_EQ(item.fieldByName("ID_BEM").asFloat(), 9860);
    EXPECT_EQ(item.fieldByName("DESCRICAO_BEM").asString(), QStringLiteral("SERRA"));
    // `resposta` is still 860, so the aggregate's search picks the same asset but fills its own
    // pair of fields.
    form->SpeedButton9Click(nullptr);
    EXPECT_EQ(item.fieldByName("ID_AGREGADO").asFloat(), 9860);
    EXPECT_EQ(item.fieldByName("DESC_AGREGADO").asString(), QStringLiteral("SERRA"));
    // the asset's id by company and code, 0 when the company has none
    const db::Database base = db::Database::named(QStringLiteral("Data_Base"));
    EXPECT_EQ(buscaIdBem(base, 1, 860), 9860);
    EXPECT_EQ(buscaIdBem(base, 2, 860), 0);
    // nothing chosen changes nothing
    resposta = QVariant();
    // The code is emptied so that a lookup run by mistake would show: leaving the field with no
    // code clears the aggregate's id. As nothing was chosen, the id must stay at 9860.
    item.fieldByName("CODIGO_AGREGADO").setValue(QVariant());
    form->SpeedButton9Click(nullptr);
    EXPECT_EQ(item.fieldByName("ID_AGREGADO").asFloat(), 9860);
}

TEST_P(ItemEditorPatrimonioTelaDb, ThePlaceSearchNarrowedByTheGeneralCostObjectOrTheLocationRows)
{
    // One place belongs to cost object 85, one to 86 and one to none. The place without a cost
    // object is expected in both narrowed lists.
    exec("INSERT INTO KAVRO_FIS.LOCAL (ID_LOCAL, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (1, 'SALA ABATE', 85)");
    exec("INSERT INTO KAVRO_FIS.LOCAL (ID_LOCAL, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (2, 'PATIO', NULL)");
    exec("INSERT INTO KAVRO_FIS.LOCAL (ID_LOCAL, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (3, 'SALA DESOSSA', 86)");
    exec("INSERT INTO KAVRO_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) VALUES (1, 985, 85, 1)");
    QWidget* objetoGeral = form->controle(QStringLiteral("DBEditObjetoCustoBem"));
    ASSERT_TRUE(objetoGeral);
    // "R": the general cost object's edit is open
    objetoGeral->setEnabled(true);
    resposta = 86;
    form->SpeedButton7Click(nullptr);
    EXPECT_EQ(item.fieldByName("CODIGO_OBJETO_CUSTO_BEM").asFloat(), 86);
    EXPECT_EQ(item.fieldByName("DESC_OBJETO_CUSTO").asString(), QStringLiteral("DESOSSA"));
    resposta = 3;
    form->SpeedButton5Click(nullptr);
    ASSERT_EQ(pedidos.size(), 2);
    // The item's general cost object is 86, which gives place 3 along with place 2, which has
    // none.
    EXPECT_EQ(listados(pedidos[1], 2), (QStringList{"2", "3"}));
    EXPECT_EQ(item.fieldByName("DESC_LOCAL").asString(), QStringLiteral("SALA DESOSSA"));
    // otherwise the cost objects of the stored location rows
    objetoGeral->setEnabled(false);
    resposta = 1;
    form->SpeedButton5Click(nullptr);
    // The item still has 86 as its general cost object, yet the list now follows the stored
    // location row for 85. A disabled edit therefore takes the item's own value out of the filter.
    EXPECT_EQ(listados(pedidos[2], 2), (QStringList{"1", "2"}));
    EXPECT_EQ(item.fieldByName("DESC_LOCAL").asString(), QStringLiteral("SALA ABATE"));
    // the responsible person: the employee's name
    resposta = QStringLiteral("MARIA");
    form->SpeedButton6Click(nullptr);
    EXPECT_EQ(pedidos[3].coluna, 2);
    // The answer is the name itself and is kept as text, with no code to resolve.
    EXPECT_EQ(item.fieldByName("RESPONSAVEL_BEM").asString(), QStringLiteral("MARIA"));
}

TEST_P(ItemEditorPatrimonioTelaDb, BrandAndModelSearchesAndExits)
{
    exec("INSERT INTO KAVRO_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (1, 10, 'WEG')");
    // Both models have code 50 and differ in brand, so only a lookup that includes the brand finds
    // id 5 and not 6.
    exec("INSERT INTO KAVRO_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES (5, 50, 1, 'W22')");
    exec("INSERT INTO KAVRO_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES (6, 50, 2, 'OUTRA')");
    // no brand yet: the model search lists nothing
    resposta = QVariant();
    form->SpeedButton4Click(nullptr);
    ASSERT_EQ(pedidos.size(), 1);
    // The statement is run at this point because the item's brand is still empty; the next click
    // fills it.
    EXPECT_TRUE(listados(pedidos[0], 1).isEmpty());
    resposta = 10;
    form->B_MarcaClick(nullptr);
    // The chosen code 10 is resolved to the brand's id 1, and the model search is narrowed by that
    // brand.
    EXPECT_EQ(item.fieldByName("ID_MARCA_BEM").asFloat(), 1);
    EXPECT_EQ(item.fieldByName("DESC_MARCA_BEM").asString(), QStringLiteral("WEG"));
    resposta = 50;
    form->SpeedButton4Click(nullptr);
    // This is the third request, after the first model search and the brand search. The other
    // brand's model is left out although it has the same code.
    EXPECT_EQ(listados(pedidos[2], 1), QStringList{"50"});
    EXPECT_EQ(item.fieldByName("ID_MODELO_BEM").asFloat(), 5);
    EXPECT_EQ(item.fieldByName("DESC_MODELO_BEM").asString(), QStringLiteral("W22"));
    // an unknown brand empties both
    item.fieldByName("CODIGO_MARCA_BEM").setAsFloat(99);
    form->DBEdit25Exit(nullptr);
    EXPECT_TRUE(item.fieldByName("ID_MARCA_BEM").isNull());
    EXPECT_TRUE(item.fieldByName("DESC_MARCA_BEM").isNull());
}

TEST_P(ItemEditorPatrimonioTelaDb, TheRegistrationPageOpenedWithoutRowsSavesTheItemFirst)
{
    // the unit value still 0: the tab's save stops with the CIAP-versus-unit-value error
    item.fieldByName("VALOR_UNITARIO_ITEM").setAsFloat(0);
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(0);
    // QTabWidget signals a change only when the current page really changes, so the test first
    // moves to another page.
    form->pcPatrimonio->setCurrentWidget(form->pcPatrimonio->findChild<QWidget*>(QStringLiteral("tsCiap")));
    dialogs->clear();
    // The item has no registration rows yet, so opening this page saves the item first, and that
    // save gives the message.
    form->pcPatrimonio->setCurrentWidget(form->pcPatrimonio->findChild<QWidget*>(QStringLiteral("tsSeriePlaca")));   // the page change runs
    EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("ATENÇÃO! O valor ICMS unitário do CIAP 0,00")));
    // "CIAP": the value column editable only for "T" on an open invoice
    form->pcPatrimonio->setCurrentWidget(form->pcPatrimonio->findChild<QWidget*>(QStringLiteral("tsCiap")));
    form->vOperacaoControlePatrimonial = QStringLiteral("T");
    // The page is already the current one and a new operation sends no signal, so the handler is
    // called by hand.
    form->pcPatrimonioChange(nullptr);
    EXPECT_TRUE(form->colunaValorCiapEditavel());
    form->vOperacaoControlePatrimonial = QStringLiteral("A");
    form->pcPatrimonioChange(nullptr);
    EXPECT_FALSE(form->colunaValorCiapEditavel());
}

TEST_P(ItemEditorPatrimonioTelaDb, EnteringTheTabSavesOnlyABlankNewItem)
{
    // This ends the edit of item 985, so the append below starts from a dataset with nothing
    // pending.
    item.cancel();
    // SetUp provides a statement for updates only, and a new item needs one for inserts.
    updItem.insertSQL() = QStringList{"INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL)",
                                      " VALUES (:SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL)"};
    item.append();
    item.fieldByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(986);
    item.fieldByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(chaveNota);
    item.fieldByName("CODIGO_MATERIAL").setAsFloat(9851);
    // The asset's description decides whether the new item counts as blank. With one filled in,
    // entering the tab stores nothing.
    item.fieldByName("DESCRICAO_BEM").setAsString(QStringLiteral("BALANCA NOVA"));
    form->TabSheet1Enter(nullptr);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 986"), QStringList{"0"});
    item.fieldByName("DESCRICAO_BEM").setValue(QVariant());
    form->TabSheet1Enter(nullptr);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 986"), QStringList{"1"});
    // After the insert the record is back in edit, so the user can fill in the tab of an item that
    // now exists in the table.
    EXPECT_EQ(item.state(), db::DatasetState::Edit);
}

KAVRO_DB_TEST_SUITE(ItemEditorPatrimonioTelaDb);

} // namespace
