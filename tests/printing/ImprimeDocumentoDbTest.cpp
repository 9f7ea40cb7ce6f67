// The document-model print form on both databases: which models a user may load, the parameter
// controls built from the model's rows, the parameters' searches and descriptions with every value
// bound, the list's lines through the IN-list, a model's SQL that is not a query, and the office runs
// through the fake office program (preview, print, a cancelled dialog, a failing document, the
// managers' print without the screen).
#include "ModelosTestSupport.h"

#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/FormFactory.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/ModeloDocumento.h"
#include "printing/U_ImprimeDocumento.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::printing::test {
namespace {

using framework::FormPtr;
using framework::TF_PesquisaGlobal5;

// A template that shows the company's name and CNPJ.
QByteArray modeloEmpresa()
{
    // The second placeholder is split by a span after "CN", as an editor may leave it when
    // formatting changes inside a word. The merge has to join the pieces to recognise CNPJ; the
    // print test below expects the number in its place.
    return kavro::test::odtTeste(QStringLiteral("<text:p>&lt;&lt;EMPRESA&gt;&gt; - <text:span>&lt;&lt;CN</text:span>PJ&gt;&gt;</text:p>"));
}

// The bound name equals that of the CODIGO_EMPRESA parameter, which is how the value in the
// control reaches the query.
const QString kSqlEmpresa = QStringLiteral("SELECT E.RAZAO_SOCIAL EMPRESA, E.CNPJ FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA");

// Fixture for the document form. A test stores models, queries and parameters first, opens a form
// with abre, loads a model by its code with carrega, and scripts the print dialog with
// respondeImpressao before pressing print.
class ImprimeDocumentoDb : public ModelosDbTest {
protected:
    FormPtr<TF_ImprimeDocumento> abre() const { return framework::makeOwnedForm<TF_ImprimeDocumento>(); }

    // Types the code and leaves the edit.
    static void carrega(TF_ImprimeDocumento& f, const QString& codigo)
    {
        // Calls the edit's handlers directly, in the order a user causes them, so the form needs
        // neither to be shown nor to hold the focus.
        f.edtDocumentoEnter(f.edtDocumento);
        f.edtDocumento->setText(codigo);
        f.edtDocumentoExit(f.edtDocumento);
    }

    // The model 1 of the company (CODIGO_EMPRESA, a number with a search and a description).
    void modeloDaEmpresa(const QString& nomeArquivo = "empresa.odt") const
    {
        // Query 11 supplies the document's data. Query 12, stored with a closing 1 and named at
        // the end of the parameter's values, serves the parameter's search and makes no documents
        // of its own: the print test gets three documents from queries 11 and 13 alone.
        modelo(1, "DECLARAÇÃO DA EMPRESA", modeloEmpresa(), nomeArquivo);
        consulta(11, 1, "EMPRESA", kSqlEmpresa);
        consulta(12, 1, "EMPRESAS", "SELECT E.CODIGO_EMPRESA \"Código\", E.RAZAO_SOCIAL \"Nome\" FROM KAVRO_FIS.EMPRESA E", 1);
        parametro(1, {"CODIGO_EMPRESA", "Numérico", 1, "Empresa", "4", 60, 1, 0, 12});
    }

