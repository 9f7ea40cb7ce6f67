// What the save of an invoice decides from the database: the situation its divergences give it, the
// audit line of a changed number, the requester, and the reclassification webhook told at commit.
#include "NotaEntradaTestSupport.h"

#include "FakeReclassificacao.h"
#include "GravacaoNotaTestSupport.h"
#include "core/U_KAVRO_Auditoria.h"
#include "dbpackages/PKG_RPL.h"
#include "inbound/fechamento/AvaliacaoDivergencias.h"
#include "inbound/nota/ReclassificacaoNota.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"

using namespace kavro;
using kavro::test::Nota;

namespace {

// Shared fixture for the database cases. Its helpers only pass db() on to the shared insert
// functions, so each case works on the same connection that the code under test receives.
class GravacaoNotaDecisoesDb : public test::NotaEntradaDbTest {
protected:
    void insereDivergencia(int nota, const QString& tipo, const QString& situacao)
    {
        test::insereDivergencia(db(), nota, tipo, situacao);
    }
    // The defaults describe a webhook that may post: an API with an address and the resource
    // "Reclassificacao". A case breaks one condition by overriding one argument.
    void configuraWebhook(bool comUrl = true, const QString& recurso = QStringLiteral("Reclassificacao"))
    {
        test::configuraWebhook(db(), comUrl, recurso);
    }
    void insereItemComposto(int nota, const test::Composicao& c) { test::insereItemComposto(db(), nota, c); }
    // Reads the first column of the first row without testing for an empty result, so it suits
    // queries that return a row whatever the data, such as COUNT(*).
    int conta(const QString& sql) const
    {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.field(0).asInteger();
    }
};

// Runs the evaluation once per case and checks its five results, whether the cost callback ran,
// and what that callback left in the log.
TEST_P(GravacaoNotaDecisoesDb, DivergencesGiveTheSituation)
{
    struct Linha {
        const char* tipo;
        const char* situacao;
    };
    // The rows are filled by position. The four flags after the divergences are inputs. The second
    // situacao, descricao and the last three flags are the expected results, so a new member has
    // to be added to each row in the same place.
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        bool importada, custoFalha, modoImportacao, console;
        const char* situacao;
        const char* descricao;
        bool encontrou, arma, detalhe;
    };
    // A pending "O" row outranks a pending "A" row, and rows marked "R" do not count: {"O","R"}
    // with {"A","P"} gives "V", while {"O","P"} with {"A","P"} gives "D". A lone "RF" row still
    // closes the invoice. Only "F" arms the webhook. The detail is expected for "D" or "V" unless
    // import mode or the console is on.
    const Caso casos[] = {
        {"none", {}, false, false, false, false, "F", "FECHADA", false, true, false},
        {"an obligatory one", {{"O", "P"}}, false, false, false, false, "D", "DIVERGÊNCIAS", false, false, true},
        {"a warning", {{"A", "P"}}, false, false, false, false, "V", "ADVERTÊNCIAS", false, false, true},
        {"both", {{"O", "P"}, {"A", "P"}}, false, false, false, false, "D", "DIVERGÊNCIAS", false, false, true},
        {"only resolved rows", {{"O", "R"}, {"A", "R"}}, false, false, false, false, "F", "FECHADA", false, true, false},
        {"a resolved obligatory beside a warning", {{"O", "R"}, {"A", "P"}}, false, false, false, false, "V", "ADVERTÊNCIAS", false, false, true},
        {"a physical-receipt row alone", {{"RF", "P"}}, false, false, false, false, "F", "FECHADA", false, true, false},
        {"imported, the cost update raises", {}, true, true, false, false, "V", "ADVERTÊNCIAS", true, false, true},
        {"imported, the cost update passes", {}, true, false, false, false, "F", "FECHADA", false, true, false},
        {"not imported: no cost update", {}, false, true, false, false, "F", "FECHADA", false, true, false},
        {"a warning in import mode", {{"A", "P"}}, false, false, true, false, "V", "ADVERTÊNCIAS", true, false, false},
        {"an obligatory one in import mode", {{"O", "P"}}, false, false, true, false, "D", "DIVERGÊNCIAS", true, false, false},
        {"an obligatory one with the console", {{"O", "P"}}, false, false, false, true, "D", "DIVERGÊNCIAS", false, false, false},
    };
    int numero = 9680;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota n;
        // Incremented before use, so the first case gets 9681 and the thirteenth 9693. With an
        // invoice per case, the divergences of one cannot affect the situation of the next.
        n.numero = ++numero;
        n.importada = c.importada ? 1 : 0;
        n.comItem = true;
        const int nota = insereNota(n);
        for (const Linha& l : c.linhas)
            insereDivergencia(nota, QString::fromUtf8(l.tipo), QString::fromUtf8(l.situacao));
        inbound::OpcoesAvaliacao o;
        o.importada = c.importada;
        o.modoImportacao = c.modoImportacao;
        o.usaConsole = c.console;
        bool custoChamado = false;
        // Captures by reference, so the flag set inside is visible after the evaluation returns.
        o.atualizaCustoMedio = [&] {
            custoChamado = true;
            // what the update wrote before it failed is undone
            exec("INSERT INTO KAVRO.LOG_KAVRO (USUARIO, FORM) VALUES ('CUSTO', 'custo medio')");
            // Raised after the insert, so the log shows whether the partial work was kept. The
            // evaluation is expected to absorb this error and answer "V" instead of letting it
            // reach the test.
            if (c.custoFalha)
                throw Error(QStringLiteral("Material sem custo"));
        };
        const inbound::AvaliacaoDivergencias a = inbound::avaliaDivergencias(db(), nota, o);
        EXPECT_EQ(a.situacao.situacao.toStdString(), c.situacao);
        EXPECT_EQ(a.situacao.descricao.toStdString(), c.descricao);
        EXPECT_EQ(a.encontrouDivergencia, c.encontrou);
        EXPECT_EQ(a.armaWebHooks, c.arma);
        EXPECT_EQ(a.mostraDetalhe, c.detalhe);
        // The callback runs for imported invoices alone. The case with custoFalha set but
        // importada off would end in "V" if it were called, and it expects "F".
        EXPECT_EQ(custoChamado, c.importada);
        // One row is expected only after a cost update that ran and passed. Zero covers both the
        // update that was undone and the one never called.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO.LOG_KAVRO WHERE USUARIO = 'CUSTO'"), c.importada && !c.custoFalha ? 1 : 0);
        // Removes the row of a passing update, which would otherwise be counted in the next case.
        exec("DELETE FROM KAVRO.LOG_KAVRO WHERE USUARIO = 'CUSTO'");
        // Replication mode must be off once the evaluation is over, including after the case where
        // the cost update raised.
        EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(db()));
    }
}

