// The import forms: the stand-in reads the parties and creates a minimal invoice from a small XML of
// our own; the fake's scripted failure is raised while the batch import runs, with no dialog.
#include "FakeFormularios.h"
#include "core/CoreDbTest.h"
#include "framework/FormFactory.h"
#include "platform/core/Exceptions.h"
#include "platform/xml/Xml.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/ImportacaoXmlProvisorio.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The key repeats what the XML below states: after state 35 and year-month 2405 come the issuer's
// CNPJ 11222333000181, model 55, series 001 and number 000000123. Change one side and the other
// has to follow.
const QString kChave = QStringLiteral("35240511222333000181550010000001231000001238");

// The key goes in twice, as the Id of infNFe and as chNFe of the protocol, so both always agree.
// The totals add up: 1400.00 + 50.00 freight - 10.00 discount + 60.00 other = 1500.00. The default
// recipient is company 1 of the fixture.
QString nfe(const QString& destinatario = QStringLiteral("<CNPJ>44555666000199</CNPJ>"))
{
    return QStringLiteral(
               "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe%1\" versao=\"4.00\">"
               "<ide><mod>55</mod><serie>1</serie><nNF>123</nNF><dhEmi>2024-05-02T10:00:00-03:00</dhEmi></ide>"
               "<emit><CNPJ>11222333000181</CNPJ><xNome>Frigorífico Exemplo</xNome></emit><dest>%2</dest>"
               "<total><ICMSTot><vProd>1400.00</vProd><vFrete>50.00</vFrete><vDesc>10.00</vDesc><vIPI>0</vIPI><vST>0</vST>"
               "<vOutro>60.00</vOutro><vNF>1500.00</vNF></ICMSTot></total></infNFe></NFe>"
               "<protNFe><infProt><chNFe>%1</chNFe><nProt>135240000000123</nProt></infProt></protNFe></nfeProc>")
        .arg(kChave, destinatario);
}

