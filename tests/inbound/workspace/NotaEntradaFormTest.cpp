// The inbound-invoice browse form on both databases: showing, the typed search on the three tabs,
// "<Todas>", the tab change, the eDoc command and the positioning on a batch CT-e row.
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/PKG_NOTA_ENTRADA.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "printing/IImpressaoNotaEntrada.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::CaixaSituacao;
using inbound::TF_Nota_Entrada_Novo;

namespace {

// Adds to the database fixture the three steps these tests repeat: running a search through the
// form's own widgets, reading one column of a list, and turning a page without the tab-change
// event.
class NotaEntradaForm : public NotaEntradaDbTest {
protected:
    // Runs Localiza as the user does, on the tab shown.
    void localiza(TF_Nota_Entrada_Novo& f, int campo, const QString& operador, const QString& texto)
    {
        // Field, operator and text are all set on each call, so nothing is left over from an
        // earlier search. The operator must be spelled as in the combo: findText gives -1 for an
        // unknown text, and setCurrentIndex(-1) would leave no operator chosen.
        f.ComboCampo->setCurrentIndex(campo);
        f.ComboOperador->setCurrentIndex(f.ComboOperador->findText(operador));
        f.Word_Search->setText(texto);
        // The handler is called directly and not through a click, so an Abort it throws comes
        // straight back to the caller, where EXPECT_THROW can see it.
        f.btnLocalizaClick(f.btnLocaliza);
    }
    // Returns the column as text in text order, whatever order the query used: 5123 and 33120 come
    // out as "33120", "5123". A closed query gives an empty list, the same as an open one without
    // rows, so a test that cares about the difference must also check active().
    static QStringList coluna(db::Query& q, const char* campo)
    {
        QStringList out;
        if (!q.active())
            return out;
        const int i = q.fieldByName(campo).index();
        for (int r = 0; r < q.recordCount(); ++r)
            out << db::convert::toString(q.valueAt(r, i));
        out.sort();
        return out;
    }
    // Turns the page without running the form's reload. Only the tab widget's own signals are
    // blocked, so currentChanged is not emitted, while its inner tab bar still switches the page.
    // Tests that want the reload call setCurrentWidget themselves.
    void mostraAba(TF_Nota_Entrada_Novo& f, QWidget* aba)
    {
        const QSignalBlocker b(f.pgPrincipal);
        f.pgPrincipal->setCurrentWidget(aba);
    }
};

// Fake e-doc manager that writes what it is told into a Registro held by the test. The record
// lives outside because the manager is destroyed within the click being tested, before the test
// can look at it.
struct GerenciadorFalso : edoc::IImplementsEdoc {
    struct Registro {
        // -1 means the factory was never asked for a manager; the refused click in the eDoc test
        // relies on it.
        double empresa = -1;
        QString identificador;
        int idNotaFiscal = 0;
        bool liberado = false;
    };
    // Not owned. The record must outlive the manager, as the destructor still writes to it.
    Registro* r;
    bool falha = false;
    GerenciadorFalso(Registro* reg, bool f) : r(reg), falha(f) {}
    // The only proof that the form let go of the manager; it also runs when gerenciarNFe throws
    // and the stack unwinds.
    ~GerenciadorFalso() override { r->liberado = true; }
    void parametroControleDataFaturamento(int, const QString&, int) override {}
    void gerenciarRomaneio() override {}
    void gerenciarCTe() override {}
    void gerenciarMDFe() override {}
    void gerenciarViagem() override {}
    void gerenciarNFSe(int) override {}
    void gerenciarOrdemCompra(int) override {}
    edoc::TNFe gerenciarNFe(int id) override
    {
        // Recorded before the possible throw, so a failing call still shows which id it was given.
        r->idNotaFiscal = id;
        if (falha)
            throw Error("o gerenciador falhou");
        return {};
    }
    void fncSetIdentificador(const QString& id) override { r->identificador = id; }
    void fncSetEmitenteCTe(double) override {}
    db::Query* selecionarNFe() override { return nullptr; }
    db::Query* selecionarCTe() override { return nullptr; }
};

} // namespace

