// The write-off workflow: the newest request decides the editor's state, the lock and release rules
// of the controls, the request with its pre-checks, and the hand-over to analysis and its undoing.
#include "FechamentoTestSupport.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/fechamento/WorkflowDivergencias.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Exercises how a write-off request moves through its stages: stored rows give a situation, the
// situation gives the state of the screen, and the user's steps write new rows. The fixture's
// helpers insert requests and divergences directly, so a test can set up a history without the
// editor, and read single values back as text. The rules for the controls are plain functions of
// names and flags and need no rows. The request is driven through callbacks, the hand-over to
// analysis through prepared dialog answers, and a refusal shows as Abort plus a dialog.
class WorkflowDivergenciasDb : public test::NotaEntradaDbTest {
protected:
    // The request is written under BETO, to differ from ANA, under whom the checked code records
    // its own. `data` needs the time as well as the day, because the newest moment decides.
    void pedido(int id, int seq, const char* situacao, const QString& data)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW (ID_APROVACAO_DIVERG_WORKFLOW, "
                            "SEQUENCIAL_NOTA_ENTRADA, DATA, USUARIO, SITUACAO) VALUES (%1, %2, '%3', 'BETO', '%4')")
                 .arg(id)
                 .arg(seq)
                 .arg(data, QString::fromLatin1(situacao)));
    }
    // A divergence that validation keeps: resolved ("R"), or pending with an occurrence item.
    void divergencia(int seq, const char* tipo, const char* situacao)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO)"
                << " VALUES (:SEQ, :DESCRICAO, :TIPO, :SITUACAO)";
        q.paramByName("SEQ").setAsFloat(seq);
        q.paramByName("DESCRICAO").setAsString(QStringLiteral("DIVERGENCIA %1").arg(QString::fromLatin1(tipo)));
        q.paramByName("TIPO").setAsString(QString::fromLatin1(tipo));
        q.paramByName("SITUACAO").setAsString(QString::fromLatin1(situacao));
        q.execSql();
        // Attaches the item to the row just inserted by taking the highest key, so it must follow
        // that insert directly and relies on keys that grow. Both situations get an item, itself
        // in situation P.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_DIVERGENCIA, SITUACAO) "
                            "SELECT MAX(ID_NOTA_ENTRADA_DIVERGENCIA), 'P' FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"));
    }
    QString coluna(const char* sql)
    {
        db::Query q(db());
        q.sql() << QString::fromUtf8(sql);
        q.open();
        return q.eof() ? QStringLiteral("<none>") : q.field(0).isNull() ? QStringLiteral("NULL") : q.field(0).asString();
    }
};

