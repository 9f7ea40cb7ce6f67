// The DE_PARA mapping over small documents of our own: the values of a line, the DE keys of the
// codes, the default PIS/COFINS rates, the automatic rules and their missing-rule text, a CT-e with
// and without its parameter, a failing mapping that leaves nothing, and the public samples.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "Fixtures.h"
#include "core/CoreDbTest.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// An item of an NF-e: its product extras and its tax groups.
struct ItemMapeamento {
    // The defaults agree with each other: 10 units at the 10.00 that detMapeamento writes as
    // vUnCom give vProd 100.00, and the ICMS, PIS and COFINS bases repeat that 100.00. A test that
    // changes vProd has to replace the tax groups too if their bases matter to it.
    QString nItem = QStringLiteral("1");
    QString cProd = QStringLiteral("A1");
    QString xProd = QStringLiteral("Sal grosso");
    QString qCom = QStringLiteral("10");
    QString vProd = QStringLiteral("100.00");
    // Raw XML placed right after vProd inside prod. It must be whole elements, since nothing
    // escapes or checks it, and any child of prod can go here, such as the xPed of the order test.
    QString extras;   // vFrete, vDesc, vOutro
    QString icms = QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00>");
    // The inside of the IPI element. Left empty, detMapeamento writes no IPI element at all
    // instead of an empty one, which is how an item without IPI is made.
    QString ipi;
    QString pis = QStringLiteral("<PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq>");
    QString cofins = QStringLiteral("<COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSAliq>");
};

// The first arg call fills %1 to %9 in one pass, so a value holding a percent sign is not searched
// again there. The second call fills %10, the only marker left. It takes the lowest marker it
// finds in the whole text, so a field value with a percent sign and a digit would be hit in its
// place.
QString detMapeamento(const ItemMapeamento& i)
{
    return QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><xProd>%3</xProd><CFOP>5102</CFOP><uCom>KG</uCom><qCom>%4</qCom>"
                          "<vUnCom>10.00</vUnCom><vProd>%5</vProd>%6</prod><imposto><ICMS>%7</ICMS>%8<PIS>%9</PIS><COFINS>%10</COFINS></imposto></det>")
        .arg(i.nItem, i.cProd, i.xProd, i.qCom, i.vProd, i.extras, i.icms, i.ipi.isEmpty() ? QString() : QStringLiteral("<IPI>%1</IPI>").arg(i.ipi), i.pis)
        .arg(i.cofins);
}

// Builds a document from nfeTeste by putting the given items where its own item was. Nothing else
// is changed: emitter, dates and any other group stay as nfeTeste writes them, whatever the new
// items add up to.
QString nfeMapeamento(const std::vector<ItemMapeamento>& itens)
{
    QString dets;
    for (const ItemMapeamento& i : itens)
        dets += detMapeamento(i);
    // The dot does not match a line break without a pattern option, so the item of nfeTeste must
    // stand on one line. If it did not, the replace would find nothing and the tests would
    // silently run on the original item. The match is greedy and runs to the last closing det.
    static const QRegularExpression detOriginal(QStringLiteral("<det nItem=\"1\">.*</det>"));
    return nfeTeste().replace(detOriginal, dets);
}