TEST_P(NotaEntradaForm, ShowingSetsThePeriodTheBoxesAndTheSuppliesFlag)
{
    // One invoice passes the default filter and two miss it for one reason each: number 2 is
    // within the period but closed, and the Fechadas box starts unticked; number 3 is open but 61
    // days old, one day before the 60-day period begins.
    const int agAnalise = insereNota({.numero = 1, .situacao = "O", .diasEntrada = 10});
    insereNota({.numero = 2, .situacao = "F", .diasEntrada = 5});
    insereNota({.numero = 3, .situacao = "A", .diasEntrada = 61});

    TF_Nota_Entrada_Novo& f = formMostrado();
    // The form's dates are compared with the database server's date, not the workstation's clock.
    const QDate d = core::dataServidor().date();
    EXPECT_EQ(f.DataInicialEd->date(), d.addDays(-60));
    EXPECT_EQ(f.DataFinalEd->date(), d);
    for (QDateEdit* e : {f.cxDataInicial, f.cxDataFinal, f.cxDataInicialMultiCTE, f.cxDataFinalMultiCTE})
        EXPECT_EQ(e->date(), d);

    // Caption, colour and first state of each situation box. Canceladas, Denegadas and Fechadas
    // start unticked, which is why the closed invoice above must be missing from the first list.
    const std::tuple<CaixaSituacao, const char16_t*, const char*, bool> caixas[] = {
        {CaixaSituacao::Abertas, u"Abertas", "clWindowText", true},
        {CaixaSituacao::Advertencia, u"Advertências", "clOlive", true},
        {CaixaSituacao::Divergentes, u"Divergentes", "clRed", true},
        {CaixaSituacao::Canceladas, u"Canceladas", "clGray", false},
        {CaixaSituacao::Denegadas, u"Denegadas", "clMaroon", false},
        {CaixaSituacao::Fechadas, u"Fechadas", "clGreen", false},
        {CaixaSituacao::AgAnalise, u"Ag. Análise", "clPurple", true},
        {CaixaSituacao::Analisado, u"Analisado", "clTeal", true},
    };
    for (const auto& [c, legenda, cor, marcada] : caixas) {
        SCOPED_TRACE(QString::fromUtf16(legenda).toStdString());
        EXPECT_EQ(f.caixa(c)->text(), QString::fromUtf16(legenda));
        EXPECT_EQ(f.caixa(c)->isChecked(), marcada);
        // The colour is checked twice: as the form reports it for painting rows, and as the box's
        // caption shows it. The two must agree for the boxes to serve as the list's legend.
        EXPECT_EQ(f.corDaCaixa(c), inbound::corDaTela(cor));
        EXPECT_EQ(f.caixa(c)->palette().color(QPalette::WindowText), inbound::corDaTela(cor));
    }
    // the list of the default filter: the invoice awaiting analysis, in that box's colour
    EXPECT_EQ(chaves(f.Q_Nota_Entrada), QList<int>({agAnalise}));
    EXPECT_EQ(f.corDaLinha(0), inbound::corDaTela("clPurple"));
    EXPECT_EQ(f.Combo_Empresa->currentData().toDouble(), 1);
    EXPECT_EQ(f.vFluxoEntrada, "EN");
    EXPECT_EQ(f.tipo_emissor, 3);
    EXPECT_TRUE(f.pgPrincipal->isTabVisible(f.pgPrincipal->indexOf(f.tsMultiCte)));

    // Read before and after the form is released, so both halves are covered: the showing sets the
    // flag to 1 and the release puts it back to 0.
    EXPECT_EQ(dbpackages::PKG_NOTA_ENTRADA::GET_NOTA_SUPRIMENTO(db()), 1);
    liberaForm();
    EXPECT_EQ(dbpackages::PKG_NOTA_ENTRADA::GET_NOTA_SUPRIMENTO(db()), 0);
}

// Each round writes the parameter before the form is made and releases the form afterwards, so the
// second round does not look at boxes set up under the first value.
TEST_P(NotaEntradaForm, TheDivergenceConsoleShowsItsTwoBoxes)
{
    for (const int console : {1, 0}) {
        SCOPED_TRACE(console);
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = %1").arg(console));
        TF_Nota_Entrada_Novo& f = form();
        // isVisibleTo tells whether the box would show if the form did, so the form need not be on
        // the screen. CkbFechadas is the control: it has to stay in both rounds.
        EXPECT_EQ(f.ChkAgAnalise->isVisibleTo(&f), console == 1);
        EXPECT_EQ(f.ChkAnalisado->isVisibleTo(&f), console == 1);
        EXPECT_TRUE(f.CkbFechadas->isVisibleTo(&f));
        liberaForm();
    }
}

TEST_P(NotaEntradaForm, ADisabledConfigurationClosesTheFormAndSetsNoFlag)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    TF_Nota_Entrada_Novo& f = formMostrado();
    // Lets a close that waits in the event loop take place before isVisible is asked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.vAtivaCadNotaEntrada);
    EXPECT_FALSE(f.isVisible());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogs->texts().front(),
              "É necessário configurar o sistema para ativar a utilização da tela! Ative o parâmetro \"Ativa Nota de "
              "Entrada Unificada\" nas Configurações do Sistema!\" ");
    liberaForm();
    // The session carries no package variable at all after a refused showing, so the refusal must
    // come before the supplies flag is set.
    EXPECT_TRUE(db().session().packageVariables.isEmpty());
}

TEST_P(NotaEntradaForm, CompaniesInOneOrderWithAllOfThemLast)
{
    TF_Nota_Entrada_Novo& f = formMostrado();
    QStringList itens;
    for (int i = 0; i < f.Combo_Empresa->count(); ++i)
        itens << f.Combo_Empresa->itemText(i);
    // The whole list is compared, so an extra company, a changed order or a code without its
    // leading zero fails. "<Todas>" is the entry the other tests choose with selecionaEmpresa(0).
    EXPECT_EQ(itens, QStringList({"( 01) PLANTA UM", "( 02) PLANTA DOIS", "<Todas>"}));
}

