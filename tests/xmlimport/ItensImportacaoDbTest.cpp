// The rules of the import's item rows over the database: the searches of the buttons, the material
// with its units, factor and warehouse, the mapped CFOP and situation codes, and the linked orders.
#include "core/CoreDbTest.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The engine under test runs over a small set of companies, suppliers, materials and orders. Tests
// write fields through atribui, which sets off the rules as typing would, and read them back from
// the current row. A search opens no window: it is recorded in pedidos_ and answered with
// resposta_.
class ItensImportacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp only returns from the base, so it has to be asked for here;
        // otherwise the inserts below would run for a test that is already skipped.
        if (IsSkipped())
            return;
        // The batch switch is a global that outlives a test. It is cleared here and again in
        // TearDown, so a test that leaves it on cannot turn another's dialogs into exceptions.
        inbound::vImportacaoMultiCTe = false;
        // Company 1, the recipient, is in MT. Supplier 10 is in SP and supplier 11 in MT, which
        // gives the CFOP cases one emitter outside the state and one inside it.
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial', '44555666000270', 'SP')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (5, 'Frigorífico Exemplo', '11222333000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (10, 'Frigorífico Exemplo', '11222333000181', 'SP', 5)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (6, 'Insumos Cuiabá', '77888999000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE) VALUES (11, 'Insumos Cuiabá', '77888999000181', 'MT', 6)");
        for (const char* u : {"KG", "SC", "UN", "L", "CX"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('%1', 'Unidade %1')").arg(QLatin1String(u)));
        // Warehouses 1 and 5 belong to company 1, 2 belongs to company 2 and 4 to no company. The
        // warehouse cases rest on these owners.
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (2, 'Filial', 2)");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (4, 'Sem empresa', NULL)");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (5, 'Insumos', 1)");
        // Kept in SC, with KG at 0.04: 25 kg make one SC, and 50 kg make 2.
        material(100, "Sal grosso", "SC", 1);
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'SC', 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 0.04)");
        // 101 gets no conversion row, not even for its own unit, and 102 is blocked by the
        // situation "B". Each is there for the refusal it causes.
        material(101, "Embalagem", "UN", 1);
        material(102, "Bloqueado", "UN", 1, "B");
        // Its own warehouse, 2, is another company's. It is stocked in 4 and 5, so the smallest
        // stock warehouse is 4, the one without a company.
        material(103, "Detergente", "L", 2);
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (103, 'L', 1)");
        // Like 103 its own warehouse is 2, but here 2 is also the only one with stock, so company
        // 1 has no warehouse for it.
        material(104, "Óleo", "L", 2);
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (104, 'L', 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (104, 'CX', 12)");
        for (auto [m, a] : {std::pair{100, 1}, {100, 5}, {103, 5}, {103, 4}, {104, 2}})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, %2)").arg(m).arg(a));
        // Order 2024/1 is direct, 2024/2 is not; 2024/2's process has a direct-application request.
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DIRETA, ANO_PROCESSO, NUMERO_PROCESSO)"
             " VALUES (2024, 1, '2024/1', 1, 10, 1, NULL, NULL)");
        // This order belongs to process 2024/7, the same as the request inserted below, and that
        // link is what makes its material a direct application.
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DIRETA, ANO_PROCESSO, NUMERO_PROCESSO)"
             " VALUES (2024, 2, '2024/2', 1, 10, 0, 2024, 7)");
        // The direct order's items both name warehouse 5, which is neither material's own. A
        // result of 5 therefore shows that the order item was used, and 1 that the material was.
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, TIPO_APLICACAO, CODIGO_ALMOXARIFADO, QUANTIDADE)"
             " VALUES (1, 1, 2024, 1, 104, 'A', 5, 10)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, TIPO_APLICACAO, CODIGO_ALMOXARIFADO, QUANTIDADE)"
             " VALUES (2, 2, 2024, 1, 100, 'E', 5, 10)");
        // The item of order 2024/2 names no warehouse and no application type; the 5 and the
        // direct application expected for it can come only from the request.
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE)"
             " VALUES (3, 3, 2024, 2, 100, 10)");
        exec("INSERT INTO KAVRO_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, TIPO)"
             " VALUES (1, 3, 2024, 7, 100, 5, 2)");
        // The third generation is the default. A test of another one calls usaGeracao again, which
        // changes the engine and leaves the rows as they are.
        usaGeracao(terceiraGeracao());
    }
    // A fresh engine of the generation over the fixture's rows.
    void usaGeracao(const GeracaoImportacao& geracao)
    {
        // Replacing the engine also drops the item rules, the in-memory tables and the hooks that
        // belonged to it, so everything below has to be set again for each engine.
        motor_ = std::make_unique<MotorImportacaoXml>(geracao);
        // The engine holds the address of tipo_, not a copy: a test changes the document type by
        // assigning tipo_, at any time after this.
        motor_->tipoDocumentoXML = &tipo_;
        tipo_ = QStringLiteral("NFe");
        motor_->tabelas.abreTodas();
        motor_->contexto.CodigoEmpresa = 1;
        motor_->contexto.codigo_fornecedor = 10;
        motor_->contexto.CNPJEmitente = QStringLiteral("11222333000181");
        motor_->contexto.UfDestinatario = QStringLiteral("MT");
        motor_->estado.codFornec = 10;
        // The hook reads resposta_ when the search is opened, so a test sets the answer just
        // before the call. Until it is set the answer is a null value.
        regras().abrePesquisaDialogo = [this](const PedidoPesquisaImportacao& p) {
            pedidos_.push_back(p);
            return resposta_;
        };
    }
    void TearDown() override
    {
        inbound::vImportacaoMultiCTe = false;
        // The engine holds datasets and rules over the database, so it is destroyed before the
        // base class tears its side down.
        motor_.reset();
        CoreDbTest::TearDown();
    }

    void material(int codigo, const char* nome, const char* unidade, int almoxarifado, const char* situacao = "D")
    {
        // The first argument fills both places of %1, so material 100 gets the product code P100.
        // The name goes into the literal as it is and must contain no quote.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO,"
                            " CODIGO_PRODUTO_IMPORTACAO) VALUES (%1, '%2', '%3', '%4', 0, %5, 'P%1')")
                 .arg(codigo)
                 .arg(QString::fromUtf8(nome), QLatin1String(unidade), QLatin1String(situacao))
                 .arg(almoxarifado));
    }

    RegrasItensImportacao& regras() { return motor_->itens(); }
    db::MemDataset& itens() { return motor_->tabelas.RxMemoryData; }
    // Always the field of the current row, so what a test reads depends on where the last append,
    // first or walk left the dataset.
    db::Field& campo(const char* nome) { return itens().fieldByName(QLatin1String(nome)); }

    // A supplier item row, posted.
    void item(const char* unidade, double qtde, const char* cfopDe = "5102")
    {
        // The appended row stays current after the post, so the assignments and checks that follow
        // apply to it.
        itens().append();
        campo("UnidadeMedida").setAsString(QLatin1String(unidade));
        campo("ProdutoQtde").setAsFloat(qtde);
        campo("CfopDe").setAsString(QLatin1String(cfopDe));
        itens().post();
    }
    // Assigns a field as the grid does: in edit, the refusals swallowed, then posted.
    void atribui(const char* nome, const QVariant& valor)
    {
        itens().edit();
        // Only the silent Abort is swallowed, as a grid would do. An Error goes through to the
        // test and leaves the row in edit, which is why tests that expect one assign the field
        // themselves.
        try {
            campo(nome).setValue(valor);
        } catch (const Abort&) {
        }
        // A rule run by the assignment may already have ended the edit, and then there is nothing
        // left to post.
        if (itens().editing())
            itens().post();
    }

    // The rows a request lists, each "col1|col2|...".
    QStringList linhas(const PedidoPesquisaImportacao& p)
    {
        db::Query q(db());
        q.sql() << p.sql;
        // The request keeps its values apart from its text, so they are bound here just as the
        // search would need them; the SQL alone cannot be run.
        vinculaValores(q, p.valores);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList l;
            // Floats are written with up to ten significant digits, so the code 100 reads "100". A
            // null takes the other branch and gives an empty part, as in "100||Sal grosso".
            for (int i = 0; i < q.fieldCount(); ++i)
                l << (q.field(i).dataType() == db::FieldType::Float && !q.field(i).isNull() ? QString::number(q.field(i).asFloat(), 'g', 10)
                                                                                             : q.field(i).asString());
            out << l.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList colunas(const PedidoPesquisaImportacao& p)
    {
        db::Query q(db());
        q.sql() << p.sql;
        vinculaValores(q, p.valores);
        q.open();
        QStringList out;
        // The names come from the open query itself, so the headings can be checked even when the
        // request lists no row.
        for (int i = 0; i < q.fieldCount(); ++i)
            out << q.field(i).fieldName();
        return out;
    }

    // A warehouse case: the linked orders, the row's material and unit, what the row filling gives and
    // what validaMateriais then gives.
    struct CasoAlmoxarifado {
        const char* nome;
        QStringList memo;
        const char* material;
        const char* unidade;
        double almoxarifado, aplicacao;          // the row filling
        double almoxValidacao, aplicValidacao;   // after validaMateriais
    };
    // Each case on a fresh row; the "Aplicação Direta" column read-only by the row's value or never.
    void verificaAlmoxarifados(const std::vector<CasoAlmoxarifado>& casos, bool editavelPorLinha)
    {
        for (const CasoAlmoxarifado& c : casos) {
            SCOPED_TRACE(c.nome);
            // Every case starts from an empty table, and the memo is set before the material
            // because the filling looks at the linked orders at the moment the code is assigned.
            itens().emptyTable();
            regras().Memo_OrdemCompra = c.memo;
            item(c.unidade, 1);
            atribui("ProdutoPara", QString::fromLatin1(c.material));
            EXPECT_DOUBLE_EQ(campo("CodigoAlmoxarifado").asFloat(), c.almoxarifado);
            EXPECT_DOUBLE_EQ(campo("AplicacaoDireta").asFloat(), c.aplicacao);
            // No warehouse 99 exists, so it works as a marker: if it is still there after the
            // walk, validaMateriais set no warehouse, and any other value was chosen by it.
            atribui("CodigoAlmoxarifado", 99);
            regras().validaMateriais();
            EXPECT_DOUBLE_EQ(campo("CodigoAlmoxarifado").asFloat(), c.almoxValidacao);
            EXPECT_DOUBLE_EQ(campo("AplicacaoDireta").asFloat(), c.aplicValidacao);
            // With editavelPorLinha the column must be read-only exactly when the row ended as a
            // direct application; without it the column must never be.
            EXPECT_EQ(regras().somenteLeitura(QStringLiteral("AplicacaoDireta")), editavelPorLinha && c.aplicValidacao != 0);
        }
    }

    std::unique_ptr<MotorImportacaoXml> motor_;
    QString tipo_;
    // Every request that reached the hook, in order. Building one with pedidoPesquisa alone adds
    // nothing, so an empty list shows that no search was opened.
    std::vector<PedidoPesquisaImportacao> pedidos_;
    QVariant resposta_;
};

