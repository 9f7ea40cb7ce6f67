// The import's cost distribution over the database: the split of a material's cost from the linked
// orders, the rows by hand with their checks and look-ups, and the builders the save runs (the
// direct-application items, the batch CT-e's row, the freight), which a save run again builds anew.
#include "CadastrosImportacaoTeste.h"
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/DistribuicaoCustoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The first argument is the share, the list holds the amounts it is applied to. The second amount
// is subtracted and the others are added, so the shares of one item together give its cost after
// discount.
TEST(DistribuicaoImportacao, TheValueOfAShareRoundsEachTermHalvesToEven)
{
    EXPECT_DOUBLE_EQ(valorParteRateio(0.6, {1000, 0, 0, 0, 0, 0}), 600.0);
    // 0.6 of 1000 is 600, less 0.6 of 10, which is 6, gives 594. With the 396 of the next line the
    // two shares add up to 990, that is 1000 - 10.
    EXPECT_DOUBLE_EQ(valorParteRateio(0.6, {1000, 10, 0, 0, 0, 0}), 594.0);
    EXPECT_DOUBLE_EQ(valorParteRateio(0.4, {1000, 10, 0, 0, 0, 0}), 396.0);
    // Traced term by term: 25 - 1 + 2.5 + 0.5 + 0.25 + 0.75 = 28.
    EXPECT_DOUBLE_EQ(valorParteRateio(0.25, {100, 4, 10, 2, 1, 3}), 28.0);
}