TEST_P(NotaEntradaForm, LocalizaOnEachTabAndField)
{
    const QString chaveFechada = "35261122333444000181550010000012341000012340";
    // Invoices 123, 5123, 77 and 900 fall within the default period and boxes. Invoice 5123 has a
    // client and no supplier, so the searches by code 201 and by the name "CLIENTE" must also look
    // at the client.
    insereNota({.numero = 123, .fornecedor = 101, .diasEntrada = 5});
    // Closed and 100 days old, so the default boxes and the default period both hide it. It shares
    // supplier 101 with invoice 123, yet code 101 must find only 123; the search by key is the one
    // case that may bring it up.
    insereNota({.numero = 1234, .situacao = "F", .fornecedor = 101, .diasEntrada = 100, .chave = chaveFechada});
    insereNota({.numero = 5123, .fornecedor = 0, .cliente = 201, .categoria = 2, .diasEntrada = 3});
    insereNota({.numero = 77, .fornecedor = 103, .diasEntrada = 2});
    insereNota({.numero = 900, .situacao = "V", .fornecedor = 102, .diasEntrada = 4});
    exec("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, DHEMI, TIPO_CONSULTA, NNF, "
         "SITUACAO_NFE, CNPJ_EMITENTE, NOME_EMITENTE, IGNORAR_IMPORTACAO) VALUES (1, 1, '41111111111111111111111111111111111111110555', "
         "SYSDATE, 'NFE', 555, 'AUTORIZADA', '22333444000181', 'FORNECEDOR DO MS', 0)");
    // The name holds an apostrophe, doubled here for SQL, so the search for "O'HARA" fails if the
    // typed text reaches the statement unescaped. The row stores a CNPJ and a name but no supplier
    // code, so the case with code 103 needs the code resolved to its issuer.
    exec("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, DHEMI, TIPO_CONSULTA, NNF, "
         "SITUACAO_NFE, CNPJ_EMITENTE, NOME_EMITENTE, IGNORAR_IMPORTACAO) VALUES (2, 1, '41222222222222222222222222222222222222220556', "
         "SYSDATE, 'CTE', 556, 'AUTORIZADA', '33444555000181', 'O''HARA TRANSPORTES', 0)");
    const QString chaveCte = "35261133444555000181570010000331201000033120";
    insereNota({.numero = 33120, .fornecedor = 103, .categoria = 4, .diasEntrada = 1, .chave = chaveCte});
    // The first CT-e shares its key with invoice 33120 and the second with the XML row 556, but
    // each tab must answer from its own list.
    exec("INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE, CTE_CHAVE_ACESSO, "
         "CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_FINALIZADO) VALUES (1, 9001, 33120, '1', '" + chaveCte + "', SYSDATE, 'A', 0)");
    exec("INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE, CTE_CHAVE_ACESSO, "
         "CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_FINALIZADO) VALUES (2, 9002, 33190, '1', '41222222222222222222222222222222222222220556', "
         "SYSDATE, 'A', 0)");

    TF_Nota_Entrada_Novo& f = formMostrado();
    // The values are item positions in ComboCampo, 0 to 4, because localiza passes them on as the
    // index; the order must follow the combo's.
    enum { Documento, Chave, Codigo, Cnpj, Nome };
    // Built after the form is shown, since each case points at one of its tabs. "<" has to compare
    // numbers: for 123 it finds 77, though as text "77" sorts after "123". "Contendo" and
    // "Finalizado" work on the digits instead, so "23" at the end matches both 123 and 5123.
    struct Caso {
        QWidget* aba;
        int campo;
        const char* operador;
        const char* texto;
        // Must be written in text order, because coluna sorts as text: {"33120", "5123"}, not the
        // numeric order.
        QStringList esperado;
    } const casos[] = {
        {f.tsNotasEntrada, Documento, "=", "123", {"123"}},
        {f.tsNotasEntrada, Documento, "Contendo", "123", {"123", "5123"}},   // the number's text
        {f.tsNotasEntrada, Documento, "Iniciado", "12", {"123"}},
        {f.tsNotasEntrada, Documento, "Finalizado", "23", {"123", "5123"}},
        {f.tsNotasEntrada, Documento, "<", "123", {"77"}},
        {f.tsNotasEntrada, Documento, "<=", "123", {"123", "77"}},
        {f.tsNotasEntrada, Documento, ">", "900", {"33120", "5123"}},
        {f.tsNotasEntrada, Documento, ">=", "5123", {"33120", "5123"}},
        {f.tsNotasEntrada, Documento, "<>", "77", {"123", "33120", "5123", "900"}},
        // a key ignores the period and the situation boxes, and is searched by its digits
        {f.tsNotasEntrada, Chave, "=", "3526.1122.3334-4400-0181-5500-1000-0012-3410-0001-2340", {"1234"}},
        {f.tsNotasEntrada, Codigo, "=", "201", {"5123"}},
        {f.tsNotasEntrada, Codigo, "=", "101", {"123"}},
        {f.tsNotasEntrada, Cnpj, "=", "22.333.444/0001-81", {"123"}},
        {f.tsNotasEntrada, Cnpj, "=", "123.456.789-09", {"900"}},
        {f.tsNotasEntrada, Nome, "Contendo", "D'AVILA", {"900"}},
        {f.tsNotasEntrada, Nome, "Iniciado", "CLIENTE", {"5123"}},
        {f.tsImportacaoXML, Documento, "=", "556", {"556"}},
        {f.tsImportacaoXML, Documento, "Finalizado", "55", {"555"}},
        {f.tsImportacaoXML, Chave, "=", "4111-1111-1111-1111-1111-1111-1111-1111-1111-1111-0555", {"555"}},
        {f.tsImportacaoXML, Codigo, "=", "103", {"556"}},
        {f.tsImportacaoXML, Cnpj, "Iniciado", "22.333", {"555"}},
        {f.tsImportacaoXML, Nome, "Contendo", "O'HARA", {"556"}},
        {f.tsMultiCte, Documento, "=", "33120", {"33120"}},
        {f.tsMultiCte, Chave, "=", "4122 2222 2222 2222 2222 2222 2222 2222 2222 2222 0556", {"33190"}},
        {f.tsMultiCte, Cnpj, "=", "", {"33120", "33190"}},
    };
    // All cases run on one form, so a search that left its filter behind would spoil the cases
    // after it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operador) + " " + c.texto);
        mostraAba(f, c.aba);
        localiza(f, c.campo, c.operador, c.texto);
        // The tab decides which query is read and which column holds the document number there.
        db::Query& q = c.aba == f.tsNotasEntrada ? f.Q_Nota_Entrada : c.aba == f.tsImportacaoXML ? f.Q_ImportaXML : f.Q_MultiCTE;
        const char* campo = c.aba == f.tsNotasEntrada ? "NOTA_ENTRADA" : c.aba == f.tsImportacaoXML ? "NNF" : "CTE_NUMERO";
        EXPECT_EQ(coluna(q, campo), c.esperado);
        // Checked in each round, so a message is reported under the case that raised it and not at
        // the end.
        EXPECT_TRUE(dialogs->shown().empty());
    }

    // a Documento that is no number: the exact message, and the list stays closed
    mostraAba(f, f.tsNotasEntrada);
    EXPECT_THROW(localiza(f, Documento, "=", "12A"), Abort);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().text, "Conteúdo digitado é inválido para pesquisar o campo \"Documento\".");
    EXPECT_EQ(dialogs->shown().front().caption, "Informação");
    EXPECT_EQ(dialogs->shown().front().kind, ui::MessageKind::Information);
    // The cases above left this list open, so the refused search itself has closed it; the old
    // rows cannot be mistaken for the answer to "12A".
    EXPECT_FALSE(f.Q_Nota_Entrada.active());
}