// ---- the searches

TEST_P(ItensImportacaoDb, TheMaterialSearchListsTheOrdersItemsFirstAndTheReturnReportsMaterials)
{
    item("KG", 1);
    // Without orders: every usable material by code.
    auto p = regras().pedidoPesquisa(PesquisaMaterial);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->colunaPadrao, 3);
    EXPECT_EQ(colunas(*p), (QStringList{"Código Material", "Código Produto", "Descrição"}));
    // Material 102 does not appear because it is blocked.
    EXPECT_EQ(linhas(*p), (QStringList{"100|P100|Sal grosso", "101|P101|Embalagem", "103|P103|Detergente", "104|P104|Óleo"}));
    // With linked orders: the order items first, then every usable material without a key.
    regras().Memo_OrdemCompra = QStringList{"2024/1"};
    p = regras().pedidoPesquisa(PesquisaMaterial);
    EXPECT_EQ(p->colunaPadrao, 2);
    EXPECT_EQ(colunas(*p), (QStringList{"Código", "Ordem Compra", "Descrição"}));
    const QStringList comOrdens = linhas(*p);
    // Six rows: the two items of order 2024/1 and then the four usable materials. 100 and 104
    // appear twice, once with their order and once with an empty order column.
    ASSERT_EQ(comOrdens.size(), 6);
    EXPECT_EQ(comOrdens.mid(0, 2), (QStringList{"100|2024/1|Sal grosso", "104|2024/1|Óleo"}));
    EXPECT_EQ(comOrdens.at(2), QStringLiteral("100||Sal grosso"));
    // A memo line is a bound value, never part of the text.
    regras().Memo_OrdemCompra = QStringList{"2024/1') OR ('1' = '1"};
    p = regras().pedidoPesquisa(PesquisaMaterial);
    EXPECT_FALSE(p->sql.contains(QLatin1String("'1' = '1")));
    // No order has that whole line as its number, so no order item matches and the four usable
    // materials are all that is left.
    EXPECT_EQ(linhas(*p).size(), 4);
    // The return report's products only.
    regras().Memo_OrdemCompra.clear();
    // The chain behind the single result: report 900 lists product 70, and product 70 is material
    // 103. Both the switch in the state and the report's row in RxMemoryBO are set before the
    // search is built.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (70, 103)");
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO) VALUES (1, 900, 70)");
    motor_->estado.solicita_boletim_ocorrencia = 1;
    db::MemDataset& bo = motor_->tabelas.RxMemoryBO;
    bo.append();
    bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setAsFloat(900);
    bo.post();
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaMaterial)), (QStringList{"103|P103|Detergente"}));
}

TEST_P(ItensImportacaoDb, TheEarlierGenerationsMaterialSearchListsCodeAndNameWithoutTheReturnReport)
{
    // A return report that would restrict the third generation's list.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (70, 103)");
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO) VALUES (1, 900, 70)");
    for (const GeracaoImportacao* g : {&segundaGeracao(), &primeiraGeracao()}) {
        SCOPED_TRACE(g->nomeFormulario().toStdString());
        // Built directly and without the search hook: the test only asks for the description of
        // the search and runs its SQL itself.
        motor_ = std::make_unique<MotorImportacaoXml>(*g);
        motor_->tipoDocumentoXML = &tipo_;
        motor_->tabelas.abreTodas();
        motor_->estado.solicita_boletim_ocorrencia = 1;
        db::MemDataset& bo = motor_->tabelas.RxMemoryBO;
        bo.append();
        bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setAsFloat(900);
        bo.post();
        item("KG", 1);
        const auto p = regras().pedidoPesquisa(PesquisaMaterial);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->colunaPadrao, 2);
        EXPECT_EQ(colunas(*p), (QStringList{"Código", "Descrição"}));
        // All four usable materials although report 900 is set up just as for the third
        // generation, where it would leave only 103.
        EXPECT_EQ(linhas(*p), (QStringList{"100|Sal grosso", "101|Embalagem", "103|Detergente", "104|Óleo"}));
    }
}