    // Scripts the answer to the form's print dialog and must be called before the click that opens
    // it. The result and the copies are captured by value because the handler runs after this
    // method has returned.
    void respondeImpressao(int resultado, int copias = 1)
    {
        dialogs->answerDialog(QStringLiteral("PrintDialog1"), [resultado, copias](QDialog& d) {
            // The cast to a reference throws if the dialog under that name is not a QPrintDialog,
            // so a wrong dialog can't go unnoticed.
            auto& dialogo = dynamic_cast<QPrintDialog&>(d);
            dialogo.printer()->setCopyCount(copias);
            return resultado;
        });
    }
};

TEST_P(ImprimeDocumentoDb, AModelLoadsOnlyAmongThoseOfTheUsersGroupsComparedForEquality)
{
    // Groups 30 and 40 belong to users named "%" and "JOA_". Under LIKE the first would match
    // every name and the second any four-letter name that starts with JOA; compared for equality,
    // neither opens its folder to the test's user.
    insere("KAVRO.GRUPO_DOCUMENTO_PASTA", {{"ID_GRUPO_DOCUMENTO_PASTA", 300}, {"ID_GRUPO_DOCUMENTO", 30}});
    insere("KAVRO.GRUPO_DOCUMENTO_USUARIO", {{"ID_GRUPO_DOCUMENTO", 30}, {"USUARIO", "%"}});
    insere("KAVRO.GRUPO_DOCUMENTO_PASTA", {{"ID_GRUPO_DOCUMENTO_PASTA", 400}, {"ID_GRUPO_DOCUMENTO", 40}});
    insere("KAVRO.GRUPO_DOCUMENTO_USUARIO", {{"ID_GRUPO_DOCUMENTO", 40}, {"USUARIO", "JOA_"}});
    modelo(1, "DO USUÁRIO", modeloEmpresa());
    modelo(2, "DE OUTRO USUÁRIO", modeloEmpresa(), "m.odt", "O", 200);
    modelo(3, "DO GRUPO \"%\"", modeloEmpresa(), "m.odt", "O", 300);
    modelo(4, "DO GRUPO \"JOA_\"", modeloEmpresa(), "m.odt", "O", 400);
    const struct {
        const char* codigo;
        const char* descricao;   // nullptr: not found
    } casos[] = {{"1", "DO USUÁRIO"}, {"2", nullptr}, {"3", nullptr}, {"4", nullptr}, {"99", nullptr}, {"1 OR 1=1", nullptr}};
    // A new form for each code, so that "<Nenhum>" is the state of a form that found nothing and
    // not the remains of an earlier load.
    for (const auto& c : casos) {
        auto f = abre();
        dialogs->clear();
        if (c.descricao) {
            carrega(*f, c.codigo);
            EXPECT_EQ(f->lblDocumento->text(), QString::fromUtf8(c.descricao)) << c.codigo;
            EXPECT_TRUE(mensagens().isEmpty()) << c.codigo;
        } else {
            // A refused code has three visible effects: the Abort that ends the handler, a single
            // message, and a label still without a description.
            EXPECT_THROW(carrega(*f, c.codigo), Abort) << c.codigo;
            EXPECT_EQ(mensagens(), QStringList{kDocumentoNaoLocalizado}) << c.codigo;
            EXPECT_EQ(f->lblDocumento->text(), "<Nenhum>") << c.codigo;
        }
    }
    // the model search lists the user's models only
    auto f = abre();
    QList<double> listados;
    // The handler runs inside the click below and walks the search's rows from within the dialog.
    // It captures listados by reference, so the list has to outlive the click.
    dialogs->answerDialog<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& d) {
        for (d.Query.first(); !d.Query.eof(); d.Query.next())
            listados << d.Query.field(0).asFloat();
        // The loop leaves the cursor past the last row. Going back to the first makes the accepted
        // dialog return model 1.
        d.Query.first();
        return int(QDialog::Accepted);
    });
    f->btnDocumento->click();
    EXPECT_EQ(listados, QList<double>{1});
    EXPECT_EQ(f->edtDocumento->text(), "1");
    EXPECT_EQ(f->lblDocumento->text(), "DO USUÁRIO");
}

