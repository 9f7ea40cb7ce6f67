// The follow-up points of the service manager TF_eDoc over the fiscal-document service's face on
// 127.0.0.1, recorded in order: the send on the NF-e and romaneio tabs, the resolve, the cancellation's
// and the undo's points, the re-send with the slips' question, the "Monitoramento" button, and an error
// that ends the chain.
#include "EdocTestSupport.h"
#include "FakeReclassificacao.h"
#include "FakeEdocServiceNFe.h"
#include "GerenciadorServicoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc;

// Drives the form TF_eDoc under a scripted dialog and checks in what order it calls a recording
// implementation of the follow-up interface. The fixture passes preparaGerenciadorServicoTeste a
// factory for that recorder, which appends to a string list owned by the fixture. A scenario opens
// the manager on one note, runs an operation while the form is shown and then compares the list.
// Two more fixture fields steer the recorder: falha_ names the point that must raise, and
// lotesAntes_ is the batch count it subtracts. The last test installs the service implementation
// instead and looks at the database and the webhook rather than at the list.
const QString kCnpjAcompServico = QStringLiteral("11222333000181");
const QString kSenhaAcompServico = QStringLiteral("Segredo#Acomp7");

// Records each point as it is reached; `falha` names the point that raises.
struct PontosAcompanhamentoServico : edoc::IAcompanhamentosEdoc {
    // All four arguments are kept by reference. The fixture can therefore name a failing point or
    // move the batch base after the recorder exists, and the recorded list is still readable once
    // the recorder is destroyed. The referenced objects must outlive the recorder.
    PontosAcompanhamentoServico(QStringList& c, QString& f, const FakeEdocServiceNFe& face, const size_t& base)
        : chamadas(c), falha(f), face_(face), base_(base)
    {
    }
    // The common path of the overrides below. The text is appended before the failure is raised,
    // so a point that fails still appears as the last entry of the list.
    void marca(const QString& ponto)
    {
        // the points before the transmission see no batch at the service yet
        chamadas << (ponto == QLatin1String("preAutorizacoes") || ponto == QLatin1String("faturamentoSupplierPay")
                         ? QStringLiteral("%1 lotes=%2").arg(ponto).arg(face_.lotes().size() - base_)
                         : ponto);
        // The comparison uses the bare point name, without the batch count added for two of the
        // points. For a point recorded with arguments the whole text counts, so "boletos 1" would
        // have to be given as the failing name.
        if (ponto == falha)
            throw Error(QStringLiteral("Falha em ") + ponto);
    }
    void validarPreAutorizacoesSupplierPay() override { marca("preAutorizacoes"); }
    void verificaPreAutorizacaoCartao() override { marca("preAutorizacaoCartao"); }
    void enviarFaturamentoSupplierPay() override { marca("faturamentoSupplierPay"); }
    void solicitarBoletosSupplierPay() override { marca("boletosSupplierPay"); }
    void capturarTransacoesCartao() override { marca("capturaCartao"); }
    void processarBoletosPorTipoRemessa(db::Query&) override { marca("boletosPorTipoRemessa"); }
    void previewValePallet(db::Query&) override { marca("valePallet"); }
    void enviarViagemMonitoramentoRomaneios() override { marca("viagemMonitoramento"); }
    void enviarRomaneiosSafeTrace() override { marca("safeTrace"); }
    void integrarMonitoramentoViagens() override { marca("integracaoMonitoramento"); }
    // The id becomes part of the recorded text, so a call for note 12 is expected as
    // "cancelaSupplierPay 12". A call for the wrong note then fails the comparison just as a
    // missing call does.
    void cancelarFaturamentoSupplierPay(double id) override { marca(QStringLiteral("cancelaSupplierPay %1").arg(id)); }
    void cancelarViagemMonitoramentoRomaneios() override { marca("cancelaViagemMonitoramento"); }
    void EnviarEmailTransportadora(db::Query&) override { marca("emailTransportadora"); }
    void enviarArquivoExpedicaoClientes(db::Query&) override { marca("arquivoExpedicao"); }
    // Only the operation number is recorded; the query passed with it is ignored.
    void gerarEnviarBoletos(db::Query&, int operacao) override { marca(QStringLiteral("boletos %1").arg(operacao)); }
    void enviarReclassificacaoWebhook(const QString& id, const QString& operacao) override
    {
        marca(QStringLiteral("webhook %1 %2").arg(id, operacao));
    }
    QStringList& chamadas;
    QString& falha;
    const FakeEdocServiceNFe& face_;
    // Held by reference because the fixture takes a new base before each scenario. A copy would
    // freeze the count at the moment the recorder was built.
    const size_t& base_;   // the batches the service held before the operation
};

