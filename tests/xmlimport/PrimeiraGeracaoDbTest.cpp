// The first generation over the database: the loading of a CT-e 1.04 (the sender's documents, the
// billing group), the mapping's differences and the save in its own order.
#include "DocumentosPrimeiraGeracao.h"
#include "xmlimport/CategoriaImportacao.h"
#include "GravacaoImportacaoTeste.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoPrimeiraGeracao.h"
#include "xmlimport/MapeamentoDePara.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Runs an electronic fiscal document through the import engine in motor_ and checks the in-memory
// tables, the boxes shown and the rows saved. A test usually inserts its lookup rows, calls
// prepara() to load the XML, then either saiCategoria() to let the mapping fill the grid or
// escreveItens() to set the grid rows itself, and ends with gravaPrimeira(). The order matters,
// since the save works on what motor_ holds at that moment. Tests that compare generations change
// geracao_ before calling prepara().
class PrimeiraGeracaoDb : public GravacaoImportacaoDb {
protected:
    void SetUp() override
    {
        // The base setup goes first, so the generation chosen on the next line is the one that
        // stands when the test body starts.
        GravacaoImportacaoDb::SetUp();
        geracao_ = &primeiraGeracao();
    }
    // The first generation's save; the message of its failure (empty when it went through).
    QString gravaPrimeira()
    {
        try {
            // The save object works on the engine's current tables and lives for this one call, so
            // a test can save again after a new prepara() or escreveItens().
            GravacaoPrimeiraGeracao(*motor_).grava();
        } catch (const Error& e) {
            return e.message();
        } catch (const Abort&) {
            // An Abort means the user has already been told why in a box, so it becomes a fixed
            // word. The tests check that word here and the reason in the dialog texts. Exceptions
            // of other types are not caught and fail the test.
            return QStringLiteral("Abort");
        }
        return {};
    }
    // The category's exit with the mapping; a refusal fails with the boxes shown.
    void saiCategoria()
    {
        motor_->estado.old_Categoria = 0;
        // Boxes opened during the exit are answered by the script and recorded, so the failure
        // message below can quote them.
        ui::ScopedScriptedDialogs d;
        try {
            motor_->categoria().edt_CategoriaEntradaExit();
        } catch (...) {
            // ADD_FAILURE is not fatal: the exception is swallowed, the test is marked failed and
            // its later checks still run, which shows how far the mapping got.
            ADD_FAILURE() << d.texts().join(QStringLiteral(" / ")).toStdString();
        }
    }
    // Order 2024/7 of supplier 10, not direct: material 100 on two items (300 and 100) with one request
    // each, on cost accounts 3101 (cost object 55) and 3102 (none).
    void cadastraOrdemComSolicitacoes()
    {
        // The item totals 300 and 100 make the shares 300/400 = 3/4 and 100/400 = 1/4, which
        // directApplicationItemsGetTheirCostRowsFromTheOrders expects back. Both items have
        // quantity 5, so a split by quantity would give halves and be noticed.
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DIRETA)"
             " VALUES (2024, 7, 1, 10, 0)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (1, 1, 2024, 7, 100, 5, 300)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (2, 2, 2024, 7, 100, 5, 100)");
        exec("INSERT INTO KAVRO_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO) VALUES (1, 1, 3101, 55)");
        // Cost object 0 stands for none here. The saved cost row is expected to hold NULL for it,
        // not 0.
        exec("INSERT INTO KAVRO_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, ID_ITEM_COMPRA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO) VALUES (2, 2, 3102, 0)");
    }
    // Walks the whole grid and leaves the cursor past the last row. A caller that goes on to read
    // single fields must call first() again.
    QStringList linhasMapeadas(const char* campo)
    {
        QStringList r;
        db::MemDataset& t = motor_->tabelas.RxMemoryData;
        for (t.first(); !t.eof(); t.next())
            r << t.fieldByName(QLatin1String(campo)).asString();
        return r;
    }
};

// ---------------------------------------------------------------------------------------------
// Loading

