// The editor's Save button over the browse form's invoice: one unit of work that a lost connection
// at any statement leaves undone, with the user's values kept; the requester it asks for, the
// checks a closed invoice skips, the number-change audit, and the webhook told at commit.
#include "GravacaoNotaTestSupport.h"
#include "RegrasNotaEntradaTestSupport.h"

#include "FakeHttpServer.h"
#include "FakeReclassificacao.h"
#include "InstantaneoBanco.h"
#include "core/TDatabase.h"
#include "core/U_KAVRO_Auditoria.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/nota/ReclassificacaoNota.h"
#include "inbound/tributos/TributacaoNota.h"
#include "integrations/SessaoIntegracao.h"
#include "integrations/Webhooks.API.Conn.h"
#include "integrations/Webhooks.API.Reclassificacao.h"
#include "platform/db/FollowUps.h"
#include "platform/db/StatementFaults.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSqlQuery>
#include <QToolButton>
#include <functional>

using namespace kavro;
using kavro::test::Nota;

namespace {

// Each test seeds its rows, opens the browse form with abre and passes it to editorSobre. The
// editor returned there uses the form's Q_Nota_Entrada as its own MainTable, so a value set on
// that query is a value typed in the editor, pending until a save posts it.
class GravacaoNotaEditorDb : public test::RegrasNotaEntradaDbTest {
protected:
    // The demo invoice: an item made of a component in stock, a payable title, a resolved
    // divergence, the webhook configured; the editor on it as after a reopen, the user typing.
    int notaDemo()
    {
        Nota n;
        n.numero = 9690;
        // The invoice goes in first because the item, the title and the divergence below are tied
        // to it by the key returned here.
        const int nota = insereNota(n);
        test::insereItemComposto(db(), nota, {});
        // Products total, invoice total and the title's value below are all 40, so the header and
        // the payable agree.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 40, VALOR_TOTAL = 40 "
                            "WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                            "NUMERO_TITULO, VALOR, SITUACAO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9691, 1, 101, '9690/1', 40, 'A', %1)")
                 .arg(nota));
        // The last argument "R" is the resolved state; the requester test passes "P" for a pending
        // one. With nothing pending, the save can take this invoice on to situation "F".
        test::insereDivergencia(db(), nota, QStringLiteral("A"), QStringLiteral("R"));
        test::configuraWebhook(db());
        return nota;
    }

    // The editor over the browse form's current row, in edit state as Alter leaves it, its show
    // handler run.
    inbound::TF_Nota_Entrada_Detalhe_Novo& editorSobre(inbound::TF_Nota_Entrada_Novo& f, int nota)
    {
        // The editor is the global instance, not one built here, so a second call in the same test
        // works on the same object and a reference kept from the first call still names it.
        inbound::TF_Nota_Entrada_Detalhe_Novo* e = inbound::F_Nota_Entrada_Detalhe_Novo;
        EXPECT_NE(e, nullptr);
        // The row is positioned and MainTable bound before the show handler runs, so that the
        // handler finds the editor already on this invoice.
        EXPECT_TRUE(posiciona(f.Q_Nota_Entrada, nota));
        e->MainTable = &f.Q_Nota_Entrada;
        e->FormShow(e);
        // 1 stands for an invoice that already exists; the requester test puts 0 here to pass for
        // a new one.
        e->auxT = 1;
        // The number is taken before the test types anything, because the change audit reports it
        // as the old one after the field has changed.
        e->numero_antigo = f.Q_Nota_Entrada.fieldByName("NOTA_ENTRADA").asFloat();
        for (const inbound::DatasetFilhoNota& filho : e->datasetsFilhos())
            inbound::TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(filho, nota);
        // This comes after the old number is read and the children are reopened. From here on the
        // query is in edit state and accepts the values a test sets.
        e->Altera();
        return *e;
    }

    QVariant gravadoNota(int chave, const QString& coluna) { return gravado(chave, coluna); }
};

// What the user typed, field by field.
const std::vector<std::pair<const char*, QVariant>>& digitados()
{
    // The list is static so that the reference handed out stays valid. The same pairs are typed
    // and later compared, and 12.5 and 3.0 have exact binary forms, so the equality checks meet no
    // rounding.
    static const std::vector<std::pair<const char*, QVariant>> v = {
        {"OBSERVACOES", QStringLiteral("Entregue na doca 3")},
        {"FRETE", 12.5},
        {"DESPESAS_ACESSORIAS", 3.0},
    };
    return v;
}

