// The sending of a romaneio against the stand-in library and a fake service, with a builder of the
// test's own: the switch off, the four parameter messages (nothing touched), a romaneio without a
// taking-part order, "falha" in the reply of the second of three orders, the inactive customer of an
// active head office, a document that cannot be built, the library missing, and an order whose
// stored document the sending session cannot see.
#include "IntegracaoTestSupport.h"
#include "integrations/ChamadaDLLSafeTrace.h"
#include "integrations/U_IntegracaoSafeTrace.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// readable texts in the failures of this file
inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Sends one romaneio at a time to a local HTTP service and compares the raised text with the rows
// in SAFETRACE, SAFETRACE_PEDIDO and NOTIFICACAO and with the requests the service received. The
// fixture seeds companies, parameters, customers and orders, so a test picks its scenario by
// romaneio number. envia turns a raised Error into its text, so an expected failure is compared
// like a result. Database rows and recorded requests build up within a test, so its steps depend
// on their order.
class IntegracaoSafeTraceDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        if (IsSkipped())
            return;
        db().session().userName = QStringLiteral("ANA");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (41, 'FRIGO', '1234')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (42, 'FRIGO DESLIGADO', '99')");
        // The blanks around user and password are deliberate: the service must later see the user
        // as "frigo". The URL comes from the running fake, so the base set-up has to come first.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, "
             "SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE) VALUES (41, 1, '" + servidor().url() + "/leitorcarnes', ' frigo ', "
             "' s3nha ', 'qualidade@frigo.com.br')");
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, INTEGRA_SAFE_TRACE) VALUES (42, 0)");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (10, '11222333000181', 1)");
        // Customer 11 is inactive, but its CGC_MATRIZ is the CGC of active customer 10, so order
        // 731 is stored and not sent. Customer 12 is inactive with no head office, so order 721
        // does not take part at all.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, CGC, CGC_MATRIZ, ATIVO_SAFE_TRACE) VALUES (11, '11222333000262', '11222333000181', 0)");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (12, '44555666000181', 0)");
        // Order, customer, romaneio. Romaneio 700 has three orders, the others one each; 770 goes
        // to company 42, where the switch is off.
        const int pedidos[][3] = {{701, 10, 700}, {702, 10, 700}, {703, 10, 700}, {721, 12, 720}, {731, 11, 730},
                                  {741, 10, 740}, {751, 10, 750}, {761, 10, 760}, {771, 10, 770}};
        for (const auto& [pedido, cliente, romaneio] : pedidos)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) "
                                "VALUES (%1, %2, %3, %4)").arg(pedido).arg(romaneio == 770 ? 42 : 41).arg(cliente).arg(romaneio));
        servidor().rota("POST", QStringLiteral("/leitorcarnes"), [](const test::PedidoHttp& p) {
            test::RespostaHttp r;
            // \xe1 is "á" in Latin-1, and the tests expect it decoded in the message. No status is
            // set for either reply, so only the text tells a refusal from an acceptance.
            r.corpo = p.corpo.contains("<numeroPedido>702<") ? "Falha: estrutura inv\xe1lida" : "OK recebido";
            return r;
        });
    }
    void TearDown() override
    {
        // Repeated here because a test that ends early would leave the setting on its temporary
        // folder for the next one.
        definePastaDLLSafeTrace({});
        test::IntegracaoDbTest::TearDown();
    }

    // Sends the romaneio; the raised text, empty when it returned.
    QString envia(double romaneio, double empresa = 41)
    {
        TIntegracaoSafeTrace envio(host(), [](double, const PedidoSafeTrace& p) {
            // Order 741 stands for a document that cannot be built; the error starts inside the
            // builder and must come out of the sending wrapped in its message.
            if (p.sequencialPedido == 741)
                throw Error(QStringLiteral("código de barras não numérico: 789A"));
            WSIntegracaoSafeTrace::pedido d;
            // The cast gives plain digits, which the fake's route looks for as
            // "<numeroPedido>702<".
            d.numeroPedido = QString::number(qlonglong(p.sequencialPedido));
            d.sifFrigorifico = p.sif;
            d.emailRetorno = p.destinatario;
            d.siglaWebService = QStringLiteral("SAFETRACE");
            return d;
        });
        QString xml;
        try {
            envio.enviarRomaneioSafeTrace(xml, true, empresa, romaneio);
        } catch (const Error& e) {
            return e.message();
        }
        // Empty means only that nothing was raised: romaneios 720 and 770 send nothing and end
        // here too, so the tests also look at the rows.
        return {};
    }

    QStringList situacao(int romaneio)
    {
        return linhas(QStringLiteral("SELECT SITUACAO, USUARIO_ENVIO FROM KAVRO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = %1").arg(romaneio));
    }
    QStringList mensagensFila() { return linhas("SELECT TABELA, CHAVE, DESTINATARIO, MENSAGEM FROM KAVRO.NOTIFICACAO ORDER BY ID_NOTIFICACAO"); }
};