// Fails the first statement, then the second, and so on, until a run finishes without reaching the
// chosen one. That covers each statement of the evaluation without the test knowing how many there
// are.
TEST_P(GravacaoNotaDecisoesDb, AFailureOfTheValidationTheObservationOrTheCountsPassesOn)
{
    const int nota = insereNota(Nota{.comItem = true});
    insereDivergencia(nota, QStringLiteral("A"), QStringLiteral("P"));
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Ends the test if the fault is still firing at the hundredth round, since the loop has no
        // other upper limit.
        ASSERT_LT(n, 100);
        db::ScopedStatementFault falha(db(), n);
        try {
            const inbound::AvaliacaoDivergencias a = inbound::avaliaDivergencias(db(), nota, {});
            // Reached only when nothing was raised. If the evaluation swallowed a failed
            // statement, fired() would be true here and the test would fail.
            EXPECT_FALSE(falha.fired());
            EXPECT_EQ(a.situacao.situacao.toStdString(), "V");
            break;
        } catch (const DatabaseError&) {
            EXPECT_TRUE(falha.fired());
        }
        // Checked after each failed round, as the break skips it on the clean one: an error
        // halfway must not leave replication mode on.
        EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(db()));
    }
}

TEST_P(GravacaoNotaDecisoesDb, NumberChangeAuditText)
{
    struct Caso {
        const char* nome;
        bool nova;
        double antigo;
        QVariant novo;
        const char* texto;
    };
    // An empty text means there is nothing to audit. A new invoice gives none even though 1520 and
    // 77 differ, while an existing one with old number 0 is still audited as 0 to 12. Numbers are
    // written without decimals.
    const Caso casos[] = {
        {"changed", false, 1520, 1521.0,
         "(Alteração) Numero Antigo da Nota: 1520 - Numero Novo da Nota: 1521 - Usuário: ANA - Data: 04/03/2026"},
        {"unchanged", false, 1520, 1520.0, ""},
        {"a new invoice whose number differs from the last one opened", true, 1520, 77.0, ""},
        {"first invoice opened after none", false, 0, 12.0,
         "(Alteração) Numero Antigo da Nota: 0 - Numero Novo da Nota: 12 - Usuário: ANA - Data: 04/03/2026"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(inbound::textoAuditoriaNumero(c.nova, c.antigo, c.novo, QStringLiteral("ANA"), QDate(2026, 3, 4)).toStdString(),
                  c.texto);
    }

    // read from the database and written to the log
    exec("UPDATE KAVRO.CONFIG_KAVRO SET ATIVA_LOG_AUDITORIA = 1");
    core::marcaFormBaseCriado();
    // Unlike the calls above, this one receives neither user nor date. Both are looked up, so the
    // expected text ends with the current day.
    const inbound::AuditoriaNumero a = inbound::auditoriaNumeroNota(db(), false, 1520, 1521.0);
    EXPECT_EQ(a.usuario.toStdString(), "ANA");
    EXPECT_EQ(a.texto.toStdString(), "(Alteração) Numero Antigo da Nota: 1520 - Numero Novo da Nota: 1521 - Usuário: ANA - Data: "
                                         + hoje().toString("dd/MM/yyyy").toStdString());
    EXPECT_TRUE(inbound::auditoriaNumeroNota(db(), true, 1520, 1521.0).texto.isEmpty());
    inbound::gravaAuditoriaNumero(a.texto);
    db::Query log(db());
    // The pattern stops before the accented letters of "(Alteração)", so the match does not depend
    // on how they are encoded in the SQL text.
    log.sql() << "SELECT FORM, ACTION, OBSERVACAO FROM KAVRO.LOG_KAVRO WHERE OBSERVACAO LIKE '(Altera%'";
    log.open();
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.fieldByName("FORM").asString().toStdString(), "F_Nota_Entrada_Detalhe");
    EXPECT_EQ(log.fieldByName("ACTION").asString().toStdString(), "update");
    EXPECT_EQ(log.fieldByName("OBSERVACAO").asString(), a.texto);
    // a log that cannot be written does not fail the save
    {
        db::ScopedStatementFault falha(db(), 1);
        EXPECT_NO_THROW(inbound::gravaAuditoriaNumero(a.texto));
        // Proves that the write was attempted and failed. Without it, a call that skipped the log
        // would also pass the check above.
        EXPECT_TRUE(falha.fired());
    }
    log.open();
    EXPECT_EQ(log.recordCount(), 1);
}