TEST_P(NotaEntradaForm, TypingAKeyGreysTheBoxesAndPeriodsButNotTheConsoleBoxes)
{
    TF_Nota_Entrada_Novo& f = formMostrado();
    // The six situation boxes and the dates of all three tabs. The greying has to reach every
    // tab's period, not just the one on view. The two console boxes are left out because they must
    // stay enabled.
    const std::vector<QWidget*> cinza{f.CkbAbertas,    f.CkbDivergentes, f.CkbFechadas,     f.CkbAdvertencia,
                                      f.CkbCanceladas, f.CkbDenegadas,   f.DataInicialEd,   f.DataFinalEd,
                                      f.cxDataInicial, f.cxDataFinal,    f.cxDataInicialMultiCTE, f.cxDataFinalMultiCTE};
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::ChaveAcesso));
    // setText emits textChanged but not textEdited, so the greying has to follow any change of the
    // text and not only typing. No search is run here.
    f.Word_Search->setText("3526");
    for (QWidget* w : cinza)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(f.ChkAgAnalise->isEnabled());
    EXPECT_TRUE(f.ChkAnalisado->isEnabled());
    // Blanks alone count as an empty search, so two spaces must give everything back.
    f.Word_Search->setText("  ");
    for (QWidget* w : cinza)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // another field never greys them
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::Documento));
    f.Word_Search->setText("3526");
    EXPECT_TRUE(f.CkbAbertas->isEnabled());

    // choosing a field: its operator, the search edit's width and the supplier's name label
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::NomeEmitente));
    // Setting the index from code does not close a drop-down list, so the close-up handler is
    // called by hand.
    f.ComboCampoCloseUp(f.ComboCampo);
    EXPECT_EQ(f.ComboOperador->currentText(), "Contendo");
    // The "3526" typed for the earlier field must be gone: choosing a field starts a new search
    // text.
    EXPECT_TRUE(f.Word_Search->text().isEmpty());
    f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::CodigoEmitente));
    f.ComboCampoCloseUp(f.ComboCampo);
    EXPECT_EQ(f.ComboOperador->currentText(), "=");
    EXPECT_TRUE(f.btnPesquisaEmitente->isVisibleTo(&f));
    EXPECT_EQ(f.Word_Search->maximumWidth(), 50);
    f.Word_Search->setText("102");
    // Leaving the box looks the code up and shows the supplier's name. "1X" is no code, and the
    // label must then be emptied, or the name found for 102 would stay beside it.
    f.Word_SearchExit(f.Word_Search);
    EXPECT_EQ(f.lbEmitente->text(), "RANCHO D'AVILA");
    f.Word_Search->setText("1X");
    f.Word_SearchExit(f.Word_Search);
    EXPECT_TRUE(f.lbEmitente->text().isEmpty());
}

TEST_P(NotaEntradaForm, AllCompaniesAreRefusedForNewAndForTheOtherTabs)
{
    insereNota({.numero = 1});
    insereNota({.empresa = 2, .numero = 2});
    TF_Nota_Entrada_Novo& f = formMostrado();
    // 0 chooses "<Todas>". With one invoice in each company the list must hold both.
    f.selecionaEmpresa(0);
    f.btnLocalizaClick(f.btnLocaliza);   // the invoice tab lists every permitted company
    EXPECT_EQ(f.Q_Nota_Entrada.recordCount(), 2);

    // Runs one command with "<Todas>" chosen and expects it refused. The company has to be chosen
    // again on each call, because the refusal itself puts the session's company back.
    auto recusa = [&](const std::function<void()>& acao) {
        dialogs->clear();
        f.selecionaEmpresa(0);
        EXPECT_THROW(acao(), Abort);
        // ASSERT leaves only this lambda, not the test, so the later refusals are still tried
        // after a failure here.
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown().front().text, "Empresa não foi selecionada.");
        EXPECT_EQ(dialogs->shown().front().caption, "Informação");
        EXPECT_EQ(f.empresaSelecionada(), 1);   // back on the session's company
    };
    recusa([&] { f.B_NovoClick(f.B_Novo); });
    EXPECT_TRUE(dialogs->dialogsRun().empty());   // the editor did not open
    mostraAba(f, f.tsImportacaoXML);
    recusa([&] { f.btnLocalizaClick(f.btnLocaliza); });
    mostraAba(f, f.tsMultiCte);
    recusa([&] { f.btnLocalizaClick(f.btnLocaliza); });
}