// Statement 1 fails, then statement 2, and so on, on the same editor without retyping anything. A
// retry therefore starts from what the failed run left, and the loop ends at the first run with
// fewer than n statements.
TEST_P(GravacaoNotaEditorDb, ALostConnectionAtAnyStatementOfTheSaveLeavesTheDatabaseAndTheUsersValues)
{
    const int nota = notaDemo();
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    db::Query& q = f.Q_Nota_Entrada;
    for (const auto& [campo, valor] : digitados())
        q.fieldByName(QString::fromLatin1(campo)).setValue(valor);
    test::FakeReclassificacao webhook;
    // as after a reopen: the next commit posts
    e.Tipo_Operacao = QStringLiteral("D");
    // The operation "D" and this "S" together form the armed state that EstadoWebhookNota judges
    // at the end of the test.
    e.EnviaWebHooks = QStringLiteral("S");
    int falhas = 0;
    test::FotografoBanco fotografo(db());
    test::InstantaneoBanco antes = fotografo.tira();
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // The ceiling turns a save that keeps failing into a test failure instead of an endless
        // loop.
        ASSERT_LT(n, 400) << "the save never succeeded";
        bool falhou = false;
        {
            // The fault lives in this inner block so that it is gone before the snapshot and the
            // reads below run statements of their own.
            db::ScopedStatementFault falha(db(), n);
            try {
                e.B_GravaClick(e.B_Grava);
            } catch (const DatabaseError&) {
                falhou = true;
                // The error must come from the injected fault; an exception with the fault unfired
                // would be a different problem hidden by the catch.
                EXPECT_TRUE(falha.fired());
            } catch (const Error& erro) {
                // the webhook's own statements fail inside the hook
                falhou = true;
                EXPECT_TRUE(falha.fired());
                EXPECT_TRUE(erro.message().startsWith("Erro ao comunicar com o WebHooks ")) << erro.message().toStdString();
            }
            // A run that throws nothing must also be one the fault did not reach. Otherwise the
            // save swallowed a failed statement and reported success.
            if (!falhou) {
                EXPECT_FALSE(falha.fired());
            }
        }
        if (!falhou)
            break;
        ++falhas;
        // Depth 0 shows that the failed unit was closed; one left open would swallow the next
        // run's work into itself.
        EXPECT_EQ(db().transactionDepth(), 0);
        // a failed run leaves the database as the next one starts it
        test::InstantaneoBanco depois = fotografo.tira();
        EXPECT_EQ(test::diferencasBanco(antes, depois), QStringList());
        // The latest snapshot becomes the baseline, so a difference is reported at the n that
        // caused it and not again at each later n.
        antes = std::move(depois);
        // The dataset must still be editing the same row with the typed values, since the next run
        // saves again without setting them.
        EXPECT_TRUE(q.editing());
        EXPECT_EQ(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(), nota);
        for (const auto& [campo, valor] : digitados())
            EXPECT_EQ(q.fieldByName(QString::fromLatin1(campo)).value(), valor) << campo;
        // the reopen is still to be told
        EXPECT_EQ(e.Tipo_Operacao.toStdString(), "D");
        EXPECT_EQ(e.EnviaWebHooks.toStdString(), "S");
    }
    // Guards against a loop that proves nothing: had the fault not fired at all, the first run
    // would pass and falhas would be 0.
    EXPECT_GT(falhas, 5);
    // saved once, closed by its divergences, and reported
    for (const auto& [campo, valor] : digitados())
        EXPECT_EQ(gravadoNota(nota, QString::fromLatin1(campo)), valor) << campo;
    EXPECT_EQ(gravadoNota(nota, "SITUACAO").toString().toStdString(), "F");
    // This is an assertion that stops the test because back() on an empty list is undefined. The
    // last post is the one examined, as a failed run may already have reached the fake before its
    // statement failed.
    ASSERT_FALSE(webhook.posts().empty());
    EXPECT_EQ(webhook.posts().back().operacao.toStdString(), "D");
    EXPECT_EQ(e.Tipo_Operacao.toStdString(), "N");   // told once
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument
    // in two.
    EXPECT_FALSE((inbound::EstadoWebhookNota{e.Tipo_Operacao, e.EnviaWebHooks}.armado()));
    EXPECT_FALSE(q.updatesPending());
}

