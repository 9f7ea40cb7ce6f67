// Export, print and preview of the manager's selection (the component's official prints through the
// simulator, the PDF road, the conference and cancelled copies), the imported inbound document's road,
// the invoices printed on pre-printed paper through their category's stored layout, the cancellation
// run's buttons and the release of retained ICMS-ST units.
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "FakeOffice.h"
#include "GerenciadorNativoFixture.h"
#include "GerenciadorNativoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Pdf.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/papeis/FormularioPreImpressoEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/dialogos/U_eDocValidaNumeroNota.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/DocumentoAuxiliar.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "framework/widgets/FormFactory.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/IRelatoriosArmazenados.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QToolButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::ImpressaoDocumentosEdoc;
using edoc::TF_eDoc_Nativo;
using edoc::simulador::Operacao;

// The conference copies handed to the printer or the viewer.
struct SaidaGravada {
    report::Document documento;
    // True when imprimeNFe sends the copy to the printer, false when previewNFe sends it to the
    // viewer; the tests tell the two roads apart by this flag alone.
    bool naImpressora = false;
};

// Shared base of the suites below. The tests insert rows, open a selection over them and run
// ImpressaoDocumentosEdoc; what comes out is read from registro() (the simulated component),
// saidas_ (conference and cancelled copies), log_ (progress lines) and the scripted dialogs or
// desktop.
class ImpressaoEdocDb : public GerenciadorNativoDb {
protected:
    void preparaDados() override
    {
        // no cancelled stamp and no PDF print: the parameters' defaults
        MundoFiscal::emissao(db(), OpcoesMundoFiscal().emissaoNativa());
    }
    // The base runs first because form() is used right after it. The hook has to be set here,
    // before a test calls impressao(), since that helper passes on whatever
    // form().saidaConferencia holds at that moment.
    void SetUp() override
    {
        GerenciadorNativoDb::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this check the code below would go on to use a form that may not have been created.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Captures the copies in saidas_ instead of letting them reach a printer or a window. The
        // lambda holds `this`, so it is only valid while the fixture lives.
        form().saidaConferencia = [this](report::Document d, bool naImpressora) { saidas_.push_back({std::move(d), naImpressora}); };
    }

    // Builds a 44-digit access key: 25 fixed digits followed by the number padded with zeros to
    // 19. chaveDe(402) therefore ends in 0402, and two different numbers never share a key. No
    // check digit is calculated.
    static QString chaveDe(int numero) { return QStringLiteral("2326121122233300018155001%1").arg(numero, 19, 10, QLatin1Char('0')); }

    // An NF-e of company 1 with its processed XML when it is authorised (or `comXml`).
    void nfe(int id, int numero, const char* situacao, int forma = 1, bool comXml = true)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                   " SITUACAO, FORMA_EMISSAO, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, ARQUIVO_NFE, VALOR_TOTAL)"
                   " VALUES (:id, 1, 1, 'NFE', '1', :numero, :situacao, :forma, 'Cliente', :chave, :criacao, :xml, 100)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("chave").setAsString(chaveDe(numero));
        // Creation time grows with the id, so rows have distinct and predictable dates: id 11 is
        // created at 08:00:11 and id 12 at 08:00:12.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        // The type is set by hand because the value may be a null QVariant, which carries no type
        // of its own for the bind.
        q.paramByName("xml").setDataType(db::FieldType::String);
        // Only comXml decides whether the XML is stored, not the situation: a typed NF-e ("D")
        // gets one too unless the caller passes false, which leaves the column NULL.
        q.paramByName("xml").setValue(comXml ? QVariant(nfeProcessada(chaveDe(numero))) : QVariant());
        q.execSql();
    }
    // The caller owns the query and has to keep it alive for the whole run, which is why the tests
    // hold it in `s` and pass `*s`.
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoNFeTeste(db(), ids); }
    // Each call builds a new object from the form's present state, so a test that changes
    // Caminho_RTM or a component's configuration must do so before calling this. The printer is
    // fixed to "Laser Fiscal", and every log line goes to log_ with its colour.
    ImpressaoDocumentosEdoc impressao()
    {
        return ImpressaoDocumentosEdoc({form().spdNFe.get(), form().spdNFCe.get(), form().spdCTe.get()}, form().Caminho_RTM,
                                       QStringLiteral("Laser Fiscal"), false,
                                       [this](const QString& t, const QColor& c) { log_.push_back({t, c}); },
                                       form().saidaConferencia);
    }
    // Picks the error lines out of log_ by exact comparison with Qt::red, keeping their order. A
    // line written in another shade of red would not be found here.
    QStringList linhasVermelhas() const
    {
        QStringList r;
        for (const auto& [t, c] : log_)
            if (c == QColor(Qt::red))
                r << t;
        return r;
    }
    // Counts the rows left under key 5 of CLAUSULA_IN, where the PDF road puts the typed NF-e that
    // still need a conference copy.
    int pendentesConferencia()
    {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 5";
        q.open();
        return q.field(0).asInteger();
    }

    std::vector<SaidaGravada> saidas_;
    // Text and colour of each progress line in the order written; it keeps growing over all the
    // runs of one test.
    std::vector<std::pair<QString, QColor>> log_;
};

TEST_P(ImpressaoEdocDb, PrintingThreeNFeWithOneTypedNamesItAndPrintsTheOthersOnTheRememberedPrinter)
{
    // Three cases in one selection: 401 is authorised and prints, 402 is typed in normal emission
    // and is refused, 403 is typed too but its emission form 5 lets it through. That gives two
    // prints and one name in the warning.
    nfe(11, 401, "A");
    nfe(12, 402, "D");
    nfe(13, 403, "D", 5);   // FS-DA contingency: printed though not authorised
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({11, 12, 13});
    impressao().imprimeNFe(*s);
    ASSERT_EQ(registro().impressoes().size(), 2u);
    for (const auto& i : registro().impressoes()) {
        EXPECT_EQ(i.impressora, QStringLiteral("Laser Fiscal"));
        EXPECT_EQ(i.componente, QStringLiteral("NFe"));
    }
    // Refusal and success share a single message: with 402 refused and the others printed, the
    // second sentence is appended after a carriage return instead of a second dialog being shown.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Os Documentos 402 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                                                      "Denegados!\rOS outros Documentos Selecionados foram impressos!"));
    // On the component's road a refused typed NF-e is only named; no conference copy is made for
    // it.
    EXPECT_TRUE(saidas_.empty());
}

