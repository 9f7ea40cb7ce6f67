// The financial distribution of an item on both databases: the totals, the save rules in their
// order, the delete with its expense, the allocation table, the trip expenses and the detail
// dialog's account, asset and work-order conditions.
#include "NotaEntradaTestSupport.h"

#include "inbound/custos/ContasCustoNota.h"
#include "inbound/custos/DespesaViagemItem.h"
#include "inbound/custos/DetalheDistribuicaoItem.h"
#include "inbound/custos/DistribuicaoItemEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

#include <functional>

namespace kavro::test {
namespace {

using namespace kavro::inbound;

// The detail dialog as the save rules see it.
class DialogoDistribuicaoFake : public IDialogoDistribuicaoItem {
public:
    // Each flag stands for a visible group of the dialog and thereby switches on the rules of that
    // group. With all three off and plano at 0, the balance rule can be tested alone.
    bool bem = false, frotas = false, manutencao = false;
    int plano = 0;
    // Counts the requests to focus the asset field, so a test can tell that a refusal also moved
    // the focus.
    int focos = 0;
    db::Query conta{QStringLiteral("Data_Base")};
    // Gives the query valid SQL with the three expected columns and no row, so it can be opened
    // before any account has been looked up.
    DialogoDistribuicaoFake() { conta.sql() = QStringList{"SELECT 0 POSSUI_OBJETO_CUSTO, 0 POSSUI_CENTRO_CUSTO, 0 CODIGO_CONTA_CONTABIL FROM DUAL WHERE 1 = 0"}; }
    bool bemVisivel() const override { return bem; }
    bool frotasVisivel() const override { return frotas; }
    bool manutencaoIndustrialVisivel() const override { return manutencao; }
    int plano_contas_unificado() const override { return plano; }
    // Answers from the seeded chart by account number within company 1. For 4202 it gives cost
    // centre 1, ledger id 9502 and two cost objects; for 4204 cost centre 0, id 9504 and none. For
    // 4203 the query stays empty, which the rules report as an invalid account.
    void verifica_conta_contabil(double codigo_empenho) override
    {
        conta.close();
        conta.sql() = QStringList{
            "SELECT NVL(C.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO, C.ID_CONTA_CONTABIL CODIGO_CONTA_CONTABIL,",
            "       (SELECT COUNT(*) FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X WHERE X.ID_CONTA_CONTABIL = C.ID_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO",
            "  FROM KAVRO_FIS.CONTA_CONTABIL C WHERE C.CONTA = :conta AND C.CODIGO_EMPRESA = 1"};
        conta.paramByName("conta").setAsFloat(codigo_empenho);
        conta.open();
    }
    // The reference points into this object, so it is valid as long as the fake lives.
    db::Query& Q_ContaContabil() override { return conta; }
    void focaBem() override { ++focos; }
};

// Fixture with one invoice and a cached query over the distribution rows of its items. Its helpers
// insert by SQL and read back through fresh queries; grava runs the complete save of one new row.
class DistribuicaoItemDb : public NotaEntradaDbTest {
protected:
    int nota = 0;
    // Must outlive the query that points to it, hence the declaration ahead of distrib.
    db::UpdateSQL upd;
    db::Query distrib{QStringLiteral("Data_Base")};

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // The base class may have skipped the test; the inserts below need a working database.
        if (IsSkipped())
            return;
        // Many rules report through a dialog before they abort, so a scripted one has to be in
        // place even when the base class has made none.
        if (!dialogs)
            dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        // Material 9500 is in the fuel group and 9501 in the hardware group. Employee 9500 may use
        // cost object 91 and employee 9501 may use 92, while 93 has no user and belongs to the
        // truck. The rows are shared by the tests, so a changed link here can turn several
        // expectations at once.
        const char* const mundo[] = {
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (9500, 'DIESEL', 7, 1)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO) VALUES (9501, 'PARAFUSO', 8, 1)",
            "INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO, PERMITE_TODAS_CONTAS_CONSUMO, CODIGO_EMPENHO) VALUES (8, 1, 'FERRAGENS', 0, NULL)",
            "INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO, PERMITE_TODAS_CONTAS_CONSUMO, CODIGO_EMPENHO) VALUES (7, 1, 'COMBUSTIVEIS', 0, 4201)",
            "INSERT INTO KAVRO_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO) VALUES (8, 1, 4202)",
            "INSERT INTO KAVRO_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO) VALUES (8, 1, 4203)",
            "INSERT INTO KAVRO_FRO.PARAMETRO_EMPRESA (CODIGO_EMPRESA, CODIGO_GRUPO_COMBUSTIVEL, CODIGO_FAMILIA_COMBUSTIVEL) VALUES (1, 1, 7)",
            "INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (9500, 'ANA', 'ANA')",
            "INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (9501, 'BETO', 'BETO')",
            "INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (9500, 'DESPESAS', 'D')",
            "INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (9501, 'RECEITAS', 'R')",
            // 4201 the fuel group's own, 4202 listed for the hardware group, 4203 listed but of a group
            // of type R, 4204 of no group of the material
            "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO) VALUES (4201, 'COMBUSTIVEL', 1, 1, 9500)",
            "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO) VALUES (4202, 'MANUTENCAO', 1, 1, 9500)",
            "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO) VALUES (4203, 'VENDAS', 1, 1, 9501)",
            "INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO) VALUES (4204, 'ALUGUEL', 1, 1, 9500)",
            "INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (91, 'ABATE', 1)",
            "INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (92, 'DESOSSA', 1)",
            "INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (93, 'FROTA', 1)",
            "INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (91, 9500)",
            "INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (92, 9501)",
            "INSERT INTO KAVRO_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (4202, 1, 91)",
            "INSERT INTO KAVRO_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (4204, 1, 92)",
            // the unified chart: 4202 and 4204 leaves of company 1; 4202 takes cost objects 91 and 93
            "INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (9502, 1, 4202, 'MANUTENCAO', 1)",
            "INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (9504, 1, 4204, 'ALUGUEL', 0)",
            "INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (9509, 2, 4209, 'OUTRA EMPRESA', 0)",
            "INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (9502, 91)",
            "INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (9502, 93)",
            "UPDATE KAVRO_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = 9502 WHERE CODIGO_EMPENHO = 4202",
            "UPDATE KAVRO_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = 9504 WHERE CODIGO_EMPENHO = 4204",
            // assets: a truck of company 1, a written-off one, an inactive truck, a machine of company 3
            "INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (9601, 601, 1, 'CAMINHAO', 93)",
            "INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO, CODIGO_OBJETO_CUSTO, DATA_BAIXA) VALUES (9602, 602, 1, 'BAIXADO', 92, '2026-01-10')",
            "INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO) VALUES (9603, 603, 1, 'PARADO')",
            "INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO) VALUES (9604, 604, 3, 'SERRA GOIAS')",
            "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, ID_BEM, NUMERO_PLACA, ATIVO_INATIVO) VALUES (601, 9601, 'AAA1B23', 'A')",
            "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, ID_BEM, NUMERO_PLACA, ATIVO_INATIVO) VALUES (603, 9603, 'CCC1D23', 'I')",
            "INSERT INTO KAVRO_MAN.OBJETO_INDUSTRIA (ID_OBJETO_INDUSTRIA, ID_BEM, DESCRICAO) VALUES (604, 9604, 'SERRA')",
            "INSERT INTO KAVRO_FRO.ORDEM_SERVICO (NUMERO_ORDEM_SERVICO, CODIGO_EQUIPAMENTO, DATA_ABERTURA) VALUES (7001, 601, '2026-11-03')",
            "INSERT INTO KAVRO_FRO.ORDEM_SERVICO (NUMERO_ORDEM_SERVICO, CODIGO_EQUIPAMENTO, DATA_ABERTURA, DATA_ENCERRAMENTO) VALUES (7002, 601, '2026-10-01', '2026-10-05')",
            "INSERT INTO KAVRO_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, ID_OBJETO_INDUSTRIA, DESCRICAO, DATA_ABERTURA) VALUES (8001, 604, 'TROCA DE LAMINA', '2026-11-10')",
            "INSERT INTO KAVRO_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, ID_OBJETO_INDUSTRIA, DESCRICAO, DATA_ABERTURA, DATA_ENCERRAMENTO) VALUES (8002, 604, 'REVISAO', '2026-09-01', '2026-09-03')",
            "INSERT INTO KAVRO_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (31, 'TRES PARTES')",
            "INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, PERCENTUAL) VALUES (1, 31, 91, 4202, 33.33)",
            "INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, PERCENTUAL) VALUES (2, 31, 93, 4202, 33.33)",
            "INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, PERCENTUAL) VALUES (3, 31, 92, 4204, 33.34)",
        };
        for (const char* l : mundo)
            exec(QString::fromUtf8(l));
        nota = insereNota({});
        // Goods of 200 with no service and no discount are the base on which a header discount is
        // shared later: an item of 100 bears half of it.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 200, VALOR_SERVICO = 0, DESCONTOS = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
        distrib.sql() = DistribuicaoItemSql::objetoCustoEmpenho();
        DistribuicaoItemSql::montaUpdObjetoCustoEmpenho(upd);
        // Appended and deleted rows stay in memory until applyUpdates, which then runs the
        // statements of the update object.
        distrib.setCachedUpdates(true);
        distrib.setUpdateObject(&upd);
    }