TEST_P(NotaEntradaForm, ChangingTabsReloadsAndSwitchesTheCommands)
{
    insereNota({.numero = 1});
    exec("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, DHEMI, TIPO_CONSULTA, NNF, "
         "SITUACAO_NFE, IGNORAR_IMPORTACAO) VALUES (1, 1, '41111111111111111111111111111111111111110555', SYSDATE, 'NFE', 555, "
         "'AUTORIZADA', 0)");
    TF_Nota_Entrada_Novo& f = formMostrado();
    // Commands that act on the invoice list; they must be off while another tab is shown and on
    // again when the invoices return.
    const std::vector<QToolButton*> comandos{f.B_Novo, f.B_Altera, f.B_Exclui, f.B_Filtro, f.BtneDoc};

    // The signal is left live here, unlike in mostraAba, because the tab change itself must open
    // the list.
    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    ASSERT_TRUE(f.Q_ImportaXML.active());
    EXPECT_EQ(f.Q_ImportaXML.recordCount(), 1);
    for (QToolButton* b : comandos)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // a tick lives in the cache: a list that has rows is not reloaded when its tab comes back
    f.marcarTodosImportacao(1);
    f.pgPrincipal->setCurrentWidget(f.tsMultiCte);
    EXPECT_TRUE(f.Q_MultiCTE.active());
    f.pgPrincipal->setCurrentWidget(f.tsImportacaoXML);
    EXPECT_EQ(f.contarMarcados(), 1);

    // Added while another tab is shown. The invoice list already had a row, yet it must come back
    // with two: unlike the XML list with its ticks, it is read again on each return.
    insereNota({.numero = 2});
    f.pgPrincipal->setCurrentWidget(f.tsNotasEntrada);
    EXPECT_EQ(f.Q_Nota_Entrada.recordCount(), 2);
    for (QToolButton* b : comandos)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// Enter in "Conteúdo" runs the search and leaves the clerk on the list it found, on each of the three
// tabs, not on the next field ("Período Entrada"); a text the field cannot take keeps the focus in the
// box, after the message.
TEST_P(NotaEntradaForm, EnterInTheSearchLeavesTheFocusOnTheListFound)
{
    insereNota({.numero = 46101, .fornecedor = 101, .diasEntrada = 2});
    insereNota({.numero = 46102, .fornecedor = 101, .diasEntrada = 2});
    TF_Nota_Entrada_Novo& f = formMostrado();
    // Widgets get keyboard focus only in the active window, and a test run may have no window
    // manager to activate the form.
    QApplication::setActiveWindow(&f);
    // Sends real keys, since the test is about what Return does to the focus. Ctrl+A first makes
    // the new text replace what the last round left in the box.
    const auto digitaEEnter = [&](const QString& texto) {
        f.Word_Search->setFocus();
        QTest::keyClick(f.Word_Search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f.Word_Search, texto);
        QTest::keyClick(f.Word_Search, Qt::Key_Return);
    };
    struct Caso {
        QWidget* aba;
        QWidget* grade;
        db::Query& lista;
    } const casos[] = {
        {f.tsNotasEntrada, f.grd_NotasEntrada, f.Q_Nota_Entrada},
        {f.tsImportacaoXML, f.grd_ImportacaoXml, f.Q_ImportaXML},
        {f.tsMultiCte, f.grd_MultiCTE, f.Q_MultiCTE},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aba->objectName().toStdString());
        mostraAba(f, c.aba);
        // Closed first, so that an active list afterwards can only come from the Enter; mostraAba
        // does not open it.
        c.lista.close();
        digitaEEnter(QStringLiteral("46101"));
        EXPECT_TRUE(c.lista.active()) << "the search ran";
        // Must stop the test on null, because the next line's message reads the widget's name.
        ASSERT_NE(f.focusWidget(), nullptr);
        // Nothing was inserted for the XML and CT-e tabs, so the focus must go to the grid even
        // when the search finds no rows.
        EXPECT_EQ(f.focusWidget(), c.grade) << f.focusWidget()->objectName().toStdString();
    }
    EXPECT_EQ(coluna(f.Q_Nota_Entrada, "NOTA_ENTRADA"), QStringList{"46101"});

    // "46X01" is no document number: the message, and the clerk stays in the box to mend it
    mostraAba(f, f.tsNotasEntrada);
    dialogs->clear();
    // No exception is expected back here, unlike with localiza: the message and the focus are the
    // signs that the search was refused.
    digitaEEnter(QStringLiteral("46X01"));
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().text, "Conteúdo digitado é inválido para pesquisar o campo \"Documento\".");
    EXPECT_EQ(f.focusWidget(), f.Word_Search);
}

