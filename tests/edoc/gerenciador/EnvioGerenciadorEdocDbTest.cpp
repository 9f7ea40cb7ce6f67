// "Envia", "Resolve", the EPEC list and the voiding on the native manager while it is shown, over the
// tax-authority simulator: the send of the NF-e tab and its follow-ups, the lost reply and its resolve,
// the refusals before anything is written, the EPEC list resolving through its opener, the voiding by tab.
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "RotasGravadas.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/componente/RotaNFeComponente.h"
#include "edoc/rotas/componente/InutilizacaoNFe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocContingenciaEPEC.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "SimuladorEscolhido.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc_Nativo;
using edoc::simulador::Destino;
using edoc::simulador::Operacao;

// One reason text serves the three voidings of the last NF-e test (the form, the manager's method
// and the company-level function), so their replies can be compared without the reason making a
// difference.
const QString kMotivoVoidingEnvio = QStringLiteral("Numeracao pulada por falha do sistema");

struct AcompanhamentosDoGerenciador : edoc::IAcompanhamentosEdoc {
    explicit AcompanhamentosDoGerenciador(QStringList& c) : chamadas(c) {}
    // Held by reference because the factory builds this object for a manager and hands over
    // ownership. The entries must still be readable in the fixture after the manager is gone.
    QStringList& chamadas;
    void validarPreAutorizacoesSupplierPay() override { chamadas << "preAutorizacoes"; }
    void enviarFaturamentoSupplierPay() override { chamadas << "faturamentoSupplierPay"; }
    void solicitarBoletosSupplierPay() override { chamadas << "boletosSupplierPay"; }
    void capturarTransacoesCartao() override { chamadas << "capturaCartao"; }
    void processarBoletosPorTipoRemessa(db::Query&) override { chamadas << "boletosPorTipoRemessa"; }
    // Records the call first and throws afterwards, so a test can see both that the preview was
    // asked for and that the workflow went on after its failure.
    void previewValePallet(db::Query&) override
    {
        chamadas << "valePallet";
        throw Error(QStringLiteral("relatório indisponível"));
    }
    // The id arrives as a double, and arg() prints a whole double without decimals, so 41.0 is
    // recorded as "cancelaSupplierPay 41".
    void cancelarFaturamentoSupplierPay(double id) override { chamadas << QStringLiteral("cancelaSupplierPay %1").arg(id); }
    void EnviarEmailTransportadora(db::Query&) override { chamadas << "emailTransportadora"; }
    void enviarArquivoExpedicaoClientes(db::Query&) override { chamadas << "arquivoExpedicao"; }
    void gerarEnviarBoletos(db::Query&, int operacao) override { chamadas << QStringLiteral("boletos %1").arg(operacao); }
    void verificaPreAutorizacaoCartao() override { chamadas << "preAutorizacaoCartao"; }
    void enviarRomaneiosSafeTrace() override { chamadas << "safeTrace"; }
    void enviarViagemMonitoramentoRomaneios() override { chamadas << "viagemMonitoramento"; }
    void integrarMonitoramentoViagens() override { chamadas << "integracaoMonitoramento"; }
};