// SetUp writes the accounts, cost objects and purchase orders and opens an engine's tables. A test
// then adds import items with itemImportacao(), runs a builder or edits rows through
// distribuicao(), and compares the whole table as text with linhas(). The current row of the item
// table matters: new distribution rows take their material, item id and warehouse from it.
class DistribuicaoImportacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // The batch switch is a global, so a test that ended early could leave it on for the next
        // one. It is put back here and in TearDown.
        inbound::vImportacaoMultiCTe = false;
        exec(cadastrosImportacaoTeste().first());
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial', '44555666000270', 'SP')");
        // Makes company 2 a branch of company 1. Company 2 gets no accounts of its own, so an
        // account found while it is the import's company must come from company 1.
        exec("INSERT INTO KAVRO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2)");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (3205, 'Embalagens')");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (3101, 'Manutenção')");
        // The same account has a different description here than in EMPENHO: 3205 is "Embalagens"
        // there and "Conta embalagens" here. The description in a row thus tells which table it
        // was read from: rows built from the orders show the first, accounts chosen by hand the
        // second.
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (1, 1, 3205, 'Conta embalagens')");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (2, 1, 3101, 'Conta manutenção')");
        // Accounts 1150 and 1160 are reached through their ids 3 and 4, which the freight test
        // writes into CONTA_ESTOQUE; the number of the account is not what links them.
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (3, 1, 1150, 'Estoque de insumos')");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (4, 1, 1160, 'Estoque de embalagens')");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (5, 1, 3109, 'Fretes')");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (10, 'Abate')");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (20, 'Desossa')");
        // The two materials share a family but not a group, so the freight test can give them
        // different stock accounts.
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (104, 'Detergente', 1, 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (105, 'Filme', 1, 2)");
        // Order 2024/1: two lines of 104 with requests on two accounts (600 and 400) and a direct line
        // whose cost splits 60/40; order 2024/2 is of another material.
        item(1, 2024, 1, 104, 600, 0);
        item(2, 2024, 1, 104, 400, 0);
        item(3, 2024, 2, 105, 1000, 1);
        // The request on 3205 is written before the one on 3101, while the expected rows begin
        // with 3101. Rows that came out in the order of writing would fail.
        exec("INSERT INTO KAVRO_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_MATERIAL, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO)"
             " VALUES (1, 1, 104, 3205, 10)");
        exec("INSERT INTO KAVRO_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_MATERIAL, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO)"
             " VALUES (2, 2, 104, 3101, 20)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (1, 3, 3101, 20, 400)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (2, 3, 3205, 10, 600)");
        motor_ = std::make_unique<MotorImportacaoXml>(terceiraGeracao());
        // The engine is given the address of tipo_, not its value, so the text may be set
        // afterwards but tipo_ must outlive the engine's use of it.
        motor_->tipoDocumentoXML = &tipo_;
        tipo_ = QStringLiteral("NFe");
        // The in-memory tables have to be open before itemImportacao() loads rows into them or a
        // builder writes to them.
        motor_->tabelas.abreTodas();
        motor_->contexto.CodigoEmpresa = 1;
        // Linked orders are written as year/number, matching ANO_ORDEM_COMPRA and
        // NUMERO_ORDEM_COMPRA of the order lines.
        motor_->itens().Memo_OrdemCompra = QStringList{QStringLiteral("2024/1"), QStringLiteral("2024/2")};
    }
    void TearDown() override
    {
        inbound::vImportacaoMultiCTe = false;
        // The engine goes first, while tipo_, to which it holds a pointer, still exists and before
        // the base class does its own clean-up.
        motor_.reset();
        CoreDbTest::TearDown();
    }

    // The id fills two columns because %1 stands twice in the text and arg replaces both places at
    // once. The value is written with two decimals and a point, as SQL needs it.
    void item(int id, int ano, int numero, int material, double valor, int direta)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
                            " VALOR_TOTAL, APLICACAO_DIRETA) VALUES (%1, %1, %2, %3, %4, %5, %6)")
                 .arg(id)
                 .arg(ano)
                 .arg(numero)
                 .arg(material)
                 .arg(valor, 0, 'f', 2)
                 .arg(direta));
    }

    // An item row of the import, written without the item rules.
    void itemImportacao(int id, const char* material, double valor, double desconto = 0, int aplicacaoDireta = 1)
    {
        // The row is put together in a separate dataset of the same structure and then loaded as a
        // whole, so field changes happen on the copy and not on the engine's own table.
        db::MemDataset origem;
        origem.copyStructure(motor_->tabelas.RxMemoryData);
        origem.open();
        origem.append();
        origem.fieldByName(QStringLiteral("id_item")).setAsInteger(id);
        origem.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QLatin1String(material));
        origem.fieldByName(QStringLiteral("CodigoAlmoxarifado")).setAsFloat(5);
        origem.fieldByName(QStringLiteral("AplicacaoDireta")).setAsInteger(aplicacaoDireta);
        origem.fieldByName(QStringLiteral("ProdutoValor")).setAsFloat(valor);
        // The net value is derived from the other two: 1000 with a discount of 10 gives 990.
        origem.fieldByName(QStringLiteral("ProdutoValorLiquido")).setAsFloat(valor - desconto);
        origem.fieldByName(QStringLiteral("DescontoItem")).setAsFloat(desconto);
        origem.post();
        // Loading adds to the rows already there, so a test can call this once per item.
        motor_->tabelas.RxMemoryData.loadFromDataSet(origem);
        // Leaves the new item as the current one. Tests that add two items and then need the first
        // must move back to it themselves.
        motor_->tabelas.RxMemoryData.last();
    }

    // Both accessors go through motor_ at every call, so they follow it when a test replaces the
    // engine. A reference taken before such a replacement would point into the destroyed one.
    db::MemDataset& tabela() { return motor_->tabelas.RxMDistribuicaoCusto; }
    DistribuicaoCustoImportacao& distribuicao() { return motor_->distribuicao(); }

    // The rows as "ProdutoPara|conta|ContaContabil|objeto|ObjetoCusto|Valor|id_item|almoxarifado", filter off.
    QStringList linhas()
    {
        QStringList out;
        db::Query& d = tabela();
        // The grid's filter hides the rows of other materials. It is lifted for the reading and
        // then put back as it was, so a check of filtered() or recordCount() after linhas() still
        // sees the state the engine left. The cursor is not restored.
        const bool filtrada = d.filtered();
        d.setFiltered(false);
        for (d.first(); !d.eof(); d.next()) {
            const auto f = [&d](const char* c) -> const db::Field& { return d.fieldByName(QLatin1String(c)); };
            // An account that was never set prints as nothing, while an account set to 0 prints as
            // 0. Reading the number alone would make the two look the same.
            out << QStringList{f("ProdutoPara").asString(), f("CodigoContaContabil").isNull() ? QString() : QString::number(f("CodigoContaContabil").asFloat(), 'f', 0),
                               f("ContaContabil").asString(), f("CodigoObjetoCusto").asString(), f("ObjetoCusto").asString(),
                               QString::number(f("Valor").asFloat(), 'f', 2), f("id_item").asString(), QString::number(f("CodigoAlmoxarifado").asFloat(), 'f', 0)}
                       .join(QLatin1Char('|'));
        }
        d.setFiltered(filtrada);
        return out;
    }

    std::unique_ptr<MotorImportacaoXml> motor_;
    QString tipo_;
};

