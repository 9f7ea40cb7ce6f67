// "Imprime" and "Preview" of the service manager through the face: the printer road with the e-doc
// printer, the PDF road merged and printed, an address on another host refused, the taxable-unit flag,
// and the imported inbound NF-e viewed and printed by the service.
#include "DocumentosServicoTeste.h"
#include "EdocTestSupport.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/rotas/servico/ImpressaoServicoEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Desktop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Drives the print, preview and export buttons of the NF-e tab against the fake service face_,
// then reads back the requests it recorded, the dialog texts, and the files the recording desktop
// printed or opened. Each test calls nfeAutorizada before naAbaNFe and uses note numbers of its
// own. The helpers prepare the printer choice and item rows and pick print requests out of the
// traffic in face_.
class ImpressaoServicoDb : public DocumentosServicoDb {
protected:
    // Leaves exactly two entries in the combo however often it is called, because clear() runs
    // before addItems(). The index is set last, since clear() drops the current selection. Index 0
    // is the placeholder entry and index 1 a real printer name.
    void impressoras(TF_eDoc& f, int indice)
    {
        f.CheckUtilizaImpressaoEdoc->setChecked(true);
        f.ComboBoxImpressoras->clear();
        f.ComboBoxImpressoras->addItems({QStringLiteral("Impressora Padrão eDoc"), QStringLiteral("HP Fiscal 2º andar")});
        f.ComboBoxImpressoras->setCurrentIndex(indice);
    }
    void item(int idItem, int id, const char* medida, const char* tributavel)
    {
        // The two units go into one arg() call, so they are replaced in a single pass. The
        // temporary byte array behind constData() lives until exec returns.
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL)"
                            " VALUES (%1, %2, 1, '%3', '%4')")
                 .arg(idItem)
                 .arg(id)
                 .arg(QLatin1String(medida), QLatin1String(tributavel))
                 .toUtf8()
                 .constData());
    }
    // Returns copies of the print requests in the order face_ recorded them, so back() is the
    // latest one and later traffic does not disturb a list already taken.
    std::vector<PedidoHttp> imprime() const
    {
        std::vector<PedidoHttp> r;
        for (const PedidoHttp& p : face_.impressoes())
            if (p.caminho == QLatin1String("/ManagerAPIWeb/nfe/imprime"))
                r.push_back(p);
        return r;
    }
};

TEST_P(ImpressaoServicoDb, ThePrinterRoadNamesTheEdocPrinterButNotTheFirstEntry)
{
    nfeAutorizada(9611);
    struct Caso {
        int indice;
        QString impressora;
    };
    // Index 0 must send an empty printer name, not the text of the first entry; index 1 must send
    // its text unchanged.
    for (const Caso& c : {Caso{0, QString()}, Caso{1, QStringLiteral("HP Fiscal 2º andar")}}) {
        TF_eDoc& f = naAbaNFe(9611);
        impressoras(f, c.indice);
        // face_ keeps the requests of the earlier pass, so the count is compared with the one
        // taken before the click: 0 to 1 in the first pass, 1 to 2 in the second.
        const size_t antes = imprime().size();
        ui::ScopedScriptedDialogs dialogs;
        f.btnImprime->click();
        const auto pedidos = imprime();
        ASSERT_EQ(pedidos.size(), antes + 1);
        const PedidoHttp& p = pedidos.back();
        EXPECT_EQ(p.consulta.value("ChaveNota"), chaveDe(9611));
        // Presence is checked apart from the value: with index 0 the parameter must still be sent,
        // only empty.
        EXPECT_TRUE(p.consulta.contains("Impressora"));
        EXPECT_EQ(p.consulta.value("Impressora"), c.impressora);
        EXPECT_EQ(p.consulta.value("ModoImpressao"), "Impressora");
        EXPECT_EQ(p.consulta.value("quantidade"), "1");
        EXPECT_EQ(p.consulta.value("Url"), "0");
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documentos impressos na impressora padrão!")});
    }
    // One "0" per pass of the loop shows that the flag is sent again for each print and not just
    // once for the tab.
    EXPECT_EQ(face_.unidadesTributadas(), (QStringList{"0", "0"})) << "the switch before each print";
}