class EnvioGerenciadorEdocDb : public CoreDbTest {
protected:
    // Puts the process-wide hooks in place before a manager exists, then adds the rows the tests
    // share. A skip raised in the base SetUp only leaves the base function, so IsSkipped() has to
    // be checked here before the database is touched.
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        pasta_ = std::make_unique<PastaConfiguracaoFiscal>(settings);
        test::escolheSimulador();
        // The simulator's register is global to the process. It is emptied here and again in
        // TearDown so that requests, planned failures and destinations of one test do not reach
        // the next.
        registro().limpa();
        edoc::instalaFabricaGerenciadorServico({});
        // The factory captures this fixture and must not outlive it, which is why TearDown
        // installs an empty one. A test that wants the native follow-ups installs them over this
        // one.
        edoc::instalaFabricaAcompanhamentosEdoc([this](TF_eDoc_Nativo&) { return std::make_unique<AcompanhamentosDoGerenciador>(chamadas_); });
        // Replaces the workstation pause with a function that returns at once, so the code that
        // pauses between steps does not slow the tests.
        kavro::setWorkstationPause([](int) {});
        MundoFiscal::instala(db());
        // EPEC control starts switched off here. The test of the contingency button turns it on
        // with its own UPDATE before opening the manager.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA,"
             " EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, QTD_DIAS_NOTIFICACAO, ATIVA_CONTROLE_EPEC, CONTROLE_EPEC_INTERVALO)"
             " VALUES (1, 'N', 'http://127.0.0.1', 1, 'FRIGO', 'edoc', 'Segredo#1', '|', 'Falta de energia; SEFAZ fora do ar;', 30, 0, 0)");
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, PERMITE_CONTIGENCIA_FSDA) VALUES (1, 1, 1)");
        // Entity 1001 is the recipient that every row inserted by nfe() points to.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (1001, 'Cliente Exemplo', 1001)");
    }
    // Undoes SetUp in an order that matters: widgets waiting in deleteLater() are destroyed first,
    // while the hooks, the settings folder and the database are still there. The base class goes
    // last. It also runs after a skipped SetUp, when pasta_ is still null and reset() does
    // nothing.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        edoc::instalaFabricaAcompanhamentosEdoc({});
        kavro::setWorkstationPause({});
        registro().limpa();
        pasta_.reset();
        CoreDbTest::TearDown();
    }
    static edoc::simulador::RegistroSefaz& registro() { return edoc::simulador::RegistroSefaz::global(); }
    // Builds a 44-digit access key: 25 fixed digits, the number padded to 9 and the same number
    // padded to 10. For 40 the key ends in 000000040 followed by 0000000040. The last digit comes
    // from the number and is not a calculated check digit, and the fixed part carries model 55
    // whatever model the row has.
    static QString chaveDe(int numero)
    {
        return QStringLiteral("2326121122233300018155001%1%2").arg(numero, 9, 10, QLatin1Char('0')).arg(numero, 10, 10, QLatin1Char('0'));
    }

    // Inserts one NF-e whose id is also its document number and the source of its key, so id 40
    // appears in the logs as 000000040. The defaults give a normal outbound model 55 still in "D".
    // In these tests "P" is a document in processing and "A" an authorised one.
    void nfe(int id, const char* situacao = "D", int forma = 1, const char* modelo = "55", int tipo = 1)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, VALOR_TOTAL, USUARIO_CRIACAO)"
                   " VALUES (:id, 1, :tipo, :modelo, 'NFE', '1', :id, :situacao, :forma, 1001, 'Cliente Exemplo', :chave, :criacao, 100, 'JOAO')";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("tipo").setAsInteger(tipo);
        q.paramByName("modelo").setAsString(QLatin1String(modelo));
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("chave").setAsString(chaveDe(id));
        // Creation times grow with the id, one second each: id 40 gets 08:00:40 and id 41 gets
        // 08:00:41. No two rows tie when something sorts by creation date.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.execSql();
    }
    QString coluna(int id, const char* nome) { return colunaNFeTeste(db(), id, nome); }
    // Shows the manager on NF-e `id` and runs `corpo` on it while it is shown.
    void comGerenciador(int id, const std::function<void(TF_eDoc_Nativo&)>& corpo)
    {
        // The answer has to be registered before gerenciarNFe(), because the form is shown inside
        // that call. The body runs while the form is open, and returning 0 ends the dialog.
        // Widgets must therefore be read inside the body, while database rows can be checked after
        // it.
        dialogs_.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDoc_Nativo&>(d);
            // The component gets its XML folder and certificate path before the body runs, so a
            // body may click "Envia" straight away. The folder belongs to the fixture and is
            // shared by all managers opened in one test.
            f.spdNFe->configuracao().DiretorioXml = xmls_.path();
            f.spdNFe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
            corpo(f);
            return 0;
        });
        auto g = gerenciadorNativo(1);
        g->gerenciarNFe(id);
    }
    // Opening the manager for one NF-e can leave other tabs hidden, so the tab is made visible
    // before it becomes the current one. Several handlers choose what to do by the current tab, so
    // this must come before the action under test.
    static void mostraAba(TF_eDoc_Nativo& f, QWidget* aba)
    {
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), true);
        f.PageControl1->setCurrentWidget(aba);
    }
    // Matches the beginning of the entry, so callers pass just "Normal", "SVC-AN" or "EPEC".
    // findText() gives -1 when nothing matches. The ASSERT then leaves this helper only, and the
    // calling test carries on with the mode unchanged but is marked as failed.
    static void escolheModo(TF_eDoc_Nativo& f, const QString& modo)
    {
        const int i = f.comboModo->findText(modo, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << modo.toStdString();
        f.comboModo->setCurrentIndex(i);
    }

    // Declared before pasta_, which is built from it. Members are destroyed in reverse order, so
    // the settings outlive the folder object even when TearDown has not reset it.
    ScopedSettings settings;
    std::unique_ptr<PastaConfiguracaoFiscal> pasta_;
    ui::ScopedScriptedDialogs dialogs_;
    QTemporaryDir xmls_;
    QStringList chamadas_;
};

TEST_P(EnvioGerenciadorEdocDb, EnviaOnTheNFeTabAuthorisesRunsTheFollowUpsInOrderAndEnablesTheButtonsAgain)
{
    nfe(40);
    QString log;
    bool habilitado = false;
    comGerenciador(40, [&](TF_eDoc_Nativo& f) {
        // click() runs the handler before it returns, so the log and the button states read next
        // are those left by the finished send.
        f.btnEnvia->click();
        log = f.RichProgresso->toPlainText();
        habilitado = f.btnEnvia->isEnabled() && f.btnResolve->isEnabled() && f.btnExportaXML->isEnabled();
    });
    EXPECT_EQ(coluna(40, "SITUACAO"), QStringLiteral("A"));
    EXPECT_FALSE(coluna(40, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_TRUE(coluna(40, "ARQUIVO_NFE").contains(QLatin1String("<nfeProc")));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Montando lote de envio NFe...\nNFe 40 adicionado ao lote.\nEnviando Lote...aguardando retorno da SEFAZ\n"
                                              "Processando retorno...\nNFe: 000000040 : Autorizado o uso da NF-e")))
        << log.toStdString();
    EXPECT_TRUE(habilitado);
    // With the default parameters the NF-e tab asks for just these two follow-ups. The load list
    // tab asks for nine, as a later test shows. valePallet throws here, yet the NF-e is authorised
    // and the buttons come back.
    EXPECT_EQ(chamadas_, (QStringList{"boletosPorTipoRemessa", "valePallet"})) << "a failing voucher preview does not stop the send";
}