TEST_P(PrimeiraGeracaoDb, aCte104ListsTheSendersDocumentsAndItsDuplicates)
{
    const QString chaveNfe = QStringLiteral("35240299888777000166550010000007771000007770");
    // The CT-e names this invoice by its access key alone, so the series 2, number 777 and date
    // expected in the list can only come from this row.
    exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, CHAVE_ACESSO)"
                        " VALUES (1, 1, '2', 777, '2024-02-28', '%1')").arg(chaveNfe));
    PartesCTe104 p;
    // Two paper invoices, models 01 and 04, and one electronic invoice given only by its key. The
    // models decide the species shown: 01 gives NF and 04 gives NFP.
    p.remetente = QStringLiteral("<rem><CNPJ>55666777000122</CNPJ>"
                                 "<infNF><nDoc>1001</nDoc><serie>1</serie><dEmi>2024-02-20</dEmi><vNF>300.00</vNF><mod>01</mod></infNF>"
                                 "<infNF><nDoc>55</nDoc><serie>3</serie><dEmi>2024-02-21</dEmi><vNF>150.50</vNF><mod>04</mod></infNF>"
                                 "<infNFe><chave>%1</chave></infNFe></rem>")
                      .arg(chaveNfe);
    // The two duplicates add up to the invoice total, 50.00 + 50.01 = 100.01. The uneven cent
    // tells the first title apart from both the second one and the total.
    p.cobr = QStringLiteral("<cobr><fat><nFat>45</nFat><vOrig>100.01</vOrig></fat>"
                            "<dup><nDup>1</nDup><dVenc>2024-04-05</dVenc><vDup>50.00</vDup></dup>"
                            "<dup><nDup>2</nDup><dVenc>2024-05-05</dVenc><vDup>50.01</vDup></dup></cobr>");
    prepara(cte104Teste(p), QStringLiteral("CTE"));
    db::MemDataset& docs = motor_->tabelas.RxMemoryDocRelacionados;
    // Three documents give four rows, because a blank row stands between the paper invoices and
    // the electronic one. A change that drops the blank row breaks this count and the list below.
    ASSERT_EQ(docs.recordCount(), 4);
    QStringList linhas;
    for (docs.first(); !docs.eof(); docs.next()) {
        QStringList l;
        // The seven fields are joined with six bars, so the blank row reads as "||||||" and an
        // empty field stays visible in its place.
        for (const char* c : {"especie", "Mod", "serie", "Nota", "DataEmissao", "Valor", "chaveacesso"})
            l << docs.fieldByName(QLatin1String(c)).asString();
        linhas << l.join(QLatin1Char('|'));
    }
    // Dates are compared as the grid shows them, 2024-02-20 becoming 20/02/2024. The electronic
    // invoice has no value in its row, because neither the key nor the stored invoice supplied
    // one.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("NF|01|1|1001|20/02/2024|300.00|"), QStringLiteral("NFP|04|3|55|21/02/2024|150.50|"),
                                   QStringLiteral("||||||"), QStringLiteral("NFe|NFe|2|777|28/02/2024||") + chaveNfe}));
    // The mended billing rule: one title per duplicate.
    db::MemDataset& titulos = motor_->tabelas.RxMTitulos;
    // The count is asserted before first(), so the value check below reads a real row. 50.00 shows
    // that the title carries its duplicate's amount and not the total of 100.01.
    ASSERT_EQ(titulos.recordCount(), 2);
    titulos.first();
    EXPECT_DOUBLE_EQ(titulos.fieldByName(QStringLiteral("Valor")).asFloat(), 50.00);
    // No fill-in hint; the grid's page control by the document's kind.
    EXPECT_FALSE(motor_->tela.lbPreenchimentoVisivel);
    EXPECT_EQ(motor_->tela.alturaGradeItens, 135);
    // tipo_ is filled in by the load: the test passes "CTE" and the engine answers with its own
    // spelling, "CTe".
    EXPECT_EQ(tipo_, QStringLiteral("CTe"));
}

TEST_P(PrimeiraGeracaoDb, theSendersPaperInvoicesComeFromInfCteNormWhenTheSenderHasNone)
{
    PartesCTe104 p;
    // The billing slot of the template is used to carry the infNF, which puts it outside the
    // sender's block. The model is written "1" without its leading zero and must still give the
    // species NF.
    p.cobr = QStringLiteral("<infNF><nDoc>9</nDoc><serie>1</serie><dEmi>2024-02-20</dEmi><vNF>10.00</vNF><mod>1</mod></infNF>");
    prepara(cte104Teste(p), QStringLiteral("CTE"));
    db::MemDataset& docs = motor_->tabelas.RxMemoryDocRelacionados;
    ASSERT_EQ(docs.recordCount(), 1);
    EXPECT_EQ(docs.fieldByName(QStringLiteral("especie")).asString(), QStringLiteral("NF"));
    EXPECT_DOUBLE_EQ(docs.fieldByName(QStringLiteral("Nota")).asFloat(), 9);
}

TEST_P(PrimeiraGeracaoDb, anNfeEmitterWithoutCnpjStaysEmpty)
{
    PartesNFe p;
    // The issuer is a person with a CPF and no CNPJ element at all.
    p.emitente = QStringLiteral("<CPF>12345678909</CPF>");
    // motorTeste is called directly so that the same XML can be loaded under two generations
    // within one test. The first leaves the field empty.
    motor_ = motorTeste(nfeTeste(p), QStringLiteral("NFE"), tipo_, primeiraGeracao());
    EXPECT_TRUE(motor_->contexto.CNPJEmitente.isEmpty());
    // The second generation puts the CPF in the CNPJ field. This pins the difference, so that a
    // shared change to the loading cannot silently alter either one.
    motor_ = motorTeste(nfeTeste(p), QStringLiteral("NFE"), tipo_, segundaGeracao());
    EXPECT_EQ(motor_->contexto.CNPJEmitente, QStringLiteral("12345678909"));
}

// ---------------------------------------------------------------------------------------------
// Mapping

