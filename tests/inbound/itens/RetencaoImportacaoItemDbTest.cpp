// The social-security retention and the import data of an item on both databases: the tax type's
// category rule and rates, the retention procedure with the release boxes, the totals, the base
// proposal, the company set of the suspension processes (listed and offered alike), the additions'
// statements and checks, and the look-ups of exporter, intermediary, manufacturer and state.
#include "NotaEntradaTestSupport.h"

#include "dbpackages/PKG_ITEM_ENTRADA.h"
#include "inbound/itens/ImportacaoItemEntrada.h"
#include "inbound/tributos/RetencaoPrevidenciaItem.h"
#include "platform/db/Field.h"
#include "platform/db/Sequences.h"
#include "platform/db/UpdateSQL.h"

namespace kavro::test {
namespace {

using namespace kavro::inbound;

// A row with the item's fields, made in memory from a SELECT of literals.
class RetencaoImportacaoDb : public NotaEntradaDbTest {
protected:
    // The world is built once for each test and database, on top of the base fixture's rows. The
    // tests below lean on its exact numbers: tax types 9601 to 9603, companies 1 to 4, processes
    // 9601 to 9604.
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        // These run in the order written. The last statement makes each supplier active, so the
        // look-ups find them until a test changes one.
        const char* const mundo[] = {
            // 9601 only for category 2, 9602 for every category (null), 9603 not a retention type
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, PERMITIR_TODAS_CATEGORIAS, REINF_RETENCAO_PREVIDENCIARIA,"
            " REINF_ALIQUOTA_PRINCIPAL, REINF_ALIQUOTA_CPRB, REINF_ALIQUOTA_15_ANOS, REINF_ALIQUOTA_20_ANOS, REINF_ALIQUOTA_25_ANOS,"
            " PERMITIR_ALIQUOTAS_DIVERSAS) VALUES (9601, 'INSS CATEGORIA', 1, 0, 1, 11, 3.5, 4, 3, 2, 1)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, PERMITIR_TODAS_CATEGORIAS, REINF_RETENCAO_PREVIDENCIARIA,"
            " REINF_ALIQUOTA_PRINCIPAL) VALUES (9602, 'INSS GERAL', 1, NULL, 1, 11)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, PERMITIR_TODAS_CATEGORIAS, REINF_RETENCAO_PREVIDENCIARIA)"
            " VALUES (9603, 'IRRF', 1, 1, 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA (CODIGO_TIPO_IMPOSTO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (9601, 2)",
            "INSERT INTO KAVRO_FIS.REINF_TABELA_CODIGO (TABELA, CODIGO, DESCRICAO) VALUES ('INDICATIVO_SUSPENSAO', 1, 'LIMINAR')",
            "INSERT INTO KAVRO_FIS.REINF_TABELA_CODIGO (TABELA, CODIGO, DESCRICAO) VALUES ('TIPO_PROCESSO', 2, 'JUDICIAL')",
            "INSERT INTO KAVRO_FIS.REINF_TABELA_CODIGO (TABELA, CODIGO, DESCRICAO) VALUES ('CLASSIFICACAO_SERVICOS', 100000001, 'LIMPEZA')",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (4, 'COLIGADA QUATRO')",
            // 2 is a branch of 1; 4 an associated branch of 1
            "INSERT INTO KAVRO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, COLIGADA) VALUES (1, 2, 0)",
            "INSERT INTO KAVRO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, COLIGADA) VALUES (1, 4, 1)",
            "UPDATE KAVRO_MAT.FORNECEDOR SET SITUACAO = 'A'",
        };
        for (const char* s : mundo)
            exec(QString::fromUtf8(s));
        // one process of each company 1 to 4, one suspension each (key 960N)
        for (int e = 1; e <= 4; ++e) {
            // The key is 9600 plus the company, so a result such as 9603 tells at once whose
            // process came back.
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.REINF_PROCESSO (ID_REINF_PROCESSO, NUMERO_PROCESSO, CODIGO_TIPO_PROCESSO, CODIGO_EMPRESA)"
                                " VALUES (%1, '%2', 2, %3)").arg(9600 + e).arg(QStringLiteral("0000000%1202640300001").arg(e)).arg(e));
            // The marker %1 stands twice, so one argument fills both the suspension's key and the
            // process it belongs to. Either one can therefore be named by the same number, 9602
            // for company 2.
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.REINF_PROCESSO_SUSPENSAO (ID_REINF_PROCESSO_SUSPENSAO, ID_REINF_PROCESSO, CODIGO_SUSPENSAO,"
                                " CODIGO_INDICATIVO_SUSPENSAO) VALUES (%1, %1, '%2', 1)").arg(9600 + e).arg(e));
        }
    }

    // The item row: a query of literals the rules read and write, in edit state.
    std::unique_ptr<db::Query> item(const QString& colunas)
    {
        // DUAL gives exactly one row, so the literals become that row's field values. With cached
        // updates the row can be edited although no table stands behind it, and nothing here
        // applies the cache. Null columns are written as CAST so that the field gets a type.
        auto q = std::make_unique<db::Query>(db());
        q->sql() << QStringLiteral("SELECT %1 FROM KAVRO.DUAL").arg(colunas);
        q->setCachedUpdates(true);
        q->open();
        q->edit();
        return q;
    }

    // Runs the process search as the given company and turns each row into "ID/type", for instance
    // "9604/Judicial". The list is sorted so that a comparison does not depend on the order the
    // database returns.
    QStringList processosOferecidos(int empresa)
    {
        db::Query q(db());
        q.sql() = RetencaoPrevidenciaSql::pesquisaProcessos();
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
        q.open();
        QStringList ids;
        for (q.first(); !q.eof(); q.next())
            ids << q.fieldByName(QStringLiteral("ID")).asString() + QLatin1Char('/') + q.fieldByName(QStringLiteral("Tipo Processo")).asString();
        ids.sort();
        return ids;
    }
};

