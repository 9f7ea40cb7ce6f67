// The log writer of the webhook connection: the resolution of earlier open rows, the resource's
// pointer and summary, and the row's durability whatever the host's transaction does.
#include "IntegracaoTestSupport.h"
#include "integrations/Webhooks.API.Conn.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Makes webhook calls through TConexao against the fake service and reads back the log rows and
// the resource row they leave. The steps of a test are tied together by those tables: a call
// resolves an open row of the same key and identifier left by an earlier call, so the order of
// calls decides the result. cadeia turns generated ids into positions, which lets the whole chain
// be compared as fixed texts.
class LogIntegracaoDb : public test::IntegracaoDbTest {
protected:
    int status = 0;
    // The call itself is always an inclusion; metodoLog changes only the identifier logged, so "D"
    // gives an EXCLUSÃO row for the same request.
    QString chama(TConexao& c, const QString& chave, const QString& metodoLog = QStringLiteral("I"))
    {
        try {
            return c.RequestJson(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("I"), QStringLiteral("webhooks/reclassificacao"),
                                 chave, TConexao::RetornaHeadJson("Reclassificacao", "insert", chave), status, metodoLog,
                                 QStringLiteral("N"));
        } catch (const Error& e) {
            // A raised error becomes the result, so a test can go on to the next call after a
            // failed one.
            return e.message();
        }
    }
    // The log rows with their ids as positions (1 the first row): position|key|identifier|resolve|resolved by.
    QStringList cadeia()
    {
        const QStringList l = linhasLog();
        QStringList ids, out;
        // All ids are gathered first because a row points forward, to the later row that resolved
        // it.
        for (const QString& r : l)
            ids << r.section('|', 0, 0);
        for (const QString& r : l) {
            // split keeps empty parts, so c[5] exists even when no row has resolved this one.
            const QStringList c = r.split('|');
            const QString por = c[5].isEmpty() ? QStringLiteral("-") : QString::number(ids.indexOf(c[5]) + 1);
            out << QStringLiteral("%1|%2|%3|%4|%5").arg(ids.indexOf(c[0]) + 1).arg(c[2], c[1], c[4], por);
        }
        return out;
    }
    QString recurso() { return linhas("SELECT PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM FROM KAVRO_MAT.INTEGRACAO_RECURSO").join(';'); }
};

TEST_P(LogIntegracaoDb, ResolutionChainAndTheResourcesPointer)
{
    configuraWebhook();
    TConexao conexao(host());
    QDateTime agora(QDate(2026, 3, 9), QTime(8, 0, 0));
    ScopedWorkstationClock relogio(agora);
    // Minutes count from 08:00, not from the last setting: minuto(2) after minuto(1) is 08:02. The
    // time is computed once and kept by value in the clock's function.
    auto minuto = [&](int m) { setWorkstationClock([t = agora.addSecs(60 * m)] { return t; }); };

    respondeWebhook(500, R"({"status":"ERRO","message":"fora do ar"})");
    minuto(1);
    chama(conexao, QStringLiteral("4512"));
    EXPECT_EQ(recurso(), QStringLiteral("09/03/2026 08:01:00|Integração com pendências"));
    minuto(2);
    chama(conexao, QStringLiteral("4512"));
    minuto(3);
    chama(conexao, QStringLiteral("4512"));
    // another key and another identifier stay as they are
    minuto(4);
    chama(conexao, QStringLiteral("4513"));
    chama(conexao, QStringLiteral("4512"), QStringLiteral("D"));
    respondeWebhook(200, R"({"status":"OK","message":"recebido"})");
    minuto(5);
    EXPECT_EQ(chama(conexao, QStringLiteral("4512")), QStringLiteral("OK"));
    // a row was resolved: the pointer and the summary did not move
    EXPECT_EQ(recurso(), QStringLiteral("09/03/2026 08:04:00|Integração com pendências"));
    // Rows 1 and 2 are resolved by calls that failed themselves: a new call takes over the open
    // row and stays open in its place, until the success in row 6 closes row 3. Rows 4 and 5
    // differ in key or identifier and stay open.
    EXPECT_EQ(cadeia(), (QStringList{"1|4512|INCLUSÃO|0|2", "2|4512|INCLUSÃO|0|3", "3|4512|INCLUSÃO|0|6", "4|4513|INCLUSÃO|1|-",
                                     "5|4512|EXCLUSÃO|1|-", "6|4512|INCLUSÃO|0|-"}));
    // a first successful call for a new key moves them
    minuto(6);
    chama(conexao, QStringLiteral("4514"));
    EXPECT_EQ(recurso(), QStringLiteral("09/03/2026 08:06:00|Integração OK"));
    EXPECT_EQ(linhas("SELECT TIMESTAMP_LOG FROM KAVRO_MAT.INTEGRACAO_LOG WHERE CHAVE = '4514'"),
              QStringList{QStringLiteral("09/03/2026 08:06:00")});
}

TEST_P(LogIntegracaoDb, TheRowStaysWhenTheHostsTransactionRollsBack)
{
    configuraWebhook();
    respondeWebhook(200, R"({"status":"OK","message":"recebido"})");
    // Written before the transaction starts, so the rollback has a value to return to.
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (8801, 'ANTES')");
    {
        db::Transaction t(db());
        exec("UPDATE KAVRO_MAT.MATERIAL SET NOME = 'DURANTE' WHERE CODIGO_MATERIAL = 8801");
        TConexao conexao(host());
        EXPECT_EQ(chama(conexao, QStringLiteral("77")), QStringLiteral("OK"));
        t.rollback();
    }
    // Shows that the rollback did take effect, so the log row below must have been saved outside
    // the host's transaction.
    EXPECT_EQ(linhas("SELECT NOME FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = 8801"), QStringList{QStringLiteral("ANTES")});
    const QStringList l = linhasLog();
    // Stops the test here when the row is missing, as l[0] is read next.
    ASSERT_EQ(l.size(), 1);
    EXPECT_TRUE(l[0].endsWith(QStringLiteral("|INCLUSÃO|77|Integração Concluida|0|"))) << l[0].toStdString();

    // and a second call in a new transaction gets a new id, never the first one again
    {
        db::Transaction t(db());
        TConexao conexao(host());
        chama(conexao, QStringLiteral("78"));
        t.rollback();
    }
    const QStringList depois = linhasLog();
    ASSERT_EQ(depois.size(), 2);
    // An id drawn inside the host's transaction could be given out again after the rollback.
    EXPECT_NE(depois[0].section('|', 0, 0), depois[1].section('|', 0, 0));
}

TEST_P(LogIntegracaoDb, AMissingResourceRowWritesNothing)
{
    configuraWebhook();
    respondeWebhook(200, R"({"status":"OK","message":"recebido"})");
    // The resource row no longer matches the path that chama calls, so the log has no resource to
    // belong to.
    exec("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = 'outro/caminho'");
    TConexao conexao(host());
    // The call still reaches the service and returns its status; only the logging is left out.
    EXPECT_EQ(chama(conexao, QStringLiteral("90")), QStringLiteral("OK"));
    EXPECT_TRUE(linhasLog().isEmpty());
}

KAVRO_DB_TEST_SUITE(LogIntegracaoDb);

} // namespace