TEST_P(PrimeiraGeracaoDb, theCteComponentsMapInOrderAndAnUnknownOneHasIpi053AndNoPisCofins)
{
    // The remembered parameter of component FPESO for category 4. Its rates of 1.65 and 7.6 are
    // also what must not leak into the row of the unknown component that follows it.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE,"
         " CODIGO_MATERIAL, UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
         " VALUES (1, 4, 'FPESO', 100, 'KG', '090', 12, '49', 0, '50', 1.65, 7.6)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 1)");
    // This and the next inserts enter the tax codes that the parameters and the IPI mapping hand
    // out: 090 for ICMS, 50 for PIS/COFINS, 49 and 03 for IPI.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('090', 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('50', 'E', 1)");
    for (const char* c : {"49", "03"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('%1', 'E', 1)")
                 .arg(QLatin1String(c)));
    // A parameter whose material is gone still counts for this generation.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE,"
         " CODIGO_MATERIAL, UNIDADE_MEDIDA, CST_ICMS, CST_IPI, CST_PIS_COFINS) VALUES (2, 4, 'PEDAGIO', 999, 'UN', '090', '49', '50')");
    // The unknown component carries 053 as its source IPI code, and this row turns it into 03. The
    // result shows that the fixed code goes through the category's mapping like one read from a
    // document.
    exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
         " CODIGO_SITUACAO_IPI_PARA) VALUES (1, 4, '053', '03')");
    PartesCTe104 p;
    // FPESO has a parameter, FVALOR has none, and pedagio is written in lower case while its
    // parameter is stored as PEDAGIO, so it is found only if case is ignored.
    p.componentes = QStringLiteral("<Comp><xNome>FPESO</xNome><vComp>80.00</vComp></Comp><Comp><xNome>FVALOR</xNome><vComp>7.00</vComp></Comp>"
                                   "<Comp><xNome>pedagio</xNome><vComp>13.01</vComp></Comp>");
    prepara(cte104Teste(p), QStringLiteral("CTE"));
    saiCategoria();
    EXPECT_EQ(linhasMapeadas("ProdutoDescricao"), (QStringList{"FPESO", "FVALOR", "pedagio"}));
    // The parameter of a material that is gone is taken (its codes), and the row filling clears the material.
    EXPECT_EQ(linhasMapeadas("ProdutoPara"), (QStringList{"100", "", ""}));
    // The third row has 090 although its material was cleared, which proves that the PEDAGIO
    // parameter was matched. FVALOR has no parameter and stays empty.
    EXPECT_EQ(linhasMapeadas("IcmsPara"), (QStringList{"090", "", "090"}));
    db::MemDataset& t = motor_->tabelas.RxMemoryData;
    // linhasMapeadas() left the cursor at the end. Going to the first row and one further lands on
    // FVALOR, the component without a parameter.
    t.first();
    t.next();
    EXPECT_EQ(t.fieldByName(QStringLiteral("IpiDe")).asString(), QStringLiteral("053"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("IpiPara")).asString(), QStringLiteral("03"));
    EXPECT_TRUE(t.fieldByName(QStringLiteral("CofinsPara")).asString().isEmpty());
    EXPECT_TRUE(t.fieldByName(QStringLiteral("CofinsDe")).asString().isEmpty());
    // A zero here also shows that the rates of the FPESO row above were not carried over.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("AliquotaPis")).asFloat(), 0);
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("AliquotaCofins")).asFloat(), 0);
    EXPECT_TRUE(t.fieldByName(QStringLiteral("ProdutoPara")).asString().isEmpty());
}

TEST_P(PrimeiraGeracaoDb, aCteWithoutComponentsGivesOneFreightLineOfTheTotal)
{
    PartesCTe104 p;
    // With the component list empty the freight line has to be built from the document's total,
    // 100.01, under the fixed description FRETE.
    p.componentes.clear();
    prepara(cte104Teste(p), QStringLiteral("CTE"));
    saiCategoria();
    EXPECT_EQ(linhasMapeadas("ProdutoDescricao"), QStringList{"FRETE"});
    EXPECT_EQ(linhasMapeadas("ProdutoValor"), QStringList{"100.01"});
}

TEST_P(PrimeiraGeracaoDb, anNfeItemKeepsItsEmptyExtrasAndTheDocumentsIcms40AndNoDefaultRates)
{
    // Source code 01 becomes 50 for category 4. The code is expected to be mapped while the
    // default rate entered for 50 is not.
    exec("INSERT INTO KAVRO_MAT.DEPARA_ST_PIS_COFINS (ID_DEPARA_ST_PIS_COFINS, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_PIS_COFINS_DE,"
         " CODIGO_ST_PIS_COFINS_PARA) VALUES (1, 4, '01', '50')");
    // The PARA code's default rate is not applied by this generation.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, ALIQ_PIS_NAO_CUMULATIVO)"
         " VALUES ('50', 'E', 1, 1.65)");
    QString nfe = nfeTeste();
    // The replacement needs the template's ICMS group character for character, since
    // QString::replace changes nothing when the text is absent. The check for 33.00 would then
    // fail on the template's 120.00. The PIS and COFINS rates are zero, so a rate other than 0
    // could only come from the default.
    nfe.replace(QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>1000.00</vBC><pICMS>12.00</pICMS><vICMS>120.00</vICMS></ICMS00></ICMS>"),
                QStringLiteral("<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMS>33.00</vICMS></ICMS40></ICMS>"
                               "<PIS><PISAliq><CST>01</CST><vBC>0</vBC><pPIS>0</pPIS><vPIS>0</vPIS></PISAliq></PIS>"
                               "<COFINS><COFINSAliq><CST>01</CST><vBC>0</vBC><pCOFINS>0</pCOFINS><vCOFINS>0</vCOFINS></COFINSAliq></COFINS>"));
    prepara(nfe);
    saiCategoria();
    db::MemDataset& t = motor_->tabelas.RxMemoryData;
    ASSERT_EQ(t.recordCount(), 1);
    t.first();
    // ICMS40 is an exemption group, yet its vICMS of 33.00 is kept as the row's ICMS value.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("ValorIcms")).asFloat(), 33.0);
    // The XML has none of these extras. Null and zero are both accepted, as either adds nothing to
    // the item.
    for (const char* c : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
        EXPECT_TRUE(t.fieldByName(QLatin1String(c)).isNull() || t.fieldByName(QLatin1String(c)).asFloat() == 0) << c;
    EXPECT_EQ(t.fieldByName(QStringLiteral("CofinsPara")).asString(), QStringLiteral("50"));
    // The default of 1.65 entered for code 50 would show up here if this generation applied it.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("AliquotaPis")).asFloat(), 0);
}