TEST_P(ImpressaoEdocDb, ACouponGoesToTheNFCeComponentOnBothRoads)
{
    nfe(15, 405, "A");
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    edoc::ParametrosFiscaisEmpresa parametros;
    parametros.CNPJ = QStringLiteral("11222333000181");
    parametros.UF = QStringLiteral("CE");
    // The form's own NFC-e component is not used here: this one is created for the test from the
    // company's parameters and must outlive `cupom`, which receives only a raw pointer.
    auto spdNFCe = edoc::simulador::criaSpdNFCeSimulado(parametros);
    // The CT-e slot is null and both callbacks are empty, so this run has neither a log nor a
    // conference output. The `true` is what sets it apart from impressao(), which passes false,
    // and it sends the print to the NFC-e component.
    ImpressaoDocumentosEdoc cupom({form().spdNFe.get(), spdNFCe.get(), nullptr}, form().Caminho_RTM, QStringLiteral("Caixa 1"), true, {}, {});
    auto s = selecao({15});
    cupom.imprimeNFe(*s);
    ASSERT_EQ(registro().impressoes().size(), 1u);
    EXPECT_EQ(registro().impressoes()[0].componente, QStringLiteral("NFCe"));
    EXPECT_EQ(registro().impressoes()[0].impressora, QStringLiteral("Caixa 1"));
    // The same `cupom` object takes the PDF road after this update, so the road is chosen at each
    // run and not when the object is built. The selection is opened again so that it reads the
    // present data.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1");
    s = selecao({15});
    cupom.imprimeNFe(*s);
    // The coupon's PDF is recorded as Exportacao, whereas an NF-e's is recorded as Danfe; a check
    // on the wrong operation would count zero.
    ASSERT_EQ(registro().envios(Operacao::Exportacao).size(), 1u);
    EXPECT_TRUE(registro().envios(Operacao::Exportacao)[0].modelo.endsWith(QStringLiteral("Danfce/retrato.rtm")));
    // the component's print on the till's printer, then the merged PDF on the default one
    EXPECT_EQ(desktop.printers, (QStringList{QStringLiteral("Caixa 1"), QString()}));
}

TEST_P(ImpressaoEdocDb, TheResultMessageTellsNothingPrintedAllPrintedOrBoth)
{
    // The three combinations not covered by the first test, which has both refused and printed
    // documents. A case with no refused number and nothing printed must still warn, so that
    // silence is never taken for success.
    struct Caso {
        QStringList recusados;
        bool impresso;
        ui::MessageKind tipo;
        const char* texto;
    };
    const Caso casos[] = {
        {{}, true, ui::MessageKind::Information, "Documentos impressos na impressora padrão!"},
        {{}, false, ui::MessageKind::Warning, "Nenhum documento foi enviado à impressora."},
        {{"7", "9"}, false, ui::MessageKind::Warning,
         "Os Documentos 7, 9 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!"},
    };
    // The dialogs are scripted anew for each case, so the count of one message is not disturbed by
    // the case before. Numbers are joined with a comma and a space: {"7", "9"} becomes "7, 9".
    for (const Caso& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        edoc::mostraResultadoImpressao({c.recusados, c.impresso});
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, c.tipo);
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8(c.texto));
    }
}