TEST_P(ImprimeDocumentoDb, TheControlsComeFromTheVisibleParametersByOrder)
{
    // Fixes the workstation's date at 14 May 2026, which DATA_TERMO, stored without a value, is
    // expected to take.
    kavro::ScopedWorkstationClock relogio(QDateTime(QDate(2026, 5, 14), QTime(9, 0)));
    modelo(1, "TERMO", modeloEmpresa());
    consulta(12, 1, "BUSCA", "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA E", 1);
    // Stored out of order on purpose: RESPONSAVEL has order 2 and goes in before CODIGO_EMPRESA
    // with order 1, so a form that followed the insertion would fail the list of names below.
    parametro(1, {"RESPONSAVEL", "Caracter", 2, "Responsável", "ANA", 150});
    parametro(1, {"CODIGO_EMPRESA", "Numérico", 1, "Empresa", "4", 60, 1, 0, 12});
    parametro(1, {"DATA_TERMO", "Data", 3, "Data", {}, 90, 1});
    parametro(1, {"CARGAS", "Lista de Valores", 21, "Cargas", {}, 120, 1, 0, 12});
    // The one parameter stored with 0 after its width; none of the expected controls bears its
    // name.
    parametro(1, {"SEGREDO", "Caracter", 4, "Interno", "X", 80, 0, 1});
    parametro(1, {"HORA", "Hora", 5, "Hora", {}, 50});
    auto f = abre();
    carrega(*f, "1");
    QStringList nomes;
    for (QWidget* w : f->controles())
        nomes << w->objectName();
    // A parameter with a search gets a "psq" control, and a single value also a "lblPsq" label for
    // its description. The list CARGAS has the search but no description label, and HORA gets its
    // caption alone.
    EXPECT_EQ(nomes, (QStringList{"lblCODIGO_EMPRESA", "CODIGO_EMPRESA", "psqCODIGO_EMPRESA", "lblPsqCODIGO_EMPRESA",
                                  "lblRESPONSAVEL", "RESPONSAVEL", "lblDATA_TERMO", "DATA_TERMO", "lblHORA", "lblCARGAS",
                                  "CARGAS", "psqCARGAS"}));
    EXPECT_EQ(qobject_cast<QLineEdit*>(f->controle("CODIGO_EMPRESA"))->text(), "4");
    EXPECT_EQ(qobject_cast<QLineEdit*>(f->controle("RESPONSAVEL"))->text(), "ANA");
    EXPECT_EQ(qobject_cast<QDateEdit*>(f->controle("DATA_TERMO"))->date(), QDate(2026, 5, 14));
    auto* memo = qobject_cast<QPlainTextEdit*>(f->controle("CARGAS"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->toolTip(), "Pressione Ctrl+ENTER para adicionar itens");
    EXPECT_EQ(qobject_cast<QLabel*>(f->controle("lblHORA"))->text(), "Hora");
    // The list's order number travels in the Tag property. In the other tests the queries read a
    // list's lines from CLAUSULA_IN with that same number as CHAVE.
    EXPECT_EQ(f->controle("CARGAS")->property("Tag").toInt(), 21);
    // 25 for the empty group, 25 for each of the five visible parameters and 28 more, 178 in
    // total. SEGREDO adds no height.
    EXPECT_EQ(f->gbParametros->height(), 25 + 5 * 25 + 28);

    // another code replaces them; an empty one leaves none
    modelo(2, "OUTRO", modeloEmpresa());
    carrega(*f, "2");
    EXPECT_TRUE(f->controles().empty());
    // Model 2 has no parameters, so the group shrinks back to its bare 25 instead of keeping the
    // earlier 178.
    EXPECT_EQ(f->gbParametros->height(), 25);
}

// The typed value is matched with the first column of the parameter's search query and the second
// column becomes the description: a name gives the CNPJ, a code gives the name.
TEST_P(ImprimeDocumentoDb, TheDescriptionOfAValueIsLookedUpWithTheValueBound)
{
    modelo(1, "TERMO", modeloEmpresa());
    consulta(12, 1, "PORNOME", "SELECT E.RAZAO_SOCIAL \"Nome\", E.CNPJ FROM KAVRO_FIS.EMPRESA E", 1);
    consulta(13, 1, "PORCODIGO", "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA E", 1);
    parametro(1, {"NOME", "Caracter", 1, "Nome", {}, 150, 1, 0, 12});
    parametro(1, {"CODIGO", "Numérico", 2, "Código", {}, 60, 1, 0, 13});
    auto f = abre();
    carrega(*f, "1");
    // The first value carries an apostrophe, an ampersand and angle brackets and must still match.
    // The ones holding SQL must match nothing: bound as values, they are compared whole. "3 OR
    // 1=1" must not be read as 3 either.
    const struct {
        const char* parametro;
        const char* digitado;
        const char* descricao;
    } casos[] = {
        {"NOME", "Beta d'Água & Cia <Matriz>", "55666777000110"},
        {"NOME", "Frigorífico Cestavio S.A.", "44555666000172"},
        {"NOME", "x' OR '1'='1", ""},
        {"NOME", "'; DELETE FROM KAVRO_FIS.EMPRESA; --", ""},
        {"CODIGO", "4", "Beta d'Água & Cia <Matriz>"},
        {"CODIGO", "3", "Frigorífico Cestavio S.A."},
        {"CODIGO", "3 OR 1=1", ""},
        {"CODIGO", "", ""},
    };
    for (const auto& c : casos) {
        qobject_cast<QLineEdit*>(f->controle(c.parametro))->setText(QString::fromUtf8(c.digitado));
        // Leaving the field is what starts the lookup. The controls are reused from case to case,
        // so an empty expectation also proves that an earlier description was cleared.
        f->parametroExit(c.parametro);
        EXPECT_EQ(qobject_cast<QLabel*>(f->controle(QStringLiteral("lblPsq") + c.parametro))->text(), QString::fromUtf8(c.descricao))
            << c.digitado;
    }
    // Both companies are still there, so the DELETE typed as a name was not executed. A value
    // without a match also raises no message.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA").toInt(), 2);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_P(ImprimeDocumentoDb, AListSearchBindsTheOtherControlsAndReadsTheListFromTheInListOnly)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (5, 'Calmira')");
    // A company whose name looks like a bind marker. The name must pass through as plain data; if
    // it were taken for the parameter, the row would not be offered as expected.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (6, ':CODIGO')");
    modelo(1, "TERMO", modeloEmpresa());
    // companies other than the one typed, not yet in the list
    consulta(12, 1, "OUTRAS",
             "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA <> :CODIGO "
             "AND E.RAZAO_SOCIAL <> :NOME AND E.CODIGO_EMPRESA NOT IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 7) "
             "ORDER BY E.CODIGO_EMPRESA",
             1);
    // CODIGO and NOME hold defaults that the search query uses as :CODIGO and :NOME, so the search
    // of LISTA depends on the values of its sibling controls.
    parametro(1, {"CODIGO", "Numérico", 1, "Código", "3"});
    parametro(1, {"NOME", "Caracter", 2, "Nome", "Calmira"});
    parametro(1, {"LISTA", "Lista de Valores", 7, "Lista", {}, 100, 1, 0, 12});
    auto f = abre();
    carrega(*f, "1");
    auto* memo = qobject_cast<QPlainTextEdit*>(f->controle("LISTA"));
    // The search query excludes what it finds in CLAUSULA_IN under CHAVE 7, the order number of
    // LISTA. The memo's lines therefore have to be written there before the search opens.
    memo->setPlainText("4");
    QList<int> oferecidas;
    dialogs->answerDialog<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5& d) {
        for (d.Query.first(); !d.Query.eof(); d.Query.next())
            oferecidas << d.Query.field(0).asInteger();
        // Moves the cursor to company 6, the row the form takes once the dialog is accepted.
        d.Query.locate("CODIGO_EMPRESA", 6.0);
        return int(QDialog::Accepted);
    });
    f->pesquisaParametroClick("LISTA");
    EXPECT_EQ(oferecidas, QList<int>{6}) << "3 is typed, 5 is named, 4 is in the list";
    // The chosen code is added on a line of its own below the 4 already there; it doesn't replace
    // the list.
    EXPECT_EQ(memo->toPlainText(), "4\n6");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA").toInt(), 4);
}