TEST_P(PrimeiraGeracaoDb, aCfopWithADefaultIpiSituationReplacesTheItemsIpi)
{
    // Only CFOP 1102 has a default IPI situation, 03. 1101 and 2102 exist without one, so they are
    // accepted and should leave the item's IPI alone.
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO, CST_PADRAO_IPI)"
         " VALUES (1102, 'Compra', 'FE', 'E', '03')");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (1101, 'Compra', 'FE', 'E')");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (2102, 'Compra', 'FE', 'E')");
    for (const char* c : {"49", "03"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('%1', 'E', 1)")
                 .arg(QLatin1String(c)));
    prepara();
    // The item starts with IPI 49, a value different from the default 03, so a replacement can be
    // told from no change.
    escreveItens({{{"IpiPara", "49"}}});
    db::MemDataset& t = motor_->tabelas.RxMemoryData;
    // Opened before the first edit, so the single text expected at the end also proves that the
    // three valid CFOPs raised no box.
    ui::ScopedScriptedDialogs d;
    t.first();
    t.edit();
    // 1101 has no default, so the 49 already in the row survives the change.
    t.fieldByName(QStringLiteral("CfopPara")).setValue(QStringLiteral("1101"));
    t.post();
    EXPECT_EQ(t.fieldByName(QStringLiteral("IpiPara")).asString(), QStringLiteral("49"));
    t.edit();
    t.fieldByName(QStringLiteral("CfopPara")).setValue(QStringLiteral("1102"));
    t.post();
    EXPECT_EQ(t.fieldByName(QStringLiteral("IpiPara")).asString(), QStringLiteral("03"));
    // No first-digit rule: an interstate CFOP for a supplier's 5102 is taken.
    t.edit();
    t.fieldByName(QStringLiteral("CfopPara")).setValue(QStringLiteral("2102"));
    t.post();
    EXPECT_EQ(t.fieldByName(QStringLiteral("CfopPara")).asString(), QStringLiteral("2102"));
    t.edit();
    // 5999 is in no row of the table. The refusal comes out of setValue itself, not out of post(),
    // so the row is still being edited when the exception arrives.
    EXPECT_THROW(t.fieldByName(QStringLiteral("CfopPara")).setValue(QStringLiteral("5999")), Abort);
    // Leaves the edit that the refused CFOP interrupted, so the row is not posted half changed.
    t.cancel();
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("CFOP inválido.")});
    EXPECT_EQ(d.shown().back().caption, QStringLiteral("CFOP"));
}

TEST_P(PrimeiraGeracaoDb, theRowTakesTheMaterialsPrincipalUnitAndAnUnknownMaterialIsCleared)
{
    // Sack and kilo have factors 25 and 1. The factor 1 marks the principal unit, which the first
    // generation takes even though the item came in sacks.
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'SC', 25)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 1)");
    // One line per generation. The first puts KG in the material unit and leaves the stock unit
    // empty; the other two keep SC and put KG in the stock unit. The refusal texts differ too, and
    // the third clears the material without a box.
    const struct {
        const GeracaoImportacao* geracao;
        const char* unidade;
        const char* estoque;   // the stock unit the row takes
        const char* recusa;    // the box of an unknown material ("" for none)
    } casos[] = {
        {&primeiraGeracao(), "KG", "", "Material não existe ou está bloqueado!"},
        {&segundaGeracao(), "SC", "KG", " - Material não existe ou está bloqueado!"},
        {&terceiraGeracao(), "SC", "KG", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        geracao_ = c.geracao;
        // Loads a fresh engine under the generation just chosen, so that no row or unit of the
        // previous round remains.
        prepara();
        db::MemDataset& t = motor_->tabelas.RxMemoryData;
        ui::ScopedScriptedDialogs d;
        t.append();
        // Unit and quantity are written before the material, so they are already in the row when
        // the change of material fills in the units.
        t.fieldByName(QStringLiteral("UnidadeMedida")).setAsString(QStringLiteral("SC"));
        t.fieldByName(QStringLiteral("ProdutoQtde")).setAsFloat(2);
        t.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QStringLiteral("100"));
        // Setting the material may already have ended the edit, so the row is posted only if it is
        // still open.
        if (t.editing())
            t.post();
        EXPECT_EQ(t.fieldByName(QStringLiteral("UnidadeMaterial")).asString(), QLatin1String(c.unidade));
        EXPECT_EQ(t.fieldByName(QStringLiteral("UnidadeEstoque")).asString(), QLatin1String(c.estoque));
        t.edit();
        // No material 999 exists. All three generations must empty the field; they differ only in
        // what they tell the user.
        t.fieldByName(QStringLiteral("ProdutoPara")).setAsString(QStringLiteral("999"));
        if (t.editing())
            t.post();
        EXPECT_TRUE(t.fieldByName(QStringLiteral("ProdutoPara")).asString().isEmpty());
        if (!*c.recusa) {
            EXPECT_TRUE(d.shown().empty());
            continue;
        }
        // Stops the test before back(), which is undefined on an empty list.
        ASSERT_FALSE(d.shown().empty());
        // The expected text has accented letters in UTF-8, so it is read with fromUtf8;
        // QLatin1String, used for the plain field names, would garble them.
        EXPECT_EQ(d.shown().back().text, QString::fromUtf8(c.recusa));
        EXPECT_EQ(d.shown().back().caption, QStringLiteral("Material"));
    }
}

