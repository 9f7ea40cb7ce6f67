// The plant's own CT-e: the state statements, the checks of a selection, the cancellation of one CT-e
// through the simulated CT-e component (its fates, its refusals, the one unit of work under the statement
// layer's fault injection, a CT-e issued outside the system), the settled-title test, the undo of
// invoicing and the trip of a load list (its CT-e as the trip list and the trip tab's set-up).
#include "EdocTestSupport.h"
#include "GerenciadorNativoFixture.h"
#include "GerenciadorNativoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "dbpackages/KAVRO_NFE.h"
#include "dbpackages/PKG_CTE.h"
#include "edoc/rotas/componente/CancelamentoCTe.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::CancelamentoCTe;
using edoc::ContextoCancelamentoCTe;
using edoc::DadosCancelamentoNFe;
using edoc::simulador::Operacao;

// Fixture for the CT-e tests. A test inserts rows with cte(), runs the component that
// cancelamento() wires to this object, then compares the database through campo(), the simulator's
// record of requests, and what the callbacks left in dados_, log_ and reselecoes_.
class CancelamentoCTeDb : public GerenciadorNativoDb {
protected:
    // The base data goes in first. Issuer 701 is the one cte() writes on each row, category 1 is
    // its default, and category 2 differs only in DOCUMENTO_EMITIDO_FORA_SISTEMA, which is the
    // flag that keeps a cancellation away from the authority.
    void preparaDados() override
    {
        GerenciadorNativoDb::preparaDados();
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (701, 'Transportes do Frigorífico')");
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA, DOCUMENTO_MANUAL)"
             " VALUES (1, 'Frete próprio', 0, 0)");
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA, DOCUMENTO_MANUAL)"
             " VALUES (2, 'Emitido fora', 1, 0)");
    }
    void SetUp() override
    {
        GerenciadorNativoDb::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before form() is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // cancelamento() passes this component on as a raw pointer, so a test must not start
        // without it.
        ASSERT_TRUE(form().spdCTe);
    }
    // The prefix has 25 digits and the number is padded on the left with zeros to 19, which gives
    // the 44 digits of an access key. Number 201 ends in 0000000000000000201, so different numbers
    // give different keys.
    static QString chaveDe(int numero) { return QStringLiteral("2326121122233300018157001%1").arg(numero, 19, 10, QLatin1Char('0')); }
    // Declaring exec here hides the inherited overload, so the using line below brings it back for
    // plain literals. The UTF-8 buffer is a temporary that lives until the call returns, which is
    // long enough for the pointer taken from it.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;

    // A closed CT-e of company 1, registered as authorised at the simulated authority when it is in A.
    void cte(int id, int numero, const char* situacao, int forma = 1, int categoria = 1)
    {
        db::Query q(db());
        // FECHADO is fixed at 1, so a test that needs an open CT-e has to update the row
        // afterwards. The protocol is fixed too, and the cancellation request is later expected to
        // carry it.
        q.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                   " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, NUMERO_PROTOCOLO, ID_CATEGORIA_CTE)"
                   " VALUES (:id, 1, 701, 'CTE', '1', :numero, :situacao, :forma, :chave, 1, '335260000000001', :categoria)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("chave").setAsString(chaveDe(numero));
        q.paramByName("categoria").setAsInteger(categoria);
        q.execSql();
        // Only a CT-e in A gets a processed XML at the simulator, under the same key as the row.
        // One inserted as D, P or C exists in the database alone.
        if (QLatin1String(situacao) == QLatin1String("A"))
            registro().adicionaXml(cteProcessado(chaveDe(numero)));
    }
    QString campo(int id, const char* coluna)
    {
        // The column name is pasted into the SQL, so it must be a constant of the test. A NULL
        // comes back as empty text, which is why the tests use isEmpty() to show that a column was
        // not written.
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_FIS.CTE WHERE ID_CTE = %2").arg(QLatin1String(coluna)).arg(id)).toString();
    }
    // The selection as the checks read it.
    std::unique_ptr<db::Query> selecao(const QVariantList& ids)
    {
        QStringList lista;
        for (const QVariant& v : ids)
            lista << v.toString();
        auto q = std::make_unique<db::Query>(db());
        // An empty IN () is not valid SQL, so an empty selection becomes IN (-1). No test inserts
        // a negative ID_CTE, so the query opens with zero rows, which is the "nothing selected"
        // case.
        q->sql() << QStringLiteral("SELECT ID_CTE, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO FROM KAVRO_FIS.CTE WHERE ID_CTE IN (%1)"
                                   " ORDER BY NUMERO_DOCUMENTO")
                        .arg(lista.isEmpty() ? QStringLiteral("-1") : lista.join(QLatin1Char(',')));
        q->open();
        return q;
    }
    // Builds a fresh component on each call, but its callbacks and its data pointer lead back to
    // this fixture, so the log, the dialog data and the reselection count carry over between calls
    // within one test.
    CancelamentoCTe cancelamento(bool confirmado = true)
    {
        ContextoCancelamentoCTe c;
        // Borrowed from the form, which keeps ownership. The component must not outlive the form.
        c.spdCTe = form().spdCTe.get();
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        // Takes the place of the cancellation dialog. The justification is filled in even when
        // confirmado is false, so a test of the refused dialog depends on the cancelamento_nota
        // flag alone and not on a missing text.
        c.mostrarDialogo = [this, confirmado] {
            dados_.justificativa = QStringLiteral("Frete lançado em duplicidade");
            dados_.cancelamento_nota = confirmado;
        };
        // Only counts the calls and leaves the query where it is. The count tells whether the run
        // got as far as refreshing the selection.
        c.reselecionar = [this](db::Query&) { ++reselecoes_; };
        c.dados = &dados_;
        return CancelamentoCTe(std::move(c));
    }
    // Log lines of one colour in the order they were written. Blank lines are dropped, so the
    // expected lists need not contain separators.
    QStringList linhas(const QColor& cor) const
    {
        QStringList r;
        for (const auto& [t, c] : log_)
            if (c == cor && !t.isEmpty())
                r << t;
        return r;
    }
    // For the tests that call cancelarCTe directly: that path does not open the dialog, so the
    // data must already hold the confirmation. Assigning {} first clears whatever an earlier
    // cancellation left behind.
    void confirmado()
    {
        dados_ = {};
        dados_.cancelamento_nota = true;
        dados_.justificativa = QStringLiteral("Frete lançado em duplicidade");
    }

    // Shared by the test and the component through a pointer. It keeps its content between calls,
    // so a loop over several CT-e has to reset it each time.
    DadosCancelamentoNFe dados_;
    std::vector<std::pair<QString, QColor>> log_;
    int reselecoes_ = 0;
};