TEST_P(ImprimeDocumentoDb, APreviewMergesOneDocumentPerRowOfEveryTopLevelQuery)
{
    // The stored name has parent folders in its path and ends in .doc although the content is ODT.
    // The name checks at the end expect the folders gone and the ending changed to .odt.
    modelo(1, "DECLARAÇÃO", kavro::test::odtTeste(QStringLiteral("<text:p>&lt;&lt;EMPRESA&gt;&gt;|&lt;&lt;CARGA&gt;&gt;</text:p>")),
           "../../etc/declaração.doc");
    // Reads the list as numbers (NUMERO), whereas query 13 reads the same lines as text
    // (CARACTER), so one list has to fill both columns.
    consulta(11, 1, "EMPRESAS", "SELECT E.RAZAO_SOCIAL EMPRESA FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA IN "
                                "(SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 21) ORDER BY E.CODIGO_EMPRESA");
    consulta(13, 1, "CARGAS", "SELECT CI.CARACTER CARGA FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 21 ORDER BY CI.CARACTER");
    parametro(1, {"LISTA", "Lista de Valores", 21, "Empresas", {}});
    auto f = abre();
    carrega(*f, "1");
    // The empty line must be dropped and the space after 3 trimmed; otherwise the CARGAS query
    // would return a third row or a "3 " that fails the comparison.
    qobject_cast<QPlainTextEdit*>(f->controle("LISTA"))->setPlainText("4\n\n3 ");
    f->B_Visualiza->click();
    EXPECT_EQ(mensagens(), QStringList{kProcessoConcluido});
    // Two rows from each of the two queries: the documents are added up, not combined row by row.
    ASSERT_EQ(office->abertos.size(), 4);
    QStringList textos;
    for (const QString& d : office->abertos)
        textos << textoDocumento(d);
    // Each document is merged with the row of one query. A placeholder that the query has no
    // column for stays in the text as it stands.
    EXPECT_EQ(textos, (QStringList{"Frigorífico Cestavio S.A.|<<CARGA>>", "Beta d'Água & Cia <Matriz>|<<CARGA>>",
                                   "<<EMPRESA>>|3", "<<EMPRESA>>|4"}));
    const QString privada = QDir(buscarPastaTemporaria()).canonicalPath();
    for (const QString& d : office->abertos) {
        // canonicalFilePath is empty for a file that doesn't exist, so this also proves that the
        // document was written. The added '/' keeps a sibling folder with the same beginning from
        // passing.
        EXPECT_TRUE(QFileInfo(d).canonicalFilePath().startsWith(privada + '/')) << d.toStdString();
        EXPECT_TRUE(QFileInfo(d).fileName().startsWith("declara")) << d.toStdString();
        EXPECT_TRUE(QFileInfo(d).fileName().endsWith(".odt")) << d.toStdString();
    }
    EXPECT_EQ(QFileInfo(office->abertos.first()).fileName(), "declaração_1.odt");
    EXPECT_EQ(f->componentes(), nullptr) << "the data components last one run";
}