TEST_P(IntegracaoSafeTraceDb, SwitchedOffAndTheParameterMessagesTouchNothing)
{
    // Company 42 has no URL either, yet no message comes: the switch is looked at before the
    // parameters.
    EXPECT_EQ(envia(770, 42), QString());
    const struct {
        const char* coluna;
        const char* mensagem;
    } casos[] = {{"URL_SAFE_TRACE", "URL do webservice não está parametrizado!"},
                 {"USUARIO_SAFE_TRACE", "O Usuário do webservice não está parametrizado!"},
                 {"SENHA_SAFE_TRACE", "A Senha do webservice não está parametrizado!"},
                 {"DESTINATARIO_SAFE_TRACE",
                  "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"}};
    // One column is null at a time, so the message can only come from that one. The value put back
    // is a filler, which is enough because no call here gets as far as sending.
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET %1 = NULL WHERE CODIGO_EMPRESA = 41").arg(QLatin1String(c.coluna)));
        EXPECT_EQ(envia(700), QString::fromUtf8(c.mensagem));
        exec(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET %1 = 'x@y.com.br' WHERE CODIGO_EMPRESA = 41").arg(QLatin1String(c.coluna)));
    }
    EXPECT_TRUE(linhas("SELECT ID_SAFETRACE FROM KAVRO_VEN.SAFETRACE").isEmpty());
    EXPECT_TRUE(mensagensFila().isEmpty());
    EXPECT_TRUE(servidor().pedidos().empty());
}

TEST_P(IntegracaoSafeTraceDb, TheEdgeCasesOfASending)
{
    ui::ScopedScriptedDialogs dialogs;
    // no order takes part: nothing built, stored or sent
    EXPECT_EQ(envia(720), QString());
    EXPECT_TRUE(situacao(720).isEmpty());

    // "falha" in the reply of the second of three orders
    EXPECT_EQ(envia(700), QStringLiteral("Falha no envio do XML. Erro: Falha: estrutura inválida Pedido: 702"));
    // The user is recorded although the sending failed, since it had already begun; the situation
    // stays "P".
    EXPECT_EQ(situacao(700), QStringList{"P|ANA"});
    // Order 703 is missing because each document is stored and sent before the next is taken: 701
    // is accepted, 702 is stored and refused, and the loop ends there.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.SAFETRACE_PEDIDO ORDER BY 1"), (QStringList{"701", "702"}));
    EXPECT_EQ(servidor().pedidos().size(), 2u);
    EXPECT_EQ(mensagensFila(), QStringList{"KAVRO_VEN.SAFETRACE|1|qualidade@frigo.com.br|Falha ao enviar o XML de Integração "
                                           "Safe Trace para o romanenio 700.Falha: estrutura inválida"});
    // The parameter is ' frigo ', so this shows the blanks removed before the call.
    EXPECT_EQ(servidor().pedidos()[0].usuario, QStringLiteral("frigo"));

    // the inactive customer of an active head office: built and stored, not sent, no failure
    servidor().limpaPedidos();
    EXPECT_EQ(envia(730), QString());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = 731"), QStringList{"1"});
    EXPECT_TRUE(servidor().pedidos().empty());
    // Marked "E" without a user, as no document left; a real sending gives "E|ANA".
    EXPECT_EQ(situacao(730), QStringList{"E|"});

    // a document that cannot be built
    EXPECT_EQ(envia(740), QStringLiteral("Falha no envio do XML. Erro: Erro na geração dos dados de Integração Safe Trace: "
                                         "código de barras não numérico: 789A"));

    // the library missing
    QTemporaryDir vazia;
    definePastaDLLSafeTrace(vazia.path());
    EXPECT_EQ(envia(750), QStringLiteral("Falha no envio do XML. Erro: DLLSafeTrace não localizada na raiz da aplicação! "
                                         "Por favor verifique."));
    // No user, unlike romaneio 700: the failure came before any sending was recorded.
    EXPECT_EQ(situacao(750), QStringList{"P|"});
    // Without this the sending of 760 below would fail for the missing library too.
    definePastaDLLSafeTrace({});
    // One message each for 700, 740 and 750; romaneios 720 and 730 queued none.
    EXPECT_EQ(mensagensFila().size(), 3);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();

    // a successful sending marks the romaneio sent
    EXPECT_EQ(envia(760), QString());
    EXPECT_EQ(situacao(760), QStringList{"E|ANA"});
}

TEST_P(IntegracaoSafeTraceDb, AStoredDocumentTheSendingSessionCannotSeeIsAFailure)
{
    ui::ScopedScriptedDialogs dialogs;
    // The document is written inside this open transaction, so the separate sending session does
    // not find it. Romaneio 760 goes out normally in the test above, where no transaction is open.
    db::Transaction aberta(db());
    EXPECT_EQ(envia(760), QStringLiteral("Falha no envio do XML. Erro: O XML gravado do pedido não foi encontrado para o envio "
                                         "(gravação não confirmada). Pedido: 761"));
    // Read before the rollback, which would remove the uncommitted row.
    EXPECT_EQ(situacao(760), QStringList{"P|"});
    EXPECT_TRUE(servidor().pedidos().empty());
    aberta.rollback();
}

KAVRO_DB_TEST_SUITE(IntegracaoSafeTraceDb);

} // namespace