TEST_P(ItensImportacaoDb, TheWarehouseUnitAndCostObjectSearchesAreLimited)
{
    item("KG", 1);
    // The warehouse and unit searches depend on the row's material, so it is chosen first. 100 is
    // stocked in 1 and 5, both of company 1.
    atribui("ProdutoPara", "100");
    // Kind 5: the company's warehouses where the material is stocked.
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaAlmoxarifado)), (QStringList{"1|Central", "5|Insumos"}));
    // Kind 7: the material's conversion units.
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaUnidade)), (QStringList{"KG|Unidade KG", "SC|Unidade SC"}));
    // Kind 9 with 0, 1 and 2 cost objects registered for the account.
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (1, 'João', 'JOAO')");
    // All three objects are active and linked to employee 1, so any that drops out later does so
    // because of the account and not of the employee.
    for (int o : {31, 32, 33}) {
        exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (%1, 'Objeto %1', 1)").arg(o));
        exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (%1, 1)").arg(o));
    }
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (8, 1, 4100, 'Consumo')");
    // The account comes from the current row of the cost distribution, not from the item. Its
    // number 4100 leads to account id 8, which the links below use.
    db::MemDataset& d = motor_->tabelas.RxMDistribuicaoCusto;
    d.append();
    d.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(4100);
    d.fieldByName(QStringLiteral("Valor")).setAsFloat(1);
    d.post();
    const QStringList todos{"31|Objeto 31", "32|Objeto 32", "33|Objeto 33"};
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaObjetoCusto)), todos);
    // One registered object is not enough to restrict the list: all three are still offered. The
    // second one, 33, turns the restriction on and object 32 drops out.
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (8, 31)");
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaObjetoCusto)), todos);
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (8, 33)");
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaObjetoCusto)), (QStringList{"31|Objeto 31", "33|Objeto 33"}));
    // Kind 8: the group's own account, the accounts listed for the group, or every account.
    exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Despesas', 'D')");
    exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (2, 'Receitas', 'R')");
    // 4300 is inactive and 4400 belongs to a group of type R. Neither is offered at any step, not
    // even when the material's group allows every account.
    for (auto [conta, grupo, ativo] : {std::tuple{4100, 1, 1}, {4200, 1, 1}, {4300, 1, 0}, {4400, 2, 1}})
        exec(QStringLiteral("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO) VALUES (%1, 'Conta %1', %2, %3)")
                 .arg(conta)
                 .arg(grupo)
                 .arg(ativo));
    // The material reaches its account rules through family and group, so it has to be placed in
    // group 1/1 before that group's row can have an effect.
    exec("UPDATE KAVRO_MAT.MATERIAL SET CODIGO_FAMILIA = 1, CODIGO_GRUPO = 1 WHERE CODIGO_MATERIAL = 100");
    exec("INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, PERMITE_TODAS_CONTAS_CONSUMO, CODIGO_EMPENHO) VALUES (1, 1, 0, 4200)");
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaConta)), (QStringList{"4200|Conta 4200"}));
    // The group's own account comes first; only once it is null does the list of the group count,
    // which changes the result from 4200 to 4100.
    exec("UPDATE KAVRO_MAT.GRUPO SET CODIGO_EMPENHO = NULL");
    exec("INSERT INTO KAVRO_MAT.GRUPO_OBJETO_EMPENHO (CODIGO_FAMILIA, CODIGO_GRUPO, CODIGO_EMPENHO) VALUES (1, 1, 4100)");
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaConta)), (QStringList{"4100|Conta 4100"}));
    // The permission outweighs the list: the row for 4100 is still there, and yet both active
    // expense accounts are offered.
    exec("UPDATE KAVRO_MAT.GRUPO SET PERMITE_TODAS_CONTAS_CONSUMO = 1");
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaConta)), (QStringList{"4100|Conta 4100", "4200|Conta 4200"}));
    // A kind outside 0 to 10 opens nothing.
    EXPECT_FALSE(regras().pedidoPesquisa(11));
    // An unknown kind returns an empty code without calling the hook. The lists above were built
    // and run by the test itself, so pedidos_ must still be empty.
    EXPECT_EQ(regras().pesquisaCodigo(11), QString());
    EXPECT_EQ(regras().pesquisaCodigo(-1), QString());
    EXPECT_TRUE(pedidos_.empty());
}

// ---- the material

TEST_P(ItensImportacaoDb, TheFillingUpperCasesTheSuppliersUnitAndValidaMateriaisDoesNot)
{
    ui::ScopedScriptedDialogs dialogos;
    // The filling looks for "KG" and finds the factor 0.04, so 50 kg become 2 SC. The purchased
    // quantity stays 50.
    item("kg", 50);
    atribui("ProdutoPara", "100");
    EXPECT_EQ(campo("DescricaoProdutoPara").asString(), QStringLiteral("Sal grosso"));
    EXPECT_EQ(campo("UnidadeEstoque").asString(), QStringLiteral("SC"));
    EXPECT_EQ(campo("UnidadeMaterial").asString(), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(campo("FatorConversao").asFloat(), 0.04);
    EXPECT_DOUBLE_EQ(campo("QuantidadeCompra").asFloat(), 50);
    EXPECT_DOUBLE_EQ(campo("QuantidadeConvertida").asFloat(), 2);
    EXPECT_DOUBLE_EQ(campo("CodigoAlmoxarifado").asFloat(), 1);
    // "kg" has no conversion row as written: the principal unit.
    regras().validaMateriais();
    EXPECT_EQ(campo("UnidadeMaterial").asString(), QStringLiteral("SC"));
    EXPECT_TRUE(dialogos.shown().empty());
    // The walk edits rows as it goes and must leave none in edit; a later move or assignment would
    // otherwise carry a half-made change along.
    EXPECT_EQ(itens().state(), db::DatasetState::Browse);
}

TEST_P(ItensImportacaoDb, APrincipalUnitWithoutConversionIsRefusedKeepingTheName)
{
    ui::ScopedScriptedDialogs dialogos;
    // The supplier's PC has no conversion, and the fallback to the principal unit UN finds none
    // for material 101 either, which is what brings up the message.
    item("PC", 3);
    atribui("ProdutoPara", "101");
    EXPECT_EQ(dialogos.texts(), (QStringList{"Unidade de Medida não cadastrada para este material!"}));
    EXPECT_EQ(dialogos.shown().at(0).caption, QStringLiteral("Atenção"));
    EXPECT_EQ(campo("ProdutoPara").asString(), QStringLiteral("101"));
    EXPECT_EQ(campo("DescricaoProdutoPara").asString(), QStringLiteral("Embalagem"));
    EXPECT_EQ(campo("UnidadeEstoque").asString(), QStringLiteral("UN"));
    // The refusal comes halfway through the filling: the name and the stock unit are already set,
    // while the unit and the warehouse, which come after the check, stay null.
    EXPECT_TRUE(campo("UnidadeMaterial").isNull());
    EXPECT_TRUE(campo("CodigoAlmoxarifado").isNull());
}

// In the second case 103's own warehouse is another company's, so the filling takes 4, the
// smallest with stock; the walk does not accept 4, which has no company, and the 99 stays. In the
// fourth the order item names 5, where 104 has no stock: the filling gives 0, and the walk only
// turns the direct application on.
TEST_P(ItensImportacaoDb, TheWarehouseSelectionsFollowTheOrdersAndTheCompany)
{
    ui::ScopedScriptedDialogs dialogos;
    // The walk sets a warehouse of the company only: a row's 99 stays where the selection yields one of
    // no company or none.
    verificaAlmoxarifados({
        {"own warehouse of the company", {}, "100", "SC", 1, 0, 1, 0},
        {"own warehouse of another company: the smallest stock warehouse, of no company", {}, "103", "L", 4, 0, 99, 0},
        {"direct order, item of the company's material", {"2024/1"}, "100", "SC", 5, 0, 5, 0},
        {"direct order, material's warehouse of another company", {"2024/1"}, "104", "L", 0, 0, 99, 1},
        {"order not direct with a direct-application request", {"2024/2"}, "100", "SC", 5, 1, 5, 1},
    }, true);
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(ItensImportacaoDb, BlockedMaterialsAreClearedSilentlyByTheFillingAndWithAMessageByTheWalk)
{
    ui::ScopedScriptedDialogs dialogos;
    // The filling clears the code of a blocked material at once and shows nothing; the message
    // belongs to the walk over stored rows.
    item("SC", 1);
    atribui("ProdutoPara", "102");
    EXPECT_TRUE(campo("ProdutoPara").isNull());
    EXPECT_TRUE(dialogos.shown().empty());
    // Typing over an existing code checks the stored rows first.
    atribui("ProdutoPara", "100");
    item("L", 1);
    atribui("ProdutoPara", "103");
    // Material 100 is blocked only after the first row has stored it. That is the case the filling
    // cannot catch and the walk must.
    exec("UPDATE KAVRO_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 100");
    regras().materialDigitado(QStringLiteral("104"));
    EXPECT_EQ(dialogos.texts(), (QStringList{"Material não existe ou está bloqueado!"}));
    EXPECT_EQ(dialogos.shown().at(0).caption, QStringLiteral("Material"));
    // The walk passes over the first row to clear it and must come back to the second, the one
    // being typed in; otherwise the new code would land on the wrong item.
    EXPECT_EQ(itens().recNo(), 2);
    atribui("ProdutoPara", "104");
    EXPECT_EQ(campo("DescricaoProdutoPara").asString(), QStringLiteral("Óleo"));
    // Back on the first row: the walk removed the code together with the name that belonged to it.
    itens().first();
    EXPECT_TRUE(campo("ProdutoPara").isNull());
    EXPECT_TRUE(campo("DescricaoProdutoPara").isNull());
}

TEST_P(ItensImportacaoDb, TheBatchImportRaisesTheMaterialAndWarehouseMessages)
{
    ui::ScopedScriptedDialogs dialogos;
    item("SC", 1);
    atribui("ProdutoPara", "100");
    exec("UPDATE KAVRO_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 100");
    // With the switch on, the same checks raise an Error carrying the text and open no dialog, so
    // a batch can run unattended.
    inbound::vImportacaoMultiCTe = true;
    try {
        regras().validaMateriais();
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Material não existe ou está bloqueado!"));
    }
    try {
        // 100 is stocked in 1 and 5 only, so warehouse 2 is refused.
        regras().validaAlmoxarifado(100, 2);
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ATENÇÃO: O almoxarifado 2 não está permitido para o material/produto 100!\r\n"
                                              "Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos."));
    }
    EXPECT_TRUE(dialogos.shown().empty());
    // Outside the batch the refusal is a dialog and a false result. Two calls and one dialog: the
    // accepted warehouse 5 shows nothing.
    inbound::vImportacaoMultiCTe = false;
    EXPECT_TRUE(regras().validaAlmoxarifado(100, 5));
    EXPECT_FALSE(regras().validaAlmoxarifado(100, 2));
    EXPECT_EQ(dialogos.shown().size(), 1u);
}