    // The goods value goes into both VALOR_MERCADORIA and VALOR_TOTAL, because %5 occurs twice and
    // one arg fills both. The extra text is a SET clause, run as a second statement, for columns
    // that just a few tests need.
    void item(int seq, int material, double mercadoria, const QString& extra = {}, int almoxarifado = 5)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                            " CODIGO_ALMOXARIFADO, VALOR_MERCADORIA, VALOR_TOTAL, VALOR_UNITARIO) VALUES (%1, %2, %3, %4, %5, %5, 7)")
                 .arg(seq)
                 .arg(nota)
                 .arg(material)
                 .arg(almoxarifado)
                 .arg(mercadoria));
        if (!extra.isEmpty())
            exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = %2").arg(extra).arg(seq));
    }
    // Stores a distribution row without a cost object and without reopening distrib. A test that
    // wants to see the row there must call abreLinhas afterwards.
    void linha(int id, int seqItem, int material, double valor, int almoxarifado = 5, int empenho = 4202)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA,"
                            " SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, VALOR) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                 .arg(id)
                 .arg(seqItem)
                 .arg(nota)
                 .arg(material)
                 .arg(almoxarifado)
                 .arg(empenho)
                 .arg(valor));
    }
    // Hands the open query to the caller, who owns it. Cached updates keep edits to it in memory,
    // so a test can imitate an editor in the middle of a change.
    std::unique_ptr<db::Query> abre(const QString& sql)
    {
        auto q = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
        q->setCachedUpdates(true);
        q->sql() << sql;
        q->open();
        return q;
    }
    // Reads the item as it is now; later SQL changes do not show until it is called again.
    std::unique_ptr<db::Query> itemRow(int seq)
    {
        return abre(QStringLiteral("SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(seq));
    }
    std::unique_ptr<db::Query> notaRow()
    {
        return abre(QStringLiteral("SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
    }
    // The rows are found by material, warehouse and invoice and not by the item's key, so items
    // meant to be apart need different warehouses.
    void abreLinhas(int material, int almoxarifado = 5)
    {
        distrib.close();
        distrib.paramByName("MATERIAL").setAsFloat(material);
        distrib.paramByName("ALMOXARIFADO").setAsFloat(almoxarifado);
        distrib.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(nota);
        distrib.open();
    }
    // The save rules over a new row of the item; the text shown, empty when the row passes.
    QString grava(int seqItem, const std::function<void(db::Query&)>& preenche, DialogoDistribuicaoFake& dialogo, double referenciada = 0)
    {
        // Item and invoice are read anew on each call, so a test can change them by SQL between
        // two saves and the rules see it.
        auto it = itemRow(seqItem);
        auto n = notaRow();
        abreLinhas(int(it->fieldByName("CODIGO_MATERIAL").asFloat()), int(it->fieldByName("CODIGO_ALMOXARIFADO").asFloat()));
        distrib.append();
        RegrasDistribuicaoItem regras(distrib, *it, *n);
        // Left unopened on purpose of the call below: without a total the new row gets no balance
        // proposed, and the test sets the value itself.
        db::Query semTotal(QStringLiteral("Data_Base"));
        regras.novaLinha(semTotal);
        // A valid account is preset so that a case fails for the rule it aims at; preenche runs
        // afterwards and may replace it.
        distrib.fieldByName("CODIGO_EMPENHO").setAsFloat(4202);
        preenche(distrib);
        dialogs->clear();
        try {
            regras.antesDeGravar(dialogo, referenciada);
        } catch (const Abort&) {
            // The row is discarded on both ways out, because the rules are the subject here and
            // nothing may reach the table or the next call.
            distrib.cancel();
            // Joining all texts makes a second, unexpected message break the comparison too.
            return dialogs->texts().join(QLatin1Char('|'));
        }
        distrib.cancel();
        return {};
    }
};

// Each case has an edited item of 100 with 30 distributed and a second item of another material,
// also of 100, so 70 is left before discounts and charges.
TEST_P(DistribuicaoItemDb, TotalsOfTheEditedItemWithTheMaterialsDistributedSum)
{
    struct Caso {
        const char* nome;
        const char* cabecalho;   // the invoice's DESCONTOS
        const char* outro;       // the other item's columns
        const char* proprio;     // the edited item's columns
        // Stored in the item's VALOR_DESCONTO_ITEM. Any value but 0 here is expected to keep the
        // header discount from being shared.
        double desconto;         // the editor's VALOR_DESCONTO_ITEM
        double aDistribuir;
    };
    // Sharing the header discount of 10 over goods of 200 costs this item 5, so 100 - 5 - 30 = 65.
    // Charges add up as 100 + 7.5 + 2 - 30 = 79.5. With its own discount of 1 the item still shows
    // 70, so that discount is not taken off here.
    const Caso casos[] = {
        {"nothing", "0", "VALOR_DESCONTO_ITEM = 0", "VALOR_FRETE = 0", 0, 70},
        {"header discount shared by goods", "10", "VALOR_DESCONTO_ITEM = 0", "VALOR_FRETE = 0", 0, 65},
        {"another item's discount stops the share", "10", "VALOR_DESCONTO_ITEM = 2", "VALOR_FRETE = 0", 0, 70},
        {"the editor's own discount stops it", "10", "VALOR_DESCONTO_ITEM = 0", "VALOR_FRETE = 0", 1, 70},
        {"freight and expenses add", "0", "VALOR_DESCONTO_ITEM = 0", "VALOR_FRETE = 7.5, DESPESAS_ACESSORIAS = 2", 0, 79.5},
        {"IPI and ST do not", "0", "VALOR_DESCONTO_ITEM = 0", "VALOR_IPI = 10, VALOR_ICMS_ST = 5", 0, 70},
    };
    db::Query total(QStringLiteral("Data_Base"));
    // The SQL is set up once; each case just binds another item and opens the query again.
    montaTotalCusto(total);
    int seq = 100;
    for (const Caso& c : casos) {
        // Every case starts with empty tables, while seq keeps counting so that no key is used
        // twice.
        exec("DELETE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DESCONTOS = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(QLatin1String(c.cabecalho)).arg(nota));
        item(++seq, 9501, 100, QString::fromLatin1(c.proprio) + QStringLiteral(", VALOR_DESCONTO_ITEM = %1").arg(c.desconto));
        // Kept aside because seq moves on to the other item before the totals are read.
        const int editado = seq;
        item(++seq, 9500, 100, QString::fromLatin1(c.outro));
        linha(seq * 10, editado, 9501, 30);
        // The temporary item query lives until the end of this statement, long enough for its key
        // fields to be bound.
        abreTotalCusto(total, *itemRow(editado));
        ASSERT_FALSE(total.isEmpty()) << c.nome;
        EXPECT_DOUBLE_EQ(total.fieldByName("VALOR_DISTRIBUIDO").asFloat(), 30) << c.nome;
        EXPECT_DOUBLE_EQ(total.fieldByName("A_DISTRIBUIR").asFloat(), c.aDistribuir) << c.nome;
        // The field also formats itself: 79.5 has to appear with a decimal comma and two places,
        // as 79,50.
        EXPECT_EQ(total.fieldByName("A_DISTRIBUIR").displayText(), QStringLiteral("%1").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(c.aDistribuir, 'f', 2))) << c.nome;
    }
}

// The distributed amount is summed over the material in the whole invoice, while the total it is
// taken from is the item's own.
TEST_P(DistribuicaoItemDb, TwoItemsOfOneMaterialEachShowTheirOwnTotal)
{
    item(201, 9501, 100);
    item(202, 9501, 40, {}, 6);
    linha(1, 201, 9501, 25);
    linha(2, 202, 9501, 5, 6);
    db::Query total(QStringLiteral("Data_Base"));
    montaTotalCusto(total);
    abreTotalCusto(total, *itemRow(201));
    // 25 and 5 from the two rows make 30, leaving 100 - 30 = 70 for the first item and 40 - 30 =
    // 10 for the second.
    EXPECT_DOUBLE_EQ(total.fieldByName("VALOR_DISTRIBUIDO").asFloat(), 30);
    EXPECT_DOUBLE_EQ(total.fieldByName("A_DISTRIBUIR").asFloat(), 70);
    abreTotalCusto(total, *itemRow(202));
    EXPECT_DOUBLE_EQ(total.fieldByName("VALOR_DISTRIBUIDO").asFloat(), 30);
    EXPECT_DOUBLE_EQ(total.fieldByName("A_DISTRIBUIR").asFloat(), 10);
    // the rows are those of the item's material and warehouse
    abreLinhas(9501, 5);
    // The warehouse separates the rows: the query for warehouse 5 leaves out the one stored for
    // warehouse 6.
    EXPECT_EQ(distrib.recordCount(), 1);
    EXPECT_EQ(distrib.fieldByName("DESCRICAO_EMPENHO").asString(), QStringLiteral("MANUTENCAO"));
}

TEST_P(DistribuicaoItemDb, AddRefusesAFullyDistributedItemButNotAnItemOfZero)
{
    item(301, 9501, 50);
    // With an item of 0 nothing is left from the beginning, and yet a row may be added, because
    // nothing has been distributed.
    item(302, 9500, 0);
    db::Query total(QStringLiteral("Data_Base"));
    montaTotalCusto(total);
    abreTotalCusto(total, *itemRow(302));
    EXPECT_FALSE(distribuicaoEsgotada(total));
    linha(1, 301, 9501, 50);
    abreTotalCusto(total, *itemRow(301));
    EXPECT_TRUE(distribuicaoEsgotada(total));
    // The check on top of the plain question shows the message and aborts, which stops the caller
    // from appending a row.
    EXPECT_THROW(verificaSaldoDistribuicao(total), Abort);
    EXPECT_EQ(dialogs->texts(), QStringList{"Não há mais Saldo a ser Distribuído!!!"});
    // a new row proposes what is left
    exec("UPDATE KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 20");
    // The total must be opened again after the SQL change, or the new row would be offered the old
    // balance of 0.
    abreTotalCusto(total, *itemRow(301));
    abreLinhas(9501);
    distrib.append();
    auto it = itemRow(301);
    // The stored row now takes 20 of 50, so 30 is proposed. The new row also receives the item's
    // key, its warehouse and a key of its own.
    RegrasDistribuicaoItem(distrib, *it, *notaRow()).novaLinha(total);
    EXPECT_DOUBLE_EQ(distrib.fieldByName("VALOR").asFloat(), 30);
    EXPECT_DOUBLE_EQ(distrib.fieldByName("SEQUENCIAL_ITEM_ENTRADA").asFloat(), 301);
    EXPECT_DOUBLE_EQ(distrib.fieldByName("CODIGO_ALMOXARIFADO").asFloat(), 5);
    EXPECT_GT(distrib.fieldByName("ID_OBJETO_CUSTO_ITEM_ENTRADA").asFloat(), 0);
    distrib.cancel();
}

// Walks through the rules group by group, with one fake dialog for each visible group, and
// compares the exact text of each refusal.
TEST_P(DistribuicaoItemDb, SaveRulesInOrderWithTheirMessages)
{
    // Three items share material 9501, so each gets a warehouse of its own; the fourth is the fuel
    // material.
    item(401, 9501, 100);
    item(402, 9501, 100.12, {}, 7);
    item(403, 9501, 100, "VALOR_IPI = 10, VALOR_ICMS_ST = 5", 8);
    item(404, 9500, 100, {}, 9);
    // Purchase order 1, process 5 and the request lead to industrial order 8001. The invoice is
    // not linked to the purchase order yet, so the chain has no effect until the link is inserted
    // further down.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, 1, 2026, 5)"));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.PROCESSO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, 5)"));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, SEQUENCIAL_ORDEM_SERVICO) VALUES (1, 2026, 5, 8001)"));
    // Builds the fill function for a single amount, so each expectation fits on one line.
    const auto valor = [](double v) { return [v](db::Query& q) { q.fieldByName("VALOR").setAsFloat(v); }; };
    const QString saldo = QStringLiteral("Valor maior que saldo a ser Distribuído!!!");
    DialogoDistribuicaoFake simples;
    // Amounts are compared in cents: 100.004 comes to 100.00 and fits, 100.006 comes to 100.01 and
    // is one cent too much.
    EXPECT_EQ(grava(401, valor(100.004), simples), QString());
    EXPECT_EQ(grava(401, valor(100.006), simples), saldo);
    // 100.125 lies exactly between two cents and is accepted against 100.12, while 100.13 is a
    // full cent over. A change of the rounding would show here first.
    EXPECT_EQ(grava(402, valor(100.125), simples), QString());
    EXPECT_EQ(grava(402, valor(100.13), simples), saldo);
    // the balance counts IPI and ST, which "A Distribuir" leaves out
    EXPECT_EQ(grava(403, valor(110), simples), QString());
    // The limit is 100 + 10 + 5 = 115, so one cent more is refused.
    EXPECT_EQ(grava(403, valor(115.01), simples), saldo);

    DialogoDistribuicaoFake bem;
    // A visible asset group makes the asset mandatory; the first save leaves it empty.
    bem.bem = true;
    EXPECT_EQ(grava(401, valor(10), bem), QStringLiteral("É obrigatório a escolha um patrimônio.!"));
    // The refusal has to take the user to the missing field, and do so once.
    EXPECT_EQ(bem.focos, 1);
    // Without a second argument the cost object is left empty, so the asset alone decides.
    const auto comBem = [](int codigo, QVariant objeto = {}) {
        return [codigo, objeto](db::Query& q) {
            q.fieldByName("VALOR").setAsFloat(10);
            q.fieldByName("CODIGO_BEM").setAsFloat(codigo);
            q.fieldByName("CODIGO_OBJETO_CUSTO").setValue(objeto);
        };
    };
    // Asset 602 carries a write-off date and is refused for that.
    EXPECT_EQ(grava(401, comBem(602), bem), QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique."));
    // Here asset 601 is in use, but cost object 92 belongs to the written-off 602. With 93, the
    // truck's own cost object, the same save passes.
    EXPECT_EQ(grava(401, comBem(601, 92), bem),
              QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem que já foi baixado. Por favor verifique."));
    EXPECT_EQ(grava(401, comBem(601, 93), bem), QString());

    DialogoDistribuicaoFake unificado;
    // Switches to the unified chart, where the rules ask the dialog for the account's ledger data.
    unificado.plano = 1;
    const auto conta = [](int empenho, QVariant objeto) {
        return [empenho, objeto](db::Query& q) {
            q.fieldByName("VALOR").setAsFloat(10);
            q.fieldByName("CODIGO_EMPENHO").setAsFloat(empenho);
            q.fieldByName("CODIGO_OBJETO_CUSTO").setValue(objeto);
        };
    };
    // Account 4202 has a cost centre and takes 91 and 93. Both a foreign cost object and an empty
    // one are therefore refused with the same text.
    EXPECT_EQ(grava(401, conta(4202, 92), unificado), QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    EXPECT_EQ(grava(401, conta(4202, {}), unificado), QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    EXPECT_EQ(grava(401, conta(4202, 91), unificado), QString());
    // Account 4203 exists as an empenho but has no row in the chart, so the lookup returns
    // nothing.
    EXPECT_EQ(grava(401, conta(4203, {}), unificado),
              QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "));
    // Account 4204 has no cost centre and so needs no cost object.
    EXPECT_EQ(grava(401, conta(4204, {}), unificado), QString());
    // without a cost centre the cost object is dropped, without a message
    EXPECT_EQ(grava(401, [&](db::Query& q) { conta(4204, 92)(q); }, unificado), QString());
    // the classic chart runs none of them
    EXPECT_EQ(grava(401, conta(4203, 92), simples), QString());

    DialogoDistribuicaoFake frotas;
    frotas.frotas = true;
    const QString combustivel = QStringLiteral("O Material pertence a um Grupo da Família combustível. \rOs campos Quantidade e KM Atual são obrigatórios!");
    const auto abastece = [](double qtde, double km) {
        return [qtde, km](db::Query& q) {
            q.fieldByName("VALOR").setAsFloat(10);
            q.fieldByName("QUANTIDADE_COMBUSTIVEL").setAsFloat(qtde);
            q.fieldByName("KM_ATUAL").setAsFloat(km);
        };
    };
    // The fuel rule needs both numbers above 0, so each is set to 0 once; a reading of 1 is enough
    // to pass. Item 404 is used because its material is in the fuel group.
    EXPECT_EQ(grava(404, abastece(0, 1000), frotas), combustivel);
    EXPECT_EQ(grava(404, abastece(50, 0), frotas), combustivel);
    EXPECT_EQ(grava(404, abastece(50, 1), frotas), QString());

    DialogoDistribuicaoFake manutencao;
    manutencao.manutencao = true;
    // Takes variants so that an empty value and a 0 can be told apart in the cases.
    const auto ordem = [](QVariant numero, QVariant qtde) {
        return [numero, qtde](db::Query& q) {
            q.fieldByName("VALOR").setAsFloat(10);
            q.fieldByName("NUM_OS_MANUTENCAO_INDUSTRIAL").setValue(numero);
            q.fieldByName("QUANTIDADE_OS_MANUTENCAO").setValue(qtde);
        };
    };
    // The order is asked for before the quantity, so a missing order is reported even with a
    // quantity of 1.
    EXPECT_EQ(grava(401, ordem({}, 1), manutencao),
              QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item!"));
    EXPECT_EQ(grava(401, ordem(8002, 0), manutencao),
              QStringLiteral("Atenção! A categoria exige que seja informada a quantidade executada da ordem de serviço na distribuição financeira do item!"));
    // no purchase order linked: any order
    EXPECT_EQ(grava(401, ordem(8002, 1), manutencao), QString());
    // From here on the invoice has a purchase order, which narrows the accepted orders to those
    // reached through it. Order 8002 passed just above and is now refused.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (%1, 2026, 1)").arg(nota));
    // The list follows the chain from the invoice to the purchase order, its process and the
    // request, and ends at 8001.
    EXPECT_EQ(ordensServicoIndustrial(nota), QList<double>{8001});
    EXPECT_EQ(grava(401, ordem(8002, 1), manutencao),
              QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item que esteja relacionado "
                             "com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!"));
    EXPECT_EQ(grava(401, ordem(8001, 1), manutencao), QString());
    // a closed invoice skips the order rules
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
    // Both the order and its quantity are empty, which was refused while the invoice was open.
    EXPECT_EQ(grava(401, ordem({}, {}), manutencao), QString());
}

// Deleting a distribution row also releases the trip expense that points to it. Both must happen
// in one transaction, or an expense would be released while its row stays, or stay tied to a row
// that is gone.
TEST_P(DistribuicaoItemDb, AFailedDeleteKeepsTheRowAndItsExpensesLink)
{
    item(501, 9501, 100);
    linha(51, 501, 9501, 40);
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (77, 1)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, CODIGO_FORNECEDOR, DESPESA_VALOR, ID_OBJETO_CUSTO_ITEM_ENTRADA)"
         " VALUES (771, 77, 101, 40, 51)");
    auto it = itemRow(501);
    auto n = notaRow();
    // The expense is loaded before the delete, because the rule works on this open query to clear
    // the link.
    db::Query despesa(QStringLiteral("Data_Base"));
    despesa.sql() = DistribuicaoItemSql::viagemDespesa();
    despesa.paramByName("id_objeto_custo_item_entrada").setAsFloat(51);
    despesa.open();
    ASSERT_EQ(despesa.recordCount(), 1);
    abreLinhas(9501);
    // The hook runs as part of deleteRecord and refers to local objects, so it is usable just
    // within this test.
    distrib.beforeDelete = [&](db::Query& q) { RegrasDistribuicaoItem(q, *it, *n).antesDeExcluir(despesa); };
    // the unlink runs, then the row's delete fails: neither stays
    for (int falha = 1; falha <= 4; ++falha) {
        try {
            // An exception leaves this block without a commit. The fault object, declared later,
            // is destroyed first, so the transaction is undone with the fault already gone.
            db::Transaction t(db());
            db::ScopedStatementFault f(db(), falha);
            distrib.deleteRecord();
            // The cached delete is sent to the database here, still inside the open transaction.
            distrib.applyUpdates();
            t.commit();
            // The in-memory changes are settled after the database commit. In the other order a
            // failing commit would leave the dataset believing that the row is deleted.
            distrib.commitUpdates();
            // All four positions must hit a statement of the delete; a run that gets through would
            // prove nothing.
            FAIL() << "the delete went through with a fault at statement " << falha;
        } catch (const Error&) {
            // Puts the deleted row back into the dataset, which the next attempt needs.
            distrib.cancelUpdates();
        }
        EXPECT_EQ(linhas("SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), QStringList{"51"}) << falha;
        // The link is checked as well as the row, since a broken transaction could keep one and
        // lose the other.
        EXPECT_EQ(linhas("SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA FROM KAVRO_FIS.CTE_VIAGEM_DESPESA"), QStringList{"51"}) << falha;
        abreLinhas(9501);
    }
    // The same steps without a fault, to show that the failures above came from the fault and not
    // from the sequence.
    db::Transaction t(db());
    distrib.deleteRecord();
    distrib.applyUpdates();
    t.commit();
    distrib.commitUpdates();
    EXPECT_TRUE(linhas("SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA").isEmpty());
    // The expense itself survives; its link is empty, which NVL shows as 0.
    EXPECT_EQ(linhas("SELECT NVL(ID_OBJETO_CUSTO_ITEM_ENTRADA, 0) FROM KAVRO_FIS.CTE_VIAGEM_DESPESA"), QStringList{"0"});
}

// The block spreads the open balance of an item by the percentages of an allocation table. It must
// leave the transaction to its caller.
TEST_P(DistribuicaoItemDb, AllocationTableWritesTheBalanceToTheCentAndCommitsNothingOfTheCaller)
{
    // Of 100.01 one cent is already distributed, so exactly 100.00 is left to allocate.
    item(601, 9501, 100.01);
    linha(61, 601, 9501, 0.01);
    // Uses a new query on each call, with allocation table 31, warehouse 5 and material 9501 bound
    // by name.
    const auto aplica = [&] {
        db::Query bloco(QStringLiteral("Data_Base"));
        bloco.sql() = DistribuicaoItemSql::incluirDistribuicaoEntrada();
        bloco.paramByName("p_id_tabela_rateio").setAsFloat(31);
        bloco.paramByName("p_codigo_almoxarifado").setAsFloat(5);
        bloco.paramByName("p_codigo_material").setAsFloat(9501);
        bloco.paramByName("p_sequencial_nota_entrada").setAsFloat(nota);
        bloco.execSql();
    };
    {
        // The update before the call is the probe: if the block committed on its own, the 123
        // would survive the rollback.
        db::Transaction chamador(db());
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 123 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
        aplica();
        chamador.rollback();
    }
    // Just the one-cent row is there, so the rows written by the block were undone along with the
    // caller's change.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), QStringList{"1"});
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR_TOTAL FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota)).value(0).toDouble(),
              100);
    // This time no outer transaction is open and the rows stay.
    aplica();
    // 100.00 left: 33.33, 33.33 and the largest share 33.34
    EXPECT_EQ(linhas("SELECT CODIGO_OBJETO_CUSTO || '=' || VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA <> 61"
                     " ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA").size(),
              3);
    // The sum has to meet the item's 100.01 exactly: 0.01 + 33.33 + 33.33 + 33.34.
    const QStringList soma = linhas("SELECT SUM(VALOR) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
    ASSERT_EQ(soma.size(), 1);
    EXPECT_DOUBLE_EQ(soma.first().toDouble(), 100.01);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE VALOR = 33.34 AND CODIGO_OBJETO_CUSTO = 92"), QStringList{"1"});
    // nothing left: nothing more
    aplica();
    // One row from the setup and three from the first allocation; the second call found no balance
    // and added none.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), QStringList{"4"});
}

// Adds a trip with expenses to the item fixture. The expense query is cached and carries a tick
// column, and the write turns each ticked expense into one distribution row.
class DespesaViagemDb : public DistribuicaoItemDb {
protected:
    // Comes before the query for the same reason as upd in the base class: it has to be destroyed
    // after it.
    db::UpdateSQL updDespesa;
    db::Query despesas{QStringLiteral("Data_Base")};

    void SetUp() override
    {
        DistribuicaoItemDb::SetUp();
        if (IsSkipped())
            return;
        // The fuel item that receives the rows written from the expenses.
        item(701, 9500, 500);
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (70, 1)");
        // The values are expense, trip, supplier, asset, ledger account, cost object, quantity and
        // amount, in the order of the insert below. The first three rows qualify and the last two
        // each miss one condition.
        const char* const d[] = {
            // open, of supplier 101, accounts of company 1
            "(7001, 70, 101, 9601, 9502, 93, 60, 100)",
            "(7002, 70, 101, 9601, 9504, 92, 0, 50)",
            "(7003, 70, 101, NULL, 9502, 91, 0, 20)",
            // another supplier, another company's account, already charged
            "(7004, 70, 102, NULL, 9502, 91, 0, 11)",
            "(7005, 70, 101, NULL, 9509, 91, 0, 12)",
        };
        for (const char* v : d)
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, CODIGO_FORNECEDOR, ID_BEM,"
                                " CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO, QUANTIDADE, DESPESA_VALOR) VALUES %1")
                     .arg(QLatin1String(v)));
        // This expense already points to a distribution row, so it must stay out of the list. Its
        // link also serves as a constant in the counts of the failure test.
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_DESPESA (ID_CTE_VIAGEM_DESPESA, ID_CTE_VIAGEM, CODIGO_FORNECEDOR, CODIGO_CONTA_CONTABIL,"
             " DESPESA_VALOR, ID_OBJETO_CUSTO_ITEM_ENTRADA) VALUES (7006, 70, 101, 9502, 13, 999)");
        despesas.sql() = DespesaViagemSql::viagemDespesa();
        DespesaViagemSql::montaUpdViagemDespesa(updDespesa);
        despesas.setCachedUpdates(true);
        despesas.setUpdateObject(&updDespesa);
        abreDespesas();
    }
    // Binds supplier 101 and company 1 and reads the open expenses again, which also forgets any
    // ticks.
    void abreDespesas()
    {
        despesas.close();
        despesas.paramByName("codigo_fornecedor").setAsFloat(101);
        despesas.paramByName("codigo_empresa").setAsFloat(1);
        despesas.open();
        // Ticking writes to this field, so it must be made writable after the query is opened.
        despesas.fieldByName("SELECIONADO").readOnly = false;
    }
    // Collects the keys in the dataset's order. With a filter switched on it yields just the rows
    // shown, which the invert test depends on.
    QList<double> chaves()
    {
        QList<double> c;
        for (int r = 0; r < despesas.recordCount(); ++r)
            despesas.readRow(r, [&] { c << despesas.fieldByName("ID_CTE_VIAGEM_DESPESA").asFloat(); });
        return c;
    }
};

TEST_P(DespesaViagemDb, OnlyOpenExpensesOfTheSupplierWithALedgerAccountOfTheCompany)
{
    // Expense 7004 is out for its supplier, 7005 because its ledger account belongs to company 2,
    // and 7006 because it is already charged.
    EXPECT_EQ(chaves(), (QList<double>{7001, 7002, 7003}));
    EXPECT_EQ(despesas.fieldByName("SELECIONADO").asInteger(), 0);
}

TEST_P(DespesaViagemDb, TwoTickedExpensesBecomeTwoRowsAndAreMarked)
{
    marcaDespesas(despesas, {7001, 7002}, MarcaDespesa::Todos);
    // The ticked amounts are 100 and 50; the open 20 of expense 7003 is not counted.
    EXPECT_DOUBLE_EQ(totalSelecionadoDespesas(despesas), 150);
    // The text is padded with zeros to a fixed width, and the initial text has two digits more
    // than the one shown after a selection.
    EXPECT_EQ(textoTotalDespesas(150), QStringLiteral("00.000.150,00"));
    EXPECT_EQ(textoTotalDespesasInicial(0), QStringLiteral("0.000.000.000,00"));
    // The return value is the number of rows written.
    EXPECT_EQ(gravaDespesasDistribuicao(despesas, *itemRow(701)), 2);
    // The join goes through the link stored in the expense, so two results prove both the new rows
    // and the marks on the expenses.
    EXPECT_EQ(linhas("SELECT O.VALOR || '|' || NVL(O.CODIGO_EMPENHO, 0) || '|' || O.CODIGO_OBJETO_CUSTO || '|' || NVL(O.ID_BEM, 0) || '|'"
                     " || O.CODIGO_MATERIAL || '|' || O.CODIGO_ALMOXARIFADO || '|' || O.SEQUENCIAL_ITEM_ENTRADA || '|' || D.ID_CTE_VIAGEM_DESPESA"
                     "  FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
                     "  JOIN KAVRO_FIS.CTE_VIAGEM_DESPESA D ON D.ID_OBJETO_CUSTO_ITEM_ENTRADA = O.ID_OBJETO_CUSTO_ITEM_ENTRADA"
                     " ORDER BY D.ID_CTE_VIAGEM_DESPESA")
                  .size(),
              2);
    // The expenses carry ledger ids, the rows carry account numbers: 9502 becomes 4202 and 9504
    // becomes 4204.
    const QStringList contas = linhas("SELECT O.CODIGO_EMPENHO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
                                      "  JOIN KAVRO_FIS.CTE_VIAGEM_DESPESA D ON D.ID_OBJETO_CUSTO_ITEM_ENTRADA = O.ID_OBJETO_CUSTO_ITEM_ENTRADA"
                                      " ORDER BY D.ID_CTE_VIAGEM_DESPESA");
    EXPECT_EQ(contas, (QStringList{"4202", "4204"}));
    // The asset is taken over from expense 7001, the one with the amount of 100.
    EXPECT_EQ(linhas("SELECT O.ID_BEM FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O WHERE O.VALOR = 100"), QStringList{"9601"});
    EXPECT_EQ(linhas("SELECT O.QUANTIDADE_COMBUSTIVEL FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O WHERE O.VALOR = 100").size(), 1);
    // After a new read the two charged expenses are no longer open, so they can't be charged
    // again.
    abreDespesas();
    EXPECT_EQ(chaves(), QList<double>{7003});
}

TEST_P(DespesaViagemDb, InvertAfterAGridFilterChangesOnlyTheRowsShown)
{
    // This tick is set before the filter and must survive while its row is hidden.
    marcaDespesas(despesas, {7001}, MarcaDespesa::Todos);
    // Of the open expenses just 7003 has cost object 91.
    despesas.setFilter(QStringLiteral("CODIGO_OBJETO_CUSTO = 91"));
    despesas.setFiltered(true);
    ASSERT_EQ(chaves(), QList<double>{7003});
    // The shown keys are passed in explicitly, and the inversion has to keep to them.
    marcaDespesas(despesas, chaves(), MarcaDespesa::Inverter);
    despesas.setFiltered(false);
    QStringList marcas;
    for (int r = 0; r < despesas.recordCount(); ++r)
        despesas.readRow(r, [&] { marcas << despesas.fieldByName("ID_CTE_VIAGEM_DESPESA").asString() + "=" + despesas.fieldByName("SELECIONADO").asString(); });
    // 7001 keeps its tick and 7002 stays without one, both hidden at the time; 7003 changed from 0
    // to 1.
    EXPECT_EQ(marcas, (QStringList{"7001=1", "7002=0", "7003=1"}));
}

// Fails the write at its first statement, then at its second and so on, until the fault lies
// behind the last one and the write succeeds. This covers every statement without knowing how many
// there are.
TEST_P(DespesaViagemDb, AFailureAtAnyStatementOfTheWriteLeavesNoRowAndNoMark)
{
    auto it = itemRow(701);
    for (int falha = 1;; ++falha) {
        exec("DELETE FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
        // Each round starts from the same state. Expense 7006 is left alone because its link is
        // part of the setup.
        exec("UPDATE KAVRO_FIS.CTE_VIAGEM_DESPESA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = NULL WHERE ID_CTE_VIAGEM_DESPESA <> 7006");
        abreDespesas();
        marcaDespesas(despesas, {7001, 7002}, MarcaDespesa::Todos);
        bool falhou = false;
        {
            // The fault covers the write alone; the inner block ends before the checks, which run
            // statements too.
            db::ScopedStatementFault f(db(), falha);
            try {
                gravaDespesasDistribuicao(despesas, *it);
            } catch (const Error&) {
                falhou = true;
            }
        }
        // No error means the fault was not reached, so all positions have been tried.
        if (!falhou)
            break;
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), QStringList{"0"}) << falha;
        // The one link left is that of 7006, so none of the ticked expenses kept a mark.
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIS.CTE_VIAGEM_DESPESA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA IS NOT NULL"), QStringList{"1"}) << falha;
        // Stops the loop if the write should go on failing for some other reason.
        ASSERT_LT(falha, 40);
    }
    // The rows of the last, successful round are still there and show that the write was complete.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), QStringList{"2"});
}

TEST_P(DespesaViagemDb, AnExpenseChargedMeanwhileFailsTheWholeWrite)
{
    marcaDespesas(despesas, {7001, 7002}, MarcaDespesa::Todos);
    // Changes the expense behind the open query, as another user would do between ticking and
    // saving.
    exec("UPDATE KAVRO_FIS.CTE_VIAGEM_DESPESA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = 998 WHERE ID_CTE_VIAGEM_DESPESA = 7002");
    // The write must notice that 7002 is no longer free and give up as a whole, although 7001
    // could still be charged.
    EXPECT_THROW(gravaDespesasDistribuicao(despesas, *itemRow(701)), Error);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), QStringList{"0"});
    // The mark on 7001 is undone as well, so this expense can be charged on a new attempt.
    EXPECT_EQ(linhas("SELECT NVL(ID_OBJETO_CUSTO_ITEM_ENTRADA, 0) FROM KAVRO_FIS.CTE_VIAGEM_DESPESA WHERE ID_CTE_VIAGEM_DESPESA = 7001"), QStringList{"0"});
}

// The search gets a column, whether it is text, the operator and the typed value. It returns a
// condition with a parameter and, apart from it, the value to bind.
TEST(DespesaViagemPesquisa, TheOperatorsAndAValueThatIsNoNumber)
{
    ui::ScopedScriptedDialogs d;
    // For text the column is put in upper case by the SQL and the value by the code, so the search
    // ignores case. The operator decides where the percent signs go: on both sides, behind or in
    // front.
    EXPECT_EQ(pesquisaDespesa("b.descricao", true, "Contendo", "caminhao").condicao, QStringLiteral("UPPER ( b.descricao ) LIKE :valor_pesquisa"));
    EXPECT_EQ(pesquisaDespesa("b.descricao", true, "Contendo", "caminhao").valor.toString(), QStringLiteral("%CAMINHAO%"));
    EXPECT_EQ(pesquisaDespesa("b.descricao", true, "Iniciado", "cam").valor.toString(), QStringLiteral("CAM%"));
    EXPECT_EQ(pesquisaDespesa("b.descricao", true, "Finalizado", "ao").valor.toString(), QStringLiteral("%AO"));
    EXPECT_EQ(pesquisaDespesa("d.despesa_valor", false, ">=", "1.500,50").condicao, QStringLiteral("d.despesa_valor >= :valor_pesquisa"));
    // The typed number has a point for thousands and a comma for decimals, so 1.500,50 is read as
    // 1500.5.
    EXPECT_DOUBLE_EQ(pesquisaDespesa("d.despesa_valor", false, ">=", "1.500,50").valor.toDouble(), 1500.5);
    // A blank value gives no condition at all, so the list is not restricted.
    EXPECT_TRUE(pesquisaDespesa("d.id_bem", false, "=", "  ").condicao.isEmpty());
    EXPECT_THROW(pesquisaDespesa("d.id_bem", false, "=", "abc"), Abort);
    // A single text in the list shows that the searches before, the blank one included, raised no
    // dialog.
    EXPECT_EQ(d.texts(), QStringList{"Valor Inválido!"});
    // Text that is no predicate raises an Error and not an Abort, so it counts as a programming
    // mistake and not as wrong input.
    EXPECT_THROW(Predicado("; DROP"), Error);
}

// The same accounts are judged twice in each mode: once as a typed number and once as an entry of
// the search list. Both ways must agree, or the list would offer accounts that the field then
// refuses.
TEST_P(DistribuicaoItemDb, TheThreeAccountModesOverOneChart)
{
    struct Caso {
        ModoContaItem modo;
        int empenho;
        bool aceita;
    };
    const Caso casos[] = {
        {ModoContaItem::AplicacaoDireta, 4202, true},    // listed for the material's group
        {ModoContaItem::AplicacaoDireta, 4203, false},   // listed, but its group is of type R (the mend)
        {ModoContaItem::AplicacaoDireta, 4204, false},   // not of the group
        {ModoContaItem::Unificado, 4202, true},
        {ModoContaItem::Unificado, 4203, false},         // no ledger account
        {ModoContaItem::Unificado, 4204, true},
        {ModoContaItem::PorUsuario, 4202, true},         // ANA's cost object 91
        {ModoContaItem::PorUsuario, 4204, false},        // BETO's cost object 92
    };
    // The arguments after the account are company 1, material 9501, the reference kind and the
    // invoice.
    for (const Caso& c : casos)
        EXPECT_EQ(leContaItem(c.modo, c.empenho, 1, 9501, 0, nota).encontrada, c.aceita) << int(c.modo) << " " << c.empenho;
    const auto oferece = [&](ModoContaItem modo, double referenciada) {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << sqlPesquisaContaItem(modo, referenciada);
        // The statements differ in the parameters they contain, so each one is looked up first and
        // set when present.
        for (const char* p : {"CODIGO_EMPRESA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL"})
            if (db::Param* par = q.findParam(QString::fromLatin1(p)))
                par->setAsFloat(QByteArray(p) == "CODIGO_EMPRESA" ? 1 : QByteArray(p) == "CODIGO_MATERIAL" ? 9501 : nota);
        q.open();
        QStringList s;
        for (q.first(); !q.eof(); q.next())
            s << q.field(1).asString();
        // The lists are compared as sets in effect; sorting makes the result independent of the
        // order in which the database returns the rows.
        s.sort();
        return s;
    };
    EXPECT_EQ(oferece(ModoContaItem::AplicacaoDireta, 0), QStringList{"4202"});
    EXPECT_EQ(oferece(ModoContaItem::Unificado, 0), (QStringList{"4202", "4204"}));
    EXPECT_EQ(oferece(ModoContaItem::PorUsuario, 0), QStringList{"4202"});
    // reference kind 1: only accounts of a related invoice's cost lines; 2: the stock-expense account
    exec("INSERT INTO KAVRO_MAT.GRUPO_CONTA_CONTABIL (CODIGO_EMPRESA, CODIGO_FAMILIA, CODIGO_GRUPO, CONTA_DESPESA_ESTOQUE) VALUES (1, 8, 1, 4204)");
    // Kind 2 needs an item in the invoice: its material leads to family 8 and group 1, and from
    // there to account 4204.
    item(801, 9501, 10);
    EXPECT_EQ(oferece(ModoContaItem::Unificado, 2), QStringList{"4204"});
    EXPECT_TRUE(leContaItem(ModoContaItem::Unificado, 4204, 1, 9501, 2, nota).encontrada);
    EXPECT_FALSE(leContaItem(ModoContaItem::Unificado, 4202, 1, 9501, 2, nota).encontrada);
    // No related invoice is linked yet, so kind 1 has no account to offer.
    EXPECT_TRUE(oferece(ModoContaItem::Unificado, 1).isEmpty());
    // kind 1: the accounts of a related invoice's cost lines
    const int relacionada = insereNota({});
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, VALOR)"
                        " VALUES (9901, %1, 4202, 10)").arg(relacionada));
    // Ties the second invoice to the first as a related document, which brings its cost line with
    // account 4202 into play.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA)"
                        " VALUES (9902, %1, %2)").arg(nota).arg(relacionada));
    EXPECT_EQ(oferece(ModoContaItem::Unificado, 1), QStringList{"4202"});
    // The typed number follows the same restriction as the list: 4202 is accepted and 4204, valid
    // without a reference, is not.
    EXPECT_TRUE(leContaItem(ModoContaItem::Unificado, 4202, 1, 9501, 1, nota).encontrada);
    EXPECT_FALSE(leContaItem(ModoContaItem::Unificado, 4204, 1, 9501, 1, nota).encontrada);
    // any other kind restricts nothing; the per-user mode never
    EXPECT_EQ(oferece(ModoContaItem::Unificado, 3), (QStringList{"4202", "4204"}));
    EXPECT_EQ(mensagemContaItem(ModoContaItem::PorUsuario),
              QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar ativo ou não ser um "
                             "empenho financeiro! Verifique no cadastro de empenho!"));
}

