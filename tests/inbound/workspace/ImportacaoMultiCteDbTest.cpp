// The batch CT-e import on both databases: the configuration messages, the rules' start day, the
// forms driven without a screen, every failure in the row's own log and no dialog meanwhile.
#include "FakeFormularios.h"
#include "framework/widgets/PainelAguarde.h"
#include "ImportacaoXmlTestSupport.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "inbound/workspace/ImportacaoMultiCte.h"
#include "platform/core/ErrorHandler.h"
#include "xmlimport/IImportacaoXml.h"

#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using namespace kavro::inbound;

namespace {

// Drives the batch CT-e import of the browse form against a real database while fake import forms
// stand in for the real ones. SetUp writes a complete configuration and installs the fakes; a test
// then plants rows with insereLinha, opens the tab through abaMultiCte and presses the import
// button through importa. Results come back by two ways: the log text stored in the row, read by
// logDe, and the calls the fakes recorded, read by chamadas. Rows have to be inserted before
// abaMultiCte, because its search fills the dataset that importa looks in. Fakes take their save
// error from erroDoFormulario, which a test may change between two imports.
class MultiCteDb : public ImportacaoXmlDb {
protected:
    // A skip raised inside the base SetUp ends just that function, so IsSkipped has to be asked
    // here before the database is touched. The configuration written below is complete, so a test
    // that changes nothing gets an import that goes through.
    void SetUp() override
    {
        ImportacaoXmlDb::SetUp();
        if (IsSkipped())
            return;
        db::Query inicio(db());
        inicio.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = :INICIO";
        // The rules start at midnight ten days ago. Rows are emitted at 08:00, so one from ten
        // days ago falls after the start and one from eleven days ago before it.
        inicio.paramByName("INICIO").setAsDateTime(QDateTime(hoje().addDays(-10), QTime(0, 0)));
        inicio.execSql();
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (1, 'N')");
        // Account 7 has cost centres and account 8, below, does not. The pair lets a test show
        // that the cost object is required for the first and not for the second.
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (7, 1, 3101, 'FRETES', 1)");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (8, 1, 3102, 'FRETES SEM CC')");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (55, 'LOGISTICA')");
        exec("UPDATE KAVRO_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 4, MULTICTE_COMP_CATEGORIA = 6, MULTICTE_CONTA_CONTABIL = 7, "
             "MULTICTE_OBJETO_CUSTO = 55 WHERE CODIGO_EMPRESA = 1");
        fakes = std::make_unique<FakesFormularios>();
        // The hook reads erroDoFormulario when it runs, not when it is set, so a text assigned
        // later in a test still reaches the next form. An empty text lets the save succeed.
        fakes->importacaoV3.configura = [this](FakeImportacaoV3& f) {
            f.erroGravacao = erroDoFormulario;
            vistoV3 = &f;
        };
        fakes->importacaoV2.configura = [this](FakeImportacaoV2& f) { f.erroGravacao = erroDoFormulario; };
    }
    void TearDown() override
    {
        // The fakes go before the base fixture is torn down, the reverse of the order in SetUp;
        // their hooks hold a pointer to this object.
        fakes.reset();
        ImportacaoXmlDb::TearDown();
    }
    // A batch row of the key with its XML, emitted `dias` days ago, on protocol `protocolo`.
    void insereLinha(int id, const QString& chave, const QString& xml, int dias = 0, int protocolo = 9001,
                     bool complementar = false)
    {
        db::Query q(db());
        // The flag picks the table and its key column; the remaining columns have the same names
        // in both. The parameter ID is bound once and used twice, so the CT-e number equals the
        // row's id.
        q.sql() << (complementar ? QString("INSERT INTO KAVRO_VEN.MULTICTE_COMPLEMENTAR (ID_MULTICTE_COMPLEMENTAR,")
                                 : QString("INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE,"))
                << "  PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE, CTE_CHAVE_ACESSO, CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_XML,"
                << "  CTE_FINALIZADO) VALUES (:ID, :PROTOCOLO, :ID, '1', :CHAVE, :EMISSAO, 'A', :XML, 0)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("PROTOCOLO").setAsFloat(protocolo);
        q.paramByName("CHAVE").setAsString(chave);
        q.paramByName("EMISSAO").setAsDateTime(QDateTime(hoje().addDays(-dias), QTime(8, 0)));
        q.paramByName("XML").setAsString(xml);
        q.execSql();
    }
    // Reads the stored log with a query of its own, so the tests judge what was written to the
    // table and not what the grid's dataset happens to hold.
    QString logDe(int id, bool complementar = false)
    {
        db::Query q(db());
        q.sql() << (complementar ? "SELECT CTE_LOG_ERROS FROM KAVRO_VEN.MULTICTE_COMPLEMENTAR WHERE ID_MULTICTE_COMPLEMENTAR = :ID"
                                 : "SELECT CTE_LOG_ERROS FROM KAVRO_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :ID");
        q.paramByName("ID").setAsFloat(id);
        q.open();
        return q.fieldByName("CTE_LOG_ERROS").asString();
    }
    inbound::TF_Nota_Entrada_Novo& abaMultiCte()
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        // Signals of the page control stay blocked until the function returns, so changing the tab
        // starts no handler with the old dates. The search is run once, explicitly, after the
        // start date is set; thirty days back covers the oldest row of these tests, twelve days
        // old.
        const QSignalBlocker b(f.pgPrincipal);
        f.pgPrincipal->setCurrentWidget(f.tsMultiCte);
        f.cxDataInicialMultiCTE->setDate(hoje().addDays(-30));
        f.btnLocalizaClick(f.btnLocaliza);
        return f;
    }
    void importa(inbound::TF_Nota_Entrada_Novo& f, int id)
    {
        // Complementary rows are located by this same column, although their table names its key
        // differently. Ids must therefore differ between the two tables within a test. A failed
        // ASSERT leaves this helper only, and the test goes on to its own checks.
        ASSERT_TRUE(f.Q_MultiCTE.locate("ID_ITEM_MULTICTE", double(id)));
        f.btnImportarMultiCTEClick(f.btnImportarMultiCTE);
    }
    // A recorded call has the form's name, a dot and the call. Entries of the given form are kept
    // and cut after the first dot, so the name followed by ".setXml" gives "setXml", in the order
    // the calls were made.
    QStringList chamadas(const char* formulario) const
    {
        QStringList out;
        for (const QString& c : fakes->registro->chamadas)
            if (c.startsWith(QLatin1String(formulario)))
                out << c.mid(c.indexOf('.') + 1);
        return out;
    }

    // Held by pointer so that it can be created after the base SetUp and released before the base
    // TearDown.
    std::unique_ptr<FakesFormularios> fakes;
    QString erroDoFormulario;
    // Shows that a third-generation form was made; it is compared with null and not followed.
    FakeImportacaoV3* vistoV3 = nullptr;
};