// The converted quantity has three decimals. 1 x 0.0625 is a tie between 0.062 and 0.063 and goes
// to the even 0.062; 3 x 0.0625 = 0.1875 goes to 0.188. Both products are exact in binary, so they
// are real ties, and only the first tells this rounding from halves away from zero.
TEST_P(ItensImportacaoDb, TheFactorRoundsTheStockQuantityHalvesToEven)
{
    item("SC", 1);
    atribui("FatorConversao", 0.0625);
    EXPECT_DOUBLE_EQ(campo("QuantidadeConvertida").asFloat(), 0.062);
    EXPECT_DOUBLE_EQ(campo("QuantidadeCompra").asFloat(), 1);
    item("SC", 3);
    atribui("FatorConversao", 0.0625);
    EXPECT_DOUBLE_EQ(campo("QuantidadeConvertida").asFloat(), 0.188);
    // Clearing the factor does not recalculate: the last converted quantity stays and does not
    // fall to zero.
    atribui("FatorConversao", QVariant());
    EXPECT_DOUBLE_EQ(campo("QuantidadeConvertida").asFloat(), 0.188);
    EXPECT_DOUBLE_EQ(campo("QuantidadeCompra").asFloat(), 3);
}

TEST_P(ItensImportacaoDb, TheUnitAndRemittanceChecks)
{
    // The unit is registered as KG, so the check ignores case. TON is in no row of the table.
    EXPECT_NO_THROW(RegrasItensImportacao::validaUnidadeMedida(QStringLiteral("kg")));
    try {
        RegrasItensImportacao::validaUnidadeMedida(QStringLiteral("TON"));
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!"));
    }
    // Remittance notes of the supplier's entity with the row's material.
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (40, 'Frigorífico Exemplo', 5)");
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (41, 'Outro', 6)");
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, REMESSA_ARMAZENAGEM) VALUES (3, 'Remessa', 1)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (71, 100)");
    // The two notes have the same situation, category and product and differ in the customer, so
    // the single row listed below shows that the entity decides.
    for (auto [seq, nota, cliente] : {std::tuple{500, 77, 40}, {501, 78, 41}}) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, SITUACAO, SEQUENCIAL_CATEGORIA_PEDIDO, DATA_SAIDA)"
                            " VALUES (%1, %2, %3, 'I', 3, '2024-03-01')").arg(seq).arg(nota).arg(cliente));
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO) VALUES (%1, %1, 71)").arg(seq));
    }
    ui::ScopedScriptedDialogs dialogos;
    item("SC", 1);
    atribui("ProdutoPara", "100");
    EXPECT_EQ(linhas(*regras().pedidoPesquisa(PesquisaNotaRemessa)).size(), 1);
    atribui("NotaRemessa", 77);
    // The typed number is turned into the note's internal key: note 77 is sequence 500.
    EXPECT_DOUBLE_EQ(campo("SequencialNotaSaida").asFloat(), 500);
    // Note 78 exists but belongs to another entity. It is refused like an unknown one, and the
    // field goes back to 77.
    atribui("NotaRemessa", 78);
    EXPECT_EQ(dialogos.texts(), (QStringList{"Nota Remessa inválido ou não localizada."}));
    EXPECT_DOUBLE_EQ(campo("NotaRemessa").asFloat(), 77);
}

// ---- the mapped fiscal codes