// Runs `passo` with each statement failing in turn until it runs through: after each failure the
// database is as it was and no unit is left open, unless `gravado` says the unit had committed (a
// read of the refresh after it failed), which ends the runs too. Answers how many runs failed.
int falhaCadaInstrucao(const db::Database& banco, const std::function<void()>& passo,
                       const std::function<bool()>& gravado = [] { return false; })
{
    int falhas = 0;
    test::FotografoBanco fotografo(banco);
    test::InstantaneoBanco antes = fotografo.tira();
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // The function returns int, and googletest's ASSERT macros need a void function, so the
        // limit is reported with ADD_FAILURE and an explicit return.
        if (n >= 400) {
            ADD_FAILURE() << "the step never succeeded";
            return falhas;
        }
        bool falhou = false;
        {
            db::ScopedStatementFault falha(banco, n);
            try {
                passo();
            } catch (const Error&) {
                falhou = true;
                // Error is caught broadly here because the step may wrap the database's failure;
                // the fired check still ties the exception to the injected fault.
                EXPECT_TRUE(falha.fired());
            }
        }
        if (!falhou)
            return falhas;
        ++falhas;
        EXPECT_EQ(banco.transactionDepth(), 0);
        // Asked before the snapshot comparison, because a committed step has rightly changed the
        // database. If the close commits and a later read fails, the situation is already "F":
        // that run is counted and the runs stop, since repeating the step would start from another
        // state.
        if (gravado())
            return falhas;
        test::InstantaneoBanco depois = fotografo.tira();
        // The differences are joined into one string so that a failure prints them line by line.
        EXPECT_EQ(test::diferencasBanco(antes, depois).join(u'\n').toStdString(), "");
        antes = std::move(depois);
    }
}

// The three steps build on each other: the reopen needs the closed invoice that the first series
// leaves, and the regeneration runs on the reopened one.
TEST_P(GravacaoNotaEditorDb, TheCloseTheReopenAndTheTaxRegenerationEachFailWholeAtAnyStatement)
{
    const int nota = notaDemo();
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    test::FakeReclassificacao webhook;
    // One click handler serves both commands and goes by the button's caption, so the test first
    // makes sure that the click below means a close.
    ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Fechar Nota");
    // Reads the stored situation, not the editor's field, because it has to tell whether a failed
    // run had committed.
    const auto situacao = [&] { return gravadoNota(nota, "SITUACAO").toString(); };
    // More than 3 failing runs are required, so the fault must have struck at several points of
    // the close and not just at its first statement.
    EXPECT_GT(falhaCadaInstrucao(db(), [&] { e.b_conferir_notaClick(e.b_conferir_nota); }, [&] { return situacao() == "F"; }), 3);
    EXPECT_EQ(situacao().toStdString(), "F");

    // the reopen writes the title's observation, the reception and the situation: all or nothing
    exec(QStringLiteral("UPDATE KAVRO_FIN.TITULO_PAGAR SET OBSERVACAO = 'Parcela 1\nItens da nota: KIT'"
                        " WHERE SEQUENCIAL_TITULO_PAGAR = 9691"));
    // The caption is set by hand because the series above may end at a failure after the commit;
    // the click is then a reopen whatever caption that run left.
    e.b_conferir_nota->setText(QStringLiteral("&Reabrir Nota"));
    EXPECT_GT(falhaCadaInstrucao(db(), [&] { e.b_conferir_notaClick(e.b_conferir_nota); }, [&] { return situacao() == "A"; }), 3);
    EXPECT_EQ(situacao().toStdString(), "A");
    // The observation had two lines, "Parcela 1" and "Itens da nota: KIT". The reopen takes out
    // the second and keeps the first.
    EXPECT_EQ(linhas(QStringLiteral("SELECT OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9691")),
              QStringList({"Parcela 1"}));

    // the automatic lines go and come back in one unit
    exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA SET CODIGO_NATUREZA_OPERACAO = 1102, BASE_CALCULO_ICMS = 40, ICMS = 12,"
                        " VALOR_ICMS_NFE = 4.8 WHERE SEQUENCIAL_ITEM_ENTRADA = 9675"));
    // One run without faults produces the reference lines that the series below must end with.
    inbound::regeraTributacaoNota(db(), nota);
    const QStringList linhasGeradas = linhas(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, BASE_CALCULO, IMPOSTO_CREDITADO"
                                                            " FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                                                 .arg(nota));
    // The columns come joined by "|": tax type 1, base 40 and credit 4.8, which is 12% of the base
    // of 40.
    EXPECT_EQ(linhasGeradas, QStringList({"1|40|4.8"}));
    // No predicate for a committed unit is passed, so the default answers false and each failed
    // run must leave the database unchanged. The last run removes the lines and generates them
    // again, which is why the same rows are expected afterwards.
    EXPECT_GT(falhaCadaInstrucao(db(), [&] { inbound::regeraTributacaoNota(db(), nota); }), 1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, BASE_CALCULO, IMPOSTO_CREDITADO"
                                    " FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                         .arg(nota)),
              linhasGeradas);
}

