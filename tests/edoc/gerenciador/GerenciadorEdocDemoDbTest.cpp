// The native manager over the demo database: the demo company's authorised NF-e opens with its data,
// its cattle order and its load list list their NF-e. With KAVRO_SCREENSHOT_DIR set the manager on the
// demo NF-e is saved there as "gerenciador-edoc-nativo.png" (run under Xvfb for a real picture). The
// demo NF-e in typing is sent through the simulator; the demo EPEC one is listed.
#include "framework/report/PrintTestSupport.h"
#include "GerenciadorEdocDemoFixture.h"
#include "EdocTestSupport.h"
#include "platform/report/Renderer.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "GerenciadorNativoTeste.h"
#include "ScopedSettings.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "expedicao/ArquivoExpedicaoEdoc.h"
#include "dbpackages/PKG_NOTA_FISCAL.h"
#include "edoc/gerenciador/dialogos/RegrasDialogoCancelamento.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/papeis/CartaFreteEdoc.h"
#include "edoc/papeis/FormularioPreImpressoEdoc.h"
#include "edoc/rotas/componente/CancelamentoCTe.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/rotas/componente/CancelamentoNFeComponente.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "framework/widgets/FormFactory.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/ImpressaoLayoutNota.h"
#include "edoc/motor/ContingenciaEPEC.h"
#include "edoc/motor/DocumentoMDFe.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "FakeEdocService.h"
#include "FakeEdocServiceMDFe.h"
#include "FakeEdocServiceNFe.h"
#include "edoc/rotas/servico/EnvioMDFeServico.h"
#include "edoc/rotas/servico/RotaNFeServico.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Clock.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "TestDatabase.h"
#include "SimuladorEscolhido.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTextEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Runs the edoc managers, and the send, cancel and print routines beneath them, against the demo
// rows of the database, checking screen text, stored rows and outgoing documents. A test that
// opens a form scripts a dialog answer first, fills an In-clause list when the entry takes its
// documents from there, calls the entry, and then asserts on variables that the answer's lambda
// filled. Sends and cancellations end at the simulator's registry or at a fake service face. The
// In-clause lists, installed factories, workstation pause and simulator registry are shared beyond
// one call, so they must be set before the step that reads them.
class GerenciadorEdocDemoDb : public GerenciadorEdocDemoFixture {
protected:
    // The tannery's service connection on the face (its CNPJ, a test password).
    static edoc::ConexaoServicoEdoc conexaoCurtume(FakeEdocService& face)
    {
        // The four values registered here are repeated in the connection below, so change both
        // places together. The port is asked from the running face instead of being a constant, so
        // the face must outlive the use of the returned connection.
        face.defineCredenciais(QStringLiteral("44555666000181"), QStringLiteral("CURTUME"), QStringLiteral("demo"), QStringLiteral("Teste#6"));
        edoc::ConexaoServicoEdoc conexao;
        // The values go by position, with the port turned into text. The CNPJ comes first in the
        // face's registration but last here.
        conexao.configura({QStringLiteral("http://127.0.0.1"), QString::number(face.porta()), QStringLiteral("CURTUME"), QStringLiteral("demo"),
                           QStringLiteral("Teste#6"), QStringLiteral("|"), QStringLiteral("44555666000181")});
        return conexao;
    }
    // "ID_CTE=IMPRESSA" of the CT-e selection over `ids` (key 1).
    QStringList cartasImpressas(const QVariantList& ids)
    {
        // Clearing first keeps ids left under key 1 by an earlier selection out of this one. The
        // new ids stay under the key when the helper returns, so a later reader of key 1 has to
        // clear it again.
        core::limpaClausulaIn(1);
        for (const QVariant& id : ids)
            core::insereClausulaIn(1, id.toDouble());
        db::Query selecao(db());
        // No parameter is bound to this SQL: the ids reach it only through the list filled above,
        // so the list must be complete before the query opens.
        selecao.sql() = edoc::sqlCTeSelecionado();
        selecao.open();
        QStringList impressas;
        // Each row becomes one "id=flag" text, so letter 9101 with flag 0 gives "9101=0". The rows
        // keep the query's order and the callers compare whole lists, so a different ordering in
        // the SQL fails them too.
        for (; !selecao.eof(); selecao.next())
            impressas << selecao.fieldByName(QStringLiteral("ID_CTE")).asString() + QLatin1Char('=')
                             + selecao.fieldByName(QStringLiteral("IMPRESSA")).asString();
        return impressas;
    }
};

// The label texts are copied out inside the scripted answer, while the form is open, and compared
// after the entry returns. The returned TNFe is checked beside them because screen and result word
// the situation differently.
TEST_P(GerenciadorEdocDemoDb, TheDemoCompanysAuthorisedNFeOpensWithItsData)
{
    // A zero id means that the demo invoice was not found; the test stops here instead of opening
    // the manager on no document.
    ASSERT_NE(idNFe(50102), 0);
    ui::ScopedScriptedDialogs dialogs;
    QString chave, situacao, valor;
    // The answer has to be registered before the entry is called, because the dialog opens and
    // closes inside that call. It writes to the test's variables by reference.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        chave = f.DBText4->text();
        // These labels are reached by object name, and findChild gives null for a name the form
        // does not have, so renaming one in the form means renaming it here.
        situacao = f.findChild<QLabel*>(QStringLiteral("DBTextSituacao"))->text();
        valor = f.findChild<QLabel*>(QStringLiteral("DBTextValor"))->text();
        const QString pasta = qEnvironmentVariable("KAVRO_SCREENSHOT_DIR");
        // The two log lines are there only to fill the picture. Without the variable the form
        // keeps the state in which the manager opened it, and the assertions below do not depend
        // on this block.
        if (!pasta.isEmpty()) {
            f.exibirLog(QStringLiteral("Consultando Status do Serviço..."), Qt::black);
            f.exibirLog(QStringLiteral("NF-e 50102 autorizada: protocolo 135260000501020"), Qt::darkGreen);
            // Layout and paint work may still be queued at this point; running the events first
            // lets the grabbed image show the new log lines.
            QCoreApplication::processEvents();
            f.grab().save(QDir(pasta).filePath(QStringLiteral("gerenciador-edoc-nativo.png")));
        }
        // This number is the dialog's answer, and 0 equals QDialog::Rejected, so the form is left
        // without being accepted.
        return 0;
    });
    auto g = nativo();
    const edoc::TNFe r = g->gerenciarNFe(idNFe(50102));
    EXPECT_EQ(chave, QStringLiteral("35261211222333000181550010000501021000501020"));
    // the tab reads the situation in capitals, as the workspace's list; the result keeps the database's text
    EXPECT_EQ(situacao, QStringLiteral("AUTORIZADA"));
    EXPECT_EQ(r.descricao_situacao, QStringLiteral("Autorizada"));
    EXPECT_EQ(valor, QStringLiteral("125.300,00"));
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    // An empty list proves that opening the document raised no message; if one appears, its text
    // is printed with the failure.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Both entries open the same form class but fill different datasets, so each gets its own scripted
