// The rows the third generation's save writes with its items, every column as the database holds it,
// against goldens of our own (tests/xmlimport/goldens/linhas_*): the public NF-e of 41 items and a
// table of documents that take each road of the item's columns (taxed and untaxed situations,
// automatic taxes, remittance notes with retained ST, cost rows, a CT-e and its remembered parameter).
#include "GravacaoImportacaoTeste.h"
#include "support/Fixtures.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Saves imported items through the inherited helpers and compares the rows stored in the database
// with a named golden. One test saves a public NF-e, the other walks a table of small cases that
// share the lookup rows inserted at its start. Each case clears the previous save, prepares a
// document, writes its item rows, applies an optional adjustment, saves and compares, in that
// order. The class adds nothing to its base and only gives the suite its own name.
class LinhasItensGravadasDb : public GravacaoImportacaoDb {};

TEST_P(LinhasItensGravadasDb, thePublicNfeOf41Items)
{
    QFile arquivo(fixturePath(QStringLiteral("sped-da/tests/fixtures/xml/nfe.xml")));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly), "sped-da/tests/fixtures/xml/nfe.xml");
    preparaNfePublica(QString::fromUtf8(arquivo.readAll()));
    ui::ScopedScriptedDialogs dialogos;
    // An empty text means the save went through; anything else stops the test before rows are
    // compared and is printed in the failure.
    ASSERT_EQ(grava(), QString());
    EXPECT_TRUE(confereLinhasGravadas(QStringLiteral("nfe_publica")));
}

