// The MDF-e tab of the service manager through the face: the lot with a consult per key and each result
// applied, contingency, the lost reply and the resolve, the status text, the cancellation with the
// service manager's dialog, the closing, the e-mail, the XML and the DAMDFE preview, and the state
// setters under the database layer's fault injection.
#include "EdocTestSupport.h"
#include "FakeEdocServiceMDFe.h"
#include "GerenciadorServicoTeste.h"
#include "PortaFechada.h"
#include "RotasGravadas.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "edoc/motor/fluxos/RotasEdoc.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/rotas/servico/EnvioMDFeServico.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/search/SearchDialogs.h"
#include "platform/db/Query.h"
#include "platform/core/ErrorHandler.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc;
using DestinoMDFeFace = FakeEdocServiceMDFe::MDFe::Destino;

// These fourteen digits also sit inside the literal access keys of the line reader test. A key is
// state (2), year and month (4), CNPJ (14), model 58, series (3), number (9), emission form (1),
// code (8) and check digit, 44 digits in all, so changing this value means changing those literals
// too.
const QString kCnpjMDFeServico = QStringLiteral("11222333000181");
// The audit test searches the logged rows for this value and expects none. The driver test
// searches the request's cookie for it and expects it there.
const QString kSenhaMDFeServico = QStringLiteral("Segredo#MDFe7");

// Holds one service manager whose requests go to the fake service. A test prepares rows and the
// fake's answers, loads the tab through abaMDFe, drives a button or a form method, then compares
// the database row, the log and the requests the fake recorded.
class GerenciadorMDFeServicoDb : public CoreDbTest {
protected:
    // The base must prepare the database first, as everything after it writes there. When the base
    // skips the test, the early return leaves gerenciador_ null, and TearDown still runs.
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        preparaGerenciadorServicoTeste(db(), face_, kCnpjMDFeServico, kSenhaMDFeServico,
                                       [](TF_eDoc&) { return std::make_unique<edoc::IAcompanhamentosEdoc>(); });
        // The two reasons are separated by a semicolon. abaMDFe loads the same text into the form,
        // and the contingency test picks "Sem internet" from it.
        exec("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Falha na SEFAZ; Sem internet' WHERE CODIGO_EMPRESA = 1");
        face_.defineModo(QStringLiteral("mdfe"), QStringLiteral("Normal"));
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
        // The cast proves that the settings above selected the service kind of manager. Ownership
        // passes from the local g to the fixture, so the manager stays alive for the whole test.
        gerenciador_.reset(dynamic_cast<edoc::GerenciadorEdocServico*>(g.release()));
        ASSERT_NE(gerenciador_, nullptr);
    }
    void TearDown() override
    {
        // The manager was built last and goes first, while the database it works on is still up.
        // Resetting it is harmless when SetUp returned early.
        gerenciador_.reset();
        limpaGerenciadorServicoTeste();
        CoreDbTest::TearDown();
    }
    // Dereferences the manager, so it is valid only between a completed SetUp and TearDown. The
    // reference stays usable across several abaMDFe calls, which reload the tab of the same form.
    TF_eDoc& form() { return *gerenciador_->form(); }

    // The MDF-e tab alone over the manifests `ids` (IN-list key 16), all marked, in normal mode, with
    // the service connection of their issuer.
    void abaMDFe(const QVariantList& ids)
    {
        // Call this again after rows changed or for another selection: tests that act twice reload
        // here, so that the second action works on the current rows.
        abaMDFeTeste(form(), ids);
        form().carregarMotivosContingencia(QStringLiteral("Falha na SEFAZ; Sem internet"));
        form().setarParametrosEDoc(kCnpjMDFeServico);
    }
    // Manifests in typing (number 100 + id).
    void digitacao(std::initializer_list<int> ids)
    {
        // The rows come out with situation D and emission form 1, as the snapshot "D||1||" of the
        // refused connection test shows. The fake service is told nothing about them.
        for (int id : ids)
            insereMDFeTeste(db(), id, 100 + id);
    }
    // A manifest authorised before the test, at the face too.
    void autorizado(int id, const char* situacaoFace = "AUTORIZADA")
    {
        // The row is always written as A, while situacaoFace sets only what the fake service
        // believes. The two can therefore disagree on purpose, and a test that wants another local
        // situation updates the row afterwards.
        insereMDFeTeste(db(), id, 100 + id, "A");
        db::Query q(db());
        q.sql() << "UPDATE KAVRO_FIS.MDFE SET NUMERO_PROTOCOLO = '923260000000001', DATA_AUTORIZACAO = :data WHERE ID_MDFE = :id";
        // The fixed protocol and this moment come back in later assertions: the closing sends the
        // protocol as NumProtocolo, and the cancellation's DHEvento is 2026-12-10T09:45:00.
        q.paramByName("data").setAsDateTime(QDateTime(QDate(2026, 12, 10), QTime(9, 45, 0)));
        q.paramByName("id").setAsInteger(id);
        q.execSql();
        face_.registraMDFe(chave(id), QString::number(100 + id), QLatin1String(situacaoFace));
    }
    // The key is built from the manifest's number, not its id: id 1 has number 101. Messages and
    // logs show the number as well, so a test on id 21 looks for 121.
    static QString chave(int id) { return chaveMDFeTeste(100 + id); }
    QString campo(int id, const char* nome) { return colunaMDFeTeste(db(), id, nome); }
    QString log() { return form().RichProgresso->toPlainText(); }
    // Picks the recorded consults whose Campos list begins with the given text, in the order they
    // arrived. The prefix tells apart the kinds of consult, since a result consult and an XML
    // consult share one path.
    std::vector<PedidoHttp> consultas(const QString& campos) const
    {
        std::vector<PedidoHttp> r;
        for (const PedidoHttp& p : face_.pedidos())
            if (p.caminho == QLatin1String("/ManagerAPIWeb/mdfe/consulta") && p.consulta.value(QStringLiteral("Campos")) .startsWith(campos))
                r.push_back(p);
        return r;
    }
    // Returns the audit texts of the form that begin with the given prefix. They are sorted by
    // their text and not by time, so a test may count them or look inside them but must not read
    // the order of events from their positions.
    QStringList auditoria(const QString& inicio)
    {
        QStringList linhas;
        db::Query q(db());
        q.sql() << "SELECT OBSERVACAO FROM KAVRO.LOG_KAVRO WHERE FORM = 'F_eDoc' AND ACTION = 'insert' ORDER BY OBSERVACAO";
        q.open();
        for (; !q.eof(); q.next())
            if (q.field(0).asString().startsWith(inicio))
                linhas << q.field(0).asString();
        return linhas;
    }

    // Members are destroyed in reverse order of declaration: the manager, then the fake service it
    // talks to, then the settings. Keep gerenciador_ last so that it cannot outlive the service.
    ScopedSettings settings_;
    FakeEdocServiceMDFe face_;
    std::unique_ptr<edoc::GerenciadorEdocServico> gerenciador_;
};

// Two layouts reach this reader. In "7|key|Recebido" the key is the second field, so the part up
// to the first delimiter is dropped. A line with 999 or the contingency text has the key first and
// must not lose it. Text without a delimiter comes back whole, and an empty line gives an empty
// key.
TEST(LeituraServicoMDFe, LotReplyLinesWith999OrContingenciaAreReadFromTheirStartOthersAfterTheirFirstField)
{
    struct Caso {
        const char* linha;
        const char* chave;
    } casos[] = {
        {"7|23261211222333000181580010000001011000001010|Recebido", "23261211222333000181580010000001011000001010"},
        {"23261211222333000181580010000001021000001020|999|Registrado", "23261211222333000181580010000001021000001020"},
        {"23261211222333000181580010000001031000001030|MDFe registrado em contingência", "23261211222333000181580010000001031000001030"},
        {"OK", "OK"},
        {"", ""},
    };
    // The line is decoded as UTF-8 because the contingency case is recognised by accented text,
    // which a Latin-1 reading would spoil.
    for (const Caso& c : casos)
        EXPECT_EQ(edoc::chaveLinhaLoteMDFe(QString::fromUtf8(c.linha), QStringLiteral("|")), QString::fromUtf8(c.chave)) << c.linha;
    // the consult after a send has no cstat: the reader's positions get an empty one
    EXPECT_EQ(edoc::linhaConsultaLoteMDFe(QStringLiteral("P|K|Autorizado|AUTORIZADA"), QStringLiteral("|")), QStringLiteral("P|K||Autorizado|AUTORIZADA"));
}