TEST_P(WorkflowDivergenciasDb, TheNewestRequestDecidesTheScreen)
{
    struct Pedido {
        int id;
        const char* situacao;
        int dias;                // days before today
    };
    struct Caso {
        const char* nome;
        int forma;
        bool fechada;
        std::vector<Pedido> pedidos;
        AcaoWorkflow acao;
        // Unset means that the control keeps its present state, unlike false, which disables it.
        // menuFechar also serves as the expected value of menuBaixar.
        std::optional<bool> reabrir, menuFechar;
    };
    // The moment decides before the key: rejection 9 from five days ago loses to pending request 2
    // from yesterday. At the same moment the higher key wins, as with 4 over 3. Form 0 gives
    // Direta and a locked invoice gives NotaFechada, both in spite of a pending request. Without a
    // request the screen is released as after a rejection.
    const Caso casos[] = {
        {"direct write-off", 0, false, {{1, "P", 1}}, AcaoWorkflow::Direta, false, std::nullopt},
        {"pending", 1, false, {{1, "P", 1}}, AcaoWorkflow::Bloqueia, true, false},
        {"endorsed", 1, false, {{1, "V", 1}}, AcaoWorkflow::Bloqueia, true, false},
        {"approved", 1, false, {{1, "A", 1}}, AcaoWorkflow::Mantem, std::nullopt, std::nullopt},
        {"rejected", 1, false, {{1, "R", 1}}, AcaoWorkflow::Libera, false, true},
        {"no request", 2, false, {}, AcaoWorkflow::Libera, false, true},
        {"a newer pending after an older rejection", 1, false, {{9, "R", 5}, {2, "P", 1}}, AcaoWorkflow::Bloqueia, true, false},
        {"a newer rejection after an older pending", 1, false, {{2, "P", 5}, {9, "R", 1}}, AcaoWorkflow::Libera, false, true},
        {"same moment: the higher id", 1, false, {{3, "R", 2}, {4, "P", 2}}, AcaoWorkflow::Bloqueia, true, false},
        {"locked invoice", 1, true, {{1, "P", 1}}, AcaoWorkflow::NotaFechada, false, std::nullopt},
    };
    const int seq = insereNota(test::Nota{});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW");
        // An update, so the parameter row of company 1 must already exist; without it the form
        // would not change from case to case.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = %1 WHERE CODIGO_EMPRESA = 1").arg(c.forma));
        for (const Pedido& p : c.pedidos)
            pedido(p.id, seq, p.situacao, QDateTime(hoje().addDays(-p.dias), QTime(10, 30)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Three separate inputs meet here: the company's form, the lock of the invoice and the
        // situation of its newest request, which may be unset.
        const TelaWorkflow t = telaWorkflow(formaBaixarDivergencia(1), c.fechada, situacaoWorkflow(seq));
        EXPECT_EQ(t.acao, c.acao);
        EXPECT_EQ(t.reabrirHabilitado, c.reabrir);
        EXPECT_EQ(t.menuFechar, c.menuFechar);
        EXPECT_EQ(t.menuBaixar, c.menuFechar);
        // Position and visibility follow the form alone, whatever the request's situation and even
        // for the locked invoice.
        EXPECT_EQ(t.leftProtocolo, c.forma == 0 ? 510 : 646);
        EXPECT_EQ(t.painelBaixaVisivel, c.forma == 0);
        EXPECT_EQ(t.painelWorkflowVisivel, c.forma != 0);
        EXPECT_EQ(t.reabrirVisivel, c.forma != 0);
    }
    // the rows as the panel shows them, newest first
    exec("DELETE FROM KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW");
    // Keys and dates run against each other: request 7 is newer than 8, so the rejection must come
    // first. The query also turns the codes into words, R into Reprovado and A into Aprovado.
    pedido(8, seq, "A", QDateTime(hoje().addDays(-3), QTime(8, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    pedido(7, seq, "R", QDateTime(hoje().addDays(-1), QTime(8, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    db::Query q(db());
    q.sql() << sqlWorkflow();
    q.paramByName("sequencial_nota_entrada").setAsFloat(seq);
    q.open();
    QStringList situacoes;
    for (q.first(); !q.eof(); q.next())
        situacoes << q.fieldByName("SITUACAO").asString();
    EXPECT_EQ(situacoes, (QStringList{QStringLiteral("Reprovado"), QStringLiteral("Aprovado")}));
}

TEST_P(WorkflowDivergenciasDb, TheLockKeepsOnlyNewSaveExitAndReopenTheReleaseFollowsTheFields)
{
    for (const char* nome : {"B_Novo", "B_Grava", "B_Sair"})
        EXPECT_TRUE(speedButtonHabilitadoNoBloqueio(QString::fromLatin1(nome))) << nome;
    for (const char* nome : {"B_Exclui", "B_Imprime", "SpeedButton7"})
        EXPECT_FALSE(speedButtonHabilitadoNoBloqueio(QString::fromLatin1(nome))) << nome;
    // Lock and release are opposites for two of these buttons: b_reabrir is enabled under the lock
    // and disabled on release, b_conferir_nota the other way round.
    EXPECT_TRUE(botaoHabilitadoNoBloqueio(QStringLiteral("b_reabrir")));
    EXPECT_FALSE(botaoHabilitadoNoBloqueio(QStringLiteral("b_baixar")));
    EXPECT_FALSE(botaoHabilitadoNoBloqueio(QStringLiteral("b_conferir_nota")));

    struct Campo {
        const char* campo;
        bool inserindo;
        std::optional<bool> habilitado;   // unset: keeps its state
    };
    // Inserting matters field by field: CODIGO_FORNECEDOR is enabled during an insert and
    // otherwise left as it is, while SERIE is disabled even during one.
    const Campo edits[] = {
        {"NOTA_ENTRADA", false, false}, {"SERIE", true, false},       {"ESPECIE", false, false},
        {"CODIGO_EMPRESA", false, {}},  {"CODIGO_FORNECEDOR", false, {}}, {"CODIGO_FORNECEDOR", true, true},
        {"CGC_FORNECEDOR", true, true}, {"SUBSTITUICAO_ICMS", false, {}}, {"OBSERVACAO", false, true},
    };
    for (const Campo& e : edits) {
        SCOPED_TRACE(e.campo);
        const auto r = dbEditNaLiberacao(QString::fromLatin1(e.campo), e.inserindo);
        // Has to be fatal: the block below reads the expected value, which exists only if both
        // sides agree on having one.
        ASSERT_EQ(r.has_value(), e.habilitado.has_value());
        if (r) {
            EXPECT_EQ(r->habilitado, *e.habilitado);
            EXPECT_FALSE(r->corMenu);
        }
    }
    // A date can ask for the menu colour, which the edits above do not: DATA_ENTRADA outside an
    // insert has it set. DATA_VENCIMENTO gives no value and so keeps its state.
    EXPECT_EQ(dbDateEditNaLiberacao(QStringLiteral("DATA_ENTRADA"), false)->corMenu, true);
    EXPECT_EQ(dbDateEditNaLiberacao(QStringLiteral("DATA_EMISSAO"), true)->habilitado, true);
    EXPECT_FALSE(dbDateEditNaLiberacao(QStringLiteral("DATA_VENCIMENTO"), false).has_value());

    struct Baixar {
        const char* situacao;
        bool inserindo, habilitado;
    };
    // D allows the write-off in both modes and V only while no record is being inserted. A and F
    // refuse it even outside an insert.
    for (const Baixar& b : {Baixar{"D", false, true}, Baixar{"D", true, true}, Baixar{"V", false, true}, Baixar{"V", true, false},
                            Baixar{"A", false, false}, Baixar{"F", false, false}}) {
        EXPECT_EQ(botaoHabilitadoNaLiberacao(QStringLiteral("b_baixar"), QString::fromLatin1(b.situacao), b.inserindo), b.habilitado)
            << b.situacao << b.inserindo;
    }
    EXPECT_FALSE(botaoHabilitadoNaLiberacao(QStringLiteral("b_reabrir"), QStringLiteral("D"), false));
    EXPECT_TRUE(botaoHabilitadoNaLiberacao(QStringLiteral("b_conferir_nota"), QStringLiteral("D"), false));
}

TEST_P(WorkflowDivergenciasDb, TheRequestIsRefusedWhileAnObligatoryDivergenceExistsAndRecordedOnceJustified)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, const char*>> divergencias;   // type, situation
        std::optional<QString> resposta;                                 // the justification dialog
        bool recusa, perguntou, pedido;
    };
    // Longer than the 250 characters that are kept, so that the cut becomes visible.
    const QString longa = QString(300, QLatin1Char('j'));
    // Type O refuses whatever its situation, even when resolved, and before the justification is
    // asked for. Without warnings the answer is false and no question appears. An unset reply
    // stands for a cancelled dialog, which also gives false and records nothing; only a given text
    // leads to a request.
    const Caso casos[] = {
        {"obligatory, resolved", {{"O", "R"}, {"A", "P"}}, QStringLiteral("ok"), true, false, false},
        {"obligatory, pending", {{"O", "P"}}, QStringLiteral("ok"), true, false, false},
        {"no warnings", {}, QStringLiteral("ok"), false, false, false},
        {"cancelled justification", {{"A", "P"}}, std::nullopt, false, true, false},
        {"justified", {{"A", "P"}}, longa, false, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Dependent rows go first. The invoice is deleted too, so a case starts with a fresh one
        // and its item.
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA");
        exec("DELETE FROM KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        const int seq = insereNota(test::Nota{.comItem = true});
        for (const auto& [tipo, situacao] : c.divergencias)
            divergencia(seq, tipo, situacao);
        // The callbacks write into these locals by reference, which lets the checks below tell
        // what was asked, stored and saved.
        bool perguntou = false, gravou = false;
        QString justificativa;
        EditorAdvertencia editor;
        editor.sequencialNota = seq;
        editor.pedeJustificativa = [&] {
            perguntou = true;
            return c.resposta;
        };
        editor.gravaJustificativa = [&](const QString& j) { justificativa = j; };
        editor.gravaSeEditando = [&] { gravou = true; };
        dialogs->clear();
        if (c.recusa) {
            EXPECT_THROW(verificaAdvertencia(editor), Abort);
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown()[0].kind, ui::MessageKind::Information);
            EXPECT_EQ(dialogs->shown()[0].text, QStringLiteral("Para baixar divergências pelo workflow é necessário resolver todas "
                                                               "as divergências do tipo \"Obrigatório!\""));
        } else {
            EXPECT_EQ(verificaAdvertencia(editor), c.pedido);
            EXPECT_TRUE(dialogs->shown().empty());
        }
        EXPECT_EQ(perguntou, c.perguntou);
        // Pending edits are saved exactly when a request is recorded, not when the dialog is
        // cancelled or does not open.
        EXPECT_EQ(gravou, c.pedido);
        EXPECT_EQ(justificativa, c.pedido ? longa.left(250) : QString());
        db::Query q(db());
        q.sql() << "SELECT ID_APROVACAO_DIVERG_WORKFLOW, SEQUENCIAL_NOTA_ENTRADA, DATA, USUARIO, SITUACAO"
                << "  FROM KAVRO_MAT.APROVACAO_DIVERGENCIA_WORKFLOW";
        q.open();
        EXPECT_EQ(q.isEmpty(), !c.pedido);
        if (c.pedido) {
            EXPECT_GE(q.fieldByName("ID_APROVACAO_DIVERG_WORKFLOW").asFloat(), 9900.0);
            EXPECT_EQ(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(), seq);
            EXPECT_EQ(q.fieldByName("USUARIO").asString(), QStringLiteral("ANA"));
            EXPECT_EQ(q.fieldByName("SITUACAO").asString(), QStringLiteral("P"));
            EXPECT_EQ(q.fieldByName("DATA").asDateTime().date(), QDate::currentDate());
            // Reads the new row back by the path the screen uses: the stored P comes out as
            // Pendente, the situation that locks the controls.
            EXPECT_EQ(situacaoWorkflow(seq), std::optional<QString>(QStringLiteral("Pendente")));
        }
    }
    // the direct write-off refuses the same obligatory row
    const int seq = insereNota(test::Nota{.comItem = true});
    // The divergence is already resolved, so the refusal comes from its type. Once the rows are
    // deleted below, the same call passes, which ties the refusal to them.
    divergencia(seq, "O", "R");
    EXPECT_THROW(verificaAdvertenciaObrigatoria(seq), Abort);
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("É necessário resolver todas as divergências do tipo \"Obrigatório!\""));
    exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM");
    exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA");
    EXPECT_NO_THROW(verificaAdvertenciaObrigatoria(seq));
}

TEST_P(WorkflowDivergenciasDb, TheHandOverToAnalysisKeepsAndRestoresThePreviousSituation)
{
    test::Nota n;
    n.situacao = QStringLiteral("D");
    const int seq = insereNota(n);
    // Joins both columns into one text, D/NULL at the start and O/D after sending. COALESCE is
    // there because in standard SQL a Null would make the whole concatenation Null. There is no
    // WHERE, so the test must keep to a single invoice.
    const QString situacoes = QStringLiteral("SELECT SITUACAO || '/' || COALESCE(SITUACAO_ANTERIOR, 'NULL') FROM KAVRO_MAT.NOTA_ENTRADA");
    // No: nothing written
    dialogs->answer(ui::Button::No);
    EXPECT_THROW(enviaAnalise(kCaptionEnviarAnalise, seq), Abort);
    EXPECT_EQ(coluna(situacoes.toUtf8().constData()), QStringLiteral("D/NULL"));

    dialogs->answer(ui::Button::Yes);
    // The caption passed in chooses the direction, and the result is the caption for the opposite
    // one. D moves to SITUACAO_ANTERIOR and O takes its place, which is what lets the undo restore
    // D.
    EXPECT_EQ(enviaAnalise(kCaptionEnviarAnalise, seq), kCaptionDesfazerEnvio);
    EXPECT_EQ(coluna(situacoes.toUtf8().constData()), QStringLiteral("O/D"));

    // a divergence the console resolved: the undo is refused
    divergencia(seq, "A", "R");
    dialogs->answer(ui::Button::Yes);
    // The user has agreed and the undo still fails: the resolved divergence blocks it, and both
    // columns stay as they were.
    EXPECT_THROW(enviaAnalise(kCaptionDesfazerEnvio, seq), Abort);
    EXPECT_EQ(dialogs->shown().back().kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogs->shown().back().text, QStringLiteral("É necessário desfazer a Resolução no Console de Divergências Compras "
                                                           "Suprimentos antes de Desfazer o Envio!"));
    EXPECT_EQ(coluna(situacoes.toUtf8().constData()), QStringLiteral("O/D"));

    // every divergence still pending: allowed, SITUACAO_ANTERIOR Null again
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = 'P'");
    dialogs->answer(ui::Button::Yes);
    EXPECT_EQ(enviaAnalise(kCaptionDesfazerEnvio, seq), kCaptionEnviarAnalise);
    EXPECT_EQ(coluna(situacoes.toUtf8().constData()), QStringLiteral("D/NULL"));
    // The D/NULL above would also appear if the text NULL had been stored, so this count makes
    // sure that the column holds a real Null.
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SITUACAO_ANTERIOR IS NULL"), QStringLiteral("1"));
}

KAVRO_DB_TEST_SUITE(WorkflowDivergenciasDb);

} // namespace