// answer. The order number is an argument of its entry, while the load list travels through an
// In-clause list.
TEST_P(GerenciadorEdocDemoDb, TheDemoCattleOrderAndLoadListListTheirNFe)
{
    ui::ScopedScriptedDialogs dialogs;
    // Starting at -1 separates a dialog that did not open, which leaves -1, from one that opened
    // with an empty dataset, which gives 0.
    int ordem = -1, romaneio = -1;
    bool guia = false;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        ordem = f.Q_OrdemCompra->recordCount();
        guia = f.V_ExistGuiaRecolhimento;
        return 0;
    });
    nativo()->gerenciarOrdemCompra(9501);
    EXPECT_EQ(ordem, 1) << "the settlement's return invoice";
    EXPECT_TRUE(guia);

    // Both entries open F_eDoc_Nativo, so this answer may be set only after the cattle order's
    // call has returned; otherwise it would serve the wrong opening.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        romaneio = static_cast<edoc::TF_eDoc_Nativo&>(d).Q_Romaneio->recordCount();
        return 0;
    });
    // gerenciarRomaneio takes no argument: key 14 is where it finds the load list, so the id has
    // to be inserted before the call.
    core::insereClausulaIn(14, 9502.0);
    nativo()->gerenciarRomaneio();
    EXPECT_EQ(romaneio, 2);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Two separate checks. NF-e 50108 is sent through the form and then looked up in the database and
// in the simulator's registry; NF-e 50109 is only searched for in the EPEC list, still in
// processing with its receipt number.
TEST_P(GerenciadorEdocDemoDb, TheDemoNFeInTypingIsSentAndAuthorisedAndTheEpecOneIsListed)
{
    // The pause becomes a function that does nothing, so waits that go through it cost the test no
    // time. The empty function set after the call takes this replacement away again.
    kavro::setWorkstationPause([](int) {});
    ui::ScopedScriptedDialogs dialogs;
    // Declared outside the lambda because the directory is deleted with this object, and the send
    // still writes into it while the manager runs.
    QTemporaryDir xmls;
    QString componentes;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        f.spdNFe->configuracao().DiretorioXml = xmls.path();
        // the demo plant's parameters name the simulator's certificate stand-in
        EXPECT_FALSE(f.spdNFe->configuracao().CaminhoCertificado.isEmpty());
        // the manager says which components it sends through
        componentes = f.lblComponentes->text();
        // click() calls directly connected slots before it returns, so the send runs inside this
        // answer, after the XML directory has been redirected.
        f.btnEnvia->click();
        return 0;
    });
    nativo()->gerenciarNFe(idNFe(50108));
    EXPECT_EQ(componentes, QStringLiteral("Simulador — sem valor fiscal"));
    kavro::setWorkstationPause({});
    // The outcome is read with a fresh query and not from the form's dataset, so the check covers
    // what the send really stored.
    db::Query nfe(db());
    nfe.sql() << "SELECT SITUACAO, NUMERO_PROTOCOLO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id";
    nfe.paramByName("id").setAsInteger(idNFe(50108));
    nfe.open();
    EXPECT_EQ(nfe.fieldByName("SITUACAO").asString(), QStringLiteral("A"));
    EXPECT_FALSE(nfe.fieldByName("NUMERO_PROTOCOLO").asString().isEmpty());
    // The registry keeps the transmitted text under the access key. filter() keeps each line
    // containing the tag, so the expected 3 is the number of product lines in the text that was
    // sent.
    EXPECT_EQ(edoc::simulador::RegistroSefaz::global().tx2(QStringLiteral("35261211222333000181550010000501081000501080")).filter(
                  QStringLiteral("xProd_I04=")).size(),
              3);

    db::Query lista(db());
    edoc::preparaConsultaNotasEPEC(lista);
    lista.paramByName(QStringLiteral("empresa")).setAsFloat(1);
    lista.open();
    // locate() moves the cursor to the wanted row, and the two checks below read whatever row is
    // current. Hence the assertion: without a match they would be judging another invoice.
    ASSERT_TRUE(lista.locate(QStringLiteral("numero_documento"), 50109));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("numero_recibo")).asString(), QStringLiteral("351000000050109"));
    EXPECT_EQ(lista.fieldByName(QStringLiteral("situacao")).asString(), QStringLiteral("P"));
}

// "Envia" on the demo NF-e 900002 (in typing, emission form FS-DA) with no certificate: the signature
// fails before anything is transmitted, so the NF-e keeps its state, transmitting user and form, and
// the reason is in the progress log.
TEST_P(GerenciadorEdocDemoDb, ASendThatFailsBeforeTransmittingLeavesTheNFeAsItWas)
{
    kavro::setWorkstationPause([](int) {});
    ui::ScopedScriptedDialogs dialogs;
    const int id = idNFe(900002);
    ASSERT_NE(id, 0);
    // Joins the four columns into one text, so a single comparison before and after the send
    // covers them all. A new query on each call avoids comparing cached values.
    const auto estado = [&] {
        db::Query q(db());
        q.sql() << "SELECT SITUACAO, FORMA_EMISSAO, USUARIO_TRANSMISSAO, JUSTIFICATIVA_CONTINGENCIA FROM KAVRO_NFE.NOTA_FISCAL"
                << " WHERE ID_NOTA_FISCAL = :id";
        q.paramByName("id").setAsInteger(id);
        q.open();
        QStringList c;
        // NULL is written out as "null", so a column that went from NULL to an empty text would
        // still change the snapshot.
        for (int i = 0; i < q.fieldCount(); ++i)
            c << (q.field(i).isNull() ? QStringLiteral("null") : q.field(i).asString());
        return c.join(QLatin1Char('|')).toStdString();
    };
    const std::string antes = estado();
    // Only the first two columns are fixed here: 'D' and form 5 make "D|5|", which is four
    // characters. The user and the justification may hold anything, as long as the later snapshot
    // shows the same.
    EXPECT_EQ(antes.substr(0, 4), "D|5|");
    QString progresso, situacaoNaLista;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        // The empty certificate path is what makes the signature fail. It has to be cleared inside
        // the answer, because the configuration belongs to the component of the form that is now
        // open, and before the click that uses it.
        f.spdNFe->configuracao().CaminhoCertificado.clear();
        f.btnEnvia->click();
        progresso = f.RichProgresso->toPlainText();
        return 0;
    });
    nativo()->gerenciarNFe(id);
    kavro::setWorkstationPause({});
    // The whole snapshot must match, so even a state that was changed and only partly put back
    // would be noticed.
    EXPECT_EQ(estado(), antes);
    EXPECT_TRUE(progresso.contains(QStringLiteral("Certificado digital não configurado"))) << progresso.toStdString();
    EXPECT_TRUE(progresso.contains(QStringLiteral("Nada foi transmitido à SEFAZ"))) << progresso.toStdString();
    // An unchanged row alone would not prove that nothing left the program; the simulator's list
    // of send operations has to be empty as well.
    EXPECT_TRUE(edoc::simulador::RegistroSefaz::global().envios(edoc::simulador::Operacao::Envio).empty()) << "nothing was transmitted";
}

} // namespace