// Owns what the recorder refers to, the fake service and the scripted dialogs, and prepares four
// notes that the scenarios share. Since the scenarios of one test run on the same database, a note
// changed by one of them stays changed for the next.
class AcompanhamentosGerenciadorServicoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // The lambda builds a new recorder over the fixture's own list, so what it writes can be
        // read after the form has closed.
        preparaGerenciadorServicoTeste(db(), face_, kCnpjAcompServico, kSenhaAcompServico, [this](TF_eDoc&) {
            return std::make_unique<PontosAcompanhamentoServico>(chamadas_, falha_, face_, lotesAntes_);
        });
        // Replaces the workstation's pause with a function that returns at once, so waits made
        // through it take no time here. TearDown sets an empty function again, which keeps the
        // replacement from reaching other tests.
        kavro::setWorkstationPause([](int) {});
        exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO) VALUES (1, 1)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (1001, 'Cliente Exemplo', 1001)");
        // The starting situations choose what can be done with each note: 10 and 13 are in D and
        // get sent, 11 is in A for the re-send, cancellation and undo scenarios, and 12 is in P
        // for the resolve.
        nfe(10, "D");
        nfe(11, "A");
        nfe(12, "P");
        nfe(13, "D");
    }
    // GoogleTest runs TearDown after a skipped SetUp as well, so these calls are also made when
    // nothing was prepared. The form's set-up is taken down before the base class ends its own.
    void TearDown() override
    {
        limpaGerenciadorServicoTeste();
        kavro::setWorkstationPause({});
        CoreDbTest::TearDown();
    }
    // Builds a 44-digit key: 26 fixed digits, the number in eight digits, a 1, and the number
    // again in nine. Note 10 ends in 00000010, 1, 000000010. The last digit comes from the number
    // and is not a computed check digit.
    static QString chaveAcomp(int numero)
    {
        return QStringLiteral("23261211222333000181550010%1%2%3").arg(numero, 8, 10, QLatin1Char('0')).arg(1).arg(numero, 9, 10, QLatin1Char('0'));
    }
    // The id also serves as document number, as source of the access key and as seconds after
    // 08:00 in the creation time. Note 10 is thus created at 08:00:10 and note 13 at 08:00:13,
    // which keeps keys and times distinct.
    void nfe(int id, const char* situacao)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, VALOR_TOTAL, USUARIO_CRIACAO)"
                   " VALUES (:id, 1, 1, '55', 'NFE', '1', :id, :situacao, 1, 1001, 'Cliente Exemplo', :chave, :criacao, 100, 'JOAO')";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("chave").setAsString(chaveAcomp(id));
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.execSql();
    }
    // Shows the service manager on NF-e `id` and runs `corpo` on it while it is shown.
    void comGerenciador(int id, const std::function<void(TF_eDoc&)>& corpo)
    {
        // The answer has to be registered before gerenciarNFe opens the form, because the body
        // runs from inside that call. The body is captured by reference, which holds as long as it
        // is not run after this method returns.
        dialogs_.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
            corpo(static_cast<TF_eDoc&>(d));
            return 0;
        });
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
        g->gerenciarNFe(id);
    }
    // The current tab decides which follow-ups a send goes through, as the two send scenarios
    // show. The tab is made visible first so that the one selected is also one the form displays.
    static void mostraAba(TF_eDoc& f, QWidget* aba)
    {
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), true);
        f.PageControl1->setCurrentWidget(aba);
    }
    // Reads the stored row and not the form's dataset, so the assertions see what was written to
    // the database.
    QString situacao(int id) { return valor(QStringLiteral("SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id)).toString(); }

    ScopedSettings settings;
    FakeEdocServiceNFe face_;
    ui::ScopedScriptedDialogs dialogs_;
    QStringList chamadas_;
    QString falha_;
    // Batches the fake service already held when the current scenario began; the recorder reports
    // only the ones added since.
    size_t lotesAntes_ = 0;
};

// Runs a table of operations one after another on the same database and fake service. The order of
// the table matters: the parameters updated by the romaneio scenario stay in force for the later
// ones.
TEST_P(AcompanhamentosGerenciadorServicoDb, TheOrderOfTheFollowUpsThroughTheServiceManager)
{
    struct Caso {
        const char* nome;
        int id;
        std::function<void(TF_eDoc&)> operacao;
        QStringList esperado;
    };
    // The note is selected before the tab changes, and the same selection goes to both calls. The
    // expected chain of the romaneio scenario is what the send and the separate follow-up call
    // record together.
    const auto enviaRomaneio = [](TF_eDoc& f) {
        f.utilizaSistemaMonitoramento = true;
        f.utilizaIntegracaoSafeTrace = true;
        db::Query* selecao = f.selecionarNFe();
        mostraAba(f, f.TabSheetRomaneio);
        f.enviarNFe(*selecao);
        f.enviarAcompanhamentosRomaneio(*selecao);
    };
    // In the romaneio chain the count goes from lotes=0 to lotes=1, which places the transmission
    // between the pre-authorisations and the invoicing. The resolve records lotes=0 at its
    // invoicing point because it adds no batch to the service.
    const std::vector<Caso> casos = {
        {"send on the NF-e tab", 10, [](TF_eDoc& f) { f.btnEnvia->click(); }, {"boletosPorTipoRemessa", "valePallet"}},
        {"send on the romaneio tab, with monitoring, traceability and the company's layout A", 13,
         [&](TF_eDoc& f) {
             // The stored parameters change while the form is already open, and for that reason
             // the two flags are also set directly on the form in enviaRomaneio.
             exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'A'");
             enviaRomaneio(f);
         },
         {"preAutorizacoes lotes=0", "preAutorizacaoCartao", "faturamentoSupplierPay lotes=1", "boletosSupplierPay", "capturaCartao",
          "boletosPorTipoRemessa", "valePallet", "viagemMonitoramento", "safeTrace", "integracaoMonitoramento", "emailTransportadora",
          "arquivoExpedicao"}},
        {"resolve", 12, [](TF_eDoc& f) { f.resolverNFeFacade(*f.selecionarNFe()); },
         {"faturamentoSupplierPay lotes=0", "boletosSupplierPay", "capturaCartao", "cancelaSupplierPay 12"}},
        {"the cancellation's points", 11,
         [](TF_eDoc& f) {
             // The two points are called directly, without a cancellation at the service, so this
             // scenario covers only how the form passes them on.
             f.cancelarMonitoramentoViagem();
             f.cancelarFaturamentoSupplierPay(11);
         },
         {"cancelaViagemMonitoramento", "cancelaSupplierPay 11"}},
        // the e-mail's question first, then the slips'; the romaneio tab's follow-ups after a send are above
        {"re-send on the NF-e tab, the e-mail's and the slips' questions answered Sim", 11,
         [this](TF_eDoc& f) {
             // Answers are queued ahead and used up in the order of the questions. Both must be
             // Yes for the slips' point to be reached.
             dialogs_.answer(ui::Button::Yes);
             dialogs_.answer(ui::Button::Yes);
             f.btnReenviaEmail->click();
         },
         {"boletos 1"}},
        {"re-send, the e-mail's question answered Não", 11,
         [this](TF_eDoc& f) {
             // One queued answer is enough, because a No to the first question leaves no slips'
             // point to record.
             dialogs_.answer(ui::Button::No);
             f.btnReenviaClick();
         },
         {}},
        {"the monitoring button: Não, then Sim", 11,
         [this](TF_eDoc& f) {
             // Two presses but a single expected entry: the refused one records nothing.
             dialogs_.answer(ui::Button::No);
             f.BtnMonitoramentoClick();
             dialogs_.answer(ui::Button::Yes);
             f.BtnMonitoramentoClick();
         },
         {"viagemMonitoramento"}},
        {"the undo's webhook point", 11, [](TF_eDoc& f) { f.enviarReclassificacaoWebhook(QStringLiteral("900"), QStringLiteral("D")); }, {"webhook 900 D"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        chamadas_.clear();
        dialogs_.clear();
        // Taken again per scenario. If one batch is at the service when the romaneio scenario
        // starts, the recorder shows 1 - 1 = 0 before the transmission and 2 - 1 = 1 after it.
        lotesAntes_ = face_.lotes().size();
        comGerenciador(caso.id, caso.operacao);
        // Joining both lists compares order and count in one string, and a failure prints the two
        // whole chains.
        EXPECT_EQ(chamadas_.join(QLatin1Char('|')), caso.esperado.join(QLatin1Char('|')));
    }
    EXPECT_EQ(situacao(10) + situacao(13), QStringLiteral("AA"));
}

TEST_P(AcompanhamentosGerenciadorServicoDb, AnErrorInTheChainStopsItWithTheReselectionAndTheTwoRedLines)
{
    falha_ = QStringLiteral("boletosPorTipoRemessa");
    QString log;
    comGerenciador(10, [&](TF_eDoc& f) {
        f.utilizaSistemaMonitoramento = true;
        f.btnEnvia->click();
        log = f.RichProgresso->toPlainText();
    });
    // In an undisturbed send on this tab "valePallet" follows; its absence shows that the chain
    // stopped.
    EXPECT_EQ(chamadas_, QStringList{"boletosPorTipoRemessa"});
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n\nFalha em boletosPorTipoRemessa"))) << log.toStdString();
    EXPECT_EQ(situacao(10), QStringLiteral("A")) << "what was transmitted stays";
}

TEST_P(AcompanhamentosGerenciadorServicoDb, APreAuthorisationErrorStopsTheSendBeforeAnythingIsTransmitted)
{
    falha_ = QStringLiteral("preAutorizacoes");
    QString log;
    comGerenciador(10, [&](TF_eDoc& f) {
        db::Query* selecao = f.selecionarNFe();
        // The pre-authorisation point belongs to the romaneio tab's chain. On the NF-e tab the
        // send does not reach it, and the failure set above would never be raised.
        mostraAba(f, f.TabSheetRomaneio);
        f.enviarNFe(*selecao);
        log = f.RichProgresso->toPlainText();
    });
    EXPECT_EQ(chamadas_, QStringList{"preAutorizacoes lotes=0"});
    // The fake service is new for this test, so an empty batch list means the send never got as
    // far as the transmission.
    EXPECT_TRUE(face_.lotes().empty());
    EXPECT_EQ(situacao(10), QStringLiteral("D"));
    EXPECT_TRUE(log.contains(QStringLiteral("Falha em preAutorizacoes"))) << log.toStdString();
}

TEST_P(AcompanhamentosGerenciadorServicoDb, AWebhookRefusalRollsThatNotesUndoBack)
{
    // The one implementation behind the service form: the refusal raises inside the row's unit of work.
    edoc::instalaAcompanhamentosEdocServico();
    FakeReclassificacao webhook;
    // A full chain of rows from romaneio 900 down to a material of type '04': order, item,
    // product, account entry and box. The rows are what romaneioPossuiReclassificacao has to find
    // below.
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (900, 1)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO) VALUES (101, 101, 1, 900)");
    exec("INSERT INTO KAVRO_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '04', 'Produto Acabado')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (8, 'Picanha', 1)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (55, 8)");
    exec("INSERT INTO KAVRO_VEN.CONTA_CORRENTE_PRODUTO (ID_CONTA_CORRENTE_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (66, 55)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, SEQ_CONTA_CORRENTE_ENTRADA) VALUES (1, 101, 55, 66)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA) VALUES (1, 1, 1)");
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'QuorvaneWebhooks', 'http://127.0.0.1:1')");
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'Reclassificacao')");
    // Checked first as the precondition of the scenario, before the refusal is set up.
    EXPECT_TRUE(TF_eDoc::romaneioPossuiReclassificacao(900));
    webhook.responde(QStringLiteral("Romaneio bloqueado"));
    QString erro;
    comGerenciador(11, [&](TF_eDoc& f) {
        try {
            // The transaction opens inside the try block. When the webhook call raises, commit is
            // never reached and the transaction is destroyed during unwinding, which undoes the
            // update made just after it opened.
            db::Transaction unidade(db());
            exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = 11");
            f.enviarReclassificacaoWebhook(QStringLiteral("900"), QStringLiteral("D"));
            unidade.commit();
        } catch (const Error& e) {
            erro = e.message();
        }
    });
    EXPECT_EQ(erro, QStringLiteral("Erro ao comunicar com o WebHooks \rRomaneio bloqueado"));
    EXPECT_EQ(situacao(11), QStringLiteral("A")) << "the note's undo rolled back";
    // Stops the test if no post arrived, because the next line reads the first element.
    ASSERT_EQ(webhook.posts().size(), 1u);
    EXPECT_EQ(webhook.posts()[0].operacao, QStringLiteral("D"));
}

KAVRO_DB_TEST_SUITE(AcompanhamentosGerenciadorServicoDb);

} // namespace
} // namespace kavro::test