TEST_P(DistribuicaoItemDb, OnlyTheSessionUsersCostObjects)
{
    // The session starts as employee 9500, who is linked to cost object 91 and not to 92.
    EXPECT_TRUE(leObjetoCustoLinha(false, 91, 4202, 1, 0, 0).encontrado);
    EXPECT_FALSE(leObjetoCustoLinha(false, 92, 4204, 1, 0, 0).encontrado);
    // Changing the session's user turns both answers round, so the link is looked up by the
    // current user on each call.
    db().session().userName = QStringLiteral("BETO");
    EXPECT_FALSE(leObjetoCustoLinha(false, 91, 4202, 1, 0, 0).encontrado);
    EXPECT_TRUE(leObjetoCustoLinha(false, 92, 4204, 1, 0, 0).encontrado);
}

TEST_P(DistribuicaoItemDb, AssetsOfTheCompanyGroupAndWorkOrders)
{
    // Makes company 2 a branch of company 1, which puts both in one group; company 3 stays
    // outside.
    exec("INSERT INTO KAVRO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (1, 2)");
    EXPECT_TRUE(leBemItem(601, 1).ativo);
    EXPECT_TRUE(leBemItem(601, 2).encontrado);   // the head office's, from its branch
    EXPECT_EQ(leBemItem(601, 1).descricao, QStringLiteral("CAMINHAO"));
    // An inactive vehicle is still found and just flagged, so a caller has to test ativo in
    // addition to encontrado.
    const BemItem parado = leBemItem(603, 1);
    EXPECT_TRUE(parado.encontrado);
    EXPECT_FALSE(parado.ativo);
    EXPECT_FALSE(leBemItem(604, 1).encontrado);   // outside the group
    EXPECT_TRUE(leBemItem(604, 3).encontrado);
    EXPECT_DOUBLE_EQ(objetoCustoBem(601), 93);
    // Asset 603 has no cost object, which is returned as 0.
    EXPECT_DOUBLE_EQ(objetoCustoBem(603), 0);
    // the search offers the active fleet and every industrial object
    db::Query q(QStringLiteral("Data_Base"));
    // Vehicle 603 is left out as inactive and 602 because it is no vehicle. Machine 604 is listed
    // although it belongs to company 3.
    q.sql() << sqlPesquisaBemItem();
    q.open();
    QStringList codigos;
    for (q.first(); !q.eof(); q.next())
        codigos << q.field(1).asString();
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{"601", "604"}));
    // a closed industrial order is cleared as an unknown one (the mend); fleet orders are the asset's open ones
    EXPECT_TRUE(leOrdemIndustrial(8001).encontrada);
    EXPECT_FALSE(leOrdemIndustrial(8002).encontrada);
    EXPECT_FALSE(leOrdemIndustrial(9999).encontrada);
    // A fleet order is described by its opening date, written day first.
    EXPECT_EQ(leOrdemFrotas(7001, 601).descricao, QStringLiteral("03/11/2026"));
    // Order 7002 has a closing date, and 7001 belongs to vehicle 601 and not to 603; each is
    // refused for one reason.
    EXPECT_FALSE(leOrdemFrotas(7002, 601).encontrada);
    EXPECT_FALSE(leOrdemFrotas(7001, 603).encontrada);
}