// Fixture with one set of registers under category 12. A test first writes the extra rows it
// needs, then calls carrega to get an engine, estados if ICMS rules are to be chosen, and sai to
// run the mapping. Afterwards it reads the mapped rows through itens and the field helpers.
class MapeamentoDeParaDb : public ImportacaoEmpresaDb {
protected:
    void SetUp() override
    {
        ImportacaoEmpresaDb::SetUp();
        // A skip inside the base SetUp returns only from that function, so this override has to
        // look for it before it sends statements to the database.
        if (IsSkipped())
            return;
        // ligaRegras is an UPDATE without a WHERE. With no row here it would change nothing and
        // the automatic taxes would stay off without any error.
        exec("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG) VALUES (1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (12, 'Compra de insumos')");
        exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KG', 'Quilo')");
        exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')");
        // The fiscal classification 7 is what the mapping leaves in IdClassificacaoFiscal, and it
        // is also part of the key of the ICMS rules. Material 300 below has no classification.
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, ID_CLASSIFICACAO_FISCAL) VALUES (100, 'Sal grosso', 'KG', 'D', 7)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (300, 'Frete sobre compras', 'UN', 'D')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 1)");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (300, 'UN', 1)");
        // The link that turns the document's cProd "A1" into material 100. The default item
        // depends on it, and a test with another product code has to add its own row.
        exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (100, 10, 'A1')");
        // NF-e situations are the origin digit followed by the two digits of the CST: orig 0 with
        // CST 60 is "060". Both codes are registered here, but only "060" gets a DE_PARA row
        // below, so "000" has no translation unless a test adds one.
        for (const char* c : {"000", "060"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('%1', 1)").arg(QLatin1String(c)));
        for (const char* c : {"00", "49"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('%1', 'E', 1)")
                     .arg(QLatin1String(c)));
        // The two rates are the defaults a line takes when its PARA code is 50 and the document
        // brings no rate of its own.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
             " ALIQ_PIS_NAO_CUMULATIVO, ALIQ_COFINS_NAO_CUMULATIVO) VALUES ('50', 'E', 1, 1.65, 7.6)");
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (1, 12, '060', '060')");
        // The DE side of the IPI table is keyed by three digits: "050" answers the document's CST
        // 50. The row "049" further down answers an item that has no IPI code.
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
             " CODIGO_SITUACAO_IPI_PARA) VALUES (1, 12, '050', '00')");
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
             " CODIGO_SITUACAO_IPI_PARA) VALUES (2, 12, '049', '49')");
        // Only the DE code 06 is translated. The default item has CST 01, so its PIS/COFINS code
        // finds no row here unless the test inserts one.
        exec("INSERT INTO KAVRO_MAT.DEPARA_ST_PIS_COFINS (ID_DEPARA_ST_PIS_COFINS, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_PIS_COFINS_DE,"
             " CODIGO_ST_PIS_COFINS_PARA) VALUES (1, 12, '06', '50')");
    }
    void TearDown() override
    {
        // The engine is a member and would otherwise live until the fixture object is destroyed,
        // after the base TearDown has run. Resetting it first ends it while the database of the
        // test is still there.
        motor_.reset();
        CoreDbTest::TearDown();
    }
    // The automatic entry taxes on from 2024-03-01 (before the document is loaded).
    void ligaRegras() { exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = '2024-03-01'"); }
    // Category 12's rules from SP to MT on the last level of their ladders (no nature, regime,
    // classification or entity); the values as SQL text.
    void regraIcms(const char* cfop, const char* reducao = "NULL", const char* formato = "NULL")
    {
        // Id 71, situation 000 and 17 % are fixed, so a line that took this rule can be told from
        // one that kept the document's 12 %. The fixed id also means one call per test; a second
        // ICMS rule needs its own INSERT.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM,"
                            " UF_DESTINO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, ALIQUOTA_REDUCAO,"
                            " FORMATO_ICMS_ST_RETIDO) VALUES (71, 12, 'SP', 'MT', %1, '000', 17, %2, %3)")
                 .arg(QLatin1String(cfop), QLatin1String(reducao), QLatin1String(formato)));
    }
    void regraIpi(const char* aliquota = "NULL")
    {
        // Id 72 with situation 49. The rate is NULL unless given, which is a different case from
        // the text "0" that some tests pass.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA,"
                            " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (72, 12, '49', %1)")
                 .arg(QLatin1String(aliquota)));
    }
    void regraPisCofins(const char* pis = "NULL", const char* cofins = "NULL")
    {
        // Id 73 with situation 50, one rule for both taxes. The three helpers use different ids,
        // so a line shows which rule it took for each tax.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA,"
                            " CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA_PIS, ALIQUOTA_COFINS) VALUES (73, 12, '50', %1, %2)")
                 .arg(QLatin1String(pis), QLatin1String(cofins)));
    }
    // The counterpart's and the company's states the ICMS rules are chosen by.
    void estados()
    {
        // These values belong to the current engine. Call this after each carrega, because a new
        // engine does not keep them, and before sai, because the ICMS look-up reads them during
        // the mapping.
        motor_->estado.UF = QStringLiteral("SP");
        motor_->contexto.UfEmpresa = QStringLiteral("MT");
    }
    // The engine loaded with the document, its entry date set; the category exit not run.
    MotorImportacaoXml& carrega(const QString& xml, const QString& especie = QStringLiteral("NFE"))
    {
        // Each call replaces the engine, and with it the category typed, the states, the
        // exit-button handler and the mark of a finished mapping. That is why loading the same
        // text again leads to a fresh mapping.
        motor_ = motorTeste(xml, especie, tipo_, *geracao_);
        motor_->CarregaDadosNotaFiscal();
        // 12 March lies after the 1 March that ligaRegras writes, so the automatic taxes apply
        // once that switch is set. The date goes in before the enabling call that follows. It also
        // appears in the missing-rule text as 12/03/2024.
        motor_->tela.dataEntrada = QDate(2024, 3, 12);
        motor_->HabilitaDesabilitaImpostoEntradaAutomatico();
        return *motor_;
    }
    // Types the category and leaves the field, which starts the mapping. An Error passes through
    // untouched for tests that expect one, while an Abort is recorded as a failure. A test that
    // expects an Abort therefore has to call edt_CategoriaEntradaExit itself.
    void sai(const QString& categoria = QStringLiteral("12"))
    {
        motor_->tela.categoriaEntrada = categoria;
        try {
            motor_->categoria().edt_CategoriaEntradaExit();
        } catch (const Abort&) {
            // A grid rule refused a mapped value: its message tells which.
            if (auto* d = dynamic_cast<ui::ScriptedDialogService*>(&ui::dialogs()))
                ADD_FAILURE() << d->texts().join(QStringLiteral(" | ")).toStdString();
            // Rethrown so that the test ends here instead of checking rows that were never
            // written.
            throw;
        }
    }
    // A statement of another workstation, committed on its own connection.
    void naOutraEstacao(const char* sql)
    {
        {
            // The inner block destroys the query and the database handle before the connection is
            // closed by its name below; closing it while they live would leave them on a dead
            // connection.
            const db::Database outra = database().openAnother(QStringLiteral("segunda_estacao"));
            db::Query q(outra);
            q.sql() << sql;
            q.execSql();
        }
        db::Database::close(QStringLiteral("segunda_estacao"));
    }
    // The helpers below read the row the cursor stands on, so a test with several rows has to move
    // it first. campo is the one to use when NULL must be told apart from zero or from an empty
    // text.
    db::MemDataset& itens() { return motor_->tabelas.RxMemoryData; }
    QVariant campo(const char* nome) { return itens().fieldByName(QLatin1String(nome)).value(); }
    double numero(const char* nome) { return itens().fieldByName(QLatin1String(nome)).asFloat(); }
    QString texto(const char* nome) { return itens().fieldByName(QLatin1String(nome)).asString(); }

    QString tipo_;
    // carrega reads this pointer when it builds the engine, so a test that wants the other
    // generation sets it before loading. Changing it later has no effect on the engine already
    // made.
    const GeracaoImportacao* geracao_ = &terceiraGeracao();
    std::unique_ptr<MotorImportacaoXml> motor_;
};

TEST_P(MapeamentoDeParaDb, valoresDaLinhaDoDocumentoSemImpostoAutomatico)
{
    ui::ScopedScriptedDialogs dialogos;
    struct Caso {
        const char* nome;
        QString extras, ipi;
        double liquido, basePis, baseCofins;
    };
    // IPI of 10 % on 100.00, that is 10.00. This amount is what moves the net value and the PIS
    // base in the cases below.
    const QString ipi10 = QStringLiteral("<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>10.00</pIPI><vIPI>10.00</vIPI></IPITrib>");
    const QString descontos = QStringLiteral("<vDesc>5.00</vDesc><vOutro>2.00</vOutro>");
    // Net value is product less discount plus other charges plus IPI: 100 - 5 + 2 = 97, with IPI
    // 107, and 100 + 10 = 110 without the extras. The PIS base takes the IPI (110) but neither the
    // discount nor the charges, and the COFINS base stays at the document's 100.
    for (const Caso& c : {Caso{"descontos e outras", descontos, {}, 97, 100, 100}, Caso{"com IPI", descontos, ipi10, 107, 110, 100},
                          Caso{"sem descontos", {}, ipi10, 110, 110, 100}}) {
        ItemMapeamento i;
        i.extras = c.extras;
        i.ipi = c.ipi;
        carrega(nfeMapeamento({i}));
        sai();
        // An assertion that ends the test, since the field reads after it need a current row.
        ASSERT_EQ(itens().recordCount(), 1) << c.nome;
        EXPECT_DOUBLE_EQ(numero("ProdutoValorLiquido"), c.liquido) << c.nome;
        EXPECT_DOUBLE_EQ(numero("BaseCalculoPIS"), c.basePis) << c.nome;
        EXPECT_DOUBLE_EQ(numero("BaseCalculoCofins"), c.baseCofins) << c.nome;
        EXPECT_EQ(texto("ProdutoPara"), QStringLiteral("100")) << c.nome;
        EXPECT_EQ(texto("DescricaoProdutoPara"), QStringLiteral("Sal grosso")) << c.nome;
        EXPECT_EQ(motor_->estado.IdClassificacaoFiscal, 7) << c.nome;
        EXPECT_DOUBLE_EQ(numero("AliquotaIcms"), 12) << c.nome;
        // ligaRegras was not called here, so the button that shows the tax rules stays hidden and
        // the 12 % above is the document's own rate.
        EXPECT_FALSE(motor_->tela.btnVisualizaRegrasImpostosVisivel) << c.nome;
    }
}