// --- The checks of a selection

TEST_P(CancelamentoCTeDb, TheSelectionChecks)
{
    // One row for each situation the checks tell apart: 101 in D, 102 in A, 103 in A but issued
    // with form 3, and 104 in C.
    cte(1, 101, "D");
    cte(2, 102, "A");
    cte(3, 103, "A", 3);
    cte(4, 104, "C");
    const QString selecione = QStringLiteral("Atenção! Selecione uma CTe para prosseguir! ");
    struct Caso {
        const char* nome;
        int verificacao;   // 0 cancel, 1 export, 2 e-mail, 3 e-mail after authorisation
        QVariantList ids;
        // Emission form currently in use. Only the cancellation check receives it; the export and
        // e-mail checks ignore the value given here.
        int forma;
        QStringList textos;
    };
    // An empty list of texts means the check must pass. The pair {2, 3} shows the SCAN rule: with
    // form 1 it is refused because 103 was issued with form 3, while with form 3 it passes
    // although 102 was issued with form 1. The blank at the end of each message is part of the
    // expected text.
    const std::vector<Caso> casos = {
        {"cancel D and A names only the D", 0, {1, 2}, 1,
         {QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) 101 pois somente é permitido o cancelamento de CTe Autorizadas! ")}},
        {"cancel nothing", 0, {}, 1, {selecione}},
        {"cancel SCAN outside SCAN", 0, {2, 3}, 1,
         {QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada transmitida em "
                         "Contigência SCAN ")}},
        {"cancel SCAN in SCAN", 0, {2, 3}, 3, {}},
        {"export D refused", 1, {1, 2, 4}, 1,
         {QStringLiteral("A(s) CTe(s) 101 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
                         "Canceladas! ")}},
        {"export A and C", 1, {2, 4}, 1, {}},
        {"export nothing", 1, {}, 1, {selecione}},
        {"e-mail D refused", 2, {1}, 1,
         {QStringLiteral("Para a(s) cte(s) 101 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                         "Autorizadas ou Canceladas! ")}},
        {"e-mail nothing", 2, {}, 1, {selecione}},
        {"e-mail after authorisation, nothing", 3, {}, 1, {}},
        {"e-mail after authorisation, D", 3, {1}, 1, {}},
    };
    for (const Caso& c : casos) {
        // A new script for each case, so texts() holds only the messages of that case.
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao(c.ids);
        bool abortou = false;
        try {
            switch (c.verificacao) {
            case 0: edoc::verificaSelecaoCancelamentoCTe(*s, c.forma); break;
            case 1: edoc::verificaSelecaoExportaXMLCTe(*s); break;
            // Kinds 2 and 3 are the same check, and the flag is true only for 3. With the flag on,
            // neither an empty selection nor a CT-e in D produces a message or an abort.
            default: edoc::verificaSelecaoReenviarEmailCTe(*s, c.verificacao == 3); break;
            }
        } catch (const Abort&) {
            abortou = true;
        }
        EXPECT_EQ(dialogs.texts(), c.textos) << c.nome;
        // Message and Abort go together: a refused selection must stop the caller, and an accepted
        // one must return normally. A check that only showed its text would let the operation
        // continue.
        EXPECT_EQ(abortou, !c.textos.isEmpty()) << c.nome;
    }
}

// --- One CT-e at the authority

TEST_P(CancelamentoCTeDb, AnAnswered135RecordsTheCancellationAsOneUnit)
{
    // No answer is scripted in this test, so the simulator replies from the CT-e that cte()
    // registered, and that reply is a 135.
    cte(1, 201, "A");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1});
    // Goes through the whole path of a selection: check, dialog callback, request, record, package
    // and reselection.
    cancelamento().cancelarCTeSelecionados(*s);
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("C"));
    EXPECT_FALSE(campo(1, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty());
    EXPECT_EQ(campo(1, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Frete lançado em duplicidade"));
    EXPECT_TRUE(campo(1, "XML_CANCELAMENTO").contains(QLatin1String("<cStat>135</cStat>")));
    EXPECT_FALSE(campo(1, "USUARIO_CANCELAMENTO").isEmpty());
    EXPECT_FALSE(campo(1, "DATA_CANCELAMENTO").isEmpty());
    const auto envios = registro().envios(Operacao::Cancelamento);
    // A fatal assertion, because the lines below read envios[0] and would run past the end of an
    // empty list.
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].chave, chaveDe(201));
    // The protocol sent is the authorisation protocol stored on the row by cte(), not the one the
    // cancellation produces.
    EXPECT_EQ(envios[0].protocolo, QStringLiteral("335260000000001"));
    EXPECT_EQ(envios[0].justificativa, QStringLiteral("Frete lançado em duplicidade"));
    // The event time must carry its offset and the T separator. In a text such as
    // 2026-12-16T11:00:00-03:00 the date takes positions 0 to 9, so the T is at position 10.
    EXPECT_TRUE(envios[0].dataHoraEvento.endsWith(QLatin1String("-03:00"))) << envios[0].dataHoraEvento.toStdString();
    EXPECT_EQ(envios[0].dataHoraEvento.mid(10, 1), QStringLiteral("T"));
    EXPECT_EQ(envios[0].sequenciaEvento, QStringLiteral("1"));
    const QStringList pacote = dbpackages::PKG_CTE::chamadasCancelamento(db());
    ASSERT_EQ(pacote.size(), 1);
    // The recorded call ends with the state handed to the package, so this shows that the package
    // was told C and not some state in between.
    EXPECT_TRUE(pacote[0].endsWith(QLatin1String(", C)")));
    // Progress is logged in black and the final result in green. A successful cancellation reports
    // only through the log, which is why no dialog text is expected below.
    EXPECT_EQ(linhas(Qt::black), (QStringList{QStringLiteral("Configurando Cancelamento..."), QStringLiteral("Carregando dados Cancelamento..."),
                                             QStringLiteral("Recebendo Retorno...")}));
    EXPECT_EQ(linhas(Qt::darkGreen), QStringList{QStringLiteral("Evento registrado e vinculado a CT-e")});
    EXPECT_EQ(reselecoes_, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// Answers other than 135, each on a CT-e of its own. The state moves to P before the request is
// sent, so a refusal is expected to leave P, not A, with the cancellation columns still empty.
TEST_P(CancelamentoCTeDb, TheOtherAnswers)
{
    struct Caso {
        const char* nome;
        const char* cStat;
        const char* situacao;
        bool erro;
    };
    // 101 counts as cancelled, just like 135. 219 leaves the CT-e in P and shows its text in red
    // without raising, while an unlisted code such as 999 does the same and also raises an Error
    // and opens a dialog.
    const std::vector<Caso> casos = {
        {"101", "101", "C", false},
        {"219 rolled back", "219", "P", false},
        {"another code", "999", "P", true},
    };
    int id = 0;
    for (const Caso& c : casos) {
        ++id;
        // Ids 1 to 3 with numbers 301 to 303: a new CT-e per case, because the previous one has
        // already left state A and could not be cancelled again.
        cte(id, 300 + id, "A");
        confirmado();
        // The red lines are compared as a complete list, so the previous case's answer must be
        // gone.
        log_.clear();
        // Overrides the simulator's own reply. The text contains the code, for example "Resposta
        // 219", so the log check below also proves that the authority's wording reaches the user.
        registro().responde(Operacao::Cancelamento, QLatin1String(c.cStat), QStringLiteral("Resposta %1").arg(QLatin1String(c.cStat)));
        ui::ScopedScriptedDialogs dialogs;
        bool erro = false;
        try {
            cancelamento().cancelarCTe(id);
        } catch (const Error& e) {
            erro = true;
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Ocorreu um erro durante o cancelamento da CTe."))) << c.nome;
        }
        EXPECT_EQ(erro, c.erro) << c.nome;
        EXPECT_EQ(campo(id, "SITUACAO"), QLatin1String(c.situacao)) << c.nome;
        if (QLatin1String(c.situacao) == QLatin1String("P")) {
            EXPECT_TRUE(campo(id, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty()) << c.nome;
            EXPECT_TRUE(campo(id, "JUSTIFICATIVA_CANCELAMENTO").isEmpty()) << c.nome;
            EXPECT_TRUE(campo(id, "DATA_CANCELAMENTO").isEmpty()) << c.nome;
            EXPECT_EQ(linhas(Qt::red), QStringList{QStringLiteral("Resposta %1").arg(QLatin1String(c.cStat))}) << c.nome;
        }
        if (c.erro)
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em "
                                                                  "vermelho no campo \"Progresso\" !")})
                << c.nome;
        else
            EXPECT_TRUE(dialogs.texts().isEmpty()) << c.nome;
    }
}

// The refusals are tested on the state, on a linked MDF-e and on a settled title. Each one must
// end before a request is sent, the package is called or the state moves to P.
TEST_P(CancelamentoCTeDb, RefusalsBeforeAnythingIsWritten)
{
    cte(1, 401, "D");
    cte(2, 402, "A");
    // Ties CT-e 2 to an MDF-e in state A. CT-e 4 gets the same link further down to an MDF-e in C,
    // so only the state of the MDF-e differs.
    exec("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO_MDFE) VALUES (1, 1, 9, 'A')");
    exec("INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, ID_CTE) VALUES (1, 2)");
    cte(3, 403, "A");
    // DATA_BAIXA is what makes this title settled. The title of CT-e 4 is inserted without it and
    // therefore counts as open.
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, DATA_BAIXA) VALUES (31, 1, 350, CURRENT_DATE)");
    exec("INSERT INTO KAVRO_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (1, 3, 31)");
    cte(4, 404, "A");
    exec("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO_MDFE) VALUES (2, 1, 10, 'C')");
    exec("INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, ID_CTE) VALUES (2, 4)");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR) VALUES (41, 1, 350)");
    exec("INSERT INTO KAVRO_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (2, 4, 41)");
    // The three possible inputs: a settled title gives true, while an open title and no title at
    // all both give false.
    EXPECT_TRUE(edoc::ctePossuiTituloRecebido(3));
    EXPECT_FALSE(edoc::ctePossuiTituloRecebido(4));
    EXPECT_FALSE(edoc::ctePossuiTituloRecebido(1));
    struct Caso {
        int id;
        const char* situacao;
        QString aviso;
    };
    // The MDF-e text takes its state description from the database package, cut to 100 characters,
    // so the expectation is built with the same call instead of a fixed word.
    const std::vector<Caso> casos = {
        {1, "D", QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!")},
        {2, "A", QStringLiteral("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"%1\"!")
                     .arg(db::convert::toString(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(QStringLiteral("A"))).left(100))},
        {3, "A", QStringLiteral("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a baixa do Titulo "
                                "se quiser continuar o Cancelamento!\"")},
    };
    for (const Caso& c : casos) {
        confirmado();
        ui::ScopedScriptedDialogs dialogs;
        // A refusal returns normally after its message. An exception here would fail the test,
        // unlike the selection checks, where the message comes with an Abort.
        cancelamento().cancelarCTe(c.id);
        EXPECT_EQ(dialogs.texts(), QStringList{c.aviso}) << c.id;
        EXPECT_EQ(campo(c.id, "SITUACAO"), QLatin1String(c.situacao)) << c.id;
    }
    // Checked after the loop, so it covers the three refusals together.
    EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
    EXPECT_TRUE(dbpackages::PKG_CTE::chamadasCancelamento(db()).isEmpty());
    // an MDF-e already cancelled and an open title do not hold the CT-e back
    confirmado();
    ui::ScopedScriptedDialogs dialogs;
    cancelamento().cancelarCTe(4);
    EXPECT_EQ(campo(4, "SITUACAO"), QStringLiteral("C"));
}