TEST_P(DistribuicaoItemDb, FuelMaterialAndTheWarehouseAgainstReceptions)
{
    // The fuel group is a setting of each company: family 7 and group 1 for company 1. Material
    // 9501 has another family, and company 2 has no setting at all.
    EXPECT_TRUE(MaterialFamiliaCombustivel(9500, 1));
    EXPECT_FALSE(MaterialFamiliaCombustivel(9501, 1));
    EXPECT_FALSE(MaterialFamiliaCombustivel(9500, 2));
    item(901, 9501, 10, {}, 5);
    exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (5, 'CENTRAL', 1)");
    // The reception of the material in warehouse 5 is part of the situation the warehouse rule
    // looks at.
    exec("INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (1, 1, 9501, 5)");
    auto n = notaRow();
    // the item being edited in another warehouse of the same material
    auto it = itemRow(901);
    // The edit stays in the cached query, so the stored item still says warehouse 5 while the
    // editor says 6. This difference is what the rule has to find.
    it->edit();
    it->fieldByName("CODIGO_ALMOXARIFADO").setAsFloat(6);
    EXPECT_THROW(ValidaNotaAlmoxarifado(*it, *n, "6", "LATERAL"), Abort);
    ASSERT_EQ(dialogs->texts().size(), 1);
    // Just the beginning is compared, because the invoice's date follows.
    EXPECT_TRUE(dialogs->texts().first().startsWith(QStringLiteral("O Almoxarifado: 6 - LATERAL está Divergente do Almoxarifado 5 - CENTRAL Informado nos Itens da Nota: 1 Série: 1 Emitida Dia: ")))
        << dialogs->texts().first().toStdString();
    it->fieldByName("CODIGO_ALMOXARIFADO").setAsFloat(5);
    EXPECT_TRUE(ValidaNotaAlmoxarifado(*it, *n, "5", "CENTRAL"));
    it->fieldByName("CODIGO_ALMOXARIFADO").setAsFloat(6);
    // With another material the same warehouse 6 is accepted, since the stored item of 9501 is
    // then no longer a counterpart.
    it->fieldByName("CODIGO_MATERIAL").setAsFloat(9500);
    EXPECT_TRUE(ValidaNotaAlmoxarifado(*it, *n, "6", "LATERAL"));
}

