// The stored traceability documents: a romaneio and its order written, then rewritten; the outcome
// of the romaneio row; the sending session reading only the documents of an order of the romaneio
// whose own customer takes part, each sent through the stand-in library to a fake service with the
// replies joined; a document the host has not committed is not found by the sending session.
#include "IntegracaoTestSupport.h"
#include "integrations/ArmazenamentoSafeTrace.h"
#include "integrations/ChamadaDLLSafeTrace.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// The seed rows differ from each other by one condition at a time, so a refused document has a
// single cause. Orders 701 and 702 share romaneio 700 but have different customers; orders 701 and
// 703 share customer 10 but have different romaneios. The tests store through the host's functions
// and send through envia(), then compare the table rows with what the fake service received.
class ArmazenamentoSafeTraceDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        // This name is what the tests later expect in USUARIO_GERACAO and USUARIO_ENVIO.
        db().session().userName = QStringLiteral("ANA");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, CGC, ATIVO_SAFE_TRACE) VALUES (10, '11222333000181', 1)");
        // Customer 11 names customer 10's CGC as its head office, and the head office does take
        // part. With its own flag at 0, order 702 shows that the head office's flag is not enough.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, CGC, CGC_MATRIZ, ATIVO_SAFE_TRACE) VALUES (11, '11222333000262', '11222333000181', 0)");
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) VALUES (701, 1, 10, 700)");
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) VALUES (702, 1, 11, 700)");
        exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO) VALUES (703, 1, 10, 799)");
        contador_ = 0;
        // Each reply carries a running number, so "recebido 1" also proves that it answers the
        // first request of the test.
        servidor().rota("POST", QStringLiteral("/leitorcarnes"), [this](const test::PedidoHttp&) {
            test::RespostaHttp r;
            r.corpo = "recebido " + QByteArray::number(++contador_);
            return r;
        });
    }

    // The user and password are padded with spaces on purpose: the service is expected to receive
    // them trimmed, as "frigo" and "s3nha".
    EnvioPedidoSafeTrace envia(double romaneio, double pedido)
    {
        return enviarXMLSafeTrace(host(), romaneio, pedido, servidor().url() + "/leitorcarnes", QStringLiteral(" frigo "),
                                  QStringLiteral(" s3nha "));
    }

    int contador_ = 0;
};

TEST_P(ArmazenamentoSafeTraceDb, StoredOnceUpdatedAfterAndTheOutcomeOfTheRow)
{
    gravarXMLSafeTrace(700, QStringLiteral("<pedidos>1</pedidos>"), {{701, QStringLiteral("<pedido>701</pedido>")}});
    // The second call repeats order 701 with a new text and adds 702. The rows must end as id 1
    // rewritten in place and id 2 inserted, not as three rows.
    gravarXMLSafeTrace(700, QStringLiteral("<pedidos>2</pedidos>"),
                       {{701, QStringLiteral("<pedido>701b</pedido>")}, {702, QStringLiteral("<pedido>702</pedido>")}});
    EXPECT_EQ(linhas("SELECT ID_SAFETRACE, SEQUENCIAL_ROMANEIO, XML_REMESSA, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL, DATA_ENVIO"
                     "  FROM KAVRO_VEN.SAFETRACE"),
              QStringList{"1|700|<pedidos>2</pedidos>|ANA|E|0|"});
    EXPECT_EQ(linhas("SELECT ID_SAFETRACE_PEDIDO, SEQUENCIAL_PEDIDO, XML_REMESSA, SITUACAO, ENVIADO_MANUAL FROM KAVRO_VEN.SAFETRACE_PEDIDO"
                     " ORDER BY 1"),
              (QStringList{"1|701|<pedido>701b</pedido>|E|0", "2|702|<pedido>702</pedido>|E|0"}));
    EXPECT_EQ(idSafeTraceRomaneio(700), 1);
    // Romaneio 799 has an order but no stored document, and the answer for that is 0.
    EXPECT_EQ(idSafeTraceRomaneio(799), 0);

    atualizarEnvioSafeTrace(700);
    EXPECT_EQ(linhas("SELECT SITUACAO, USUARIO_ENVIO FROM KAVRO_VEN.SAFETRACE"), QStringList{"E|ANA"});
    // The sending date is kept as text to show that the later change of state leaves it alone. The
    // last check of the test is needed because two empty dates would compare equal too.
    const QStringList enviado = linhas("SELECT DATA_ENVIO FROM KAVRO_VEN.SAFETRACE");
    atualizarSituacaoSafeTrace(700, QStringLiteral("P"));
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KAVRO_VEN.SAFETRACE"), QStringList{"P"});
    EXPECT_EQ(linhas("SELECT DATA_ENVIO FROM KAVRO_VEN.SAFETRACE"), enviado);
    EXPECT_FALSE(enviado[0].isEmpty());
}

TEST_P(ArmazenamentoSafeTraceDb, TheSendingSessionSendsOnlyTheDocumentsOfATakingPartOrder)
{
    // Storing does not filter: 702 and 703 are saved under romaneio 700 like 701, so whatever is
    // left out below is left out by the sending.
    gravarXMLSafeTrace(700, QStringLiteral("<pedidos/>"),
                       {{701, QStringLiteral("<?xml version=\"1.0\"?><pedido>701</pedido>\n")},
                        {702, QStringLiteral("<pedido>702</pedido>")}, {703, QStringLiteral("<pedido>703</pedido>")}});
    const EnvioPedidoSafeTrace r = envia(700, 701);
    EXPECT_EQ(r.documentos, 1);
    EXPECT_EQ(r.resposta, QStringLiteral("recebido 1"));
    const auto pedidos = servidor().pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // The line feed at the end of the stored text arrives as a carriage return and line feed,
    // while the XML declaration is sent unchanged.
    EXPECT_EQ(pedidos[0].corpo, QByteArray("<?xml version=\"1.0\"?><pedido>701</pedido>\r\n"));
    EXPECT_EQ(pedidos[0].usuario, QStringLiteral("frigo"));
    EXPECT_EQ(pedidos[0].senha, QStringLiteral("s3nha"));

    // the order's own customer does not take part; the order of another romaneio
    EXPECT_EQ(envia(700, 702).documentos, 0);
    EXPECT_EQ(envia(700, 703).documentos, 0);
    // The count is still one, so the two refused orders made no request at all, not merely a
    // result of zero.
    EXPECT_EQ(servidor().pedidos().size(), 1u);
}

TEST_P(ArmazenamentoSafeTraceDb, ADocumentTheHostHasNotCommittedIsNotFound)
{
    // The host's transaction stays open across the first sending. The sending session is a
    // separate one and sees committed rows only, so the same call gives 0 before the commit and 1
    // after it.
    db::Transaction aberta(db());
    gravarXMLSafeTrace(700, QStringLiteral("<pedidos/>"), {{701, QStringLiteral("<pedido>701</pedido>")}});
    EXPECT_EQ(envia(700, 701).documentos, 0);
    aberta.commit();
    EXPECT_EQ(envia(700, 701).documentos, 1);
}

KAVRO_DB_TEST_SUITE(ArmazenamentoSafeTraceDb);

} // namespace