TEST_P(CancelamentoCTeDb, AnUnconfirmedDialogWritesNothingAndAnUnconfirmedCTeStaysInP)
{
    cte(1, 501, "A");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1});
    // The dialog comes back without the flag: the CT-e keeps its state A and the selection is not
    // refreshed.
    cancelamento(false).cancelarCTeSelecionados(*s);
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(reselecoes_, 0);
    // Clears the flag and calls the single cancellation directly. No dialog is shown on this path,
    // since the callback would have set the flag again, so the CT-e moves to P and the run stops
    // before the request.
    dados_ = {};
    cancelamento().cancelarCTe(1);
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("P"));
    EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
}

TEST_P(CancelamentoCTeDb, ACTeIssuedOutsideTheSystemGetsThePackageOnly)
{
    // The last argument picks category 2. The row is otherwise an ordinary CT-e in A, so the
    // category alone decides that nothing is sent.
    cte(1, 601, "A", 1, 2);
    confirmado();
    ui::ScopedScriptedDialogs dialogs;
    cancelamento().cancelarCTe(1);
    EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
    EXPECT_EQ(dbpackages::PKG_CTE::chamadasCancelamento(db()).size(), 1);
    // the package's work is committed: the stand-in's state and date are there on another look
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("C"));
    EXPECT_FALSE(campo(1, "DATA_CANCELAMENTO").isEmpty());
}