TEST_P(MapeamentoDeParaDb, chavesDeDasSituacoes)
{
    ui::ScopedScriptedDialogs dialogos;
    ItemMapeamento i;
    i.icms = QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>");
    i.ipi = QStringLiteral("<IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>0.00</pIPI><vIPI>0.00</vIPI></IPITrib>");
    i.pis = QStringLiteral("<PISAliq><CST>02</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq>");
    // The fixture translates only DE code 06. This row gives 01 a translation, so that the check
    // on CofinsPara proves the COFINS code was the one looked up and not the PIS code 02, which
    // has no row.
    exec("INSERT INTO KAVRO_MAT.DEPARA_ST_PIS_COFINS (ID_DEPARA_ST_PIS_COFINS, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_PIS_COFINS_DE,"
         " CODIGO_ST_PIS_COFINS_PARA) VALUES (2, 12, '01', '50')");
    carrega(nfeMapeamento({i}));
    sai();
    EXPECT_EQ(texto("IcmsDe"), QStringLiteral("060"));
    EXPECT_EQ(texto("IcmsPara"), QStringLiteral("060"));
    // The line keeps the code as the document writes it, "50", although the table is searched with
    // the three-digit key "050".
    EXPECT_EQ(texto("IpiDe"), QStringLiteral("50"));
    EXPECT_EQ(texto("IpiPara"), QStringLiteral("00"));
    // COFINS 01 with PIS 02: the COFINS code is kept and looked up.
    EXPECT_EQ(texto("CofinsDe"), QStringLiteral("01"));
    EXPECT_EQ(texto("CofinsPara"), QStringLiteral("50"));
    // The PIS code differs from the COFINS one and is not lost: it stays in the engine's working
    // state while the line shows the COFINS code.
    EXPECT_EQ(motor_->estado.CstPIS, QStringLiteral("02"));
    // The key always has three digits in these cases: "50" is padded to "050", "5.0" loses its dot
    // first and gives the same, and no code at all becomes "049". "00" is a real code and becomes
    // "000", not the key of the empty one.
    EXPECT_EQ(chaveIpiDe(QStringLiteral("50")), QStringLiteral("050"));
    EXPECT_EQ(chaveIpiDe(QStringLiteral("5.0")), QStringLiteral("050"));
    EXPECT_EQ(chaveIpiDe(QString()), QStringLiteral("049"));
    EXPECT_EQ(chaveIpiDe(QStringLiteral("00")), QStringLiteral("000"));
}

TEST_P(MapeamentoDeParaDb, semIpiNoDocumentoOCodigoVazioEAUltimaEntrada)
{
    ui::ScopedScriptedDialogs dialogos;
    // The empty code is looked up as 049.
    carrega(nfeMapeamento({ItemMapeamento{}}));
    sai();
    // The key 049 serves the search only: the line still shows an empty DE code.
    EXPECT_EQ(texto("IpiDe"), QString());
    EXPECT_EQ(texto("IpiPara"), QStringLiteral("49"));
    // Without that row: the supplier's latest entry of the material under the operation.
    exec("DELETE FROM KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI_DE = '049'");
    // The search for an earlier entry goes by the operation on our side, so the document's 5102
    // must first translate to 1102, the nature the entries below are recorded under.
    exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
         " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 12, '5102', '1102')");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (1102, 'Compra para comercialização', 'E')");
    // Note 2 has the latest date (2024-02-20) but is neither the first nor the last by number.
    // Picking by the sequence, by insertion order or by the oldest date would give "00"; only the
    // latest date gives "49".
    for (auto [nota, data, ipi] : {std::tuple{1, "2024-01-10", "00"}, std::tuple{2, "2024-02-20", "49"}, std::tuple{3, "2023-12-01", "00"}}) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, DATA_ENTRADA) VALUES (%1, 1, 10, '%2')")
                 .arg(nota)
                 .arg(QLatin1String(data)));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, CODIGO_NATUREZA_OPERACAO,"
                            " SITUACAO_TRIBUTARIA_IPI) VALUES (%1, %1, 100, 1102, '%2')")
                 .arg(nota)
                 .arg(QLatin1String(ipi)));
    }
    // Loaded again because the first engine has already mapped category 12 and would not map it a
    // second time.
    carrega(nfeMapeamento({ItemMapeamento{}}));
    sai();
    EXPECT_EQ(texto("IpiPara"), QStringLiteral("49"));
}

TEST_P(MapeamentoDeParaDb, aliquotasPadraoDoCodigoParaComRegimeDaEmpresa)
{
    ui::ScopedScriptedDialogs dialogos;
    ItemMapeamento i;
    i.vProd = QStringLiteral("1000.00");
    // The PISNT and COFINSNT groups carry a CST and nothing else, so rate, base and value on the
    // line cannot come from them.
    i.pis = QStringLiteral("<PISNT><CST>06</CST></PISNT>");
    i.cofins = QStringLiteral("<COFINSNT><CST>06</CST></COFINSNT>");
    carrega(nfeMapeamento({i}));
    sai();
    EXPECT_EQ(texto("CofinsPara"), QStringLiteral("50"));
    // Code 06 translates to 50, whose registered rates are 1.65 and 7.6. On the product value of
    // 1000.00 they give 16.50 of PIS and 76.00 of COFINS.
    EXPECT_DOUBLE_EQ(numero("AliquotaPis"), 1.65);
    EXPECT_DOUBLE_EQ(numero("BaseCalculoPIS"), 1000);
    EXPECT_DOUBLE_EQ(numero("ValorPIS"), 16.50);
    EXPECT_DOUBLE_EQ(numero("AliquotaCofins"), 7.60);
    EXPECT_DOUBLE_EQ(numero("ValorCofins"), 76.00);
    // A rate filled in from the register may be corrected by the user, so the flag is set and the
    // grid column is open for editing.
    EXPECT_TRUE(motor_->estado.permiteAlterarAliqPISCOFINS);
    EXPECT_FALSE(motor_->itens().somenteLeitura(QStringLiteral("AliquotaPis")));
}