// The shares come from the order lines of the material: 600 and 400 of 1000 are 0.6 and 0.4,
// applied to the import item's own value.
TEST_P(DistribuicaoImportacaoDb, TheLinkedOrdersSplitAMaterialInTheOrderOfAccountAndCostObject)
{
    ui::ScopedScriptedDialogs dialogos;
    itemImportacao(1, "104", 1000);
    distribuicao().geraRateioOrdemCompra(QStringLiteral("104"));
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("104|3101|Manutenção|20|Desossa|400.00|1|5"),
                                     QStringLiteral("104|3205|Embalagens|10|Abate|600.00|1|5")}));
    // A material with rows keeps them.
    distribuicao().geraRateioOrdemCompra(QStringLiteral("104"));
    // A second set of rows would double the cost, so the call must find the existing rows of 104
    // and leave them.
    EXPECT_EQ(linhas().size(), 2);
    EXPECT_TRUE(tabela().filtered());
    // With a discount of 10.00; a direct line splits by its cost split.
    tabela().setFiltered(false);
    tabela().emptyTable();
    // The discount is shared like the value: 400 - 4 = 396 and 600 - 6 = 594, together the 990 of
    // the net value.
    itemImportacao(2, "104", 1000, 10);
    distribuicao().geraRateioOrdemCompra(QStringLiteral("104"));
    itemImportacao(3, "105", 1000);
    distribuicao().geraRateioOrdemCompra(QStringLiteral("105"));
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("104|3101|Manutenção|20|Desossa|396.00|2|5"),
                                     QStringLiteral("104|3205|Embalagens|10|Abate|594.00|2|5"),
                                     QStringLiteral("105|3101|Manutenção|20|Desossa|400.00|3|5"),
                                     QStringLiteral("105|3205|Embalagens|10|Abate|600.00|3|5")}));
    // The grid shows the current item's material, read as a number.
    EXPECT_EQ(tabela().recordCount(), 2);
    EXPECT_EQ(tabela().fieldByName(QStringLiteral("ProdutoPara")).asString(), QStringLiteral("105"));
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
}

// With this generation the cost split of a direct line is not read. A material whose lines have no
// request still gets a row, so that its cost is not lost, but with no account or cost object.
TEST_P(DistribuicaoImportacaoDb, TheSecondGenerationSplitsADirectLineByItsRequestsOnly)
{
    ui::ScopedScriptedDialogs dialogos;
    // The new engine starts with nothing of what SetUp gave the old one: type pointer, open
    // tables, company and linked orders must be given again.
    motor_ = std::make_unique<MotorImportacaoXml>(segundaGeracao());
    motor_->tipoDocumentoXML = &tipo_;
    motor_->tabelas.abreTodas();
    motor_->contexto.CodigoEmpresa = 1;
    motor_->itens().Memo_OrdemCompra = QStringList{QStringLiteral("2024/1"), QStringLiteral("2024/2")};
    // The direct line of 105 has a cost split but no request: one row without account.
    itemImportacao(3, "105", 1000);
    distribuicao().geraRateioOrdemCompra(QStringLiteral("105"));
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("105|||||1000.00|3|5")});
    // The requests of 104 split it as before.
    itemImportacao(1, "104", 1000);
    distribuicao().geraRateioOrdemCompra(QStringLiteral("104"));
    // The row of 105 stands first because its split was made first; ordering by account applies
    // within one material's rows.
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("105|||||1000.00|3|5"), QStringLiteral("104|3101|Manutenção|20|Desossa|400.00|1|5"),
                                     QStringLiteral("104|3205|Embalagens|10|Abate|600.00|1|5")}));
}