// Repeats the cancellation with the fault moved on from run to run, until a run completes without
// one. After each run the record must be either complete in C or have none of its cancellation
// columns filled.
TEST_P(CancelamentoCTeDb, UnderAFaultAtAnyStatementTheRecordIsWholeOrAbsent)
{
    const int semFalha = falhaEmCadaInstrucao(
        db(),
        [&](int n) {
            // A separate CT-e for each run, for example id 103 and number 1003 for run 3, because
            // what an earlier run committed would change the starting point of the next.
            cte(100 + n, 1000 + n, "A");
            confirmado();
        },
        [&](int n) { cancelamento().cancelarCTe(100 + n); },
        [&](int n, bool disparou) {
            const int id = 100 + n;
            const QString situacao = campo(id, "SITUACAO");
            const bool inteiro = situacao == QLatin1String("C");
            // A and P are both valid after a fault, depending on whether it struck before or after
            // the move to P was committed.
            EXPECT_TRUE(inteiro || situacao == QLatin1String("P") || situacao == QLatin1String("A")) << n << situacao.toStdString();
            // The four columns stand or fall with the state: in C each must be filled, and in A or
            // P each must be empty. A mixture would mean that the update had been split over more
            // than one unit of work.
            for (const char* coluna : {"NUMERO_PROTOCOLO_CANCELAMENTO", "XML_CANCELAMENTO", "JUSTIFICATIVA_CANCELAMENTO", "DATA_CANCELAMENTO"})
                EXPECT_EQ(campo(id, coluna).isEmpty(), !inteiro) << n << coluna;
            // An incomplete cancellation is acceptable only when the fault really fired. Without
            // this check, a component that did nothing would pass.
            if (!inteiro) {
                EXPECT_TRUE(disparou) << n;
            }
        });
    // A low run number would mean that the cancellation ended after a handful of statements and
    // the faults hardly tested anything.
    EXPECT_GT(semFalha, 5) << "the run without a fault was reached";
}

// --- The state statements