TEST_P(PrimeiraGeracaoDb, theGridsFactorIsLookedUpUnderTheUnitAsWrittenInTheEarlierGenerations)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'SC', 25)");
    for (const GeracaoImportacao* g : {&primeiraGeracao(), &segundaGeracao(), &terceiraGeracao()}) {
        SCOPED_TRACE(g->nomeFormulario().toStdString());
        geracao_ = g;
        prepara();
        // The factor starts at 1, so a lookup that finds nothing is seen as 1 and one that
        // succeeds as 25.
        escreveItens({{{"FatorConversao", 1}}});
        db::MemDataset& t = motor_->tabelas.RxMemoryData;
        t.first();
        // The unit is passed in lower case while the table holds SC. The third generation finds it
        // and sets 25; the first two look for "sc" as written, find no row and leave the 1.
        motor_->itens().AtualizaFatorConversao(QStringLiteral("100"), QStringLiteral("sc"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("FatorConversao")).asFloat(), g == &terceiraGeracao() ? 25 : 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Save

TEST_P(PrimeiraGeracaoDb, twoRowsOfOneMaterialMergeWithTheFirstCodesAndTheLastFreightAndRates)
{
    prepara();
    // Two supplier codes lead to the same material. Values, quantities, ICMS and its base add up
    // (600 + 400, 6 + 4, 72 + 48), while freight, reduction and CFOP differ between the rows so
    // that the one that wins can be recognised.
    escreveItens({{{"ProdutoValor", 600.0}, {"ProdutoQtde", 6}, {"QuantidadeConvertida", 6}, {"ValorFrete", 5.0}, {"ReducaoIcms", 10},
                   {"AliquotaIcms", 12}, {"ValorIcms", 72.0}, {"CfopPara", "1102"}, {"BaseCalculoIcms", 600.0}},
                  {{"ProdutoDe", "B2"}, {"ProdutoValor", 400.0}, {"ProdutoQtde", 4}, {"QuantidadeConvertida", 4}, {"ValorFrete", 7.0},
                   {"ReducaoIcms", 20}, {"AliquotaIcms", 12}, {"ValorIcms", 48.0}, {"CfopPara", "1101"}, {"BaseCalculoIcms", 400.0}}});
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    EXPECT_EQ(itensGravados(), 1);
    EXPECT_DOUBLE_EQ(item("VALOR_MERCADORIA").toDouble(), 1000.0);
    EXPECT_DOUBLE_EQ(item("QUANTIDADE").toDouble(), 10);
    // The CFOP comes from the first row, 1102, not from the second, 1101.
    EXPECT_DOUBLE_EQ(item("CODIGO_NATUREZA_OPERACAO").toDouble(), 1102);
    // The freight is the last row's 7, not the sum of 12. The reduction below is likewise the last
    // one, 20, and not 10 or an average.
    EXPECT_DOUBLE_EQ(item("VALOR_FRETE").toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(item("REDUCAO_ICMS").toDouble(), 20);
    EXPECT_DOUBLE_EQ(item("ICMS").toDouble(), 12);
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE").toDouble(), 120.0);
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), 1000.0);
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Dados Importados com sucesso.")});
    EXPECT_EQ(d.shown().front().caption, QStringLiteral("Informação"));
    // The tax lines of the new invoice.
    EXPECT_GT(contagem("SELECT COUNT(*) FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE CODIGO_TIPO_IMPOSTO = 1"), 0);
    // The XML stored after the commit.
    EXPECT_EQ(cabecalho("ARQUIVO_XML").toString(), nfeTeste());
}

TEST_P(PrimeiraGeracaoDb, theBasesLeftAtZeroAreComputedOrTheValueLessTheDiscount)
{
    prepara();
    // The discount has a third decimal on purpose. Rounded to cents first, the base is 1000.00 -
    // 10.00 + 5.00 + 2.00 = 997.00; unrounded it would be 996.996.
    escreveItens({{{"ProdutoValor", 1000.0}, {"DescontoItem", 10.004}, {"DespesasAcessorias", 5.0}, {"ValorFrete", 2.0},
                   {"BaseCalculoIcms", 0.0}, {"BaseCalculoIcmsST", 0.0}, {"BaseCalculoIPI", 0.0}, {"BaseCalculoPIS", 0.0}, {"IpiPara", "53"}}});
    // Entered after the grid rows but before the save, which is where the situation's type is
    // needed to treat the item's IPI as not taxed.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('53', 'NT', 'E', 3)");
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    // value - discount + expenses + freight, each at cents.
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), 997.0);
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_PIS").toDouble(), 997.0);
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_COFINS").toDouble(), 997.0);
    // No ST and an IPI not taxed: the value less the discount.
    EXPECT_NEAR(item("BASE_CALCULO_ICMS_ST").toDouble(), 989.996, 0.006);
    EXPECT_NEAR(item("BASE_CALCULO_IPI").toDouble(), 989.996, 0.006);
    EXPECT_DOUBLE_EQ(item("ALIQUOTA_IPI_NFE").toDouble(), 0);
    EXPECT_DOUBLE_EQ(item("CREDITA_IPI").toDouble(), 0);
}

TEST_P(PrimeiraGeracaoDb, aCteItemsZeroIcmsBaseIsComputedToo)
{
    prepara(cte104Teste(), QStringLiteral("CTE"));
    // A CT-e line has no supplier code, so ProdutoDe is empty and the description is the only name
    // it can be remembered by. The zero base must become the line's value, 100.01.
    escreveItens({{{"ProdutoDe", ""}, {"ProdutoDescricao", "FRETE"}, {"ProdutoValor", 100.01}, {"ProdutoQtde", 1}, {"QuantidadeConvertida", 1},
                   {"BaseCalculoIcms", 0.0}, {"UnidadeMaterial", "UN"}}});
    // With no titles there is nothing to compare with the items, so the save is not stopped by
    // amounts that this test does not care about.
    motor_->tabelas.RxMTitulos.emptyTable();
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    EXPECT_DOUBLE_EQ(item("BASE_CALCULO_ICMS").toDouble(), 100.01);
    // The CT-e's parameter remembered under the item's own description.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE WHERE MATERIAL_DESCRICAO_DE = 'FRETE'"), 1);
}