TEST_P(ItensImportacaoDb, TheCfopListAndItsChecks)
{
    // The type tells where a code applies, DE inside the state and FE outside. 1101 is registered
    // as FE although it starts with 1, which separates the filter by first digit from the filter
    // by type.
    for (auto [c, t] : {std::pair{1102, "DE"}, {1999, "DE"}, {2102, "FE"}, {3101, "FE"}, {1101, "FE"}})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (%1, 'Natureza %1', '%2', 'E')")
                 .arg(c)
                 .arg(QLatin1String(t)));
    // 1999 must be in no row from here on: the check further down needs a code with the right
    // first digit that is not registered.
    exec("DELETE FROM KAVRO_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = 1999");
    // An exit operation with the type DE. It must appear in none of the lists, which hold entry
    // codes only.
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (5102, 'Venda', 'DE', 'S')");
    motor_->tela.categoriaEntrada = QStringLiteral("4");
    struct Caso {
        const char* nome;
        const char* tipo;
        const char* cfopDe;
        const char* cnpj;
        const char* ufEmitente;
        int interestadual;
        bool excecao;
        QStringList lista;
    };
    // A supplier code beginning with 5, 6 or 7 on an NF-e lists the codes beginning with 1, 2 or
    // 3, whatever their type: 5102 gives 1101 and 1102. The other cases go by type, DE for an
    // emitter in MT and FE for one in SP. The exception lists both types, and only with its row
    // and the switch together.
    const Caso casos[] = {
        {"NF-e 5102", "NFe", "5102", "11222333000181", "SP", 0, false, {"1101", "1102"}},
        {"NF-e 6102", "NFe", "6102", "11222333000181", "SP", 0, false, {"2102"}},
        {"NF-e 7101", "NFe", "7101", "11222333000181", "SP", 0, false, {"3101"}},
        {"NF-e return from another state", "NFe", "1202", "11222333000181", "SP", 0, false, {"1101", "2102", "3101"}},
        {"NF-e return from the state", "NFe", "1202", "77888999000181", "MT", 0, false, {"1102"}},
        {"emitter no supplier", "NFe", "2202", "99999999000191", "SP", 0, false, {"1101", "2102", "3101"}},
        {"CT-e inside the state", "CTe", "5353", "77888999000181", "MT", 0, false, {"1102"}},
        {"CT-e outside the state", "CTe", "6353", "11222333000181", "SP", 0, false, {"1101", "2102", "3101"}},
        {"CT-e exception with the switch on", "CTe", "6353", "11222333000181", "SP", 1, true, {"1101", "1102", "2102", "3101"}},
        {"CT-e exception with the switch off", "CTe", "6353", "11222333000181", "SP", 0, true, {"1101", "2102", "3101"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The exception is stored for the recipient's state and category 4, so it is removed
        // before each case and would otherwise reach the ones after it.
        exec("DELETE FROM KAVRO_MAT.CATEGORIA_EXCECAO_UF_CFOP");
        if (c.excecao)
            exec("INSERT INTO KAVRO_MAT.CATEGORIA_EXCECAO_UF_CFOP (UF, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES ('MT', 4)");
        tipo_ = QLatin1String(c.tipo);
        motor_->contexto.CNPJEmitente = QLatin1String(c.cnpj);
        motor_->estado.UF = QLatin1String(c.ufEmitente);
        motor_->estado.vPermiteTrasporteInterestadual = c.interestadual;
        motor_->estado.ExisteRegraNFE = false;
        // The row is created after the type, the emitter and the state are in place, so nothing of
        // the previous case enters its list.
        itens().emptyTable();
        item("SC", 1, c.cfopDe);
        QStringList codigos;
        for (const QString& l : linhas(*regras().pedidoPesquisa(PesquisaCfop)))
            codigos << l.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(codigos, c.lista);
    }
    // The checks while Confere: a wrong first digit raises, an unlisted code is refused with a warning.
    ui::ScopedScriptedDialogs dialogos;
    // Until Confere is on, assigning a CFOP runs no check, so the lists above could be tested with
    // any row.
    motor_->estado.Confere = true;
    tipo_ = QStringLiteral("NFe");
    motor_->contexto.CNPJEmitente = QStringLiteral("11222333000181");
    itens().emptyTable();
    item("SC", 1, "5102");
    atribui("CfopPara", "1102");
    EXPECT_EQ(campo("CfopPara").asString(), QStringLiteral("1102"));
    // Assigned without atribui, because this refusal is an Error and not an Abort. The edit stays
    // open after it, and the cancel below discards it, leaving 1102.
    itens().edit();
    try {
        campo("CfopPara").setAsString(QStringLiteral("2102"));
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral(" - O CFOP informado 2102 está inválido para esta operação! Somente é permitido gravar CFOP de Entrada"
                                              " para utilização Dentro do Estado! Por favor, verifique!"));
    }
    itens().cancel();
    // The first digit fits 5102, so this code passes the check that raises and fails the one for
    // registered codes: a warning, and the field keeps 1102.
    atribui("CfopPara", "1999");
    EXPECT_EQ(dialogos.texts(), (QStringList{"CFOP Inválido, ou não cadastrado!"}));
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Warning);
    EXPECT_EQ(campo("CfopPara").asString(), QStringLiteral("1102"));
    // A supplier's 1xxx passes any first digit; 6102 wants 2 and 7101 wants 3.
    struct Digito {
        const char* de;
        const char* para;
        const char* fim;   // "" passes
    };
    // The pairs go from the supplier's code to the entry code. 1202 with 3101 passes since only 5,
    // 6 and 7 tie the first digit; 6102 with 1102 and 7101 with 2102 break the tie.
    for (const Digito& d : {Digito{"1202", "3101", ""}, Digito{"6102", "1102", "Fora do Estado"}, Digito{"7101", "2102", "em Exportação"},
                            Digito{"7101", "3101", ""}}) {
        itens().edit();
        campo("CfopDe").setAsString(QLatin1String(d.de));
        // The checks are switched off while the pair is stored, or the wrong pairs would be
        // refused at the assignment and never reach the method under test.
        motor_->estado.Confere = false;
        campo("CfopPara").setAsString(QLatin1String(d.para));
        motor_->estado.Confere = true;
        itens().post();
        if (*d.fim) {
            try {
                regras().validaCfopOperacao();
                ADD_FAILURE() << d.de;
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(d.fim))) << d.de << " " << e.message().toStdString();
            }
        } else {
            EXPECT_NO_THROW(regras().validaCfopOperacao()) << d.de;
        }
    }
}