TEST(GravacaoNotaSolicitante, RequesterNeededOnlyWithTheOrderGroupAndNoDeliveredOrder)
{
    struct Caso {
        bool grupo, painel, semOrdens;
        QVariant funcionario;
        bool falta;
    };
    // The first row is the one where the requester is missing. Each later row changes one input,
    // and that alone is enough to make the answer false.
    const Caso casos[] = {
        {true, true, true, QVariant(), true},
        {true, true, true, 12.0, false},
        {true, true, false, QVariant(), false},
        {false, true, true, QVariant(), false},
        {true, false, true, QVariant(), false},
    };
    // The cases have no names, so the streamed inputs identify the row that failed.
    for (const Caso& c : casos)
        EXPECT_EQ(inbound::faltaSolicitante(c.grupo, c.painel, c.semOrdens, c.funcionario), c.falta)
            << c.grupo << c.painel << c.semOrdens << c.funcionario.isNull();
}

TEST_P(GravacaoNotaDecisoesDb, WebhookPostedOnlyWhenAllFiveConditionsHold)
{
    // The default values describe a save that posts, so each case sets only what differs from that
    // and, where this stops the post, sets posta to false.
    struct Caso {
        const char* nome;
        bool exclusao = false;
        bool configurado = true;
        bool comUrl = true;
        const char* recurso = "Reclassificacao";
        const char* tipo = "I";
        const char* envia = "S";
        test::Composicao composicao{};
        bool posta = true;
    };
    // The entries are filled by index, so adding a case means raising this size too, or the new
    // index falls outside the vector.
    std::vector<Caso> casos(14);
    casos[0].nome = "all hold, a close";
    casos[1].nome = "all hold, a reopen";
    // "I" and "D" are the two operations that post. The empty type and "N" below do not, even with
    // the flag at "S".
    casos[1].tipo = "D";
    casos[2].nome = "a deletion";
    casos[2].exclusao = true;
    casos[2].posta = false;
    casos[3].nome = "no webhook configured";
    casos[3].configurado = false;
    casos[3].posta = false;
    casos[4].nome = "the API has no address";
    casos[4].comUrl = false;
    casos[4].posta = false;
    casos[5].nome = "another resource";
    casos[5].recurso = "Pedido";
    casos[5].posta = false;
    casos[6].nome = "no close, reopen or write-off yet";
    casos[6].tipo = "";
    casos[6].posta = false;
    casos[7].nome = "operation none";
    casos[7].tipo = "N";
    casos[7].posta = false;
    casos[8].nome = "not armed";
    casos[8].envia = "N";
    casos[8].posta = false;
    casos[9].nome = "no composite item";
    // This case and the next four each clear one flag of the composition, and one cleared flag is
    // enough for the invoice to have no qualifying composite item.
    casos[9].composicao.composto = false;
    casos[9].posta = false;
    casos[10].nome = "a component without stock posting";
    casos[10].composicao.lancamentoEstoque = false;
    casos[10].posta = false;
    casos[11].nome = "a component without EFD item type";
    casos[11].composicao.tipoEfd = false;
    casos[11].posta = false;
    casos[12].nome = "a component without product";
    casos[12].composicao.produtoComponente = false;
    casos[12].posta = false;
    casos[13].nome = "an item without product";
    casos[13].composicao.produtoItem = false;
    casos[13].posta = false;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Webhook rows left by an earlier case would let "no webhook configured" find a
        // configuration and post.
        exec("DELETE FROM KAVRO_MAT.INTEGRACAO_RECURSO");
        exec("DELETE FROM KAVRO_MAT.INTEGRACAO_API");
        for (const char* t : {"KAVRO_MAT.ITEM_ENTRADA_COMPOSTO", "KAVRO_MAT.CONTA_CORRENTE_ESTOQUE", "KAVRO_VEN.PRODUTO",
                              "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.MATERIAL", "KAVRO_FIS.TIPO_ITEM_EFD"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        if (c.configurado)
            configuraWebhook(c.comUrl, QString::fromUtf8(c.recurso));
        const int nota = insereNota(Nota{});
        insereItemComposto(nota, c.composicao);
        // The item condition is also checked by itself. It stays true in cases such as the
        // deletion, where something else stops the post.
        EXPECT_EQ(inbound::existemItensCompostosEstoque(db(), nota), c.composicao.composto && c.composicao.lancamentoEstoque
                                                                         && c.composicao.tipoEfd && c.composicao.produtoItem
                                                                         && c.composicao.produtoComponente);
        test::FakeReclassificacao webhook;
        // The state refers to these two strings rather than holding copies, so they show what the
        // call changed.
        QString tipo = QString::fromUtf8(c.tipo), envia = QString::fromUtf8(c.envia);
        inbound::notaEntradaAposGravar(c.exclusao, {tipo, envia}, db(), nota);
        // When nothing is posted, both fields must keep the values they came in with.
        if (!c.posta) {
            EXPECT_TRUE(webhook.posts().empty());
            EXPECT_EQ(envia.toStdString(), c.envia);
            EXPECT_EQ(tipo.toStdString(), c.tipo);
            continue;
        }
        // An assertion that ends the test, because front() on an empty list is undefined.
        ASSERT_EQ(webhook.posts().size(), 1u);
        const auto& p = webhook.posts().front();
        EXPECT_EQ(p.id, QString::number(nota));
        EXPECT_EQ(p.operacao.toStdString(), c.tipo);
        EXPECT_EQ(p.tipo.toStdString(), "NF");
        EXPECT_EQ(p.jsonRetorno.toStdString(), "N");
        EXPECT_EQ(webhook.vivos(), 0);
        // posted once: the operation is spent
        EXPECT_EQ(envia.toStdString(), "N");
        // The fields are now "N" and "N". An evaluation that closes sets the flag back to "S" but
        // leaves the operation at "N", so the state is not armed and a second save posts nothing.
        inbound::EstadoWebhookNota estado{tipo, envia};
        estado.avaliacaoFechou();
        inbound::notaEntradaAposGravar(false, estado, db(), nota);
        EXPECT_EQ(webhook.posts().size(), 1u);
    }
}

// An error from the webhook must leave the save as an exception, with the fields untouched.
TEST_P(GravacaoNotaDecisoesDb, WebhookFailureAbortsTheCommitAndStaysArmed)
{
    configuraWebhook();
    const int nota = insereNota(Nota{});
    insereItemComposto(nota, {});
    struct Caso {
        const char* nome;
        bool instala;
        bool levanta;
        QString texto;
        QString mensagem;
    };
    const QString semItem = QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: %1").arg(nota);
    // The message is a fixed prefix followed by the client's answer or error text. An empty answer
    // is a failure too, and its message ends in the prefix's trailing space.
    const Caso casos[] = {
        {"an answer other than OK", true, false, semItem, "Erro ao comunicar com o WebHooks " + semItem},
        {"an empty answer", true, false, QString(), QStringLiteral("Erro ao comunicar com o WebHooks ")},
        {"the client raises", true, true, QStringLiteral("Tempo esgotado"), QStringLiteral("Erro ao comunicar com o WebHooks Tempo esgotado")},
        {"no client installed", false, false, {},
         "Erro ao comunicar com o WebHooks " + integrations::ReclassificacaoIndisponivel::mensagem()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString tipo = QStringLiteral("D"), envia = QStringLiteral("S");
        // Optional because one case must run with no fake at all. It is destroyed at the end of
        // each round, so no client carries over to the next.
        std::optional<test::FakeReclassificacao> webhook;
        if (c.instala) {
            webhook.emplace();
            if (c.levanta)
                webhook->levanta(c.texto);
            else
                webhook->responde(c.texto);
        }
        try {
            inbound::notaEntradaAposGravar(false, {tipo, envia}, db(), nota);
            // Reached only if the call returns normally, which would let the commit go on after a
            // failed webhook.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.mensagem);
        }
        // Still "D" and "S", the armed reopen, so saving again would try the post again.
        EXPECT_EQ(tipo.toStdString(), "D");
        EXPECT_EQ(envia.toStdString(), "S");
        if (webhook) {
            // One attempt per save: a failed call is not repeated.
            EXPECT_EQ(webhook->posts().size(), 1u);
            EXPECT_EQ(webhook->vivos(), 0);
        }
    }
}

TEST(GravacaoNotaWebhook, StateOfTheTwoFields)
{
    // each event of the editor's life, from the state the one before left
    struct Passo {
        const char* evento;
        void (inbound::EstadoWebhookNota::*acao)();
        const char* tipo;
        const char* envia;
        bool armado;
    };
    using E = inbound::EstadoWebhookNota;
    // The rows form one sequence on a single state, so their order matters and a new row changes
    // the start of those after it. The state is armed only with the flag at "S" and the operation
    // at "I" or "D": the first row has "S" with no operation, and the last has "I" with the flag
    // back at "N".
    const Passo passos[] = {
        {"evaluation gives F before any close", &E::avaliacaoFechou, "", "S", false},
        {"close starts", &E::fechamentoOuReaberturaIniciado, "N", "N", false},
        {"evaluation gives F", &E::avaliacaoFechou, "N", "S", false},
        {"close passed", &E::fechamentoAprovado, "I", "S", true},
        {"posted", &E::postado, "N", "N", false},
        {"a later evaluation gives F", &E::avaliacaoFechou, "N", "S", false},
        {"reopen passed", &E::reaberturaAprovada, "D", "S", true},
        {"shown for another invoice", &E::reinicia, "", "", false},
        {"write-off starts", &E::baixaIniciada, "", "N", false},
        {"write-off confirmed", &E::baixaConfirmada, "I", "S", true},
        {"final save of a close failed", &E::gravacaoFinalFalhou, "I", "N", false},
    };
    // Both strings start empty, the same values that reinicia gives later in the sequence.
    QString tipo, envia;
    E estado{tipo, envia};
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.evento);
        (estado.*p.acao)();
        EXPECT_EQ(tipo.toStdString(), p.tipo);
        EXPECT_EQ(envia.toStdString(), p.envia);
        EXPECT_EQ(estado.armado(), p.armado);
    }
}

} // namespace

// Supplies the parameters for the TEST_P cases, which do not run without it. The two plain TEST
// cases need no database and do not depend on it.
KAVRO_DB_TEST_SUITE(GravacaoNotaDecisoesDb);