// The search typed on the invoices' tab narrows the other tabs' lists too, and each tab says so over
// its list; emptied and found again, every list is whole and the line goes.
TEST_P(NotaEntradaForm, ASearchNarrowsEveryTabAndEachTabSaysSo)
{
    insereNota({.numero = 46101, .fornecedor = 101, .diasEntrada = 2});
    insereNota({.numero = 46102, .fornecedor = 101, .diasEntrada = 2});
    exec("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, DHEMI, TIPO_CONSULTA, NNF, "
         "SITUACAO_NFE, CNPJ_EMITENTE, NOME_EMITENTE, IGNORAR_IMPORTACAO) VALUES (1, 1, '41111111111111111111111111111111111111117401', "
         "SYSDATE, 'NFE', 7401, 'AUTORIZADA', '22333444000181', 'FORNECEDOR DO MS', 0)");
    exec("INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE, CTE_CHAVE_ACESSO, "
         "CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_FINALIZADO) VALUES (1, 9001, 33190, '1', '41222222222222222222222222222222222222220556', "
         "SYSDATE, 'A', 0)");
    TF_Nota_Entrada_Novo& f = formMostrado();
    QApplication::setActiveWindow(&f);
    // The line quotes the field, operator and text of the search. The test chooses neither field
    // nor operator, so "Documento" and "=" are what a fresh form starts with.
    const QString aviso = QStringLiteral("Lista filtrada pela pesquisa: Documento = 46101 "
                                         "(esvazie \"Conteúdo\" e clique em \"Localiza\" para ver todos)");
    // Documento = 46101 typed and Enter on the invoices' tab
    f.Word_Search->setFocus();
    QTest::keyClicks(f.Word_Search, QStringLiteral("46101"));
    QTest::keyClick(f.Word_Search, Qt::Key_Return);
    EXPECT_EQ(coluna(f.Q_Nota_Entrada, "NOTA_ENTRADA"), QStringList{"46101"});
    EXPECT_TRUE(f.lbPesquisaAtivaNotas->isVisible());
    EXPECT_EQ(f.lbPesquisaAtivaNotas->text(), aviso);
    // the other tabs, each reloaded by its tab's change, list only what matches the number: nothing
    struct Aba {
        QWidget* aba;
        db::Query& lista;
        QLabel* linha;
        const char* campo;
        QStringList todos;
    } const abas[] = {
        {f.tsImportacaoXML, f.Q_ImportaXML, f.lbPesquisaAtivaXml, "NNF", {"7401"}},
        {f.tsMultiCte, f.Q_MultiCTE, f.lbPesquisaAtivaMultiCte, "CTE_NUMERO", {"33190"}},
    };
    for (const Aba& a : abas) {
        SCOPED_TRACE(a.campo);
        f.pgPrincipal->setCurrentWidget(a.aba);
        // The list has to be open, or the count of 0 below could come from a query that never ran.
        // The rows 7401 and 33190 exist but do not match 46101.
        ASSERT_TRUE(a.lista.active());
        EXPECT_EQ(a.lista.recordCount(), 0);
        EXPECT_TRUE(a.linha->isVisible());
        EXPECT_EQ(a.linha->text(), aviso);
    }
    // "Conteúdo" emptied and "Localiza" on each tab: the whole list, no line
    f.Word_Search->setFocus();
    QTest::keyClick(f.Word_Search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.Word_Search, Qt::Key_Delete);
    ASSERT_TRUE(f.Word_Search->text().isEmpty());
    for (const Aba& a : abas) {
        SCOPED_TRACE(a.campo);
        // The page is turned without its reload, so the whole list can only come from the click on
        // Localiza.
        mostraAba(f, a.aba);
        f.btnLocaliza->click();
        EXPECT_EQ(coluna(a.lista, a.campo), a.todos);
        EXPECT_FALSE(a.linha->isVisible());
    }
    // Localiza was not pressed for the invoices; here the tab change must do it, reading the
    // emptied box and bringing back both rows.
    f.pgPrincipal->setCurrentWidget(f.tsNotasEntrada);
    EXPECT_EQ(coluna(f.Q_Nota_Entrada, "NOTA_ENTRADA"), (QStringList{"46101", "46102"}));
    EXPECT_FALSE(f.lbPesquisaAtivaNotas->isVisible());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_P(NotaEntradaForm, EdocOpensTheManagerOfTheRowsNFeAndReleasesIt)
{
    const int idNf = insereNotaFiscal(2, "A", 1, 0);
    const int semNf = insereNota({.numero = 1});
    // The invoice belongs to company 2 while the session works in company 1 and the combo says
    // "<Todas>", so the 2 recorded later can only come from the row.
    const int comNf = insereNota({.empresa = 2, .numero = 2, .idNotaFiscal = idNf});
    GerenciadorFalso::Registro reg;
    bool falhar = false;
    // Captures reg and falhar by reference, so setting falhar later changes the next manager the
    // factory makes.
    edoc::instalaFabricaGerenciadorEdoc([&](bool flag, double empresa) -> edoc::GerenciadorEdoc {
        EXPECT_FALSE(flag);
        reg.empresa = empresa;
        return std::make_unique<GerenciadorFalso>(&reg, falhar);
    });
    // The installed factory refers to locals of this test. The guard is declared after them and so
    // is destroyed first, removing the factory even when an ASSERT leaves early.
    struct Restaura {
        ~Restaura() { edoc::instalaFabricaGerenciadorEdoc({}); }
    } restaura;

    TF_Nota_Entrada_Novo& f = formMostrado();
    f.selecionaEmpresa(0);
    f.btnLocalizaClick(f.btnLocaliza);
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, semNf));
    EXPECT_THROW(f.BtneDocClick(f.BtneDoc), Abort);
    EXPECT_EQ(dialogs->texts(), QStringList{"Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"});
    // Still the starting value: the row without an NF-e was refused before a manager was made.
    EXPECT_EQ(reg.empresa, -1);

    // Inserted after the list was read, so it can appear only if the command reads the list again
    // once the manager is done.
    const int depois = insereNota({.numero = 3});
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, comNf));
    f.BtneDocClick(f.BtneDoc);
    EXPECT_EQ(reg.empresa, 2);
    EXPECT_EQ(reg.identificador, "Ex_F_Nota_Entrada_Novo");
    EXPECT_EQ(reg.idNotaFiscal, idNf);
    EXPECT_TRUE(reg.liberado);
    EXPECT_TRUE(chaves(f.Q_Nota_Entrada).contains(depois));   // the list was reopened

    // Clears the record, above all liberado, which the successful call left true and would make
    // the last check pass by itself.
    reg = {};
    falhar = true;
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, comNf));
    // The manager's error must reach the caller, and the manager must still be released on the way
    // out.
    EXPECT_THROW(f.BtneDocClick(f.BtneDoc), Error);
    EXPECT_TRUE(reg.liberado);
}