TEST_P(MapeamentoDeParaDb, segundaGeracaoCopiaOsValoresDoDocumentoComoEstao)
{
    ui::ScopedScriptedDialogs dialogos;
    // The same item through both generations: default PIS/COFINS rates of the PARA code, the IPI in
    // the net value and the PIS base.
    ItemMapeamento i;
    i.vProd = QStringLiteral("1000.00");
    i.pis = QStringLiteral("<PISNT><CST>06</CST></PISNT>");
    i.cofins = QStringLiteral("<COFINSNT><CST>06</CST></COFINSNT>");
    i.ipi = QStringLiteral("<IPITrib><CST>50</CST><vBC>1000.00</vBC><pIPI>10.00</pIPI><vIPI>100.00</vIPI></IPITrib>");
    // What each generation makes of the item. The third takes the default rate of code 50 and adds
    // the IPI to the net value: 1000 + 100 = 1100. The second has no default rate and leaves the
    // net value at 1000. ValorIPI is 100 in both, so the difference is in the use of the IPI, not
    // in its reading.
    const struct {
        const GeracaoImportacao* geracao;
        double aliquotaPis, liquido, ipi;
        bool permite;
    } casos[] = {{&terceiraGeracao(), 1.65, 1100, 100, true}, {&segundaGeracao(), 0, 1000, 100, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        geracao_ = c.geracao;
        carrega(nfeMapeamento({i}));
        sai();
        ASSERT_EQ(itens().recordCount(), 1);
        EXPECT_EQ(texto("CofinsPara"), QStringLiteral("50"));
        EXPECT_DOUBLE_EQ(numero("AliquotaPis"), c.aliquotaPis);
        EXPECT_DOUBLE_EQ(numero("ProdutoValorLiquido"), c.liquido);
        EXPECT_DOUBLE_EQ(numero("ValorIPI"), c.ipi);
        EXPECT_EQ(motor_->estado.permiteAlterarAliqPISCOFINS, c.permite);
    }
}

TEST_P(MapeamentoDeParaDb, regrasAutomaticasPreenchemACodificacaoEFaltaDeRegraComposta)
{
    // The switch has to be on before the document is loaded, because carrega decides on the
    // automatic taxes.
    ligaRegras();
    ui::ScopedScriptedDialogs dialogos;
    carrega(nfeMapeamento({ItemMapeamento{}}));
    estados();
    try {
        sai();
        FAIL() << "the mapping went on without an ICMS rule";
    } catch (const Error& e) {
        // The text is a prefix followed by the missing-rule message, its lines parted by a
        // carriage return alone. It names our material (100) and not the supplier's code, and a
        // nature or regime that was not found shows as 0 and "Nulo".
        EXPECT_EQ(e.message(), QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: \r"
                                              "Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: \r"
                                              " Produto: 100 - Sal grosso\r Categoria: 12 - Compra de insumos\r UF Origem: SP\r UF Destino: MT\r"
                                              " Natureza: 0\r Enquadramento: Nulo\r Data Entrada: 12/03/2024"));
    }
    // The failed mapping leaves no row and keeps the category marked as not mapped. The second sai
    // below relies on this: it works on the same engine, and with a mark of 12 it would do
    // nothing.
    EXPECT_EQ(itens().recordCount(), 0);
    EXPECT_EQ(motor_->estado.old_Categoria, 0);
    // With the three rules the line carries their codes and rates, not the document's values.
    regraIcms("1102", "0", "1");
    regraIpi("0");
    regraPisCofins("1.65", "7.6");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (1102, 'Compra para comercialização', 'E')");
    sai();
    ASSERT_EQ(itens().recordCount(), 1);
    EXPECT_EQ(texto("CfopPara"), QStringLiteral("1102"));
    EXPECT_EQ(texto("IcmsPara"), QStringLiteral("000"));
    // 17 comes from the rule; the document says 12.
    EXPECT_DOUBLE_EQ(numero("AliquotaIcms"), 17);
    EXPECT_EQ(texto("IpiPara"), QStringLiteral("49"));
    EXPECT_EQ(texto("CofinsPara"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(numero("id_parametro_imp_ent_ICMS"), 71);
    EXPECT_DOUBLE_EQ(numero("id_parametro_imp_ent_IPI"), 72);
    EXPECT_DOUBLE_EQ(numero("id_parametro_imp_ent_PISCOFINS"), 73);
    // The document has a base of 100.00, but with an automatic rule it is not copied. The check is
    // for NULL, because a zero would be a different result.
    EXPECT_TRUE(campo("BaseCalculoIcms").isNull());
    EXPECT_TRUE(motor_->tela.btnVisualizaRegrasImpostosVisivel);
}

TEST_P(MapeamentoDeParaDb, mapeamentoQueFalhaNaoDeixaLinhasEASaidaSeguinteMapeiaTudo)
{
    ligaRegras();
    // A rule without a CFOP, and an IPI rule after it. Both are found, so the failure comes only
    // at the third look-up, when two taxes of the first item are already settled.
    regraIcms("NULL");
    regraIpi();
    ui::ScopedScriptedDialogs dialogos;
    ItemMapeamento a, b, c;
    b.nItem = QStringLiteral("2");
    c.nItem = QStringLiteral("3");
    carrega(nfeMapeamento({a, b, c}));
    estados();
    // No PIS/COFINS rule: the first item fails.
    EXPECT_THROW(sai(), Error);
    EXPECT_EQ(itens().recordCount(), 0);
    EXPECT_EQ(motor_->estado.old_Categoria, 0);
    // Only the missing rule is added. The engine is not loaded again, so the three rows after the
    // next exit show that the failed attempt left it ready to start over.
    regraPisCofins();
    sai();
    EXPECT_EQ(itens().recordCount(), 3);
    // The mark is set once the whole mapping is done. From then on, leaving the field with the
    // same category finds nothing to do.
    EXPECT_EQ(motor_->estado.old_Categoria, 12);
    // A later exit does not map again: without the ICMS rule now it raises nothing.
    exec("DELETE FROM KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS");
    EXPECT_NO_THROW(sai());
    EXPECT_EQ(itens().recordCount(), 3);
}

// The rules are read once a key in a mapping, and again in the next: two items of salt (class 7)
// take the general ICMS rule 71 (CFOP 1102, 17 %), the item of sugar (class 8) the rule of its class,
// 74 (CFOP 1101, 12 %). Another workstation then changes rule 71 to 18 %: the document loaded again
// maps its salt at 18 %.
TEST_P(MapeamentoDeParaDb, regraDeCadaChaveLidaUmaVezPorMapeamentoEDeNovoNoSeguinte)
{
    ligaRegras();
    regraIcms("1102");
    regraIpi();
    regraPisCofins();
    // Written out here because regraIcms has a fixed id and no classification. This rule differs
    // from 71 in CFOP and rate too, so a line with the wrong rule would show it in three columns.
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
         " ID_CLASSIFICACAO_FISCAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (74, 12, 'SP', 'MT', 8, 1101, '000', 12)");
    for (const char* cfop : {"1101", "1102"})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (%1, 'Compra', 'E')")
                 .arg(QLatin1String(cfop)));
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, ID_CLASSIFICACAO_FISCAL) VALUES (101, 'Açúcar', 'KG', 'D', 8)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (101, 'KG', 1)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (101, 10, 'A2')");
    ui::ScopedScriptedDialogs dialogos;
    ItemMapeamento sal1, sal2, acucar;
    sal2.nItem = QStringLiteral("2");
    acucar.nItem = QStringLiteral("3");
    acucar.cProd = QStringLiteral("A2");
    acucar.xProd = QStringLiteral("Açúcar");
    // The sugar stands between the two items of salt. The second salt must go back to rule 71
    // after rule 74 was used, which would fail if only the last rule read were kept, or one rule
    // were kept for all items.
    const QString xml = nfeMapeamento({sal1, acucar, sal2});
    // One text per row: material, ICMS rule, CFOP and rate, such as "100 71 1102 17". The walk
    // leaves the cursor past the last row, so a field read after it needs a new positioning.
    const auto regras = [&] {
        QStringList r;
        for (itens().first(); !itens().eof(); itens().next())
            r << QStringLiteral("%1 %2 %3 %4").arg(texto("ProdutoPara"), texto("id_parametro_imp_ent_ICMS"), texto("CfopPara"), texto("AliquotaIcms"));
        return r;
    };
    carrega(xml);
    estados();
    sai();
    EXPECT_EQ(regras(), (QStringList{"100 71 1102 17", "101 74 1101 12", "100 71 1102 17"}));

    naOutraEstacao("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS SET ALIQUOTA = 18 WHERE ID_PARAMETRO_IMP_ENT_ICMS = 71");
    // The same text goes into a new engine. Rules kept beyond one mapping would still give 17 %
    // here; the 18 expected below must have been read after the other connection's commit.
    carrega(xml);
    estados();
    sai();
    EXPECT_EQ(regras(), (QStringList{"100 71 1102 18", "101 74 1101 12", "100 71 1102 18"}));
    // The recorder covers both mappings, so this says that neither of them opened a box.
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
}