// The rule is tried twice, by the look-up of one code and by the search list, because a type
// offered by the list must also be accepted when its code is typed.
TEST_P(RetencaoImportacaoDb, TaxTypeFollowsTheCategoryRuleAndTheSupplierFlagPicksTheRate)
{
    // category 2 listed for 9601; 9602 for all; 9603 never (no retention type)
    EXPECT_TRUE(leTipoImpostoRetencao(db(), 9601, 2).has_value());
    // 9601 has PERMITIR_TODAS_CATEGORIAS 0 and only category 2 in its link table, so category 1
    // finds nothing.
    EXPECT_FALSE(leTipoImpostoRetencao(db(), 9601, 1).has_value());
    // 9602 has no category row at all; its null PERMITIR_TODAS_CATEGORIAS has to count as open to
    // all, not as closed.
    EXPECT_TRUE(leTipoImpostoRetencao(db(), 9602, 1).has_value());
    // 9603 is open to all categories, but its REINF_RETENCAO_PREVIDENCIARIA is 0 and that alone
    // keeps it out.
    EXPECT_FALSE(leTipoImpostoRetencao(db(), 9603, 1).has_value());
    for (int categoria : {1, 2}) {
        db::Query q(db());
        q.sql() = RetencaoPrevidenciaSql::pesquisaTipoImposto();
        q.paramByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsFloat(categoria);
        q.open();
        QStringList codigos;
        for (q.first(); !q.eof(); q.next())
            codigos << q.fieldByName(QStringLiteral("Código")).asString();
        codigos.sort();
        // The whole list is compared, so a further retention type open to these categories in the
        // base rows would break this as well.
        EXPECT_EQ(codigos, categoria == 2 ? QStringList({"9601", "9602"}) : QStringList({"9602"})) << categoria;
    }

    // The rates used below come from this row: 11 principal, 3.5 CPRB and 4 for 15 years.
    const auto tipo = *leTipoImpostoRetencao(db(), 9601, 2);
    EXPECT_TRUE(tipo.permiteAliquotasDiversas);
    // The flag is a QVariant so that a supplier with no value can be tried too; null has to act
    // like 0 and give the principal rate 11, while 1 gives the CPRB rate 3.5.
    const struct {
        QVariant flag;
        double aliquota;
    } casos[] = {{1, 3.5}, {0, 11}, {QVariant(), 11}};
    for (const auto& c : casos) {
        // Each case gets a fresh row, so a rate written by one case cannot pass for the result of
        // the next.
        auto i = item(QStringLiteral("CAST(NULL AS VARCHAR(60)) DESCRICAO_TIPO_IMPOSTO, 0 PERMITIR_ALIQUOTAS_DIVERSAS,"
                                     " 0.0 PREV_ALIQUOTA, 0.0 PREV_ALIQUOTA_15_ANOS, 0.0 PREV_ALIQUOTA_20_ANOS, 0.0 PREV_ALIQUOTA_25_ANOS,"
                                     " CAST(NULL AS NUMERIC(15,2)) PREV_BASE_CALCULO, 500.0 PREV_BASE_15_ANOS,"
                                     " CAST(NULL AS NUMERIC(15,2)) PREV_RETENCAO_ADICIONAL"));
        aplicaTipoImpostoRetencao(*i, tipo, c.flag);
        EXPECT_DOUBLE_EQ(i->fieldByName(QStringLiteral("PREV_ALIQUOTA")).asFloat(), c.aliquota) << c.flag.toString().toStdString();
        EXPECT_EQ(i->fieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO")).asString(), QStringLiteral("INSS CATEGORIA"));
        // The 15-year rate comes from the tax type whatever the supplier's flag says; the flag
        // only decides the principal rate.
        EXPECT_DOUBLE_EQ(i->fieldByName(QStringLiteral("PREV_ALIQUOTA_15_ANOS")).asFloat(), 4);
        EXPECT_FALSE(i->fieldByName(QStringLiteral("PREV_BASE_CALCULO")).isNull());   // nulls to 0
        // Only empty amounts are set to 0. A base already typed, here 500, must survive a change
        // of tax type.
        EXPECT_DOUBLE_EQ(i->fieldByName(QStringLiteral("PREV_BASE_15_ANOS")).asFloat(), 500);
        EXPECT_DOUBLE_EQ(i->fieldByName(QStringLiteral("PREV_RETENCAO_ADICIONAL")).asFloat(), 0);
    }
}

TEST_P(RetencaoImportacaoDb, ProcedureComputesUnlessReleasedAndTotalsKeepNegatives)
{
    // The principal retention starts at 120, on purpose not the 110 that 1000 x 11% gives, so each
    // run below shows whether the field was recalculated or left alone.
    const QString colunas = QStringLiteral(
        "1000.0 PREV_BASE_CALCULO, 11.0 PREV_ALIQUOTA, 120.0 PREV_RETENCAO_PRINCIPAL, 20.0 PREV_RETENCAO_SUBCONTRATADO,"
        " 30.0 PREV_VALOR_PROCESSO_PRINCIPAL, 333.33 PREV_BASE_15_ANOS, 4.0 PREV_ALIQUOTA_15_ANOS, 100.0 PREV_BASE_20_ANOS,"
        " 3.0 PREV_ALIQUOTA_20_ANOS, CAST(NULL AS NUMERIC(15,2)) PREV_BASE_25_ANOS, 2.0 PREV_ALIQUOTA_25_ANOS,"
        " 0.0 PREV_RETENCAO_ADICIONAL, 50.0 PREV_VALOR_PROCESSO_ADICIONAL,"
        " 0.0 PREV_TOTAL_PRINCIPAL, 0.0 PREV_TOTAL_ADICIONAL, 0.0 PREV_TOTAL_GERAL");
    // 333.33 x 4% = 13.3332 -> 13.33; 100 x 3% = 3.00; empty 25-year base counts 0
    auto livre = item(colunas);
    // The first flag releases the principal, the second the additional. With both off, both
    // amounts are calculated and the totals are brought up to date in the same call.
    calculaRetencaoPrevidencia(db(), *livre, false, false);
    EXPECT_DOUBLE_EQ(livre->fieldByName(QStringLiteral("PREV_RETENCAO_PRINCIPAL")).asFloat(), 110);
    // Compared with a tolerance because cents such as 16.33 have no exact binary form.
    EXPECT_NEAR(livre->fieldByName(QStringLiteral("PREV_RETENCAO_ADICIONAL")).asFloat(), 16.33, 1e-9);
    // Subcontracted retention and process value are both taken off: 110 - 20 - 30 = 60.
    EXPECT_NEAR(livre->fieldByName(QStringLiteral("PREV_TOTAL_PRINCIPAL")).asFloat(), 60, 1e-9);
    // 16.33 - 50 = -33.67: a process value above the retention leaves a negative total, which is
    // not cut to 0.
    EXPECT_NEAR(livre->fieldByName(QStringLiteral("PREV_TOTAL_ADICIONAL")).asFloat(), 16.33 - 50, 1e-9);

    // released principal: the typed 120.00 stays, the additional and the totals follow
    auto liberado = item(colunas);
    calculaRetencaoPrevidencia(db(), *liberado, true, false);
    EXPECT_DOUBLE_EQ(liberado->fieldByName(QStringLiteral("PREV_RETENCAO_PRINCIPAL")).asFloat(), 120);
    // The total is built on the amount that stayed in the field: 120 - 20 - 30 = 70.
    EXPECT_NEAR(liberado->fieldByName(QStringLiteral("PREV_TOTAL_PRINCIPAL")).asFloat(), 70, 1e-9);
    EXPECT_NEAR(liberado->fieldByName(QStringLiteral("PREV_RETENCAO_ADICIONAL")).asFloat(), 16.33, 1e-9);

    // an item not in edit is not written
    auto lido = item(colunas);
    // Cancel takes the row out of edit state with its opened values; a 110 below would mean that
    // the calculation had written all the same.
    lido->cancel();
    calculaRetencaoPrevidencia(db(), *lido, false, false);
    EXPECT_DOUBLE_EQ(lido->fieldByName(QStringLiteral("PREV_RETENCAO_PRINCIPAL")).asFloat(), 120);

    // the totals of the example: 110 - 20 - 30 = 60; 40 - 50 = -10; 50
    auto t = item(QStringLiteral("110.0 PREV_RETENCAO_PRINCIPAL, 20.0 PREV_RETENCAO_SUBCONTRATADO, 30.0 PREV_VALOR_PROCESSO_PRINCIPAL,"
                                 " 40.0 PREV_RETENCAO_ADICIONAL, 50.0 PREV_VALOR_PROCESSO_ADICIONAL,"
                                 " 0.0 PREV_TOTAL_PRINCIPAL, 0.0 PREV_TOTAL_ADICIONAL, 0.0 PREV_TOTAL_GERAL"));
    // Called alone, it works only from the fields of the row and needs no database; the retentions
    // 110 and 40 are taken as they stand, not recalculated.
    totalizaRetencaoPrevidencia(*t);
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("PREV_TOTAL_PRINCIPAL")).asFloat(), 60);
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("PREV_TOTAL_ADICIONAL")).asFloat(), -10);
    // The general total is the sum of the other two with their signs: 60 + (-10) = 50. Cutting the
    // negative one to 0 would give 60.
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("PREV_TOTAL_GERAL")).asFloat(), 50);
}