// The clerk presses "&Fechar Nota", then "&Reabrir Nota", with each statement failing in turn, those
// after the commit too: a run leaves the database as it was, or the invoice saved in its new situation
// and a message saying so and naming the step that did not run. After such a run the command is
// undone through the other button, and the runs go on from there.
TEST_P(GravacaoNotaEditorDb, EveryStatementOfTheCloseAndTheReopenFailingLeavesNothingOrSaysWhatWasKept)
{
    const int nota = notaDemo();
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    test::FakeReclassificacao webhook;
    const auto situacao = [&] { return gravadoNota(nota, "SITUACAO").toString().toStdString(); };
    // The caption goes in before the click because it selects the command, and a failed run may
    // have left either one on the button.
    const auto aperta = [&](const char* botao) {
        e.b_conferir_nota->setText(QString::fromUtf8(botao));
        e.b_conferir_notaClick(e.b_conferir_nota);
    };
    // One direction of the button: the caption pressed, the situation before and after it, the
    // start of the message for a kept result, and the caption that brings the invoice back to the
    // situation before.
    struct Sentido {
        const char* botao;
        const char* antes;
        const char* depois;
        const char* gravado;   // what the message says was kept
        const char* desfaz;
    };
    const QString chave = QString::number(nota);
    // The text stops at the quote that opens the step's name, because the name depends on which
    // statement failed. The test compares it as a prefix.
    const std::string fechado = QStringLiteral("O fechamento da nota de entrada 9690 (sequencial %1) foi gravado com a situação \"FECHADA\", mas a etapa \"")
                                    .arg(chave).toStdString();
    const std::string reaberto = QStringLiteral("A reabertura da nota de entrada 9690 (sequencial %1) foi gravada com a situação \"Aberta\", mas a etapa \"")
                                     .arg(chave).toStdString();
    // The rows hold pointers into fechado and reaberto, so those strings must outlive the table
    // unchanged. The order matters too: the close's last run leaves "F", where the reopen starts.
    const Sentido sentidos[] = {
        {"&Fechar Nota", "A", "F", fechado.c_str(), "&Reabrir Nota"},
        {"&Reabrir Nota", "F", "A", reaberto.c_str(), "&Fechar Nota"},
    };
    test::FotografoBanco fotografo(db());
    for (const Sentido& s : sentidos) {
        SCOPED_TRACE(s.botao);
        ASSERT_EQ(situacao(), s.antes);
        test::InstantaneoBanco antes = fotografo.tira();
        // The two outcomes of a failing run are counted apart, undone and kept with a message, so
        // that the end can demand that both occurred.
        int desfeitas = 0, gravadasComMensagem = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            ASSERT_LT(n, 400) << "the command never ran through";
            QString mensagem;
            bool seguimento = false, disparou = false;
            {
                db::ScopedStatementFault falha(db(), n);
                try {
                    aperta(s.botao);
                } catch (const db::FollowUpError& erro) {
                    // A FollowUpError means that the unit had committed and a later step failed.
                    // It is caught ahead of the general Error so that the two outcomes stay
                    // distinct.
                    seguimento = true;
                    mensagem = erro.message();
                } catch (const Error& erro) {
                    mensagem = erro.message();
                }
                // Read inside the block, since the fault object ends with it.
                disparou = falha.fired();
            }
            // Checks both ways at once: a fault that fired must have produced a message, and a
            // message must have come from a fault.
            EXPECT_EQ(disparou, !mensagem.isEmpty()) << mensagem.toStdString();
            EXPECT_EQ(db().transactionDepth(), 0);
            if (!isPostgres()) {
                // the connection's commits wait for the disk again
                EXPECT_EQ(linhas(QStringLiteral("SELECT 1")), QStringList({"1"}));
                QSqlQuery sincronia(db().qt());
                ASSERT_TRUE(sincronia.exec(QStringLiteral("PRAGMA synchronous")) && sincronia.next());
                // 2 is SQLite's FULL setting; a lower value would mean that a run had left the
                // connection with weaker durability.
                EXPECT_EQ(sincronia.value(0).toString().toStdString(), "2");
            }
            // The fault number has passed the last statement, those after the commit included, so
            // this run completed and its situation is the starting point of the next direction.
            if (!disparou) {
                EXPECT_EQ(situacao(), s.depois);
                break;
            }
            if (seguimento) {
                ++gravadasComMensagem;
                EXPECT_EQ(situacao(), s.depois);
                EXPECT_TRUE(mensagem.toStdString().starts_with(s.gravado)) << mensagem.toStdString();
                // The message must also carry the cause, whose wording differs between the two
                // databases.
                EXPECT_TRUE(mensagem.contains(isPostgres() ? QStringLiteral("\" não foi executada: server closed the connection")
                                                           : QStringLiteral("\" não foi executada: disk I/O error")))
                    << mensagem.toStdString();
                // the clerk undoes it through the other button; the runs go on from there
                aperta(s.desfaz);
                // The loop presses the same command again, so it cannot go on unless the undo
                // really restored the starting situation.
                ASSERT_EQ(situacao(), s.antes);
                // A new baseline is needed because a committed command followed by its undo need
                // not restore every row, and the old snapshot could then show differences the next
                // run did not cause.
                antes = fotografo.tira();
                continue;
            }
            ++desfeitas;
            EXPECT_EQ(situacao(), s.antes);
            test::InstantaneoBanco depois = fotografo.tira();
            EXPECT_EQ(test::diferencasBanco(antes, depois).join(u'\n').toStdString(), "");
            antes = std::move(depois);
        }
        // Both kinds of outcome must have been exercised; a series without a kept result would not
        // have tested the message.
        EXPECT_GT(desfeitas, 3);
        EXPECT_GT(gravadasComMensagem, 0);
    }
}