// Follows the stored layout in two steps: the form query must name layout 9900 for this invoice,
// then that layout's definition is rendered for the same id and the first page's texts are
// searched.
TEST_P(GerenciadorEdocDemoDb, TheDemoPlantWithoutElectronicInvoicesPrintsItsTypedInvoiceThroughTheStoredLayout)
{
    db::Query q(db());
    // The situation is part of the search, so the test stops at the assertion below when the
    // invoice is no longer in typing.
    q.sql() << "SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 751 AND NUMERO_DOCUMENTO = 1201 AND SITUACAO = 'D'";
    q.open();
    ASSERT_FALSE(q.eof());
    const double id = q.field(0).asFloat();
    // the layouts read the managers' queries
    framework::ScopedFormFactory<printing::IConsultasImpressaoNotaFiscal> consultas([](QWidget*) {
        // The layouts ask for their header and item queries through this interface. The two
        // methods pass on the manager's own SQL, so the printed page and the direct check below
        // read the same columns.
        struct Consultas : printing::IConsultasImpressaoNotaFiscal {
            printing::ConsultaImpressao Q_NotaFiscal() override { return edoc::consultaNotaFiscalFormulario(); }
            printing::ConsultaImpressao Q_ItemNota() override { return edoc::consultaItemNotaFormulario(); }
        };
        // The explicit conversion makes the lambda return a pointer to the interface instead of
        // one to the local struct. The registration lasts as long as the scoped object, so it must
        // still exist when the document is rendered.
        return std::unique_ptr<printing::IConsultasImpressaoNotaFiscal>(std::make_unique<Consultas>());
    });
    db::Query nota(db());
    nota.sql() << edoc::consultaNotaFiscalFormulario().sql;
    nota.paramByName("ID_NOTA_FISCAL").setAsFloat(id);
    nota.open();
    EXPECT_EQ(nota.fieldByName("ID_LAYOUT_NOTA_FISCAL").asInteger(), 9900);
    QByteArray definicao;
    {
        db::Query l(db());
        l.sql() << "SELECT LAYOUT FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 9900";
        l.open();
        definicao = l.field(0).asString().toUtf8();
    }
    const report::Document paginas = printing::documentoLayoutNota(definicao, id);
    // At least one page is demanded before page 0 is indexed in the next statement.
    ASSERT_GE(paginas.pageCount(), 1);
    const QString textos = paginas.pages[0].texts().join(u'|');
    EXPECT_TRUE(textos.contains(QStringLiteral("COSTILLA VACUNA"))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("1201"))) << textos.toStdString();
}

TEST_P(GerenciadorEdocDemoDb, TheDemoBuyerAsksForItsExpeditionFileInASemicolonLayout)
{
    EXPECT_EQ(edoc::ArquivoExpedicaoEdoc::formatoArquivoLayout(801), QStringLiteral("P"));
    QStringList vermelhas, pretas;
    QTemporaryDir pasta;
    // The context sorts messages by colour: red ones go to one list and the others to the second,
    // which lets the test tell the refusal from the progress. The slash is added because
    // QTemporaryDir::path() gives none at the end.
    edoc::ArquivoExpedicaoEdoc expedicao(edoc::ContextoArquivoExpedicao{
        [&](const QString& t, const QColor& c) { (c == QColor(Qt::red) ? vermelhas : pretas) << t; }, [] { return QString(); },
        pasta.path() + QLatin1Char('/')});
    auto selecao = selecaoNFeTeste(db(), {idNFe(50108)});
    expedicao.enviarArquivoExpedicaoClientes(*selecao);
    // The demo records no boxes read at the expedition: the layout is read, no file is made.
    EXPECT_EQ(pretas, (QStringList{"Configurando Layout Da Expedição para envio de email...", "Carregando parâmetros..."}));
    // The whole red list is compared, so the missing reader data has to be the one and only
    // refusal.
    EXPECT_EQ(vermelhas, QStringList{"Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para envio do "
                                     "Arquivo por E-mail!"});
}

TEST_P(GerenciadorEdocDemoDb, TheDemoNFeIsWrittenAsTx2WithTheNotesInForce)
{
    // Only the id is filled in; the generator adds the access key and the lines to the same
    // object, which is why both are read from it afterwards.
    edoc::TNFe nfe;
    nfe.id_nota = idNFe(50102);
    ASSERT_NE(nfe.id_nota, 0);
    edoc::gerarTX2NFe(nfe, {});
    EXPECT_EQ(nfe.chave_acesso, QStringLiteral("35261211222333000181550010000501021000501020"));
    const QStringList& l = nfe.NFe;
    // First and last line frame the document, so a block written before INCLUIR or after SALVAR
    // fails here.
    EXPECT_EQ(l.first(), QStringLiteral("INCLUIR"));
    EXPECT_EQ(l.last(), QStringLiteral("SALVAR"));
    // count() compares whole lines, not parts of them, so other lines that merely begin with
    // INCLUIRITEM would not add to the two items.
    EXPECT_EQ(l.count(QStringLiteral("INCLUIRITEM")), 2);
    EXPECT_EQ(l.count(QStringLiteral("INCLUIRPARTE=LA18")), 2);
    EXPECT_EQ(l.count(QStringLiteral("INCLUIRCOBRANCA")), 3) << "the invoice and its two instalments";
    EXPECT_TRUE(l.contains(QStringLiteral("indIntermed_b25c=0"))) << "2020.006 is in force for the demo company";
    EXPECT_TRUE(l.contains(QStringLiteral("TPAG_YA02=15")));
    EXPECT_TRUE(l.contains(QStringLiteral("pICMS_N16=12.0000")));
}

// The demo's indirect-export sale: the inbound invoices of its export items and of its container
// referenced once each, the export rows of both items, the container's coverage value, the shipping place.
TEST_P(GerenciadorEdocDemoDb, TheDemoIndirectExportSaleReferencesItsInboundInvoicesAndSharesTheContainer)
{
    // This NF-e is taken by its id and not looked up by number, so the test relies on the demo
    // data keeping id 9301 for the indirect-export sale.
    edoc::TNFe nfe;
    nfe.id_nota = 9301;
    edoc::gerarTX2NFe(nfe, {});
    EXPECT_EQ(nfe.chave_acesso, QStringLiteral("35261211222333000181550010000093011000093013"));
    const QStringList& l = nfe.NFe;
    // filter() keeps the order in which the lines were written. That makes refs.first() the first
    // reference of the document, which must be the container's invoice.
    const QStringList refs = l.filter(QStringLiteral("refNFe_BA02="));
    EXPECT_EQ(refs.size(), 5);
    // the container's inbound invoice, its key dated by the demo's install day
    const QStringList container = linhas(QStringLiteral(
        "SELECT CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 9303"));
    // The key is read from the database because it cannot be a constant; exactly one row is
    // needed, as first() is taken from the list right after.
    ASSERT_EQ(container.size(), 1);
    EXPECT_TRUE(container.first().startsWith(QStringLiteral("50"))) << container.first().toStdString();
    EXPECT_EQ(refs.first(), QStringLiteral("refNFe_BA02=") + container.first()) << "the container's first";
    EXPECT_EQ(l.count(QStringLiteral("INCLUIRPARTE=ExportInd")), 5);
    // The quantities are compared in the order written, one for each of the five ExportInd parts
    // counted above: 10000 and 8000, then three times 3000.
    EXPECT_EQ(l.filter(QStringLiteral("qExport_I55=")),
              (QStringList{"qExport_I55=10000.0000", "qExport_I55=8000.0000", "qExport_I55=3000.0000", "qExport_I55=3000.0000",
                           "qExport_I55=3000.0000"}));
    EXPECT_EQ(l.count(QStringLiteral("nDraw_I51=20260093011")), 2) << "the order item's act in each of its rows";
    EXPECT_EQ(l.count(QStringLiteral("nRE_I53=002600930102")), 3);
    EXPECT_TRUE(l.contains(QStringLiteral("xCampo_Z05=ValorContainer")) && l.contains(QStringLiteral("xTexto_Z06=185000.00")));
    EXPECT_TRUE(l.contains(QStringLiteral("xLocExporta_ZA03=PORTO DE SANTOS")));
}