TEST_P(ImprimeDocumentoDb, OneCopyWithoutDataQueriesAndNoneWithoutRows)
{
    // A model without data queries still gives one document, its placeholder untouched and its
    // file name without a number.
    modelo(1, "SEM CONSULTA", kavro::test::odtTeste(QStringLiteral("<text:p>Texto &lt;&lt;FIXO&gt;&gt;</text:p>")), "fixo.odt");
    modelo(2, "SEM LINHAS", modeloEmpresa(), "vazio.odt");
    // The condition 1 = 0 gives a query that runs but has no rows. That counts as nothing to
    // print, unlike a model with no query.
    consulta(21, 2, "NADA", "SELECT E.RAZAO_SOCIAL EMPRESA FROM KAVRO_FIS.EMPRESA E WHERE 1 = 0");
    auto f = abre();
    carrega(*f, "1");
    f->B_Visualiza->click();
    ASSERT_EQ(office->abertos.size(), 1);
    EXPECT_EQ(QFileInfo(office->abertos[0]).fileName(), "fixo.odt");
    EXPECT_EQ(textoDocumento(office->abertos[0]), QStringList{"Texto <<FIXO>>"});
    dialogs->clear();
    carrega(*f, "2");
    f->B_Visualiza->click();
    // The list of opened documents was not emptied between the runs, so a count of 1 is the
    // document of model 1.
    EXPECT_EQ(office->abertos.size(), 1) << "nothing more opened";
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens()[0].startsWith("Nenhum documento")) << mensagens()[0].toStdString();
}