// The reader gives four results from one text: the environment, the mode as written, the combo
// index that goes with it, and the authority's message without its code.
TEST(LeituraServicoMDFe, StatusTextGivesEnvironmentModeAndTheAuthoritysSituation)
{
    // Only the mode and the NORMAL line vary. The SCAN line also holds a code and a message, and
    // the bracketed section follows at the end, so a reader that took the wrong line would return
    // "Paralisado" instead of the expected text.
    const auto status = [](const QString& modo, const QString& normal) {
        return edoc::lerStatusMDFe(QStringLiteral("AMBIENTE=Homologacao\r\nMODOATUAL=") + modo + QStringLiteral("\r\nSCAN=108|Paralisado\r\nNORMAL=")
                                   + normal + QStringLiteral("\r\n[Estatística]\r\nDocumentos=0\r\n"));
    };
    // From "107|Servico|em|Operacao" the reader drops "107|" and turns the remaining delimiters
    // into spaces, which gives "Servico em Operacao". The semicolon in a later case becomes a
    // space in the same way.
    const edoc::StatusServicoMDFe normal = status(QStringLiteral("Normal"), QStringLiteral("107|Servico|em|Operacao"));
    EXPECT_EQ(normal.ambiente, QStringLiteral("Homologacao"));
    EXPECT_EQ(normal.modo, QStringLiteral("Normal"));
    EXPECT_EQ(normal.indiceModo, 0);
    EXPECT_EQ(normal.sefaz, QStringLiteral("Servico em Operacao")) << "the code and its delimiter (4 characters) are skipped";
    // the mode is compared as written: "NORMAL" is not "Normal" and selects the contingency entry
    EXPECT_EQ(status(QStringLiteral("NORMAL"), QStringLiteral("107|Ok")).indiceModo, 1);
    // The mode text passes through unchanged while the index has just two outcomes here: 0 for
    // exactly "Normal" and 1 for the other spellings tried.
    EXPECT_EQ(status(QStringLiteral("CONTINGENCIA"), QStringLiteral("107|Ok")).modo, QStringLiteral("CONTINGENCIA"));
    EXPECT_EQ(status(QStringLiteral("CONTINGENCIA"), QStringLiteral("107|Ok")).indiceModo, 1);
    // a shorter or longer code loses only its digits and its delimiter
    EXPECT_EQ(status(QStringLiteral("Normal"), QStringLiteral("99|Servico;Lento")).sefaz, QStringLiteral("Servico Lento"));
    // A four-digit code loses five characters. A fixed cut of four would leave the delimiter
    // behind and show a leading space or bar.
    EXPECT_EQ(status(QStringLiteral("Normal"), QStringLiteral("1070|Servico")).sefaz, QStringLiteral("Servico"));
}

TEST_P(GerenciadorMDFeServicoDb, GerenciarMDFeShowsTheTabAloneWithTheIssuersServiceAndAnEmptyListShowsNothing)
{
    {
        // Key 16 is the IN-list from which gerenciarMDFe takes its manifests. Clearing it stands
        // for a caller that selected nothing, so the message must appear and no dialog may run.
        core::limpaClausulaIn(16);
        ui::ScopedScriptedDialogs dialogos;
        gerenciador_->gerenciarMDFe();
        EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado")});
        EXPECT_TRUE(dialogos.dialogsRun().empty()) << "the form is not shown";
    }
    digitacao({5});
    // This CNPJ differs from the one in the fixture's constant, so finding it in the cookie proves
    // that it was read from the manifest's row and not from the configured company.
    exec("UPDATE KAVRO_FIS.MDFE SET EMITENTE_CNPJ = '99888777000166' WHERE ID_MDFE = 5");
    core::limpaClausulaIn(16);
    core::insereClausulaIn(16, 5);
    // A manager of its own is used here, so nothing left on the fixture's form by the empty call
    // can influence which tabs and buttons appear.
    edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
    auto* servico = dynamic_cast<edoc::GerenciadorEdocServico*>(g.get());
    ASSERT_NE(servico, nullptr);
    ui::ScopedScriptedDialogs dialogos;
    QStringList abas, modos;
    bool encerra = false, condutor = true;
    QString rotulo, cookie;
    // The handler stands in for the user while the form is up. It only copies the state into
    // locals, and the expectations run after gerenciarMDFe has returned.
    dialogos.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc&>(d);
        // All the tabs exist in the widget and are merely hidden, so the count alone would prove
        // nothing. Only the visible ones are collected.
        for (int i = 0; i < f.PageControl1->count(); ++i)
            if (f.PageControl1->isTabVisible(i))
                abas << f.PageControl1->tabText(i);
        for (int i = 0; i < f.comboModo->count(); ++i)
            modos << f.comboModo->itemText(i);
        // isVisibleTo asks whether the button would show if the form did. isVisible would also
        // depend on the form itself being on screen.
        encerra = f.btnEncerra->isVisibleTo(&f);
        condutor = f.btnInserirCondutor->isVisibleTo(&f);
        rotulo = f.LblDanfeDacte->text();
        cookie = QString::fromUtf8(f.servico.cookie());
        // Zero is QDialog::Rejected, so the form ends as if the user had closed it without
        // confirming.
        return 0;
    });
    g->gerenciarMDFe();
    EXPECT_EQ(abas, QStringList{QStringLiteral("MDFe")});
    EXPECT_EQ(modos, (QStringList{QStringLiteral("Normal"), QStringLiteral("Contingência")}));
    EXPECT_TRUE(encerra);
    EXPECT_FALSE(condutor);
    EXPECT_EQ(rotulo, QStringLiteral("DAMDFE"));
    EXPECT_TRUE(cookie.contains(QLatin1String("cnpj=99888777000166"))) << "the issuer's CNPJ in the service's header";
}

TEST_P(GerenciadorMDFeServicoDb, TheLoadListScrollAndTheTabChangeShowTheManifestsOfTheLoadList)
{
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA) VALUES (9870, NULL, 0)");
    // The manifest carries load list 9870, which is the link that the scroll handler must follow
    // to find it.
    insereMDFeTeste(db(), 7, 107, "D", 9870);
    TF_eDoc& f = form();
    // The tab is hidden first so that the later visibility check can pass only if the scroll
    // handler showed it again.
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetMDFe), false);
    db::Query linha(db());
    linha.sql() << "SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 9870";
    linha.open();
    // The handler is called directly with a query open on the load list's row, in place of a user
    // scrolling a grid. The one record expected afterwards is manifest 7.
    f.Q_RomaneioAfterScroll(linha);
    EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheetMDFe)));
    EXPECT_EQ(f.Q_MDFe->recordCount(), 1);

    ui::ScopedScriptedDialogs dialogos;
    f.PageControl1->setCurrentWidget(f.TabSheetMDFe);
    // The change handler is called by hand after the tab is selected. It arranges the buttons, the
    // label and the modes for MDF-e, and it asks the service for its status, which is where the
    // text in lblSefaz comes from.
    f.PageControl1Change();
    EXPECT_TRUE(f.btnEncerra->isVisibleTo(&f));
    EXPECT_FALSE(f.btnPreview->isVisibleTo(&f));
    EXPECT_FALSE(f.btnInserirCondutor->isVisibleTo(&f));
    EXPECT_EQ(f.LblDanfeDacte->x(), 350);
    EXPECT_EQ(f.comboModo->count(), 2);
    EXPECT_EQ(f.lblSefaz->text(), QStringLiteral("Servico em Operacao")) << "the MDF-e status of the issuer";
}