TEST_P(ImpressaoServicoDb, ThePdfRoadDownloadsFromTheServiceMergesAndPrintsAndRefusesAnotherHost)
{
    nfeAutorizada(9612);
    // This parameter alone moves the same button from the printer road to the PDF road; the combo
    // is not set up here.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_DOCUMENTO_PDF = 1");
    TF_eDoc& f = naAbaNFe(9612);
    {
        // The inner scope ends these two recorders before the second half creates its own, so the
        // later emptiness checks see only the second click.
        ui::ScopedScriptedDialogs dialogs;
        ui::ScopedRecordingDesktop desktop;
        f.btnImprime->click();
        ASSERT_EQ(desktop.printed.size(), 1);
        EXPECT_TRUE(QFileInfo(desktop.printed[0]).fileName().startsWith(QStringLiteral("Danfe")));
        EXPECT_EQ(face_.downloadsPdf(), 1);
        ASSERT_EQ(imprime().size(), 1u);
        EXPECT_EQ(imprime()[0].consulta.value("url"), "1");
        EXPECT_EQ(imprime()[0].consulta.value("ModoImpressao"), "PDF");
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documentos impressos na impressora padrão!")});
    }
    // Keeps the port of face_ and changes only the host, so the refusal can come from nothing but
    // the host comparison.
    face_.respondeImpressaoNFe(chaveDe(9612), QStringLiteral("http://127.0.0.2:%1/ManagerAPIWeb/pdf?chave=x").arg(face_.porta()));
    f.limparLog();
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    f.btnImprime->click();
    EXPECT_TRUE(desktop.printed.isEmpty());
    // The counter runs for the whole test: 1 is the download of the first half, and a fetch from
    // the other host would make it 2.
    EXPECT_EQ(face_.downloadsPdf(), 1) << "nothing fetched from another host";
    EXPECT_EQ(linhas(Qt::red).size(), 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << "no result message after a failure";
}

TEST_P(ImpressaoServicoDb, PreviewOpensTheServicesPdfs)
{
    nfeAutorizada(9613);
    TF_eDoc& f = naAbaNFe(9613);
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    // Preview takes the same download as the PDF road but hands the file to the desktop to open,
    // and it too sends the taxable-unit flag first.
    f.btnPreview->click();
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(QFileInfo(desktop.opened[0].toLocalFile()).fileName().startsWith(QStringLiteral("Danfe")));
    EXPECT_EQ(face_.downloadsPdf(), 1);
    EXPECT_EQ(face_.unidadesTributadas(), QStringList{"0"});
}

TEST_P(ImpressaoServicoDb, TheTaxableUnitFlag)
{
    nfeAutorizada(9614);
    nfeAutorizada(9615);
    item(96141, 9614, "CX", "CX");
    item(96151, 9615, "CX", "KG");
    struct Caso {
        const char* nome;
        QVariantList notas;
        const char* instalacao;
        const char* flag;
    };
    // Note 9614 has CX in both units, giving "0". Adding 9615, with CX against KG, turns the whole
    // selection to "1", so one differing item is enough. The last case has equal units again and
    // gets "1" from the installation name alone.
    for (const Caso& c : {Caso{"units equal", {9614}, "FRIGO", "0"}, Caso{"units differ", {9614, 9615}, "FRIGO", "1"},
                          Caso{"PARDELIO", {9614}, "Pardelio", "1"}}) {
        exec("DELETE FROM KAVRO.PARAMETERS");
        exec(QStringLiteral("INSERT INTO KAVRO.PARAMETERS (NAME) VALUES ('%1')").arg(QLatin1String(c.instalacao)).toUtf8().constData());
        // List 1 outlives each case. Without this, 9615 would remain from the second case and the
        // third would give "1" for the wrong reason.
        core::limpaClausulaIn(1);
        for (const QVariant& id : c.notas)
            core::insereClausulaIn(1, id);
        EXPECT_EQ(edoc::unidadeTributadaImpressao(), QLatin1String(c.flag)) << c.nome;
    }
    TF_eDoc& f = naAbaNFe(9615);
    // When the service answers the switch with an exception, the form must raise Error and not
    // carry on silently.
    face_.excecaoUnidadeTributada(true);
    EXPECT_THROW(f.configurarImpressaoUnidadeTributada(), Error);
}

TEST_P(ImpressaoServicoDb, AnImportedNFeIsViewedAndPrintedByTheServiceAndAnExceptionAborts)
{
    nfeAutorizada(9616);
    TF_eDoc& f = naAbaNFe(9616);
    impressoras(f, 1);
    edoc::DocumentoImportadoEdoc d;
    d.especie = QStringLiteral("NFE");
    d.chave = chaveDe(9616);
    d.nota_entrada = QStringLiteral("555");
    d.situacao = QStringLiteral("Aberta");
    std::vector<std::pair<QString, QColor>> log;
    // Captures log by reference, so the clear() further down also empties what later calls append
    // to.
    const auto registra = [&](const QString& t, const QColor& c) { log.push_back({t, c}); };
    const auto baixa = [&](const QString& e, const QString& a) { return f.baixarArquivoEdoc(e, a); };
    {
        ui::ScopedScriptedDialogs dialogs;
        ui::ScopedRecordingDesktop desktop;
        edoc::tratarDocumentoImportadoServico(QStringLiteral("Visualizar"), d, f.servico, f.impressoraEdoc(), baixa, registra);
        ASSERT_EQ(desktop.opened.size(), 1u);
        EXPECT_TRUE(QFileInfo(desktop.opened[0].toLocalFile()).fileName().startsWith(QStringLiteral("Danfe")));
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[1].first, QStringLiteral("Realizando download da NF-e 555 ..."));
        // The message is compared letter by letter, including its spelling, so changing the
        // program's text means changing this line.
        EXPECT_EQ(log[2], std::make_pair(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), QColor(Qt::darkGreen)));
    }
    {
        ui::ScopedScriptedDialogs dialogs;
        edoc::tratarDocumentoImportadoServico(QStringLiteral("Imprimir"), d, f.servico, f.impressoraEdoc(), baixa, registra);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Documento impresso na impressora padrão!")});
        // The printer name comes from f.impressoraEdoc(), which follows index 1 chosen above.
        EXPECT_EQ(imprime().back().consulta.value("Impressora"), QStringLiteral("HP Fiscal 2º andar"));
    }
    log.clear();
    const QString excecao = face_.excecao(QStringLiteral("EspdManNFeHandleNotFoundException"), QStringLiteral("Documento não encontrado"));
    // The exception text is returned in place of the print reply for this key. The call must then
    // raise Abort, open nothing and leave that whole text as the last red line.
    face_.respondeImpressaoNFe(chaveDe(9616), excecao);
    ui::ScopedScriptedDialogs dialogs;
    ui::ScopedRecordingDesktop desktop;
    EXPECT_THROW(edoc::tratarDocumentoImportadoServico(QStringLiteral("Visualizar"), d, f.servico, f.impressoraEdoc(), baixa, registra), Abort);
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(log.back(), std::make_pair(excecao, QColor(Qt::red)));
}