TEST_P(ItensImportacaoDb, TheSituationCodesSetTheRatesAndTheirColumns)
{
    // The tax type is what matters in these rows: for ICMS, type 1 keeps a rate and type 2 removes
    // it. 999 is never registered, so it can serve as the invalid code.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 'Tributada', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('040', 'Isenta', 2)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('020', 'Redução', 1)");
    // The three PIS/COFINS situations cover the three outcomes: 50 is type 1 without rates, 70 is
    // type 3 without rates, and 51 is type 1 with rates of its own.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('50', 'Crédito', 'E', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('70', 'Sem crédito', 'E', 3)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO, ALIQ_PIS_NAO_CUMULATIVO,"
         " ALIQ_COFINS_CUMULATIVO) VALUES ('51', 'Com taxa', 'E', 1, 1.65, 3)");
    ui::ScopedScriptedDialogs dialogos;
    // A CT-e, because the rates of an NF-e are read-only by default and would hide the effect of
    // the situation on the columns.
    tipo_ = QStringLiteral("CTe");
    item("UN", 1);
    atribui("AliquotaIcms", 12);
    // Before Confere nothing is refused, the ICMS change rule still runs.
    atribui("IcmsPara", "999");
    EXPECT_TRUE(dialogos.shown().empty());
    // The unknown code is accepted without a message and the rate still falls from 12 to 0: the
    // change rule does not wait for Confere.
    EXPECT_DOUBLE_EQ(campo("AliquotaIcms").asFloat(), 0);
    motor_->estado.Confere = true;
    atribui("AliquotaIcms", 12);
    atribui("IcmsPara", "000");
    EXPECT_DOUBLE_EQ(campo("AliquotaIcms").asFloat(), 12);
    EXPECT_FALSE(regras().somenteLeitura(QStringLiteral("AliquotaIcms")));
    atribui("IcmsPara", "040");
    EXPECT_DOUBLE_EQ(campo("AliquotaIcms").asFloat(), 0);
    // A type that is not taxed zeroes the rate and also locks its column, so that no rate can be
    // typed in again under it.
    EXPECT_TRUE(regras().somenteLeitura(QStringLiteral("AliquotaIcms")));
    atribui("IcmsPara", "999");
    EXPECT_EQ(dialogos.texts(), (QStringList{"ICMS inválido."}));
    // The refused 999 is put back to the last accepted code, 040.
    EXPECT_EQ(campo("IcmsPara").asString(), QStringLiteral("040"));
    // PIS/COFINS: without rates, type 1 keeps the row's, another type zeroes both; rates of the situation.
    atribui("AliquotaPis", 1.2);
    atribui("AliquotaCofins", 5.5);
    atribui("CofinsPara", "50");
    EXPECT_DOUBLE_EQ(campo("AliquotaPis").asFloat(), 1.2);
    EXPECT_DOUBLE_EQ(campo("AliquotaCofins").asFloat(), 5.5);
    atribui("CofinsPara", "70");
    EXPECT_DOUBLE_EQ(campo("AliquotaPis").asFloat(), 0);
    EXPECT_DOUBLE_EQ(campo("AliquotaCofins").asFloat(), 0);
    // The net value is set before the situation because choosing 51 copies it into the PIS base:
    // 200 becomes the base, with 1.65 and 3 as the rates.
    atribui("ProdutoValorLiquido", 200);
    atribui("CofinsPara", "51");
    EXPECT_DOUBLE_EQ(campo("AliquotaPis").asFloat(), 1.65);
    EXPECT_DOUBLE_EQ(campo("AliquotaCofins").asFloat(), 3);
    EXPECT_DOUBLE_EQ(campo("BaseCalculoPIS").asFloat(), 200);
    EXPECT_FALSE(regras().somenteLeitura(QStringLiteral("AliquotaPis")));
    // An NF-e's rates stay read-only, unless the mapping allowed changing PIS/COFINS.
    tipo_ = QStringLiteral("NFe");
    atribui("CofinsPara", "50");
    EXPECT_TRUE(regras().somenteLeitura(QStringLiteral("AliquotaCofins")));
    // The flag alone is not looked at here: the situation is assigned again after it, and the
    // column is asked for then.
    motor_->estado.permiteAlterarAliqPISCOFINS = true;
    atribui("CofinsPara", "51");
    EXPECT_FALSE(regras().somenteLeitura(QStringLiteral("AliquotaCofins")));
}

TEST_P(ItensImportacaoDb, TheIcmsReductionNeedsA020Or070)
{
    ui::ScopedScriptedDialogs dialogos;
    item("UN", 1);
    struct Caso {
        const char* icms;
        const char* mensagem;
    };
    // The first two cases have no message and must pass. The other two need different texts, one
    // for an ICMS that allows no reduction and one for no ICMS at all.
    for (const Caso& c : {Caso{"020", ""}, Caso{"070", ""}, Caso{"000", "Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!"},
                          Caso{"", "Para informar uma % Redução é necessário informar o ICMS. Por Favor, Verifique!"}}) {
        SCOPED_TRACE(c.icms);
        atribui("IcmsPara", QString::fromLatin1(c.icms));
        atribui("ReducaoIcms", 10);
        // The dialogs add up over the cases, so each one is measured against the count before its
        // own call.
        const size_t antes = dialogos.shown().size();
        regras().colunaFocada.clear();
        itens().edit();
        try {
            regras().validaReducaoIcms(QStringLiteral("10"));
            // Reached only when nothing was raised, so the expected message must be empty; for the
            // two refused cases this line is what fails.
            EXPECT_EQ(QString(), QString::fromUtf8(c.mensagem));
        } catch (const Abort&) {
            ASSERT_EQ(dialogos.shown().size(), antes + 1);
            EXPECT_EQ(dialogos.shown().back().text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Error);
            // A refusal clears the reduction and sends the focus to the ICMS column, where the
            // correction has to be made. The row stays in edit for the post below.
            EXPECT_TRUE(campo("ReducaoIcms").isNull());
            EXPECT_EQ(regras().colunaFocada, QStringLiteral("IcmsPara"));
        }
        itens().post();
    }
    // In the batch the same refusal is an Error without a dialog. TearDown clears the switch
    // again.
    inbound::vImportacaoMultiCTe = true;
    atribui("IcmsPara", "");
    const size_t antes = dialogos.shown().size();
    EXPECT_THROW(regras().validaReducaoIcms(QStringLiteral("5")), Error);
    EXPECT_EQ(dialogos.shown().size(), antes);
}

TEST_P(ItensImportacaoDb, TheViewerAndTheSearchButtonsOfTheTaxColumns)
{
    std::vector<double> chamadas;
    regras().mostraRegrasImpostos = [&](double a, double b, double c) { chamadas = {a, b, c}; };
    // Without a current item there are no rules to show, so the viewer is not called at all.
    regras().visualizaRegrasImpostos();
    EXPECT_TRUE(chamadas.empty());
    item("UN", 1);
    atribui("id_parametro_imp_ent_ICMS", 7);
    atribui("id_parametro_imp_ent_PISCOFINS", 9);
    regras().visualizaRegrasImpostos();
    // The order is ICMS, then a middle parameter this row never received, then PIS/COFINS. The
    // unset one arrives as 0.
    EXPECT_EQ(chamadas, (std::vector<double>{7, 0, 9}));
    // With the automatic entry tax on, a PARA button aborts before any search.
    motor_->estado.vImpostoEntradaAutomatico = true;
    // The abort comes before the search is built, so the hook records no request.
    EXPECT_THROW(regras().botaoPesquisa(QStringLiteral("IcmsPara")), Abort);
    EXPECT_TRUE(pedidos_.empty());
    motor_->estado.vImpostoEntradaAutomatico = false;
    // The answer of the search goes straight into the field of the button's column.
    resposta_ = QStringLiteral("040");
    EXPECT_TRUE(regras().botaoPesquisa(QStringLiteral("IcmsPara")));
    EXPECT_EQ(campo("IcmsPara").asString(), QStringLiteral("040"));
    // F3: a column without a button does nothing; the unit column of a CT-e neither.
    pedidos_.clear();
    EXPECT_FALSE(regras().teclaF3(QStringLiteral("QtdeCxPc")));
    tipo_ = QStringLiteral("CTe");
    EXPECT_FALSE(regras().teclaF3(QStringLiteral("UnidadeMaterial")));
    EXPECT_TRUE(pedidos_.empty());
    tipo_ = QStringLiteral("NFe");
    // The key reports that it was handled because a search was opened, even though nothing was
    // picked. The return value does not mean that the field changed.
    resposta_ = QVariant();
    EXPECT_TRUE(regras().teclaF3(QStringLiteral("UnidadeMaterial")));
    EXPECT_EQ(pedidos_.size(), 1u);
}

// ---- the linked orders