// A plain TEST, since the calculation takes numbers and needs neither fixture nor database.
TEST(CalcularImpostosPrevidencia, RoundsEachClassToTheCent)
{
    // Base and rate go in pairs, the principal first and then the three additional classes. 0.125
    // x 4% gives 0.005, exactly half a cent, so the rounding of each class shows.
    const auto r = dbpackages::PKG_ITEM_ENTRADA::CALCULAR_IMPOSTOS_PREVIDENCIA(1020.05, 11, 0.125, 4, 0.125, 4, 0.125, 4);
    EXPECT_DOUBLE_EQ(r.principal, 112.21);   // 112.2055
    // Rounding only the sum, 0.015, would give 0.02.
    EXPECT_DOUBLE_EQ(r.adicional, 0.03);     // 0.005 three times, each rounded up: not 0.02
}

TEST_P(RetencaoImportacaoDb, BaseProposalWithAndWithoutTheDiscount)
{
    // Goods plus accessory expenses make 1050. With false the discount of 30 is taken off, giving
    // 1020; with true it is left in the base.
    auto i = item(QStringLiteral("1000.0 VALOR_MERCADORIA, 50.0 DESPESAS_ACESSORIAS, 30.0 DESCONTO_NOTA"));
    EXPECT_DOUBLE_EQ(baseRetencaoProposta(*i, false), 1020);
    EXPECT_DOUBLE_EQ(baseRetencaoProposta(*i, true), 1050);
}