TEST_P(PrimeiraGeracaoDb, aComplementItemOfQuantityZeroIsWrittenWithItsValueAsUnitValue)
{
    // The flag is set before prepara(), so the engine loads the category already marked as a
    // complement.
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    prepara();
    escreveItens({{{"ProdutoQtde", 0}, {"QuantidadeConvertida", 0}, {"ProdutoValor", 250.0}}});
    motor_->tabelas.RxMTitulos.emptyTable();
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    EXPECT_DOUBLE_EQ(item("QUANTIDADE").toDouble(), 0);
    // No unit value can be divided out of a quantity of zero, so the whole 250.00 is written as
    // the unit value.
    EXPECT_DOUBLE_EQ(item("VALOR_UNITARIO").toDouble(), 250.0);
    // Without the complement flag the same row stops the save with nothing written.
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    // Removes what the first save wrote, items before their invoice, so that the count of zero at
    // the end speaks for the second attempt alone.
    exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
    exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
    // Prepared again so that the second attempt starts from the changed category and not from the
    // engine that saw the flag set.
    prepara();
    escreveItens({{{"ProdutoQtde", 0}, {"QuantidadeConvertida", 0}, {"ProdutoValor", 250.0}}});
    // A second recorder, so that the boxes of the refused save are not mixed with the success box
    // of the first one.
    ui::ScopedScriptedDialogs d2;
    EXPECT_EQ(gravaPrimeira(), QStringLiteral("Abort"));
    EXPECT_EQ(d2.texts(), QStringList{QStringLiteral("Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a "
                                                     "quantidade esteja preenchida! Por Favor Verifique os itens!")});
    EXPECT_EQ(notas(), 0);
}

TEST_P(PrimeiraGeracaoDb, theTitlesMatchTheDocumentTotalAtCents)
{
    // titulos is the amount typed into the single title, and passa tells whether the save must
    // accept it.
    struct Caso {
        double titulos;
        bool passa;
    };
    // Items of 100.004 against a document of 100.00.
    for (const Caso c : {Caso{100.00, true}, Caso{100.01, false}}) {
        // Titles go first, then items, then the invoice they belong to. Without this the invoice
        // saved in the accepted case would still be counted in the refused one.
        exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR");
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        PartesNFe p;
        p.vNF = QStringLiteral("100.00");
        p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>100.00</vDup></dup></cobr>");
        prepara(nfeTeste(p));
        // The item of 100.004 comes to 100.00 at cents. A title of 100.00 therefore passes in
        // spite of the 0.004, and one of 100.01 is a cent off and is refused.
        escreveItens({{{"ProdutoValor", 100.004}}});
        db::MemDataset& t = motor_->tabelas.RxMTitulos;
        ASSERT_EQ(t.recordCount(), 1);
        t.first();
        t.edit();
        t.fieldByName(QStringLiteral("Valor")).setAsFloat(c.titulos);
        t.post();
        ui::ScopedScriptedDialogs d;
        const QString r = gravaPrimeira();
        // Amount and message are printed on failure, since the loop has no trace of its own to
        // name the case.
        EXPECT_EQ(r.isEmpty(), c.passa) << c.titulos << r.toStdString();
        if (!c.passa) {
            EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Valor dos Títulos não confere com os itens da nota.")});
            EXPECT_EQ(notas(), 0);
        }
    }
}

TEST_P(PrimeiraGeracaoDb, theChecksBeforeTheUnitShowTheirBoxes)
{
    prepara();
    // One row, complete except for the target ICMS code.
    escreveItens({{{"IcmsPara", ""}}});
    ui::ScopedScriptedDialogs d;
    EXPECT_EQ(gravaPrimeira(), QStringLiteral("Abort"));
    // Exactly one box: the first failing check ends the save. The size is asserted before front()
    // is used.
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.shown().front().text, QStringLiteral("Existe campo Para do ICMS que deve ser informado."));
    EXPECT_EQ(d.shown().front().caption, QStringLiteral("Informação"));
    // Forgets the boxes seen so far, so that front() and texts() below speak for the next attempt
    // only.
    d.clear();
    // The grid is written anew, so the missing ICMS code of the previous attempt is gone and the
    // empty material is the only fault left.
    escreveItens({{{"ProdutoPara", ""}}});
    EXPECT_EQ(gravaPrimeira(), QStringLiteral("Abort"));
    // This check's caption starts with a small letter, unlike the one before. The comparison is
    // exact, so unifying the captions would break it.
    EXPECT_EQ(d.shown().front().caption, QStringLiteral("informação"));
    d.clear();
    // One row with its default values and nothing missing, so the save gets past the item checks
    // and reaches the entry date.
    escreveItens({{}});
    // A default-built QDate is null, which is how an entry date left blank looks to the save.
    motor_->tela.dataEntrada = QDate();
    EXPECT_EQ(gravaPrimeira(), QStringLiteral("Abort"));
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Operação não realizada! Data Entrada deve ser informada")});
    EXPECT_EQ(notas(), 0);
}

TEST_P(PrimeiraGeracaoDb, aFailingCommitShowsNoSuccessAndPassesTheFailureOn)
{
    prepara();
    escreveItens({{}});
    // The save calls this hook with the name of the step it is at. Throwing at "commit" imitates a
    // database that refuses the transaction once all rows have been written.
    motor_->gravacao().observa = [](const QString& passo, int) {
        if (passo == QLatin1String("commit"))
            throw Error(QStringLiteral("ORA-02091: transaction rolled back"));
    };
    ui::ScopedScriptedDialogs d;
    EXPECT_EQ(gravaPrimeira(), QStringLiteral("ORA-02091: transaction rolled back"));
    // The success box must come after the commit; shown earlier, it would be recorded here.
    EXPECT_TRUE(d.texts().isEmpty());
    // Invoice and items had been written inside the transaction, so zero rows show that it was
    // undone as a whole.
    EXPECT_EQ(notas(), 0);
    EXPECT_EQ(itensGravados(), 0);
    // The flag must not be raised before the commit has gone through, or callers would take the
    // invoice as saved.
    EXPECT_FALSE(motor_->gravacao().notaGravada);
}