TEST_P(ItensImportacaoDb, TheOrderMemoFollowsTheTableAndTheFirstOrderDecidesDirect)
{
    db::MemDataset& oc = motor_->tabelas.RxMemoryOrdemCompra;
    // Inserted in reverse on purpose: the memo keeps the order of the table, while the decision
    // about direct orders sorts by year and number.
    for (int n : {2, 1}) {
        oc.append();
        oc.fieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).setAsFloat(2024);
        oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).setAsString(QString::number(n));
        oc.post();
    }
    EXPECT_EQ(regras().Memo_OrdemCompra, (QStringList{"2024/2", "2024/1"}));
    // 2024/1 is direct and comes first by year and number.
    regras().verificaOrdemCompraDireta();
    // The first memo line, 2024/2, is not direct, so a 1 here can come only from 2024/1.
    EXPECT_EQ(motor_->estado.ordemCompraDireta, 1);
    ui::ScopedScriptedDialogs dialogos;
    dialogos.answer(ui::Button::Yes);
    // The exclusion works on the current row, which after this is 2024/2. The memo loses that line
    // along with the row.
    oc.first();
    regras().b_exclui_ordemClick();
    EXPECT_EQ(regras().Memo_OrdemCompra, (QStringList{"2024/1"}));
    // Answering No leaves both the table and the memo alone, but the question was still asked, so
    // it appears twice in the texts.
    dialogos.answer(ui::Button::No);
    regras().b_exclui_ordemClick();
    EXPECT_EQ(regras().Memo_OrdemCompra, (QStringList{"2024/1"}));
    EXPECT_EQ(dialogos.texts(), (QStringList{"Confirma exclusão do registro selecionado?", "Confirma exclusão do registro selecionado?"}));
    // From here the memo is set by hand and the table is not touched: the decision reads the memo.
    // An empty memo counts as not direct.
    regras().Memo_OrdemCompra = QStringList{"2024/2"};
    regras().verificaOrdemCompraDireta();
    EXPECT_EQ(motor_->estado.ordemCompraDireta, 0);
    regras().Memo_OrdemCompra.clear();
    regras().verificaOrdemCompraDireta();
    EXPECT_EQ(motor_->estado.ordemCompraDireta, 0);
    // The category's demand for an order.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA) VALUES (4, 'Compra', 1)");
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA) VALUES (5, 'Outra', NULL)");
    // Only a stored 1 demands an order. A null in category 5 and the unregistered category 99 both
    // count as no demand.
    EXPECT_TRUE(RegrasItensImportacao::categoriaExigeOrdemCompra(4));
    EXPECT_FALSE(RegrasItensImportacao::categoriaExigeOrdemCompra(5));
    EXPECT_FALSE(RegrasItensImportacao::categoriaExigeOrdemCompra(99));
}

TEST_P(ItensImportacaoDb, TheOrderSearchListsTheGroupsOpenOrdersAndAPickAddsOne)
{
    exec("INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO) VALUES (1, 1, 'Insumos')");
    exec("UPDATE KAVRO_MAT.MATERIAL SET CODIGO_FAMILIA = 1, CODIGO_GRUPO = 1");
    // The emitter's head office and a branch of it; a supplier of no group.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET CGC_MATRIZ = '11222333000100' WHERE CODIGO_FORNECEDOR = 10");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (12, 'Filial', '11222333000262', '11222333000100')");
    exec("INSERT INTO KAVRO_MAT.CONDICAO_PAGAMENTO_COMPRA (CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (1, '30/60/90 DIAS')");
    exec("INSERT INTO KAVRO_MAT.COTACAO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2024, 7)");
    exec("INSERT INTO KAVRO_MAT.COTACAO_COMPRA_FORNECEDOR (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_CONDICAO_PAGAMENTO) VALUES (2024, 7, 10, 1)");
    // The index is worth 5 on the entry date used below and is given to order 2024/2 alone, so
    // only that order's values are multiplied.
    exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (2, 'Dólar')");
    exec("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, '2024-03-10', 5)");
    // This reaches just orders 2024/1 and 2024/2, the ones there so far; the orders inserted
    // further down bring their own values.
    exec("UPDATE KAVRO_MAT.ORDEM_COMPRA SET ENVIADA = 1, APROVADO = 'S', VALOR_TOTAL = 100");
    exec("UPDATE KAVRO_MAT.ORDEM_COMPRA SET CODIGO_INDICE = 2 WHERE NUMERO_ORDEM_COMPRA = 2");
    // Each of these items has 10 ordered and 4 received at a price of 2, so 6 x 2 = 12 is still
    // pending on each.
    exec("UPDATE KAVRO_MAT.ITEM_COMPRA SET APROVADO = 1, QUANTIDADE_RECEBIDA = 4, VALOR_UNITARIO = 2");
    struct Ordem {
        int numero, fornecedor, empresa, enviada;
        const char* aprovado;
        const char* baixa;
        double recebida;
    };
    // Order 3 is acceptable. Each of the others breaks one condition: 4 is fully received, 5 was
    // not sent, 6 is not approved, 7 has a closing date, 8 is another company's and 9 is from a
    // supplier outside the group.
    for (const Ordem& o : {Ordem{3, 12, 1, 1, "S", nullptr, 0}, Ordem{4, 10, 1, 1, "S", nullptr, 10}, Ordem{5, 10, 1, 0, "S", nullptr, 0},
                           Ordem{6, 10, 1, 1, "N", nullptr, 0}, Ordem{7, 10, 1, 1, "S", "2024-03-01", 0}, Ordem{8, 10, 2, 1, "S", nullptr, 0},
                           Ordem{9, 11, 1, 1, "S", nullptr, 0}}) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                            " ENVIADA, APROVADO, DATA_BAIXA, VALOR_TOTAL) VALUES (2024, %1, '2024/%1', %2, %3, %4, '%5', %6, 50)")
                 .arg(o.numero)
                 .arg(o.empresa)
                 .arg(o.fornecedor)
                 .arg(o.enviada)
                 .arg(QLatin1String(o.aprovado), o.baixa ? QStringLiteral("'%1'").arg(QLatin1String(o.baixa)) : QStringLiteral("NULL")));
        // The item keys are ten times the order number, 30 to 90, which keeps them clear of the
        // fixture's items 1 to 3.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
                            " QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, APROVADO) VALUES (%1, %1, 2024, %2, 100, 10, %3, 5, 1)")
                 .arg(o.numero * 10)
                 .arg(o.numero)
                 .arg(o.recebida));
    }
    // Process 2024/8 has no quotation, so the payment term of order 3 has to come from the payment
    // forms registered for the process.
    exec("UPDATE KAVRO_MAT.ORDEM_COMPRA SET ANO_PROCESSO = 2024, NUMERO_PROCESSO = 8 WHERE NUMERO_ORDEM_COMPRA = 3");
    exec("INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (1, '30 DIAS')");
    exec("INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (2, 'A VISTA')");
    // The later due date is inserted first, so the expected "A VISTA / 30 DIAS" can come only from
    // sorting by date.
    exec("INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_FORMA_PAGAMENTO, DATA_VENCIMENTO)"
         " VALUES (2024, 8, 12, 1, '2024-04-10')");
    exec("INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_FORMA_PAGAMENTO, DATA_VENCIMENTO)"
         " VALUES (2024, 8, 12, 2, '2024-03-10')");
    motor_->tela.dataEntrada = QDate(2024, 3, 10);
    const PedidoPesquisaImportacao p = regras().pedidoPesquisaOrdens();
    EXPECT_EQ(p.largura, 750);
    EXPECT_EQ(p.colunaResultado, 2);
    EXPECT_FALSE(p.pesquisaPalavra);
    EXPECT_EQ(colunas(p), (QStringList{"Ordem Compra", "Documento", "Data", "Processo Compra", "Previsão Entrega", "Atraso", "Valor",
                                      "Vr.Pendente", "Índice", "Valor Índice"}));
    QStringList documentos;
    // Keeps three of the ten columns: the document, the value and what is pending.
    for (const QString& l : linhas(p))
        documentos << l.section(QLatin1Char('|'), 1, 1) + QLatin1Char('=') + l.section(QLatin1Char('|'), 6, 7);
    // The index factor multiplies the value and what is pending.
    EXPECT_EQ(documentos, (QStringList{"2024/1=100|24", "2024/2=500|60", "2024/3=50|50"}));
    // Two picks give two memo lines; the items are checked again.
    resposta_ = QStringLiteral("2024/2");
    regras().b_add_ordemClick();
    resposta_ = QStringLiteral("2024/3");
    regras().b_add_ordemClick();
    EXPECT_EQ(regras().Memo_OrdemCompra, (QStringList{"2024/2", "2024/3"}));
    db::MemDataset& oc = motor_->tabelas.RxMemoryOrdemCompra;
    oc.first();
    // Order 2024/2 belongs to process 2024/7, where the quotation of supplier 10 gives the payment
    // condition.
    EXPECT_EQ(oc.fieldByName(QStringLiteral("PRAZO_PAGAMENTO")).asString(), QStringLiteral("30/60/90 DIAS"));
    // Without a quotation the payment forms of the order's process, by due date.
    oc.next();
    EXPECT_EQ(oc.fieldByName(QStringLiteral("PRAZO_PAGAMENTO")).asString(), QStringLiteral("A VISTA / 30 DIAS"));
    // No such order exists, so the pick adds no row and the table stays at two.
    resposta_ = QStringLiteral("2024/99");
    regras().b_add_ordemClick();
    EXPECT_EQ(oc.recordCount(), 2);
}