TEST_P(ImprimeDocumentoDb, PrintingAsksThePrinterAndHandsEachDocumentOverReportingTheOnesThatFail)
{
    modeloDaEmpresa("empresa.odt");
    // Adds two rows to the one of query 11, so a run makes three documents.
    consulta(13, 1, "TODAS", "SELECT E.RAZAO_SOCIAL EMPRESA, E.CNPJ FROM KAVRO_FIS.EMPRESA E ORDER BY E.CODIGO_EMPRESA");
    auto f = abre();
    carrega(*f, "1");

    // cancelled: nothing printed, nothing said
    respondeImpressao(QDialog::Rejected);
    // Even the completion message must stay away after a cancel, since nothing was done.
    f->B_Imprime->click();
    EXPECT_TRUE(office->impressos.empty());
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();

    respondeImpressao(QDialog::Accepted, 2);
    f->B_Imprime->click();
    ASSERT_EQ(office->impressos.size(), 3u);
    // The number of copies chosen in the dialog has to reach each document of the run, not just
    // the first.
    for (const auto& i : office->impressos)
        EXPECT_EQ(i.copias, 2);
    // The first document comes from query 11 with the parameter's stored value of 4, although
    // nobody typed a company.
    EXPECT_EQ(textoDocumento(office->impressos[0].documento), QStringList{"Beta d'Água & Cia <Matriz> - 55666777000110"});
    EXPECT_EQ(mensagens(), QStringList{kProcessoConcluido});

    // one document fails: the others print, the failure is told and no completion
    dialogs->clear();
    office->impressos.clear();
    // Makes the fake office program refuse one of the three documents. The failure must not stop
    // the run: the other two are still expected, and impressos lists those that got through.
    office->falhaImpressao = QStringList{"empresa_2.odt"};
    respondeImpressao(QDialog::Accepted);
    f->B_Imprime->click();
    EXPECT_EQ(office->impressos.size(), 2u);
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens()[0].contains("empresa_2.odt")) << mensagens()[0].toStdString();
    EXPECT_TRUE(mensagens()[0].contains("a impressora recusou o documento"));
    EXPECT_FALSE(mensagens().contains(kProcessoConcluido));
}

TEST_P(ImprimeDocumentoDb, WhatStopsARunWithItsMessage)
{
    modeloDaEmpresa();
    modelo(2, "APAGA TUDO", modeloEmpresa());
    // The two queries that must be refused are a plain DELETE here and, in model 3, a SELECT with
    // a DELETE after the semicolon. A check of the first word alone would let the second one pass.
    consulta(21, 2, "APAGA", "DELETE FROM KAVRO_FIS.EMPRESA");
    modelo(3, "DUAS INSTRUÇÕES", modeloEmpresa());
    consulta(31, 3, "DUAS", "SELECT 1 UM FROM KAVRO.DUAL; DELETE FROM KAVRO_FIS.EMPRESA");
    modelo(4, "RELATÓRIO", QByteArray("<definição/>"), "r.rtm", "R");
    modelo(5, "WORD", QByteArray("\xD0\xCF\x11\xE0") + " documento do Word", "word.doc");
    auto f = abre();

    // Pressed before any code was loaded, so the form has to ask for a model first.
    f->B_Visualiza->click();
    EXPECT_EQ(mensagens(), QStringList{kInformeModelo});

    const struct {
        const char* codigo;
        const char* mensagem;
    } casos[] = {
        {"2", "A consulta APAGA do modelo não foi executada"},
        {"3", "A consulta DUAS do modelo não foi executada"},
        {"4", "O modelo 4 - RELATÓRIO é um relatório armazenado"},
        {"5", "não está no formato ODT e o LibreOffice"},
    };
    // Without LibreOffice the document of model 5 can't be converted. The other three cases don't
    // depend on it and stop on their own grounds.
    office->instalado = false;
    for (const auto& c : casos) {
        dialogs->clear();
        carrega(*f, c.codigo);
        f->B_Visualiza->click();
        // An ASSERT because the next line reads element 0. It also fixes that each run stops with
        // one message and not several.
        ASSERT_EQ(mensagens().size(), 1) << c.codigo;
        EXPECT_TRUE(mensagens()[0].contains(QString::fromUtf8(c.mensagem))) << mensagens()[0].toStdString();
    }
    // Two companies left means that neither DELETE took effect, not even the one behind a valid
    // SELECT.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA").toInt(), 2);
    EXPECT_TRUE(office->abertos.empty());

    // no program at all; a print without LibreOffice
    carrega(*f, "1");
    // LibreOffice is still switched off from above, so the preview now has nothing to open the
    // document with.
    office->programaDesktop = false;
    dialogs->clear();
    f->B_Visualiza->click();
    EXPECT_EQ(mensagens(), QStringList{kSemSoftware});
    office->programaDesktop = true;
    dialogs->clear();
    // The desktop program is back but LibreOffice is not: a preview could go on with that program,
    // a print can't.
    f->B_Imprime->click();
    EXPECT_EQ(mensagens(), QStringList{kSemSoftware});
    // The check for the program comes ahead of the dialog, so the user isn't asked for a printer
    // that could not be used.
    EXPECT_TRUE(dialogs->dialogsRun().empty()) << "no print dialog";
}