TEST_P(RetencaoImportacaoDb, ProcessesOfTheCompanySetAreListedAndOfferedOthersNeither)
{
    // company 1 alone (no branch of anyone); 2 a non-associated branch of 1: its head's processes,
    // not its own; 4 an associated branch: itself only; 3: itself
    const struct {
        // The company that asks, which need not be the owner of the processes: 2 asks and gets
        // 9601, because its FILIAL row points to 1 with COLIGADA 0. The same kind of row with
        // COLIGADA 1 leaves 4 with its own 9604.
        int empresa;
        // The complete list, so it also says what must be absent: head company 1 is not offered
        // 9602 of its branch.
        QStringList esperados;
    } casos[] = {{1, {"9601/Judicial"}}, {2, {"9601/Judicial"}}, {4, {"9604/Judicial"}}, {3, {"9603/Judicial"}}};
    for (const auto& c : casos)
        EXPECT_EQ(processosOferecidos(c.empresa), c.esperados) << c.empresa;

    // an item of company 2 with rows of the processes of companies 1 and 3: only 1's is listed,
    // and the suspension of 3 is not read back for it
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, SEQUENCIAL_ITEM_ENTRADA, TIPO,"
                        " ID_REINF_PROCESSO_SUSPENSAO, VALOR) VALUES (1, 77, 'P', 9601, 10)"));
    // Fits item 77 and type P, so only the company set can keep it out of the list.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, SEQUENCIAL_ITEM_ENTRADA, TIPO,"
                        " ID_REINF_PROCESSO_SUSPENSAO, VALOR) VALUES (2, 77, 'P', 9603, 20)"));
    // Has the process of company 1 but type A, so only the type filter can keep it out. Together
    // with the row before, a count of 1 proves both filters.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, SEQUENCIAL_ITEM_ENTRADA, TIPO,"
                        " ID_REINF_PROCESSO_SUSPENSAO, VALOR) VALUES (3, 77, 'A', 9601, 40)"));
    db::Query lista(db());
    lista.sql() = RetencaoPrevidenciaSql::processosItem();
    lista.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(77);
    lista.paramByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("P"));
    // Company 2 stands for its head here, which is why the row with 9601 passes.
    lista.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(2);
    lista.open();
    // Stops the test here if the count is wrong, since the fields read next belong to the current
    // row.
    ASSERT_EQ(lista.recordCount(), 1);
    EXPECT_EQ(lista.fieldByName(QStringLiteral("ID_ITEM_ENTRADA_PROCESSO")).asInteger(), 1);
    // The item's list shows the description as the code table stores it, in capitals.
    EXPECT_EQ(lista.fieldByName(QStringLiteral("DESCRICAO_TIPO_PROCESSO")).asString(), QStringLiteral("JUDICIAL"));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("DESCRICAO_INDICATIVO_SUSPENSAO")).asString(), QStringLiteral("LIMINAR"));
    for (int suspensao : {9601, 9603}) {
        db::Query q(db());
        q.sql() = RetencaoPrevidenciaSql::suspensaoEscolhida();
        q.paramByName(QStringLiteral("ID_REINF_PROCESSO_SUSPENSAO")).setAsFloat(suspensao);
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(2);
        q.open();
        // The chosen suspension is read under the same company set as the lists, so a key from
        // outside it, 9603, comes back empty.
        EXPECT_EQ(q.isEmpty(), suspensao == 9603) << suspensao;
        if (!q.isEmpty()) {
            // This query gives the type in mixed case, like the search list it serves and unlike
            // the item's list above.
            EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_TIPO_PROCESSO")).asString(), QStringLiteral("Judicial"));
        }
    }
}