TEST_P(PrimeiraGeracaoDb, directApplicationItemsGetTheirCostRowsFromTheOrders)
{
    cadastraOrdemComSolicitacoes();
    prepara();
    // Material 100 is on order 2024/7 and material 101 is not. Both are direct application, so the
    // second shows that an item without an order gets no cost row and does not stop the save.
    escreveItens({{{"AplicacaoDireta", 1}, {"ProdutoValor", 1000.0}}, {{"ProdutoPara", "101"}, {"AplicacaoDireta", 1}}});
    // Orders are given as year/number, matching the two key columns of ORDEM_COMPRA.
    motor_->itens().Memo_OrdemCompra = QStringList{QStringLiteral("2024/7")};
    motor_->tabelas.RxMTitulos.emptyTable();
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    // Material 100 by the requests' shares (3/4 and 1/4); material 101 is on no order.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"), 2);
    // The value of 1000 is split by the totals of the order's items: 1000 * 300 / 400 = 750 and
    // 1000 * 100 / 400 = 250.
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE CODIGO_EMPENHO = 3101").toDouble(), 750.0);
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE CODIGO_EMPENHO = 3102").toDouble(), 250.0);
    EXPECT_TRUE(valor("SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE CODIGO_EMPENHO = 3102").isNull());
    // The order of the boxes counts: first the success, then the reminder to distribute the costs
    // of the direct items.
    EXPECT_EQ(d.texts(), (QStringList{QStringLiteral("Dados Importados com sucesso."),
                                      QStringLiteral("No documento importado existem itens de aplicação direta.\rAntes de fechar esta nota de entrada "
                                                     "deverá ser informado a distribuição de custos do item.")}));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE"), 1);
}

TEST_P(PrimeiraGeracaoDb, aDirectOrdersItemIsSplitByItsCostRows)
{
    // This order is marked direct, so the split follows its own cost rows in ITEM_COMPRA_CUSTO
    // instead of purchase requests.
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DIRETA)"
         " VALUES (2024, 8, 1, 10, 1)");
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ID_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
         " QUANTIDADE, VALOR_TOTAL) VALUES (1, 1, 2024, 8, 100, 5, 500)");
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (1, 1, 3101, 55, 100)");
    // Both cost rows use account 3101 and differ only in the cost object, so they must stay two
    // rows and not be merged by account.
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA_CUSTO (ID_ITEM_COMPRA_CUSTO, ID_ITEM_COMPRA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (2, 1, 3101, 56, 400)");
    prepara();
    // value - discount + expenses + freight = 1000 - 20 + 10 + 10
    escreveItens({{{"AplicacaoDireta", 1}, {"DescontoItem", 20.0}, {"DespesasAcessorias", 10.0}, {"ValorFrete", 10.0}}});
    motor_->itens().Memo_OrdemCompra = QStringList{QStringLiteral("2024/8")};
    motor_->tabelas.RxMTitulos.emptyTable();
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    EXPECT_EQ(motor_->estado.ordemCompraDireta, 1);
    // The amount to split is 1000, shared as the order's costs 100 and 400 of 500: 1000 * 100 /
    // 500 = 200 and 1000 * 400 / 500 = 800.
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE CODIGO_OBJETO_CUSTO = 55").toDouble(), 200.0);
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE CODIGO_OBJETO_CUSTO = 56").toDouble(), 800.0);
    EXPECT_DOUBLE_EQ(valor("SELECT CODIGO_ALMOXARIFADO FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE CODIGO_OBJETO_CUSTO = 56").toDouble(), 1);
}