TEST_P(DistribuicaoImportacaoDb, TheRowsByHandAndTheirChecks)
{
    ui::ScopedScriptedDialogs dialogos;
    itemImportacao(7, "104", 1000);
    DistribuicaoCustoImportacao& d = distribuicao();
    db::MemDataset& t = tabela();
    // The new row takes material, item id and warehouse from the current item and starts at value
    // 0.00, with the focus on the account as the next thing to fill in.
    d.BIncluirDistribuicaoClick();
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("104|||||0.00|7|5")});
    EXPECT_EQ(d.colunaFocada, QStringLiteral("CodigoContaContabil"));
    // "0" looks nothing up.
    t.edit();
    // Account 0 counts as no account: there is no look-up, no message, and the post below passes
    // although the value is still 0.
    t.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(0);
    t.post();
    EXPECT_TRUE(dialogos.shown().empty());
    // An account with value 0 is refused.
    std::vector<PedidoPesquisaImportacao> pedidos;
    // The search callback captures this variable by reference, so changing it later changes the
    // answer of the next search.
    QVariant resposta = 3205;
    motor_->itens().abrePesquisaDialogo = [&](const PedidoPesquisaImportacao& p) {
        pedidos.push_back(p);
        return resposta;
    };
    // Stores the search's answer in the account field, which triggers the same look-up as typing
    // it. The description therefore comes from CONTA_CONTABIL although the search itself lists
    // EMPENHO.
    d.escolheConta();
    EXPECT_EQ(t.fieldByName(QStringLiteral("ContaContabil")).asString(), QStringLiteral("Conta embalagens"));
    try {
        t.post();
        ADD_FAILURE() << "posted without a value";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("É necessário informar o Valor! "));
    }
    // The refused post left the row in edit mode, so the value can be set without a new edit().
    t.fieldByName(QStringLiteral("Valor")).setAsFloat(250);
    resposta = 20;
    d.escolheObjetoCusto();
    EXPECT_EQ(t.fieldByName(QStringLiteral("ObjetoCusto")).asString(), QStringLiteral("Desossa"));
    t.post();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_TRUE(pedidos[0].sql.contains(QStringLiteral("KAVRO_GER.EMPENHO")));
    EXPECT_TRUE(pedidos[1].sql.contains(QStringLiteral("KAVRO_GER.OBJETO_CUSTO")));
    // An unknown account: the message and a silent abort; raised in the batch.
    t.edit();
    // The exception leaves the assignment itself, before any post. The message box has already
    // told the user, so Abort only stops the action.
    EXPECT_THROW(t.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(9999), Abort);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Conta Contábil não existe!"));
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Informação ::."));
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Information);
    // In a batch nobody is there to close a box, so the same mistake must arrive as an Error and
    // the number of boxes must stay at one.
    inbound::vImportacaoMultiCTe = true;
    EXPECT_THROW(t.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(9998), Error);
    EXPECT_EQ(dialogos.shown().size(), 1u);
    inbound::vImportacaoMultiCTe = false;
    // The account of the company of which the import's company is a branch.
    motor_->contexto.CodigoEmpresa = 2;
    t.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(3101);
    EXPECT_EQ(t.fieldByName(QStringLiteral("ContaContabil")).asString(), QStringLiteral("Conta manutenção"));
    EXPECT_THROW(t.fieldByName(QStringLiteral("CodigoObjetoCusto")).setAsString(QStringLiteral("77")), Error);
    // Drops the unfinished edit, so the deletion that follows works on the posted row.
    t.cancel();
    d.BExcluirDistribuicaoClick();
    EXPECT_TRUE(linhas().isEmpty());
}