// Cancels without opening the dialog. The test therefore asks the dialog's own questions first, as
// plain function calls, and then hands the cancellation routine the data that a clerk would have
// entered.
TEST_P(GerenciadorEdocDemoDb, TheDemoLoadListsNFeWithReaderItemsCancelsAtTheSimulatedAuthority)
{
    const int id = idNFe(79101);
    ASSERT_GT(id, 0);
    // what the dialog checks: the closed reception of the goods that came back, the destination order
    EXPECT_EQ(edoc::recepcoesEncerradasCancelamento(790101, 1, 790101), 1);
    const edoc::PedidoDestinoCancelamento destino = edoc::pedidoDestinoCancelamento(790102, 1);
    EXPECT_EQ(destino.total, 1);
    EXPECT_EQ(destino.expedidoPedidoAtual, 0);
    EXPECT_EQ(edoc::parametrosCancelamentoVendas(1).exigeRecepcao, true);
    // The first argument is a CT-e id and the second an NF-e id, with 0 for the kind not asked
    // about. NF-e 79102 is held by a manifest, so the cancellation below uses 79101 instead.
    EXPECT_TRUE(edoc::mdfeBloqueiaDocumento(0, idNFe(79102)));

    const QString chave = QStringLiteral("23261211222333000181550010000791011000791014");
    // This NF-e was not sent during the test, so the simulated authority must be given its
    // processed XML first; otherwise it would have no such document to cancel.
    edoc::simulador::RegistroSefaz::global().adicionaXml(nfeProcessada(chave, QStringLiteral("123260000791010")));
    // The route built below keeps a plain pointer to a component of this manager's form, so the
    // manager has to stay alive until the cancellation is done.
    auto g = nativo();
    ASSERT_TRUE(g && g->form());
    edoc::DadosCancelamentoNFe dados;
    dados.justificativa = QStringLiteral("Cliente desistiu da compra");
    dados.id_recepcao_produto = 790101;
    dados.cancelamento_nota = true;
    edoc::ContextoCancelamentoNFe c;
    c.rota = edoc::rotaCancelamentoNFeComponente(g->form()->spdNFe.get(), nullptr, false, {});
    // Only the address is stored: the data must be filled in and remain in scope while cancelarNFe
    // runs.
    c.dados = &dados;
    ui::ScopedScriptedDialogs dialogs;
    edoc::CancelamentoNFe(c).cancelarNFe(id);
    db::Query q(db());
    q.sql() << "SELECT SITUACAO, NUMERO_PROTOCOLO_CANCELAMENTO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID";
    q.paramByName("ID").setAsInteger(id);
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("C"));
    EXPECT_FALSE(q.field(1).asString().isEmpty());
    const QStringList chamadas = dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db());
    // The package keeps a record of the cancellation calls made. One call proves that the stock
    // side was not repeated, and its closing arguments must carry reception 790101, the one set in
    // the data above.
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_TRUE(chamadas[0].contains(QStringLiteral(", D, 790101, NULL)"))) << chamadas[0].toStdString();
}

TEST_P(GerenciadorEdocDemoDb, TheDemoManifestsOfALoadListAndATripAreListedAndTheFirstIsWrittenAsTx2)
{
    // One query finds both manifests, the first through load list 79001 and the second through
    // trip 79501. Each row has to arrive unmarked, with SEL at 0.
    db::Query lista(db());
    lista.sql() << edoc::sqlMDFeRomaneioViagem();
    lista.paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(79001);
    lista.paramByName(QStringLiteral("id_cte_viagem")).setAsInteger(79501);
    lista.open();
    QStringList numeros;
    for (; !lista.eof(); lista.next()) {
        numeros << lista.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
        EXPECT_EQ(lista.fieldByName(QStringLiteral("SEL")).asInteger(), 0);
    }
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("79801"), QStringLiteral("79802")}));

    edoc::TMDFe m;
    m.id_mdfe = 79801;
    edoc::gerarTX2MDFe(m, 1);
    EXPECT_EQ(m.chave_acesso, QStringLiteral("23261211222333000181580010000798011000798015"));
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("chNFe_58=23261211222333000181550010000791011000791014")));
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("cMunDescarga_46=2304400")));
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("incluircondutor")));
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("placa_rodo_6=ABC1D23")));
    // its freight payment with the toll voucher and the freight as components
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("vContrato_189=1500.00")));
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("xnome_185=AGROPECUÁRIA BOA VISTA LTDA")));
    const qsizetype comp = m.MDFe.indexOf(QStringLiteral("incluirComp"));
    // indexOf() gives -1 when the line is absent, and a slice from there would compare the wrong
    // lines, so the test stops first.
    ASSERT_GE(comp, 0);
    // Taking five lines from the first incluirComp checks a whole component at once: its opening,
    // type, value, text and closing, in that order.
    EXPECT_EQ(m.MDFe.mid(comp, 5), (QStringList{QStringLiteral("incluirComp"), QStringLiteral("tpComp_194=01"), QStringLiteral("vComp_195=150.00"),
                                               QStringLiteral("xComp_196=Vale Pedágio"), QStringLiteral("salvarComp")}));
    EXPECT_TRUE(m.MDFe.contains(QStringLiteral("tpComp_194=04")));
    db::Query tipos(db());
    tipos.sql() << "SELECT COUNT(*) FROM KAVRO_FIS.V_TIPO_COMPONENTE_FRETE";
    tipos.open();
    EXPECT_EQ(tipos.field(0).asInteger(), 5);

    // the issuer type as the package describes it
    db::Query selecionado(db());
    // abrirMDFeSelecionado receives only the query, so the manifest is chosen through key 1. The
    // key is cleared before, so that one row is selected, and again at the end, so that id 79801
    // does not reach a later selection.
    core::limpaClausulaIn(1);
    core::insereClausulaIn(1, 79801.0);
    edoc::abrirMDFeSelecionado(selecionado);
    EXPECT_EQ(selecionado.fieldByName(QStringLiteral("DESCRICAO_TIPO_EMITENTE")).asString(), QStringLiteral("Transportador de Carga Própria"));
    core::limpaClausulaIn(1);
}

