// "Imprime" and "Preview" of CT-e: the DACTE of A, C and contingency CT-e through the simulated CT-e
// component, the refused numbers, the "Dactes" file, the conference report of key 5 and the manual
// report of key 25 (its PDF's document lines and "TARIFA"), the tariff rule.
#include "MundoFiscal.h"
#include "framework/report/PrintTestSupport.h"
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::CargaDacte;
using edoc::simulador::Operacao;

// Checks the tariff arithmetic on its own, then prints and previews CT-e from the database. cte()
// writes the rows, selecao() opens them as a query, and impressao() builds the object under test
// with fixed conference data and callbacks. DACTE prints and files end up in the simulator's
// global registry, while the opened file and the report documents are collected in the fixture.
// The registry outlives a single test, so it is cleared before and after each one.
const QString kChaveNFeDacte = QStringLiteral("23261299888777000166550010000123451000123456");

TEST(TarifaDacte, TheTariffOverKilosAndTonnes)
{
    EXPECT_DOUBLE_EQ(edoc::tarifaDacte(900, {{QStringLiteral("01"), 30000}}), 30.0) << "30,000 kg are 30 thousand";
    // Quantities of one unit are added before dividing: 900 / (10 + 20) = 30. Dividing row by row
    // would give 90 + 45 = 135.
    EXPECT_DOUBLE_EQ(edoc::tarifaDacte(900, {{QStringLiteral("02"), 10}, {QStringLiteral("02"), 20}}), 30.0) << "grouped by unit";
    // Different units are divided separately and the results added: 900 / 30 + 900 / 30 = 60, not
    // 900 over the joint 60.
    EXPECT_DOUBLE_EQ(edoc::tarifaDacte(900, {{QStringLiteral("01"), 30000}, {QStringLiteral("02"), 30}}), 60.0);
    // A zero quantity must not reach the division.
    EXPECT_DOUBLE_EQ(edoc::tarifaDacte(900, {{QStringLiteral("03"), 12}, {QStringLiteral("01"), 0}}), 0.0)
        << "other units and a unit without quantity count 0";
    // The note number is read out of the key itself, digits 26 to 34 of the 44, and keeps its
    // leading zeros.
    EXPECT_EQ(edoc::descricaoDocumentoDacte(kChaveNFeDacte), QStringLiteral("CHAVE: ") + kChaveNFeDacte + QStringLiteral(" NF 000012345"));
    EXPECT_TRUE(edoc::descricaoDocumentoDacte(QStringLiteral("  ")).isEmpty());
}

class ImpressaoCTeDb : public CoreDbTest {
protected:
    // The IsSkipped() test stands before everything that needs the database.
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        registro().limpa();
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semConfiguracao().semUsuario());
        exec("UPDATE KAVRO_FIS.EMPRESA SET CIDADE = NULL");   // the company without its town
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (701, 'Transportes do Frigorífico', '11222333000181')");
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_MANUAL) VALUES (1, 'Automático', 0)");
        // Category 2 has DOCUMENTO_MANUAL = 1; a CT-e of this category goes to the manual report
        // instead of the conference.
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_MANUAL) VALUES (2, 'Digitado', 1)");
        spd_ = spdCTeTeste();
    }
    void TearDown() override
    {
        registro().limpa();
        CoreDbTest::TearDown();
    }
    static edoc::simulador::RegistroSefaz& registro() { return edoc::simulador::RegistroSefaz::global(); }
    // Declaring this overload hides the exec() of the base class, so the using line below brings
    // it back and both QString and plain literals are accepted.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
    static QString chaveDe(int numero) { return chaveCTeTeste(numero); }
    // The key and the stored XML are both derived from numero, so they agree with each other.
    // forma 5 marks a contingency CT-e, which is printed even in situation D.
    void cte(int id, int numero, const char* situacao, int forma = 1, int categoria = 1)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                   " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, ID_CATEGORIA_CTE, ARQUIVO_CTE, VALOR_PRESTACAO_SERVICO_TOTAL)"
                   " VALUES (:id, 1, 701, 'CTe', '1', :numero, :situacao, :forma, :chave, 1, :categoria, :xml, 950)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("chave").setAsString(chaveDe(numero));
        q.paramByName("categoria").setAsInteger(categoria);
        q.paramByName("xml").setAsString(cteProcessado(chaveDe(numero)));
        q.execSql();
    }
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoCTeTeste(db(), ids); }
    static edoc::FonteDacteConferencia fonte()
    {
        // The callbacks ignore the id they receive, so every CT-e in the conference shows the same
        // documents, services and cargo.
        edoc::FonteDacteConferencia f;
        f.documentos = [](double) {
            // One document with a key and one without, as they print differently: the first as its
            // key and number, the second as series/number with the CNPJ.
            return std::vector<edoc::DocumentoDacte>{{kChaveNFeDacte, {}, {}, {}},
                                                     {{}, QStringLiteral("2"), QStringLiteral("4711"), QStringLiteral("44555666000199")}};
        };
        f.servicos = [](double) {
            // The services add up to 900 while the CT-e row holds a total of 950. The expected
            // tariff of 30,00 is 900 / 30; taken from the row it would be 31,67.
            return std::vector<edoc::ServicoDacte>{{QStringLiteral("FRETE PESO"), 800}, {QStringLiteral("PEDAGIO"), 100}};
        };
        f.cargas = [](double) { return std::vector<CargaDacte>{{QStringLiteral("01"), 30000}}; };
        f.transportador = [](double) { return QStringList{QStringLiteral("Transportes do Frigorífico  ABC1D23")}; };
        return f;
    }
    // Each call gives a new object that borrows spd_ and writes to abertos_ and vistos_ through
    // this, so it must not outlive the fixture.
    edoc::ImpressaoCTe impressao()
    {
        edoc::ContextoImpressaoCTe c;
        c.spdCTe = spd_.get();
        c.impressora = QStringLiteral("Expedição");
        c.abreArquivo = [this](const QString& a) { abertos_ << a; };
        c.visualizar = [this](report::Document d) { vistos_.push_back(std::move(d)); };
        c.fonte = fonte();
        return edoc::ImpressaoCTe(std::move(c));
    }

    std::unique_ptr<edoc::TspdCTe> spd_;
    QStringList abertos_;
    std::vector<report::Document> vistos_;
};