TEST_P(GravacaoNotaEditorDb, AWebhookThatDoesNotAnswerOkCommitsNothing)
{
    const int nota = notaDemo();
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    db::Query& q = f.Q_Nota_Entrada;
    q.fieldByName("OBSERVACOES").setAsString(QStringLiteral("Conferida"));
    e.Tipo_Operacao = QStringLiteral("I");
    e.EnviaWebHooks = QStringLiteral("S");
    test::FakeReclassificacao webhook;
    // The scripted refusal serves one post: the second save below goes through without another
    // call to responde.
    webhook.responde(QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: %1").arg(nota));
    // Taken after the typing and before the save. The typed text is still just in the dataset, so
    // it must not turn up as a difference later.
    const test::InstantaneoBanco antes = test::instantaneoBanco(db());
    // A try block instead of EXPECT_THROW, because the message is checked as well; reaching the
    // line after the click means that the refusal was ignored.
    try {
        e.B_GravaClick(e.B_Grava);
        ADD_FAILURE() << "saved";
    } catch (const Error& erro) {
        EXPECT_EQ(erro.message(),
                  QStringLiteral("Erro ao comunicar com o WebHooks Não foi encontrado o item para a Reclassificacao informada: %1").arg(nota));
    }
    EXPECT_EQ(test::diferencasBanco(antes, test::instantaneoBanco(db())), QStringList());
    EXPECT_TRUE(q.editing());
    EXPECT_EQ(q.fieldByName("OBSERVACOES").asString().toStdString(), "Conferida");
    // The operation stays armed after the refusal; had it been reset, the retry would save without
    // telling the service.
    EXPECT_EQ(e.Tipo_Operacao.toStdString(), "I");
    EXPECT_EQ(e.EnviaWebHooks.toStdString(), "S");

    // answered "OK" the next time: saved, posted once, disarmed
    e.B_GravaClick(e.B_Grava);
    // Two posts in all: the refused one and the accepted one.
    EXPECT_EQ(webhook.posts().size(), 2u);
    EXPECT_EQ(gravadoNota(nota, "OBSERVACOES").toString().toStdString(), "Conferida");
    EXPECT_EQ(e.Tipo_Operacao.toStdString(), "N");
    EXPECT_FALSE((inbound::EstadoWebhookNota{e.Tipo_Operacao, e.EnviaWebHooks}.armado()));
}

// Here the real client talks HTTP to a local server, where the other tests use a fake in its
// place. The first save is accepted and logged, and the second finds no server and must roll back.
TEST_P(GravacaoNotaEditorDb, TheSavePostsToTheWebhookServiceOnceAndARefusedPostRollsItBack)
{
    const int nota = notaDemo();
    // the webhook service on 127.0.0.1, and the reception that makes the invoice a reclassification
    // (its component received under the invoice's number, series and supplier)
    test::FakeHttpServer servico;
    servico.rota("POST", QStringLiteral("/webhooks/reclassificacao"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = R"({"status":"OK","message":"recebido"})";
        return r;
    });
    // Points the webhook configuration made by notaDemo at the local server, whose address is
    // known only once it runs.
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET NOME = 'QuorvaneWebhooks', URL = '" + servico.url()
         + "', USUARIO = 'quorvane', SENHA = 'Senha-do-Webhook-71' WHERE ID_INTEGRACAO_API = 9670");
    // This column supplies the path of the request, so it has to match the route registered on the
    // server above.
    exec("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = 'webhooks/reclassificacao' WHERE ID_INTEGRACAO_RECURSO = 9671");
    exec("INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE, QUANTIDADE) VALUES (9678, 9679, 2)");
    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, ID_ENTIDADE, NUMERO_NOTA_ENTRADA, SERIE) VALUES (9695, 1001, 9690, '1')");
    exec("INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, CODIGO_ALMOXARIFADO) "
         "VALUES (9695, 9679, 1, 8, 1)");
    core::TDatabase host(QStringLiteral("Host_Webhook"));
    host.attachHandle(db());
    const db::ConnectionUrl u = db::ConnectionUrl::parse(database().url());
    // These parameters describe the test's own database to the webhook client. SERVER NAME carries
    // the file path for SQLite and the host for the other backend.
    host.params() = {"SERVER NAME=" + (u.backend == db::Backend::SQLite ? u.path : u.host), "USER NAME=" + u.user,
                     "PASSWORD=" + u.password, QStringLiteral("DEFAULT COMPANY=1")};
    // The factories capture host by reference, so host must outlive this installation; being
    // declared earlier, it is destroyed later.
    integrations::ReclassificacaoInstalada cliente([&host]() -> std::unique_ptr<integrations::IReclassificacao> {
        return std::make_unique<integrations::TReclassificacao>([&host] { return std::make_unique<integrations::TConexao>(host); });
    });

    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    f.Q_Nota_Entrada.fieldByName("OBSERVACOES").setAsString(QStringLiteral("Conferida"));
    e.Tipo_Operacao = QStringLiteral("I");
    e.EnviaWebHooks = QStringLiteral("S");
    e.B_GravaClick(e.B_Grava);
    EXPECT_EQ(gravadoNota(nota, "OBSERVACOES").toString().toStdString(), "Conferida");
    const auto pedidos = servico.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // The password stored in the configuration row must arrive at the service unchanged.
    EXPECT_EQ(pedidos[0].senha, QStringLiteral("Senha-do-Webhook-71"));
    const QString corpo = QString::fromUtf8(pedidos[0].corpo);
    // Operation "I" goes out as "insert", with the invoice's key as id_integracao. Only the start
    // of the body is compared here.
    EXPECT_TRUE(corpo.startsWith(QStringLiteral("{\"documento\":\"Reclassificacao\",\"operacao\":\"insert\",\"id_integracao\":%1,"
                                                "\"dados\":{\"codigo_empresa\":1,").arg(nota)))
        << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("\"documento\":\"NE%1\"").arg(nota))) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("\"codigo_produto_origem\":\"9673\"")) && corpo.contains(QStringLiteral("\"codigo_produto_destino\":\"9674\"")))
        << corpo.toStdString();
    EXPECT_EQ(linhas("SELECT IDENTIFICADOR, SITUACAO FROM KAVRO_MAT.INTEGRACAO_LOG"),
              QStringList{QStringLiteral("INCLUSÃO|Integração Concluida")});
    EXPECT_FALSE((inbound::EstadoWebhookNota{e.Tipo_Operacao, e.EnviaWebHooks}.armado()));

    // a reopen told to a service that refuses the connection: the save rolls back, the log row stays
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + test::FakeHttpServer::enderecoSemServidor() + "' WHERE ID_INTEGRACAO_API = 9670");
    // The finished save ended the edit, so the invoice is put back into edit state. The returned
    // reference is dropped because e already names the same editor.
    editorSobre(f, nota);
    f.Q_Nota_Entrada.fieldByName("OBSERVACOES").setAsString(QStringLiteral("Reaberta"));
    e.Tipo_Operacao = QStringLiteral("D");
    e.EnviaWebHooks = QStringLiteral("S");
    try {
        e.B_GravaClick(e.B_Grava);
        ADD_FAILURE() << "saved";
    } catch (const Error& erro) {
        // The expected text stops before the port, which is not fixed.
        EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Erro ao comunicar com o WebHooks Falha na comunicação com http://127.0.0.1:")))
            << erro.message().toStdString();
        // The message is meant for the user, so the stored password must not leak into it.
        EXPECT_FALSE(erro.message().contains(QStringLiteral("Senha-do-Webhook-71")));
    }
    EXPECT_EQ(gravadoNota(nota, "OBSERVACOES").toString().toStdString(), "Conferida");
    EXPECT_EQ(e.Tipo_Operacao.toStdString(), "D");
    // Two rows, although the second save was undone: the failed attempt's entry survives the
    // rollback of the invoice.
    EXPECT_EQ(linhas("SELECT IDENTIFICADOR, SITUACAO FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"),
              (QStringList{QStringLiteral("INCLUSÃO|Integração Concluida"),
                           QStringLiteral("EXCLUSÃO|Conexão Recusada (Servidor não está online)")}));
    // Still the one request of the first save; the second was sent to an address where no server
    // listens.
    EXPECT_EQ(servico.pedidos().size(), 1u);
    integrations::SessaoIntegracao::fechaSessoes();
}