TEST_P(CancelamentoCTeDb, TheResultsApplied)
{
    // All six start in P with emission form 5, so that a change of state, and the return to form 1
    // on CT-e 5, can be seen.
    for (int id = 1; id <= 6; ++id)
        cte(id, 700 + id, "P", 5);
    exec("UPDATE KAVRO_FIS.CTE SET XML_CANCELAMENTO = '<guardado/>' WHERE ID_CTE = 4");
    // Fills both dates and the protocol whatever the state, so each case differs only in the id
    // and the state, and applying it has to pick the values that belong to that state.
    auto retorno = [](int id, const char* situacao) {
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = QLatin1String(situacao);
        r.protocolo = QStringLiteral("335260000000777");
        r.dataAutorizacao = QStringLiteral("15/12/2026 10:20:30");
        r.dataCancelamento = QStringLiteral("16/12/2026 11:00:00");
        return r;
    };
    edoc::aplicarSituacaoCTe(retorno(1, "A"), false);
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(campo(1, "NUMERO_PROTOCOLO"), QStringLiteral("335260000000777"));
    EXPECT_FALSE(campo(1, "DATA_AUTORIZACAO").isEmpty());

    // G is applied through the same package call as C. It shows up below as the first recorded
    // call, for CT-e 2, ending in G.
    edoc::aplicarSituacaoCTe(retorno(2, "G"), false);
    EXPECT_EQ(campo(2, "SITUACAO"), QStringLiteral("G"));

    auto cancelado = retorno(3, "C");
    cancelado.XML = QStringList{QStringLiteral("<procEventoCTe/>")};
    edoc::aplicarSituacaoCTe(cancelado, false);
    EXPECT_EQ(campo(3, "SITUACAO"), QStringLiteral("C"));
    EXPECT_EQ(campo(3, "XML_CANCELAMENTO"), QStringLiteral("<procEventoCTe/>"));
    // a reply without XML keeps the stored one
    edoc::aplicarSituacaoCTe(retorno(4, "C"), false);
    EXPECT_EQ(campo(4, "XML_CANCELAMENTO"), QStringLiteral("<guardado/>"));
    const QStringList pacote = dbpackages::PKG_CTE::chamadasCancelamento(db());
    // Three calls: CT-e 2 with G, then CT-e 3 and 4 with C. The authorisation of CT-e 1 made none.
    ASSERT_EQ(pacote.size(), 3);
    EXPECT_TRUE(pacote[0].startsWith(QLatin1String("CANCELAR_CTE(2,")) && pacote[0].endsWith(QLatin1String(", G)")));
    EXPECT_TRUE(pacote[1].startsWith(QLatin1String("CANCELAR_CTE(3,")) && pacote[1].endsWith(QLatin1String(", C)")));

    // A D is ignored while the flag is false and the CT-e stays in P. With the flag true the same
    // result is applied, and the emission form goes from 5 back to 1.
    edoc::aplicarSituacaoCTe(retorno(5, "D"), false);
    EXPECT_EQ(campo(5, "SITUACAO"), QStringLiteral("P"));
    edoc::aplicarSituacaoCTe(retorno(5, "D"), true);
    EXPECT_EQ(campo(5, "SITUACAO"), QStringLiteral("D"));
    EXPECT_EQ(campo(5, "FORMA_EMISSAO"), QStringLiteral("1"));
    // A state the function does not handle changes nothing, even with the flag that lets a D
    // through.
    edoc::aplicarSituacaoCTe(retorno(6, "X"), true);
    EXPECT_EQ(campo(6, "SITUACAO"), QStringLiteral("P"));

    // a failure names the statement
    auto ruim = retorno(6, "C");
    // The other results carry dates as day/month/year. This one cannot be read as a date, so the
    // failure comes up while the cancellation is being applied.
    ruim.dataCancelamento = QStringLiteral("amanhã");
    try {
        edoc::aplicarSituacaoCTe(ruim, false);
        ADD_FAILURE() << "an unreadable date was accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Problemas ao setar a CTe Cancelado\r")));
    }
    // The failed attempt leaves the state untouched.
    EXPECT_EQ(campo(6, "SITUACAO"), QStringLiteral("P"));
}

// --- The undo of invoicing

TEST_P(CancelamentoCTeDb, TheUndoOfInvoicing)
{
    // Permission is looked up in three steps: no employee row for the user, a row with the
    // permission at 0, and the same row at 1. Only the last one passes.
    try {
        edoc::verificaPermissaoFaturarCte();
        ADD_FAILURE() << "a user without an employee row may undo";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" "
                                              "sub-aba \"CTe\". Por Favor Verifique!"));
    }
    // The employee is matched by USERNAME, so the row takes the name of the current database user,
    // whatever account the tests run under.
    exec(QStringLiteral("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'Ana', '%1', 0)")
             .arg(valor(QStringLiteral("SELECT USER FROM DUAL")).toString()));
    EXPECT_THROW(edoc::verificaPermissaoFaturarCte(), Error);
    exec("UPDATE KAVRO_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 1");
    EXPECT_NO_THROW(edoc::verificaPermissaoFaturarCte());

    cte(1, 801, "D");
    // The chain from load list to trip: invoice 8101 is on load list 77 and belongs to order 8101,
    // and that order is on trip 81 through row 811.
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (81, 1, 701)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (811, 81, 1, 8101)");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR) VALUES (81, 1, 350)");
    exec("INSERT INTO KAVRO_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (81, 1, 81)");
    edoc::desfazerFaturamentoCTe(81, 1);
    // The undo removes the link between the CT-e and its title, which is how its effect is seen
    // here.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 1"), 0);
    // on a load list whose invoices have a trip, the load list's routine
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO)"
         " VALUES (8101, 8101, 1, 8101, 77)");
    // Load list 77 leads to trip 81 through its order. Load list 78 has no invoice at all, and the
    // answer for "no trip" is 0, not an error.
    EXPECT_EQ(edoc::viagemDoRomaneioCTe(77), 81.0);
    EXPECT_EQ(edoc::viagemDoRomaneioCTe(78), 0.0);
    // With the load list as third argument the package's other routine is called, as the second
    // entry in the list below shows.
    edoc::desfazerFaturamentoCTe(81, 1, 77);
    // a CT-e the package refuses raises
    EXPECT_THROW(edoc::desfazerFaturamentoCTe(81, 999), Error);
    // The refused call for CT-e 999 is in the list as well, so a call is recorded even when it
    // ends in an error.
    EXPECT_EQ(dbpackages::PKG_CTE::chamadasDesfaturamento(db()),
              (QStringList{QStringLiteral("DESFATURAR_CTE(81, 1)"), QStringLiteral("DESFATURAR_CTE_ROMANEIO(0, 1)"),
                           QStringLiteral("DESFATURAR_CTE(81, 999)")}));
}

// --- The XML export