// Covers three kinds of CT-e in one run: 8203 is held by a manifest, 8204 has a title already
// received and 8205 is free. Only the last may change from 'A' to 'C'.
TEST_P(GerenciadorEdocDemoDb, TheDemoTripListsItsTwoCTeAndOnlyTheFreeAuthorisedCTeCancels)
{
    ui::ScopedScriptedDialogs dialogs;
    QVariantList viagem;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        // The walk starts with first() because the form may have left the cursor anywhere. Id and
        // mark are stored in turn, so 8201 marked and 8202 unmarked give {8201, 1, 8202, 0}.
        for (f.Q_Viagem->first(); !f.Q_Viagem->eof(); f.Q_Viagem->next())
            viagem << f.Q_Viagem->fieldByName(QStringLiteral("ID_CTE")).asInteger() << f.Q_Viagem->fieldByName(QStringLiteral("SEL")).asInteger();
        return 0;
    });
    core::insereClausulaIn(14, 8201.0);
    nativo()->gerenciarViagem();
    EXPECT_EQ(viagem, (QVariantList{8201, 1, 8202, 0})) << "the hand-typed category's CT-e is not marked";

    EXPECT_TRUE(edoc::mdfeBloqueiaDocumento(8203, 0));
    EXPECT_TRUE(edoc::ctePossuiTituloRecebido(8204));
    EXPECT_FALSE(edoc::ctePossuiTituloRecebido(8205));
    auto g = nativo();
    // All three are made known to the authority, including the two that must be refused. Their
    // refusal then cannot be put down to a document the simulator does not know.
    for (const char* chave : {"23261211222333000181570010000082031000082037", "23261211222333000181570010000082041000082042",
                              "23261211222333000181570010000082051000082058"})
        edoc::simulador::RegistroSefaz::global().adicionaXml(cteProcessado(QLatin1String(chave)));
    edoc::DadosCancelamentoNFe dados;
    dados.justificativa = QStringLiteral("Frete lançado em duplicidade");
    dados.cancelamento_nota = true;
    edoc::ContextoCancelamentoCTe c;
    c.spdCTe = g->form()->spdCTe.get();
    c.dados = &dados;
    for (double id : {8203.0, 8204.0, 8205.0})
        edoc::CancelamentoCTe(c).cancelarCTe(id);
    const auto situacao = [&](int id) {
        db::Query q(db());
        q.sql() << "SELECT SITUACAO FROM KAVRO_FIS.CTE WHERE ID_CTE = :ID";
        q.paramByName("ID").setAsInteger(id);
        q.open();
        return q.field(0).asString();
    };
    EXPECT_EQ(situacao(8203), QStringLiteral("A"));
    EXPECT_EQ(situacao(8204), QStringLiteral("A"));
    EXPECT_EQ(situacao(8205), QStringLiteral("C"));
    // Two texts are expected in all, as many as there are CT-e that kept their state; cancelling
    // the free one adds none.
    EXPECT_EQ(dialogs.texts().size(), 2) << dialogs.texts().join('|').toStdString();
}

// The tannery works through the service: its parameters ship without a password and name no scheme
// (https); pointed at the face with a password of the test's, its NF-e, load list and cattle order open.
TEST_P(GerenciadorEdocDemoDb, TheTanneryOpensItsDocumentsThroughTheService)
{
    // This has to run before the update below, which overwrites the host and the password being
    // checked. COALESCE shows a missing password as "-".
    EXPECT_EQ(linhas(QStringLiteral("SELECT MENSAGEIRO, EDOC_HOST, COALESCE(EDOC_SENHA, '-'), IMPRESSORAS_EDOC FROM KAVRO_NFE.PARAMETROS"
                                    " WHERE CODIGO_EMPRESA = 6")),
              QStringList{"M|manager-edoc.curtume.demo.local|-|Impressora Padrão eDoc;Expedição Curtume;Faturamento Curtume"});
    FakeEdocService face;
    face.defineCredenciais(QStringLiteral("44555666000181"), QStringLiteral("CURTUME"), QStringLiteral("demo"), QStringLiteral("Teste#6"));
    // The factory is given just a company number, so the connection has to be found in the
    // company's parameters; the face's port is only known now and is written there.
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_HOST = 'http://127.0.0.1', EDOC_PORTA = %1, EDOC_SENHA = 'Teste#6'"
                        " WHERE CODIGO_EMPRESA = 6")
             .arg(face.porta()));
    // Installs the service manager's factory for later creations. The empty factory set in the
    // last statement takes it out again, so the following tests are not sent down the service
    // road.
    edoc::instalaGerenciadorEdocServico();
    const auto servico = [] {
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 6);
        // The cast proves that the company's parameters chose the service manager. release() gives
        // up the first owner, and the pointer returned below takes over, so each entry works on a
        // manager of its own.
        auto* s = dynamic_cast<edoc::GerenciadorEdocServico*>(g.release());
        EXPECT_NE(s, nullptr);
        return std::unique_ptr<edoc::GerenciadorEdocServico>(s);
    };
    ui::ScopedScriptedDialogs dialogs;
    int linhasLista = -1;
    QStringList impressoras;
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc&>(d);
        // This one answer serves all three openings and overwrites the count each time, so every
        // count must be checked before the next entry is called. A form without a dataset counts
        // as 0.
        linhasLista = f.datasetAtual() ? f.datasetAtual()->recordCount() : 0;
        f.CheckUtilizaImpressaoEdoc->setChecked(true);
        // setChecked() does not emit clicked(), so the handler is called by hand; the printer
        // names are read only after it has run.
        f.CheckUtilizaImpressaoEdocClick();
        for (int i = 0; i < f.ComboBoxImpressoras->count(); ++i)
            impressoras << f.ComboBoxImpressoras->itemText(i);
        EXPECT_FALSE(f.FSemControle);
        return 0;
    });
    const edoc::TNFe r = servico()->gerenciarNFe(8902);
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    // Checked straight after the first opening, because the answer appends to this list and each
    // further opening would add its names again. The three names are the parts of the
    // semicolon-separated parameter.
    EXPECT_EQ(impressoras, (QStringList{"Impressora Padrão eDoc", "Expedição Curtume", "Faturamento Curtume"}));
    servico()->gerenciarOrdemCompra(8901);
    EXPECT_EQ(linhasLista, 1) << "the closed settlement's inbound NF-e";
    core::insereClausulaIn(14, 8901.0);
    servico()->gerenciarRomaneio();
    EXPECT_EQ(linhasLista, 1) << "the load list's NF-e";
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    edoc::instalaFabricaGerenciadorServico({});
}