// Follows one addition through its whole path: append, defaults, checks, manufacturer look-up,
// post, write and read back.
TEST_P(RetencaoImportacaoDb, AdditionsAreWrittenWithTheirKeyAndRefusedInOrder)
{
    db::Query adicao(db());
    db::UpdateSQL upd;
    adicao.sql() = ImportacaoItemSql::adicoes();
    ImportacaoItemSql::montaUpdAdicao(upd);
    // With cached updates post only keeps the row in memory; applyUpdates writes it through the
    // statements set up in the update object.
    adicao.setCachedUpdates(true);
    adicao.setUpdateObject(&upd);
    adicao.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(55);
    adicao.open();
    adicao.append();
    // Must follow the append, as it fills the new row. The test itself never sets the key or the
    // item, yet the row is later found under item 55.
    novaAdicao(adicao, 55);
    // The key exists before anything is written; it is kept to check that the stored row carries
    // the same one.
    const qint64 chave = adicao.fieldByName(QStringLiteral("ID_ITEM_ENTRADA_ADICAO")).asInteger();
    EXPECT_GT(chave, 0);
    // Number and manufacturer are both missing, but only one message is given: the number comes
    // first.
    EXPECT_EQ(recusaAdicao(adicao), QStringLiteral("O campo número adição deve ser informado!"));
    adicao.fieldByName(QStringLiteral("NUMERO_ADICAO")).setAsString(QStringLiteral("001"));
    EXPECT_EQ(recusaAdicao(adicao), QStringLiteral("Código do Fabricante inválido ou não informado!"));
    // a manufacturer not found clears both fields; an active one fills its entity
    adicao.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QStringLiteral("99999"));
    // An entity is put in beforehand so that the clearing can be seen.
    adicao.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).setAsFloat(1);
    aplicaFabricante(db(), adicao);
    EXPECT_TRUE(adicao.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).isNull());
    EXPECT_TRUE(adicao.fieldByName(QStringLiteral("RAZAO_SOCIAL_FABRICANTE")).isNull());
    adicao.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QStringLiteral("101"));
    aplicaFabricante(db(), adicao);
    EXPECT_FALSE(adicao.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).isNull());
    // An empty result means that the addition is accepted.
    EXPECT_FALSE(recusaAdicao(adicao).has_value());
    adicao.fieldByName(QStringLiteral("DESCONTO")).setAsFloat(12.5);
    adicao.post();
    adicao.applyUpdates();
    // The table is read directly, past the cached rows, to see what was really written.
    const QStringList gravadas = linhas(QStringLiteral("SELECT ID_ITEM_ENTRADA_ADICAO, NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO"
                                                       " FROM KAVRO_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 55"));
    ASSERT_EQ(gravadas.size(), 1);
    // The stored manufacturer is the entity 1001, not the typed supplier code 101. Only the start
    // is compared, so 12.5 and 12.50 both fit.
    EXPECT_TRUE(gravadas.first().startsWith(QString::number(chave) + QStringLiteral("|001|1001|12.5"))) << gravadas.first().toStdString();
    // the entity 1001 has two supplier codes (101, 104): the addition is read back once, with the lowest
    adicao.close();
    // The parameter still holds item 55, so reopening reads the stored addition anew. The supplier
    // code has to be found again from the entity.
    adicao.open();
    ASSERT_EQ(adicao.recordCount(), 1);
    EXPECT_EQ(adicao.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asInteger(), 101);
}