TEST_P(EnvioGerenciadorEdocDb, TheSendRunsTheTripMonitoringIntegrationLastOnlyForLayoutT)
{
    exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'T'");
    nfe(41);
    comGerenciador(41, [](TF_eDoc_Nativo& f) { f.btnEnvia->click(); });
    EXPECT_EQ(coluna(41, "SITUACAO"), QStringLiteral("A"));
    // back() on an empty list is undefined, so the test stops here when no follow-up was recorded.
    ASSERT_FALSE(chamadas_.isEmpty());
    EXPECT_EQ(chamadas_.back(), QStringLiteral("integracaoMonitoramento"));

    // The list gathers the calls of both managers. Without this clear, the entry left by NF-e 41
    // would make the check on NF-e 42 fail.
    chamadas_.clear();
    // Only the layout changes and UTILIZA_MONITORAMENTO_VIAGEM stays at 1, so a missing
    // integration call in the second half can be put down to the layout alone.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'A'");
    nfe(42);
    comGerenciador(42, [](TF_eDoc_Nativo& f) { f.btnEnvia->click(); });
    EXPECT_EQ(coluna(42, "SITUACAO"), QStringLiteral("A"));
    EXPECT_FALSE(chamadas_.contains(QStringLiteral("integracaoMonitoramento")));
}