TEST_P(NotaEntradaForm, ThePrintButtonHandsTheRowItsPrinterAndItselfAsTheContext)
{
    // Keeps what the printing object received, because that object is gone after the click. The -1
    // values show arguments that never arrived.
    struct Chamada {
        QObject* dono = nullptr;
        double chave = 0;
        dotmatrix::DotMatrixPrinter* impressora = nullptr;
        int utilizaNfe = -1, ambiente = -1;
        QVariant cliente;
        bool contextoComDataset = false;
    };
    struct ImpressaoFalsa : printing::IImpressaoNotaEntrada {
        Chamada* c;
        explicit ImpressaoFalsa(Chamada* ch) : c(ch) {}
        void imprimeNotaEntrada(QObject* dono, db::Query& nota, db::DataSource* fonte, dotmatrix::DotMatrixPrinter& p, int u,
                                int t) override
        {
            c->dono = dono;
            c->chave = nota.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
            c->impressora = &p;
            c->utilizaNfe = u;
            c->ambiente = t;
            // The data source has to be bound to the very query passed beside it, or a report
            // reading through the source would print other data.
            EXPECT_EQ(fonte->dataSet(), &nota);
            // The owner comes as a plain QObject, and the printing side finds its context by a
            // cross cast. If the form did not implement that interface, contextoComDataset would
            // stay false and the test would fail.
            if (auto* ctx = dynamic_cast<printing::IContextoNotaImpressao*>(dono)) {
                c->cliente = ctx->codigoCliente();
                c->contextoComDataset = ctx->notaEntradaImpressao() == &nota;
            }
        }
    };
    Chamada chamada;
    printing::instalaFabricaImpressaoNotaEntrada([&] { return std::make_unique<ImpressaoFalsa>(&chamada); });
    // Removes the factory before chamada goes out of scope, also when an ASSERT ends the test
    // early.
    struct Restaura {
        ~Restaura() { printing::instalaFabricaImpressaoNotaEntrada({}); }
    } restaura;
    const int nota = insereNota({.numero = 5});
    TF_Nota_Entrada_Novo& f = formMostrado();
    f.selecionaEmpresa(0);
    f.btnLocalizaClick(f.btnLocaliza);
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, nota));
    // Two different values, so that swapping the two arguments would be noticed.
    f.utiliza_nfe = 1;
    f.tipo_ambiente = 2;
    f.b_imprime_nota->click();
    EXPECT_EQ(chamada.dono, &f);
    EXPECT_EQ(chamada.chave, nota);
    EXPECT_EQ(chamada.impressora, &f.RDprint);
    EXPECT_EQ(chamada.utilizaNfe, 1);
    EXPECT_EQ(chamada.ambiente, 2);
    EXPECT_TRUE(chamada.contextoComDataset);
    EXPECT_EQ(chamada.cliente, f.Q_Nota_Entrada.fieldByName("CODIGO_CLIENTE").value());
}