// The tannery's demo NF-e in typing goes through the service's face in one batch and is authorised
// with its XML; the two demo plants of the service road keep their NFS-e in typing, one in Velimor.
TEST_P(GerenciadorEdocDemoDb, TheTanneryNFeInTypingIsSentThroughTheServiceAndTheServicePlantsHaveTheirNFSe)
{
    FakeEdocServiceNFe face;
    const edoc::ConexaoServicoEdoc conexao = conexaoCurtume(face);
    edoc::ContextoEnvioNFeServico c;
    // The context holds only the address, so the connection must live until the batch has been
    // sent.
    c.servico = &conexao;
    // The service road takes the document text from this hook, so the test supplies the real
    // generator with the service's own parameters; the lines sent are built from the demo rows and
    // not invented here.
    c.gerarTX2 = [](edoc::TNFe& n) { edoc::gerarTX2NFe(n, edoc::parametrosTX2NFeServico(QStringLiteral("H"), {}, {})); };
    auto selecao = selecaoNFeTeste(db(), {9400});
    // An empty selection would send nothing and only show up later as an unchanged row, so the
    // single record is demanded first.
    ASSERT_EQ(selecao->recordCount(), 1);
    edoc::RotaNFeServico(std::move(c)).enviarLoteNFe(*selecao);
    // The CASE shortens the stored file to the word "xml" when it begins as a processed NF-e, so
    // the expected row does not depend on the file's contents.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SITUACAO, CASE WHEN ARQUIVO_NFE LIKE '<nfeProc%' THEN 'xml' END FROM KAVRO_NFE.NOTA_FISCAL"
                                    " WHERE ID_NOTA_FISCAL = 9400")),
              QStringList{"A|xml"});
    // Both plants are expected on the service road with their NFS-e still in typing and no
    // password stored. Ordering by invoice id fixes which city comes first.
    EXPECT_EQ(linhas(QStringLiteral("SELECT P.MENSAGEIRO, E.CIDADE, N.SITUACAO, COALESCE(P.EDOC_SENHA, '-') FROM KAVRO_NFE.NOTA_FISCAL N"
                                    " JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                                    " JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                                    " WHERE N.ESPECIE = 'NFS' AND N.CODIGO_EMPRESA IN (9400, 9401) ORDER BY N.ID_NOTA_FISCAL")),
              (QStringList{"M|VELIMOR|D|-", "M|CAMPO GRANDE|D|-"}));
}

TEST_P(GerenciadorEdocDemoDb, TheTanneryManifestInTypingIsSentThroughTheServiceBesideItsAuthorisedAndClosedOnes)
{
    FakeEdocServiceMDFe face;
    const edoc::ConexaoServicoEdoc conexao = conexaoCurtume(face);
    edoc::ContextoEnvioMDFeServico c;
    c.servico = &conexao;
    core::limpaClausulaIn(1);
    // The selection query gets no parameter; manifest 9801 alone stands under key 1, and so
    // neither the authorised nor the closed manifest is part of the batch.
    core::insereClausulaIn(1, 9801.0);
    db::Query selecao(db());
    edoc::abrirMDFeSelecionado(selecao);
    ASSERT_EQ(selecao.recordCount(), 1);
    EXPECT_EQ(selecao.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger(), 9801) << "the manifest of a load list";
    edoc::EnvioMDFeServico(std::move(c)).montarEnviarLoteMDFe(selecao);
    // The other manifests are listed too, to show that the send left them alone. The CASE has no
    // ELSE, so a row without a processed XML gives NULL, which appears as an empty last part, as
    // in "9802|A|".
    EXPECT_EQ(linhas(QStringLiteral("SELECT ID_MDFE, SITUACAO_MDFE, CASE WHEN ARQUIVO_MDFE LIKE '<mdfeProc%' THEN 'xml' END FROM KAVRO_FIS.MDFE"
                                    " WHERE CODIGO_EMPRESA = 6 ORDER BY ID_MDFE")),
              (QStringList{"9801|A|xml", "9802|A|", "9803|E|"}));
}

TEST_P(GerenciadorEdocDemoDb, TheDemoLettersAreOneNeverPrintedAndOnePrintedAndTheLoadListHasThreeReDeliveries)
{
    EXPECT_EQ(cartasImpressas({9101, 9102}), (QStringList{"9101=0", "9102=1"}));
    // the never printed one's balance: 1,100.00 - 33 - 8.25 - 300 - 42.50 - 0 - 15
    core::limpaClausulaIn(6);
    // The list's key and the argument of sqlCartaFrete are the same number, 6. They have to be
    // changed together, or the query would look into another list.
    core::insereClausulaIn(6, 9101.0);
    db::Query carta(db());
    carta.sql() = edoc::sqlCartaFrete(6);
    // The preparation works on the query after its SQL is set and before it is opened, and so the
    // same order is kept wherever this query is used.
    edoc::preparaCartaFrete(carta);
    carta.open();
    ASSERT_EQ(carta.recordCount(), 1);
    // Step by step: 1,100.00 less 33 is 1,067.00, less 8.25 is 1,058.75, less 300 is 758.75, less
    // 42.50 is 716.25, and less 15 is 701.25.
    EXPECT_DOUBLE_EQ(carta.fieldByName(QStringLiteral("saldo_receber")).asFloat(), 701.25);
    EXPECT_EQ(carta.fieldByName(QStringLiteral("motorista_nome")).asString(), QStringLiteral("ANTÔNIO MOTORISTA"));

    core::limpaClausulaIn(14);
    core::insereClausulaIn(14, 9101.0);
    db::Query romaneio(db());
    romaneio.sql() = edoc::sqlGerenciadorRomaneio();
    romaneio.open();
    ASSERT_EQ(romaneio.recordCount(), 4);
    // The number of re-deliveries is a column of the load list's rows, so it is read from the
    // first row and not counted from the four records.
    EXPECT_EQ(romaneio.fieldByName(QStringLiteral("QTDE_REENTREGA")).asInteger(), 3);
}

// Follows one insurance registration number from a replaced hook into the tables. The document
// text, the validation data and the registration are all supplied by the test, so what is under
// test is the send and what it stores afterwards.
TEST_P(GerenciadorEdocDemoDb, TheDemoTripsCTeIsSentAndItsRegistrationReachesTheTripOrderAndTheMDFe)
{
    ui::ScopedScriptedDialogs dialogs;
    QVariantList viagem;
    QString especieMarcada;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        for (f.Q_Viagem->first(); !f.Q_Viagem->eof(); f.Q_Viagem->next())
            viagem << f.Q_Viagem->fieldByName(QStringLiteral("ID_CTE")).asInteger() << f.Q_Viagem->fieldByName(QStringLiteral("SEL")).asInteger();
        // The component needs an issuer and a certificate path before the click. They are set on
        // this form's component only, so nothing has to be put back later.
        f.spdCTe->configuracao().CNPJ = QStringLiteral("11222333000181");
        f.spdCTe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
        // Replaces the form's own document writer with four fixed lines. The key given here is the
        // one under which the simulator will know the CT-e.
        f.documentoTX2CTe = [](edoc::TCTe& c) {
            c.chave_acesso = QStringLiteral("23261211222333000181570010000087011000087013");
            c.CTe = QStringList{QStringLiteral("incluirCTe"), QStringLiteral("id_3=CTe") + c.chave_acesso, QStringLiteral("nCT_12=8701"),
                                QStringLiteral("salvarCTe")};
        };
        f.dadosValidacaoCTe = [](double) { return edoc::DadosValidacaoCTe{}; };
        f.enviarAverbacao = [](bool, double id) {
            edoc::TXMLAverbacao r;
            // Only 8701 gets a registration; another id would be told that no web service is used.
            // The protocol number set below is the value searched for in the tables later.
            r.tipoRetorno = id == 8701 ? edoc::TTipoRetorno::trAverbado : edoc::TTipoRetorno::trNaoUtilizaWebService;
            r.NumDoc = QStringLiteral("8701");
            r.ProtocoloAverbacao = QStringLiteral("0650000087011");
            return r;
        };
        f.btnEnvia->click();
        return 0;
    });
    core::insereClausulaIn(14, 8701.0);
    nativo()->gerenciarViagem();
    // Rows come as id and mark in the order of the trip's list. Only 8701 is marked, so the single
    // click sends that one CT-e.
    EXPECT_EQ(viagem, (QVariantList{8703, 0, 8701, 1, 8702, 0})) << "the paper CT and the hand-typed CT-e are not marked";
    const auto valorDemo = [&](const char* sql) {
        db::Query q(db());
        q.sql() << QLatin1String(sql);
        q.open();
        // No row gives an empty text, so a missing record fails its comparison instead of being
        // read past the end.
        return q.eof() ? QString() : q.field(0).asString();
    };
    EXPECT_EQ(valorDemo("SELECT SITUACAO FROM KAVRO_FIS.CTE WHERE ID_CTE = 8701"), QStringLiteral("A"));
    EXPECT_EQ(valorDemo("SELECT SITUACAO_AVERBACAO FROM KAVRO_FIS.CTE_SEGURO WHERE ID_CTE = 8701"), QStringLiteral("A"));
    EXPECT_EQ(valorDemo("SELECT NUMERO_AVERBACAO FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO_SEGURO WHERE ID_CTE_VIAGEM_PEDIDO_SEGURO = 8701"),
              QStringLiteral("0650000087011"));
    // The registration hangs from the manifest's insurance row, not from the manifest itself, so
    // the join is needed to reach it from manifest 8701.
    EXPECT_EQ(valorDemo("SELECT A.NUMERO_AVERBACAO FROM KAVRO_FIS.MDFE_SEGURO_AVERBACAO A JOIN KAVRO_FIS.MDFE_SEGURO S"
                        " ON S.ID_MDFE_SEGURO = A.ID_MDFE_SEGURO WHERE S.ID_MDFE = 8701"),
              QStringLiteral("0650000087011"));
}

