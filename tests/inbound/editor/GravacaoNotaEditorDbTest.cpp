// The editor's Save button over the browse form's invoice: one unit of work that a lost connection
// at any statement leaves undone, with the user's values kept; the requester it asks for, the
// checks a closed invoice skips, the number-change audit, and the webhook told at commit.
#include "GravacaoNotaTestSupport.h"
#include "RegrasNotaEntradaTestSupport.h"

#include "FakeReclassificacao.h"
#include "InstantaneoBanco.h"
#include "core/U_KAVRO_Auditoria.h"
#include "inbound/rules/ReclassificacaoNota.h"
#include "platform/db/StatementFaults.h"

#include <QComboBox>
#include <QGroupBox>

using namespace kavro;
using kavro::test::Nota;

namespace {

class GravacaoNotaEditorDb : public test::RegrasNotaEntradaDbTest {
protected:
    // The demo invoice: an item made of a component in stock, a payable title, a resolved
    // divergence, the webhook configured; the editor on it as after a reopen, the user typing.
    int notaDemo()
    {
        Nota n;
        n.numero = 9690;
        const int nota = insereNota(n);
        test::insereItemComposto(db(), nota, {});
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 40, VALOR_TOTAL = 40 "
                            "WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
                            "NUMERO_TITULO, VALOR, SITUACAO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9691, 1, 101, '9690/1', 40, 'A', %1)")
                 .arg(nota));
        test::insereDivergencia(db(), nota, QStringLiteral("A"), QStringLiteral("R"));
        test::configuraWebhook(db());
        return nota;
    }

    // The editor over the browse form's current row, in edit state as Alter leaves it, its show
    // handler run.
    inbound::TF_Nota_Entrada_Detalhe_Novo& editorSobre(inbound::TF_Nota_Entrada_Novo& f, int nota)
    {
        inbound::TF_Nota_Entrada_Detalhe_Novo* e = inbound::F_Nota_Entrada_Detalhe_Novo;
        EXPECT_NE(e, nullptr);
        EXPECT_TRUE(posiciona(f.Q_Nota_Entrada, nota));
        e->MainTable = &f.Q_Nota_Entrada;
        e->FormShow(e);
        e->auxT = 1;
        e->numero_antigo = f.Q_Nota_Entrada.fieldByName("NOTA_ENTRADA").asFloat();
        for (const inbound::DatasetFilhoNota& filho : e->datasetsFilhos())
            inbound::TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(filho, nota);
        e->Altera();
        return *e;
    }

    QVariant gravadoNota(int chave, const QString& coluna) { return gravado(chave, coluna); }
};

// What the user typed, field by field.
const std::vector<std::pair<const char*, QVariant>>& digitados()
{
    static const std::vector<std::pair<const char*, QVariant>> v = {
        {"OBSERVACOES", QStringLiteral("Entregue na doca 3")},
        {"FRETE", 12.5},
        {"DESPESAS_ACESSORIAS", 3.0},
    };
    return v;
}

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
    e.EnviaWebHooks = QStringLiteral("S");
    int falhas = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 400) << "the save never succeeded";
        const test::InstantaneoBanco antes = test::instantaneoBanco(db());
        bool falhou = false;
        {
            db::ScopedStatementFault falha(db(), n);
            try {
                e.B_GravaClick(e.B_Grava);
            } catch (const DatabaseError&) {
                falhou = true;
                EXPECT_TRUE(falha.fired());
            } catch (const Error& erro) {
                // the webhook's own statements fail inside the hook
                falhou = true;
                EXPECT_TRUE(falha.fired());
                EXPECT_TRUE(erro.message().startsWith("Erro ao comunicar com o WebHooks ")) << erro.message().toStdString();
            }
            if (!falhou) {
                EXPECT_FALSE(falha.fired());
            }
        }
        if (!falhou)
            break;
        ++falhas;
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(test::diferencasBanco(antes, test::instantaneoBanco(db())), QStringList());
        EXPECT_TRUE(q.editing());
        EXPECT_EQ(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(), nota);
        for (const auto& [campo, valor] : digitados())
            EXPECT_EQ(q.fieldByName(QString::fromLatin1(campo)).value(), valor) << campo;
        // the reopen is still to be told
        EXPECT_EQ(e.Tipo_Operacao.toStdString(), "D");
        EXPECT_EQ(e.EnviaWebHooks.toStdString(), "S");
    }
    EXPECT_GT(falhas, 5);
    // saved once, closed by its divergences, and reported
    for (const auto& [campo, valor] : digitados())
        EXPECT_EQ(gravadoNota(nota, QString::fromLatin1(campo)), valor) << campo;
    EXPECT_EQ(gravadoNota(nota, "SITUACAO").toString().toStdString(), "F");
    ASSERT_FALSE(webhook.posts().empty());
    EXPECT_EQ(webhook.posts().back().operacao.toStdString(), "D");
    EXPECT_EQ(e.Tipo_Operacao.toStdString(), "N");   // told once
    EXPECT_FALSE((inbound::EstadoWebhookNota{e.Tipo_Operacao, e.EnviaWebHooks}.armado()));
    EXPECT_FALSE(q.updatesPending());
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
    webhook.responde(QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: %1").arg(nota));
    const test::InstantaneoBanco antes = test::instantaneoBanco(db());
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
    EXPECT_EQ(e.Tipo_Operacao.toStdString(), "I");
    EXPECT_EQ(e.EnviaWebHooks.toStdString(), "S");

    // answered "OK" the next time: saved, posted once, disarmed
    e.B_GravaClick(e.B_Grava);
    EXPECT_EQ(webhook.posts().size(), 2u);
    EXPECT_EQ(gravadoNota(nota, "OBSERVACOES").toString().toStdString(), "Conferida");
    EXPECT_EQ(e.Tipo_Operacao.toStdString(), "N");
    EXPECT_FALSE((inbound::EstadoWebhookNota{e.Tipo_Operacao, e.EnviaWebHooks}.armado()));
}