TEST_P(ImpressaoCTeDb, PrintingSendsTheAuthorisedCancelledAndContingencyCTeAndNamesTheRefused)
{
    cte(1, 101, "A");
    cte(2, 102, "C");
    cte(3, 103, "D", 5);
    cte(4, 104, "D");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1, 2, 3, 4});
    impressao().imprimeCTe(*s);
    // Three of four: A, C and the D in contingency are printed. The plain D is refused and named
    // by its document number 104, not by its id 4.
    ASSERT_EQ(registro().impressoes().size(), 3u);
    for (const auto& i : registro().impressoes()) {
        EXPECT_EQ(i.componente, QStringLiteral("CTe"));
        EXPECT_EQ(i.impressora, QStringLiteral("Expedição"));
        EXPECT_TRUE(i.modelo.isEmpty());
    }
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Os Documentos 104 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                                                          "Denegados!\rOS outros Documentos Selecionados foram impressos!")});

    // A second recorder, so the warning of the first run is not in the list compared below.
    ui::ScopedScriptedDialogs vazio;
    auto nada = selecao({});
    // An empty selection shows its message and then ends with Abort, so a caller has to expect the
    // exception.
    EXPECT_THROW(impressao().imprimeCTe(*nada), Abort);
    EXPECT_EQ(vazio.texts(), QStringList{QStringLiteral("Nenhum Documento Selecionado para ser Impresso!")});
}

TEST_P(ImpressaoCTeDb, ThePreviewOpensTheDactesAndShowsTheConferenceAndTheManualReport)
{
    cte(1, 101, "A");
    cte(2, 102, "D", 5);      // FS-DA in D: its DACTE
    cte(3, 103, "D");         // conference
    cte(4, 104, "D", 1, 2);   // hand-typed: ppRCT
    auto s = selecao({1, 2, 3, 4});
    impressao().previewCTe(*s);
    const auto dactes = registro().envios(Operacao::Dacte);
    ASSERT_EQ(dactes.size(), 2u);
    EXPECT_TRUE(dactes[0].arquivo.endsWith(chaveDe(101) + QStringLiteral(".pdf")));
    EXPECT_TRUE(dactes[1].arquivo.endsWith(chaveDe(102) + QStringLiteral(".pdf")));
    // Two DACTE were generated but only one file is opened, the joint "Dactes" file.
    ASSERT_EQ(abertos_.size(), 1);
    EXPECT_TRUE(QFileInfo(abertos_[0]).fileName().startsWith(QStringLiteral("Dactes"))) << abertos_[0].toStdString();
    ASSERT_EQ(vistos_.size(), 2u) << "the conference, then the manual report";

    QTemporaryDir dir;
    // Text is checked on the finished PDF, so the layout and the writer are covered as well as the
    // document data.
    const auto texto = [&](const report::Document& d, const char* nome) {
        const QString pdf = dir.filePath(QLatin1String(nome));
        EXPECT_TRUE(report::writePdf(d, pdf));
        return framework::test::textoPdf(pdf);
    };
    const QString conferencia = texto(vistos_[0], "conferencia.pdf");
    // Empty text is taken as a sign that pdftotext is not installed. The checks above have already
    // run by then; only those on the PDF text are left out.
    if (conferencia.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    EXPECT_TRUE(conferencia.contains(QStringLiteral("Número 103"))) << conferencia.toStdString();
    // The hand-typed CT-e must appear in its own report only.
    EXPECT_FALSE(conferencia.contains(QStringLiteral("Número 104")));
    EXPECT_TRUE(conferencia.contains(QStringLiteral("CHAVE: ") + kChaveNFeDacte + QStringLiteral(" NF 000012345")));
    // The gap between columns depends on the text extraction, so any run of white space is
    // accepted.
    EXPECT_TRUE(conferencia.contains(QRegularExpression(QStringLiteral("NF 2/4711\\s+44555666000199"))))
        << "a document without key: series/number and the pick-up CNPJ";
    EXPECT_TRUE(conferencia.contains(QRegularExpression(QStringLiteral("TARIFA\\s+30,00")))) << "900 over 30 thousand kg";
    EXPECT_TRUE(conferencia.contains(QStringLiteral("1/1")));
    const QString manual = texto(vistos_[1], "manual.pdf");
    EXPECT_TRUE(manual.contains(QStringLiteral("Número 104"))) << manual.toStdString();
    EXPECT_TRUE(manual.contains(QStringLiteral("CONHECIMENTO DE TRANSPORTE")));
}

KAVRO_DB_TEST_SUITE(ImpressaoCTeDb);

} // namespace
} // namespace kavro::test