// The editor object outlives the invoice it was armed for, so the test checks that the armed state
// does not follow it to another invoice, nor into a deletion.
TEST_P(GravacaoNotaEditorDb, StaleWebhookStateNeverPosts)
{
    const int primeira = notaDemo();
    Nota n;
    n.numero = 9692;
    const int segunda = insereNota(n);
    // Moves the composed item to the second invoice, so that the invoice saved below is the one
    // that has it; its totals are then set to match.
    exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
             .arg(segunda)
             .arg(primeira));
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 40, VALOR_TOTAL = 40 WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
             .arg(segunda));
    inbound::TF_Nota_Entrada_Novo& f = abre();
    test::FakeReclassificacao webhook;

    // reopened in the editor, then the editor shown for another invoice
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, primeira);
    e.Tipo_Operacao = QStringLiteral("D");
    e.EnviaWebHooks = QStringLiteral("S");
    // Ends the first invoice's edit before the shared query moves to another row.
    f.Q_Nota_Entrada.cancel();
    editorSobre(f, segunda);
    f.Q_Nota_Entrada.fieldByName("OBSERVACOES").setAsString(QStringLiteral("outra"));
    e.B_GravaClick(e.B_Grava);
    EXPECT_TRUE(webhook.posts().empty());

    // a deletion never posts, armed or not
    e.Tipo_Operacao = QStringLiteral("I");
    e.EnviaWebHooks = QStringLiteral("S");
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, segunda));
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(segunda));   // a closed one refuses
    // The confirmation is queued beforehand, because the deletion asks for it while running.
    dialogs->answer(ui::Button::Yes);
    e.ExcluiRegistro(f.Q_Nota_Entrada);
    EXPECT_TRUE(webhook.posts().empty());
}