// The same mistakes as in the test before, with the other generation's answers: its own caption, a
// dash before the text, and a box even in the batch.
TEST_P(DistribuicaoImportacaoDb, TheSecondGenerationRefusesTheRowsLookUpsInBoxes)
{
    ui::ScopedScriptedDialogs dialogos;
    motor_ = std::make_unique<MotorImportacaoXml>(segundaGeracao());
    motor_->tipoDocumentoXML = &tipo_;
    motor_->tabelas.abreTodas();
    motor_->contexto.CodigoEmpresa = 1;
    itemImportacao(7, "104", 1000);
    distribuicao().BIncluirDistribuicaoClick();
    db::MemDataset& t = tabela();
    t.edit();
    // Counts the boxes before the attempt and asks for exactly one more, so the helper can be
    // called repeatedly without clearing the list. The caption and kind are the same for accounts
    // and cost objects.
    const auto recusa = [&](const char* campo, const QVariant& codigo, const char* texto) {
        SCOPED_TRACE(texto);
        const std::size_t antes = dialogos.shown().size();
        EXPECT_THROW(t.fieldByName(QLatin1String(campo)).setValue(codigo), Abort);
        ASSERT_EQ(dialogos.shown().size(), antes + 1);
        EXPECT_EQ(dialogos.shown().back().text, QString::fromUtf8(texto));
        EXPECT_EQ(dialogos.shown().back().caption, QStringLiteral("Distribuição de Custo"));
        EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Information);
    };
    recusa("CodigoContaContabil", 9999, " - Conta Contábil não existe!");
    // Neither "0" nor the batch is spared.
    recusa("CodigoContaContabil", 0, " - Conta Contábil não existe!");
    inbound::vImportacaoMultiCTe = true;
    recusa("CodigoContaContabil", 9998, " - Conta Contábil não existe!");
    inbound::vImportacaoMultiCTe = false;
    recusa("CodigoObjetoCusto", QStringLiteral("77"), " - Objeto de Custo não existe!");
    // An account without value: the error dialog and the silent stop.
    t.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(3205);
    // The text is the one the third generation raises as an Error. Here it appears in an error box
    // and the post ends with Abort.
    EXPECT_THROW(t.post(), Abort);
    EXPECT_EQ(dialogos.shown().back().text, QStringLiteral("É necessário informar o Valor! "));
    EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Error);
    t.cancel();
}

// Follows one table through repeated saves: built from the requests, run again, replaced by a row
// of the user's, and finally built from direct orders.
TEST_P(DistribuicaoImportacaoDb, TheSaveBuildsTheDirectApplicationItemsOnlyIntoAnEmptyTable)
{
    ui::ScopedScriptedDialogs dialogos;
    itemImportacao(1, "104", 1000);
    // Item 2 is not a direct application. It must get no row, although order 2024/2 has a cost
    // split for its material.
    itemImportacao(2, "105", 500, 0, 0);
    // Other orders: the purchase requests.
    distribuicao().geraRateiosGravacao();
    const QStringList feitas{QStringLiteral("104|3101|Manutenção|20|Desossa|400.00|1|5"), QStringLiteral("104|3205|Embalagens|10|Abate|600.00|1|5")};
    EXPECT_EQ(linhas(), feitas);
    // Run again (after a failed save): the same rows, not a second set.
    distribuicao().geraRateiosGravacao();
    EXPECT_EQ(linhas(), feitas);
    // The user's rows stay, and nothing is added to them.
    tabela().setFiltered(false);
    tabela().emptyTable();
    // itemImportacao() left item 2 as the current one, and the row by hand is meant for item 1.
    motor_->tabelas.RxMemoryData.first();
    distribuicao().BIncluirDistribuicaoClick();
    // One existing row, even at value 0.00, is enough to keep the builder from adding its own.
    distribuicao().geraRateiosGravacao();
    EXPECT_EQ(linhas().size(), 1);
    // Direct orders: the cost splits of the order items.
    tabela().emptyTable();
    // Switches the source from the purchase requests to the cost splits of the order items.
    motor_->estado.ordemCompraDireta = 1;
    // Moves the line that has a cost split to material 104, so that item 1 can find it. Its 400
    // and 600 give the same amounts as the requests did.
    exec("UPDATE KAVRO_MAT.ITEM_COMPRA SET CODIGO_MATERIAL = 104 WHERE SEQUENCIAL_ITEM_COMPRA = 3");
    distribuicao().geraRateioItensAplicacaoDireta();
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("104|3101|Manutenção|20|Desossa|400.00|1|5"),
                                     QStringLiteral("104|3205|Embalagens|10|Abate|600.00|1|5")}));
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(DistribuicaoImportacaoDb, TheBatchCtesRowCarriesTheBatchsAccountAndCostObject)
{
    ui::ScopedScriptedDialogs dialogos;
    // Without linked orders, the rows seen here can't come from an order split.
    motor_->itens().Memo_OrdemCompra.clear();
    // The odd half cent must come out as 100.00 and not as 100.01.
    itemImportacao(1, "104", 100.005, 0, 0);
    ContextoImportacao& c = motor_->contexto;
    c.MultiCte_CONTA = 3101;
    // Differs from the descriptions stored for 3101 in both tables, so the expected row shows that
    // the text is taken from the batch's context.
    c.MultiCte_DESCR_CONTA_CONTABIL_MC = QStringLiteral("Fretes do lote");
    c.MultiCte_OBJETO_CUSTO = 10;
    c.MultiCte_DESCR_OBJETO_CUSTO_MC = QStringLiteral("Abate do lote");
    // The batch switch is still off, so the call does nothing even though account and cost object
    // are filled in.
    distribuicao().geraRateioMultiCte();
    EXPECT_TRUE(linhas().isEmpty());
    inbound::vImportacaoMultiCTe = true;
    // A freight category adds no second row: the batch's row carries the item's whole cost.
    distribuicao().categoriaFrete = CategoriaFreteDistribuicao{1, {}, {}, 0};
    distribuicao().geraRateiosGravacao();
    // The second save replaces the row of the first; adding to it would count the item's cost
    // twice.
    distribuicao().geraRateiosGravacao();
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("104|3101|Fretes do lote|10|Abate do lote|100.00|1|5")});
    // An account unknown to the company stops the batch.
    c.MultiCte_CONTA = 9999;
    // The row of the successful saves is gone as well: it is removed before the new one is built,
    // so an error in between leaves the table empty.
    EXPECT_THROW(distribuicao().geraRateiosGravacao(), Error);
    EXPECT_TRUE(linhas().isEmpty());
}