// Checks the dialog's geometry as plain numbers, without a database or a window.
TEST(DetalheDistribuicaoLayout, GroupsHeightsAndTabOrderByTheCategory)
{
    struct Caso {
        int equipamento;
        bool combustivel;
        const char* tipoOs;
        bool bem, frotas, manutencao, ordemFrotas;
        int destino, topo, altura, ordemObjeto;
    };
    const int g = kAlturaGrupoOrdemServicoItem;
    // The asset group adds 30 to the target height and to the top of the fleet group. The fleet
    // group needs both equipment and fuel and raises the dialog from 276 to 352. An order of type
    // M or F adds g once, so all groups together give 352 + g.
    const Caso casos[] = {
        {0, false, "", false, false, false, false, 80, 215, 276, 1},
        {0, true, "", false, false, false, false, 80, 215, 276, 1},
        {1, false, "", true, false, false, false, 110, 245, 276, 2},
        {1, true, "", true, true, false, false, 110, 245, 352, 2},
        {0, false, "M", false, false, true, false, 80, 215, 276 + g, 1},
        {1, true, "M", true, true, true, false, 110, 245, 352 + g, 2},
        {0, true, "F", false, false, false, true, 80, 215, 276 + g, 1},
        {1, true, "F", true, true, false, true, 110, 245, 352 + g, 2},
    };
    for (const Caso& c : casos) {
        DemandasCategoriaItem d;
        d.informarEquipamento = c.equipamento;
        // An empty type means that no order is required, so one column of the table drives both
        // settings.
        d.exigeOs = *c.tipoOs ? 1 : 0;
        d.tipoOs = QString::fromLatin1(c.tipoOs);
        const LayoutDetalheDistribuicao l = layoutDetalheDistribuicao(d, c.combustivel);
        // Names the case in a failure by its three inputs, since the table has no titles.
        const std::string nome = std::to_string(c.equipamento) + (c.combustivel ? "comb" : "") + c.tipoOs;
        EXPECT_EQ(l.bemVisivel, c.bem) << nome;
        EXPECT_EQ(l.frotasVisivel, c.frotas) << nome;
        EXPECT_EQ(l.manutencaoVisivel, c.manutencao) << nome;
        EXPECT_EQ(l.ordemFrotasVisivel, c.ordemFrotas) << nome;
        EXPECT_EQ(l.alturaDestino, c.destino) << nome;
        EXPECT_EQ(l.topoFrotas, c.topo) << nome;
        EXPECT_EQ(l.alturaDialogo, c.altura) << nome;
        // The asset field comes before the cost object in the tab order, which moves the latter
        // from 1 to 2 when it is visible.
        EXPECT_EQ(l.ordemObjetoCusto, c.ordemObjeto) << nome;
    }
}

// Each fixture with TEST_P bodies needs its own instantiation. The derived fixture runs its own
// tests here and does not repeat those of its base class.
KAVRO_DB_TEST_SUITE(DistribuicaoItemDb);
KAVRO_DB_TEST_SUITE(DespesaViagemDb);

} // namespace
} // namespace kavro::test