TEST_P(EnvioGerenciadorEdocDb, TheLostReplyIsLoggedInRedAndResolveRecordsTheAuthorisation)
{
    nfe(41);
    // The outcome is planned per access key. The simulator authorises NF-e 41 but its reply never
    // arrives, which leaves an authorisation on its side for "Resolve" to find.
    registro().defineDestino(chaveDe(41), Destino::respostaPerdida());
    QString log, depois;
    comGerenciador(41, [&](TF_eDoc_Nativo& f) {
        f.btnEnvia->click();
        log = f.RichProgresso->toPlainText();
        // Checked between the two clicks, because this state is gone afterwards: the send leaves
        // "P" when the answer is lost, and the resolve turns it into "A".
        EXPECT_EQ(coluna(41, "SITUACAO"), QStringLiteral("P"));
        f.btnResolve->click();
        depois = f.RichProgresso->toPlainText();
    });
    EXPECT_TRUE(log.contains(QStringLiteral("Falha na comunicação com a SEFAZ"))) << log.toStdString();
    EXPECT_EQ(coluna(41, "SITUACAO"), QStringLiteral("A"));
    EXPECT_FALSE(coluna(41, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_TRUE(coluna(41, "ARQUIVO_NFE").contains(QLatin1String("<nfeProc")));
    EXPECT_TRUE(depois.contains(QStringLiteral("NFe: 000000041 : Autorizado o uso da NF-e"))) << depois.toStdString();
    // The list covers both clicks. It differs from a plain send: no valePallet, card capture after
    // the slips by remittance type, and a SupplierPay cancellation that carries the id of the
    // NF-e.
    EXPECT_EQ(chamadas_, (QStringList{"faturamentoSupplierPay", "boletosSupplierPay", "boletosPorTipoRemessa", "capturaCartao",
                                             "cancelaSupplierPay 41"}));
}

// "Envia" and "Resolve" on the NF-e tab over the NF-e road the manager holds: a scripted one here,
// which records what the workflow asked and writes nothing, so the NF-e stays in the P the workflow
// committed before asking.
TEST_P(EnvioGerenciadorEdocDb, EnviaAndResolveRunTheWorkflowOverTheRoadTheManagerHolds)
{
    // Each row gives the exact sequence of requests the road must receive. The two resolves differ
    // only in what the consult answers: "P" leads to a resolve request before the authorisation is
    // recorded, while "A" skips it and goes straight to recording and the XML.
    const struct {
        const char* caso;
        int id;
        const char* situacao;   // the NF-e's state before the button
        bool resolve;
        const char* consulta;   // the road's consult
        QStringList pedidos;
    } casos[] = {
        {"send", 60, "D", false, "P", {"permite", "lote", "processamento 60", "inclui 60", "pede lote", "autorizada 60"}},
        {"resolve of an open NF-e", 61, "P", true, "P", {"consulta 61", "resolve 61", "autorizada 61", "xml 61"}},
        {"resolve of an NF-e already authorised", 62, "P", true, "A", {"consulta 62", "autorizada 62", "xml 62"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nfe(c.id, c.situacao);
        QStringList pedidos;
        comGerenciador(c.id, [&](TF_eDoc_Nativo& f) {
            // The road is swapped inside the open manager and before the click, since each manager
            // holds its own set. The return type is spelled out because the lambda returns a
            // pointer to the derived recorder where the factory needs one to the interface.
            trocaRota(f, &edoc::RotasEdoc::nfe, [&]() -> std::unique_ptr<edoc::IRotaNFe> {
                auto r = std::make_unique<RotaNFeGravada>(pedidos);
                r->situacaoConsulta = QLatin1String(c.consulta);
                return r;
            });
            (c.resolve ? f.btnResolve : f.btnEnvia)->click();
        });
        EXPECT_EQ(pedidos, c.pedidos);
        EXPECT_EQ(coluna(c.id, "SITUACAO"), QStringLiteral("P"));
        EXPECT_TRUE(registro().envios(edoc::simulador::Operacao::Envio).empty()) << "nothing went to the components";
    }
}

// "Preview", "Reenvia Email" and "Exporta XML" on the NF-e tab over a scripted papers road: the form's
// checks and questions, then the road asked for the NF-e alone, and nothing sent to the components.
TEST_P(EnvioGerenciadorEdocDb, ThePapersOfTheNFeTabGoOverThePapersRoadTheManagerHolds)
{
    // Every row holds one button, the questions the form must ask and the single request that must
    // reach the papers road. With both flags false the row runs the preview, which asks nothing.
    const struct {
        const char* caso;
        int id;
        bool exporta, reenvia;
        QStringList perguntas;
        QStringList pedidos;
    } casos[] = {
        {"preview", 70, false, false, {}, {"preview nfe 70"}},
        {"e-mail again", 71, false, true, {"Deseja reenviar o email da nota Fiscal eletrônica?"}, {"email nfe 71"}},
        {"XML export", 72, true, false, {"Deseja realmente Exportar o XML?"}, {"xml nfe 72 /tmp/xmls"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nfe(c.id, "A");
        QStringList pedidos, perguntas;
        comGerenciador(c.id, [&](TF_eDoc_Nativo& f) {
            trocaPapeis(f, pedidos);
            // Cleared before the answers are queued, so texts() later holds the questions of this
            // click and nothing from the opening of the form.
            dialogs_.clear();
            if (c.exporta) {
                dialogs_.answer(ui::Button::Yes);
                // Answers the folder dialog. The same path comes back in the recorded request "xml
                // nfe 72 /tmp/xmls", which shows that the chosen folder is passed on to the road.
                dialogs_.answerFile(QStringLiteral("/tmp/xmls"));
                f.btnExportaXML->click();
            } else if (c.reenvia) {
                dialogs_.answer(ui::Button::Yes);
                f.btnReenviaEmail->click();
            } else {
                f.btnPreview->click();
            }
            perguntas = dialogs_.texts();
            EXPECT_TRUE(f.btnPreview->isEnabled()) << "the buttons are on again";
        });
        EXPECT_EQ(pedidos, c.pedidos);
        EXPECT_EQ(perguntas, c.perguntas);
        EXPECT_TRUE(registro().envios(edoc::simulador::Operacao::Envio).empty());
    }
}

TEST_P(EnvioGerenciadorEdocDb, RefusalsComeBeforeAnythingIsWritten)
{
    nfe(42);
    // Type 0 is an inbound document and type 1 an outbound one. Selected together on the
    // purchase-order tab, 43 and 44 form the pair that must not go in one send.
    nfe(43, "D", 1, "55", 0);
    nfe(44, "D", 1, "55", 1);
    // These rows tie NF-e 42 to load 7, and load 7 to order 9, whose category demands the buyer's
    // key. No key is stored anywhere in the chain, so the load cannot be sent.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO) VALUES (1, 1, 42, 7)");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO) VALUES (7)");
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, EXIGIR_CHAVE_ADIQUIRENTE_ROMAN) VALUES (1, 'Conta e ordem', 1)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (9, 7, 'F', 1)");
    // Both ends are included, so this makes 51 NF-e, one more than the 50 allowed in a send.
    for (int id = 100; id <= 150; ++id)
        nfe(id);
    QStringList semControle, semControleResolve, semChave, entradaDevolucao, cinquentaEUma;
    QString logSemChave;
    comGerenciador(42, [&](TF_eDoc_Nativo& f) {
        // The flag makes both buttons refuse with their own message. It is set back to false
        // below, otherwise the later cases would not get as far as the checks they are about.
        f.FSemControle = true;
        dialogs_.clear();
        f.btnEnvia->click();
        semControle = dialogs_.texts();
        dialogs_.clear();
        f.btnResolve->click();
        semControleResolve = dialogs_.texts();
        f.FSemControle = false;

        // the romaneio of the selection lacks the buyer's key
        db::Query* selecao = f.selecionarNFe();
        mostraAba(f, f.TabSheetRomaneio);
        // The refusal for the missing key goes to the log and not to a dialog. The log is emptied
        // first so that startsWith() looks at this attempt alone.
        f.limparLog();
        f.enviarLoteNFe(*selecao);
        logSemChave = f.RichProgresso->toPlainText();

        // an inbound and a return NF-e together on the purchase-order tab
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc({43, 44});
        f.reabrirNFeSelecionada();
        mostraAba(f, f.TabSheetOrdemCompra);
        dialogs_.clear();
        f.enviarLoteNFe(*f.Q_NFeSelecionada);
        entradaDevolucao = dialogs_.texts();

        // 51 NF-e in one send
        mostraAba(f, f.TabSheetNFe);
        QVariantList muitas;
        for (int id = 100; id <= 150; ++id)
            muitas << id;
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc(muitas);
        f.reabrirNFeSelecionada();
        dialogs_.clear();
        // The limit is tested through enviarNFe(), the entry of the whole send, while the two
        // cases before it call the batch step enviarLoteNFe() directly.
        f.enviarNFe(*f.Q_NFeSelecionada);
        cinquentaEUma = dialogs_.texts();
    });
    EXPECT_EQ(semControle, QStringList{QStringLiteral("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.")});
    EXPECT_EQ(semControleResolve, QStringList{QStringLiteral("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.")});
    EXPECT_TRUE(logSemChave.startsWith(QStringLiteral("Não foi possível transmitir a nota."))) << logSemChave.toStdString();
    EXPECT_EQ(entradaDevolucao, QStringList{QStringLiteral("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!")});
    EXPECT_EQ(cinquentaEUma, QStringList{QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s")});
    // Takes the three special documents and both ends of the range of 51. All must still be in
    // "D", as the refusals come before the state is changed.
    for (int id : {42, 43, 44, 100, 150})
        EXPECT_EQ(coluna(id, "SITUACAO"), QStringLiteral("D")) << id;
    EXPECT_TRUE(registro().envios(Operacao::Envio).empty());
    // No consult either: the refused "Resolve" stopped before asking the authority anything.
    EXPECT_TRUE(registro().envios(Operacao::ConsultaDocumento).empty());
}

// The simulator has no fiscal value: an NF-e of production (the company's parameters, or the component's
// environment) is refused with its message on "Envia" before the simulator keeps anything: no protocol,
// no XML, no request but the status read. Nothing left the machine, so the NF-e stays as it was, and
// "Resolve" finds nothing at the authority.
TEST_P(EnvioGerenciadorEdocDb, AProductionNFeIsRefusedByTheSimulatorAndNothingIsKept)
{
    const struct {
        const char* caso;
        int id;
        bool parametros;     // the company's NF-e parameters say production
        bool componente;     // the component is set to production
    } casos[] = {
        {"parameters", 45, true, false},
        {"component", 46, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        nfe(c.id);
        // Writes 1 for production and 2 otherwise. The second row thus undoes what the first one
        // stored, and each case has a single source of the production environment.
        exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = %1 WHERE CODIGO_EMPRESA = 1").arg(c.parametros ? 1 : 2));
        registro().limpa();
        QString log;
        comGerenciador(c.id, [&](TF_eDoc_Nativo& f) {
            // Set inside the body, after the manager has configured its component and before the
            // click, so the send sees this value.
            if (c.componente)
                f.spdNFe->configuracao().Ambiente = edoc::akProducao;
            f.btnEnvia->click();
            log = f.RichProgresso->toPlainText();
        });
        EXPECT_TRUE(log.endsWith(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ\n\nSimulador: somente ambiente de homologação\n"
                                                "Nada foi transmitido à SEFAZ: a NFe permanece como estava antes do envio.")))
            << log.toStdString();
        EXPECT_EQ(coluna(c.id, "SITUACAO"), QStringLiteral("D"));
        EXPECT_TRUE(coluna(c.id, "NUMERO_PROTOCOLO").isEmpty());
        EXPECT_TRUE(coluna(c.id, "ARQUIVO_NFE").isEmpty());
        // The status read is left out of this list on purpose, as it is the one request allowed
        // before the refusal. Conversion, signature, send and receipt consult must all be absent.
        for (Operacao op : {Operacao::Conversao, Operacao::Assinatura, Operacao::Envio, Operacao::ConsultaRecibo})
            EXPECT_TRUE(registro().envios(op).empty()) << int(op);
        EXPECT_TRUE(QDir(xmls_.path()).isEmpty());

        // Opens a new manager for the resolve. The component is not set to production again here,
        // so for NF-e 46 the resolve runs with the environment the manager itself configures.
        comGerenciador(c.id, [&](TF_eDoc_Nativo& f) { f.btnResolve->click(); });
        EXPECT_EQ(coluna(c.id, "SITUACAO"), QStringLiteral("D"));
        EXPECT_TRUE(coluna(c.id, "NUMERO_PROTOCOLO").isEmpty());
    }
}

TEST_P(EnvioGerenciadorEdocDb, TheExportOfAStoredErrorReplyShowsItsBoxEnablesTheButtonsAndRaises)
{
    nfe(50, "A");
    // The XML column holds the text of an error reply where an XML is expected. The export has to
    // notice this and must not write the text to a file.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ARQUIVO_NFE = 'EXCEPTION|500|Falha no servidor' WHERE ID_NOTA_FISCAL = 50");
    QTemporaryDir pasta;
    QString erro;
    QList<ui::MessageKind> tipos;
    bool habilitado = false;
    comGerenciador(50, [&](TF_eDoc_Nativo& f) {
        // The buttons are switched off first. Otherwise they would be on from the start, and the
        // check that the failed export enables them again would prove nothing.
        f.habilitarBotoes(false, false);
        dialogs_.clear();
        // Caught inside the body so that the exception does not leave the running dialog, and so
        // that the message kinds and the buttons can still be read from the open form.
        try {
            f.exportarXmlNFe(QString(), pasta.path(), 50);
        } catch (const Error& e) {
            erro = QString::fromUtf8(e.what());
        }
        for (const auto& m : dialogs_.shown())
            tipos << m.kind;
        habilitado = f.btnEnvia->isEnabled() && f.btnDocumentos->isEnabled();
    });
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Problemas ao exportar XML!\r"))) << erro.toStdString();
    EXPECT_EQ(tipos, QList<ui::MessageKind>{ui::MessageKind::Error});
    EXPECT_TRUE(habilitado);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(EnvioGerenciadorEdocDb, ReenviaOnTheLoadListCallsTheCarrierEmailAndTheExpeditionFile)
{
    nfe(51, "A");
    comGerenciador(51, [&](TF_eDoc_Nativo& f) {
        // The load list tab is made visible but not current. That is enough for "Reenvia" to run
        // the follow-ups of the load.
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetRomaneio), true);
        // Refuses the e-mail of the NF-e. The carrier's e-mail and the expedition file are still
        // asked for, so they do not depend on this answer. No second question comes up, as the
        // company does not send slips by e-mail here.
        dialogs_.answer(ui::Button::No);
        f.btnReenviaClick();
    });
    EXPECT_EQ(chamadas_, (QStringList{"emailTransportadora", "arquivoExpedicao"}));
}

TEST_P(EnvioGerenciadorEdocDb, ReenviaAsksForTheSlipsEMailWhenTheCompanySendsThemAndTheMonitoringButtonConfirms)
{
    // With this setting "Reenvia" asks a second question, about the e-mail of the slips. The test
    // before this one runs without the row and queues a single answer.
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO) VALUES (1, 1)");
    nfe(52, "A");
    db::Query xml(db());
    xml.sql() << "UPDATE KAVRO_NFE.NOTA_FISCAL SET ARQUIVO_NFE = :xml WHERE ID_NOTA_FISCAL = 52";
    // The answer to the first question is Yes this time, so the NF-e is given a processed XML
    // built for its own key before the manager opens.
    xml.paramByName("xml").setAsString(nfeProcessada(chaveDe(52)));
    xml.execSql();
    QStringList perguntas;
    comGerenciador(52, [&](TF_eDoc_Nativo& f) {
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetRomaneio), true);
        dialogs_.clear();
        dialogs_.answer(ui::Button::Yes);   // the NF-e e-mail
        dialogs_.answer(ui::Button::Yes);   // the slips' e-mail
        f.btnReenviaClick();
        // The monitoring button is pressed twice, answered No and then Yes. The question is
        // counted twice below but viagemMonitoramento is recorded once, so No really stops the
        // call.
        dialogs_.answer(ui::Button::No);
        f.BtnMonitoramentoClick();
        dialogs_.answer(ui::Button::Yes);
        f.BtnMonitoramentoClick();
        perguntas = dialogs_.texts();
    });
    EXPECT_TRUE(perguntas.contains(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?")));
    EXPECT_EQ(perguntas.count(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?")), 2);
    EXPECT_EQ(chamadas_, (QStringList{"boletos 1", "emailTransportadora", "arquivoExpedicao", "viagemMonitoramento"}));
}

TEST_P(EnvioGerenciadorEdocDb, TheSendOnTheLoadListTabRunsThePaymentFollowUpsAroundTheBatchInOrder)
{
    nfe(54);
    comGerenciador(54, [&](TF_eDoc_Nativo& f) {
        // Both switches are set on the open form and not through the company's parameters. The
        // expected list ends with the trip monitoring and SafeTrace calls.
        f.utilizaSistemaMonitoramento = true;
        f.utilizaIntegracaoSafeTrace = true;
        db::Query* selecao = f.selecionarNFe();
        mostraAba(f, f.TabSheetRomaneio);
        f.enviarNFe(*selecao);
    });
    EXPECT_EQ(coluna(54, "SITUACAO"), QStringLiteral("A"));
    // Both pre-authorisations open the list, ahead of billing, slips and capture. valePallet
    // throws in the middle, and the two calls after it show that the sequence goes on.
    EXPECT_EQ(chamadas_, (QStringList{"preAutorizacoes", "preAutorizacaoCartao", "faturamentoSupplierPay", "boletosSupplierPay", "capturaCartao",
                                      "boletosPorTipoRemessa", "valePallet", "viagemMonitoramento", "safeTrace"}));
}

TEST_P(EnvioGerenciadorEdocDb, TheNativeFollowUpsRunAfterASendWithoutStoppingIt)
{
    // Replaces the recording follow-ups installed by SetUp, so this send runs the real ones.
    // TearDown removes them again.
    edoc::instalaAcompanhamentosEdocNativo();
    nfe(53);
    QString log;
    comGerenciador(53, [&](TF_eDoc_Nativo& f) {
        f.btnEnvia->click();
        log = f.RichProgresso->toPlainText();
    });
    EXPECT_EQ(coluna(53, "SITUACAO"), QStringLiteral("A"));
    EXPECT_TRUE(log.contains(QStringLiteral("NFe: 000000053 : Autorizado o uso da NF-e"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Problemas"))) << log.toStdString();
}

TEST_P(EnvioGerenciadorEdocDb, AnNFCeIsNeitherSentNorResolvedHere)
{
    nfe(45, "D", 1, "65");
    QStringList avisos;
    comGerenciador(45, [&](TF_eDoc_Nativo& f) {
        // Model 65 is what makes the manager treat the document as an NFC-e. A failure here only
        // leaves the body, and the comparison of the warnings then fails too.
        ASSERT_TRUE(f.FIs_NFCe);
        dialogs_.clear();
        // Calls the handlers directly, because click() on a disabled button does nothing. The
        // refusal is thus tested whatever state the buttons are in.
        f.btnEnviaClick();
        f.btnResolveClick();
        avisos = dialogs_.texts();
    });
    EXPECT_EQ(avisos, (QStringList{QStringLiteral("Atenção! Operação não permitida. O envio de documento NFC-e deve ser feito pelo PDV!"),
                                   QStringLiteral("Atenção! Operação não permitida. Resolver documento NFC-e deve ser feito pelo PDV!")}));
    EXPECT_EQ(coluna(45, "SITUACAO"), QStringLiteral("D"));
}

TEST_P(EnvioGerenciadorEdocDb, TheEpecListOpensOnlyInNormalModeAndResolvesThroughItsOpener)
{
    // three EPEC NF-e left in processing by a batch whose receipt consults all failed
    for (int id : {46, 47, 48})
        nfe(id);
    {
        // This send uses a component of its own, without a manager. The context keeps a plain
        // pointer to it, so spd must live until enviarLoteNFe() returns. The block ends both
        // before the form is opened.
        auto spd = edoc::simulador::criaSpdNFeSimulado(parametrosFiscaisTeste());
        edoc::ContextoEnvioNFe c;
        c.spdNFe = spd.get();
        c.gerarTX2 = [](edoc::TNFe& n) { edoc::gerarTX2NFe(n, edoc::ParametrosTX2NFe{}); };
        // Queues one failure for each of three receipt consults. The simulator has accepted the
        // batch by then, so the later resolve has an authorisation to find.
        for (int i = 0; i < 3; ++i)
            registro().falha(Operacao::ConsultaRecibo, QStringLiteral("Tempo limite esgotado"));
        edoc::RotaNFeComponente(c).enviarLoteNFe(*selecaoNFeTeste(db(), {46, 47, 48}));
    }
    // The batch was sent in form 1 and is relabelled as form 4 afterwards, since the list works on
    // EPEC documents.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 4 WHERE ID_NOTA_FISCAL IN (46, 47, 48)");
    QStringList recusas;
    QString logLista;
    comGerenciador(46, [&](TF_eDoc_Nativo& f) {
        // Both contingency modes must refuse with the same warning and raise Abort. The texts of
        // each round are appended, so comparing with exactly two warnings also shows that neither
        // mode says anything more.
        for (const char* modo : {"SVC-AN", "EPEC"}) {
            escolheModo(f, QLatin1String(modo));
            dialogs_.clear();
            EXPECT_THROW(f.btnContingenciaClick(), Abort);
            recusas << dialogs_.texts();
        }
        escolheModo(f, QStringLiteral("Normal"));
        dialogs_.clear();
        dialogs_.answer(ui::Button::Yes);
        dialogs_.answerDialog<edoc::TF_eDocContingenciaEPEC>([&](edoc::TF_eDocContingenciaEPEC& l) {
            EXPECT_EQ(l.parent(), &f) << "the manager owns its list";
            // Runs the processing while the list is shown, and the log is read right after it,
            // before the list closes.
            l.processarNotas(false);
            logLista = l.RichProgresso->toPlainText();
            return 0;
        });
        f.btnContingenciaClick();
    });
    const QString aviso = QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique");
    EXPECT_EQ(recusas, (QStringList{aviso, aviso}));
    for (int id : {46, 47, 48})
        EXPECT_EQ(coluna(id, "SITUACAO"), QStringLiteral("A")) << id;
    // Each NF-e could also be settled by a consult on its own key. Finding none of those shows
    // that the three were resolved together from the receipt of their batch.
    EXPECT_TRUE(registro().envios(Operacao::ConsultaDocumento).empty()) << "the batch shortcut read numero_recibo";
    EXPECT_TRUE(logLista.contains(QStringLiteral("NFe: 000000047 : Autorizado o uso da NF-e"))) << logLista.toStdString();
}

// "Contingência" (the alert of EPEC NF-e not authorised) opens its list once a click, in Normal mode.
TEST_P(EnvioGerenciadorEdocDb, TheContingencyButtonOpensTheEpecListOnceAClick)
{
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5 WHERE CODIGO_EMPRESA = 1");
    // State "P" with form 4 is a pending EPEC NF-e, the situation that raises the alert.
    nfe(46, "P", 4);
    bool alerta = false;
    int listas = 0;
    comGerenciador(46, [&](TF_eDoc_Nativo& f) {
        escolheModo(f, QStringLiteral("Normal"));
        // Read while the form is shown, since isVisible() is false for a child of a closed window.
        // The enabled state matters as well, because click() on a disabled button would open no
        // list and leave the count at 0.
        alerta = f.pnlAlerta->isVisible() && f.btnContingencia->isEnabled();
        // every showing of the list counts
        dialogs_.onDialog(QString::fromLatin1(edoc::TF_eDocContingenciaEPEC::staticMetaObject.className()), [&](QDialog&) {
            ++listas;
            return 0;
        });
        f.btnContingencia->click();
    });
    EXPECT_TRUE(alerta) << "the alert of the pending EPEC NF-e shows its button";
    EXPECT_EQ(listas, 1);
}

TEST_P(EnvioGerenciadorEdocDb, TheVoidingButtonAnswersByTabAndTheFormsNativeRoadIsTheManagers)
{
    nfe(49, "A");
    // Starts at a value the dialog is not expected to give. If the form never opens, the
    // comparison with 0 fails.
    double tipo = -1;
    QStringList mdfe, viagem;
    core::TRetornoManager doGerenciador, daEmpresa;
    QString mensagemDialogo;
    comGerenciador(49, [&](TF_eDoc_Nativo& f) {
        dialogs_.answerDialog<edoc::TF_Inutilizacao_eDoc>([&](edoc::TF_Inutilizacao_eDoc& d) {
            tipo = edoc::tipoInutilizacaoEdoc();
            // the form's own road outside the service: the manager's component voids the range
            const std::pair<framework::TDBEdit*, QString> campos[] = {
                {d.edtSerie, "1"}, {d.edtFaixaInicial, "70"}, {d.edtFaixaFinal, "71"}, {d.edtMotivo, kMotivoVoidingEnvio}};
            for (const auto& [edit, texto] : campos) {
                // The text is typed into the edit and then also written to the field it is bound
                // to. The query therefore holds the value without depending on when the edit
                // passes it on.
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, texto);
                d.Q_inutilizacaoEdoc.fieldByName(edit->dataField()).setValue(texto);
            }
            d.inutiliza();
            return 0;
        });
        f.btnInutiliza->click();
        // The text is taken after the dialog has closed, and an empty list gives an empty string,
        // because back() would be undefined on it.
        mensagemDialogo = dialogs_.texts().isEmpty() ? QString() : dialogs_.texts().back();
        // The three roads void different numbers: the form takes 70 to 71, the manager 72 and the
        // company-level function 73. No request repeats a number already voided, so all three
        // should get the same reply.
        doGerenciador = f.InutilizarNFe("26", "11222333000181", "55", "1", "72", "72", kMotivoVoidingEnvio);

        // On this tab the button answers with a message and opens no voiding form, and the trip
        // tab does likewise. The dialogs are cleared before each click to keep the two answers
        // apart.
        mostraAba(f, f.TabSheetMDFe);
        dialogs_.clear();
        f.btnInutiliza->click();
        mdfe = dialogs_.texts();
        mostraAba(f, f.TabSheetViagem);
        dialogs_.clear();
        f.btnInutiliza->click();
        viagem = dialogs_.texts();
    });
    // Called after the manager has closed, which shows that the company-level function needs no
    // open form. Its reply must equal the one the manager's method gave.
    daEmpresa = edoc::InutilizarNFe(1, "26", "11222333000181", "55", "1", "73", "73", kMotivoVoidingEnvio);
    EXPECT_EQ(tipo, 0);
    EXPECT_EQ(mensagemDialogo, QStringLiteral("102 - Inutilizacao de numero homologado"));
    // Three voidings reach the simulator but one row is stored. The row is the form's; the two
    // direct calls return the reply without recording it here.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.INUTILIZACAO_NFE"), 1);
    EXPECT_EQ(doGerenciador.codigoRetorno, daEmpresa.codigoRetorno);
    EXPECT_EQ(doGerenciador.descricaoRetorno, daEmpresa.descricaoRetorno);
    EXPECT_EQ(mdfe, QStringList{QStringLiteral("Falta Desenvolver!")});
    // front() needs an element, so the test stops here when the count is not exactly one.
    ASSERT_EQ(viagem.size(), 1);
    EXPECT_TRUE(viagem.front().startsWith(QStringLiteral("A partir de 24/04/2023"))) << viagem.front().toStdString();
    EXPECT_EQ(registro().envios(Operacao::Inutilizacao).size(), 3u);
}

} // namespace

TEST_P(EnvioGerenciadorEdocDb, TheMDFeTabIsNotShownWithoutManifestsAndSendsTheMarkedOnesInGridOrder)
{
    // The manager reads the marked manifests from list 16. It is emptied first so that the opening
    // below finds none and answers with a message in place of the form.
    core::limpaClausulaIn(16);
    {
        auto g = gerenciadorNativo(1);
        g->gerenciarMDFe();
    }
    EXPECT_EQ(dialogs_.texts(), QStringList{QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado")});

    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('CE', '-03:00')");
    // Manifest 2 is inserted and marked before manifest 1. The log must still begin with number
    // 201, so the sending order comes from the grid and not from the order of marking.
    for (int id : {2, 1}) {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, MODELO_CODIGO_DOCUMENTO, SITUACAO_MDFE,"
                            " SITUACAO_FECHAMENTO, FORMA_EMISSAO, CHAVE_ACESSO, EMITENTE_UF_CODIGO_IBGE, DATA_EMISSAO)"
                            " VALUES (%1, 1, %2, '1', '58', 'D', 'F', 1, '2326121122233300018158001%3100000%4', 23, '2026-12-10')")
                 .arg(id)
                 .arg(200 + id)
                 .arg(200 + id, 9, 10, QLatin1Char('0'))
                 .arg(id, 3, 10, QLatin1Char('0')));
        core::insereClausulaIn(16, double(id));
    }
    // A third manifest is marked as well but not closed. It must not appear in the grid and must
    // stay in "D".
    exec("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, SITUACAO_FECHAMENTO) VALUES (3, 1, 203, 'D', NULL)");
    core::insereClausulaIn(16, 3.0);
    dialogs_.clear();
    QString log;
    int linhas = 0;
    bool abaAtual = false;
    // Scripted by hand because comGerenciador() opens the NF-e side and prepares spdNFe, while
    // here gerenciarMDFe() opens the form and the MDF-e component needs the folder and
    // certificate.
    dialogs_.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc_Nativo&>(d);
        f.spdMDFe->configuracao().DiretorioXml = xmls_.path();
        f.spdMDFe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
        linhas = f.cxGridMDFe->model()->rowCount();
        abaAtual = f.PageControl1->currentWidget() == f.TabSheetMDFe && f.abaMDFeVisivel();
        f.btnEnvia->click();
        log = f.RichProgresso->toPlainText();
        // Pressed after the send, when the listed manifests are already authorised, so the form
        // must refuse to edit their observations.
        f.btnObservacaoMDFe->click();
        return 0;
    });
    {
        auto g = gerenciadorNativo(1);
        g->gerenciarMDFe();
    }
    EXPECT_EQ(linhas, 2) << "only closed manifests are listed";
    EXPECT_TRUE(abaAtual);
    EXPECT_TRUE(log.startsWith(QStringLiteral("Montando lote de envio MDFe...\nMDFe 201 adicionado ao lote.\n"))) << log.toStdString();
    db::Query q(db());
    q.sql() << "SELECT SITUACAO_MDFE FROM KAVRO_FIS.MDFE ORDER BY ID_MDFE";
    q.open();
    QString s;
    for (; !q.eof(); q.next())
        s += q.field(0).asString();
    // One letter per manifest in id order: 1 and 2 are authorised, and 3, which was left out of
    // the grid, is still "D".
    EXPECT_EQ(s, QStringLiteral("AAD")) << log.toStdString();
    EXPECT_EQ(dialogs_.texts(), QStringList{QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!")})
        << "the observations of authorised manifests stay as they are";
}

// TEST_P only defines the test bodies. They run once the suite is instantiated with its
// parameters, so a new fixture of this kind needs its own line like this one.
KAVRO_DB_TEST_SUITE(EnvioGerenciadorEdocDb);

} // namespace kavro::test