TEST_P(DistribuicaoImportacaoDb, TheSecondGenerationBuildsOnlyTheDirectApplicationRowsWithoutTheIpi)
{
    ui::ScopedScriptedDialogs dialogos;
    // The list belongs to the engine that is about to be replaced, so it is copied out first.
    const QStringList memo = motor_->itens().Memo_OrdemCompra;
    motor_ = std::make_unique<MotorImportacaoXml>(segundaGeracao());
    motor_->tipoDocumentoXML = &tipo_;
    motor_->tabelas.abreTodas();
    motor_->contexto.CodigoEmpresa = 1;
    motor_->itens().Memo_OrdemCompra = memo;
    itemImportacao(1, "104", 1000);
    db::Query& itens = motor_->tabelas.RxMemoryData;
    itens.edit();
    // An IPI of 100 would make the cost 1100 if it counted. The expected 400 and 600 add up to the
    // 1000 of the item alone.
    itens.fieldByName(QStringLiteral("ValorIPI")).setAsFloat(100);
    itens.post();
    // A batch run of a freight category: neither the batch's row nor a freight row.
    inbound::vImportacaoMultiCTe = true;
    motor_->contexto.MultiCte_CONTA = 3101;
    distribuicao().categoriaFrete = CategoriaFreteDistribuicao{1, 3109, 20, 0};
    distribuicao().geraRateiosGravacao();
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("104|3101|Manutenção|20|Desossa|400.00|1|5"),
                                     QStringLiteral("104|3205|Embalagens|10|Abate|600.00|1|5")}));
}