// Every column the first generation writes with its items, against its goldens: bases left at 0,
// an IPI not taxed, ICMS with ST, PIS/COFINS at zero rate, a direct-application item split by its
// order's requests, and a CT-e 1.04's lines with their remembered parameters.
TEST_P(PrimeiraGeracaoDb, theItemRowsAsWritten)
{
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('53', 'NT', 'E', 3)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA)"
         " VALUES ('010', 'Com ST', 1, 1)");
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO)"
         " VALUES ('73', 'Alíquota zero', 1, 1)");
    cadastraOrdemComSolicitacoes();
    // nome names both the golden and the failure trace. The figures of the taxed rows are
    // consistent: PIS is 1000 * 1.65% = 16.50, and the ST of the second invoice item is 220 * 18%
    // - 24.00 = 15.60. Changing an input changes the written columns, so the golden has to follow.
    const struct {
        const char* nome;
        std::vector<Linha> linhas;
        bool cte;
    } casos[] = {
        {"primeira_nfe",
         {{{"ProdutoValor", 1000.0}, {"DescontoItem", 10.004}, {"DespesasAcessorias", 5.0}, {"ValorFrete", 2.0}, {"BaseCalculoIcms", 0.0},
           {"BaseCalculoIcmsST", 0.0}, {"BaseCalculoIPI", 0.0}, {"BaseCalculoPIS", 0.0}, {"IpiPara", "53"}, {"ValorIPI", 9.0}, {"AliquotaIPI", 5},
           {"AplicacaoDireta", 1}, {"AliquotaPis", 1.65}, {"ValorPIS", 16.5}},
          {{"ProdutoPara", "101"}, {"ProdutoValor", 200.0}, {"IcmsPara", "010"}, {"AliquotaIcms", 12}, {"ValorIcms", 24.0},
           {"BaseCalculoIcmsST", 220.0}, {"AliquotaIcmsST", 18}, {"ValorIcmsST", 15.6}, {"CofinsPara", "73"}, {"AliquotaCofins", 7.6},
           {"ReducaoIcms", 10}, {"id_item", 2}}},
         false},
        {"primeira_cte",
         {{{"ProdutoDe", ""}, {"ProdutoDescricao", "FPESO"}, {"ProdutoValor", 80.0}, {"ProdutoQtde", 1}, {"QuantidadeConvertida", 1},
           {"IcmsPara", "000"}, {"BaseCalculoIcms", 0.0}, {"UnidadeMaterial", "UN"}},
          {{"ProdutoDe", ""}, {"ProdutoDescricao", "PEDAGIO"}, {"ProdutoPara", "101"}, {"ProdutoValor", 20.01}, {"ProdutoQtde", 1},
           {"QuantidadeConvertida", 1}, {"IcmsPara", "090"}, {"id_item", 2}}},
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears what the previous case saved before the next one is loaded, since the comparison
        // reads the saved rows and would otherwise meet both cases.
        apagaGravacao();
        if (c.cte)
            prepara(cte104Teste(), QStringLiteral("CTE"));
        else
            prepara();
        escreveItens(c.linhas);
        // Only the invoice case has an order to split its direct item by. The CT-e case gets an
        // empty list.
        motor_->itens().Memo_OrdemCompra = c.cte ? QStringList{} : QStringList{QStringLiteral("2024/7")};
        motor_->tabelas.RxMTitulos.emptyTable();
        ui::ScopedScriptedDialogs d;
        ASSERT_EQ(gravaPrimeira(), QString());
        // Used as an expectation, so a difference in the first case does not hide the result of
        // the second.
        EXPECT_TRUE(confereLinhasGravadas(QLatin1String(c.nome)));
    }
}

TEST_P(PrimeiraGeracaoDb, eachCteLineIsRememberedUnderItsOwnDescription)
{
    prepara(cte104Teste(), QStringLiteral("CTE"));
    // Both lines have an empty supplier code. Were that the key, the second would overwrite the
    // first; different materials and ICMS codes make such a mix-up visible.
    escreveItens({{{"ProdutoDe", ""}, {"ProdutoDescricao", "FPESO"}, {"ProdutoValor", 80.0}, {"ProdutoQtde", 1}, {"QuantidadeConvertida", 1},
                   {"IcmsPara", "000"}},
                  {{"ProdutoDe", ""}, {"ProdutoDescricao", "PEDAGIO"}, {"ProdutoPara", "101"}, {"ProdutoValor", 20.01}, {"ProdutoQtde", 1},
                   {"QuantidadeConvertida", 1}, {"IcmsPara", "090"}}});
    motor_->tabelas.RxMTitulos.emptyTable();
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    EXPECT_EQ(valor("SELECT CODIGO_MATERIAL FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE WHERE MATERIAL_DESCRICAO_DE = 'FPESO'").toDouble(), 100);
    EXPECT_EQ(valor("SELECT CODIGO_MATERIAL FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE WHERE MATERIAL_DESCRICAO_DE = 'PEDAGIO'").toDouble(), 101);
    // The ICMS code is checked on the second line as well, to show that the other columns follow
    // their own line and not the first one.
    EXPECT_EQ(valor("SELECT CST_ICMS FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE WHERE MATERIAL_DESCRICAO_DE = 'PEDAGIO'").toString(), QStringLiteral("090"));
}

TEST_P(PrimeiraGeracaoDb, twoSuppliersOfOneCnpjMapAndRememberTheSupplierCode)
{
    // Supplier 11 shares its CNPJ with another supplier, and the link of code A1 to material 100
    // exists only under 11. Looking at just the other supplier would find nothing.
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (11, 'Frigorífico Exemplo filial', '11222333000181', 5)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
         " VALUES (1, 100, 11, 'A1')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 1)");
    prepara();
    saiCategoria();
    // The document's code was found through the supplier that owns the link, although the CNPJ
    // alone does not say which of the two is meant.
    EXPECT_EQ(linhasMapeadas("ProdutoPara"), QStringList{"100"});
    // The save finds the code under either supplier: changed on its row, no second row.
    escreveItens({{{"ProdutoDe", "A-77"}}});
    motor_->tabelas.RxMTitulos.emptyTable();
    ui::ScopedScriptedDialogs d;
    ASSERT_EQ(gravaPrimeira(), QString());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.MATERIAL_FORNECEDOR"), 1);
    EXPECT_EQ(valor("SELECT CODIGO_MATERIAL_FORNECEDOR FROM KAVRO_MAT.MATERIAL_FORNECEDOR").toString(), QStringLiteral("A-77"));
    // A code without digits is remembered as read, not emptied.
    exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
    exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
    prepara();
    escreveItens({{{"ProdutoDe", "SAL-GROSSO"}}});
    motor_->tabelas.RxMTitulos.emptyTable();
    ui::ScopedScriptedDialogs d2;
    ASSERT_EQ(gravaPrimeira(), QString());
    // The link now holds the whole text. A rule that kept only the digits would have left it
    // empty.
    EXPECT_EQ(valor("SELECT CODIGO_MATERIAL_FORNECEDOR FROM KAVRO_MAT.MATERIAL_FORNECEDOR").toString(), QStringLiteral("SAL-GROSSO"));
}

// A TEST_P body does not run until its suite is instantiated, so this line is what makes the tests
// above run.
KAVRO_DB_TEST_SUITE(PrimeiraGeracaoDb);

} // namespace
} // namespace kavro::test