TEST_P(CancelamentoCTeDb, TheXmlOfOneCTeIsWrittenByItsKeyAndAnExceptionReplyIsRefused)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ui::ScopedScriptedDialogs dialogs;
    // The caller supplies the reply check, so the export can refuse an error reply before it
    // writes anything. The log callback may be left out, as the second call does.
    edoc::exportarXmlCTe(chaveDe(1), pasta.path(), cteProcessado(chaveDe(1)), [](const QString& r) { edoc::validaException(r, QStringLiteral("|")); },
                         [this](const QString& t, const QColor& c) { log_.push_back({t, c}); });
    QFile f(pasta.path() + QStringLiteral("/") + chaveDe(1) + QStringLiteral(".xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), cteProcessado(chaveDe(1)));
    EXPECT_EQ(linhas(Qt::black), QStringList{QStringLiteral("Recuperando XML")});
    // An EXCEPTION reply must show a message, raise an Error and leave no file behind; otherwise
    // the error text would end up on disk under the name of a valid key.
    EXPECT_THROW(edoc::exportarXmlCTe(chaveDe(2), pasta.path(), QStringLiteral("EXCEPTION|42|Falha no serviço"),
                                      [](const QString& r) { edoc::validaException(r, QStringLiteral("|")); }),
                 Error);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("Problemas ao exportar XML!\r")));
    EXPECT_FALSE(QFile::exists(pasta.path() + QStringLiteral("/") + chaveDe(2) + QStringLiteral(".xml")));
}

TEST_P(CancelamentoCTeDb, ExportaXmlOnTheCTeTabWritesEachAuthorisedOrCancelledCTe)
{
    cte(1, 961, "A");
    cte(2, 962, "C");
    // The content is not compared in this test, so a minimal XML is enough for both rows. What
    // counts is that the A and the C are each written under their own key.
    exec(QStringLiteral("UPDATE KAVRO_FIS.CTE SET ARQUIVO_CTE = '<cteProc>%1</cteProc>' WHERE ID_CTE IN (1, 2)").arg(QStringLiteral("x")));
    // List 15 holds the ids that gerenciarCTe opens. It must be filled before the call, just as
    // list 14 is for gerenciarViagem.
    core::insereClausulaIn(15, 1.0);
    core::insereClausulaIn(15, 2.0);
    QTemporaryDir pasta;
    ui::ScopedScriptedDialogs dialogs;
    // The handler runs while gerenciarCTe waits on its form, so the marking and the click have to
    // happen in here. After gerenciarCTe returns, only the files are left to check.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        for (f.Q_Cte->first(); !f.Q_Cte->eof(); f.Q_Cte->next()) {
            f.Q_Cte->edit();
            f.Q_Cte->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            f.Q_Cte->post();
        }
        // Both answers are queued before the click, because the click runs the export to its end
        // and would otherwise find no answer to the question or the folder choice.
        dialogs.answer(ui::Button::Yes);
        dialogs.answerFile(pasta.path());
        f.btnExportaXML->click();
        return 0;
    });
    gerenciadorNativo(1)->gerenciarCTe();
    for (int numero : {961, 962})
        EXPECT_TRUE(QFile::exists(pasta.path() + QStringLiteral("/") + chaveDe(numero) + QStringLiteral(".xml"))) << numero;
}

// --- The manager on CT-e and trips

TEST_P(CancelamentoCTeDb, TheTripManagerWithoutRowsDoesNotOpen)
{
    ui::ScopedScriptedDialogs dialogs;
    bool mostrado = false;
    // This handler should never run. If the form did open, it would close it at once and leave the
    // flag set for the checks below.
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog&) {
        mostrado = true;
        return 0;
    });
    // 9999 matches no row, so the list is filled but its result is empty.
    core::insereClausulaIn(14, 9999.0);
    gerenciadorNativo(1)->gerenciarViagem();
    EXPECT_FALSE(mostrado);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Nenhum documento eletrônico a ser gerenciado")});
    core::insereClausulaIn(15, 9999.0);
    gerenciadorNativo(1)->gerenciarCTe();
    EXPECT_FALSE(mostrado);
    // The messages accumulate in the same script, so the second manager's text is the last one. It
    // differs from the trip text by "(Próprio)".
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
}