TEST_P(RetencaoImportacaoDb, ExporterIntermediaryAndStateLookUps)
{
    exec(QStringLiteral("UPDATE KAVRO_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 102"));
    // Removed first so that exactly one EX row with a name is there, whatever the base rows hold.
    exec(QStringLiteral("DELETE FROM KAVRO_MAT.ESTADO WHERE UF = 'EX'"));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('EX', 'EXTERIOR')"));
    // The fields start with marks such as X, 5 and 9, so that each clearing or zeroing below is
    // visible.
    auto i = item(QStringLiteral("CAST('102' AS VARCHAR(10)) CODIGO_FORNECEDOR_EXPORTADOR, CAST('X' AS VARCHAR(150)) RAZAO_FORNECEDOR_EXPORTADOR,"
                                 " 5.0 ID_ENTIDADE_EXPORTADOR, CAST('EX' AS VARCHAR(2)) UF_DESEMBARACO,"
                                 " CAST('X' AS VARCHAR(60)) UF_DESEMBARACO_DESCRICAO, 999999.0 IMPORT_ID_ENTIDADE_INTER,"
                                 " CAST('X' AS VARCHAR(150)) NOME_INTERMEDIADOR, 1 IMPORT_TIPO_INTERMEDIADOR,"
                                 " 4 TPVIA_TRANSPORTE_INTERMEDIARIO, 9.0 IMPORT_VALOR_ADICIONAL_RENOV"));
    // an inactive supplier: name and entity cleared, the code kept
    aplicaExportador(db(), *i);
    EXPECT_TRUE(i->fieldByName(QStringLiteral("RAZAO_FORNECEDOR_EXPORTADOR")).isNull());
    EXPECT_TRUE(i->fieldByName(QStringLiteral("ID_ENTIDADE_EXPORTADOR")).isNull());
    EXPECT_EQ(i->fieldByName(QStringLiteral("CODIGO_FORNECEDOR_EXPORTADOR")).asString(), QStringLiteral("102"));
    // The entity was cleared just before, so a value after this look-up can only come from
    // supplier 101.
    i->fieldByName(QStringLiteral("CODIGO_FORNECEDOR_EXPORTADOR")).setAsString(QStringLiteral("101"));
    aplicaExportador(db(), *i);
    EXPECT_FALSE(i->fieldByName(QStringLiteral("ID_ENTIDADE_EXPORTADOR")).isNull());
    // "EX" gives no name
    aplicaUfDesembaraco(db(), *i);
    // The state table does have a name for EX, EXTERIOR, so the empty field comes from the rule
    // and not from a failed look-up.
    EXPECT_TRUE(i->fieldByName(QStringLiteral("UF_DESEMBARACO_DESCRICAO")).isNull());
    // an intermediary not found is cleared with its name
    aplicaIntermediador(db(), *i);
    // No entity 999999 is found, so the key itself goes too, unlike the exporter, whose typed code
    // stays.
    EXPECT_TRUE(i->fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).isNull());
    EXPECT_TRUE(i->fieldByName(QStringLiteral("NOME_INTERMEDIADOR")).isNull());
    // "por conta própria" hides and clears; "Aérea" zeroes the merchant-marine value
    i->fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).setAsFloat(1001);
    // The result says whether the intermediary's fields are to be shown. Type 1 returns false and
    // clears the entity, which was filled again just before because the look-up had emptied it.
    EXPECT_FALSE(aplicaTipoIntermediador(*i));
    EXPECT_TRUE(i->fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).isNull());
    // Way 4 returns false and also resets the amount of 9 to 0, so a hidden value cannot stay in
    // the item.
    EXPECT_FALSE(aplicaViaTransporte(*i));
    EXPECT_DOUBLE_EQ(i->fieldByName(QStringLiteral("IMPORT_VALOR_ADICIONAL_RENOV")).asFloat(), 0);
    i->fieldByName(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO")).setAsInteger(1);
    // Way 1 brings the value back into view.
    EXPECT_TRUE(aplicaViaTransporte(*i));
    i->fieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")).setAsInteger(2);
    // Type 2 is on account of someone else, so the intermediary is shown again.
    EXPECT_TRUE(aplicaTipoIntermediador(*i));
}