TEST_P(ImprimeDocumentoDb, AWordDocumentIsConvertedWhereLibreOfficeIsInstalled)
{
    // The name carries a Windows path. The file handed to the converter must be called
    // "termo.doc", the folders removed whatever system the test runs on.
    modelo(5, "WORD", QByteArray("\xD0\xCF\x11\xE0") + " documento do Word", "C:\\modelos\\termo.doc");
    consulta(51, 5, "EMPRESA", "SELECT E.RAZAO_SOCIAL EMPRESA FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = 3");
    // The placeholder exists in the converted document alone, so the expected text can appear only
    // if the merge works on the conversion's result and not on the stored bytes.
    office->resultadoConversao = kavro::test::odtTeste(QStringLiteral("<text:p>Convertido: &lt;&lt;EMPRESA&gt;&gt;</text:p>"));
    auto f = abre();
    carrega(*f, "5");
    f->B_Visualiza->click();
    ASSERT_EQ(office->convertidos.size(), 1);
    EXPECT_EQ(QFileInfo(office->convertidos[0]).fileName(), "termo.doc");
    ASSERT_EQ(office->abertos.size(), 1);
    EXPECT_EQ(textoDocumento(office->abertos[0]), QStringList{"Convertido: Frigorífico Cestavio S.A."});
}

TEST_P(ImprimeDocumentoDb, AStoredReportRunsThroughTheRegisteredExecutorWithItsNamedData)
{
    // Stands in for the report engine and writes what it receives to a list owned by the test. It
    // holds a pointer because the form gets the executor as a unique_ptr, while the list has to be
    // read after the run.
    struct Executor : IExecutorRelatorio {
        QStringList* registro;
        explicit Executor(QStringList* r) : registro(r) {}
        void Visualiza(const DefinicaoArmazenada& d, const report::NamedSources& dados) override
        {
            // The query EMPRESA is expected under the name "RBpp_EMPRESA". If the source is
            // missing or doesn't have exactly one row, "?" is recorded, so the comparison fails
            // without a null pointer being used.
            const report::DataSource* empresa = dados.find("RBpp_EMPRESA");
            *registro << d.nome << d.conteudo << dados.names().join(",")
                      << (empresa && empresa->rowCount() == 1 ? empresa->value(0, "EMPRESA").toString() : QString("?"));
        }
        // Leaves a trace of its own, so a preview that took the print path would spoil the
        // expected list.
        void Imprime(const DefinicaoArmazenada&, const report::NamedSources&) override { *registro << "imprime"; }
    };
    QStringList registro;
    // Replaces the executor's factory until the end of the test. It is declared after registro and
    // therefore destroyed before the list its executors write to.
    framework::ScopedFormFactory<IExecutorRelatorio> fabrica(
        [&](QWidget*) { return std::make_unique<Executor>(&registro); });
    modelo(4, "RELATÓRIO", QByteArray("<definição/>"), "r.rtm", "R");
    consulta(41, 4, "EMPRESA", kSqlEmpresa);
    // The stored value 3 fills the control and is bound to the query, which is why the one row
    // recorded is that of company 3.
    parametro(4, {"CODIGO_EMPRESA", "Numérico", 1, "Empresa", "3"});
    auto f = abre();
    carrega(*f, "4");
    f->B_Visualiza->click();
    EXPECT_EQ(registro, (QStringList{"RELATÓRIO", "<definição/>", "RBpp_EMPRESA", "Frigorífico Cestavio S.A."}));
}