TEST_P(NotaEntradaForm, PositioningOnABatchCteRow)
{
    const QString chaveComNota = "35261133444555000181570010000331201000033120";
    const QString chaveSemNota = "41222222222222222222222222222222222222220556";
    // Shares its key with the first CT-e row, so positioning there must find this invoice. The
    // other invoice, 44, is there to show that the list is narrowed to it.
    const int nota = insereNota({.numero = 33120, .situacao = "D", .fornecedor = 103, .categoria = 4, .chave = chaveComNota});
    insereNota({.numero = 44, .fornecedor = 101});
    // The second CT-e's key exists only among the XML rows, with no invoice, so positioning has to
    // fall through to the import tab.
    exec("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, DHEMI, TIPO_CONSULTA, NNF, "
         "SITUACAO_NFE, IGNORAR_IMPORTACAO) VALUES (1, 1, '" + chaveSemNota + "', SYSDATE, 'CTE', 556, 'AUTORIZADA', 0)");
    // arg replaces every use of the lowest marker, so the id fills both %1, the row's own id and
    // its protocol; the number and the key follow.
    for (const auto& [id, numero, chave] : {std::tuple{1, 33120, chaveComNota}, std::tuple{2, 33190, chaveSemNota}})
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_CHAVE_ACESSO, "
                            "CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_FINALIZADO) VALUES (%1, %1, %2, '%3', SYSDATE, 'A', 0)")
                 .arg(id)
                 .arg(numero)
                 .arg(chave));
    TF_Nota_Entrada_Novo& f = formMostrado();
    int editorAberto = 0;
    QString editorBinding;
    // The binding is read while the editor is open, and the 0 closes it without accepting.
    dialogs->onDialog("F_Nota_Entrada_Detalhe_Novo", [&](QDialog&) {
        ++editorAberto;
        editorBinding = inbound::F_Nota_Entrada_Detalhe_Novo->DBEdit1->dataField();
        return 0;
    });
    // Positioning searches by key through the same form, so the clerk's own field, operator and
    // text must be back afterwards.
    auto restaurados = [&] {
        EXPECT_EQ(f.ComboCampo->currentIndex(), int(inbound::CampoPesquisa::NomeEmitente));
        EXPECT_EQ(f.ComboOperador->currentText(), "Iniciado");
        EXPECT_EQ(f.Word_Search->text(), "RANCHO");
    };
    // Stands on a batch CT-e row with a search typed but not run, then presses the positioning
    // button.
    auto naLinha = [&](int id) {
        f.pgPrincipal->setCurrentWidget(f.tsMultiCte);
        f.ComboCampo->setCurrentIndex(int(inbound::CampoPesquisa::NomeEmitente));
        f.ComboOperador->setCurrentIndex(f.ComboOperador->findText("Iniciado"));
        f.Word_Search->setText("RANCHO");
        f.Word_Search->clear();
        // Run with the box empty, since "RANCHO" would narrow the batch list and the row might not
        // be there to locate. The text is put back afterwards as the state to be restored.
        f.btnLocalizaClick(f.btnLocaliza);
        f.Word_Search->setText("RANCHO");
        ASSERT_TRUE(f.Q_MultiCTE.locate("ID_ITEM_MULTICTE", double(id)));
        f.btnPosicinarInconcistenciaClick(f.btnPosicinarInconcistencia);
    };

    naLinha(1);
    EXPECT_EQ(f.pgPrincipal->currentWidget(), f.tsNotasEntrada);
    EXPECT_EQ(chaves(f.Q_Nota_Entrada), QList<int>({nota}));
    EXPECT_EQ(editorAberto, 1);   // Alter on an invoice with divergences
    EXPECT_EQ(editorBinding, "CODIGO_FORNECEDOR");
    restaurados();

    naLinha(2);
    EXPECT_EQ(f.pgPrincipal->currentWidget(), f.tsImportacaoXML);
    EXPECT_EQ(coluna(f.Q_ImportaXML, "CHAVE"), QStringList({chaveSemNota}));
    // Still 1 from the first row: a CT-e without an invoice opens no editor.
    EXPECT_EQ(editorAberto, 1);
    restaurados();
}

TEST_P(NotaEntradaForm, AlterBindsTheClientOfAReturnAndNewUnlocksTheCompany)
{
    // A return has a client and no supplier, so the editor must change its label and binding from
    // the supplier to the client.
    const int devolucao = insereNota({.numero = 5, .fornecedor = 0, .cliente = 201, .categoria = 2, .importada = 1});
    TF_Nota_Entrada_Novo& f = formMostrado();
    // The editor exists as soon as the form is shown, as its child, and is reused for both Alter
    // and New.
    inbound::TF_Nota_Entrada_Detalhe_Novo* editor = inbound::F_Nota_Entrada_Detalhe_Novo;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parent(), &f);
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, devolucao));
    EXPECT_TRUE(editor->imgChaveValidaSefaz->isVisibleTo(editor));   // an imported invoice
    // These checks run while the editor is open. They would be skipped without a sound if it never
    // opened, hence the count of dialogs after the command.
    dialogs->answerDialog([&](QDialog&) {
        EXPECT_EQ(editor->Label1->text(), "Cliente");
        EXPECT_EQ(editor->DBEdit1->dataField(), "CODIGO_CLIENTE");
        EXPECT_EQ(editor->DBText1->text(), "CLIENTE SIMPLES");
        EXPECT_FALSE(editor->DBEdit5->isEnabled());
        // Alter locks the entry date; the show gives it back to an invoice without items or titles
        EXPECT_TRUE(editor->DBDateEdit1->isEnabled());
        EXPECT_EQ(editor->PageControl1->currentWidget(), editor->TabSheetItens);
        return 0;
    });
    // Set to true first, so the check below proves that Alter clears it and does not merely find
    // it false.
    inbound::vNotaGeradaImportacaoXML = true;
    f.B_AlteraClick(f.B_Altera);
    EXPECT_FALSE(inbound::vNotaGeradaImportacaoXML);
    ASSERT_EQ(dialogs->dialogsRun().size(), 1u);

    // The same editor again, now for a new invoice: what Alter had locked, such as DBEdit5, must
    // be unlocked.
    dialogs->answerDialog([&](QDialog&) {
        EXPECT_TRUE(editor->DBEdit5->isEnabled());
        EXPECT_TRUE(editor->b_empresa->isEnabled());
        EXPECT_TRUE(editor->dbDataEmissao->isEnabled());
        EXPECT_EQ(f.Q_Nota_Entrada.state(), db::DatasetState::Insert);
        return 0;
    });
    f.B_NovoClick(f.B_Novo);
    EXPECT_EQ(dialogs->dialogsRun().size(), 2u);
    // The editor was closed without accepting, so the insert begun by New must not be left pending
    // on the list.
    EXPECT_FALSE(f.Q_Nota_Entrada.editing());
}

// TEST_P bodies run only once their suite is instantiated with parameters, so this must name the
// same fixture as the tests above.
KAVRO_DB_TEST_SUITE(NotaEntradaForm);