TEST_P(CancelamentoCTeDb, TheCTeListMarksPOrDOfAnAutomaticCategoryAndCancelaCancelsTheMarked)
{
    // Category 3 is marked as manual. CT-e 2 uses it, so it is in P but must not be marked when
    // the list opens.
    exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_MANUAL) VALUES (3, 'Digitado', 1)");
    cte(1, 901, "D");
    cte(2, 902, "P", 1, 3);
    cte(3, 903, "A");
    cte(4, 904, "A");
    cte(5, 905, "D");
    // Takes CT-e 5 out of the list. Its id is still put into list 15 below, so its absence can
    // only come from the FECHADO filter.
    exec("UPDATE KAVRO_FIS.CTE SET FECHADO = 0 WHERE ID_CTE = 5");
    for (int id = 1; id <= 5; ++id)
        core::insereClausulaIn(15, double(id));
    ui::ScopedScriptedDialogs dialogs;
    QVariantList marcas;
    QStringList avisos;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        f.spdCTe = edoc::criarSpdCTe(1);
        db::Query& lista = *f.Q_Cte;
        for (lista.first(); !lista.eof(); lista.next())
            marcas << lista.fieldByName(QStringLiteral("SEL")).asInteger();
        // Locates a row by id and edits its SEL, as a click on the grid's check box would. The
        // cursor stays on that row.
        const auto marca = [&](int id, int sel) {
            lista.locate(QStringLiteral("ID_CTE"), id);
            lista.edit();
            lista.fieldByName(QStringLiteral("SEL")).setAsInteger(sel);
            lista.post();
        };
        marca(4, 1);
        f.btnCancela->click();   // 901 in D is marked too
        // A copy taken between the two clicks, so that only the refusal of the first one is
        // compared later.
        avisos = dialogs.texts();
        marca(1, 0);
        // Marked again so that the second click does not depend on what the refused one left in
        // SEL.
        marca(4, 1);
        // Both the question and the cancellation dialog are answered in advance, because the click
        // does not return until the cancellation is finished.
        dialogs.answer(ui::Button::Yes);
        dialogs.answerDialog<edoc::TF_eDocNFeCancelamento>([](edoc::TF_eDocNFeCancelamento& c) {
            c.MemoJustificativaCancelamento->setPlainText(QStringLiteral("Frete lançado em duplicidade"));
            c.B_Sair->click();
            return 0;
        });
        f.btnCancela->click();
        return 0;
    });
    gerenciadorNativo(1)->gerenciarCTe();
    // In order: 901 is in D with an automatic category and is marked; 902 is in P but manual; 903
    // and 904 are already in A. 905 is missing because it is not closed.
    EXPECT_EQ(marcas, (QVariantList{1, 0, 0, 0})) << "four closed CT-e, only the D of an automatic category marked";
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) 901 pois somente é permitido o cancelamento de "
                                                 "CTe Autorizadas! ")});
    EXPECT_EQ(campo(4, "SITUACAO"), QStringLiteral("C"));
    EXPECT_EQ(campo(4, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Frete lançado em duplicidade"));
    // CT-e 3 was just as cancellable but never marked, so its unchanged state shows that the
    // button follows the marks.
    EXPECT_EQ(campo(3, "SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("D"));
}

TEST_P(CancelamentoCTeDb, TheTripListTakesBothBranchesOfTheTripsIssuerAndTheUndoAsksForThePermission)
{
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '11222333000181' WHERE ID_ENTIDADE = 701");
    // A second issuer with a different CPF_CNPJ, given to CT-e 3, to prove that the trip list
    // filters by issuer.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (702, 'Outra transportadora', '99888777000166')");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (81, 1, 701)");
    // Row 811 has no ID_CTE. CT-e 1 is tied to it from the other side, through its own
    // ID_CTE_VIAGEM_PEDIDO, while rows 812 and 813 name their CT-e directly.
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_PEDIDO) VALUES (811, 81, 8101)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (812, 81, 2, 8102)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (813, 81, 3, 8103)");
    cte(1, 951, "D");
    exec("UPDATE KAVRO_FIS.CTE SET ID_CTE_VIAGEM_PEDIDO = 811 WHERE ID_CTE = 1");
    cte(2, 952, "D");
    cte(3, 953, "D");
    exec("UPDATE KAVRO_FIS.CTE SET EMITENTE_ID_ENTIDADE = 702 WHERE ID_CTE = 3");
    core::insereClausulaIn(14, 81.0);
    ui::ScopedScriptedDialogs dialogs;
    QVariantList ids;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        for (f.Q_Viagem->first(); !f.Q_Viagem->eof(); f.Q_Viagem->next())
            ids << f.Q_Viagem->fieldByName(QStringLiteral("ID_CTE")).asInteger();
        EXPECT_EQ(f.Q_Viagem->fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger(), 81);
        // The pointer is tested first, so a missing button fails the expectation instead of
        // crashing on text().
        EXPECT_TRUE(f.btnDesfazerFaturamentoCTe && f.btnDesfazerFaturamentoCTe->text() == QStringLiteral("Desfazer Manifestação"));
        f.btnDesfazerFaturamentoCTe->click();
        return 0;
    });
    gerenciadorNativo(1)->gerenciarViagem();
    // CT-e 1 comes in by its link to row 811 and CT-e 2 by the ID_CTE of row 812. CT-e 3 is on the
    // trip too, but its issuer is 702, not the trip's 701.
    EXPECT_EQ(ids, (QVariantList{1, 2}));
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("não tem Permissão para Manifestar um CTe"))) << dialogs.texts().join('|').toStdString();
    // No employee row exists for the user, so the click must end at the permission check, before
    // the package is called.
    EXPECT_TRUE(dbpackages::PKG_CTE::chamadasDesfaturamento(db()).isEmpty());
}

TEST_P(CancelamentoCTeDb, DesfazerManifestacaoStopsAtTheFirstFailingCTeAndKeepsTheEarlierUndone)
{
    // The permission is granted here, so the walk over the CT-e starts and can fail further on.
    exec(QStringLiteral("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'Ana', '%1', 1)")
             .arg(valor(QStringLiteral("SELECT USER FROM DUAL")).toString()));
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '11222333000181' WHERE ID_ENTIDADE = 701");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (91, 1, 701)");
    // Three identical CT-e, each with a trip row and a title link. The link serves as the marker:
    // it disappears when the CT-e is undone.
    for (int id = 1; id <= 3; ++id) {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE) VALUES (%1, 91, %2)")
                 .arg(910 + id)
                 .arg(id));
        cte(id, 970 + id, "D");
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_TITULO_RECEBER (ID_CTE_TITULO_RECEBER, ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (%1, %1, %1)")
                 .arg(id));
    }
    core::insereClausulaIn(14, 91.0);
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        // the second CT-e is gone from the database when the package is asked for it
        exec("DELETE FROM KAVRO_FIS.CTE WHERE ID_CTE = 2");
        dialogs.answer(ui::Button::Yes);
        f.btnDesfazerFaturamentoCTe->click();
        return 0;
    });
    gerenciadorNativo(1)->gerenciarViagem();
    // CT-e 2 is asked for and fails, and CT-e 3 is never asked for.
    EXPECT_EQ(dbpackages::PKG_CTE::chamadasDesfaturamento(db()),
              (QStringList{QStringLiteral("DESFATURAR_CTE(91, 1)"), QStringLiteral("DESFATURAR_CTE(91, 2)")}));
    // The undo of CT-e 1 survives the later failure, so the CT-e are not undone as a single unit.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 1"), 0) << "the first stays undone";
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 3"), 1) << "the walk stopped";
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("Processamento Concluído!")));
}