// "Envia" with the manager's own hooks: the CT-e document's TX2 of the demo trip's CT-e reaches the
// simulated component, the pre-send check reads the document's rows, and the CT-e ends authorised.
TEST_P(GerenciadorEdocDemoDb, TheDemoTripsCTeIsSentAsItsOwnTx2DocumentAndAuthorised)
{
    ui::ScopedScriptedDialogs dialogs;
    QString log;
    bool tx2Padrao = false;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        // Records that the manager had already put its own hooks in place when the form opened.
        // This test leaves both as they are, since they are what it exercises.
        tx2Padrao = bool(f.documentoTX2CTe) && bool(f.dadosValidacaoCTe);
        f.spdCTe->configuracao().CNPJ = QStringLiteral("11222333000181");
        f.spdCTe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
        // The insurance registration is the only hook replaced. It answers that no web service is
        // used, so the send carries on with no registration number.
        f.enviarAverbacao = [](bool, double) {
            edoc::TXMLAverbacao r;
            r.tipoRetorno = edoc::TTipoRetorno::trNaoUtilizaWebService;
            return r;
        };
        f.btnEnvia->click();
        log = f.RichProgresso ? f.RichProgresso->toPlainText() : QString();
        return 0;
    });
    core::insereClausulaIn(14, 8701.0);
    nativo()->gerenciarViagem();
    EXPECT_TRUE(tx2Padrao);
    const QString chave = QStringLiteral("23261211222333000181570010000087011000087013");
    // The registry is searched by access key, so a document built with another key leaves this
    // list empty; the progress log is printed with the failure to show where the send stopped.
    const QStringList tx2 = edoc::simulador::RegistroSefaz::global().tx2(chave);
    EXPECT_TRUE(tx2.contains(QStringLiteral("id_3=CTe") + chave)) << tx2.join(u'\n').toStdString() << log.toStdString();
    EXPECT_TRUE(tx2.contains(QStringLiteral("nCT_12=8701"))) << tx2.join(u'\n').toStdString();
    db::Query q(db());
    q.sql() << "SELECT SITUACAO, ARQUIVO_TX2 FROM KAVRO_FIS.CTE WHERE ID_CTE = 8701";
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("A")) << log.toStdString();
    // The stored text must begin with the document's opening line, which shows that the form's own
    // writer produced and saved it.
    EXPECT_TRUE(q.field(1).asString().startsWith(QStringLiteral("incluirCTe"))) << "the document stored its text";
}

// The conference DACTE of a demo CT-e with its lists read from the CT-e's own tables: the NF-e by key,
// the paper invoice by series/number, the components, the "TARIFA" over its kilograms, the carrier.
TEST_P(GerenciadorEdocDemoDb, TheDemoCTesConferenceDacteListsItsDocumentsComponentsTariffAndCarrier)
{
    core::limpaClausulaIn(edoc::kChaveConferenciaEdoc);
    core::insereClausulaIn(edoc::kChaveConferenciaEdoc, 8610.0);
    const edoc::ConferenciaCTe c = edoc::documentoConferenciaCTe(db(), false, std::nullopt, edoc::fonteDacteConferenciaCTe());
    // The document below is only meaningful when the one selected CT-e was found, so any other
    // count stops the test.
    ASSERT_EQ(c.conhecimentos, 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("conferencia.pdf"));
    ASSERT_TRUE(report::writePdf(c.documento, pdf));
    const QString texto = framework::test::textoPdf(pdf);
    // Without the pdftotext program there is no text to search, so the test is skipped and not
    // failed; the PDF itself has already been written by then.
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    const std::string t = texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("CHAVE: 35261211222333000262550010000551231000551231 NF 000055123"))) << t;
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("NF 2/4711")))) << t;
    // Extracted text keeps the columns apart with a varying number of blanks, so the label and its
    // value are joined by a pattern and not by a fixed gap.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("FRETE PESO REFRIGERADO\\s+2.350,00")))) << t;
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("PEDÁGIO\\s+150,00")))) << t;
    // The two components above add up to 2,500.00. Divided by 18.2505 thousand kilograms this is
    // about 136.983, printed as 136,98.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("TARIFA\\s+136,98")))) << "2,500.00 over 18.2505 thousand kg; " << t;
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Placa: REB2B22 - SP\\s+Proprietário: JOSÉ CARRETEIRO")))) << t;
    EXPECT_TRUE(texto.contains(QStringLiteral("Motorista: ANTÔNIO MOTORISTA"))) << t;
}