TEST_P(ImpressaoServicoDb, ExportaXmlWritesTheServicesStoredXmlAndAFailureShowsItsBox)
{
    nfeAutorizada(9617);
    QTemporaryDir pasta;
    TF_eDoc& f = naAbaNFe(9617);
    {
        ui::ScopedScriptedDialogs dialogs;
        // Answers are queued before the click because the handler runs inside click() and asks for
        // them there: first the confirmation, then the folder.
        dialogs.answer(ui::Button::Yes);
        dialogs.answerFile(pasta.path());
        f.btnExportaXML->click();
        EXPECT_EQ(leArquivo(pasta.filePath(chaveDe(9617) + ".xml")), face_.nfe(chaveDe(9617))->xml);
        EXPECT_EQ(linhas(Qt::darkGreen).value(0), QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path());
    }
    // the service no longer knows the key: the box, the buttons on, the red line
    face_.alteraNFe(chaveDe(9617), [](FakeEdocServiceNFe::NFe& n) { n.descartada = true; });
    // Empties the log so that the red line checked below can come only from the second click.
    f.limparLog();
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    dialogs.answerFile(pasta.path());
    f.btnExportaXML->click();
    // Two texts are expected, and the problem box is the second. The assertion also guards the
    // index 1 used next.
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].startsWith(QStringLiteral("Problemas ao exportar XML!\r"))) << dialogs.texts()[1].toStdString();
    EXPECT_TRUE(linhas(Qt::red).join(" ").contains(QStringLiteral("Problemas ao exportar XML!")));
    EXPECT_TRUE(f.btnExportaXML->isEnabled());
}

// Instantiates the TEST_P cases above; without it none of them would run.
KAVRO_DB_TEST_SUITE(ImpressaoServicoDb);

} // namespace
} // namespace kavro::test