TEST_P(CancelamentoCTeDb, ALoadListWithCTeMakesItsTripTheTripListAndTheTripTabSetsUpForIt)
{
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '11222333000181' WHERE ID_ENTIDADE = 701");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (71, 1, 701)");
    // trip 71 carries orders 7101 (on load list 500) and 7102 (on load list 600)
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (711, 71, 1, 7101)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (712, 71, 2, 7102)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (7101, 7101, 500)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (7102, 7102, 600)");
    // Order 7103 has an invoice on load list 700 but no trip row, which makes 700 the load list
    // without CT-e.
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (7103, 7103, 700)");
    cte(1, 961, "D");
    cte(2, 962, "A");
    edoc::TF_eDoc_Nativo& f = form();
    const int abaViagem = f.PageControl1->indexOf(f.TabSheetViagem);
    // Hidden first, so that its becoming visible can only come from verificarViagemRomaneio.
    f.PageControl1->setTabVisible(abaViagem, false);

    f.verificarViagemRomaneio(700);
    EXPECT_EQ(f.v_id_viagem_romaneio, 0) << "a load list without CT-e leaves the trip as it was";
    EXPECT_FALSE(f.PageControl1->isTabVisible(abaViagem));

    // Load list 500 leads to trip 71 through order 7101. The trip also carries CT-e 2, but that
    // one belongs to load list 600 and must stay out of the list.
    f.verificarViagemRomaneio(500);
    EXPECT_EQ(f.v_id_viagem_romaneio, 71);
    EXPECT_EQ(f.v_sequencial_romaneio_viagem, 500);
    EXPECT_TRUE(f.PageControl1->isTabVisible(abaViagem));
    ASSERT_EQ(f.Q_Viagem->recordCount(), 1) << "only the CT-e of the load list's orders";
    EXPECT_EQ(f.Q_Viagem->fieldByName(QStringLiteral("ID_CTE")).asInteger(), 1);

    // the scroll handler: the same load list does nothing, another one switches the trip list
    db::Query linha(db());
    linha.sql() << "SELECT 600 AS SEQUENCIAL_ROMANEIO FROM DUAL";
    linha.open();
    // The remembered load list equals the row's 600, so the handler returns early and the trip
    // list stays on 500. With 500 remembered, the same row counts as a change.
    f.v_sequencial_romaneio_selecionado = 600;
    f.Q_RomaneioAfterScroll(linha);
    EXPECT_EQ(f.v_sequencial_romaneio_viagem, 500);
    f.v_sequencial_romaneio_selecionado = 500;
    f.Q_RomaneioAfterScroll(linha);
    EXPECT_EQ(f.v_sequencial_romaneio_selecionado, 600);
    EXPECT_EQ(f.v_sequencial_romaneio_viagem, 600);
    EXPECT_EQ(f.Q_Viagem->fieldByName(QStringLiteral("ID_CTE")).asInteger(), 2);

    // the trip tab's set-up reopens the list for its load list
    exec("UPDATE KAVRO_FIS.CTE SET SITUACAO = 'C' WHERE ID_CTE = 2");
    // Each control starts in the opposite of its expected state, so the checks cannot pass on
    // values left from before.
    for (QWidget* b : {static_cast<QWidget*>(f.btnComprovante), static_cast<QWidget*>(f.btnEncerra)})
        b->setVisible(true);
    f.btnPreview->setVisible(false);
    f.LblDanfeDacte->setText(QStringLiteral("DAMDFE"));
    f.PageControl1->setCurrentWidget(f.TabSheetViagem);
    f.configurarAbaAtiva();
    EXPECT_EQ(f.Q_Viagem->fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("C")) << "read again";
    EXPECT_EQ(f.LblDanfeDacte->text(), QStringLiteral("DACTE"));
    EXPECT_EQ(f.LblDanfeDacte->x(), 273);
    // isVisibleTo(&f) asks whether the button would show if the form did. isVisible() would be
    // false for each of them while the form itself is not on screen.
    EXPECT_FALSE(f.btnComprovante->isVisibleTo(&f));
    EXPECT_FALSE(f.btnEncerra->isVisibleTo(&f));
    EXPECT_FALSE(f.btnTermoCompromisso->isVisibleTo(&f));
    EXPECT_TRUE(f.btnPreview->isVisibleTo(&f));
    EXPECT_TRUE(f.btnInutiliza->isVisibleTo(&f));
    EXPECT_EQ(f.btnPreview->x(), 273);
    // The print button follows the preview button with a gap of 5. With a preview 75 wide it would
    // start at 273 + 75 + 5 = 353.
    EXPECT_EQ(f.btnImprime->x(), 273 + f.btnPreview->width() + 5);

    // a trip list with no rows sets nothing up
    exec("DELETE FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO WHERE ID_CTE_VIAGEM_PEDIDO = 712");
    f.LblDanfeDacte->setText(QStringLiteral("DAMDFE"));
    f.configurarAbaAtiva();
    EXPECT_TRUE(f.Q_Viagem->isEmpty());
    // The label keeps the text set just above, so the set-up stops after finding the list empty
    // and does not touch the controls.
    EXPECT_EQ(f.LblDanfeDacte->text(), QStringLiteral("DAMDFE"));
}

// Tests written with TEST_P run only for a suite that has been instantiated with parameters, so
// this line has to stay with the fixture's name.
KAVRO_DB_TEST_SUITE(CancelamentoCTeDb);

} // namespace
} // namespace kavro::test
