// The cancellation of NF-e and NFS-e through the service on the service manager's form: "Cancela" with
// its dialog against the face, the fates of the reply and of the consult as one table, the NFS-e road,
// the justification's field, the refusal without control and the one unit of work under the statement
// layer's fault injection.
#include "DocumentosServicoTeste.h"
#include "edoc/rotas/servico/CancelamentoNFeServico.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Runs cancellations from the service manager's form against a fake service, face_, and then
// compares the database row, the coloured log lines, the dialog texts and the requests received. A
// test creates an authorised document, scripts the fake's reply if needed, and then either drives
// the dialog through cancela or fills dadosCancelamentoNFe and calls cancelarNFe itself. The
// package's call counter and supplierPay_ accumulate between calls, so they are cleared before an
// act that is counted. The recurring rule is that a failed attempt leaves SITUACAO at P and rolls
// the rest back.
class CancelamentoServicoDb : public DocumentosServicoDb {};

// The box only points to the log, where the service's own text stands in red. Boxes are compared
// with this text exactly, including the carriage return.
const QString kErroCaixaNFe = QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo \"Progresso\" !");

// Shows that "C" needs both an accepted reply and a consult that confirms it. In the other fates
// the row ends at "P", not at its initial "A": that mark survives the rollback which removes the
// justification.
TEST_P(CancelamentoServicoDb, TheFatesOfTheReplyAndOfTheConsult)
{
    using Roteiro = FakeEdocServiceDocumentosNFe::RoteiroCancelamento;
    // The script's first member is the reply, where none means the fake's usual one, and the
    // second says whether the fake really cancels the NF-e. The green text is checked only for
    // rows ending in "C", the red one only when it is not empty.
    struct Caso {
        const char* nome;
        Roteiro roteiro;
        bool derruba;
        const char* situacao;
        QString verde, vermelha;
        bool caixa;
    };
    // The same text is expected in green when the consult confirms it and in red when it does not,
    // so a friendly reply alone does not count as success.
    const QString evento = QStringLiteral("Evento registrado e vinculado a NF-e");
    // The message is what follows the second delimiter, so the four-piece reply keeps
    // "Cancelamento registrado|com detalhe" with its own delimiter, and a reply without one is
    // shown whole.
    const std::vector<Caso> casos{
        {"accepted", {}, false, "C", evento, {}, false},
        {"the consult still A", Roteiro{std::nullopt, false}, false, "P", {}, evento, false},
        {"an exception reply", Roteiro{face_.excecao(QStringLiteral("EspdManNFeCancelException"), QStringLiteral("Prazo de cancelamento expirado")), false},
         false, "P", {}, QStringLiteral("EspdManNFeCancelException Prazo de cancelamento expirado"), true},
        {"three fields", Roteiro{QStringLiteral("2352600000001|135|Cancelamento registrado|com detalhe"), true}, false, "C",
         QStringLiteral("Cancelamento registrado|com detalhe"), {}, false},
        {"no delimiter", Roteiro{QStringLiteral("Cancelamento aceito"), true}, false, "C", QStringLiteral("Cancelamento aceito"), {}, false},
        {"the reply dropped after the service cancelled", {}, true, "P", {}, {}, true},
    };
    int id = 9650;
    // Each case has its own NF-e, 9651 to 9656, so no row inherits another's state. After the loop
    // id still names the last one, which the "Resolve" step needs.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++id;
        nfeAutorizada(id);
        face_.roteiroCancelamento(chaveDe(id), c.roteiro);
        if (c.derruba)
            face_.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/nfe/cancela"));
        // Cleared right before the act, so that the counts below belong to this case alone.
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
        supplierPay_.clear();
        const QStringList caixas = cancela(id);
        EXPECT_EQ(coluna(id, "SITUACAO"), QLatin1String(c.situacao));
        // The package is called once in the failed fates too: the counter records calls, not work
        // that stayed committed.
        EXPECT_EQ(chamadasPacote(), 1);
        // Compared in both directions: a refusal shown by the consult must appear in the log
        // without opening a box.
        EXPECT_EQ(caixas.contains(kErroCaixaNFe), c.caixa) << caixas.join(" / ").toStdString();
        if (QLatin1String(c.situacao) == QLatin1String("C")) {
            // The expected protocol is read from the fake after the cancellation, so the row must
            // hold what the service issued.
            const auto n = face_.nfe(chaveDe(id));
            EXPECT_EQ(coluna(id, "NUMERO_PROTOCOLO_CANCELAMENTO"), n->protocoloCancelamento);
            EXPECT_EQ(coluna(id, "DATA_CANCELAMENTO"), QStringLiteral("17/12/2026 11:00:00"));
            EXPECT_TRUE(coluna(id, "XML_CANCELAMENTO").endsWith(QLatin1String("</procCancNFe>"))) << "cut after its end";
            EXPECT_TRUE(coluna(id, "XML_CANCELAMENTO").startsWith(QLatin1String("<procCancNFe")));
            EXPECT_EQ(coluna(id, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Nota emitida com valor errado"));
            // Supplier Pay hears of the document once, and only when the cancellation is recorded.
            EXPECT_EQ(supplierPay_, std::vector<int>{id});
            EXPECT_TRUE(linhas(Qt::darkGreen).contains(c.verde)) << linhas(Qt::darkGreen).join(" / ").toStdString();
            EXPECT_TRUE(linhas(Qt::red).isEmpty()) << linhas(Qt::red).join(" / ").toStdString();
        } else {
            EXPECT_TRUE(coluna(id, "JUSTIFICATIVA_CANCELAMENTO").isEmpty()) << "rolled back";
            EXPECT_TRUE(coluna(id, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty());
            EXPECT_TRUE(supplierPay_.empty());
            EXPECT_TRUE(linhas(Qt::darkGreen).isEmpty()) << "a refusal is not green: " << linhas(Qt::darkGreen).join(" / ").toStdString();
            // The dropped reply has no service text to look for, so its row leaves the red text
            // empty and only the box is checked.
            if (!c.vermelha.isEmpty()) {
                EXPECT_TRUE(linhas(Qt::red).join(" / ").contains(c.vermelha)) << linhas(Qt::red).join(" / ").toStdString();
            }
        }
    }
    // the dropped reply's NF-e, cancelled at the service, is recorded by "Resolve" with the package once
    ASSERT_EQ(face_.nfe(chaveDe(id))->situacao, QStringLiteral("CANCELADA"));
    // Without this the loop's last call would still be counted and "once" would read as two.
    dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
    TF_eDoc& f = naAbaNFe(id);
    {
        ui::ScopedScriptedDialogs dialogs;
        f.btnResolve->click();
    }
    // The service had cancelled the note while the row stayed at "P"; "Resolve" brings the row to
    // "C" with the XML, without a second cancellation being asked of the user.
    EXPECT_EQ(coluna(id, "SITUACAO"), QStringLiteral("C"));
    EXPECT_EQ(chamadasPacote(), 1);
    EXPECT_TRUE(coluna(id, "XML_CANCELAMENTO").endsWith(QLatin1String("</procCancNFe>")));
}

TEST_P(CancelamentoServicoDb, TheRequestCarriesTheKeyTheJustificationAsOneFieldTheCompanyAndItsGroup)
{
    nfeAutorizada(9661);
    // The "&", "=" and line break would break the form body if sent raw: the part after "&" would
    // arrive as a fifth field. The exact count of four fields below catches that.
    const QString justificativa = QStringLiteral("Valor errado & frete=0\nrefazer");
    cancela(9661, justificativa);
    const auto envios = face_.cancelamentos(QStringLiteral("/ManagerAPIWeb/nfe/cancela"));
    // ASSERT, because the lines below index the first request.
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].value(QStringLiteral("ChaveNota")), chaveDe(9661));
    EXPECT_EQ(envios[0].value(QStringLiteral("Justificativa")), justificativa);
    EXPECT_EQ(envios[0].value(QStringLiteral("CNPJ")), QStringLiteral("11222333000181"));
    EXPECT_EQ(envios[0].value(QStringLiteral("Grupo")), QStringLiteral("FRIGO"));
    EXPECT_EQ(envios[0].size(), 4);
    EXPECT_EQ(coluna(9661, "SITUACAO"), QStringLiteral("C"));
}