// The tannery's load list sent from the service form: its NF-e through the face, then the carrier
// e-mail and the expedition file points, each on the rebuilt selection.
TEST_P(GerenciadorEdocDemoDb, TheTanneryLoadListIsSentFromTheServiceFormWithItsFollowUps)
{
    // Stands in for the follow-up steps and only notes each call, with the row count when a
    // selection is handed over. The notes go through a pointer to the test's list, because the
    // object itself is owned by someone else.
    struct Acompanhamentos : edoc::IAcompanhamentosEdoc {
        QStringList* chamadas = nullptr;
        void validarPreAutorizacoesSupplierPay() override { *chamadas << "preAutorizacoes"; }
        void enviarFaturamentoSupplierPay() override { *chamadas << "faturamentoSupplierPay"; }
        void processarBoletosPorTipoRemessa(db::Query& q) override { *chamadas << QStringLiteral("boletos %1").arg(q.recordCount()); }
        void EnviarEmailTransportadora(db::Query& q) override { *chamadas << QStringLiteral("emailTransportadora %1").arg(q.recordCount()); }
        void enviarArquivoExpedicaoClientes(db::Query& q) override { *chamadas << QStringLiteral("arquivoExpedicao %1").arg(q.recordCount()); }
    };
    QStringList chamadas;
    FakeEdocServiceNFe face;
    face.defineCredenciais(QStringLiteral("44555666000181"), QStringLiteral("CURTUME"), QStringLiteral("demo"), QStringLiteral("Teste#6"));
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_HOST = 'http://127.0.0.1', EDOC_PORTA = %1, EDOC_SENHA = 'Teste#6'"
                        " WHERE CODIGO_EMPRESA = 6")
             .arg(face.porta()));
    // the load list's NF-e with the key its numbering gives
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET CHAVE_ACESSO = '52261244555666000181550010000089031000089036' WHERE ID_NOTA_FISCAL = 8903");
    edoc::instalaGerenciadorEdocServico();
    // The factory runs when the service form asks for its follow-ups, and each object it makes
    // gets the address of the same list, which therefore has to outlive the form.
    edoc::instalaFabricaAcompanhamentosServico([&chamadas](edoc::TF_eDoc&) {
        auto a = std::make_unique<Acompanhamentos>();
        a->chamadas = &chamadas;
        return a;
    });
    ui::ScopedScriptedDialogs dialogs;
    QString log;
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc&>(d);
        db::Query* lista = f.datasetAtual();
        // Each row is marked through edit and post before the click, so the send does not depend
        // on how the list is marked when it opens.
        for (lista->first(); !lista->eof(); lista->next()) {
            lista->edit();
            lista->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            lista->post();
        }
        f.btnEnvia->click();
        log = f.RichProgresso->toPlainText();
        return 0;
    });
    core::insereClausulaIn(14, 8901.0);
    {
        // The inner block ends the manager's life here, before the pending deletions below are
        // carried out and before the factories are emptied.
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 6);
        g->gerenciarRomaneio();
    }
    // Objects released with deleteLater() wait for an event loop, which this test does not run.
    // Sending the deferred deletions by hand removes them while the list, the face and the
    // factories still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 8903")), QStringList{"A"}) << log.toStdString();
    // The order is part of the check: both payment steps that take no selection come first, then
    // the slips, the e-mail and the expedition file. The 1 after each name shows that the
    // selection still held the sent NF-e.
    EXPECT_EQ(chamadas, (QStringList{"preAutorizacoes", "faturamentoSupplierPay", "boletos 1", "emailTransportadora 1", "arquivoExpedicao 1"}))
        << log.toStdString();
    // The log is text a clerk can read, so the connection's password must not appear in it.
    EXPECT_FALSE(log.contains(QLatin1String("Teste#6")));
    edoc::instalaFabricaAcompanhamentosServico({});
    edoc::instalaFabricaGerenciadorServico({});
}

// The service road's Paraguayan branch issues no electronic invoices: the service manager opens its
// typed invoice on the print panel and prints it on the demo layout its category names; the tannery's
// trip has a letter never printed, one printed and two fuelling orders.
TEST_P(GerenciadorEdocDemoDb, TheServiceBranchPrintsOnPrePrintedPaperAndTheTanneryTripHasItsPapers)
{
    edoc::instalaGerenciadorEdocServico();
    // Replaces the layout printer. Only Imprime keeps a note, as a pair of layout and invoice; the
    // preview and PDF methods merely report success.
    struct LayoutDemo : printing::IImpressaoLayoutNota {
        std::vector<std::pair<QString, double>>* impressos = nullptr;
        bool Visualiza(const QString&, double) override { return true; }
        bool Imprime(const QString& layout, double nota) override
        {
            impressos->emplace_back(layout, nota);
            return true;
        }
        bool GravaPdf(const QString&, double, const QString&) override { return true; }
    };
    // The paper setup does nothing, so the test needs no printer and leaves the forms of the
    // machine's printers untouched.
    struct PapelDemo : printing::ILayoutNotaFiscal {
        void SetCustomForm(const QString&, int, int) override {}
        void SetFormToPrinter(const QString&) override {}
    };
    std::vector<std::pair<QString, double>> impressos;
    // Both scoped factories must stay in place until the form has printed, and the list must be
    // declared before them because the lambda refers to it.
    framework::ScopedFormFactory<printing::IImpressaoLayoutNota> layout([&](QWidget*) {
        auto l = std::make_unique<LayoutDemo>();
        l->impressos = &impressos;
        return l;
    });
    framework::ScopedFormFactory<printing::ILayoutNotaFiscal> papel([](QWidget*) { return std::make_unique<PapelDemo>(); });
    ui::ScopedScriptedDialogs dialogs;
    bool painel = false;
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc&>(d);
        painel = f.Pnl_Impressao->isVisibleTo(&f);
        // The number dialog opens during the print click, so its answer is registered from inside
        // the outer answer, just before that click. It types the invoice number 2301 and accepts.
        dialogs.answerDialog(QStringLiteral("TF_eDocValidaNumeroNota"), [](QDialog& v) {
            v.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("2301"));
            return int(QDialog::Accepted);
        });
        f.BtnImprimeFormulario->click();
        return 0;
    });
    {
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 10001);
        ASSERT_NE(dynamic_cast<edoc::GerenciadorEdocServico*>(g.get()), nullptr);
        g->gerenciarNFe(10001);
    }
    // As the form may be released with deleteLater(), its deletion is forced here while the fake
    // layouts and the dialog script still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(painel);
    // One entry is required before index 0 is read; the dialog texts are printed with the failure
    // to show what kept the invoice from printing.
    ASSERT_EQ(impressos.size(), 1u) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(impressos[0].second, 10001.0);
    // The invoice has no electronic authorisation to wait for, and after printing its row must
    // stand at 'A'.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 10001")), QStringList{"A"});

    EXPECT_EQ(cartasImpressas({10001, 10002}), (QStringList{"10001=0", "10002=1"}));
    // Key 5 carries the trip for the fuelling query. Clearing it first keeps the result to the
    // orders of trip 10001.
    core::limpaClausulaIn(5);
    core::insereClausulaIn(5, 10001.0);
    db::Query abastecimento(db());
    abastecimento.sql() = edoc::sqlAbastecimentoViagem();
    edoc::preparaAbastecimentoViagem(abastecimento);
    abastecimento.open();
    QStringList ordens;
    for (; !abastecimento.eof(); abastecimento.next())
        ordens << abastecimento.fieldByName(QStringLiteral("codigo_ordem_abastecimento")).asString() + QLatin1Char(' ')
                      + abastecimento.fieldByName(QStringLiteral("quantidade_texto")).asString();
    // The quantity is a text column because an order need not name a number: the first reads
    // "280,00 LITROS", while the second asks for a full tank.
    EXPECT_EQ(ordens, (QStringList{"10001 280,00 LITROS", "10002 COMPLETAR O TANQUE"}));
    edoc::instalaFabricaGerenciadorServico({});
}

// TEST_P bodies run only when their suite is given parameters, so the name here must be that of
// the fixture class used by the tests above.
KAVRO_DB_TEST_SUITE(GerenciadorEdocDemoDb);

} // namespace kavro::test