// The registers the mapped codes are checked against are read once a code while the lines are
// written, and again at the next mapping: three items of ICMS "000" are written; another workstation
// then removes the situation "000", and the document loaded again is refused at its first line with
// "ICMS inválido.", no line kept.
TEST_P(MapeamentoDeParaDb, situacaoConferidaUmaVezPorMapeamentoEDeNovoNoSeguinte)
{
    ligaRegras();
    regraIcms("1102");
    regraIpi();
    regraPisCofins();
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (1102, 'Compra', 'E')");
    ui::ScopedScriptedDialogs dialogos;
    ItemMapeamento a, b, c;
    b.nItem = QStringLiteral("2");
    c.nItem = QStringLiteral("3");
    const QString xml = nfeMapeamento({a, b, c});
    carrega(xml);
    estados();
    sai();
    ASSERT_EQ(itens().recordCount(), 3);
    for (itens().first(); !itens().eof(); itens().next())
        EXPECT_EQ(texto("IcmsPara"), QStringLiteral("000"));
    // Checked before the register is changed, so that the message expected at the end can only
    // come from the second mapping.
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();

    naOutraEstacao("DELETE FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
    carrega(xml);
    estados();
    // The exit is called directly because an Abort is the expected result here, and sai would
    // count it as a failure.
    motor_->tela.categoriaEntrada = QStringLiteral("12");
    EXPECT_THROW(motor_->categoria().edt_CategoriaEntradaExit(), Abort);
    // One message for three items with the same bad code: the refusal ends the writing at the
    // first line and the other two are not tried.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("ICMS inválido.")});
    EXPECT_EQ(itens().recordCount(), 0);
}

// A value that is no number refuses the document at its loading, naming the item's position: the
// mapping never sees it.
TEST_P(MapeamentoDeParaDb, valorQueNaoENumeroNomeiaOItemEOElemento)
{
    ui::ScopedScriptedDialogs dialogos;
    ItemMapeamento a, b, c;
    b.nItem = QStringLiteral("2");
    c.nItem = QStringLiteral("3");
    // Gives an element qCom with no content. The loading refuses it instead of reading it as zero.
    c.qCom.clear();
    ItemMapeamento semNumero = b;
    // The number itself is unreadable, so the message has to name the item by its place in the
    // document, 2.
    semNumero.nItem = QStringLiteral("dois");
    const struct {
        std::vector<ItemMapeamento> itens;
        const char* mensagem;
    } casos[] = {
        {{a, b, c}, "Valor inválido no XML: grupo \"det/prod\", item 3, campo \"qCom\": o valor está vazio ou ausente."},
        {{a, semNumero}, "Valor inválido no XML: grupo \"det\", item 2, atributo \"nItem\": \"dois\" não é um número de item de 1 a 990."},
    };
    for (const auto& caso : casos) {
        try {
            carrega(nfeMapeamento(caso.itens));
            // A failure that does not leave the test, so the second malformed document is still
            // tried if the first one was accepted.
            ADD_FAILURE() << "a malformed item was loaded";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(caso.mensagem));
        }
    }
}

TEST_P(MapeamentoDeParaDb, descricaoLongaCortadaNoTamanhoDoCampo)
{
    ui::ScopedScriptedDialogs dialogos;
    ItemMapeamento i;
    // 45 characters against a field of 40: the last five are dropped and the line is written
    // without an error.
    i.xProd = QString(45, QLatin1Char('X'));
    carrega(nfeMapeamento({i}));
    sai();
    EXPECT_EQ(texto("ProdutoDescricao"), QString(40, QLatin1Char('X')));
}