// The whole import is the freight's cost here: 300 + 200.04 = 500.04. It is written in one row, or
// split by the items of a referenced invoice, and the rows carry the material and id of the first
// item even though they cover both.
TEST_P(DistribuicaoImportacaoDb, TheFreightRows)
{
    ui::ScopedScriptedDialogs dialogos;
    motor_->itens().Memo_OrdemCompra.clear();
    itemImportacao(1, "104", 300, 0, 0);
    itemImportacao(2, "105", 200.04, 0, 0);
    // A referenced inbound invoice of two items in two groups with their stock accounts.
    exec("INSERT INTO KAVRO_MAT.GRUPO_CONTA_CONTABIL (CODIGO_EMPRESA, CODIGO_FAMILIA, CODIGO_GRUPO, CONTA_ESTOQUE) VALUES (1, 1, 1, 3)");
    exec("INSERT INTO KAVRO_MAT.GRUPO_CONTA_CONTABIL (CODIGO_EMPRESA, CODIGO_FAMILIA, CODIGO_GRUPO, CONTA_ESTOQUE) VALUES (1, 1, 2, 4)");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (77, 1, 5001, 1000)");
    // The items are 750 and 250 of the invoice's 1000, so the freight splits into 0.75 and 0.25:
    // 375.03 on 1150 and 125.01 on 1160, which add up to 500.04 again.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR_TOTAL) VALUES (771, 77, 104, 750)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR_TOTAL) VALUES (772, 77, 105, 250)");
    // Leaves exactly one reference in the table, to invoice 77. The cases vary its type alone, and
    // an outbound type gives no rows even though the invoice exists.
    const auto referencia = [this](const char* tipo) {
        db::MemDataset& r = motor_->tabelas.RxMemoryDocRelacionados;
        r.emptyTable();
        r.append();
        r.fieldByName(QStringLiteral("tipo_doc")).setAsString(QString::fromUtf8(tipo));
        r.fieldByName(QStringLiteral("sequencial_nota")).setAsFloat(77);
        r.post();
    };
    // The category's values stand in the order freight switch, account, cost object, and whether
    // the accounts come from the referenced document. The last case must stay last: its UPDATE
    // sets the invoice's total to 0 and nothing restores it.
    const struct {
        const char* nome;
        CategoriaFreteDistribuicao categoria;
        const char* tipoDoc;
        const char* sqlAntes;
        QStringList esperado;
    } casos[] = {
        {"not a freight category", {0, 3109, 20, 0}, "Entrada", "", {}},
        {"the category's account", {1, 3109, 20, 0}, "Entrada", "", {"104|3109|Fretes|20|Desossa|500.04|1|5"}},
        {"no account in the category", {1, {}, {}, 0}, "Entrada", "", {"104|||||500.04|1|5"}},
        {"the referenced invoice's accounts", {1, 3109, 10, 1}, "Entrada", "",
         {"104|1150|Estoque de insumos|10|Abate|375.03|1|5", "104|1160|Estoque de embalagens|10|Abate|125.01|1|5"}},
        {"an outbound reference", {1, 3109, 10, 1}, "Saida", "", {}},
        {"a reference of total 0", {1, 3109, 10, 1}, "Entrada", "UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 0", {}},
    };
    for (const auto& c : casos) {
        // A case starts without rows and without the filter, so what linhas() reads afterwards was
        // written by that case.
        tabela().setFiltered(false);
        tabela().emptyTable();
        referencia(c.tipoDoc);
        if (*c.sqlAntes)
            exec(QLatin1String(c.sqlAntes));
        distribuicao().categoriaFrete = c.categoria;
        distribuicao().geraRateiosGravacao();
        EXPECT_EQ(linhas(), c.esperado) << c.nome;
    }
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
}

// Reads the four switches that the freight test above fills in by hand.
TEST_P(DistribuicaoImportacaoDb, TheFreightSwitchesOfTheCategory)
{
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, FRETE, EMPENHO_FRETE, OBJETO_CUSTO_FRETE,"
         " OBTER_CONTA_DOC_REFERENCIADO) VALUES (4, 'Frete', 1, 3109, 20, 1)");
    const CategoriaFreteDistribuicao c = leCategoriaFreteDistribuicao(4);
    EXPECT_EQ(c.frete, 1);
    // Account and cost object are compared as numbers, so the type in which the database hands
    // them over makes no difference.
    EXPECT_EQ(db::convert::toFloat(c.empenhoFrete), 3109);
    EXPECT_EQ(db::convert::toFloat(c.objetoCustoFrete), 20);
    EXPECT_EQ(c.obterContaDocReferenciado, 1);
    // An unknown category and a null one both read as no freight, the value with which the save
    // writes no freight row.
    EXPECT_EQ(leCategoriaFreteDistribuicao(99).frete, 0);
    EXPECT_EQ(leCategoriaFreteDistribuicao(QVariant()).frete, 0);
}

KAVRO_DB_TEST_SUITE(DistribuicaoImportacaoDb);

} // namespace
} // namespace kavro::test