TEST_P(GravacaoNotaEditorDb, StaleWebhookStateNeverPosts)
{
    const int primeira = notaDemo();
    Nota n;
    n.numero = 9692;
    const int segunda = insereNota(n);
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
    f.Q_Nota_Entrada.cancel();
    editorSobre(f, segunda);
    f.Q_Nota_Entrada.fieldByName("OBSERVACOES").setAsString(QStringLiteral("outra"));
    e.B_GravaClick(e.B_Grava);
    EXPECT_TRUE(webhook.posts().empty());

    // a deletion never posts, armed or not
    e.Tipo_Operacao = QStringLiteral("I");
    e.EnviaWebHooks = QStringLiteral("S");
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, segunda));
    dialogs->answer(ui::Button::Yes);
    e.ExcluiRegistro(f.Q_Nota_Entrada);
    EXPECT_TRUE(webhook.posts().empty());
}

TEST_P(GravacaoNotaEditorDb, RequesterAndAuditRunOnlyForAnInvoiceLeftOpenByItsDivergences)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET ATIVA_LOG_AUDITORIA = 1");
    core::marcaFormBaseCriado();
    struct Caso {
        const char* nome;
        bool advertencia;      // a pending warning: the invoice stays "V"
        bool solicitante;      // CODIGO_FUNCIONARIO filled
        bool nova;             // shown for a new invoice
        bool recusa;           // "Informe o solicitante da ordem de compra!"
        bool audita;
    };
    const Caso casos[] = {
        {"closed by its divergences: no check", false, false, false, false, false},
        {"warnings, no requester", true, false, false, true, false},
        {"warnings, requester given", true, true, false, false, true},
        {"warnings, a new invoice", true, true, true, false, false},
    };
    int numero = 9693;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota n;
        n.numero = ++numero;
        const int nota = insereNota(n);
        if (c.advertencia)
            test::insereDivergencia(db(), nota, QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("A"));
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
        e.GroupBox1->setVisible(true);
        e.panel_Solicitante->setVisible(true);
        if (c.nova)
            e.auxT = 0;
        db::Query& q = f.Q_Nota_Entrada;
        q.fieldByName("NOTA_ENTRADA").setAsFloat(numero + 100);
        if (c.solicitante)
            q.fieldByName("CODIGO_FUNCIONARIO").setAsFloat(7);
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
            EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join("; ").toStdString();
            EXPECT_EQ(gravadoNota(nota, "SITUACAO").toString().toStdString(), c.advertencia ? "V" : "F");
        }
        db::Query log(db());
        log.sql() << "SELECT OBSERVACAO FROM KAVRO.LOG_KAVRO WHERE FORM = 'F_Nota_Entrada_Detalhe' AND OBSERVACAO LIKE :T";
        log.paramByName("T").setAsString(QStringLiteral("(Alteração) Numero Antigo da Nota: %1 - %").arg(numero));
        log.open();
        EXPECT_EQ(log.recordCount(), c.audita ? 1 : 0);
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
        const int nota = insereNota(n);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        inbound::TF_Nota_Entrada_Detalhe_Novo& e = editorSobre(f, nota);
        e.DBEdit1->setEnabled(false);
        e.DBEdtCNPJPessoa->setEnabled(false);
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
        EXPECT_EQ(q.state(), db::DatasetState::Insert);
        q.cancel();
        liberaForm();
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(GravacaoNotaEditorDb);