TEST_P(MapeamentoDeParaDb, freteDoCteComESemParametro)
{
    ui::ScopedScriptedDialogs dialogos;
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
    // Without a parameter: no material, IPI 053 in the working field, no PIS/COFINS.
    carrega(cteTeste(), QStringLiteral("CTE"));
    sai();
    ASSERT_EQ(itens().recordCount(), 1);
    EXPECT_EQ(texto("ProdutoDescricao"), QStringLiteral("FRETE"));
    EXPECT_DOUBLE_EQ(numero("ProdutoQtde"), 1);
    // The component FRETE in this document is 90.00, so 100.01 is not its value: the third
    // generation makes one line for the whole service and not one for each component.
    EXPECT_DOUBLE_EQ(numero("ProdutoValorLiquido"), 100.01);
    EXPECT_TRUE(texto("ProdutoPara").isEmpty());
    EXPECT_EQ(motor_->estado.CstIPI, QStringLiteral("053"));
    EXPECT_EQ(numero("ValorPIS") + numero("ValorCofins") + numero("AliquotaPis") + numero("AliquotaCofins"), 0);
    EXPECT_TRUE(texto("CofinsDe").isEmpty());
    // A CT-e situation has no origin digit. The DE code stays at two digits, where an NF-e item
    // would give three.
    EXPECT_EQ(texto("IcmsDe"), QStringLiteral("00"));
    EXPECT_DOUBLE_EQ(numero("ValorIcms"), 12);
    // With a "FRETE" parameter of the category: its material, quantity 1, its codes.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL,"
         " UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
         " VALUES (1, 12, 'Frete', 300, 'UN', '000', 12, '49', 0, '50', 1.65, 7.6)");
    carrega(cteTeste(), QStringLiteral("CTE"));
    sai();
    ASSERT_EQ(itens().recordCount(), 1);
    EXPECT_EQ(texto("ProdutoPara"), QStringLiteral("300"));
    // The parameter says 'Frete' and the document "FRETE", so the match ignores case. The
    // description shown is the parameter's own and not the material's name, 'Frete sobre compras'.
    EXPECT_EQ(texto("DescricaoProdutoPara"), QStringLiteral("Frete"));
    EXPECT_DOUBLE_EQ(numero("ProdutoQtde"), 1);
    EXPECT_EQ(texto("UnidadeMedida"), QStringLiteral("UN"));
    EXPECT_EQ(texto("IcmsPara"), QStringLiteral("000"));
    EXPECT_EQ(texto("IpiPara"), QStringLiteral("49"));
    EXPECT_EQ(texto("CofinsPara"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(numero("AliquotaCofins"), 7.6);
    // Posted by the mapping: the table is in browse.
    EXPECT_FALSE(itens().editing());
}

TEST_P(MapeamentoDeParaDb, nfePublicaDe41ItensComAsLinhasDaCategoria)
{
    QFile f(fixturePath(QStringLiteral("sped-da/tests/fixtures/xml/nfe.xml")));
    // The open call inside the condition is also what makes the file readable for the next line;
    // it cannot be dropped as a mere check.
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly), "sped-da nfe.xml");
    const DocumentoXml d = leDocumento(QString::fromUtf8(f.readAll()), QStringLiteral("NFE"));
    ui::ScopedScriptedDialogs dialogos;
    exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
         " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 12, '6101', '2101')");
    // Id 2, since the fixture already uses 1 in this table. With it the situation 000 gets a
    // translation, which the check on the first line needs.
    exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (2, 12, '000', '000')");
    // The engine is loaded with the small document for its state and context, while the mapping
    // below is handed the public one directly. The category exit is not run, so the category has
    // to be typed by hand.
    carrega(nfeTeste());
    motor_->tela.categoriaEntrada = QStringLiteral("12");
    motor_->estado.Confere = false;   // the sample's codes: no grid check of the plant's register
    // Mapping and writing are two steps: mapeiaDocumento only returns the lines, and the table
    // stays untouched until escreveLinhas at the end.
    const std::vector<LinhaMapeada> linhas = motor_->mapeamento().mapeiaDocumento(d);
    ASSERT_EQ(linhas.size(), 41u);
    // The items are read once more from the same document and serve as the expected values, so the
    // loop proves that line i belongs to item i and that none was skipped or moved.
    const std::vector<ItemDocumento> doc = leItensNFe(d, motor_->geracao());
    for (size_t i = 0; i < linhas.size(); ++i) {
        const LinhaMapeada& l = linhas[i];
        EXPECT_EQ(db::convert::toString(l.valor(QStringLiteral("ProdutoDe"))), doc[i].cProd);
        EXPECT_EQ(db::convert::toString(l.valor(QStringLiteral("CfopDe"))), QStringLiteral("6101"));
        EXPECT_EQ(db::convert::toString(l.valor(QStringLiteral("CfopPara"))), QStringLiteral("2101"));
        EXPECT_EQ(db::convert::toString(l.valor(QStringLiteral("IcmsDe"))), doc[i].icms.situacao);
    }
    // Only the first line is checked for its translation: a DE code without a row in the table has
    // none to show.
    EXPECT_EQ(db::convert::toString(linhas[0].valor(QStringLiteral("IcmsPara"))), QStringLiteral("000"));
    motor_->mapeamento().escreveLinhas(linhas);
    EXPECT_EQ(itens().recordCount(), 41);
}

TEST_P(MapeamentoDeParaDb, ctePublicoDeIcmsSt)
{
    QFile f(fixturePath(QStringLiteral("brazilfiscalreport/tests/fixtures/dacte/dacte_icms_st.xml")));
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly), "dacte_icms_st.xml");
    const DocumentoXml d = leDocumento(QString::fromUtf8(f.readAll()), QStringLiteral("CTE"));
    ui::ScopedScriptedDialogs dialogos;
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
    carrega(cteTeste(), QStringLiteral("CTE"));
    motor_->tela.categoriaEntrada = QStringLiteral("12");
    // As in the public NF-e, the loaded engine gives the context and the public document is passed
    // in. The lines are examined as returned and are never written to the table.
    const std::vector<LinhaMapeada> linhas = motor_->mapeamento().mapeiaDocumento(d);
    ASSERT_EQ(linhas.size(), 1u);
    const LinhaMapeada& l = linhas[0];
    EXPECT_DOUBLE_EQ(l.numero(QStringLiteral("ProdutoValor")), 221.19);
    EXPECT_EQ(db::convert::toString(l.valor(QStringLiteral("IcmsDe"))), QStringLiteral("60"));
    // An invalid value means that the line does not carry the field at all. A zero would be valid
    // and would fail here, so this tells "no ICMS of its own" from "ICMS of zero".
    for (const char* c : {"ValorIcms", "BaseCalculoIcms", "AliquotaIcms"})
        EXPECT_FALSE(l.valor(QLatin1String(c)).isValid()) << c;
}

// The TEST_P cases further down belong to the suite as well: gtest puts cases and instantiations
// together when the program starts, whatever their order in the source.
KAVRO_DB_TEST_SUITE(MapeamentoDeParaDb);