// The warning comes before any work: nothing is sent and the row keeps "A", not even moving to
// "P".
TEST_P(CancelamentoServicoDb, WithoutControlCancelaWarnsAfterTheBillingDateCheckAndSendsNothing)
{
    nfeAutorizada(9662);
    TF_eDoc& f = naAbaNFe(9662);
    f.FSemControle = true;
    ui::ScopedScriptedDialogs dialogs;
    f.btnCancela->click();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle.")});
    EXPECT_TRUE(face_.cancelamentos(QStringLiteral("/ManagerAPIWeb/nfe/cancela")).empty());
    EXPECT_EQ(coluna(9662, "SITUACAO"), QStringLiteral("A"));
}

// With UTILIZA_NFE at 0 the service's text is put in the box itself, instead of the box that
// refers to the log.
TEST_P(CancelamentoServicoDb, ACompanyWithoutNFeSeesTheMessageInItsBox)
{
    nfeAutorizada(9663);
    face_.roteiroCancelamento(chaveDe(9663), {face_.excecao(QStringLiteral("EspdManNFeCancelException"), QStringLiteral("Recusado")), false});
    TF_eDoc& f = naAbaNFe(9663);
    exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1");
    // The form's query already holds the old parameter row, so it is closed and opened again to
    // see the update.
    f.Q_ParametrosVendas->close();
    f.Q_ParametrosVendas->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    f.Q_ParametrosVendas->open();
    // cancelarNFe is called without its dialog, so the test supplies the data the dialog would
    // have filled; resetting first drops leftovers.
    f.dadosCancelamentoNFe = {};
    f.dadosCancelamentoNFe.cancelamento_nota = true;
    ui::ScopedScriptedDialogs dialogs;
    // The direct call both shows the box and raises, so the caller still learns of the failure.
    EXPECT_THROW(f.cancelarNFe(9663), Error);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r")
                                      + QStringLiteral("EspdManNFeCancelException Recusado"));
    EXPECT_EQ(coluna(9663, "SITUACAO"), QStringLiteral("P"));
}

