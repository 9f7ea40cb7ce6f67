// The point-of-sale coupon operations on both backends against the fiscal-document service's face
// (NFC-e, a coupon sent as NF-e) and a fake SAT manager (CF-e): the send and its states, the operation
// log, resolve, re-send, cancellation, voiding, e-mail, print and XML recovery.
#include "CuponsEdocFixture.h"
#include "DataBaseDbTest.h"
#include "FakeEdocService.h"
#include "SatTestSupport.h"

#include "edoc/cupons/CuponsEdoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/cupons/U_SAT.h"
#include "edoc/simulator/LoteTx2.h"
#include "platform/core/Exceptions.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Schema.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QFile>
#include <QSqlQuery>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace kavro;
using kavro::edoc::CuponsEdoc;
using kavro::edoc::TFormaEmissao;
using kavro::edoc::TOrigemEnvio_Log;
using kavro::edoc::TTipoConexao;
using kavro::edoc::TTipoEnvioNFCe;
using Roteiro = kavro::test::FakeEdocService::RoteiroCupom;

namespace {

using test::chaveCupomTeste;
using test::CuponsEdocDb;

const TFormaEmissao kNormal = test::kNormalCupom;

// The refusals come at two depths: a wrong state or a blank contingency reason stops the send
// before a single request, while automatic numbering is known only after the service has been
// asked for its mode.
TEST_P(CuponsEdocDb, ASendThatMayNotGoAsksNothing)
{
    cupom(5101, QStringLiteral("P"), chaveCupomTeste(5101));
    cupom(5102, QStringLiteral("D"), chaveCupomTeste(5102));
    auto c = cupons();
    EXPECT_FALSE(c->EnviarNFCe(5101, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    // The reason is two spaces, so a reason that is blank after trimming counts as none.
    EXPECT_FALSE(c->EnviarNFCe(5102, &fita, TFormaEmissao{9, QStringLiteral("OFFLINE"), QStringLiteral("  ")}, TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(dialogos.texts(),
              (QStringList{"Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em Processamento.",
                           "Atenção! Informe o motivo da Contingência para prosseguir! "}));
    EXPECT_TRUE(pedidos().isEmpty());
    EXPECT_EQ(situacao(5102), "D");

    // the service numbers NFC-e itself: the message with its spaces, the coupon never leaves D
    servico.defineNumeroAutomatico(QStringLiteral("nfce"), QStringLiteral("1"));
    EXPECT_FALSE(c->EnviarNFCe(5102, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    EXPECT_TRUE(fita.toPlainText().contains(QStringLiteral("   Atenção! Operação não permitida!\n    O ducumento NFC-e está com numeração\n"
                                                          "      automática ativa no ManagerEdoc.")))
        << fita.toPlainText().toStdString();
    // The mode request is the last one: no batch was posted, which is why the coupon can still be
    // in D.
    EXPECT_EQ(pedidos(), QStringList{"GET /ManagerAPIWeb/nfce/modo"});
    EXPECT_EQ(situacao(5102), "D");
}

TEST_P(CuponsEdocDb, TheSendPostsTheBatchAndConsultsByKey)
{
    const QString chave = chaveCupomTeste(5103);
    cupom(5103, QStringLiteral("D"), chave);
    auto c = cupons();
    EXPECT_TRUE(c->EnviarNFCe(5103, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    // The service's answer to the post is not the end of the send: the state that reaches the
    // coupon is confirmed by a consult with its key, the third request.
    EXPECT_EQ(pedidos(), (QStringList{"GET /ManagerAPIWeb/nfce/modo", "POST /ManagerAPIWeb/nfce/envia", "GET /ManagerAPIWeb/nfce/consulta"}));
    // A copy of the list, so the indices keep their meaning while the later sends of this test add
    // and clear requests.
    const auto p = servico.pedidos();
    EXPECT_EQ(p[0].consulta.value("GetConfig"), "1");
    const QString arquivo = p[1].formulario().value("arquivo");
    EXPECT_TRUE(arquivo.startsWith("Formato=tx2\r\nNumLote=")) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.contains("\r\nINCLUIR\r\n"));
    EXPECT_FALSE(arquivo.contains("ignorarmodo"));
    // mid(8) skips "arquivo=", which has 8 characters. A bare & in the rest would split the batch
    // into several form fields at the service.
    EXPECT_FALSE(p[1].corpo.mid(8).contains('&')) << "the TX2 is one encoded value";
    // The raw target is compared and not the decoded query, because the encoding itself matters
    // here: the space before desc has to travel as %20.
    EXPECT_TRUE(p[2].alvo.endsWith("&Filtro=chave=" + chave + "&Ordem=handle%20desc"))
        << p[2].alvo.toStdString();
    EXPECT_EQ(p[2].consulta.value("Visao"), "TspdNFCe");
    EXPECT_EQ(valor("SELECT SITUACAO, NUMERO_PROTOCOLO, TIPO_EMISSAO_NFCE FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5103"),
              "A|" + servico.cupom(chave)->protocolo + "|1");
    // TXT2 keeps the batch exactly as it was posted, so the stored text can be compared with what
    // the service received.
    EXPECT_EQ(valor("SELECT TXT2 FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5103"), arquivo);
    EXPECT_EQ(valor("SELECT XML_SEFAZ FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5103"), servico.cupom(chave)->xml);
    EXPECT_TRUE(fita.toPlainText().contains("   Autorizado o uso da NFCe"));
    EXPECT_TRUE(desktop.printed.isEmpty()) << "FORMA_IMPRESSAO E: the service printed it";

    // a key made for offline contingency sent in normal mode ignores the service's mode; in offline mode not
    for (const auto& [id, forma, ignora] : {std::tuple{5104, kNormal, true},
                                            std::tuple{5105, TFormaEmissao{9, QStringLiteral("OFFLINE"), QStringLiteral("Sem internet")}, false}}) {
        // The last argument puts a 9 into the key as its form of emission. Coupon 5104 then
        // carries an offline key in a normal send and gets the extra line, 5105 has key and form
        // agreeing and does not.
        cupom(id, QStringLiteral("D"), chaveCupomTeste(id, QLatin1Char('9')));
        servico.limpaPedidos();
        c->EnviarNFCe(id, &fita, forma, TTipoEnvioNFCe::teNFCE);
        // The batch is read from the second request, after the mode, so the test stops here
        // instead of reading past the end when the send was refused.
        ASSERT_GE(servico.pedidos().size(), 2u);
        EXPECT_EQ(servico.pedidos()[1].formulario().value("arquivo").endsWith("\r\nignorarmodo=true"), ignora) << id;
    }
}

// The send with each of its statements failing in turn, as a connection lost at that point: the
// connection's commits wait for the disk again after every run, and once the service's answer is
// written to the coupon a failing step says so, on the tape, instead of the driver's error alone.
TEST_P(CuponsEdocDb, EveryStatementOfTheSendFailingLeavesTheDiskSettingAndSaysWhatWasKept)
{
    // Switched on first, so that finding it on after a run shows a setting put back and not just
    // the server's own default.
    if (isPostgres())
        db().execNative(QStringLiteral("SET synchronous_commit = on"));   // the test server's is off
    auto c = cupons();
    int seguimentos = 0;
    // Run n makes the n-th statement fail. The loop ends by itself when n is past the last
    // statement and no fault fires; 200 only keeps a send that never completes from looping for
    // good.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 200) << "the send never ran through";
        // A new coupon for each run, since an earlier one may already be authorised and could not
        // be sent again.
        const int id = 5600 + n;
        cupom(id, QStringLiteral("D"), chaveCupomTeste(id));
        fita.setPlainText(QString());
        bool disparou = false;
        QString erro;
        bool enviado = false;
        {
            // The block ends before the checks, so the fault is disarmed and cannot strike the
            // statements that read the result.
            db::ScopedStatementFault falha(db(), n);
            try {
                enviado = c->EnviarNFCe(id, &fita, kNormal, TTipoEnvioNFCe::teNFCE);
            } catch (const db::FollowUpError& e) {
                erro = e.message();
                ++seguimentos;
            } catch (const Error& e) {
                erro = e.message();
            }
            disparou = falha.fired();
        }
        // Whatever failed, no transaction may stay open, or the checks below and the next run
        // would work inside it.
        EXPECT_EQ(db().transactionDepth(), 0);
        // a statement of the connection's own, then its setting
        const QString autorizado = situacao(id);
        // The setting is read through Qt's own handle to the same connection. On SQLite 2 is the
        // value of synchronous for FULL, the mode that waits for the disk.
        QSqlQuery q(db().qt());
        ASSERT_TRUE(q.exec(isPostgres() ? QStringLiteral("SHOW synchronous_commit") : QStringLiteral("PRAGMA synchronous")) && q.next());
        EXPECT_EQ(q.value(0).toString().toStdString(), isPostgres() ? "on" : "2");
        // No fault fired, so this run was a complete send and must show the normal result; it is
        // also the way out of the loop.
        if (!disparou) {
            EXPECT_TRUE(enviado);
            EXPECT_EQ(autorizado.toStdString(), "A");
            break;
        }
        // A step failing after the answer was kept may be told on the tape without an exception,
        // so the tape is searched besides the errors caught above.
        const QString texto = fita.toPlainText();
        if (texto.contains(QStringLiteral(", mas a etapa \"")))
            ++seguimentos;
        // authorised and written: whatever failed after it is named as a step, never as the send's error
        if (autorizado == QLatin1String("A") && !erro.isEmpty()) {
            EXPECT_TRUE(erro.contains(QStringLiteral(", mas a etapa \""))) << erro.toStdString();
        }
    }
    // At least one run must have failed after the answer was written; otherwise the rule about
    // named steps was never put to the test.
    EXPECT_GT(seguimentos, 0);
}

TEST_P(CuponsEdocDb, TheStatesTheServiceReportsAndWhatTheSendAnswers)
{
    // situacao and motivo are what the service reports, gravado is the state left on the coupon,
    // resposta what the send returns and descarta whether the document is discarded at the
    // service.
    struct Caso {
        const char* situacao;
        const char* motivo;
        TFormaEmissao forma;
        const char* gravado;
        bool resposta;
        bool descarta;
    };
    const TFormaEmissao fsda{5, QStringLiteral("FS-DA"), QStringLiteral("Queda da SEFAZ")};
    // Same number 5 as fsda but spelled without the hyphen, and the text makes the difference: the
    // same rejection gives D, false and a discard for "FS-DA", but P and true without a discard
    // for "FSDA".
    const TFormaEmissao fsdaServico{5, QStringLiteral("FSDA"), QStringLiteral("Queda da SEFAZ")};
    const TFormaEmissao offline{9, QStringLiteral("OFFLINE"), QStringLiteral("Sem internet")};
    // For a rejection in normal mode the reason decides. A plain one returns the coupon to D and
    // discards the document; a duplicate or a batch still in process may mean that the service
    // holds it, so the coupon waits in P and nothing is discarded.
    const Caso casos[] = {
        {"AUTORIZADA", "Autorizado o uso da NF-e", kNormal, "A", true, false},
        {"DENEGADA", "Uso Denegado", kNormal, "G", true, false},
        {"REJEITADA", "Rejeicao: CNPJ do emitente invalido", kNormal, "D", false, true},
        {"REJEITADA", "Rejeicao: Duplicidade de NF-e", kNormal, "P", false, false},
        {"REJEITADA", "lote em processamento", kNormal, "P", false, false},
        {"AUTORIZADA", "Autorizado NULL", kNormal, "A", true, false},
        // FS-DA without REGISTRADA keeps the line's state: a rejected coupon is no registered one
        {"REJEITADA", "Rejeicao: CNPJ do emitente invalido", fsda, "D", false, true},
        {"REGISTRADA", "999 Registrada em contingencia", fsda, "D", true, false},
        {"REJEITADA", "Rejeicao: CNPJ do emitente invalido", fsdaServico, "P", true, false},
        // offline: registered (R, kept in D until the resolve) and answered as sent
        {"REGISTRADA", "Registrada offline", offline, "D", true, false},
        {"REJEITADA", "Rejeicao: Data-Hora de Emissao atrasada", offline, "D", false, true},
    };
    auto c = cupons();
    int id = 5200;
    for (const Caso& k : casos) {
        ++id;
        const QString chave = chaveCupomTeste(id);
        cupom(id, QStringLiteral("D"), chave);
        Roteiro r;
        r.situacao = QString::fromLatin1(k.situacao);
        r.motivo = QString::fromLatin1(k.motivo);
        servico.roteiroCupom(chave, r);
        // The requests of the previous case are dropped, or its discard would be taken for one of
        // this case.
        servico.limpaPedidos();
        EXPECT_EQ(c->EnviarNFCe(id, &fita, k.forma, TTipoEnvioNFCe::teNFCE), k.resposta) << k.situacao << " " << k.motivo;
        EXPECT_EQ(situacao(id), QString::fromLatin1(k.gravado)) << k.situacao << " " << k.motivo;
        EXPECT_EQ(pedidos().contains("POST /ManagerAPIWeb/nfce/descarta"), k.descarta) << k.motivo;
    }
    // None of the eleven cases is a stand-by, not even the rejections, so the flag must still be
    // down.
    EXPECT_FALSE(c->exceptionStandBy);

    // the service in stand-by: nothing recorded, the coupon back in D, the flag up
    const QString chave = chaveCupomTeste(5299);
    cupom(5299, QStringLiteral("D"), chave);
    Roteiro espera;
    // The scripted reply takes the place of the service's normal answer to the send, so the code
    // has to recognise the exception by its name.
    espera.respostaEnvia = servico.excecao("EspdManNFCeStandByException", "Servico em espera");
    servico.roteiroCupom(chave, espera);
    EXPECT_FALSE(c->EnviarNFCe(5299, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    EXPECT_TRUE(c->exceptionStandBy);
    EXPECT_TRUE(fita.toPlainText().contains("   EspdManNFCeStandByException Servico em espera"));
}

// The service's exception reply of 5 MB quoting the request, the company's password among it as the
// cookie sends it, JSON- and HTML-escaped: the tape and the coupon's stored log take one short line
// without it.
TEST_P(CuponsEdocDb, AnExceptionReplyQuotingThePasswordLeavesTheTapeAndTheLogShortAndWithoutIt)
{
    const QString chave = chaveCupomTeste(5298);
    cupom(5298, QStringLiteral("D"), chave);
    const QString eco = QStringLiteral(" Cookie: usuario=pdv&senha=Segredo%235; {\"senha\":\"Segredo\\u00235\"} <senha>Segredo&#35;5</senha>")
                            .repeated(5 * 1024 * 1024 / 90);
    Roteiro r;
    r.respostaEnvia = servico.excecao(QStringLiteral("EspdManNFCeException"), QStringLiteral("Falha ao processar o lote.") + eco);
    servico.roteiroCupom(chave, r);
    auto c = cupons();
    EXPECT_FALSE(c->EnviarNFCe(5298, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    // What remains of the reply is its beginning with a single copy of the echo, each of the three
    // spellings replaced by asterisks and the repetitions cut off.
    const QString linha = QStringLiteral("   EspdManNFCeException Falha ao processar o lote. Cookie: usuario=pdv&senha=********; "
                                         "{\"senha\":\"********\"} <senha>********</senha>");
    const QString fitaTexto = fita.toPlainText();
    const QString log = valor("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5298");
    for (const QString& texto : {fitaTexto, log}) {
        EXPECT_TRUE(texto.contains(linha)) << qPrintable(texto.left(2000));
        EXPECT_FALSE(texto.contains(QLatin1String("Segredo"))) << qPrintable(texto.left(2000));
        // Two bounds are needed: the whole text may hold several lines of the send, and no single
        // one of them may be long.
        EXPECT_LT(texto.size(), 3000);
        for (const QString& l : texto.split(QLatin1Char('\n')))
            EXPECT_LT(l.size(), 1000);
    }
    EXPECT_EQ(situacao(5298), "D");
}

TEST_P(CuponsEdocDb, ACouponSentAsNFeTakesTheNFePathsAndOpensItsPdf)
{
    const QString chave = chaveCupomTeste(5301);
    cupom(5301, QStringLiteral("D"), chave, "TIPO_NOTA = 'NFE'");
    // The PDF is served by the same service that answers the print request, since the link
    // returned there is fetched in a request of its own.
    servico.rota("GET", "/danfe.pdf", [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = "%PDF-1.4 danfe";
        return r;
    });
    servico.respondeImpressao(servico.url() + "/danfe.pdf");
    bool limpo = false;
    // The context is filled by hand to hang limpaLog on it; the connection must be there before
    // setarParametrosEDocNFCe reads the service's address through it.
    edoc::ContextoCuponsEdoc ctx;
    ctx.conexaoPontoVenda = db();
    ctx.ambiente = "H";
    ctx.limpaLog = [&] { limpo = true; };
    CuponsEdoc c(ctx);
    c.setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, TOrigemEnvio_Log::oePDV);
    EXPECT_TRUE(c.EnviarNFCe(5301, &fita, kNormal, TTipoEnvioNFCe::TeNFE));
    EXPECT_TRUE(limpo);
    // The same five steps end on the screen: mode, send, consult, then the print request that
    // returns a link, then the PDF behind that link. All but the last go to nfe instead of nfce.
    EXPECT_EQ(pedidos(), (QStringList{"GET /ManagerAPIWeb/nfe/modo", "POST /ManagerAPIWeb/nfe/envia", "GET /ManagerAPIWeb/nfe/consulta",
                                      "GET /ManagerAPIWeb/nfe/imprime", "GET /danfe.pdf"}));
    EXPECT_EQ(servico.pedidos()[2].consulta.value("Visao"), "TspdNFe");
    EXPECT_TRUE(fita.toPlainText().contains("Início do Envio da NFe a SEFAZ"));
    EXPECT_TRUE(fita.toPlainText().contains("   Autorizado o uso da NFe"));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(desktop.opened[0].toLocalFile().endsWith(chave + ".pdf"));
    EXPECT_EQ(situacao(5301), "A");

    cupom(5302, QStringLiteral("D"), chaveCupomTeste(5302));
    // The numbering is set per document type, so this touches the NF-e alone, and the refusal
    // names NF-e where the coupon's own names NFC-e.
    servico.defineNumeroAutomatico(QStringLiteral("nfe"), QStringLiteral("1"));
    EXPECT_FALSE(c.EnviarNFCe(5302, &fita, kNormal, TTipoEnvioNFCe::TeNFE));
    EXPECT_TRUE(fita.toPlainText().contains("O ducumento NF-e está com numeração\n      automática ativa no ManagerEdoc."));
}

TEST_P(CuponsEdocDb, ALostReplyLeavesTheCouponInProcessingForTheResolve)
{
    const QString chave = chaveCupomTeste(5401);
    cupom(5401, QStringLiteral("D"), chave);
    Roteiro r;
    r.situacao = QStringLiteral("ENVIADA");
    r.motivo = QStringLiteral("Lote recebido");
    // The answer takes 1500 ms and the client waits 500, so the batch arrives and is recorded
    // while the send sees no reply.
    r.atrasoEnviaMs = 1500;
    servico.roteiroCupom(chave, r);
    auto c = cupons();
    c->servico().timeoutMs = 500;
    EXPECT_FALSE(c->EnviarNFCe(5401, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(situacao(5401), "P") << "the service recorded it; no answer came";
    ASSERT_TRUE(servico.cupom(chave).has_value());

    // a resolve whose request gets no answer discards nothing and leaves P
    r.atrasoResolveMs = 1500;
    // The script is handed over again after each change of r. The resolve now answers too late as
    // well.
    servico.roteiroCupom(chave, r);
    servico.limpaPedidos();
    c->ResolverNFCe(5401, chave, &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(situacao(5401), "P");
    // No answer says nothing about the document, so it may not be discarded: the service could
    // hold it as authorised.
    EXPECT_FALSE(pedidos().contains("POST /ManagerAPIWeb/nfce/descarta"));
    EXPECT_TRUE(servico.cupom(chave).has_value());

    // the next resolve settles it as authorised
    r.atrasoResolveMs = 0;
    servico.roteiroCupom(chave, r);
    // The wait is raised together with the delay being lifted, so the third call gets its answer
    // and only then leaves P.
    c->servico().timeoutMs = 10000;
    EXPECT_EQ(c->ResolverNFCe(5401, chave, &fita, TTipoEnvioNFCe::teNFCE), "OK, Documento resolvido");
    EXPECT_EQ(situacao(5401), "A");
}

TEST_P(CuponsEdocDb, TheOperationLogByOrigin)
{
    cupom(5501, QStringLiteral("D"), chaveCupomTeste(5501), "LOG_OPERACAO_VENDA = 'Venda aberta'");
    auto pdv = cupons(TOrigemEnvio_Log::oePDV);
    fita.setPlainText("Item 1");
    // At the point of sale the log is the whole tape: the new line is indented by three spaces,
    // added to the tape, and the tape replaces the stored text, so "Venda aberta" is gone.
    pdv->RegistrarLogNFCe("Consultando", &fita, 5501);
    EXPECT_EQ(valor("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5501"), "Item 1\n   Consultando");
    EXPECT_EQ(fita.toPlainText(), "Item 1\n   Consultando");
    // Without a tape the line goes to LOG_OPERACAO_ENVIO, as it stands and without the indent.
    pdv->RegistrarLogNFCe("Sem fita", nullptr, 5501);
    EXPECT_EQ(valor("SELECT LOG_OPERACAO_ENVIO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5501"), "Sem fita");

    auto gerenciador = cupons(TOrigemEnvio_Log::oeGerenciadoreDOC);
    exec("UPDATE KAVRO_PDV.CUPOM SET LOG_OPERACAO_VENDA = 'Venda aberta' WHERE ID_CUPOM = 5501");
    edoc::FitaCupomDocumento outra;
    // The manager gathers its lines on the tape and leaves the coupon alone until "Gravar", which
    // appends the tape to the stored text instead of replacing it.
    gerenciador->RegistrarLogNFCe("Linha do gerenciador", &outra, 5501);
    EXPECT_EQ(valor("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5501"), "Venda aberta");
    gerenciador->RegistrarLogNFCe("Gravar", &outra, 5501);
    EXPECT_EQ(valor("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5501"), "Venda aberta\n   Linha do gerenciador");
    EXPECT_EQ(outra.toPlainText(), "   Linha do gerenciador") << "\"Gravar\" writes no line";

    auto thread = cupons(TOrigemEnvio_Log::oeThreadEnvio);
    // The sending thread has no tape either, so its line takes the place of "Sem fita" in the same
    // column.
    thread->RegistrarLogNFCe("Da thread", nullptr, 5501);
    EXPECT_EQ(valor("SELECT LOG_OPERACAO_ENVIO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5501"), "Da thread");
}

TEST_P(CuponsEdocDb, TheResolveRefusesAuthorisedCouponsAndKnowsTheServiceFailures)
{
    const QString autorizada = chaveCupomTeste(5601);
    cupom(5601, QStringLiteral("A"), autorizada);
    noServico(autorizada, QStringLiteral("AUTORIZADA"));
    auto c = cupons();
    c->ResolverNFCe(5601, autorizada, &fita, TTipoEnvioNFCe::teNFCE);
    // The state is taken from a consult and not from the coupon's row; since the service says
    // authorised, no resolve request follows.
    EXPECT_EQ(pedidos(), QStringList{"GET /ManagerAPIWeb/nfce/consulta"});
    EXPECT_TRUE(fita.toPlainText().contains(
        "Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser resolvidos!"));

    struct Caso {
        int id;
        const char* codigo;
        bool descarta;
        const char* texto = "falhou";
    };
    // All four failures bring the coupon back to D, so it can be sent again. The document is
    // discarded just for the internal error; the other three say that it is unknown there or that
    // the service cannot work now.
    for (const Caso& k : {Caso{5602, "EspdManNFCeHandleNotFoundException", false}, Caso{5603, "EspdManNFCeStandByException", false},
                          Caso{5604, "EspdManNFCeErroInterno", true},
                          Caso{5605, "EspdManNFCeModoException", false, "O ManagerEdoc está em modo de contingência"}}) {
        const QString chave = chaveCupomTeste(k.id);
        cupom(k.id, QStringLiteral("P"), chave);
        noServico(chave, QStringLiteral("ENVIADA"), QStringLiteral("Lote recebido"));
        Roteiro r;
        r.respostaResolve = servico.excecao(QString::fromLatin1(k.codigo), QString::fromUtf8(k.texto));
        servico.roteiroCupom(chave, r);
        servico.limpaPedidos();
        c->ResolverNFCe(k.id, chave, &fita, TTipoEnvioNFCe::teNFCE);
        EXPECT_EQ(situacao(k.id), "D") << k.codigo;
        EXPECT_EQ(pedidos().contains("POST /ManagerAPIWeb/nfce/descarta"), k.descarta) << k.codigo;
        // Coupon 5604 expects the flag down right after 5603 raised it, so each resolve has to set
        // it afresh.
        EXPECT_EQ(c->exceptionStandBy, QString::fromLatin1(k.codigo) == "EspdManNFCeStandByException");
    }
}

TEST_P(CuponsEdocDb, TheReSendByWhatTheServiceKnows)
{
    struct Caso {
        int id;
        const char* local;
        const char* servico;     // nullptr: unknown at the service
        int docPendente;
        bool resposta;
        const char* depois;
        const char* extra;
    };
    // The service's knowledge outweighs the local state: authorised is copied, cancelled turns A
    // into C and answers false, sent or received is resolved. Unknown there, a coupon in P is sent
    // again, while 5707, an ignored one in I, is voided to B. A denied one leaves the row in D yet
    // answers true.
    const Caso casos[] = {
        {5701, "P", "AUTORIZADA", 0, true, "A", nullptr},
        {5702, "A", "CANCELADA", 0, false, "C", nullptr},
        {5703, "P", "ENVIADA", 0, true, "A", nullptr},
        {5704, "P", "RECEBIDA", 1, true, "A", "RESOLVER_CONTINGENCIA_OFFLINE = 1"},
        {5705, "D", "DENEGADA", 0, true, "D", nullptr},
        {5706, "P", nullptr, 0, true, "A", nullptr},
        {5707, "I", nullptr, 0, false, "B", "SITUACAO_CUPOM_IGNORADO = 'N'"},
    };
    auto c = cupons();
    for (const Caso& k : casos) {
        const QString chave = chaveCupomTeste(k.id);
        cupom(k.id, QString::fromLatin1(k.local), chave, k.extra ? QString::fromLatin1(k.extra) : QString());
        if (k.servico)
            noServico(chave, QString::fromLatin1(k.servico), QStringLiteral("Situacao no servico"));
        // Coupon 5704 is resolved with a reason about a late emission time. As a pending offline
        // document it still ends authorised, and its RESOLVER_CONTINGENCIA_OFFLINE goes from 1 to
        // 0.
        if (k.docPendente) {
            Roteiro r;
            r.respostaResolve = QStringLiteral("OK, resolvido: Data-Hora de Emissão atrasada");
            servico.roteiroCupom(chave, r);
        }
        EXPECT_EQ(c->ReenviarNFCe(k.id, &fita, kNormal, "caixa", TTipoEnvioNFCe::teNFCE, k.docPendente), k.resposta) << k.id;
        EXPECT_EQ(situacao(k.id), QString::fromLatin1(k.depois)) << k.id;
    }
    // The caller gives no reason for a cancellation found at the service, so a fixed text is
    // stored, with the user of the re-send.
    EXPECT_EQ(valor("SELECT CANCELAMENTO_MOTIVO, CANCELAMENTO_USER FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5702"), "Cancelamento da NFCe|caixa");
    EXPECT_EQ(valor("SELECT RESOLVER_CONTINGENCIA_OFFLINE FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5704"), "0");
    EXPECT_TRUE(fita.toPlainText().contains("Documento Não encontrado. Cupom foi ANULADA"));
    EXPECT_FALSE(c->ReenviarNFCe(5799, &fita, kNormal, "caixa", TTipoEnvioNFCe::teNFCE, 0)) << "no coupon, no key";
}

TEST_P(CuponsEdocDb, TheCancellationIsAllOrNothing)
{
    // Two forms share code 05 and differ in ATIVO. Each is used by a receipt further down to show
    // which of them resets it.
    exec("INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO) VALUES (55, 'CREDITO LOJA', '05', 1)");
    exec("INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, ATIVO) VALUES (56, 'CREDITO ANTIGO', '05', 0)");
    auto c = cupons();

    // a cash closing after the coupon's creation
    const QString fechado = chaveCupomTeste(5801);
    cupom(5801, QStringLiteral("A"), fechado);
    exec("INSERT INTO KAVRO_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (1, 51, '2026-12-17 18:00:00')");
    EXPECT_THROW(c->CancelarNFCe(5801, fechado, "Cliente desistiu da compra", &fita, "caixa", TTipoEnvioNFCe::teNFCE), Abort);
    EXPECT_EQ(dialogos.texts().value(0), "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.");
    EXPECT_TRUE(fita.toPlainText().contains("   Fechamento de caixa já realizado."));
    // The columns are joined by | and a null reads as nothing, so "A|" is a coupon still
    // authorised and without a cancellation date.
    EXPECT_EQ(valor("SELECT SITUACAO, CANCELAMENTO_DATA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5801"), "A|");
    // The closing is checked before the service is asked; a request here could have cancelled at
    // the service a coupon kept as valid in the database.
    EXPECT_TRUE(pedidos().isEmpty());
    // Taken away again, or it would stop the cancellations that follow too.
    exec("DELETE FROM KAVRO_PDV.FECHAMENTO");

    // a reason answered while the service still says A: rolled back
    const QString recusada = chaveCupomTeste(5802);
    cupom(5802, QStringLiteral("A"), recusada);
    noServico(recusada, QStringLiteral("AUTORIZADA"));
    Roteiro r;
    // The service keeps the coupon authorised while it answers with a reason. The reply has no
    // protocol before its first |, then code 573 and the text that has to reach the tape.
    r.cancela = false;
    r.respostaCancela = "|573|Rejeicao: Duplicidade de evento";
    servico.roteiroCupom(recusada, r);
    c->CancelarNFCe(5802, recusada, "Cliente desistiu da compra", &fita, "caixa", TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(valor("SELECT SITUACAO, CANCELAMENTO_DATA, CANCELAMENTO_MOTIVO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5802"), "A||");
    EXPECT_TRUE(fita.toPlainText().contains("   Rejeicao: Duplicidade de evento"));

    // cancelled: the protocol, the green line; receipts reset only through the active form of code 05;
    // the justification is one value whatever it holds
    const QString cancelada = chaveCupomTeste(5803);
    cupom(5803, QStringLiteral("A"), cancelada);
    noServico(cancelada, QStringLiteral("AUTORIZADA"));
    exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR) VALUES (5803, 5803, 55, 10)");
    const QString cancela2 = chaveCupomTeste(5804);
    cupom(5804, QStringLiteral("A"), cancela2);
    noServico(cancela2, QStringLiteral("AUTORIZADA"));
    exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, VALOR) VALUES (5804, 5804, 56, 10)");
    servico.limpaPedidos();
    // The & and = in the reason are the point of this call: sent unencoded, the value would end at
    // the & and the rest would become another field.
    c->CancelarNFCe(5803, cancelada, "Troca & devolucao=sim", &fita, "caixa", TTipoEnvioNFCe::teNFCE);
    c->CancelarNFCe(5804, cancela2, "Cliente desistiu da compra", &fita, "caixa", TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(valor("SELECT SITUACAO, CANCELAMENTO_PROTOCOLO, CANCELAMENTO_MOTIVO, CANCELAMENTO_USER, SITUACAO_WS_OFFLINE FROM KAVRO_PDV.CUPOM"
                    " WHERE ID_CUPOM = 5803"),
              "C|" + servico.cupom(cancelada)->nprotcanc + "|Troca & devolucao=sim|caixa|P");
    EXPECT_EQ(valor("SELECT RECEBIMENTO_ENVIADO FROM KAVRO_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM_RECEBIMENTO = 5803"), "0");
    // Form 56 has code 05 but is not active, so this receipt keeps its 1 while that of form 55
    // went to 0.
    EXPECT_EQ(valor("SELECT RECEBIMENTO_ENVIADO FROM KAVRO_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM_RECEBIMENTO = 5804"), "1");
    EXPECT_TRUE(fita.toPlainText().contains("   Evento Registrado e Vinculado a NFCe!"));
    const auto envios = servico.enviosCupom("/ManagerAPIWeb/nfce/cancela");
    ASSERT_FALSE(envios.empty());
    ASSERT_GE(envios.size(), 2u);
    // Coupon 5804 was cancelled last, so the form of 5803 is the last but one; counting from the
    // end leaves out the refused cancellation sent earlier.
    const auto form = envios[envios.size() - 2].formulario;
    EXPECT_EQ(form.value("Justificativa"), "Troca & devolucao=sim");
    EXPECT_EQ(form.value("CNPJ"), "55666777000181");
    EXPECT_EQ(form.value("Grupo"), "PDVGRUPO");
    EXPECT_FALSE(form.contains("devolucao"));

    // a coupon not authorised: the warning and nothing else
    cupom(5805, QStringLiteral("D"), chaveCupomTeste(5805));
    servico.limpaPedidos();
    c->CancelarNFCe(5805, chaveCupomTeste(5805), "Cliente desistiu da compra", &fita, "caixa", TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(dialogos.texts().last(),
              "Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação \"Autorizada\"!");
    EXPECT_TRUE(pedidos().isEmpty());
}

TEST_P(CuponsEdocDb, TheVoidingRepliesAndTheirRecords)
{
    auto c = cupons();
    const QString caminho = "/ManagerAPIWeb/nfce/inutiliza";
    // The reply reads protocol, code and description between the delimiters. The record returns
    // the three parts and the whole text as well.
    servico.respondeInutiliza(caminho, "135260000777|102|Inutilizacao de numero homologado");
    const core::TRetornoManager r = c->InutilizarNFCe("1", "10", "12", "Falha & salto", true, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(r.protocolo, "135260000777");
    EXPECT_EQ(r.codigoRetorno, "102");
    EXPECT_EQ(r.descricaoRetorno, "Inutilizacao de numero homologado");
    EXPECT_EQ(r.retorno_completo, "135260000777|102|Inutilizacao de numero homologado");
    const auto form = servico.inutilizacoes(caminho).front().formulario;
    // The year is the current one in two digits; the caller passes only the series, the range and
    // the reason.
    EXPECT_EQ(form.value("Ano"), QDate::currentDate().toString("yy"));
    EXPECT_EQ(form.value("Serie"), "1");
    EXPECT_EQ(form.value("NFIni"), "10");
    EXPECT_EQ(form.value("NFFin"), "12");
    EXPECT_EQ(form.value("CNPJ"), "55666777000181");
    EXPECT_EQ(form.value("Justificativa"), "Falha & salto");

    servico.respondeInutiliza(caminho, "|241|Rejeição: Um número da faixa já foi utilizado");
    try {
        c->InutilizarNFCe("1", "10", "12", "Falha no sistema", true, TTipoEnvioNFCe::teNFCE);
        // Reached only when the call returned normally. The try is used instead of EXPECT_THROW
        // because the message has to be the description alone, without code or delimiters.
        ADD_FAILURE() << "a rejection raises";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Rejeição: Um número da faixa já foi utilizado");
    }
    servico.respondeInutiliza(caminho, "|241|Rejeicao: Um numero da faixa ja foi utilizado");
    EXPECT_EQ(c->InutilizarNFCe("1", "10", "12", "Falha no sistema", false, TTipoEnvioNFCe::teNFCE).codigoRetorno, "241")
        << "without MostrarExcecao the record only";
}

TEST_P(CuponsEdocDb, EmailPrintAndTheRecoveredXml)
{
    const QString chave = chaveCupomTeste(5901);
    cupom(5901, QStringLiteral("A"), chave);
    noServico(chave, QStringLiteral("AUTORIZADA"));
    auto c = cupons();
    c->EnviarEmailNFCe(5901, QString(), chave, &fita, TTipoEnvioNFCe::teNFCE);
    // An empty address ends the e-mail quietly, before a request is made.
    EXPECT_TRUE(pedidos().isEmpty());
    c->EnviarEmailNFCe(5901, "cliente@exemplo.com.br", chave, &fita, TTipoEnvioNFCe::teNFCE);
    ASSERT_EQ(servico.enviosCupom("/ManagerAPIWeb/nfce/email").size(), 1u);
    EXPECT_TRUE(fita.toPlainText().contains("   OK, e-mail enviado\n      E-mail enviado para: cliente@exemplo.com.br"));

    // print by FORMA_IMPRESSAO, after a send ("I") and as a reprint ("R")
    servico.rota("GET", "/cupom.pdf", [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = "%PDF-1.4 cupom";
        return r;
    });
    servico.respondeImpressaoCupom(servico.url() + "/cupom.pdf");
    struct Caso {
        const char* forma;
        const char* tipo;
        QStringList pedidos;
        int impressos;
    };
    // With E the service has already printed at the send, so a request goes out for the reprint
    // alone, and P also asks just for the reprint. With L the PDF is fetched and printed here in
    // both cases. A form that is not known, X, does nothing.
    const Caso casos[] = {
        {"E", "I", {}, 0},
        {"E", "R", {"GET /ManagerAPIWeb/nfce/imprime"}, 0},
        {"P", "I", {}, 0},
        {"P", "R", {"POST /ManagerAPIWeb/printmanager"}, 0},
        {"L", "I", {"GET /ManagerAPIWeb/nfce/imprime", "GET /cupom.pdf"}, 1},
        {"L", "R", {"GET /ManagerAPIWeb/nfce/imprime", "GET /cupom.pdf"}, 1},
        {"X", "R", {}, 0},
    };
    for (const Caso& k : casos) {
        exec(QStringLiteral("UPDATE KAVRO_PDV.PDV SET FORMA_IMPRESSAO = '%1' WHERE SEQUENCIAL_PDV = 51").arg(QLatin1String(k.forma)));
        // The object is made after the update so that it reads the form of printing of its own
        // case.
        auto u = cupons();
        servico.limpaPedidos();
        desktop.printed.clear();
        u->ImprimirNFe_NFCeManagerEdoc("5901", chave, TTipoEnvioNFCe::teNFCE, QString::fromLatin1(k.tipo));
        EXPECT_EQ(pedidos(), k.pedidos) << k.forma << k.tipo;
        EXPECT_EQ(desktop.printed.size(), qsizetype(k.impressos)) << k.forma << k.tipo;
        const auto p = servico.pedidos();
        if (QLatin1String(k.forma) == "E" && !p.empty()) {
            EXPECT_EQ(p[0].consulta.value("Impressora"), "Balcão 1");
            EXPECT_EQ(p[0].consulta.value("TextoLivre"), "SEGUNDA VIA");
        }
        if (QLatin1String(k.forma) == "P" && !p.empty()) {
            EXPECT_EQ(p[0].formulario().value("Visao"), "TspdNFCe");
        }
        if (QLatin1String(k.forma) == "L" && !p.empty()) {
            // The free text that marks a second copy belongs to the reprint; after a send the
            // parameter must be absent, not merely empty.
            EXPECT_EQ(p[0].consulta.contains("TextoLivre"), QLatin1String(k.tipo) == "R");
        }
    }

    // the PDF of another host is never fetched
    exec("UPDATE KAVRO_PDV.PDV SET FORMA_IMPRESSAO = 'L' WHERE SEQUENCIAL_PDV = 51");
    // The link now points to another address than the service's own, so it is refused and nothing
    // reaches the printer.
    servico.respondeImpressaoCupom("http://127.0.0.2:1/cupom.pdf");
    desktop.printed.clear();
    cupons()->ImprimirNFe_NFCeManagerEdoc("5901", chave, TTipoEnvioNFCe::teNFCE, "R");
    EXPECT_TRUE(desktop.printed.isEmpty());

    // the XML: only the CDATA marks → nothing written; an authorised one → the file and the question
    const QString sem = chaveCupomTeste(5902);
    c->RecuperarXMLNFCe(sem, &fita, 5902, TTipoEnvioNFCe::teNFCE);
    EXPECT_TRUE(fita.toPlainText().endsWith("   Não foi possível recuperar o xml.\n   ----------------------------------------"))
        << fita.toPlainText().toStdString();
    // The answer is queued before the call because the question comes from inside it, once the
    // file has been written.
    dialogos.answer(ui::Button::Yes);
    desktop.opened.clear();
    c->RecuperarXMLNFCe(chave, &fita, 5901, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(dialogos.texts().last(), "Deseja visualizar o arquivo XML referente ao cupom nº 5901?");
    ASSERT_EQ(desktop.opened.size(), 1u);
    QFile xml(desktop.opened[0].toLocalFile());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // The file holds the plain document: the wrapper in which the service delivers it has been
    // taken off before saving.
    EXPECT_EQ(QString::fromUtf8(xml.readAll()), "<nfeProc><NFe/></nfeProc>");

    // the contingency reasons of the parameters, trimmed, none chosen
    QComboBox combo;
    c->CarregarMotivosContingenciaNFCe(combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "Sem internet");
    EXPECT_EQ(combo.itemText(1), "Queda da SEFAZ");
    // -1 leaves the choice open, so the first reason is not taken without the user picking it.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_P(CuponsEdocDb, TheServiceParametersAndTheirMessages)
{
    CuponsEdoc c;
    // Company 77 has no parameter row. That is no error: the connection stays unconfigured, while
    // the origin of the log is taken over all the same.
    EXPECT_NO_THROW(c.setarParametrosEDocNFCe(77, TTipoConexao::tcDBE, 0, TOrigemEnvio_Log::oePDV));
    EXPECT_FALSE(c.servico().configurada()) << "no row changes nothing";
    EXPECT_EQ(c.fOrigemEnvioNota, TOrigemEnvio_Log::oePDV);
    for (const auto& [coluna, mensagem] :
         {std::pair{"EDOC_HOST", "Atenção! Host não configurado!"}, std::pair{"EDOC_PORTA", "Atenção! Porta não configurada!"},
          std::pair{"EDOC_GRUPO", "Atenção! Grupo não configurado!"}, std::pair{"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
          std::pair{"EDOC_SENHA", "Atenção! Senha não configurada!"}, std::pair{"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}}) {
        // The six values are filled again in each pass, so the column blanked next is the only one
        // at fault and its own message must come.
        exec("UPDATE KAVRO_PDV.PARAMETROS SET EDOC_HOST = 'h', EDOC_PORTA = '1', EDOC_GRUPO = 'g', EDOC_USUARIO = 'u', EDOC_SENHA = 's',"
             " EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 5");
        // A single space is written and not null: a value of blanks counts as not configured.
        exec(QStringLiteral("UPDATE KAVRO_PDV.PARAMETROS SET %1 = ' ' WHERE CODIGO_EMPRESA = 5").arg(QLatin1String(coluna)));
        try {
            c.setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, TOrigemEnvio_Log::oeGerenciadoreDOC);
            ADD_FAILURE() << coluna;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(mensagem));
        }
    }
    // The failing calls asked for the manager's origin, so the point of sale's still being there
    // shows that the parameters are checked before the origin is stored.
    EXPECT_EQ(c.fOrigemEnvioNota, TOrigemEnvio_Log::oePDV) << "a failed set-up keeps the origin";
}

TEST_P(CuponsEdocDb, TheSatReSendAndCancellation)
{
    auto c = cupons();
    c->FtipoConexao = TTipoConexao::tcBDE;
    // authorised at the SAT while the row says P
    exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 1001");
    // The SAT already knows the coupon as authorised, so the re-send just brings the row from P to
    // A and answers true.
    EXPECT_TRUE(c->ReenviarCFe(test::kCupomPropriedade, &fita, kNormal, "caixa", TTipoEnvioNFCe::TeCFE));
    EXPECT_TRUE(fita.toPlainText().contains("   Atualização realizada!\n   Autorizado o uso da CFe pelo SAT."));
    EXPECT_EQ(situacao(1001), "A");

    // unknown at the SAT in P: D, then sent; authorised or refused by the SAT
    sat.consultas = {"Nenhum registro foi encontrado"};
    exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 1003");
    EXPECT_TRUE(c->ReenviarCFe(test::kCupomAnonimo, &fita, kNormal, "caixa", TTipoEnvioNFCe::TeCFE));
    EXPECT_TRUE(fita.toPlainText().contains("   Início do Envio da CFe ao SAT"));
    EXPECT_TRUE(fita.toPlainText().contains("   Término do Envio da CFe ao SAT"));
    // The consult's reply is scripted again for the second re-send, and the row goes back to P
    // because the first one has settled it. This time the SAT refuses with 06001 and the answer is
    // false.
    sat.consultas = {"Nenhum registro foi encontrado"};
    sat.envia = "123456|" + test::kChaveCupomSat + "|06001|Codigo de ativacao invalido";
    exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'P' WHERE ID_CUPOM = 1003");
    EXPECT_FALSE(c->ReenviarCFe(test::kCupomAnonimo, &fita, kNormal, "caixa", TTipoEnvioNFCe::TeCFE));

    // cancelling a coupon in D: the warning, no request
    sat.limpaPedidos();
    c->CancelarCFe(test::kCupomCpf, test::kChaveCupomSat, "Cliente desistiu", &fita, "caixa", TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(dialogos.texts().last(), "Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!");
    EXPECT_TRUE(sat.pedidos().empty());

    // a refusal: status and description in red, the row still A
    sat.cancela = "654321|07001|Cupom fora do prazo de cancelamento";
    // The reply's second part decides: 07001 leaves the row authorised and without a cancellation
    // date, while 07000 in the next call, otherwise the same, cancels it.
    c->CancelarCFe(test::kCupomPropriedade, test::kChaveCupomSat, "Cliente desistiu", &fita, "caixa", TTipoEnvioNFCe::TeCFE);
    EXPECT_TRUE(fita.toPlainText().contains("07001: Cupom fora do prazo de cancelamento")) << fita.toPlainText().toStdString();
    EXPECT_EQ(valor("SELECT SITUACAO, CANCELAMENTO_DATA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), "A|");
    sat.cancela = "654321|07000|Cupom cancelado com sucesso";
    c->CancelarCFe(test::kCupomPropriedade, test::kChaveCupomSat, "Cliente desistiu", &fita, "caixa", TTipoEnvioNFCe::TeCFE);
    EXPECT_EQ(situacao(1001), "C");
    EXPECT_TRUE(fita.toPlainText().contains("   Evento Registrado e Vinculado a CFe!"));
}

TEST_P(CuponsEdocDb, ConsultStatusAndPreview)
{
    const QString chave = chaveCupomTeste(6001);
    cupom(6001, QStringLiteral("A"), chave);
    // The coupon is registered field by field because the status code matters: 150 with its reason
    // about a late authorisation has to come out as the system's own wording, which also says NFCe
    // instead of NF-e.
    test::FakeEdocService::Cupom fora;
    fora.chave = chave;
    fora.tipo = "nfce";
    fora.situacao = "AUTORIZADA";
    fora.cstat = "150";
    fora.motivo = "Autorizado o uso da NF-e, autorizacao fora de prazo";
    servico.registraCupom(fora);
    auto c = cupons();
    const core::TRetornoManager r = c->ConsultarNFCe(6001, chave, &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(r.situacao, "A");
    EXPECT_EQ(r.descricaoSituacao, "Autorizada");
    EXPECT_EQ(r.descricaoRetorno, "Autorizado o uso da NFCe, Autorização Fora Do Prazo");
    EXPECT_TRUE(fita.toPlainText().contains("Término da Consulta."));
    EXPECT_EQ(valor("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 6001"), "") << "the consult logs without the coupon";

    const edoc::TStatusNFCe status = c->ConsultarStatusNFCe(&fita);
    EXPECT_EQ(status.Ambiente, "Homologacao");
    EXPECT_EQ(status.Modo, 0);
    EXPECT_EQ(c->ConsultarStatusNFe(&fita).Ambiente, "Homologacao");

    servico.rota("GET", "/previa.pdf", [](const test::PedidoHttp&) {
        test::RespostaHttp p;
        p.corpo = "%PDF-1.4 previa";
        return p;
    });
    // The preview follows the link given here, so it needs a route on the same service, and the
    // file it opens is named by the coupon's key.
    servico.respondeImpressao(servico.url() + "/previa.pdf");
    c->PreviewNFCe(chave, &fita);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(desktop.opened[0].toLocalFile().endsWith(chave + ".pdf"));
    EXPECT_TRUE(fita.toPlainText().contains("  Gerando PDF..."));
}

TEST_P(CuponsEdocDb, TheNativeManagerOffersTheCouponsOverItsOwnConnection)
{
    const QString chave = chaveCupomTeste(6101);
    cupom(6101, QStringLiteral("D"), chave);
    auto* form = new edoc::TF_eDoc_Nativo();
    // The connection is set before cupons() is first used, because the parameters read by the next
    // line come through it.
    form->conexaoPontoVenda = db();
    form->cupons().setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, TOrigemEnvio_Log::oePDV);
    EXPECT_EQ(form->servico.ServerURL, servico.url()) << "the form's own service connection";
    EXPECT_TRUE(form->EnviarNFCe(6101, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(situacao(6101), "A");
    // The form has no parent and is never shown, so the test has to delete it itself; tape,
    // service and database are still alive here.
    delete form;
}

// The demo coupons against the face (the demo's service port moved to it).
class CuponsEdocDemoDb : public test::DbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        // The migrations run with the demo data asked for, and before the update below, which
        // needs the parameter row of company 1.
        db::migrate(db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        // The service listens on a port known only at run time, so the demo's stored port is
        // overwritten before a test reads the parameters.
        exec(QStringLiteral("UPDATE KAVRO_PDV.PARAMETROS SET EDOC_PORTA = '%1' WHERE CODIGO_EMPRESA = 1").arg(servico.porta()));
        // Teaches the service to read a posted batch: key, number and series come from the first
        // document in it, enough for coupons sent one at a time.
        servico.ligaLeituraCupom([](const QString& tx2) {
            const auto lote = edoc::simulador::leLoteTx2(tx2);
            return test::FakeEdocService::CupomLido{lote.documentos.front().chave, lote.documentos.front().numero,
                                                    lote.documentos.front().serie};
        });
    }
    void TearDown() override
    {
        // The alias refers to this test's database, so it is taken out before the base class
        // closes down.
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        test::DbTest::TearDown();
    }
    ui::ScopedScriptedDialogs dialogos;
    ui::ScopedRecordingDesktop desktop;
    test::FakeEdocService servico;
};

TEST_P(CuponsEdocDemoDb, TheDemoCouponsAreSentResolvedAndCancelled)
{
    edoc::ContextoCuponsEdoc ctx;
    ctx.conexaoPontoVenda = db();
    ctx.ambiente = "H";
    CuponsEdoc c(ctx);
    // The demo coupons belong to company 1 and terminal 8801, unlike company 5 and terminal 51 of
    // the other fixture.
    c.setarParametrosEDocNFCe(1, TTipoConexao::tcDBE, 8801, TOrigemEnvio_Log::oePDV);
    edoc::FitaCupomDocumento fita;
    EXPECT_TRUE(c.EnviarNFCe(8801, &fita, kNormal, TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 8801").value(0), "A");
    const auto enviado = servico.cupom("35261211222333000181650010000088011123456780");
    ASSERT_TRUE(enviado.has_value());
    EXPECT_TRUE(enviado->tx2.contains("INCLUIRITEM")) << "the demo coupon's item";

    // the coupon left in processing: the service has it in process, the resolve settles it
    test::FakeEdocService::Cupom emProcesso;
    emProcesso.chave = "35261211222333000181650010000088021123456781";
    emProcesso.tipo = "nfce";
    emProcesso.situacao = "ENVIADA";
    emProcesso.motivo = "Lote recebido";
    // The service has never received coupon 8802, so it is told of it first; a resolve can settle
    // only a document the service knows.
    servico.registraCupom(emProcesso);
    c.ResolverNFCe(8802, emProcesso.chave, &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 8802").value(0), "A");

    // yesterday's cash closing does not hold today's coupon; its receipt of code 05 is marked unsent
    c.CancelarNFCe(8801, enviado->chave, "Cliente desistiu da compra", &fita, "DEMO", TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 8801").value(0), "C");
    EXPECT_EQ(linhas("SELECT RECEBIMENTO_ENVIADO FROM KAVRO_PDV.CUPOM_RECEBIMENTO WHERE ID_CUPOM_RECEBIMENTO = 8801").value(0), "0");
}

KAVRO_DB_TEST_SUITE(CuponsEdocDemoDb);

TEST(CuponsEdoc, TheCdataWrapperAndTheConsultLine)
{
    // Besides the CDATA marks, the literal text \\linedelimiter at the end is removed as well;
    // text without a wrapper passes unchanged.
    EXPECT_EQ(edoc::removerCDATA("<![CDATA[<nfeProc/>\\\\linedelimiter]]>"), "<nfeProc/>");
    EXPECT_EQ(edoc::removerCDATA("<nfeProc/>"), "<nfeProc/>");
    CuponsEdoc c;
    // No parameters are loaded here, so the delimiter that the reply is split by has to be given
    // by hand.
    c.servico().delimitador = "|";
    const auto r = c.lerRetornoCancelamentoCupom("PROT|135|Evento | registrado");
    EXPECT_EQ(r.protocoloCancelamento, "PROT");
    EXPECT_EQ(r.codigoRetorno, "135");
    // Only the first two delimiters split the reply; a | inside the description stays part of it.
    EXPECT_EQ(r.descricaoRetorno, "Evento | registrado");
}

KAVRO_DB_TEST_SUITE(CuponsEdocDb);

} // namespace