// The same small documents through the third and the second generation, where they differ.
struct DiferencaGeracoesMapeamento {
    // A reference, so each row of the table must name its generation when it is built, and rows
    // cannot be reassigned.
    const GeracaoImportacao& geracao;
    int linhasTresComponentes;              // a CT-e with three Comp
    // One part for each row, as description, value and material, with "-" where no material was
    // found, joined by " | ".
    QString descricoes;                     // their descriptions and values
    bool regraCfopCTe;                      // the CT-e's CFOP limited by its first digit
    // Starts with "erro" when the exit raised an Error and with "caixa" when it showed a box and
    // aborted, so the text also says which way the refusal came.
    QString recusaCategoria;                // an unknown category: error (V3) or box (V2)
    QString caixaSemMaterial;               // the boxes of the two rows without material, re-validated
};

// The three add up to 135.13. The third generation still expects 100.01, so its value does not
// depend on the components.
const QString kTresComponentesMapeamento = QStringLiteral(
    "<Comp><xNome>FPESO</xNome><vComp>117.78</vComp></Comp><Comp><xNome>FVALOR</xNome><vComp>4.24</vComp></Comp>"
    "<Comp><xNome>PEDAGIO</xNome><vComp>13.11</vComp></Comp>");

TEST_P(MapeamentoDeParaDb, geracoesDiferemNoMesmoDocumento)
{
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
    // The parameter is for 'pedagio' alone. In the second generation it reaches the third
    // component whatever its case; the third generation has a single FRETE line, which it does not
    // match, so that line has no material.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL,"
         " UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI, CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS)"
         " VALUES (1, 12, 'pedagio', 300, 'UN', '000', 12, '49', 0, '50', 1.65, 7.6)");
    const DiferencaGeracoesMapeamento casos[] = {
        {terceiraGeracao(), 1, QStringLiteral("FRETE 100.01 -"), false, QStringLiteral("erro Categoria de entrada não cadastrada"), QString()},
        {segundaGeracao(), 3, QStringLiteral("FPESO 117.78 - | FVALOR 4.24 - | PEDAGIO 13.11 300"), true,
         QStringLiteral("caixa  - Categoria de entrada não cadastrada"), QStringLiteral(" - Material não existe ou está bloqueado! | - Material não existe ou está bloqueado!")},
    };
    for (const DiferencaGeracoesMapeamento& c : casos) {
        SCOPED_TRACE(c.geracao.nomeFormulario().toStdString());
        geracao_ = &c.geracao;
        // A recorder for each case, so that the boxes of one generation do not appear among those
        // of the other.
        ui::ScopedScriptedDialogs dialogos;
        QString cte = cteTeste();
        // Depends on the exact text of the component in cteTeste. If that text changes, nothing is
        // replaced and the second generation no longer gives its three rows.
        cte.replace(QStringLiteral("<Comp><xNome>FRETE</xNome><vComp>90.00</vComp></Comp>"), kTresComponentesMapeamento);
        carrega(cte, QStringLiteral("CTE"));
        sai();
        ASSERT_EQ(itens().recordCount(), c.linhasTresComponentes);
        QStringList linhas;
        for (itens().first(); !itens().eof(); itens().next())
            linhas << QStringLiteral("%1 %2 %3")
                          .arg(texto("ProdutoDescricao"))
                          .arg(numero("ProdutoValor"), 0, 'f', 2)
                          .arg(texto("ProdutoPara").isEmpty() ? QStringLiteral("-") : texto("ProdutoPara"));
        EXPECT_EQ(linhas.join(QStringLiteral(" | ")), c.descricoes);

        motor_->itens().montaRegraCfop();
        EXPECT_EQ(motor_->estado.ExisteRegraNFE, c.regraCfopCTe);
        if (c.regraCfopCTe) {
            // The CFOP condition allows only codes that begin with 1.
            EXPECT_TRUE(motor_->estado.SQLRegraCFOPNFE.contains(QLatin1String("LIKE '1%'"))) << motor_->estado.SQLRegraCFOPNFE.toStdString();
        }

        // The first row (no material) re-validated.
        itens().first();
        motor_->itens().validaMateriais();
        // Each text begins with " - ", so joining with " |" gives the spacing of the expected
        // value.
        EXPECT_EQ(dialogos.texts().join(QStringLiteral(" |")).toStdString(), c.caixaSemMaterial.toStdString());

        // A new engine, as this one has already mapped category 12, and an empty table for the
        // count at the end.
        carrega(cte, QStringLiteral("CTE"));
        motor_->tela.categoriaEntrada = QStringLiteral("99");
        QString recusa;
        try {
            motor_->categoria().edt_CategoriaEntradaExit();
        } catch (const Error& e) {
            recusa = QStringLiteral("erro ") + e.message();
        } catch (const Abort&) {
            // The last box is the one that refused the category, because the list still holds the
            // earlier ones of this case. With no box at all, value gives an empty text instead of
            // reading out of range.
            recusa = QStringLiteral("caixa ") + dialogos.texts().value(dialogos.texts().size() - 1);
        }
        EXPECT_EQ(recusa, c.recusaCategoria);
        // However the refusal is reported, the focus returns to the category and no row is
        // written.
        EXPECT_TRUE(motor_->tela.focoCategoria);
        EXPECT_EQ(itens().recordCount(), 0);
    }
}

// Two suppliers with the emitter's CNPJ: the supplier's product is found through either, in both
// generations (no one-row subquery).
TEST_P(MapeamentoDeParaDb, doisFornecedoresDoMesmoCnpjMapeiamNasDuasGeracoes)
{
    // The product code A1 is recorded for supplier 10 only. Supplier 11 shares the CNPJ and the
    // entity, so a look-up tied to one chosen supplier could miss material 100, and one that
    // expects a single row would get two.
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (11, 'Frigorífico Exemplo filial', '11222333000181', 5)");
    for (const GeracaoImportacao* g : {&terceiraGeracao(), &segundaGeracao()}) {
        SCOPED_TRACE(g->nomeFormulario().toStdString());
        geracao_ = g;
        ui::ScopedScriptedDialogs dialogos;
        carrega(nfeTeste());
        sai();
        ASSERT_EQ(itens().recordCount(), 1);
        EXPECT_EQ(texto("ProdutoPara"), QStringLiteral("100"));
    }
}