// The full path of a good send: the selection goes out as one lot, the service is then consulted
// once per key, and each consult's result is written to its own row. The checks follow the same
// path through the rows, the requests, the log and the audit table.
TEST_P(GerenciadorMDFeServicoDb, EnviaSendsTwoManifestsInOneLotEachConsultedByItsKeyAndAuditsTheReplies)
{
    digitacao({1, 2});
    abaMDFe({1, 2});
    ui::ScopedScriptedDialogs dialogos;
    form().btnEnvia->click();

    for (int id : {1, 2}) {
        EXPECT_EQ(campo(id, "SITUACAO_MDFE"), QStringLiteral("A")) << log().toStdString();
        // The protocol is compared with the fake's own record for that key, so a mix-up of the two
        // manifests' replies would fail here.
        EXPECT_EQ(campo(id, "NUMERO_PROTOCOLO"), face_.mdfe(chave(id))->protocolo);
        // mdfeProc is the wrapper that joins the manifest with its authorisation protocol, so this
        // start shows that the processed XML was stored and not the one that was sent.
        EXPECT_TRUE(campo(id, "ARQUIVO_MDFE").startsWith(QLatin1String("<mdfeProc"))) << campo(id, "ARQUIVO_MDFE").left(80).toStdString();
        EXPECT_TRUE(campo(id, "ARQUIVO_TX2").contains(QLatin1String("incluirenviMDFe")));
        EXPECT_EQ(campo(id, "FORMA_EMISSAO"), QStringLiteral("1"));
        EXPECT_EQ(campo(id, "USUARIO_TRANSMISSAO"), QStringLiteral("JOAO"));
    }
    const QStringList lotes = face_.lotesMDFe();
    // Two lots would leave both rows authorised as well, so the number of requests has to be
    // checked separately.
    ASSERT_EQ(lotes.size(), 1) << "one lot for the selection";
    EXPECT_TRUE(lotes.first().startsWith(QLatin1String("Formato=tx2")));
    EXPECT_TRUE(lotes.first().contains(chave(1)) && lotes.first().contains(chave(2)));
    // The consults carry a prefix of their field list here and must end with nlote, which is
    // checked next. The filter of each names a single key, in the order of the selection.
    const std::vector<PedidoHttp> porChave = consultas(QStringLiteral("nprotenvio,chave,motivo"));
    ASSERT_EQ(porChave.size(), 2u);
    EXPECT_TRUE(porChave[0].consulta.value(QStringLiteral("Campos")).endsWith(QLatin1String(",nlote")));
    EXPECT_EQ(FakeEdocService::filtroConsulta(porChave[0]), QStringLiteral("chave=") + chave(1));
    EXPECT_EQ(FakeEdocService::filtroConsulta(porChave[1]), QStringLiteral("chave=") + chave(2));
    // the consult after a send carries no cstat: the line's code is empty
    EXPECT_TRUE(log().contains(QStringLiteral("MDFe: 101 : Resultado:   Autorizado o uso do MDF-e"))) << log().toStdString();

    // The row is filed under 102, the number of the last manifest in the selection, yet its text
    // holds the key of 101, because the one reply covers the whole lot.
    const QStringList retorno = auditoria(QStringLiteral("Retorno MDFE - 102 - "));
    ASSERT_EQ(retorno.size(), 1);
    EXPECT_TRUE(retorno.first().contains(chave(1)));
    const QStringList consulta = auditoria(QStringLiteral("Consulta MDFE - 102 - "));
    EXPECT_EQ(consulta.size(), 2) << "one row per consult, each with the list so far";
    for (const QString& linha : retorno + consulta) {
        // The text after the prefix is limited to 1800 characters, which matters for the consult
        // rows because they repeat the list gathered so far and grow with the selection.
        EXPECT_LE(linha.size(), QStringLiteral("Consulta MDFE - 102 - ").size() + 1800);
        // The audit table can be read by people who do not hold the service password, so neither
        // the password nor the ManagerAPIWeb cookie text may reach it.
        EXPECT_FALSE(linha.contains(kSenhaMDFeServico));
        EXPECT_FALSE(linha.contains(QLatin1String("ManagerAPIWeb=")));
    }
}

TEST_P(GerenciadorMDFeServicoDb, TheLotAppliesEveryResultWithItsXmlAndAFailingLineLeavesTheNextApplied)
{
    // Number 111 has no destiny of its own and takes the fake's normal authorisation. The others
    // cover denied, cancelled, closed, a reply without protocol and a lot still in process, so one
    // send passes through each kind of result.
    digitacao({11, 12, 13, 14, 15, 16});
    face_.defineDestinoMDFe(chave(12), DestinoMDFeFace::Denegada);
    face_.defineDestinoMDFe(chave(13), DestinoMDFeFace::Cancelada);
    face_.defineDestinoMDFe(chave(14), DestinoMDFeFace::Encerrada);
    face_.defineDestinoMDFe(chave(16), DestinoMDFeFace::Processando);
    // the service reports 115 authorised without a protocol: its state cannot be written
    face_.respondeConsultaMDFe(chave(15), QStringLiteral("nprotenvio"),
                               QStringLiteral("|%1|Autorizado o uso do MDF-e|AUTORIZADA|N||||115|1||||7").arg(chave(15)));
    abaMDFe({11, 12, 13, 14, 15, 16});
    ui::ScopedScriptedDialogs dialogos;
    form().btnEnvia->click();

    // The service's words become one letter in the row: authorised A, denied G, cancelled C,
    // closed E and still in process P.
    EXPECT_EQ(campo(11, "SITUACAO_MDFE"), QStringLiteral("A"));
    EXPECT_EQ(campo(12, "SITUACAO_MDFE"), QStringLiteral("G"));
    EXPECT_TRUE(campo(12, "ARQUIVO_MDFE").startsWith(QLatin1String("<mdfeProc")));
    EXPECT_EQ(campo(13, "SITUACAO_MDFE"), QStringLiteral("C"));
    // The stored text must equal the fake's cancellation XML exactly, so anything that follows the
    // closing tag in the reply must have been removed.
    EXPECT_EQ(campo(13, "XML_CANCELAMENTO"), face_.mdfe(chave(13))->xmlCancelamento) << "the cancellation XML cut after its closing tag";
    EXPECT_FALSE(campo(13, "DATA_CANCELAMENTO").isEmpty());
    EXPECT_EQ(campo(14, "SITUACAO_MDFE"), QStringLiteral("E"));
    EXPECT_EQ(campo(14, "NUMERO_PROTOCOLO_ENCERRAMENTO"), face_.mdfe(chave(14))->protocoloEncerramento);
    EXPECT_FALSE(campo(14, "DATA_ENCERRAMENTO").isEmpty());
    // The send moves the rows to P before the results are known. When writing A fails for 115,
    // that P is what remains, and a later resolve can pick the manifest up again.
    EXPECT_EQ(campo(15, "SITUACAO_MDFE"), QStringLiteral("P")) << "the failing line leaves its manifest in processing";
    EXPECT_TRUE(log().contains(QLatin1String("Problemas ao setar a MDFe para Autorizada"))) << log().toStdString();
    // Manifest 16 stands after the failing one on purpose: its own log line below shows that the
    // loop went on, as the situation P alone would also be there had it stopped.
    EXPECT_EQ(campo(16, "SITUACAO_MDFE"), QStringLiteral("P")) << "applied after the failing line";
    EXPECT_TRUE(log().contains(QLatin1String("MDFe: 116 : Resultado:   Lote em processamento"))) << log().toStdString();
}