// cancelarNFe serves both documents; with the NFS-e page current it sends to the NFS-e route.
// Success there ends at the commit: no protocol is recorded and Supplier Pay is not called, even
// though the consult still reports the note as authorised.
TEST_P(CancelamentoServicoDb, AnNFSeSendsItsSixFieldsAndEndsAtTheCommitWhateverTheConsultSays)
{
    nfeAutorizada(9664);
    exec("UPDATE KAVRO_FIS.EMPRESA SET CIDADE = 'Velimor' WHERE CODIGO_EMPRESA = 1");
    TF_eDoc& f = naAbaNFe(9664);
    f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetNFSe), true);
    f.PageControl1->setCurrentWidget(f.TabSheetNFSe);
    f.limparLog();
    f.dadosCancelamentoNFe = {};
    f.dadosCancelamentoNFe.cancelamento_nota = true;
    f.dadosCancelamentoNFe.justificativa = QStringLiteral("Servico nao prestado");
    {
        ui::ScopedScriptedDialogs dialogs;
        f.cancelarNFe(9664);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" / ").toStdString();
    }
    const auto envios = face_.cancelamentos(QStringLiteral("/ManagerAPIWeb/nfse/cancela"));
    ASSERT_EQ(envios.size(), 1u);
    // The whole map is compared, so a missing or an extra field fails. The document's id goes out
    // twice, as NumRPS and as IDIntegracao.
    const QMap<QString, QString> esperado{{"NomeCidade", "Velimor"}, {"SerieRPS", "1"}, {"NumRPS", "9664"},
                                          {"IDIntegracao", "9664"}, {"CNPJ", "11222333000181"}, {"Grupo", "FRIGO"}};
    EXPECT_EQ(envios[0], esperado);
    EXPECT_TRUE(face_.cancelamentos(QStringLiteral("/ManagerAPIWeb/nfe/cancela")).empty());
    // committed: the package's work stays; no recording and no Supplier Pay
    EXPECT_EQ(coluna(9664, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Servico nao prestado"));
    EXPECT_TRUE(coluna(9664, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty());
    EXPECT_TRUE(supplierPay_.empty());
    EXPECT_EQ(face_.nfe(chaveDe(9664))->situacao, QStringLiteral("AUTORIZADA")) << "the consult did not report C";
    EXPECT_TRUE(linhas(Qt::darkGreen).contains(QStringLiteral("Cancelamento de NFSe feito com sucesso!")));

    // an exception reply rolls the package's work back
    nfeAutorizada(9665);
    // The form was opened for 9664 and is kept on the NFS-e page; the id passed to cancelarNFe
    // decides the document.
    face_.respondeCancelamentoNFSe(face_.excecao(QStringLiteral("EspdManNFSeException"), QStringLiteral("RPS inexistente")));
    f.dadosCancelamentoNFe.justificativa = QStringLiteral("Servico nao prestado");
    ui::ScopedScriptedDialogs dialogs;
    EXPECT_THROW(f.cancelarNFe(9665), Error);
    EXPECT_EQ(dialogs.texts(), QStringList{kErroCaixaNFe}) << dialogs.texts().join(" / ").toStdString();
    EXPECT_TRUE(coluna(9665, "JUSTIFICATIVA_CANCELAMENTO").isEmpty());
    EXPECT_EQ(coluna(9665, "SITUACAO"), QStringLiteral("P"));
}

// Needs no database, hence a plain TEST. With a single delimiter, as in "OK|Cancelado", the
// message is what follows it; with none it is the whole reply.
TEST(CancelamentoNFeServico, TheMessageOfAReplyIsWhatFollowsTheSecondDelimiter)
{
    struct Caso {
        const char* resposta;
        const char* mensagem;
    };
    for (const Caso& c : {Caso{"1352|135|Evento registrado", "Evento registrado"}, Caso{"a|b|c|d", "c|d"}, Caso{"Cancelado", "Cancelado"},
                          Caso{"OK|Cancelado", "Cancelado"}})
        EXPECT_EQ(edoc::mensagemRetornoCancelamento(QLatin1String(c.resposta), QStringLiteral("|")), QLatin1String(c.mensagem)) << c.resposta;
    // Only the value is escaped, "&" to %26, "=" to %3D and the line feed to %0A; the separators
    // between the fields stay raw.
    EXPECT_EQ(edoc::linhaCancelamentoNFeServico(QStringLiteral("K"), QStringLiteral("a&b=c\nd")),
              QStringLiteral("ChaveNota=K&Justificativa=a%26b%3Dc%0Ad"));
}

// Repeats the cancellation with a fault at successive statements. The first function restores the
// start, the second acts, and the third checks the row, with disparou telling whether the fault
// went off.
TEST_P(CancelamentoServicoDb, AFailureAtAnyStatementOfTheUnitLeavesAllOrNothing)
{
    nfeAutorizada(9670);
    TF_eDoc& f = naAbaNFe(9670);
    const int limpa = falhaEmCadaInstrucao(
        db(),
        [&](int) {
            // One NF-e serves all rounds, so the row, the fake's copy and the form's data are each
            // put back; a round that failed after the service cancelled would otherwise leave the
            // next one a cancelled note.
            exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A', JUSTIFICATIVA_CANCELAMENTO = NULL, DATA_CANCELAMENTO = NULL,"
                 " NUMERO_PROTOCOLO_CANCELAMENTO = NULL, XML_CANCELAMENTO = NULL WHERE ID_NOTA_FISCAL = 9670");
            face_.alteraNFe(chaveDe(9670), [](FakeEdocServiceNFe::NFe& n) {
                n.situacao = QStringLiteral("AUTORIZADA");
                n.protocoloCancelamento.clear();
                n.dataCancelamento.clear();
            });
            f.dadosCancelamentoNFe = {};
            f.dadosCancelamentoNFe.cancelamento_nota = true;
            f.dadosCancelamentoNFe.justificativa = QStringLiteral("Nota emitida com valor errado");
        },
        [&](int) { f.cancelarNFe(9670); },
        [&](int n, bool disparou) {
            const QString situacao = coluna(9670, "SITUACAO");
            // "C" is allowed only with protocol, XML and justification in place; any other state
            // must have none of them.
            if (situacao == QLatin1String("C")) {
                EXPECT_FALSE(coluna(9670, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty()) << n;
                EXPECT_FALSE(coluna(9670, "XML_CANCELAMENTO").isEmpty()) << n;
                EXPECT_FALSE(coluna(9670, "JUSTIFICATIVA_CANCELAMENTO").isEmpty()) << n;
            } else {
                // "A" is acceptable only when the fault fired, as when it hits before "P" is
                // stored.
                EXPECT_TRUE(situacao == QLatin1String("P") || (disparou && situacao == QLatin1String("A"))) << n << " " << situacao.toStdString();
                EXPECT_TRUE(coluna(9670, "JUSTIFICATIVA_CANCELAMENTO").isEmpty()) << n;
                EXPECT_TRUE(coluna(9670, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty()) << n;
                EXPECT_TRUE(coluna(9670, "XML_CANCELAMENTO").isEmpty()) << n;
            }
            // The round without a fault must reach "C"; otherwise rounds that record nothing would
            // satisfy the check.
            if (!disparou) {
                EXPECT_EQ(situacao, QStringLiteral("C"));
            }
        });
    // Guards against an injection that never reaches the unit's statements.
    EXPECT_GT(limpa, 3) << "the unit has several statements";
}

KAVRO_DB_TEST_SUITE(CancelamentoServicoDb);

} // namespace
} // namespace kavro::test