TEST_P(GravacaoNotaEditorDb, RequesterAndAuditRunOnlyForAnInvoiceLeftOpenByItsDivergences)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET ATIVA_LOG_AUDITORIA = 1");
    core::marcaFormBaseCriado();
    // One way of saving and what it should lead to: the first three flags set the scene, and the
    // last two say whether the save is refused and whether the number change is audited.
    struct Caso {
        const char* nome;
        bool advertencia;      // a pending warning: the invoice stays "V"
        bool solicitante;      // CODIGO_FUNCIONARIO filled
        bool nova;             // shown for a new invoice
        bool recusa;           // "Informe o solicitante da ordem de compra!"
        bool audita;
    };
    // The rows differ by one condition at a time. A pending warning brings the requester check
    // into play, a requester lets the save through, and the audit entry also needs an invoice that
    // is not new.
    const Caso casos[] = {
        {"closed by its divergences: no check", false, false, false, false, false},
        {"warnings, no requester", true, false, false, true, false},
        {"warnings, requester given", true, true, false, false, true},
        {"warnings, a new invoice", true, true, true, false, false},
    };
    // Incremented before use, so the cases store 9694 to 9697 and type 9794 to 9797; the two
    // ranges do not meet.
    int numero = 9693;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota n;
        n.numero = ++numero;
        n.comItem = true;
        const int nota = insereNota(n);
        if (c.advertencia)
            test::insereDivergencia(db(), nota, QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("A"));
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
        // Both are made visible in all the cases, so their visibility cannot explain a difference
        // between them.
        e.GroupBox1->setVisible(true);
        e.panel_Solicitante->setVisible(true);
        if (c.nova)
            e.auxT = 0;
        db::Query& q = f.Q_Nota_Entrada;
        // Changing the number gives the audit something to record and gives the refused case a
        // pending edit to look for.
        q.fieldByName("NOTA_ENTRADA").setAsFloat(numero + 100);
        if (c.solicitante)
            q.fieldByName("CODIGO_FUNCIONARIO").setAsFloat(7);
        // Clears earlier messages, so that the texts compared below come from this save alone.
        dialogs->clear();
        if (c.recusa) {
            EXPECT_THROW(e.B_GravaClick(e.B_Grava), Abort);
            EXPECT_EQ(dialogs->texts(), QStringList({"Informe o solicitante da ordem de compra!"}));
            // the pending edit the evaluation saved first stays saved
            EXPECT_EQ(gravadoNota(nota, "NOTA_ENTRADA").toInt(), numero + 100);
            EXPECT_TRUE(q.editing());
            q.cancel();
        } else {
            e.B_GravaClick(e.B_Grava);
            // the one thing said: what the save's close left the invoice in
            const QString numeroNota = QString::number(numero + 100);
            EXPECT_EQ(dialogs->texts(),
                      QStringList{c.advertencia ? QStringLiteral("Nota %1 gravada na situação \"ADVERTÊNCIAS\", sem fechar: veja as "
                                                                 "divergências na aba Conferência.")
                                                      .arg(numeroNota)
                                                : QStringLiteral("Nota %1 fechada.").arg(numeroNota)})
                << dialogs->texts().join("; ").toStdString();
            // The warning keeps the invoice at "V", while the case without one ends at "F".
            EXPECT_EQ(gravadoNota(nota, "SITUACAO").toString().toStdString(), c.advertencia ? "V" : "F");
        }
        db::Query log(db());
        log.sql() << "SELECT OBSERVACAO FROM KAVRO.LOG_KAVRO WHERE FORM = 'F_Nota_Entrada_Detalhe' AND OBSERVACAO LIKE :T";
        // The search goes by the old number: for the third case it is "(Alteração) Numero Antigo
        // da Nota: 9696 - %". The trailing percent sign is the LIKE wildcard, left alone by arg
        // because no digit follows it.
        log.paramByName("T").setAsString(QStringLiteral("(Alteração) Numero Antigo da Nota: %1 - %").arg(numero));
        log.open();
        EXPECT_EQ(log.recordCount(), c.audita ? 1 : 0);
        // Releases the forms so that the next case starts without this one's captions, flags and
        // visibility.
        liberaForm();
    }
}