KAVRO_DB_TEST_SUITE(ItensImportacaoDb);

// The second generation's row filling and re-validation: with direct orders the material's own
// warehouse (of the company by v_almoxarifado), never the order item's; the re-validation chooses as
// the filling and always sets the warehouse; the column's editability never changes.
TEST_P(ItensImportacaoDb, TheSecondGenerationsWarehouseIsTheMaterialsOwnWithDirectOrders)
{
    // Replaces the engine SetUp made for the third generation; the orders, stocks and materials in
    // the database are the same, so any different result is the generation's.
    usaGeracao(segundaGeracao());
    ui::ScopedScriptedDialogs dialogos;
    // The differences from the third generation: the walk replaces the 99 even with warehouse 4,
    // which has no company, or with 0 when there is none; the direct order gives 100 its own
    // warehouse 1 and not the item's 5; and 104 does not become a direct application.
    verificaAlmoxarifados({
        {"own warehouse of the company", {}, "100", "SC", 1, 0, 1, 0},
        {"own warehouse of another company: the smallest stock warehouse", {}, "103", "L", 4, 0, 4, 0},
        {"direct order: the material's own warehouse, not the item's", {"2024/1"}, "100", "SC", 1, 0, 1, 0},
        {"direct order, material's warehouse of another company", {"2024/1"}, "104", "L", 0, 0, 0, 0},
        {"order not direct with a direct-application request", {"2024/2"}, "100", "SC", 5, 1, 5, 1},
    }, false);
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
}

// Choosing a direct-application material with orders only in the memo: the second generation copies
// the memo's lines into the order table and builds the distribution; the third builds none. The
// re-validation builds it only while the order table has rows (second) or always (third).
TEST_P(ItensImportacaoDb, ChoosingADirectMaterialCopiesTheMemoIntoTheOrderTableInTheSecondGeneration)
{
    // The material itself is marked for direct application, and its unit has a conversion of 1, so
    // the filling runs to its end without a refusal.
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO)"
         " VALUES (105, 'Peça de reposição', 'UN', 'D', 1, 1)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (105, 'UN', 1)");
    // For each generation: the order table after the choice, the distributions built by the
    // choice, and those built by the walk once the table is empty. 2024/9 is no order in the
    // database, yet it is copied too: the lines are taken as they stand.
    const struct {
        const GeracaoImportacao* geracao;
        QStringList tabela;
        int rateiosEscolha, rateiosValidacaoSemTabela;
    } casos[] = {{&terceiraGeracao(), {}, 0, 1}, {&segundaGeracao(), {QStringLiteral("2024/2"), QStringLiteral("2024/9")}, 1, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        usaGeracao(*c.geracao);
        ui::ScopedScriptedDialogs dialogos;
        int rateios = 0;
        // Stands in for the building of the distribution and counts the calls, so the test sees
        // when it is asked for and for which material.
        regras().geraRateioOrdemCompra = [&](const QString& m) {
            EXPECT_EQ(m, QStringLiteral("105"));
            ++rateios;
        };
        regras().Memo_OrdemCompra = {QStringLiteral("2024/2"), QStringLiteral("2024/9")};
        item("UN", 1);
        resposta_ = 105;
        regras().escolheMaterial();
        itens().post();
        EXPECT_DOUBLE_EQ(campo("AplicacaoDireta").asFloat(), 1);
        db::MemDataset& oc = motor_->tabelas.RxMemoryOrdemCompra;
        QStringList tabela;
        // A row copied from the memo carries the whole line, such as 2024/2, in its number field.
        for (oc.first(); !oc.eof(); oc.next())
            tabela << oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asString();
        EXPECT_EQ(tabela, c.tabela);
        // The memo is the user's: the table does not rewrite it.
        EXPECT_EQ(regras().Memo_OrdemCompra, (QStringList{QStringLiteral("2024/2"), QStringLiteral("2024/9")}));
        EXPECT_EQ(rateios, c.rateiosEscolha);
        // Emptied together with the counter, so that the second count belongs to validaMateriais
        // alone. The memo still has its two lines, which shows that the second generation looks at
        // the table here and not at the memo.
        oc.emptyTable();
        rateios = 0;
        regras().validaMateriais();
        EXPECT_EQ(rateios, c.rateiosValidacaoSemTabela);
    }
}

// A blank code: the earlier generations look it up as it stands (and refuse it in their box), the
// third trims it to nothing and does nothing.
TEST_P(ItensImportacaoDb, ABlankCodeIsLookedUpByTheEarlierGenerations)
{
    // The two earlier generations differ only in the text: the second puts " - " before the same
    // sentence.
    const struct {
        const GeracaoImportacao* geracao;
        QStringList caixas;
    } casos[] = {{&terceiraGeracao(), {}},
                 {&segundaGeracao(), {QStringLiteral(" - Material não existe ou está bloqueado!")}},
                 {&primeiraGeracao(), {QStringLiteral("Material não existe ou está bloqueado!")}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        usaGeracao(*c.geracao);
        ui::ScopedScriptedDialogs dialogos;
        item("SC", 1);
        // Two blanks, not an empty string: the case is a code that has characters and yet is
        // nothing once trimmed.
        atribui("ProdutoPara", QStringLiteral("  "));
        EXPECT_EQ(dialogos.texts(), c.caixas);
    }
}

// The first generation's row filling takes the second generation's warehouse selections: with direct
// orders the material's own warehouse of the company, never the order item's.
TEST_P(ItensImportacaoDb, TheFirstGenerationsFillingTakesTheMaterialsOwnWarehouseWithDirectOrders)
{
    usaGeracao(primeiraGeracao());
    ui::ScopedScriptedDialogs dialogos;
    const struct {
        const char* material;
        // The items of order 2024/1 name warehouse 5 for both materials. 100 gets its own
        // warehouse 1; 104's own is 2, of another company, so it gets none.
        double almoxarifado, aplicacao;
    } casos[] = {{"100", 1, 0}, {"104", 0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.material);
        itens().emptyTable();
        regras().Memo_OrdemCompra = {QStringLiteral("2024/1")};
        // UN is a conversion unit of neither material, but each has a row for its principal unit,
        // SC or L, so the filling can fall back on it and go on to the warehouse.
        item("UN", 1);
        atribui("ProdutoPara", QString::fromLatin1(c.material));
        EXPECT_DOUBLE_EQ(campo("CodigoAlmoxarifado").asFloat(), c.almoxarifado);
        EXPECT_DOUBLE_EQ(campo("AplicacaoDireta").asFloat(), c.aplicacao);
    }
}

} // namespace
} // namespace kavro::test