TEST_P(ImpressaoEdocDb, OnlyCancelledNFeWithTheStampPrintTheCancelledCopy)
{
    // The stamp parameter is off by default in this fixture. With it on, a cancelled NF-e yields a
    // stamped copy through saidaConferencia instead of a print by the component.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET NFE_TARJA_CANCELADA = 1 WHERE CODIGO_EMPRESA = 1");
    nfe(21, 501, "C");
    nfe(22, 502, "C");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({21, 22});
    impressao().imprimeNFe(*s);
    EXPECT_TRUE(registro().impressoes().empty()) << "a cancelled NF-e in normal emission is not the component's";
    // Both cancelled NF-e arrive in one document handed over once, not in one output each.
    ASSERT_EQ(saidas_.size(), 1u);
    EXPECT_TRUE(saidas_[0].naImpressora);
    const QStringList textos = saidas_[0].documento.pages.at(0).texts();
    EXPECT_TRUE(textos.contains(QStringLiteral("Cancelado")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Documento")));
    EXPECT_EQ(saidas_[0].documento.pageCount(), 2) << "one page per NF-e";
    // A run that printed nothing but cancelled copies still counts as printed, and none of its
    // numbers is listed as refused.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documentos impressos na impressora padrão!")});
}

TEST_P(ImpressaoEdocDb, ThePdfRoadMergesEveryDanfeOfTheRunIntoOneFileForThePrinter)
{
    // Turns on the road on which the component only produces PDF files; they are merged and the
    // merged file is what goes to the printer.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1");
    nfe(31, 601, "A");
    nfe(32, 602, "A");
    // Typed in normal emission: it must stay out of the merged file, so two of the three selected
    // NF-e give two pages and two Danfe calls.
    nfe(33, 603, "D");
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    auto s = selecao({31, 32, 33});
    impressao().imprimeNFe(*s);
    ASSERT_EQ(desktop.printed.size(), 1);
    const QFileInfo impresso(desktop.printed.at(0));
    // The 14 digits are day, month, year, hour, minute and second; the optional "-n" appears when
    // a file of the same second already exists. The pattern accepts both, because this test runs
    // on the real clock.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Danfe\\d{14}(-\\d+)?\\.pdf$")).match(impresso.fileName()).hasMatch()) << impresso.fileName().toStdString();
    EXPECT_TRUE(impresso.filePath().startsWith(buscarPastaTemporaria())) << "the library's private temporary folder";
    EXPECT_EQ(core::contaPaginasPdf(impresso.filePath()), 2);
    EXPECT_EQ(registro().envios(Operacao::Danfe).size(), 2u);
    // Printing the merged file goes through the desktop, so the component must not record a print
    // of its own; otherwise the paper would come out twice.
    EXPECT_TRUE(registro().impressoes().empty());
    EXPECT_EQ(pendentesConferencia(), 1) << "the typed NF-e waits for its conference copy";
    // Unlike the component's road, the typed NF-e is not named as refused here, since it is kept
    // for its conference copy.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documentos impressos na impressora padrão!")});
}

TEST_P(ImpressaoEdocDb, AFailingExportWritesItsRedLineAndNoSuccessMessage)
{
    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1 WHERE CODIGO_EMPRESA = 1");
    nfe(41, 701, "A");
    nfe(42, 702, "A");
    // Makes the simulated component answer the DANFE request with this error, whose text must
    // reach the clerk in the red line.
    registro().falha(Operacao::Danfe, QStringLiteral("Modelo de impressão não encontrado"));
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    auto s = selecao({41, 42});
    impressao().imprimeNFe(*s);
    // Two NF-e were selected, yet the run leaves exactly one red line, no dialog and nothing at
    // the printer, not even a partial merge.
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(desktop.printed.isEmpty());
    EXPECT_EQ(linhasVermelhas(), QStringList{QStringLiteral(" Falha ao obter a DANFE da NFe!\rModelo de impressão não encontrado")});
}

TEST_P(ImpressaoEdocDb, AnEmptySelectionWarnsAndAborts)
{
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({});
    // The warning is shown first and Abort is thrown after it, so a caller cannot go on as if the
    // run had ended normally.
    EXPECT_THROW(impressao().imprimeNFe(*s), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{edoc::kNenhumDocumentoImpressao});
}

TEST_P(ImpressaoEdocDb, PreviewOfATypedNFeShowsTheStampedConferenceCopy)
{
    // The same kind of NF-e that imprimeNFe refuses is shown by the preview, because the copy is
    // marked as a conference copy and does not pass for the official document.
    nfe(51, 801, "D");
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    auto s = selecao({51});
    impressao().previewNFe(*s);
    EXPECT_TRUE(desktop.opened.empty()) << "no official document in the run";
    ASSERT_EQ(saidas_.size(), 1u);
    EXPECT_FALSE(saidas_[0].naImpressora);
    // The words are searched in the text of the generated PDF, so the stamp has to survive
    // rendering and not merely exist in the page's items.
    const QString texto = textoDoPdf(saidas_[0].documento);
    for (const char* palavra : {"Documento", "para", "Conferência"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(palavra))) << palavra;
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_P(ImpressaoEdocDb, PreviewOpensTheMergedDanfesAndTakesAMissingXmlFromTheComponentsFolder)
{
    // 901 has its XML in the database and 902 has not, so one run covers both sources.
    nfe(61, 901, "A");
    nfe(62, 902, "A", 1, false);
    QTemporaryDir xmls;
    // The slash is added because QTemporaryDir::path() returns the folder without one. The setting
    // must be in place before impressao() runs the preview.
    form().spdNFe->configuracao().DiretorioXml = xmls.path() + u'/';
    {
        // The name looked up in the folder is the access key followed by "-nfe.xml". The enclosing
        // block closes the file, and so flushes it, before the preview reads it.
        QFile f(xmls.filePath(chaveDe(902) + QStringLiteral("-nfe.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nfeProcessada(chaveDe(902)).toUtf8());
    }
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    auto s = selecao({61, 62});
    impressao().previewNFe(*s);
    ASSERT_EQ(desktop.opened.size(), 1u);
    // Two pages prove that the NF-e whose XML came from the folder is in the merged file as well.
    EXPECT_EQ(core::contaPaginasPdf(desktop.opened[0].toLocalFile()), 2);
    EXPECT_TRUE(saidas_.empty());
    EXPECT_TRUE(linhasVermelhas().isEmpty());
    db::Query q(db());
    q.sql() << "SELECT ARQUIVO_NFE FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 62";
    q.open();
    // The XML found in the folder is also written back to the invoice's row, so the next run no
    // longer depends on the file.
    EXPECT_EQ(q.field(0).asString(), nfeProcessada(chaveDe(902)));
    // Collects all lines whatever their colour; the check above has already established that none
    // of them is red.
    QStringList pretas;
    for (const auto& [t, c] : log_)
        pretas << t;
    EXPECT_EQ(pretas, (QStringList{QStringLiteral("Buscando documentos eletrônicos..."), QStringLiteral("Realizando download da NF-e 901 ..."),
                                   QStringLiteral("Realizando download da NF-e 902 ..."),
                                   QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ...")}));
}

TEST_P(ImpressaoEdocDb, PreviewOfACancelledNFeWithoutTheStampWarnsAndAborts)
{
    // With the stamp parameter at its default there is no cancelled copy to show, so the preview
    // stops with a warning instead of opening something unmarked.
    nfe(71, 911, "C");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({71});
    EXPECT_THROW(impressao().previewNFe(*s), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!")});
    EXPECT_TRUE(saidas_.empty());
}

TEST_P(ImpressaoEdocDb, TheMergedFileIsNamedByTheSecondAndNeverOverwritesAnother)
{
    liberaPastaTemporaria();   // no file of an earlier run
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("um.pdf"));
    edoc::simulador::escreveDocumentoAuxiliar(nfeProcessada(), pdf);
    // Fixes the clock at 07:05:09 on 17 December 2026, which makes the whole name predictable:
    // 17122026070509. Without it the second call could fall in another second and get no suffix.
    ScopedWorkstationClock relogio(QDateTime(QDate(2026, 12, 17), QTime(7, 5, 9)));
    const QString primeiro = edoc::uneDocumentosEdoc({pdf}, QStringLiteral("Danfe"));
    EXPECT_EQ(QFileInfo(primeiro).fileName(), QStringLiteral("Danfe17122026070509.pdf"));
    // Same prefix and same second, so the name is already taken and the second file gets "-2"; the
    // first one must remain, as another viewer may still have it open.
    const QString mesmoSegundo = edoc::uneDocumentosEdoc({pdf}, QStringLiteral("Danfe"));
    EXPECT_EQ(QFileInfo(mesmoSegundo).fileName(), QStringLiteral("Danfe17122026070509-2.pdf"));
    EXPECT_TRUE(QFileInfo::exists(primeiro));
    // Moves the workstation clock forward one second, from 07:05:09 to 07:05:10, as the next
    // expected name shows.
    workstationPause(1000);
    EXPECT_EQ(QFileInfo(edoc::uneDocumentosEdoc({pdf}, QStringLiteral("Dactes"))).fileName(), QStringLiteral("Dactes17122026070510.pdf"));
}

// --- The export facade on the form

class ExportacaoEdocDb : public ImpressaoEdocDb {
protected:
    // Puts the form on the NF-e tab with the given invoice; the form's buttons work on that tab's
    // selection, so this comes before each click.
    void abaNFe(int id) { abaNFeTeste(form(), id); }
    // Reads the progress box as the clerk sees it. Empty lines are dropped, but a line holding a
    // single space is kept, and one test below depends on that.
    QStringList linhasLog() { return form().RichProgresso->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
};

TEST_P(ExportacaoEdocDb, TheFolderChooserCancelledDoesNothingAndLeavesTheButtonsOn)
{
    nfe(81, 1001, "A");
    abaNFe(81);
    int escritas = 0;
    // Replaces the step that writes each XML, so the test can count the calls without touching the
    // disk.
    form().exportarXmlNFeSelecao = [&](const QString&, const QString&, double) { ++escritas; };
    ui::ScopedScriptedDialogs dialogs;
    // The answers follow the order in which the facade asks: first the confirmation, then the
    // folder chooser, which is cancelled.
    dialogs.answer(ui::Button::Yes);
    dialogs.cancelFile();
    form().exportarXmlFacade();
    EXPECT_EQ(escritas, 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja realmente Exportar o XML?")});
    EXPECT_TRUE(linhasLog().isEmpty());
    // The facade has to enable the buttons again on every way out, the cancelled one included;
    // otherwise the form would stay locked.
    EXPECT_TRUE(form().btnExportaXML->isEnabled());
    EXPECT_TRUE(form().btnImprime->isEnabled());
}

TEST_P(ExportacaoEdocDb, TheChosenFolderGetsEachSelectedNFeAndTheGreenLine)
{
    nfe(82, 1002, "A");
    abaNFe(82);
    QStringList escritas;
    form().exportarXmlNFeSelecao = [&](const QString& chave, const QString& caminho, double id) {
        // Joins key, folder and id into one text so that a single comparison checks all three. The
        // id is a double, and QString::number(82.0) gives "82".
        escritas << chave + u'|' + caminho + u'|' + QString::number(id);
    };
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    dialogs.answerFile(QStringLiteral("/tmp/xmls"));
    form().exportarXmlFacade();
    EXPECT_EQ(escritas, QStringList{chaveDe(1002) + QStringLiteral("|/tmp/xmls|82")});
    EXPECT_EQ(linhasLog(), QStringList{QStringLiteral("Xml gerado com Sucesso no caminho: /tmp/xmls")});
    EXPECT_TRUE(form().btnExportaXML->isEnabled());
}

TEST_P(ExportacaoEdocDb, ARefusedCheckEndsInTheTwoRedLines)
{
    // A typed NF-e has no official XML to export, so the check refuses it before the question is
    // asked; no answer is scripted for that reason.
    nfe(83, 1003, "D");
    abaNFe(83);
    ui::ScopedScriptedDialogs dialogs;
    form().exportarXmlFacade();
    ASSERT_EQ(dialogs.shown().size(), 1u) << "the check's own warning, no question";
    // The first red line is a single space that separates the message from the text above it.
    EXPECT_EQ(linhasLog(), (QStringList{QStringLiteral(" "), QStringLiteral("Operação interrompida")}));
    EXPECT_TRUE(form().btnExportaXML->isEnabled());
}

TEST_P(ExportacaoEdocDb, TheButtonsPrintOnTheRememberedPrinterAndPreviewTheConferenceCopy)
{
    nfe(84, 1004, "A");
    nfe(85, 1005, "D");
    // Set on the form, not through impressao(), so this test also covers the way the button passes
    // the remembered printer on.
    form().FNomeImpressora = QStringLiteral("Laser Faturamento");
    ui::ScopedScriptedDialogs dialogs;
    abaNFe(84);
    form().btnImprime->click();
    ASSERT_EQ(registro().impressoes().size(), 1u);
    EXPECT_EQ(registro().impressoes()[0].impressora, QStringLiteral("Laser Faturamento"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documentos impressos na impressora padrão!")});
    EXPECT_TRUE(form().btnImprime->isEnabled());
    abaNFe(85);
    form().btnPreview->click();
    // Exactly one copy in all: printing the authorised 84 added none, and previewing the typed 85
    // added this one.
    ASSERT_EQ(saidas_.size(), 1u);
    EXPECT_FALSE(saidas_[0].naImpressora);
    EXPECT_TRUE(saidas_[0].documento.pages.at(0).texts().contains(QStringLiteral("Conferência")));
    EXPECT_TRUE(form().btnPreview->isEnabled());
}

// "Imprime" with no printer that takes the job, on the component's road and on the PDF road: the
// clerk reads why nothing printed, never "impressos".
TEST_P(ExportacaoEdocDb, ImprimeWithNoPrinterReachedSaysNothingWasPrinted)
{
    struct Caso {
        const char* nome;
        int pdf;                 // the company's imprime_documento_pdf
        int id;
        int numero;
    };
    const Caso casos[] = {{"component's print", 0, 86, 1006}, {"PDF road", 1, 87, 1007}};
    // Both roads run on the same form and database, so each case uses its own id and number and
    // must undo or discount what the case before left behind.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = %1 WHERE CODIGO_EMPRESA = 1").arg(c.pdf));
        nfe(c.id, c.numero, "A");
        // The progress box belongs to the form and outlives the iteration; without clearing it,
        // the first case's line could satisfy the second case's check.
        form().RichProgresso->clear();
        // The register adds up over the whole test, so the comparison is with the count before the
        // click, not with zero.
        const size_t antes = registro().impressoes().size();
        ui::ScopedScriptedDialogs dialogs;
        ui::ScopedRecordingDesktop desktop;
        // Makes the desktop report that the print job reached no printer. Desktop and dialogs are
        // created per case, so the setting ends with the iteration.
        desktop.printerReached = false;
        abaNFe(c.id);
        form().btnImprime->click();
        for (const QString& t : dialogs.texts())
            EXPECT_FALSE(t.contains(QStringLiteral("impressos"))) << t.toStdString();
        EXPECT_EQ(registro().impressoes().size(), antes) << "nothing counts as printed";
        const QString log = linhasLog().join(u'\n');
        // The wording may be singular or plural, depending on the road, so either form is
        // accepted.
        EXPECT_TRUE(log.contains(QStringLiteral("não foi impresso")) || log.contains(QStringLiteral("não foram impressos"))) << log.toStdString();
        EXPECT_TRUE(form().btnImprime->isEnabled());
    }
}

// An authorised NF-e whose XML is neither stored nor in the XML folder: the preview says so in
// Portuguese instead of handing an empty text to the component's parser.
TEST_P(ExportacaoEdocDb, PreviewOfAnNFeWithoutItsXmlNamesTheMissingXml)
{
    // The `false` leaves ARQUIVO_NFE NULL, and no file is put in the XML folder, so both sources
    // fail.
    nfe(88, 1008, "A", 1, false);
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    abaNFe(88);
    form().btnPreview->click();
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(registro().envios(Operacao::Danfe).size(), 0u) << "the component never gets an empty XML";
    const QString log = linhasLog().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("NF-e 1008: o XML do documento não está gravado"))) << log.toStdString();
    // This is the XML parser's own message for an empty text; seeing it in the log would mean that
    // the missing XML had been passed on.
    EXPECT_FALSE(log.contains(QStringLiteral("No document element"))) << log.toStdString();
}

// --- The imported inbound document

class ImportadoEdocDb : public ImpressaoEdocDb {
protected:
    // Stores the inbound XML by access key. The row's id is always 1, so a test can call this only
    // once; the stored zip name is what the export suggests as the file name.
    void copia(const QString& chave, const QVariant& xml)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ARQUIVO_XML, ARQUIVO_ZIP_NOME) VALUES (1, :chave, :xml, 'nfe-importada')";
        q.paramByName("chave").setAsString(chave);
        q.paramByName("xml").setDataType(db::FieldType::String);
        q.paramByName("xml").setValue(xml);
        q.execSql();
    }
    // The default is a closed document without an invoice of its own (id_nota_fiscal 0). The
    // species is passed as written, and the tests use both "nfe" and "NFE" because either case
    // must be understood.
    static edoc::DocumentoImportadoEdoc documento(const char* especie, const QString& chave, const char* situacao = "Fechada")
    {
        edoc::DocumentoImportadoEdoc d;
        d.especie = QLatin1String(especie);
        d.chave = chave;
        d.nota_entrada = QStringLiteral("123");
        d.id_nota_fiscal = 0;
        d.situacao = QLatin1String(situacao);
        return d;
    }
};

TEST_P(ImportadoEdocDb, ExportSavesTheStoredXmlUnderItsZipName)
{
    copia(kChaveNFe, nfeProcessada());
    QTemporaryDir dir;
    const QString destino = dir.filePath(QStringLiteral("salvo.xml"));
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerFile(destino);
    impressao().tratarDocumentoImportado(QStringLiteral("Exportar"), documento("nfe", kChaveNFe), false);
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    // The suggestion is the stored zip name plus ".xml"; the file itself goes to the path the user
    // chose, here salvo.xml.
    EXPECT_EQ(dialogs.fileRequests()[0].fileName, QStringLiteral("nfe-importada.xml"));
    EXPECT_EQ(dialogs.fileRequests()[0].filter, QStringLiteral("Xml Files (.xml)|.xml"));
    EXPECT_EQ(leArquivo(destino), nfeProcessada());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].first, QStringLiteral("Documento eletrônico salvo na pasta selecionada..."));
}

TEST_P(ImportadoEdocDb, WithoutAStoredCopyTheExportWritesTheRedLine)
{
    // No copy is inserted, so the lookup by key finds nothing. The user must then get the red line
    // without first being asked for a file name.
    ui::ScopedScriptedDialogs dialogs;
    impressao().tratarDocumentoImportado(QStringLiteral("Exportar"), documento("NFE", kChaveNFe), false);
    EXPECT_TRUE(dialogs.fileRequests().empty());
    EXPECT_EQ(linhasVermelhas(), QStringList{QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz...")});
}

TEST_P(ImportadoEdocDb, AClosedInboundNFePrintsItsDanfeAndAnOpenOneNothing)
{
    copia(kChaveNFe, nfeProcessada());
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    // The XML is stored in both calls and only the situation differs, so it is the open inbound
    // invoice alone that holds the document back.
    impressao().tratarDocumentoImportado(QStringLiteral("Imprimir"), documento("NFE", kChaveNFe, "Aberta"), false);
    EXPECT_TRUE(desktop.opened.empty());
    impressao().tratarDocumentoImportado(QStringLiteral("Imprimir"), documento("NFE", kChaveNFe), false);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(QFileInfo(desktop.opened[0].toLocalFile()).fileName().startsWith(QStringLiteral("Danfe")));
    ASSERT_EQ(registro().envios(Operacao::Danfe).size(), 1u);
    // The DANFE of an inbound invoice uses the component's default model.
    EXPECT_EQ(registro().envios(Operacao::Danfe)[0].modelo, edoc::caminhoRtmPadrao(*form().spdNFe));
}

TEST_P(ImportadoEdocDb, ACTeGetsItsDacteWithTheXmlStoredOnTheCTe)
{
    // The CT-e row starts without its XML. The key links it to the imported copy, from which
    // ARQUIVO_CTE is expected to be filled.
    exec("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, CHAVE_ACESSO) VALUES (77, 1, '" + kChaveCTe + "')");
    copia(kChaveCTe, cteProcessado());
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    // A DANFE model is set on purpose, before impressao() picks it up, to prove that it is not
    // used for the DACTE.
    form().Caminho_RTM = QStringLiteral("/modelos/Danfe/retrato.rtm");
    impressao().tratarDocumentoImportado(QStringLiteral("Visualizar"), documento("cte", kChaveCTe), false);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(QFileInfo(desktop.opened[0].toLocalFile()).fileName().startsWith(QStringLiteral("Dactes")));
    ASSERT_EQ(registro().envios(Operacao::Dacte).size(), 1u);
    EXPECT_TRUE(registro().envios(Operacao::Dacte)[0].modelo.endsWith(QStringLiteral("Dacte/retrato.rtm")))
        << "the DACTE's own model, not the form's DANFE model";
    db::Query q(db());
    q.sql() << "SELECT ARQUIVO_CTE FROM KAVRO_FIS.CTE WHERE ID_CTE = 77";
    q.open();
    // Printing also stores the imported XML on the CT-e row with the same key, unchanged.
    EXPECT_EQ(q.field(0).asString(), cteProcessado());
}

// --- Pre-printed forms

class FormularioEdocDb : public ImpressaoEdocDb {
protected:
    void SetUp() override
    {
        ImpressaoEdocDb::SetUp();
        if (IsSkipped())
            return;
        // The company is switched to work without NF-e, the situation in which invoices go on
        // pre-printed paper.
        exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1");
        exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (77, 'FACTURA CONTADO', NULL)");
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL) VALUES (5, 'VENDA', 77)");
        // Category 6 deliberately has no layout, while category 5 points to layout 77; the pair
        // covers the printing and the refusing branch.
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (6, 'BONIFICACAO')");
    }
    // A typed invoice of a category, through its outbound invoice.
    void nota(int id, int numero, int categoria, const char* situacao = "D")
    {
        // Stored without XML, since a pre-printed invoice has none. The outbound invoice below
        // takes the same id, because arg(id) fills both %1 marks, and it carries the category.
        nfe(id, numero, situacao, 1, false);
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_CATEGORIA_PEDIDO)"
                            " VALUES (%1, 1, %1, %2)").arg(id).arg(categoria));
    }
    // Reads the situation afresh from the database, so the tests see what the run actually stored:
    // "D" before printing, "A" after.
    QString situacao(int id)
    {
        db::Query q(db());
        q.sql() << "SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id";
        q.paramByName("id").setAsInteger(id);
        q.open();
        return q.field(0).asString();
    }
};

// Stands in for the layout printer and records layout, invoice and printer instead of printing. It
// keeps a reference, because the factory creates and destroys the object while the vector stays
// with the test.
class LayoutGravado : public printing::IImpressaoLayoutNota {
public:
    explicit LayoutGravado(std::vector<std::tuple<QString, double, QString>>& g) : g_(g) {}
    bool Visualiza(const QString&, double) override { return true; }
    bool Imprime(const QString& layout, double nota) override
    {
        // The printer is read at the moment of printing, which proves that the user's printer was
        // already selected when the layout went out.
        g_.emplace_back(layout, nota, report::CurrentPrinter::printerName());
        // Reports success; the tests then expect the printed invoice to change from "D" to "A".
        return true;
    }
    bool GravaPdf(const QString&, double, const QString&) override { return true; }

private:
    std::vector<std::tuple<QString, double, QString>>& g_;
};

// Records the paper sizes requested for the printer, so a test can check both the size and how
// many times it was set. The vector is the test's and must outlive this object.
class PapelGravado : public printing::ILayoutNotaFiscal {
public:
    explicit PapelGravado(std::vector<std::tuple<QString, int, int>>& g) : g_(g) {}
    void SetCustomForm(const QString& nome, int x, int y) override { g_.emplace_back(nome, x, y); }
    void SetFormToPrinter(const QString&) override {}

private:
    std::vector<std::tuple<QString, int, int>>& g_;
};

TEST_P(FormularioEdocDb, TheChecksRefuseFiftyOneInvoicesAndAnyNotTyped)
{
    // Creates ids 1001 to 1051, one more than the limit of 50, so both sides of the limit can be
    // tested.
    for (int i = 1; i <= 51; ++i)
        nfe(1000 + i, 2000 + i, "D", 1, false);
    nfe(1100, 2100, "A", 1, false);
    QVariantList cinquenta, cinquentaEUm, comImpressa;
    // The first 50 ids go to the accepted list and only 1051 to the other; the line after the loop
    // puts the 50 in front of it, giving 51.
    for (int i = 1; i <= 51; ++i)
        (i <= 50 ? cinquenta : cinquentaEUm) << (1000 + i);
    cinquentaEUm = cinquenta + cinquentaEUm;
    // The authorised invoice sits between two typed ones, so a check that looked only at the first
    // or the last row would miss it.
    comImpressa = {1001, 1100, 1002};
    struct Caso {
        QVariantList ids;
        bool aceita;
        const char* aviso;
    };
    const Caso casos[] = {
        {cinquenta, true, ""},
        {cinquentaEUm, false, "Atenção! Envio não permitido, selecione no máximo 50 Notas"},
        {comImpressa, false, "Atenção! Somente é permitido imprimir Notas em Digitação!"},
        {{}, false, "Atenção! Selecione uma nota para prosseguir! "},
    };
    for (const Caso& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao(c.ids);
        EXPECT_EQ(edoc::verificaSelecaoImpressao(*s), c.aceita) << c.aviso;
        // An empty text means that no dialog at all may appear, as in the accepted case with
        // exactly 50 invoices.
        EXPECT_EQ(dialogs.texts(), *c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList{});
    }
}

TEST_P(FormularioEdocDb, EachInvoicePrintsItsCategorysLayoutOnTheUsersPrinterUntilACategoryHasNone)
{
    // Two invoices of the category with a layout come before one of the category without, so the
    // run prints two and stops at the third.
    nota(11, 301, 5);
    nota(12, 305, 5);
    nota(13, 302, 6);
    // The default printer differs from the user's, so a run that ignored the user's choice would
    // be recorded on "Laser".
    ScopedPrinters impressoras({QStringLiteral("Laser"), QStringLiteral("Matricial")}, QStringLiteral("Laser"));
    std::vector<std::tuple<QString, double, QString>> impressos;
    std::vector<std::tuple<QString, int, int>> papeis;
    framework::ScopedFormFactory<printing::IImpressaoLayoutNota> layout(
        [&](QWidget*) { return std::make_unique<LayoutGravado>(impressos); });
    framework::ScopedFormFactory<printing::ILayoutNotaFiscal> papel([&](QWidget*) { return std::make_unique<PapelGravado>(papeis); });
    std::vector<double> esperados;
    edoc::ImpressaoFormularioEdoc manager;
    // The blanks around the name are intended: the print must still be recorded on "Matricial", so
    // the name has to be trimmed before the printer is looked up.
    manager.impressoraUsuario = QStringLiteral(" Matricial ");
    // Takes the place of the dialog that asks for the number on the paper, and keeps each number
    // the run expects.
    manager.confirmaNumero = [&](double n) {
        esperados.push_back(n);
        return true;
    };
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({11, 12, 13});
    // The third invoice ends the run with Abort, but the first two are already on paper and must
    // keep their new situation; nothing is rolled back for them.
    EXPECT_THROW(edoc::imprimirNotasFormulario(*s, manager), Abort);
    EXPECT_EQ(esperados, std::vector<double>{301}) << "one confirmation, with the first invoice's number";
    // The custom paper is set once for the run and not once per invoice.
    ASSERT_EQ(papeis.size(), 1u);
    EXPECT_EQ(papeis[0], std::make_tuple(QStringLiteral("Custom"), 18, 18));
    ASSERT_EQ(impressos.size(), 2u);
    // The layout receives the invoice's id (11), not its printed number (301).
    EXPECT_EQ(impressos[0], std::make_tuple(QStringLiteral("FACTURA CONTADO"), 11.0, QStringLiteral("Matricial")));
    EXPECT_EQ(std::get<1>(impressos[1]), 12.0);
    EXPECT_EQ(situacao(11), "A");
    EXPECT_EQ(situacao(12), "A");
    EXPECT_EQ(situacao(13), "D");
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Layout não cadastrado na Categoria BONIFICACAO! Por favor, verifique!")});
}

TEST_P(FormularioEdocDb, AnUnconfirmedNumberPrintsNothing)
{
    nota(11, 301, 5);
    std::vector<std::tuple<QString, double, QString>> impressos;
    std::vector<std::tuple<QString, int, int>> papeis;
    framework::ScopedFormFactory<printing::IImpressaoLayoutNota> layout(
        [&](QWidget*) { return std::make_unique<LayoutGravado>(impressos); });
    framework::ScopedFormFactory<printing::ILayoutNotaFiscal> papel([&](QWidget*) { return std::make_unique<PapelGravado>(papeis); });
    edoc::ImpressaoFormularioEdoc manager;
    // A refused number is a quiet end: no exception, nothing printed, and the invoice stays typed
    // so that it can be printed later.
    manager.confirmaNumero = [](double) { return false; };
    auto s = selecao({11});
    edoc::imprimirNotasFormulario(*s, manager);
    EXPECT_TRUE(impressos.empty());
    EXPECT_EQ(situacao(11), "D");
}

TEST_P(FormularioEdocDb, TheFormsDialogAcceptsOnlyTheFirstInvoicesNumberAndThePreferenceRowsPrinterPrints)
{
    // The first invoice has the higher number, so the dialog must expect 301 from the first row
    // and not simply the lowest number of the selection.
    nota(11, 301, 5);
    nota(12, 299, 5);
    // the user (no employee row: entity 0) prints on the dot-matrix printer of the preference row
    exec("INSERT INTO KAVRO.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)"
         " VALUES (1, 1, 'Matricial', 0)");
    ScopedPrinters impressoras({QStringLiteral("Laser"), QStringLiteral("Matricial")}, QStringLiteral("Laser"));
    // The current printer is global to the process; it is reset here and again at the end so that
    // no choice passes between this test and its neighbours.
    report::CurrentPrinter::reset();
    // Has to come after the insert, because this is the step that loads the preference row and its
    // printer into the form.
    form().abrirPreferenciasUsuario();
    std::vector<std::tuple<QString, double, QString>> impressos;
    std::vector<std::tuple<QString, int, int>> papeis;
    framework::ScopedFormFactory<printing::IImpressaoLayoutNota> layout(
        [&](QWidget*) { return std::make_unique<LayoutGravado>(impressos); });
    framework::ScopedFormFactory<printing::ILayoutNotaFiscal> papel([&](QWidget*) { return std::make_unique<PapelGravado>(papeis); });
    ui::ScopedScriptedDialogs dialogs;
    int dialogosAbertos = 0;
    // Plays the user inside the open dialog. 299 belongs to the selection but is not the expected
    // number, so it brings the warning and leaves the dialog open; 301 is then accepted, and
    // result() returns what the dialog closed with.
    dialogs.answerDialog<edoc::TF_eDocValidaNumeroNota>([&](edoc::TF_eDocValidaNumeroNota& d) {
        ++dialogosAbertos;
        d.Edit1->setText(QStringLiteral("299"));   // the other invoice's number
        d.SpeedButton2->click();
        d.Edit1->setText(QStringLiteral("301"));
        d.SpeedButton2->click();
        return d.result();
    });
    auto s = selecao({11, 12});
    form().imprimirNotasFormulario(*s);
    // Two invoices, but the number is confirmed only once, with the first of them.
    EXPECT_EQ(dialogosAbertos, 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QStringLiteral("O Número de Documento informado (299)")));
    ASSERT_EQ(impressos.size(), 2u);
    EXPECT_EQ(std::get<2>(impressos[0]), QStringLiteral("Matricial"));
    EXPECT_EQ(std::get<2>(impressos[1]), QStringLiteral("Matricial"));
    EXPECT_EQ(situacao(12), "A");
    report::CurrentPrinter::reset();
}

TEST_P(FormularioEdocDb, TheInvoiceQueriesCarryTheCategorysLayoutAndTheVatBases)
{
    nota(11, 301, 5);
    exec("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, QUANTIDADE, TOTAL_ITEM, VALOR_GRAVADO_10)"
         " VALUES (1, 11, 1, 'Costilla', 3, 300, 300)");
    const auto nf = edoc::consultaNotaFiscalFormulario();
    // The layout engine's query is run directly, bound by invoice id, to check the columns a
    // stored layout relies on.
    db::Query q(db());
    q.sql() << nf.sql;
    q.paramByName("ID_NOTA_FISCAL").setAsInteger(11);
    q.open();
    EXPECT_EQ(q.fieldByName("ID_LAYOUT_NOTA_FISCAL").asInteger(), 77);
    EXPECT_EQ(q.fieldByName("DESC_CATEGORIA").asString(), "VENDA");
    EXPECT_EQ(q.fieldByName("NUMERO_NOTA").asInteger(), 301);
    db::Query i(db());
    i.sql() << edoc::consultaItemNotaFormulario().sql;
    i.paramByName("ID_NOTA_FISCAL").setAsInteger(11);
    i.open();
    EXPECT_EQ(i.fieldByName("VALOR_GRAVADO_10").asFloat(), 300.0);
    // The item was inserted with only its 10% base, so the exempt base must come out as zero.
    EXPECT_EQ(i.fieldByName("VALOR_EXENTO").asFloat(), 0.0);
}

TEST_P(FormularioEdocDb, AfterACancellationRunFormularioIsOffOutsideTheLoadListAndIntegralOn)
{
    nota(11, 301, 5, "A");
    // The cancellation buttons act on the visible tab, so the tab is selected and its query opened
    // by hand on the one invoice.
    form().PageControl1->setCurrentWidget(form().TabSheetNFe);
    form().Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(11);
    form().Q_NFe->open();
    int imprime = -1;
    // Replaces the cancellation itself and records which button started it: 1 for the form road, 0
    // for the integral one. The check inside shows that the buttons are off while the run lasts.
    form().gerenciaCancelamentoImpressao = [&](db::Query&, int p) {
        imprime = p;
        EXPECT_FALSE(form().BtnCancelaIntegral->isEnabled());
        return false;
    };
    ui::ScopedScriptedDialogs dialogs;
    // Both runs ask the same question, so a default answer is used instead of one scripted reply.
    dialogs.setDefaultAnswer(ui::Button::Yes);
    form().BtnCancelaFormulario->click();
    EXPECT_EQ(imprime, 1);
    EXPECT_TRUE(form().BtnCancelaIntegral->isEnabled());
    // After the run the two buttons differ: integral is enabled again, but the form button stays
    // off.
    EXPECT_FALSE(form().BtnCancelaFormulario->isEnabled());
    // The handler is called directly, which runs the same path without going through the button's
    // click.
    form().BtnCancelaIntegralClick();
    EXPECT_EQ(imprime, 0);
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"),
                                            QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?")}));
}

TEST_P(FormularioEdocDb, ReleasingRetainedIcmsStGivesTheRestToTheOtherInvoicesFirstRow)
{
    struct Caso {
        const char* nome;
        double entrada;          // the inbound item's quantity
        // -1 is a mark, not a quantity: no second row is inserted, and then the expected value of
        // -1 means that no row must be found.
        double usadasOutras;     // units the other outbound invoice used (-1: no other invoice)
        double esperado;         // available units of the other invoice's row afterwards
    };
    // Available is the inbound quantity less what the other invoice used, never below zero: 100 -
    // 30 = 70, and 100 - 120 gives 0. The 20 units of the released invoice are not deducted, since
    // releasing them is the point.
    const Caso casos[] = {
        {"used by another", 100, 30, 70},
        {"no other invoice", 100, -1, -1},
        {"more than the inbound", 100, 120, 0},
    };
    int n = 0;
    for (const Caso& c : casos) {
        // Gives each case its own ids, so rows of one case cannot enter the sums of another: in
        // the first case inbound 501, material 71, released invoice 601 and other invoice 701.
        ++n;
        const int entrada = 500 + n, material = 70 + n;
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE)"
                            " VALUES (%1, %2, %3, %4)").arg(900 + n).arg(entrada).arg(material).arg(c.entrada));
        // The released invoice's row gets id 10 * n and the other invoice's 10 * n + 1, so
        // ordering by id always puts the released one first.
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_MATERIAL, UNIDADES_UTILIZADAS, UNIDADES_DISPONIVEIS) VALUES (%1, %2, %3, %4, 20, 0)")
                 .arg(10 * n).arg(600 + n).arg(entrada).arg(material));
        if (c.usadasOutras >= 0)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA,"
                                " CODIGO_MATERIAL, UNIDADES_UTILIZADAS, UNIDADES_DISPONIVEIS) VALUES (%1, %2, %3, %4, %5, 0)")
                     .arg(10 * n + 1).arg(700 + n).arg(entrada).arg(material).arg(c.usadasOutras));
        // The parameter is the outbound invoice's id as text; the inbound invoice and the material
        // have to be found from its rows.
        form().liberarIcmsStRetido(QString::number(600 + n));
        db::Query q(db());
        q.sql() << "SELECT ID_CONTROLE_ICMSST_RETIDO, UNIDADES_DISPONIVEIS FROM KAVRO_VEN.CONTROLE_ICMSST_RETIDO"
                   " WHERE SEQUENCIAL_NOTA_ENTRADA = :entrada ORDER BY ID_CONTROLE_ICMSST_RETIDO";
        q.paramByName("entrada").setAsInteger(entrada);
        q.open();
        // The freed units are not written on the released invoice's own row, which stays at zero.
        EXPECT_EQ(q.fieldByName("UNIDADES_DISPONIVEIS").asFloat(), 0.0) << c.nome << ": the released invoice's own row";
        q.next();
        if (c.esperado >= 0)
            EXPECT_EQ(q.fieldByName("UNIDADES_DISPONIVEIS").asFloat(), c.esperado) << c.nome;
        else
            EXPECT_TRUE(q.eof()) << c.nome;
    }
}

// A TEST_P body runs only once its suite is instantiated, and a derived fixture does not take this
// over from its base, so a new fixture class needs its own line here.
KAVRO_DB_TEST_SUITE(ImpressaoEdocDb);
KAVRO_DB_TEST_SUITE(ExportacaoEdocDb);
KAVRO_DB_TEST_SUITE(ImportadoEdocDb);
KAVRO_DB_TEST_SUITE(FormularioEdocDb);

} // namespace
} // namespace kavro::test