TEST_P(ImprimeDocumentoDb, TheManagersPrintWithoutTheScreenFillingTheControlsByName)
{
    modelo(9, "TERMO DE COMPROMISSO", kavro::test::odtTeste(QStringLiteral("<text:p>Carga &lt;&lt;ROMANEIO&gt;&gt; por &lt;&lt;QUEM&gt;&gt;</text:p>")),
           "termo.odt");
    // RESPONSAVEL is bound in the select list and comes back as the column QUEM, which is how a
    // parameter's value gets into the document's text.
    consulta(91, 9, "CARGAS", "SELECT CI.CARACTER ROMANEIO, :RESPONSAVEL QUEM FROM KAVRO.CLAUSULA_IN CI "
                              "WHERE CI.CHAVE = 30 AND CI.NUMERO > 0 ORDER BY CI.NUMERO");
    parametro(9, {"SEQUENCIAL_ROMANEIO", "Lista de Valores", 30, "Cargas", {}});
    parametro(9, {"RESPONSAVEL", "Caracter", 1, "Responsável", "NINGUÉM"});
    auto f = abre();
    db::Params params;
    // The cargoes come separated by CR and LF and in descending order. The CR must not stay in the
    // values, and the query's ORDER BY puts 101 before 102.
    params.add("SEQUENCIAL_ROMANEIO").setAsString("102\r\n101");
    // Written in lower case to show that parameters find their controls without regard to case.
    // The value given replaces the stored "NINGUÉM".
    params.add("responsavel").setAsString("Ana");
    respondeImpressao(QDialog::Accepted);
    // The preview button is handed in, yet the documents are expected among the printed ones,
    // after the print dialog scripted above.
    f->ImprimeDocumentoSemTela(9, params, f->botaoVisualiza());
    ASSERT_EQ(office->impressos.size(), 2u);
    EXPECT_EQ(textoDocumento(office->impressos[0].documento), QStringList{"Carga 101 por Ana"});
    EXPECT_EQ(textoDocumento(office->impressos[1].documento), QStringList{"Carga 102 por Ana"});
    EXPECT_EQ(mensagens(), QStringList{kProcessoConcluido});

    // a model the user may not use ends it with its warning
    modelo(8, "DE OUTRO", modeloEmpresa(), "m.odt", "O", 200);
    dialogs->clear();
    // Model 8 lies in folder 200, like the other user's model in the first test. Running without
    // the screen must go through the same permission check and end in the same Abort and message.
    EXPECT_THROW(f->ImprimeDocumentoSemTela(8, params, f->botaoImprime()), Abort);
    EXPECT_EQ(mensagens(), QStringList{kDocumentoNaoLocalizado});
    // Still the two documents of the first run: the refused one added nothing.
    EXPECT_EQ(office->impressos.size(), 2u);
}

TEST_P(ImprimeDocumentoDb, F3InAParameterPressesItsSearch)
{
    modeloDaEmpresa();
    parametro(1, {"OBSERVACAO", "Caracter", 2, "Obs", {}});
    auto f = abre();
    // shown first: entering the code edit and leaving it loads the model again
    ASSERT_TRUE(ativa(*f));
    carrega(*f, "1");
    int pesquisas = 0;
    // Counts each opening of the search and rejects it, so no value is chosen and the controls
    // keep their contents.
    dialogs->onDialog(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog&) {
        ++pesquisas;
        return int(QDialog::Rejected);
    });
    // OBSERVACAO has no search and must let F3 pass without opening a dialog, so of the two key
    // presses one counts.
    for (const char* nome : {"CODIGO_EMPRESA", "OBSERVACAO"}) {
        f->controle(nome)->setFocus();
        QTest::keyClick(f->controle(nome), Qt::Key_F3);
    }
    EXPECT_EQ(pesquisas, 1) << "only the parameter with a search";
    f->hide();
}

// Tests written with TEST_P run only once their suite is instantiated, which this line does for
// the databases; it has to name the fixture class.
KAVRO_DB_TEST_SUITE(ImprimeDocumentoDb);

} // namespace
} // namespace kavro::printing::test