TEST(ImportacaoItemEntrada, TransportWaysAndBookBoxOnARubroChange)
{
    const auto& vias = viasTransporteIntermediador();
    // Must hold before the fixed positions 3 and 12 are read below.
    ASSERT_EQ(vias.size(), 13u);
    // The codes run without a gap from 1 to 13, so position k holds code k + 1.
    for (size_t k = 0; k < vias.size(); ++k)
        EXPECT_EQ(vias[k].valor, int(k) + 1);
    // Position 3 is code 4, the same code that makes aplicaViaTransporte return false in the test
    // above.
    EXPECT_STREQ(vias[3].texto, "Aérea");
    EXPECT_STREQ(vias[12].texto, "Por reboque");
    const struct {
        // The rubro before the change; empty means there was none. This matters: a new type 1
        // gives Clique after an empty rubro but Marca after rubro 10 of type 2.
        const char* antiga;
        const char* tipoAntigo;
        const char* tipoNovo;
        // The expected action on the box: going from type 1 to 2 gives Clique, while 2 to 3 and 1
        // to 1 give Nada.
        ObsLivrosRubro acao;
    } casos[] = {{"", "", "1", ObsLivrosRubro::Clique},
                 {"10", "2", "1", ObsLivrosRubro::Marca},
                 {"20", "1", "2", ObsLivrosRubro::Clique},
                 {"30", "2", "3", ObsLivrosRubro::Nada},
                 {"40", "1", "1", ObsLivrosRubro::Nada}};
    for (const auto& c : casos)
        EXPECT_EQ(obsLivrosTrocaRubro(QString::fromLatin1(c.antiga), QString::fromLatin1(c.tipoAntigo), QString::fromLatin1(c.tipoNovo)),
                  c.acao)
            << c.antiga;
}

// TEST_P cases run only once their suite is instantiated, so the database tests above depend on
// this line; the two plain TESTs do not.
KAVRO_DB_TEST_SUITE(RetencaoImportacaoDb);

} // namespace
} // namespace kavro::test