TEST_P(GravacaoNotaEditorDb, NewSavesTheInvoiceAndOpensAnEditableNewOne)
{
    struct Caso {
        const char* nome;
        const char* situacao;
        bool limpaNatureza; // the open invoice's own unlock clears the CFOP box
    };
    // All four situations must save the observations and reach a new invoice; what differs is
    // whether the CFOP box is emptied on the way.
    const Caso casos[] = {
        {"open", "A", true},
        {"with warnings", "V", true},
        {"closed", "F", false},
        {"cancelled", "C", false},
    };
    int numero = 9680;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota n;
        n.numero = ++numero;
        n.situacao = QString::fromLatin1(c.situacao);
        n.comItem = true;
        const int nota = insereNota(n);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
        // Disabled by hand, as a previous invoice could leave them, so that the checks below show
        // the new invoice enabling them.
        e.DBEdit1->setEnabled(false);
        e.DBEdtCNPJPessoa->setEnabled(false);
        // The box is given a selected text first; otherwise an empty box afterwards would prove
        // nothing.
        e.Edit1->addItem(QStringLiteral("1.102"));
        e.Edit1->setCurrentIndex(0);
        db::Query& q = f.Q_Nota_Entrada;
        q.fieldByName("OBSERVACOES").setAsString(QStringLiteral("antes do novo"));
        e.B_NovoClick(e.B_Novo);
        // the new invoice's show leaves its party editable whatever the last one was
        EXPECT_TRUE(e.DBEdit1->isEnabled());
        EXPECT_TRUE(e.DBEdtCNPJPessoa->isEnabled());
        EXPECT_EQ(e.Edit1->currentText().isEmpty(), c.limpaNatureza);
        EXPECT_EQ(gravadoNota(nota, "OBSERVACOES").toString().toStdString(), "antes do novo");
        // Insert state shows that the button went on from the save to a new record, which is then
        // cancelled so that it is not stored.
        EXPECT_EQ(q.state(), db::DatasetState::Insert);
        q.cancel();
        liberaForm();
    }
}

// The observations pasted into their memo and saved: 4.000 characters, one of them outside the Basic
// Multilingual Plane, fit the column; one more is refused before anything is written, named by the
// memo's label.
TEST_P(GravacaoNotaEditorDb, TheObservationsAreCountedInCharactersAndARefusalNamesTheirLabel)
{
    const int nota = notaDemo();
    inbound::TF_Nota_Entrada_Novo& f = abre();
    inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
    test::FakeReclassificacao webhook;
    framework::TDBMemo& memo = *e.DBMemoObservacoes;
    // One character to the user but two UTF-16 units in a QString, so counting by length() would
    // give one too many.
    const QString foraDoPlano = QString::fromUcs4(U"\U0001F402");
    // Selecting everything first makes the paste replace the previous text; without it the second
    // paste would add to the refused one.
    auto cola = [&](const QString& texto) {
        memo.setFocus();
        memo.selectAll();
        memo.insertPlainText(texto);
    };
    test::FotografoBanco fotografo(db());
    const test::InstantaneoBanco antes = fotografo.tira();
    // 1 + 4000 characters make 4001, one over the limit, and the message must give that count and
    // not the 4002 units of the string.
    cola(foraDoPlano + QString(4000, QLatin1Char('x')));
    try {
        e.B_GravaClick(e.B_Grava);
        ADD_FAILURE() << "4.001 characters were saved";
    } catch (const Error& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("O campo \"Observações\" aceita no máximo 4000 caracteres e o texto informado tem 4001. "
                                                 "Por favor, verifique!"));
    }
    EXPECT_EQ(test::diferencasBanco(antes, fotografo.tira()), QStringList());
    // 1 + 3999 characters make exactly 4000, though the string holds 4001 units. A check by units
    // would wrongly refuse this text.
    const QString cabe = foraDoPlano + QString(3999, QLatin1Char('x'));
    cola(cabe);
    e.B_GravaClick(e.B_Grava);
    EXPECT_EQ(gravadoNota(nota, "OBSERVACOES").toString(), cabe);
}

} // namespace

// Supplies the parameters for the TEST_P cases above; googletest does not run such cases until
// their suite is instantiated.
KAVRO_DB_TEST_SUITE(GravacaoNotaEditorDb);