TEST_P(LinhasItensGravadasDb, eachRoadOfTheItemsColumns)
{
    // Inserted once, ahead of the loop, for the cases to share. The first case has one item with
    // IPI 50 and one with 53, of types 1 and 3 here.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('050', 'Tributada', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('053', 'Não tributada', 3)");
    // This situation has the ST flag set and 040 below does not; the third and second items of the
    // first case use them.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA)"
         " VALUES ('010', 'Com ST', 1, 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA)"
         " VALUES ('040', 'Isenta', 2, 0)");
    // Type 1 together with the zero-rate flag: the item that names 73 still brings rates of 1.65
    // and 7.6.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO)"
         " VALUES ('73', 'Alíquota zero', 1, 1)");
    // Account 3101 is the one the cost case distributes its 1000 to.
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 3101, 'Insumos', 1)");
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, CODIGO_MUNICIPIO_IBGE) VALUES (40, 'São Paulo', 3550308)");
    // Amounts in the cases mostly fit together: in the first item 100 plus 10 of freight at 12%
    // gives 13.2, in the remittance 44 at 18% gives 7.92. Change a base, rate or value together
    // with its golden.
    const struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        // Left empty by cases that need no change. The cost case captures the fixture to reach
        // distribuiCusto, which is fine as the callback runs inside this test.
        std::function<void(MotorImportacaoXml&)> ajusta;
        // Last and defaulted, so that only the CT-e case has to name it.
        bool cte = false;
    } casos[] = {
        {"impostos",
         {{{"ProdutoPara", "100"}, {"ProdutoValor", 100.0}, {"ValorFrete", 10.0}, {"IpiPara", "50"}, {"AliquotaIPI", 10}, {"BaseCalculoIPI", 0},
           {"AliquotaPis", 1.65}, {"AliquotaCofins", 7.6}, {"BaseCalculoPIS", 0}, {"AliquotaIcms", 12}, {"ValorIcms", 13.2}},
          {{"ProdutoPara", "101"}, {"ProdutoValor", 200.0}, {"IpiPara", "53"}, {"AliquotaIPI", 5}, {"ValorIPI", 7.5}, {"BaseCalculoIPI", 150},
           {"CofinsPara", "73"}, {"AliquotaPis", 1.65}, {"AliquotaCofins", 7.6}, {"ValorPIS", 3.3}, {"IcmsPara", "040"}, {"AliquotaIcms", 12},
           {"id_item", 2}},
          {{"ProdutoPara", "102"}, {"ProdutoValor", 300.0}, {"DescontoItem", 12.34}, {"DespesasAcessorias", 5.5}, {"IcmsPara", "010"},
           {"BaseCalculoIcmsST", 330.0}, {"AliquotaIcmsST", 18}, {"ValorIcmsST", 23.4}, {"ReducaoIcms", 10}, {"QtdeCxPc", 3}, {"id_item", 3}}},
         {}},
        {"automatico",
         {{{"ProdutoValor", 100.0}, {"AliquotaIcms", 12}, {"id_parametro_imp_ent_ICMS", 77}, {"id_parametro_imp_ent_IPI", 5},
           {"FORMATO_ICMS_ST_RETIDO", 2}, {"ValorIPI", 4.0}},
          {{"ProdutoValor", 100.0}, {"AliquotaIcms", 12}, {"id_parametro_imp_ent_ICMS", 78}, {"FORMATO_ICMS_ST_RETIDO", 3}, {"id_item", 2}}},
         [](MotorImportacaoXml& m) { m.estado.vImpostoEntradaAutomatico = true; }},
        {"remessa",
         {{{"SequencialNotaSaida", 71}, {"ProdutoValor", 40.0}, {"BASE_CALCULO_ICMS_ST_RETIDO", 44.0}, {"ALIQUOTA_ICMS_ST_RETIDO", 18},
           {"ALIQUOTA_RED_ICMS_ST_RETIDO", 5}, {"VALOR_ICMS_ST_RETIDO", 7.92}, {"ValorIcmsST", 1.5}},
          {{"SequencialNotaSaida", 72}, {"ProdutoValor", 60.0}, {"QuantidadeConvertida", 0}, {"AgruparMaterial", "True"}, {"id_item", 2}}},
         [](MotorImportacaoXml& m) { m.estado.vRealizaApontamentoRetornoNotaRemessa = 1; }},
        {"custo",
         {{{"ProdutoPara", "100"}, {"CodigoAlmoxarifado", 1}, {"AplicacaoDireta", 1}, {"ProdutoValorLiquido", 1000.0}},
          {{"ProdutoPara", "101"}, {"CodigoAlmoxarifado", 2}, {"id_item", 2}}},
         [this](MotorImportacaoXml&) { distribuiCusto(QStringLiteral("100"), 3101, 1000); }},
        {"cte",
         {{{"ProdutoDe", ""}, {"ProdutoDescricao", "FRETE"}, {"ProdutoValor", 100.01}, {"ProdutoValorLiquido", 100.01}, {"CfopDe", "5353"},
           {"CfopPara", "2353"}, {"AliquotaIcms", 12}, {"ValorIcms", 12.0}, {"UnidadeMaterial", "UN"}}},
         {},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one database; without this, rows of the previous case would be compared
        // too.
        apagaGravacao();
        MotorImportacaoXml& m = c.cte ? prepara(cteTeste(), QStringLiteral("CTE"), 7) : prepara();
        // Comes after the document is prepared and before the adjustment, which may refer to the
        // items: the cost case distributes to material 100, the one in its first row.
        escreveItens(c.linhas);
        // Calling an empty std::function throws, hence the test.
        if (c.ajusta)
            c.ajusta(m);
        ui::ScopedScriptedDialogs dialogos;
        // A refused save ends the whole test, later cases included, while a mismatch in the
        // comparison below lets the loop go on.
        ASSERT_EQ(grava(), QString());
        // The case name also picks the golden, so renaming a case means renaming its golden.
        EXPECT_TRUE(confereLinhasGravadas(QLatin1String(c.nome)));
    }
}

// Without this instantiation the parameterized tests above would not run.
KAVRO_DB_TEST_SUITE(LinhasItensGravadasDb);

} // namespace
} // namespace kavro::test