TEST_P(GerenciadorMDFeServicoDb, ContingencyNeedsItsReasonAndStoresFormTwoWithTheServerDateNormalClearsBoth)
{
    digitacao({21, 22});
    // Row 22 begins with form 2 and an old reason, so the normal send in the second half has
    // something to clear.
    exec("UPDATE KAVRO_FIS.MDFE SET FORMA_EMISSAO = 2, CONTINGENCIA_JUSTIFICATIVA = 'antiga' WHERE ID_MDFE = 22");
    // The fake's mode and the form's combo are set separately. Both must say contingency, since
    // the service decides how it registers the lot and the form decides whether a reason is
    // demanded and stored.
    face_.defineModo(QStringLiteral("mdfe"), QStringLiteral("CONTINGENCIA"));
    abaMDFe({21});
    TF_eDoc& f = form();
    f.comboModo->setCurrentIndex(1);
    // Index -1 means that nothing is chosen. The send must stop at the warning, before a lot goes
    // out.
    f.ComboBoxMotivoContingencia->setCurrentIndex(-1);
    {
        ui::ScopedScriptedDialogs dialogos;
        f.btnEnvia->click();
        ASSERT_FALSE(dialogos.texts().isEmpty());
        EXPECT_EQ(dialogos.texts().last(), QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        EXPECT_TRUE(face_.lotesMDFe().isEmpty());
    }
    f.ComboBoxMotivoContingencia->setCurrentIndex(f.ComboBoxMotivoContingencia->findText(QStringLiteral("Sem internet")));
    // The stored date comes from the database server, whose clock may be a little behind this one
    // and whose date type may drop fractions of a second. Five seconds of slack keep the
    // comparison from failing for that alone.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-5);
    {
        ui::ScopedScriptedDialogs dialogos;
        f.btnEnvia->click();
    }
    EXPECT_EQ(campo(21, "FORMA_EMISSAO"), QStringLiteral("2"));
    EXPECT_EQ(campo(21, "CONTINGENCIA_JUSTIFICATIVA"), QStringLiteral("Sem internet"));
    db::Query q(db());
    q.sql() << "SELECT CONTINGENCIA_DATA FROM KAVRO_FIS.MDFE WHERE ID_MDFE = 21";
    q.open();
    EXPECT_GE(q.field(0).asDateTime(), antes);
    EXPECT_EQ(campo(21, "SITUACAO_MDFE"), QStringLiteral("P")) << "registered in contingency: processing until authorised";
    EXPECT_TRUE(log().contains(QStringLiteral("MDFe: 121 : Resultado: MDFe emitido em Contingência"))) << log().toStdString();

    // Both sides return to normal mode before the second manifest is sent, for the same reason
    // that both were set to contingency above.
    face_.defineModo(QStringLiteral("mdfe"), QStringLiteral("Normal"));
    abaMDFe({22});
    ui::ScopedScriptedDialogs dialogos;
    f.comboModo->setCurrentIndex(0);
    f.btnEnvia->click();
    EXPECT_EQ(campo(22, "SITUACAO_MDFE"), QStringLiteral("A")) << log().toStdString();
    EXPECT_EQ(campo(22, "FORMA_EMISSAO"), QStringLiteral("1"));
    // Reason and date must go together with form 2: a row with form 1 that kept them would
    // describe a contingency that no longer applies.
    EXPECT_TRUE(campo(22, "CONTINGENCIA_JUSTIFICATIVA").isEmpty());
    EXPECT_TRUE(campo(22, "CONTINGENCIA_DATA").isEmpty());
}

// The service road's lot with the connection refused (nothing listens on the port): nothing of it was
// sent, so both manifests are back as they were before the send (typing, no transmitting user, their
// emission form and reason) and the red line says so.
TEST_P(GerenciadorMDFeServicoDb, ARefusedConnectionPutsTheLotBackAsItWas)
{
    digitacao({31, 32});
    exec("UPDATE KAVRO_FIS.MDFE SET FORMA_EMISSAO = 2, CONTINGENCIA_JUSTIFICATIVA = 'antiga' WHERE ID_MDFE = 32");
    // The snapshot joins the columns that a send changes into one text, so a single comparison
    // before and after covers them all.
    const auto estado = [this](int id) { return estadoEnvioMDFeTeste(db(), id); };
    const std::string antes31 = estado(31), antes32 = estado(32);
    // These literals pin the starting point. Without them, two equally wrong or empty snapshots
    // would also compare as equal.
    EXPECT_EQ(antes31, "D||1||");
    EXPECT_EQ(antes32, "D||2||antiga");

    // A connection separate from the form's is aimed at a port where nothing listens. The refusal
    // happens before a byte is sent, which is what separates this case from a lost reply: there
    // the service may have worked, here it cannot have.
    edoc::ConexaoServicoEdoc fechada;
    edoc::ParametrosServicoEdoc p;
    p.host = QStringLiteral("http://127.0.0.1");
    p.porta = QString::number(portaFechadaLocal());
    fechada.configura(p);
    edoc::ContextoEnvioMDFeServico c;
    // The context holds a plain pointer, so the connection must stay alive until enviarMDFe
    // returns.
    c.servico = &fechada;
    QStringList vermelhas;
    // Only red lines with text are kept, because the message checked below must be shown as an
    // error and not as ordinary progress.
    c.log = [&](const QString& texto, const QColor& cor) {
        if (cor == QColor(Qt::red) && !texto.isEmpty())
            vermelhas << texto;
    };
    // This road reads its selection from IN-list key 1 and not from the tab's key 16, so the list
    // is cleared and filled here before the query is opened.
    core::limpaClausulaIn(1);
    for (int id : {31, 32})
        core::insereClausulaIn(1, double(id));
    db::Query selecao(db());
    edoc::abrirMDFeSelecionado(selecao);
    ui::ScopedScriptedDialogs dialogos;
    edoc::EnvioMDFeServico(c).enviarMDFe(selecao);

    EXPECT_EQ(estado(31), antes31);
    EXPECT_EQ(estado(32), antes32);
    EXPECT_TRUE(face_.lotesMDFe().isEmpty());
    EXPECT_TRUE(vermelhas.join(QLatin1Char('\n')).contains(QStringLiteral("Nada foi transmitido à SEFAZ: o MDFe permanece como estava antes do envio.")))
        << vermelhas.join(QLatin1Char('\n')).toStdString();
}

// The service received and authorised the lot, but the sender cannot know that. Putting the rows
// back to typing would allow a second send of authorised manifests, so they stay in processing
// until the resolve asks the service.
TEST_P(GerenciadorMDFeServicoDb, ALostLotReplyLeavesBothInProcessingAndTheResolveRecordsWhatTheServiceDid)
{
    digitacao({31, 32});
    abaMDFe({31, 32});
    // The fake carries out the request and drops only its answer, so its own records already say
    // authorised while the rows do not.
    face_.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/mdfe/envia"));
    {
        ui::ScopedScriptedDialogs dialogos;
        form().btnEnvia->click();
    }
    EXPECT_EQ(campo(31, "SITUACAO_MDFE") + campo(32, "SITUACAO_MDFE"), QStringLiteral("PP"));
    EXPECT_EQ(face_.mdfe(chave(31))->situacao, QStringLiteral("AUTORIZADA")) << "the face processed the lot";
    // A discard is ruled out for the same reason: it would drop at the service a lot that may have
    // succeeded.
    EXPECT_TRUE(face_.pedidosMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/descarta")).empty());

    // The tab is loaded again so that the resolve sees the situation P written by the send.
    abaMDFe({31, 32});
    ui::ScopedScriptedDialogs dialogos;
    form().btnResolve->click();
    EXPECT_EQ(campo(31, "SITUACAO_MDFE") + campo(32, "SITUACAO_MDFE"), QStringLiteral("AA")) << log().toStdString();
    EXPECT_EQ(campo(31, "NUMERO_PROTOCOLO"), face_.mdfe(chave(31))->protocolo);
    EXPECT_TRUE(campo(31, "ARQUIVO_MDFE").startsWith(QLatin1String("<mdfeProc")));
    EXPECT_TRUE(face_.pedidosMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/resolve")).empty()) << "authorised at the service: nothing to resolve";
}

// Three failures of one action with three outcomes. Without a reply the manifest stays in P, since
// nothing is known. After an exception from a service that knows the manifest, it is discarded
// there and returns to typing. When the service does not know it, it returns to typing without a
// discard.
TEST_P(GerenciadorMDFeServicoDb, AFailedResolveDiscardsOnlyWhenTheServiceAnsweredAndKnewTheManifest)
{
    for (int id : {41, 42, 43}) {
        insereMDFeTeste(db(), id, 100 + id, "P");
        // Manifest 43 exists only in the database, which produces the reply for an unknown key.
        if (id != 43)
            face_.registraMDFe(chave(id), QString::number(100 + id), QStringLiteral("ENVIADA"));
    }
    // 141: the resolve's reply is lost; 142: an exception reply; 143: unknown at the service
    face_.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"));
    abaMDFe({41, 42, 43});
    ui::ScopedScriptedDialogs dialogos;
    // Scripted replies are used up in order, one per request. The dropped request for 41 takes
    // this one, and without it the exception would go to 41 and leave 42 with the fake's normal
    // behaviour.
    face_.respondeMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"), QStringLiteral("OK"));   // consumed by the lost one
    face_.respondeMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/resolve"), face_.excecao(QStringLiteral("EspdManMDFeException"), QStringLiteral("Falha no Manager")));
    form().btnResolve->click();

    EXPECT_EQ(campo(41, "SITUACAO_MDFE"), QStringLiteral("P")) << log().toStdString();
    EXPECT_EQ(campo(42, "SITUACAO_MDFE"), QStringLiteral("D"));
    EXPECT_EQ(campo(43, "SITUACAO_MDFE"), QStringLiteral("D"));
    QStringList descartadas;
    for (const auto& p : face_.pedidosMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/descarta")))
        descartadas << p.campos.value(QStringLiteral("chaveNota"));
    EXPECT_EQ(descartadas, QStringList{chave(42)}) << "no discard without a reply, none for a manifest the service does not know";
    // The name of the exception for an unknown key says CTe although the document is an MDF-e. It
    // is matched as the service sends it.
    EXPECT_TRUE(log().contains(QLatin1String("EspdManCTeHandleNotFoundException")));
    EXPECT_TRUE(log().contains(QLatin1String("EspdManMDFeException Falha no Manager")));
    EXPECT_EQ(auditoria(QStringLiteral("Resolve MDFE - ")).size(), 2) << "the answered resolves";
}

TEST_P(GerenciadorMDFeServicoDb, TheStatusRefreshShowsTheServiceAndAnExpiredCertificateStopsIt)
{
    digitacao({51});
    abaMDFe({51});
    TF_eDoc& f = form();
    f.btnAtualizaStatus->setEnabled(true);
    f.atualizarStatusMDFe();
    EXPECT_EQ(f.lblAmbiente->text(), QStringLiteral("Homologacao"));
    EXPECT_EQ(f.lblSefaz->text(), QStringLiteral("Servico em Operacao"));
    EXPECT_EQ(f.comboModo->currentIndex(), 0);
    EXPECT_TRUE(f.TimerAtualizaStatus->isActive());

    // The timer is stopped by hand so that finding it inactive at the end proves that the second
    // refresh did not start it again.
    f.TimerAtualizaStatus->stop();
    f.btnAtualizaStatus->setEnabled(true);
    // A marker text: if it is still there after the refresh, the status answer was not applied.
    f.lblSefaz->setText(QStringLiteral("antes"));
    FakeEdocService::Sefaz sefaz;
    // The handler ignores its argument and answers with a day in the past, so whichever
    // certificate is asked for counts as expired.
    sefaz.vencimentoCertificado = [](const QString&) { return QDate(2020, 1, 1); };
    face_.ligaSefaz(sefaz);
    ui::ScopedScriptedDialogs dialogos;
    f.atualizarStatusMDFe();
    EXPECT_TRUE(f.MemoMensagemFalhaComunicacao->toPlainText().contains(QLatin1String("CERTIFICADO VENCIDO"))) << "the expired certificate's panel";
    EXPECT_EQ(f.lblSefaz->text(), QStringLiteral("antes"));
    EXPECT_FALSE(f.TimerAtualizaStatus->isActive());
}

// "Envia", "Resolve" and "Encerra" of the service manager over a scripted MDF-e road: the road asked for
// the marked manifest and only the workflow's own writes; nothing of the send reaches the service.
TEST_P(GerenciadorMDFeServicoDb, TheTabRunsOverTheMDFeRoadTheManagerHolds)
{
    // Each case names a button, the situation before, the requests the road must receive in order,
    // and the situation after. The button is a pointer to a member, so one loop can click a
    // different one each time.
    const struct {
        const char* caso;
        int id;
        const char* antes;
        QPushButton* TF_eDoc::*botao;
        QStringList pedidos;
        const char* situacao;
    } casos[] = {
        {"Envia", 81, "D", &TF_eDoc::btnEnvia, {"envio"}, "P"},
        {"Resolve", 83, "P", &TF_eDoc::btnResolve, {"consulta 83 " + chave(83).right(4), "resolve 83", "aplica "}, "P"},
        {"Encerra", 85, "A", &TF_eDoc::btnEncerra, {"encerra 85", "consulta 85 " + chave(85).right(4)}, "E"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        insereMDFeTeste(db(), c.id, 100 + c.id, c.antes);
        abaMDFe({c.id});
        QStringList pedidos;
        // Only the MDF-e entry of the form's own set of roads is replaced, so the rest of the form
        // keeps working as in the other tests.
        edoc::RotasEdoc rotas = form().rotasServico();
        // The factory writes into this pass's list through a reference, so each pass installs a
        // factory of its own before clicking.
        rotas.mdfe = [&]() -> std::unique_ptr<edoc::IRotaMDFe> {
            auto r = std::make_unique<RotaMDFeGravada>(pedidos);
            // The recorded road answers the consult with E in the closing case and with P
            // otherwise. That is why Encerra ends in E, while Resolve finds the manifest still in
            // process and has to go on to the resolve request.
            r->situacaoConsulta = QLatin1String(c.situacao) == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("P");
            return r;
        };
        form().instalaRotas(std::move(rotas));
        ui::ScopedScriptedDialogs dialogos;
        // One confirmation is prepared for a workflow that asks before acting.
        dialogos.answer(ui::Button::Yes);
        (form().*c.botao)->click();
        EXPECT_EQ(pedidos, c.pedidos) << log().toStdString() << dialogos.texts().join(QLatin1Char('|')).toStdString();
        // The scripted road writes no row, so the P after Envia comes from the workflow, which
        // marks the manifest before it transmits.
        EXPECT_EQ(campo(c.id, "SITUACAO_MDFE"), QLatin1String(c.situacao)) << log().toStdString();
        for (const PedidoHttp& p : face_.pedidos())
            EXPECT_NE(p.caminho, QStringLiteral("/ManagerAPIWeb/mdfe/envia")) << "nothing sent to the service";
    }
}

// One call over three manifests: 61 is accepted, 62 is closed and refused before a request is
// made, and 63 reaches the service and is turned down. One manifest's failure must not prevent the
// others from being handled.
TEST_P(GerenciadorMDFeServicoDb, CancellationWrites135AndRefusesClosedAndRaisesAnotherStatus)
{
    autorizado(61);
    autorizado(62, "ENCERRADA");
    // The helper stores A in the row, so the closed situation is written here to agree with what
    // the fake service holds.
    exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'E' WHERE ID_MDFE = 62");
    autorizado(63);
    // The scripted refusal is tied to the key of 63, so it cannot be used up by the request for
    // 61.
    face_.respondeMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"), QStringLiteral("|217|Rejeição: MDF-e já encerrado"), chave(63));
    abaMDFe({61, 62, 63});
    TF_eDoc& f = form();
    db::Query* selecao = f.selecionarMDFe();
    ui::ScopedScriptedDialogs dialogos;
    // This check looks at the selection as a whole and lets E pass. The closed manifest is refused
    // later, inside cancelarMDFe, with the warning searched for below.
    EXPECT_TRUE(f.validarCancelamentoMDFe(*selecao)) << "A and E pass the selection's check";
    // The ampersand and the equals sign are the characters that divide a form-encoded body. If
    // they were not escaped, the text would be cut at "&" and the rest would arrive as a field of
    // its own.
    const QString justificativa = QStringLiteral("Carga desistida & refeita=sim");
    // The dialog is answered by its type. The text must be in the memo before the button is
    // clicked, since the caller takes the justification when the dialog ends.
    dialogos.answerDialog<edoc::TF_eDocCancelamento>([&](edoc::TF_eDocCancelamento& d) {
        d.MemoJustificativaCancelamento->setPlainText(justificativa);
        d.B_Sair->click();
        return 0;
    });
    f.cancelarMDFe(*selecao);

    EXPECT_EQ(campo(61, "SITUACAO_MDFE"), QStringLiteral("C")) << log().toStdString();
    EXPECT_EQ(campo(61, "NUMERO_PROTOCOLO_CANCELAMENTO"), face_.mdfe(chave(61))->protocoloCancelamento);
    EXPECT_EQ(campo(61, "JUSTIFICATIVA_CANCELAMENTO"), justificativa);
    EXPECT_EQ(campo(61, "USUARIO_CANCELAMENTO"), QStringLiteral("JOAO"));
    EXPECT_EQ(campo(62, "SITUACAO_MDFE"), QStringLiteral("E")) << "refused per manifest";
    // The service did receive this request, so the row is not simply put back to A. It stays in
    // processing until a resolve reads the real situation.
    EXPECT_EQ(campo(63, "SITUACAO_MDFE"), QStringLiteral("P")) << "another status: processing, the resolve brings it back";
    EXPECT_TRUE(log().contains(QStringLiteral("Rejeição: MDF-e já encerrado")));
    bool avisoEncerrada = false;
    for (const QString& t : dialogos.texts())
        avisoEncerrada |= t == QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!");
    EXPECT_TRUE(avisoEncerrada);
    const auto pedidos = face_.pedidosMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"));
    // Two requests for three manifests: the closed one was refused without asking the service.
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].campos.value(QStringLiteral("Justificativa")), justificativa) << "the value arrives as one field";
    EXPECT_EQ(pedidos[0].campos.keys(), (QStringList{QStringLiteral("ChaveNota"), QStringLiteral("DHEvento"), QStringLiteral("Justificativa")}));
    // This is the moment that autorizado() stored as the authorisation date, written in ISO form
    // without an offset.
    EXPECT_EQ(pedidos[0].campos.value(QStringLiteral("DHEvento")), QStringLiteral("2026-12-10T09:45:00"));
}

// The closing has two steps: the event is posted, then a consult supplies the protocol and the
// date that are written. The second half makes the event fail and expects the row untouched, the
// error box, and the form ready for use again.
TEST_P(GerenciadorMDFeServicoDb, EncerraWritesTheConsultedClosingAndAnErrorRollsBackWithItsBox)
{
    autorizado(71);
    autorizado(72);
    abaMDFe({71});
    TF_eDoc& f = form();
    {
        ui::ScopedScriptedDialogs dialogos;
        dialogos.answer(ui::Button::Yes);
        f.btnEncerra->click();
    }
    EXPECT_EQ(campo(71, "SITUACAO_MDFE"), QStringLiteral("E")) << log().toStdString();
    // The closing protocol is the one the fake created for the event and is kept apart from the
    // authorisation protocol, which is sent in the request below.
    EXPECT_EQ(campo(71, "NUMERO_PROTOCOLO_ENCERRAMENTO"), face_.mdfe(chave(71))->protocoloEncerramento);
    EXPECT_EQ(campo(71, "USUARIO_ENCERRAMENTO"), QStringLiteral("JOAO"));
    EXPECT_FALSE(campo(71, "DATA_ENCERRAMENTO").isEmpty());
    const auto pedidos = face_.pedidosMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/encerra"));
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].campos.value(QStringLiteral("CodUfEncerramento")), QStringLiteral("23"));
    // In the IBGE codes the first two digits of a municipality are its state, so 2304400 has to go
    // with the state code 23 of the line above.
    EXPECT_EQ(pedidos[0].campos.value(QStringLiteral("CodMunicipioEncerramento")), QStringLiteral("2304400"));
    EXPECT_EQ(pedidos[0].campos.value(QStringLiteral("SequenciaEvento")), QStringLiteral("1"));
    EXPECT_EQ(pedidos[0].campos.value(QStringLiteral("NumProtocolo")), QStringLiteral("923260000000001"));

    face_.respondeMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/encerra"), face_.excecao(QStringLiteral("EspdManMDFeException"), QStringLiteral("Evento recusado")));
    abaMDFe({72});
    ui::ScopedScriptedDialogs dialogos;
    dialogos.answer(ui::Button::Yes);
    f.btnEncerra->click();
    // The manifest is authorised as before and has no closing date, so nothing of the attempt was
    // kept in the row.
    EXPECT_EQ(campo(72, "SITUACAO_MDFE"), QStringLiteral("A"));
    EXPECT_TRUE(campo(72, "DATA_ENCERRAMENTO").isEmpty());
    bool caixa = false;
    for (const QString& t : dialogos.texts())
        caixa |= t.startsWith(QLatin1String("Ocorreu um erro durante o Encerramento da MDFe."));
    EXPECT_TRUE(caixa);
    EXPECT_TRUE(log().contains(QLatin1String("EspdManMDFeException Evento recusado")));
    EXPECT_TRUE(f.btnEnvia->isEnabled()) << "the buttons come back";
}

TEST_P(GerenciadorMDFeServicoDb, EmailGoesOncePerBillingAddressAndTheCheckLetsAuthorisedAndCancelledThrough)
{
    autorizado(81);
    insereMDFeTeste(db(), 82, 182, "C");
    insereMDFeTeste(db(), 83, 183, "D");
    // Manifest 81 is tied to an entity with four addresses, three of type FA and one of type CO.
    // The FA addresses are the ones that must receive a message, so three requests are expected
    // and the fourth address must not appear.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (9801, 'Transportes Exemplo', 9801)");
    exec("UPDATE KAVRO_FIS.MDFE SET EMITENTE_ID_ENTIDADE = 9801 WHERE ID_MDFE = 81");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (98011, 9801, 'FA', 'a@exemplo.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (98012, 9801, 'FA', 'b@exemplo.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (98013, 9801, 'FA', 'c&d@exemplo.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (98014, 9801, 'CO', 'x@exemplo.com.br')");
    abaMDFe({81, 82, 83});
    TF_eDoc& f = form();
    {
        ui::ScopedScriptedDialogs dialogos;
        // One manifest in typing is enough to refuse the whole selection. The message names just
        // the offending number, 183, and not 181 or 182.
        EXPECT_FALSE(f.verificaSelecaoReenviarEmailMDFe(*f.selecionarMDFe()));
        ASSERT_EQ(dialogos.texts().size(), 1);
        EXPECT_EQ(dialogos.texts().last(),
                  QStringLiteral("Para a(s) mdfe(s) 183 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de MDFes "
                                 "Autorizadas ou Canceladas! "));
    }
    // The selection is loaded again without the refused manifest. Number 182 is cancelled and
    // passes the check, but no address was set up for it here, and all the requests below carry
    // the key of 181.
    abaMDFe({81, 82});
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_TRUE(f.verificaSelecaoReenviarEmailMDFe(*f.selecionarMDFe()));
    dialogos.answer(ui::Button::Yes);
    f.gerenciaReenvioEmailsMDFe(*f.selecionarMDFe());
    const auto pedidos = face_.pedidosMDFe(QStringLiteral("/ManagerAPIWeb/mdfe/email"));
    ASSERT_EQ(pedidos.size(), 3u) << log().toStdString();
    QStringList enderecos;
    for (const auto& p : pedidos) {
        enderecos << p.campos.value(QStringLiteral("EmailDestinatario"));
        EXPECT_EQ(p.campos.size(), 7) << p.corpo.toStdString();
        EXPECT_EQ(p.campos.value(QStringLiteral("ChaveNota")), chave(81));
        EXPECT_EQ(p.campos.value(QStringLiteral("AnexaPDF")), QStringLiteral("1"));
        EXPECT_EQ(p.campos.value(QStringLiteral("Assunto")), QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais"));
    }
    EXPECT_EQ(enderecos, (QStringList{QStringLiteral("a@exemplo.com.br"), QStringLiteral("b@exemplo.com.br"), QStringLiteral("c&d@exemplo.com.br")}));
    EXPECT_TRUE(log().contains(QStringLiteral("Email enviado com sucesso! MDFe: 181 ! Destinatário :b@exemplo.com.br")));
}

TEST_P(GerenciadorMDFeServicoDb, PreviewMergesThePrintableManifestsAndRefusesADeniedOneAndAForeignAddress)
{
    // The first manifest is still in typing but has form 2 and is registered at the service, so it
    // can be printed as a contingency document. The second is denied and must be left out.
    insereMDFeTeste(db(), 91, 191, "D");
    exec("UPDATE KAVRO_FIS.MDFE SET FORMA_EMISSAO = 2 WHERE ID_MDFE = 91");
    insereMDFeTeste(db(), 92, 192, "G");
    face_.registraMDFe(chave(91), QStringLiteral("191"), QStringLiteral("REGISTRADA"));
    face_.registraMDFe(chave(92), QStringLiteral("192"), QStringLiteral("DENEGADA"));
    abaMDFe({91, 92});
    TF_eDoc& f = form();
    // Takes the place of the real desktop, so the preview does not open a viewer during the test.
    ui::ScopedRecordingDesktop desktop;
    QString unido;
    {
        ui::ScopedScriptedDialogs dialogos;
        unido = f.previewMDFe();
        ASSERT_FALSE(dialogos.texts().isEmpty());
        // One refused manifest does not stop the preview. The message names 192 as left out, and
        // the file returned holds what could be printed.
        EXPECT_EQ(dialogos.texts().last(),
                  QStringLiteral("Os Documentos 192 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!\r"
                                 "OS outros Documentos Selecionados foram impressos!"));
    }
    ASSERT_FALSE(unido.isEmpty());
    EXPECT_TRUE(QFileInfo(unido).fileName().startsWith(QLatin1String("MDFe")));
    EXPECT_TRUE(QFileInfo::exists(unido));
    QFile pdf(unido);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF begins with these five bytes, so an error page or an empty file saved under the right
    // name would fail here.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // The fake now answers the print request with an address that is not on the service's own
    // host. The preview must raise an error instead of downloading from it.
    face_.respondeImpressaoMDFe(QStringLiteral("http://203.0.113.7/damdfe.pdf"));
    abaMDFe({91});
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_THROW(f.previewMDFe(), Error) << "an address on another host is never fetched";
}

TEST_P(GerenciadorMDFeServicoDb, ExportWritesTheServicesXmlAsKeyDotXml)
{
    autorizado(93);
    abaMDFe({93});
    TF_eDoc& f = form();
    QTemporaryDir pasta;
    ui::ScopedScriptedDialogs dialogos;
    EXPECT_TRUE(f.verificaSelecaoExportaXMLMDFe(*f.selecionarMDFe()));
    f.exportarXmlMDFe(chave(93), pasta.path());
    // The file name is the 44-digit key, so files of several manifests can share a folder without
    // clashing.
    QFile xml(pasta.path() + QStringLiteral("/") + chave(93) + QStringLiteral(".xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // The whole content is compared with the fake's XML, because any change to a signed document
    // would break its signature.
    EXPECT_EQ(QString::fromUtf8(xml.readAll()), face_.mdfe(chave(93))->xml);
}

TEST_P(GerenciadorMDFeServicoDb, TheFacadesOnTheMDFeTabTakeTheTabsSelectionThroughItsChecks)
{
    autorizado(94);
    insereMDFeTeste(db(), 95, 195, "D");
    TF_eDoc& f = form();
    // Counts the requests to one exact path since the start of the test. The list is not cleared
    // between the blocks, so an expected count covers all the steps before it.
    const auto pedidosEm = [this](const char* caminho) {
        int n = 0;
        for (const PedidoHttp& p : face_.pedidos())
            n += p.caminho == QLatin1String(caminho);
        return n;
    };

    // "Exporta XML": the question, the folder, the service's XML of each selected manifest
    abaMDFe({94});
    QTemporaryDir pasta;
    {
        ui::ScopedScriptedDialogs dialogos;
        dialogos.answer(ui::Button::Yes);
        // The folder question is a file dialog, and its answer is prepared separately from the Yes
        // above.
        dialogos.answerFile(pasta.path());
        f.exportarXmlFacade();
    }
    EXPECT_TRUE(QFileInfo::exists(pasta.path() + QStringLiteral("/") + chave(94) + QStringLiteral(".xml"))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path()));

    // "Imprime": the printer road of the selection
    {
        ui::ScopedScriptedDialogs dialogos;
        f.imprimeFacade();
    }
    // One authorised manifest in the selection gives one print request.
    EXPECT_EQ(pedidosEm("/ManagerAPIWeb/mdfe/imprime"), 1);

    // a manifest in typing: the checks refuse the cancellation and the e-mail before any request
    abaMDFe({95});
    {
        ui::ScopedScriptedDialogs dialogos;
        f.cancelarFacade();
        EXPECT_FALSE(dialogos.texts().isEmpty());
    }
    {
        ui::ScopedScriptedDialogs dialogos;
        f.reenviarEmailFacade();
        EXPECT_FALSE(dialogos.texts().isEmpty());
    }
    // The warnings alone would not show that the action stopped. These counts prove that no
    // request left the form for a manifest in typing.
    EXPECT_EQ(pedidosEm("/ManagerAPIWeb/mdfe/cancela"), 0);
    EXPECT_EQ(pedidosEm("/ManagerAPIWeb/mdfe/email"), 0);
    EXPECT_EQ(campo(95, "SITUACAO_MDFE"), QStringLiteral("D"));
}

// The mode belongs to the service, so a change goes there first. Success decides whether the
// reason box is shown, and after a failure the form reads the status again, because the combo may
// no longer agree with the service.
TEST_P(GerenciadorMDFeServicoDb, TheModeChangeAsksTheServiceShowsTheReasonBoxAndAFailureRefreshesTheStatus)
{
    digitacao({52});
    abaMDFe({52});
    TF_eDoc& f = form();
    {
        ui::ScopedScriptedDialogs dialogos;
        // Choosing the entry in code does not stand for the user's action by itself, so the facade
        // is called right after it.
        f.comboModo->setCurrentIndex(1);
        f.alterarModoFacade();
        EXPECT_EQ(face_.modo(QStringLiteral("mdfe")), QStringLiteral("CONTINGENCIA"));
        EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.")});
        EXPECT_TRUE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
        f.comboModo->setCurrentIndex(0);
        f.alterarModoFacade();
        // The service keeps the mode in capitals, while the status reader compares with "Normal".
        // That difference decides the combo's position at the end of this test.
        EXPECT_EQ(face_.modo(QStringLiteral("mdfe")), QStringLiteral("NORMAL"));
        EXPECT_EQ(dialogos.texts().last(), QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
        EXPECT_FALSE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
    }
    // The earlier requests are dropped so that a status request found below can only come from the
    // failed change.
    face_.limpaPedidos();
    face_.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/mdfe/modo"));
    f.btnAtualizaStatus->setEnabled(true);
    ui::ScopedScriptedDialogs dialogos;
    f.alterarModoFacade();
    ASSERT_FALSE(dialogos.texts().isEmpty());
    EXPECT_TRUE(dialogos.texts().first().startsWith(QLatin1String("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")));
    bool status = false;
    for (const PedidoHttp& p : face_.pedidos())
        status |= p.caminho == QLatin1String("/ManagerAPIWeb/mdfe/status");
    EXPECT_TRUE(status) << "the status is refreshed after a failed change";
    // the service answered "NORMAL", which the status reader takes for contingency (compared as written)
    EXPECT_EQ(f.comboModo->currentIndex(), 1);
}

// Printing filters the selection by itself: the authorised manifest goes to the printer road, and
// the one in typing gives a message and no request.
TEST_P(GerenciadorMDFeServicoDb, ThePrinterRoadAndTheConsultByKeyGoThroughTheService)
{
    autorizado(96);
    insereMDFeTeste(db(), 97, 197, "D");
    abaMDFe({96, 97});
    TF_eDoc& f = form();
    {
        ui::ScopedScriptedDialogs dialogos;
        f.imprimirMDFe(*f.selecionarMDFe());
        EXPECT_FALSE(dialogos.texts().isEmpty()) << "the refused manifest's message";
    }
    std::vector<PedidoHttp> impressoes;
    for (const PedidoHttp& p : face_.pedidos())
        if (p.caminho == QLatin1String("/ManagerAPIWeb/mdfe/imprime"))
            impressoes.push_back(p);
    ASSERT_EQ(impressoes.size(), 1u) << "only the authorised one";
    EXPECT_EQ(impressoes[0].consulta.value(QStringLiteral("ChaveNota")), chave(96));
    EXPECT_EQ(impressoes[0].consulta.value(QStringLiteral("ModoImpressao")), QStringLiteral("Impressora"));
    EXPECT_EQ(impressoes[0].consulta.value(QStringLiteral("quantidade")), QStringLiteral("1"));
    EXPECT_EQ(impressoes[0].consulta.value(QStringLiteral("Url")), QStringLiteral("0"));
    // Only the presence of the printer field is checked, since no printer was chosen in this test
    // and its value is not part of the expectation.
    EXPECT_TRUE(impressoes[0].consulta.contains(QStringLiteral("Impressora")));

    // The consult returns its result to the caller, with the service's word already turned into
    // the letter used in the rows: AUTORIZADA becomes A.
    const core::TRetornoManager r = f.consultarPorChave(chave(96), 96);
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.protocolo, face_.mdfe(chave(96))->protocolo);
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("100")) << "the consult by key asks cstat";
}

// The service can authorise a manifest and still fail to deliver its XML. The situation must then
// be updated without storing the exception's text as if it were the document.
TEST_P(GerenciadorMDFeServicoDb, AnExceptionReplyForTheXmlNeverReplacesAStoredOne)
{
    autorizado(98);
    autorizado(99);
    // Both rows go back to P so that the change to A below is the work of the result being
    // applied. Only 98 has a document stored.
    exec("UPDATE KAVRO_FIS.MDFE SET ARQUIVO_MDFE = '<mdfeProc>guardado</mdfeProc>', SITUACAO_MDFE = 'P' WHERE ID_MDFE = 98");
    exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'P' WHERE ID_MDFE = 99");
    for (int id : {98, 99})
        face_.respondeConsultaMDFe(chave(id), QStringLiteral("xml"), face_.excecao(QStringLiteral("EspdManMDFeException"), QStringLiteral("XML indisponível")));
    abaMDFe({98, 99});
    edoc::EnvioMDFeServico envio = form().envioMDFeServico();
    // The results are applied directly, without a send before them, so the XML consult that fails
    // is the only thing out of the ordinary.
    for (int id : {98, 99})
        envio.tratarRetornoMDFe(form().consultarMDFe(chave(id), id), false);
    EXPECT_EQ(campo(98, "SITUACAO_MDFE"), QStringLiteral("A"));
    EXPECT_EQ(campo(98, "ARQUIVO_MDFE"), QStringLiteral("<mdfeProc>guardado</mdfeProc>"));
    EXPECT_EQ(campo(99, "SITUACAO_MDFE"), QStringLiteral("A"));
    EXPECT_EQ(campo(99, "ARQUIVO_MDFE"), QStringLiteral("  ")) << "with none stored the blanks mark the missing XML";
}

TEST_P(GerenciadorMDFeServicoDb, InserirCondutorOfTheServiceManagerPostsTheChosenDriverWithItsCookie)
{
    // The search dialogs are created before the click, because the button opens one of them to
    // choose the driver.
    framework::criaDialogosPesquisa();
    face_.respondeInutiliza(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), QStringLiteral("135|Evento registrado"));
    // The driver is found through his job: this function code must match CODIGO_FUNCAO of the
    // employee below, who is tied by ID_ENTIDADE to the entity that holds the CPF sent to the
    // service.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_FUNCAO_MOTORISTA = 7");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (9811, 'Motorista Exemplo', '12345678909')");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_FUNCAO, ID_ENTIDADE) VALUES (9811, 'Motorista', 7, 9811)");
    autorizado(94);
    abaMDFe({94});
    ui::ScopedScriptedDialogs dialogos;
    // The handler places the search on the driver's row and accepts only if it is there. If the
    // search did not list him, the dialog is rejected and the missing request shows the failure.
    dialogos.answerDialog<framework::TF_PesquisaGlobal5>([](framework::TF_PesquisaGlobal5& p) {
        return p.Query.locate(QStringLiteral("Código"), 9811) ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    form().btnInserirCondutor->click();
    const auto envios = face_.inutilizacoes(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"));
    ASSERT_EQ(envios.size(), 1u) << log().toStdString();
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("ChaveNota")), chave(94));
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("CPFCondutor")), QStringLiteral("12345678909"));
    // The driver event is posted with a cookie of its own, so the service's credentials have to be
    // checked here as well.
    EXPECT_TRUE(envios[0].cookie.contains(QLatin1String("senha=") + kSenhaMDFeServico));
    // The driver must also be linked to the manifest in the database, exactly once, and not just
    // reported to the service.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) FROM KAVRO_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 94 AND ID_ENTIDADE = 9811")).toInt(), 1);
}

// Each state setter is one unit: a fault at any of its statements leaves the manifest as it was and
// raises the setter's prefix; once it passes, the new state is written.
TEST_P(GerenciadorMDFeServicoDb, EachStateSetterIsAllOrNothingWithItsPrefix)
{
    // The service holds this manifest as cancelled because the cancellation setter takes the key
    // and needs the service's cancellation data. The other setters use only the id and the values
    // passed to them.
    autorizado(95, "CANCELADA");
    abaMDFe({95});
    // Only the cancellation case uses this object, which it captures by reference, so it must live
    // as long as the list of cases.
    edoc::EnvioMDFeServico envio = form().envioMDFeServico();
    struct Caso {
        const char* nome;
        const char* inicial;
        // "final" has a special meaning only in certain places of a declaration, so it is valid as
        // a member name.
        const char* final;
        // An empty prefix matches any text, so for "denegada" the test checks the untouched row
        // but not the wording of the error.
        const char* prefixo;
        std::function<void()> passo;
    };
    const std::vector<Caso> casos{
        {"processamento", "D", "P", "Problemas ao setar a MDFe em processamento\r", [] { edoc::setarSituacaoMDFeProcessamento(95); }},
        {"autorizada", "P", "A", "Problemas ao setar a MDFe para Autorizada\r",
         [] { edoc::setarSituacaoMDFeAutorizada(95, QStringLiteral("17/12/2026 10:00:00"), QStringLiteral("9261")); }},
        {"digitacao", "P", "D", "Problemas ao setar a MDFe em digitação\r", [] { edoc::setarSituacaoMDFeDigitacao(95); }},
        {"denegada", "P", "G", "", [] { edoc::setarSituacaoMDFeDenegado(95); }},
        {"cancelada", "P", "C", "Problemas ao setar a MDFe Cancelado\r", [&envio] { envio.setarSituacaoMDFeCancelado(chave(95), 95); }},
        {"encerrada", "A", "E", "Problemas ao setar a MDFe para Encerrada\r",
         [] { edoc::setarSituacaoMDFeEncerrada(95, QStringLiteral("17/12/2026 10:00:00"), QStringLiteral("9262")); }},
    };
    for (const Caso& c : casos) {
        QString mensagem;
        // The helper repeats three steps with a fault placed at one statement after another:
        // restore the row, run the setter, check the outcome. It ends when the setter gets through
        // without the fault firing.
        const int passou = falhaEmCadaInstrucao(
            db(),
            [&](int) {
                // Each round starts from the same row. The cancellation XML is cleared too, so a
                // round cannot find the document stored by an earlier one.
                exec(QStringLiteral("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = '%1', XML_CANCELAMENTO = NULL WHERE ID_MDFE = 95")
                         .arg(QLatin1String(c.inicial))
                         .toUtf8()
                         .constData());
                mensagem.clear();
            },
            [&](int) {
                // The message is kept for the check, and the exception is raised again so that the
                // helper still sees the step fail.
                try {
                    c.passo();
                } catch (const std::exception& e) {
                    mensagem = exceptionMessage(e);
                    throw;
                }
            },
            [&](int n, bool disparou) {
                // When the fault fired, the row must show the initial situation and the error must
                // start with the setter's own text. When it did not, the setter ran to its end and
                // the new situation must be there.
                if (disparou) {
                    EXPECT_EQ(campo(95, "SITUACAO_MDFE"), QLatin1String(c.inicial)) << c.nome << " fault at " << n;
                    EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(c.prefixo))) << c.nome << ": " << mensagem.toStdString();
                } else {
                    EXPECT_EQ(campo(95, "SITUACAO_MDFE"), QLatin1String(c.final)) << c.nome;
                }
            });
        // Guards against a test that proves nothing: a setter that got through on the very first
        // round would never have been tried with a fault.
        EXPECT_GT(passou, 1) << c.nome;
    }
}

// Supplies the parameters for the TEST_P cases above. Without it they would be defined but have
// nothing to run with.
KAVRO_DB_TEST_SUITE(GerenciadorMDFeServicoDb);

} // namespace
} // namespace kavro::test