// The message of the error a call raises: "" when it raises nothing, "<abort>" for the silent abort.
template <class F>
QString erroLevantado(F&& f)
{
    // Turns the three outcomes into comparable text, so a case that expects a raised message also
    // fails on a silent Abort, with "<abort>" showing in the result.
    try {
        f();
    } catch (const Abort&) {
        return QStringLiteral("<abort>");
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

class ImportacaoXmlDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // Has to come before formulario(), which obtains its form from the FormFactory.
        registraImportacaoXmlProvisoria();
        // The flag is global, so it is cleared both before and after each case; TearDown also runs
        // when a fatal assertion has ended the case early.
        vImportacaoMultiCTe = false;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (5, 'Frigorífico', 'J', '11222333000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (10, 'Frigorífico Exemplo', 5)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (4, 'Compra de insumos')");
        exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (9, '55', 'NF-e')");
    }
    void TearDown() override
    {
        vImportacaoMultiCTe = false;
        CoreDbTest::TearDown();
    }

    // Fills in what the user would give, but does not read the document: cases call ExecutaWS
    // themselves when they need the parties. Creating the form clears the batch flag, so a batch
    // case sets it after this call.
    std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> formulario(const QString& xml)
    {
        auto f = framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V3_Novo>::create();
        f->CodigoEmpresa = 1;
        f->nEspecie = QStringLiteral("NFE");
        f->setXml(xml);
        f->setDataEntrada(QDate(2024, 5, 3));
        f->setCategoriaEntrada(QStringLiteral("4"));
        return f;
    }
};

TEST_P(ImportacaoXmlDb, TheStandInCreatesAMinimalInvoiceFromTheXml)
{
    ui::ScopedScriptedDialogs dialogos;
    auto f = formulario(nfe());
    f->ExecutaWS(QStringLiteral("NFE"));
    EXPECT_EQ(f->CNPJEmitente, QStringLiteral("11222333000181"));
    EXPECT_EQ(f->CNPJDestinatario, QStringLiteral("44555666000199"));
    f->B_GravaClick(nullptr);
    EXPECT_TRUE(dialogos.shown().empty());

    db::Query q(db());
    q.sql() << "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave";
    q.paramByName("chave").setAsString(kChave);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    // Both sides are compared as text, so the numeric type the database returns does not matter:
    // 1500.0 reads as "1500" whether the column comes back as an integer or a double.
    const struct {
        const char* campo;
        QVariant valor;
    } esperados[] = {
        {"CODIGO_EMPRESA", 1},     {"CODIGO_FORNECEDOR", 10},  {"NOTA_ENTRADA", 123},     {"SERIE", "1"},
        {"ESPECIE", "NFe"},        {"VALOR_TOTAL", 1500.0},    {"TOTAL_PRODUTOS", 1400.0}, {"DESCONTOS", 10.0},
        {"FRETE", 50.0},           {"DESPESAS_ACESSORIAS", 60.0}, {"SITUACAO", "A"},      {"ORIGEM", "M"},
        {"IMPORTADA", 1},          {"SEQUENCIAL_CATEGORIA_ENTRADA", 4}, {"ID_MODELO_DOCUMENTO_EFD", 9}, {"CONFERIDA", "N"},
    };
    for (const auto& e : esperados)
        EXPECT_EQ(q.fieldByName(QString::fromLatin1(e.campo)).value().toString(), e.valor.toString()) << e.campo;
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate(), QDate(2024, 5, 2));
    // The entry date is the one given to the form, a day after the issue date found in the XML.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_ENTRADA")).asDate(), QDate(2024, 5, 3));
    EXPECT_FALSE(q.fieldByName(QStringLiteral("SENHA")).isNull());

    // The same key again for the company is refused, shown in the screen's import.
    auto outra = formulario(nfe());
    // Saved without calling ExecutaWS first. As no batch is running, the refusal goes to a dialog
    // and ends in an Abort, unlike in the batch case below.
    EXPECT_THROW(outra->B_GravaClick(nullptr), Abort);
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_TRUE(dialogos.shown()[0].text.startsWith(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema")));
}

TEST_P(ImportacaoXmlDb, StandInRefusalsAreRaisedWhileTheBatchImportRuns)
{
    ui::ScopedScriptedDialogs dialogos;
    // Each case breaks one thing only. Category 8 is not registered, since the fixture has just 4.
    // The CNPJ replacement also reaches the issuer's digits inside the key, so the key and the
    // issuer still agree and it is the supplier lookup that fails.
    const struct {
        const char* caso;
        QString xml;
        QString categoria;
        QString mensagem;
    } casos[] = {
        {"unknown category", nfe(), "8", "Categoria de entrada não cadastrada"},
        {"supplier not registered", nfe().replace(QStringLiteral("11222333000181"), QStringLiteral("00999888000155")), "4",
         "Fornecedor não cadastrado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto f = formulario(c.xml);
        vImportacaoMultiCTe = true;   // set by the batch import after creating the form
        // Overrides the valid category 4 that formulario() assigned.
        f->setCategoriaEntrada(c.categoria);
        // With the flag on, the message must travel in the exception itself, as a batch has nobody
        // to answer a dialog.
        EXPECT_EQ(erroLevantado([&] { f->B_GravaClick(nullptr); }), c.mensagem);
    }
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA")), 0);

    // Set before the form is created, the opposite order to the loop above, to show that the
    // creation clears it.
    vImportacaoMultiCTe = true;
    auto f = formulario(QStringLiteral("<nfeProc><NFe>"));
    EXPECT_FALSE(vImportacaoMultiCTe) << "the third generation's creation resets it";
    EXPECT_THROW(f->ExecutaWS(QStringLiteral("NFE")), xml::XmlError);
}

// A plain TEST on the fake form: it needs no database and has no fixture to clear the flag, so it
// does so itself halfway through.
TEST(ImportacaoXmlFake, ScriptedFailureIsRaisedWhileTheBatchImportRunsWithNoDialog)
{
    ui::ScopedScriptedDialogs dialogos;
    FakesFormularios fakes;
    // Given before the form is created, so that the new form starts with this issuer and this
    // scripted save failure.
    fakes.importacaoV3.configura = [](FakeImportacaoV3& f) {
        f.cnpjEmitente = QStringLiteral("99888777000166");
        f.erroGravacao = QStringLiteral("Multi CTe importado com inconsistências.");
    };
    auto f = framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V3_Novo>::create();
    vImportacaoMultiCTe = true;
    f->ExecutaWS(QStringLiteral("CTE"));
    EXPECT_EQ(f->CNPJEmitente, QStringLiteral("99888777000166"));
    EXPECT_EQ(erroLevantado([&] { f->B_GravaClick(nullptr); }), QStringLiteral("Multi CTe importado com inconsistências."));
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_TRUE(dialogos.dialogsRun().empty());

    // The same form with the same scripted failure, now outside a batch: the message moves from
    // the exception to a dialog, and the call ends in an Abort.
    vImportacaoMultiCTe = false;
    EXPECT_THROW(f->B_GravaClick(nullptr), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Multi CTe importado com inconsistências.")});
    // Both saves are recorded although both failed, so the log shows the calls made and not the
    // ones that succeeded.
    EXPECT_EQ(fakes.registro->chamadas,
              (QStringList{"TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.ExecutaWS(CTE)", "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.B_GravaClick",
                           "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.B_GravaClick"}));
}

KAVRO_DB_TEST_SUITE(ImportacaoXmlDb);

} // namespace
} // namespace kavro::test