// An item's order (xPed): a row of the order table in the second generation, which the exit's merge
// turns into the memo's line by the order's number; the third generation reads no xPed.
TEST_P(MapeamentoDeParaDb, pedidoDoItemVaiParaATabelaDeOrdensNaSegundaGeracao)
{
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA, CODIGO_FORNECEDOR)"
         " VALUES (2024, 7, '2024/7', 1, 10)");
    ItemMapeamento a, b;
    // Only the first item names an order, so two mapped items must give one row of orders and not
    // two.
    a.extras = QStringLiteral("<xPed>2024/7</xPed>");
    b.nItem = QStringLiteral("2");
    const struct {
        const GeracaoImportacao* geracao;
        QStringList tabela, memo;
    } casos[] = {{&terceiraGeracao(), {}, {}}, {&segundaGeracao(), {QStringLiteral("2024/7")}, {QStringLiteral("2024/7")}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        geracao_ = c.geracao;
        ui::ScopedScriptedDialogs dialogos;
        carrega(nfeMapeamento({a, b}));
        sai();
        ASSERT_EQ(itens().recordCount(), 2);
        db::MemDataset& oc = motor_->tabelas.RxMemoryOrdemCompra;
        QStringList tabela;
        // In this memory table the field holds the full text "2024/7", which the database keeps in
        // NUMERO_ORDEM; the database column of the same name as the field holds just the 7.
        for (oc.first(); !oc.eof(); oc.next())
            tabela << oc.fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asString();
        EXPECT_EQ(tabela, c.tabela);
        EXPECT_EQ(motor_->itens().Memo_OrdemCompra, c.memo);
    }
}

// Automatic taxes without an ICMS rule: the third generation ends the mapping with the prefixed text;
// the second shows the missing rule in a warning box, the silent stop in an error box with the prefix,
// presses the exit button and maps the rest of the line and the next item.
TEST_P(MapeamentoDeParaDb, regraAusenteNaSegundaGeracaoEmCaixasEOMapeamentoSegue)
{
    ligaRegras();
    regraIpi("0");
    regraPisCofins("1.65", "7.6");
    ItemMapeamento a, b;
    b.nItem = QStringLiteral("2");
    geracao_ = &segundaGeracao();
    ui::ScopedScriptedDialogs dialogos;
    carrega(nfeMapeamento({a, b}));
    estados();
    int saidas = 0;
    // Set after loading, because the handler belongs to the engine that carrega has just made.
    motor_->B_SairClick = [&] { ++saidas; };
    sai();
    ASSERT_EQ(itens().recordCount(), 2);
    // One press for each item: the second item is mapped and fails in the same way, so the first
    // press did not end the mapping.
    EXPECT_EQ(saidas, 2);
    // Two items with two boxes each, the warning with the missing rule and then the error with the
    // prefix.
    ASSERT_EQ(dialogos.shown().size(), 4u) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
    const QString falta = QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: \r"
                                         " Produto: 100 - Sal grosso\r Categoria: 12 - Compra de insumos\r UF Origem: SP\r UF Destino: MT\r"
                                         " Natureza: 0\r Enquadramento: Nulo\r Data Entrada: 12/03/2024");
    EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialogos.shown()[0].text, falta);
    EXPECT_EQ(dialogos.shown()[1].kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogos.shown()[1].text, QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: \rOperação interrompida"));
    // The line has the other rules' codes and no ICMS rule.
    itens().first();
    // NULL and not zero: no rule was taken, while the IPI and PIS/COFINS look-ups after it went on
    // and filled their columns.
    EXPECT_TRUE(campo("id_parametro_imp_ent_ICMS").isNull());
    EXPECT_EQ(texto("IpiPara"), QStringLiteral("49"));
    EXPECT_EQ(texto("CofinsPara"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(numero("id_parametro_imp_ent_PISCOFINS"), 73);
    // The mapping counts as done although a rule was missing. The next part therefore has to reset
    // the mark by hand, or its exit would not map again.
    EXPECT_EQ(motor_->estado.old_Categoria, 12);
    // A look-up that fails (its table gone): the database's text after the prefix, in the error box.
    ui::ScopedScriptedDialogs outros;
    // physicalName gives the table's name for the backend the test is running on, so the same DROP
    // works on each of them.
    db().execNative(QStringLiteral("DROP TABLE ") +
                    db::physicalName(QStringLiteral("KAVRO_FIS"), QStringLiteral("PARAMETRO_IMP_ENT_ICMS"), db().backend()));
    motor_->estado.old_Categoria = 0;
    // Emptied so that the two rows counted at the end come from the second mapping.
    itens().emptyTable();
    saidas = 0;
    sai();
    EXPECT_EQ(saidas, 2);
    ASSERT_FALSE(outros.shown().empty());
    EXPECT_EQ(outros.shown()[0].kind, ui::MessageKind::Error);
    const QString prefixo = QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS: \r");
    // The database's own wording depends on the backend, so the check asks only that some text
    // follows the prefix.
    EXPECT_TRUE(outros.shown()[0].text.startsWith(prefixo) && outros.shown()[0].text.size() > prefixo.size())
        << outros.shown()[0].text.toStdString();
    EXPECT_EQ(itens().recordCount(), 2);
}

// The automatic ICMS rule: the third generation takes its reduction and retained-ST format, the
// second only its key, CFOP, situation and rate.
TEST_P(MapeamentoDeParaDb, regraIcmsAutomaticaReduzidaNaSegundaGeracao)
{
    ligaRegras();
    // Reduction 20 and format 1 are the two values of the rule on which the generations part; the
    // rate stays at the helper's 17.
    regraIcms("1102", "20", "1");
    regraIpi("0");
    regraPisCofins("1.65", "7.6");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO) VALUES (1102, 'Compra para comercialização', 'E')");
    ItemMapeamento i;
    // An item with tax substitution: 18 % of 140.00 is 25.20, less the item's own 12.00 gives the
    // vICMSST of 13.20. It is the amount expected as retained ST where the rule's format is taken.
    i.icms = QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS>"
                            "<vBCST>140.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>13.20</vICMSST></ICMS10>");
    // The third generation carries reduction 20, the format and the document's 13.20. The second
    // leaves the format NULL and the other two at 0, although it found the same rule 71 and takes
    // its CFOP and its 17 %.
    const struct {
        const GeracaoImportacao* geracao;
        double reducao, valorStRetido;
        bool formatoNulo;
    } casos[] = {{&terceiraGeracao(), 20, 13.20, false}, {&segundaGeracao(), 0, 0, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        geracao_ = c.geracao;
        ui::ScopedScriptedDialogs dialogos;
        carrega(nfeMapeamento({i}));
        estados();
        sai();
        ASSERT_EQ(itens().recordCount(), 1);
        EXPECT_DOUBLE_EQ(numero("id_parametro_imp_ent_ICMS"), 71);
        EXPECT_EQ(texto("CfopPara"), QStringLiteral("1102"));
        EXPECT_DOUBLE_EQ(numero("AliquotaIcms"), 17);
        EXPECT_DOUBLE_EQ(numero("ReducaoIcms"), c.reducao);
        EXPECT_DOUBLE_EQ(numero("VALOR_ICMS_ST_RETIDO"), c.valorStRetido);
        EXPECT_EQ(campo("FORMATO_ICMS_ST_RETIDO").isNull(), c.formatoNulo);
    }
}

} // namespace
} // namespace kavro::test