const char* const kV3 = "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo";
const char* const kV2 = "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo";

} // namespace

// Takes a complete configuration and spoils one setting per case. A case with an expected message
// must leave it in the row's log and create no form; the case with an empty text must create one.
TEST_P(MultiCteDb, ConfigurationMessages)
{
    const QString chave = chaveValida("33444555000181", 1, "57");
    insereLinha(1, chave, cteTeste(chave, PartesCTe{}));
    insereLinha(2, chave, cteTeste(chave, PartesCTe{}), 0, 9002, true);
    insereMde(1, 1, chave, "CTE");   // a complementary row is listed only with its MD-e row
    inbound::TF_Nota_Entrada_Novo& f = abaMultiCte();
    // Shared by the first two cases: the normal and the complementary row report a missing
    // category in the same words, though each reads a different column.
    const QString categoria = "Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!\r"
                              "Verifique em: Parâmetros Módulo de Vendas -> Aba \"Multi CTe\" -> \"Categoria CTe\".";
    struct Caso {
        const char* nome;
        // An SQL fragment placed after SET; it may hold several assignments, as the last case
        // does.
        const char* ajuste;
        int linha;
        bool complementar;
        QString esperado;
    } const casos[] = {
        {"no category", "MULTICTE_CATEGORIA = NULL", 1, false, categoria},
        {"complementary without its own category", "MULTICTE_COMP_CATEGORIA = NULL", 2, true, categoria},
        {"no account", "MULTICTE_CONTA_CONTABIL = NULL", 1, false,
         "Não foi configurado uma \"Conta Contábil\" para a importação do Multi Cte!\rVerifique em: Parâmetros Módulo de Vendas -> "
         "Aba \"Multi CTe\" -> Distribuição Financeira -> \"Conta Contábil\"."},
        {"account with cost centres, no cost object", "MULTICTE_OBJETO_CUSTO = NULL", 1, false,
         "Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!\rVerifique em: Parâmetros Módulo de Vendas -> "
         "Aba \"Multi CTe\" -> Distribuição Financeira -> \"Objeto de Custo\"."},
        {"account without cost centres needs none", "MULTICTE_OBJETO_CUSTO = NULL, MULTICTE_CONTA_CONTABIL = 8", 1, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Restores the four settings first, so a NULL from the previous case does not linger.
        // Without it the "no account" case would still lack its category as well.
        exec("UPDATE KAVRO_VEN.PARAMETROS SET MULTICTE_CATEGORIA = 4, MULTICTE_COMP_CATEGORIA = 6, MULTICTE_CONTA_CONTABIL = 7, "
             "MULTICTE_OBJETO_CUSTO = 55 WHERE CODIGO_EMPRESA = 1");
        // The list is already open when the parameters change, so the expected text appears only
        // if the import reads them at the click. In the second case the normal category stays 4,
        // which shows that a complementary row does not fall back on it.
        exec(QString("UPDATE KAVRO_VEN.PARAMETROS SET %1 WHERE CODIGO_EMPRESA = 1").arg(c.ajuste));
        // The counter runs on through the cases, so the check below compares the difference and
        // not the total.
        const int antes = fakes->importacaoV3.criados;
        importa(f, c.linha);
        EXPECT_EQ(logDe(c.linha, c.complementar), c.esperado);
        EXPECT_EQ(fakes->importacaoV3.criados - antes, c.esperado.isEmpty() ? 1 : 0);
    }
}

// Checks both sides of the start day and then the rules switched off. The form counter stays at 1
// throughout: row 12 makes its form the first time, while row 11 and the second try of row 12 make
// none.
TEST_P(MultiCteDb, RulesOffAndTheirStartDay)
{
    const QString a = chaveValida("33444555000181", 11, "57");
    const QString b = chaveValida("33444555000181", 12, "57");
    insereLinha(11, a, cteTeste(a, PartesCTe{}), 11);   // the day before the start
    insereLinha(12, b, cteTeste(b, PartesCTe{}), 10);   // the start day
    inbound::TF_Nota_Entrada_Novo& f = abaMultiCte();
    importa(f, 11);
    EXPECT_EQ(logDe(11), "Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático");
    importa(f, 12);
    EXPECT_EQ(logDe(12), "");
    EXPECT_EQ(fakes->importacaoV3.criados, 1);

    // A start day of NULL means the rules are off. The row that was just imported is used again,
    // so nothing but this setting can explain the refusal.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
    importa(f, 12);
    EXPECT_EQ(logDe(12), "É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte");
    EXPECT_EQ(fakes->importacaoV3.criados, 1);
}

TEST_P(MultiCteDb, EachLayoutToItsForm)
{
    const QString v3 = chaveValida("33444555000181", 21, "57");
    const QString v4 = chaveValida("33444555000181", 22, "57");
    const QString v2 = chaveValida("33444555000181", 23, "57");
    insereLinha(21, v3, cteTeste(v3, PartesCTe{}, "3.00"));
    insereLinha(22, v4, cteTeste(v4, PartesCTe{}, "4.00"));
    insereLinha(23, v2, cteTeste(v2, PartesCTe{}, "2.0"));
    // Has the key of row 23 but no XML, so the message about the missing document can be told from
    // the one about the layout.
    insereLinha(24, v2, QString());
    inbound::TF_Nota_Entrada_Novo& f = abaMultiCte();

    importa(f, 21);
    EXPECT_EQ(logDe(21), "");
    // The order is part of the check: the XML is set before it is processed, the category before
    // its exit handler, and the save comes last. Row 21 was emitted today, so both dates read the
    // same; category 4 is the configured one.
    EXPECT_EQ(chamadas(kV3), (QStringList{"setXml", "ExecutaWS(CTE)", "HabilitaDesabilitaImpostoEntradaAutomatico", "CarregaDadosNotaFiscal",
                                          "setDataEmissao(" + hoje().toString(Qt::ISODate) + ")",
                                          "setDataEntrada(" + hoje().toString(Qt::ISODate) + ")", "setCategoriaEntrada(4)",
                                          "edt_CategoriaEntradaExit", "B_GravaClick"}));
    ASSERT_NE(vistoV3, nullptr);
    EXPECT_FALSE(inbound::vImportacaoMultiCTe);
    fakes->registro->chamadas.clear();

    // the account and cost object reach the third generation as it saves
    fakes->importacaoV3.configura = [](FakeImportacaoV3&) {};
    double conta = 0, objeto = 0;
    QString descricaoConta, descricaoObjeto, especie, uf;
    bool lote = false;
    // Reads the form's fields at the moment of saving, before the base class records the call.
    // Values looked at after the import could not show what the form had when it saved.
    struct V3Espiao : FakeImportacaoV3 {
        using FakeImportacaoV3::FakeImportacaoV3;
        std::function<void(FakeImportacaoV3&)> aoGravar;
        void B_GravaClick(QObject* s) override
        {
            aoGravar(*this);
            FakeImportacaoV3::B_GravaClick(s);
        }
    };
    // Replaces the factory of the third generation until the test ends; the second-generation fake
    // is untouched, so row 22 can still use it. The spy shares the fakes' record, and the locals
    // it fills are declared earlier and so outlive it.
    framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> espiao([&](QWidget*) {
        auto e = std::make_unique<V3Espiao>(fakes->registro);
        e->aoGravar = [&](FakeImportacaoV3& g) {
            conta = g.MultiCte_CONTA;
            objeto = g.MultiCte_OBJETO_CUSTO;
            descricaoConta = g.MultiCte_DESCR_CONTA_CONTABIL_MC;
            descricaoObjeto = g.MultiCte_DESCR_OBJETO_CUSTO_MC;
            especie = g.nEspecie;
            uf = g.UfEmpresa;
            lote = inbound::vImportacaoMultiCTe;
        };
        return std::unique_ptr<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>(std::move(e));
    });
    importa(f, 21);
    // The form gets the account's number, 3101, and not its id 7 from the parameters. The cost
    // object is passed by its code, 55.
    EXPECT_EQ(conta, 3101);
    EXPECT_EQ(objeto, 55);
    EXPECT_EQ(descricaoConta, "FRETES");
    EXPECT_EQ(descricaoObjeto, "LOGISTICA");
    EXPECT_EQ(especie, "CTE");
    EXPECT_EQ(uf, "SP");
    // The batch flag was up during the save, whereas the earlier check found it down once the
    // import had returned.
    EXPECT_TRUE(lote);

    fakes->registro->chamadas.clear();
    importa(f, 22);
    EXPECT_EQ(logDe(22), "");
    EXPECT_EQ(chamadas(kV2), (QStringList{"setXml", "ExecutaWS(CTE)", "FormShow", "setDataEmissao(" + hoje().toString(Qt::ISODate) + ")",
                                          "setDataEntrada(" + hoje().toString(Qt::ISODate) + ")", "setCategoriaEntrada(4)",
                                          "edt_CategoriaEntradaExit", "B_GravaClick"}));
    EXPECT_TRUE(chamadas(kV3).isEmpty());

    fakes->registro->chamadas.clear();
    importa(f, 23);
    EXPECT_EQ(logDe(23), "Erro ao importar XML: Operação interrompida - Chave de Acesso: " + v2);
    EXPECT_TRUE(fakes->registro->chamadas.isEmpty());
    importa(f, 24);
    EXPECT_EQ(logDe(24), "Erro ao importar XML do CTe: Chave de Acesso: " + v2 + " não encontrada!");
    EXPECT_TRUE(dialogs->dialogsRun().empty());
    EXPECT_TRUE(dialogs->shown().empty());
}

// Three rows share protocol 9100, and rows 32 and 33 share the key too. An error must therefore be
// stored by table and row id: matching on protocol or key would overwrite the "anterior" mark of
// row 32.
TEST_P(MultiCteDb, AFormErrorLandsInItsRowOnlyAndNoDialogMeanwhile)
{
    const QString a = chaveValida("33444555000181", 31, "57");
    const QString b = chaveValida("33444555000181", 32, "57");
    insereLinha(31, a, cteTeste(a, PartesCTe{}), 0, 9100);
    insereLinha(32, b, cteTeste(b, PartesCTe{}), 0, 9100);   // the same protocol
    insereMde(32, 1, b, "CTE");
    insereLinha(33, b, cteTeste(b, PartesCTe{}), 0, 9100, true);
    exec("UPDATE KAVRO_VEN.ITEM_MULTICTE SET CTE_LOG_ERROS = 'anterior' WHERE ID_ITEM_MULTICTE = 32");
    inbound::TF_Nota_Entrada_Novo& f = abaMultiCte();

    std::vector<QString> tratados;
    // Stands for the application's own error dialog. An error that lands in this list while an
    // import runs has escaped the batch's handling.
    ScopedApplicationErrorHandler dialogo([&](const std::exception& e) { tratados.push_back(exceptionMessage(e)); });
    // an error the form reports to the application while it runs goes to the row, not to the dialog
    struct V3Notifica : FakeImportacaoV3 {
        using FakeImportacaoV3::FakeImportacaoV3;
        void CarregaDadosNotaFiscal() override
        {
            // The base call comes first so that it is still recorded; the error is then reported
            // to the application instead of being thrown out of the method.
            FakeImportacaoV3::CarregaDadosNotaFiscal();
            reportApplicationError(Error("Produto sem DE-PARA"));
        }
    };
    {
        // The inner block ends this factory before the next import, so row 33 runs with the
        // ordinary fake and fails at its save instead.
        framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> notifica([&](QWidget*) {
            return std::unique_ptr<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo>(std::make_unique<V3Notifica>(fakes->registro));
        });
        importa(f, 31);
    }
    EXPECT_EQ(logDe(31), "Produto sem DE-PARA");
    EXPECT_TRUE(tratados.empty());
    EXPECT_EQ(logDe(32), "anterior");   // the protocol's other row is untouched

    erroDoFormulario = "Multi CTe importado com inconsistências.";
    importa(f, 33);
    EXPECT_EQ(logDe(33, true), "Multi CTe importado com inconsistências.");
    EXPECT_EQ(logDe(32), "anterior");
    EXPECT_EQ(logDe(31), "Produto sem DE-PARA");
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_FALSE(inbound::vImportacaoMultiCTe);

    // a re-import clears the log first
    erroDoFormulario.clear();
    importa(f, 31);
    EXPECT_EQ(logDe(31), "");
    // afterwards an error reaches the application's handler again
    reportApplicationError(Error("depois"));
    // One entry in the list proves two things: the imports sent nothing to this handler, and it
    // was in place again after them.
    EXPECT_EQ(tratados, std::vector<QString>({"depois"}));
}

// While the forms run, the waiting panel stands shown in the middle of the browse form, above the
// grid; it is hidden afterwards, also when the form fails; a refused row never shows it.
TEST_P(MultiCteDb, TheWaitingPanelStandsOverTheFormWhileTheFormsRun)
{
    const QString chave = chaveValida("33444555000181", 51, "57");
    insereLinha(51, chave, cteTeste(chave, PartesCTe{}));
    insereLinha(52, chave, cteTeste(chave, PartesCTe{}), 12);   // before the rules' start
    inbound::TF_Nota_Entrada_Novo& f = abaMultiCte();
    f.resize(1200, 800);
    struct Visto {
        bool visivel = false, acima = false;
        QPoint centro;
        QString texto;
    } visto;
    // Replaces the hook set in SetUp, so the save error has to be passed on here again. The panel
    // is inspected from inside the import, the one moment at which it should be visible.
    fakes->importacaoV3.configura = [&](FakeImportacaoV3& v3) {
        v3.erroGravacao = erroDoFormulario;
        framework::PainelAguarde* p = f.pnlGerandoNota;
        // childAt gives the topmost visible child at the point, which may be the panel itself or a
        // widget inside it, hence the two tests. With the panel hidden or under the grid, both
        // would fail.
        visto = {p->isVisible(), f.childAt(p->geometry().center()) == p || p->isAncestorOf(f.childAt(p->geometry().center())),
                 p->geometry().center(), p->rotulo()->text()};
    };
    for (const char* erro : {"", "Multi CTe importado com inconsistências."}) {
        SCOPED_TRACE(erro);
        erroDoFormulario = QString::fromUtf8(erro);
        // Cleared in each round, so the second cannot pass on what the first one saw if the hook
        // does not run.
        visto = {};
        importa(f, 51);
        EXPECT_TRUE(visto.visivel);
        EXPECT_TRUE(visto.acima);
        // At 1200 by 800 the form's centre is (599, 399); two pixels in total are allowed for
        // rounding when the panel is placed.
        EXPECT_LE((visto.centro - f.rect().center()).manhattanLength(), 2);
        EXPECT_EQ(visto.texto, "Aguarde, criando nota!");
        EXPECT_FALSE(f.pnlGerandoNota->isVisible());
        EXPECT_EQ(logDe(51), QString::fromUtf8(erro));
    }
    const int criados = fakes->importacaoV3.criados;
    importa(f, 52);
    EXPECT_EQ(fakes->importacaoV3.criados, criados);
    EXPECT_FALSE(f.pnlGerandoNota->isVisible());
}

// Row 41 has an MD-e record of company 3 and is refused without a form. Row 42 has none and is
// imported, so the final count of 1 belongs to it.
TEST_P(MultiCteDb, ARowOfAnotherCompanyCreatesNothing)
{
    const QString outra = chaveValida("33444555000181", 41, "57");
    const QString semMde = chaveValida("33444555000181", 42, "57");
    insereLinha(41, outra, cteTeste(outra, PartesCTe{}));
    insereLinha(42, semMde, cteTeste(semMde, PartesCTe{}));
    insereMde(41, 3, outra, "CTE");   // company 3: another CNPJ
    inbound::TF_Nota_Entrada_Novo& f = abaMultiCte();
    importa(f, 41);
    // Compares the start of the message, which names the document and the company; the rest of the
    // text is left open.
    EXPECT_TRUE(logDe(41).startsWith("O CTe " + outra + " foi destinado à empresa 3")) << logDe(41).toStdString();
    EXPECT_EQ(fakes->importacaoV3.criados, 0);
    importa(f, 42);   // without an MD-e row: the selected company's
    EXPECT_EQ(logDe(42), "");
    EXPECT_EQ(fakes->importacaoV3.criados, 1);
}

KAVRO_DB_TEST_SUITE(MultiCteDb);
