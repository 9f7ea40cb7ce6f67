// The CT-e workflow over a scripted road: what is committed before the road is asked, what of its
// answer is applied, and what the user is told when the road fails before or after its reply; for the
// send one per request, the batch, the resolve and the cancellation.
#include "EdocTestSupport.h"
#include "LogEdocTeste.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "edoc/motor/fluxos/FluxoNFe.h"

#include <gtest/gtest.h>

#include <map>

namespace kavro::test {
namespace {

// What the scripted road does at one step for one CT-e.
enum class PassoRoteiro { Responde, SemResposta, Falha, Paralisada, Aborta };

// Builds the road's answer for one CT-e. The code stays 100 whatever the status, so rows that
// differ in status do not differ in code.
core::TRetornoManager retornoCTeRoteiro(double id, const char* situacao, const char* descricao = "")
{
    core::TRetornoManager r;
    r.id_documento = id;
    r.situacao = QLatin1String(situacao);
    r.descricaoRetorno = QString::fromUtf8(descricao);
    r.codigoRetorno = QStringLiteral("100");
    return r;
}

// Turns a scripted step into its exception: Paralisada and Aborta have types of their own, and any
// other value gives an Error reading "falha em" plus the step, which the tables compare with.
// Callers rule out Responde first, and the send also SemResposta, since either would be thrown
// here as a plain failure.
[[noreturn]] void falhaRoteiro(PassoRoteiro passo, const char* onde)
{
    if (passo == PassoRoteiro::Paralisada)
        throw edoc::AutoridadeParalisada();
    if (passo == PassoRoteiro::Aborta)
        throw Abort();
    throw Error(QStringLiteral("falha em ") + QLatin1String(onde));
}

// A road that answers by script and records what it was asked and what it applied.
class RotaCTeRoteiro : public edoc::IRotaCTe {
public:
    PassoRoteiro consulta = PassoRoteiro::Responde;
    // Shared by the resolve and the batch request; the one-per-request send goes by pedidoPorCTe
    // instead.
    PassoRoteiro pedido = PassoRoteiro::Responde;
    PassoRoteiro leitura = PassoRoteiro::Responde;
    const char* situacaoConsulta = "P";
    std::map<int, const char*> situacaoPorCTe;   // the authority's answer to a send, by id
    std::map<int, PassoRoteiro> pedidoPorCTe;
    // Noted on entry, before the scripted failure, so a request that fails is listed too.
    QStringList pedidos;
    QStringList aplicados;   // "id:situacao:aplicaDigitacao"

    core::TRetornoManager consultarCTe(const QString&, double id) override
    {
        pedidos << QStringLiteral("consulta");
        if (consulta != PassoRoteiro::Responde)
            falhaRoteiro(consulta, "consulta");
        return retornoCTeRoteiro(id, situacaoConsulta);
    }
    // An empty optional stands for a request that went out and got no reply, which the flow must
    // treat apart from a failure: it applies nothing for that CT-e and carries on.
    std::optional<core::TRetornoManager> pedirEnvioCTe(const edoc::TCTe& cte, const QString&) override
    {
        pedidos << QStringLiteral("envio ") + QString::number(cte.id_cte);
        const auto p = pedidoPorCTe.count(cte.id_cte) ? pedidoPorCTe.at(cte.id_cte) : PassoRoteiro::Responde;
        if (p == PassoRoteiro::SemResposta)
            return std::nullopt;
        if (p != PassoRoteiro::Responde)
            falhaRoteiro(p, "envio");
        return retornoCTeRoteiro(cte.id_cte, situacaoPorCTe.count(cte.id_cte) ? situacaoPorCTe.at(cte.id_cte) : "A", "Autorizado");
    }
    // Hands back the answer it was given, so what is applied comes from pedirEnvioCTe; a failure
    // here falls after the reply and must not stop the run.
    core::TRetornoManager retornoEnvioCTe(const edoc::TCTe&, const QString&, const core::TRetornoManager& lido) override
    {
        if (leitura != PassoRoteiro::Responde)
            falhaRoteiro(leitura, "leitura");
        return lido;
    }
    // Ignores the previous answer and resolves to A, so the resolved row shows A where the consult
    // had said P.
    core::TRetornoManager pedirResolucaoCTe(double id, const QString&, const core::TRetornoManager&) override
    {
        pedidos << QStringLiteral("resolve");
        if (pedido != PassoRoteiro::Responde)
            falhaRoteiro(pedido, "resolve");
        return retornoCTeRoteiro(id, "A", "Autorizado o uso do CT-e");
    }
    void completarXmlCTe(double, const core::TRetornoManager&) override {}
    // Records the call and writes nothing to the table. SITUACAO therefore still shows P after an
    // applied A, which lets the tests see the P set before the request.
    void aplicarSituacaoCTe(const core::TRetornoManager& r, bool aplicaDigitacao) override
    {
        aplicados << QStringLiteral("%1:%2:%3").arg(r.id_documento).arg(r.situacao).arg(aplicaDigitacao ? 1 : 0);
    }

    // The batch: one line per CT-e of the request (by its key), its answer by id; an extra line of a
    // key no CT-e was written for; a line that fails to be read.
    std::map<int, const char*> situacaoLinha;
    // Id whose line cannot be read; 0 matches no CT-e here, as the ids start at 1.
    int linhaIlegivel = 0;
    bool linhaEstranha = false;
    // The whole request is one entry, such as "lote 1,2,3", so the test also sees that the batch
    // goes out once. Each line carries the access key of its CT-e, by which the flow has to pair
    // the two.
    std::vector<core::TRetornoManager> pedirEnvioLoteCTe(const std::vector<edoc::TCTe>& lote) override
    {
        QStringList ids;
        for (const edoc::TCTe& cte : lote)
            ids << QString::number(cte.id_cte);
        pedidos << QStringLiteral("lote ") + ids.join(QLatin1Char(','));
        if (pedido != PassoRoteiro::Responde)
            falhaRoteiro(pedido, "lote");
        std::vector<core::TRetornoManager> linhas;
        for (const edoc::TCTe& cte : lote) {
            core::TRetornoManager l;
            l.chaveAcesso = cte.chave_acesso;
            l.retorno_completo = QString::number(cte.id_cte);
            linhas.push_back(l);
        }
        if (linhaEstranha) {
            core::TRetornoManager l;
            // SetUp gives the CT-e the keys of 101 to 103, so the key of 999 matches none.
            l.chaveAcesso = chaveCTeTeste(999);
            linhas.push_back(l);
        }
        return linhas;
    }
    // Answers for the CT-e it is handed, not for the line, so a stranger line paired with one
    // would add an extra entry to aplicados.
    core::TRetornoManager retornoLoteCTe(const edoc::TCTe& cte, const core::TRetornoManager&) override
    {
        if (cte.id_cte == linhaIlegivel)
            throw Error(QStringLiteral("falha na linha"));
        return retornoCTeRoteiro(cte.id_cte, situacaoLinha.count(cte.id_cte) ? situacaoLinha.at(cte.id_cte) : "A");
    }

    // The cancellation: the answer's code, a failure at the request or after the answer.
    const char* codigoCancelamento = "135";
    // Empty in the rows but one, where 219 comes with code 220 and must win over it.
    const char* situacaoEvento = "";
    PassoRoteiro cancelamento = PassoRoteiro::Responde;
    PassoRoteiro complemento = PassoRoteiro::Responde;
    // Writes nothing; its entry ahead of "cancela" in pedidos shows that the database step comes
    // before the request.
    void cancelarCTeNoBanco(double id, const QString&, edoc::DadosCancelamentoNFe&) override
    {
        pedidos << QStringLiteral("banco ") + QString::number(id);
    }
    edoc::RespostaCancelamentoCTe pedirCancelamentoCTe(const edoc::PedidoCancelamentoCTe& p) override
    {
        pedidos << QStringLiteral("cancela ") + QString::number(p.id_cte);
        if (cancelamento != PassoRoteiro::Responde)
            falhaRoteiro(cancelamento, "cancela");
        edoc::RespostaCancelamentoCTe r;
        r.codigo = QLatin1String(codigoCancelamento);
        r.protocolo = QStringLiteral("323260000000999");
        // Code 101 also gets the rejection text, so its row shows that the flow judges by code and
        // not by message.
        r.mensagem = QLatin1String(codigoCancelamento) == QLatin1String("135") ? QStringLiteral("Evento registrado")
                                                                               : QStringLiteral("Rejeicao: prazo de cancelamento superado");
        r.situacao = QLatin1String(situacaoEvento);
        r.descricaoSituacao = QStringLiteral("Duplicidade de evento");
        r.dataCancelamento = QStringLiteral("11/12/2026 10:15:00");
        return r;
    }
    // The event XML arrives in this second step. A failure here comes after a 135 was answered,
    // and the row expects P with no protocol kept.
    void completarCancelamentoCTe(const edoc::PedidoCancelamentoCTe&, edoc::RespostaCancelamentoCTe& r) override
    {
        if (complemento != PassoRoteiro::Responde)
            falhaRoteiro(complemento, "complemento");
        r.xml = QStringList{QStringLiteral("<procEventoCTe/>")};
    }
};

// Plants three CT-e, selects them, and wires a flow whose callbacks write back into the fixture.
// The send and the batch run over selecao_; the resolve and the cancellation name CT-e 1 directly.
// The members carry over between table rows, so each loop sets the ones it reads before its run.
class FluxoCTeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // Number and key both derive from 100 + id: CT-e 2 has number 102 and the key of 102.
        for (int id : {1, 2, 3}) {
            db::Query q(db());
            q.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO,"
                       " CHAVE_ACESSO, FECHADO, TIPO_CTE) VALUES (:id, 1, 'CTe', '1', :numero, 'D', 1, :chave, 1, 0)";
            q.paramByName("id").setAsInteger(id);
            q.paramByName("numero").setAsInteger(100 + id);
            q.paramByName("chave").setAsString(chaveCTeTeste(100 + id));
            q.execSql();
        }
        // Neither call takes a connection, so the selection is kept outside this fixture; clearing
        // first keeps ids left by an earlier test out of it.
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc({1, 2, 3});
        // Opened once per test. The rows reset SITUACAO underneath it and pass it on without
        // reopening or rewinding.
        selecao_ = std::make_unique<db::Query>(db());
        selecao_->sql() << edoc::sqlCTeSelecionado();
        selecao_->open();
    }
    using CoreDbTest::exec;

    // The road is passed by reference so the test can read its records after the run. A fresh flow
    // is made for each call, and its callbacks capture the fixture, which outlives it.
    edoc::FluxoCTe fluxo(RotaCTeRoteiro& rota)
    {
        edoc::PassosFluxoCTe p;
        p.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        // Two fixed lines are enough here, as the scripted road does not look at them.
        p.gerarTX2 = [](edoc::TCTe& cte) { cte.CTe = QStringList{QStringLiteral("incluirCTe"), QStringLiteral("salvarCTe")}; };
        // Refuses the CT-e whose id equals recusado_; 0 refuses none.
        p.validarDados = [this](const QString&, double id) { return int(id) != recusado_; };
        // Counts calls, not CT-e: a run over three that completes is expected to give 1.
        p.email = [this](db::Query&) { ++emails_; };
        return edoc::FluxoCTe(rota, std::move(p));
    }
    // One letter per CT-e in id order, so PPD means that the third was not touched. Asking id by
    // id fixes the order without relying on the database.
    QString situacoes()
    {
        QString s;
        for (int id : {1, 2, 3}) {
            db::Query q(db());
            q.sql() << "SELECT SITUACAO FROM KAVRO_FIS.CTE WHERE ID_CTE = :id";
            q.paramByName("id").setAsInteger(id);
            q.open();
            s += q.field(0).asString();
        }
        return s;
    }
    // Both colour and text must match, so the same words in another colour do not count.
    bool logTemVermelho(const QString& texto) const
    {
        for (const auto& l : log_)
            if (l.cor == QColor(Qt::red) && l.texto.contains(texto))
                return true;
        return false;
    }

    std::unique_ptr<db::Query> selecao_;
    std::vector<LinhaLogEdoc> log_;
    int recusado_ = 0;
    int emails_ = 0;
};

// The send: each CT-e in P before its request; only an answer is applied (never with D allowed); a
// failure before the reply ends the run with the CT-e at hand in P and the later ones untouched.
TEST_P(FluxoCTeDb, TheSendCommitsPBeforeAskingAndAppliesOnlyTheAnswer)
{
    struct Caso {
        const char* nome;
        std::map<int, PassoRoteiro> pedido;
        PassoRoteiro leitura;
        int recusado;
        const char* erro;             // the message raised, none when the run completes
        const char* situacoes;        // KAVRO_FIS.CTE after the run (the road's apply is recorded, not written)
        QStringList pedidos;
        QStringList aplicados;
        int emails;
    };
    // In the third row CT-e 1 is applied, 2 fails in P and 3 is never asked, hence PPD, and no
    // mail goes out. With the read failing, the three requests still go out, nothing is applied
    // and the mail step still runs once.
    const Caso casos[] = {
        {"every CT-e answered", {}, PassoRoteiro::Responde, 0, nullptr, "PPP", {"envio 1", "envio 2", "envio 3"}, {"1:A:0", "2:A:0", "3:A:0"}, 1},
        {"no answer leaves it to the resolve", {{2, PassoRoteiro::SemResposta}}, PassoRoteiro::Responde, 0, nullptr, "PPP",
         {"envio 1", "envio 2", "envio 3"}, {"1:A:0", "3:A:0"}, 1},
        {"a failure before the reply ends the run", {{2, PassoRoteiro::Falha}}, PassoRoteiro::Responde, 0, "falha em envio", "PPD",
         {"envio 1", "envio 2"}, {"1:A:0"}, 0},
        {"a failure after the reply stays with its CT-e", {}, PassoRoteiro::Falha, 0, nullptr, "PPP", {"envio 1", "envio 2", "envio 3"}, {}, 1},
        {"a failing pre-send check skips the CT-e unsent", {}, PassoRoteiro::Responde, 2, nullptr, "PDP", {"envio 1", "envio 3"},
         {"1:A:0", "3:A:0"}, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The previous row left CT-e in P; without the reset, a D expected for an untouched or
        // refused CT-e would not hold.
        exec("UPDATE KAVRO_FIS.CTE SET SITUACAO = 'D'");
        RotaCTeRoteiro rota;
        rota.pedidoPorCTe = caso.pedido;
        rota.leitura = caso.leitura;
        recusado_ = caso.recusado;
        emails_ = 0;
        log_.clear();
        try {
            fluxo(rota).enviarUmPorVez(*selecao_, {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")});
            // Reached only when nothing was thrown, so a row that names an error fails here.
            EXPECT_EQ(caso.erro, nullptr) << "the run should have stopped";
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QLatin1String(caso.erro));
        }
        EXPECT_EQ(situacoes(), QLatin1String(caso.situacoes));
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(rota.aplicados, caso.aplicados);
        EXPECT_EQ(emails_, caso.emails);
        if (caso.leitura == PassoRoteiro::Falha) {
            EXPECT_TRUE(logTemVermelho(QStringLiteral("falha em leitura")));
        }
    }
}

// The resolve: the road is asked only while the consult leaves the CT-e open; only an answer is
// applied, with D allowed; a failure is told in red, the stopped authority in silence, an abort raised.
TEST_P(FluxoCTeDb, TheResolveAppliesOnlyAnAnswerAndTellsTheFailure)
{
    struct Caso {
        const char* nome;
        PassoRoteiro consulta;
        const char* situacaoConsulta;
        PassoRoteiro pedido;
        QStringList pedidos;
        QStringList aplicados;
        const char* vermelho;   // the red line, none when there is none
        const char* situacaoDevolvida;
        bool abortado;
    };
    // The returned status comes from the last step that answered: A from the resolve, P from the
    // consult when the resolve fails, and empty when the consult itself fails. A consult that says
    // A or D is applied at once, without a resolve.
    const Caso casos[] = {
        {"open and resolved", PassoRoteiro::Responde, "P", PassoRoteiro::Responde, {"consulta", "resolve"}, {"1:A:1"}, nullptr, "A", false},
        {"already resolved at the authority", PassoRoteiro::Responde, "D", PassoRoteiro::Responde, {"consulta"}, {"1:D:1"}, nullptr, "D", false},
        {"authorised at the consult", PassoRoteiro::Responde, "A", PassoRoteiro::Responde, {"consulta"}, {"1:A:1"}, nullptr, "A", false},
        {"the resolve refused", PassoRoteiro::Responde, "P", PassoRoteiro::Falha, {"consulta", "resolve"}, {}, "falha em resolve", "P", false},
        {"the authority stopped", PassoRoteiro::Responde, "P", PassoRoteiro::Paralisada, {"consulta", "resolve"}, {}, nullptr, "P", false},
        {"the consult failed", PassoRoteiro::Falha, "P", PassoRoteiro::Responde, {"consulta"}, {}, "falha em consulta", "", false},
        {"an abort goes up", PassoRoteiro::Responde, "P", PassoRoteiro::Aborta, {"consulta", "resolve"}, {}, nullptr, "", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RotaCTeRoteiro rota;
        rota.consulta = caso.consulta;
        rota.situacaoConsulta = caso.situacaoConsulta;
        rota.pedido = caso.pedido;
        log_.clear();
        core::TRetornoManager r;
        bool abortado = false;
        try {
            r = fluxo(rota).resolver(1, chaveCTeTeste(101));
        } catch (const Abort&) {
            abortado = true;
        }
        EXPECT_EQ(abortado, caso.abortado);
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(rota.aplicados, caso.aplicados);
        if (!abortado) {
            EXPECT_EQ(r.situacao, QLatin1String(caso.situacaoDevolvida));
        }
        bool algumVermelho = false;
        for (const auto& l : log_)
            algumVermelho = algumVermelho || l.cor == QColor(Qt::red);
        // Silence is required where nothing was applied and no red is expected: the stopped
        // authority and the abort. Where an answer was applied, red lines are not checked.
        if (caso.vermelho) {
            EXPECT_TRUE(logTemVermelho(QLatin1String(caso.vermelho)));
        } else if (caso.aplicados.isEmpty()) {
            EXPECT_FALSE(algumVermelho);
        }
        // The scripted consult gives an empty description, so this text comes from the flow.
        if (QLatin1String(caso.situacaoConsulta) == QLatin1String("D")) {
            EXPECT_EQ(r.descricaoRetorno, QStringLiteral("CTe Resolvido, faça as correções e transmita novamente"));
        }
    }
}

// The batch: every valid CT-e in P before the one request; each line applied to the CT-e of its key
// (never with D allowed), a refused line left to the road, a failing line told in red while the others
// are applied; a failure of the request leaves them all in P with nothing applied.
TEST_P(FluxoCTeDb, TheBatchCommitsPBeforeAskingAndAppliesEachLineToItsCTe)
{
    struct Caso {
        const char* nome;
        PassoRoteiro pedido;
        std::map<int, const char*> situacaoLinha;
        int linhaIlegivel;
        bool linhaEstranha;
        int recusado;
        const char* erro;
        const char* situacoes;
        QStringList pedidos;
        QStringList aplicados;
        int emails;
    };
    // A refused line is applied as 2:D:0 but the table keeps P, as the road only records. When the
    // request fails, the three stay in P, since they were moved before it, and no mail goes out. A
    // CT-e refused by the check is left in D and missing from the request: PDP with "lote 1,3".
    const Caso casos[] = {
        {"every CT-e authorised", PassoRoteiro::Responde, {}, 0, false, 0, nullptr, "PPP", {"lote 1,2,3"}, {"1:A:0", "2:A:0", "3:A:0"}, 1},
        {"one refused among the authorised", PassoRoteiro::Responde, {{2, "D"}}, 0, false, 0, nullptr, "PPP", {"lote 1,2,3"},
         {"1:A:0", "2:D:0", "3:A:0"}, 1},
        {"a failing line stays with its CT-e", PassoRoteiro::Responde, {}, 2, false, 0, nullptr, "PPP", {"lote 1,2,3"}, {"1:A:0", "3:A:0"}, 1},
        {"a line of another key is passed over", PassoRoteiro::Responde, {}, 0, true, 0, nullptr, "PPP", {"lote 1,2,3"},
         {"1:A:0", "2:A:0", "3:A:0"}, 1},
        {"the road failing after P", PassoRoteiro::Falha, {}, 0, false, 0, "falha em lote", "PPP", {"lote 1,2,3"}, {}, 0},
        {"a failing pre-send check leaves the CT-e out", PassoRoteiro::Responde, {}, 0, false, 2, nullptr, "PDP", {"lote 1,3"},
         {"1:A:0", "3:A:0"}, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("UPDATE KAVRO_FIS.CTE SET SITUACAO = 'D'");
        RotaCTeRoteiro rota;
        rota.pedido = caso.pedido;
        rota.situacaoLinha = caso.situacaoLinha;
        rota.linhaIlegivel = caso.linhaIlegivel;
        rota.linhaEstranha = caso.linhaEstranha;
        recusado_ = caso.recusado;
        emails_ = 0;
        log_.clear();
        try {
            fluxo(rota).enviarLote(*selecao_);
            EXPECT_EQ(caso.erro, nullptr) << "the run should have stopped";
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QLatin1String(caso.erro));
        }
        EXPECT_EQ(situacoes(), QLatin1String(caso.situacoes));
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(rota.aplicados, caso.aplicados);
        EXPECT_EQ(emails_, caso.emails);
        // Compared both ways: the red line must be there when a line is unreadable and absent
        // otherwise.
        EXPECT_EQ(logTemVermelho(QStringLiteral("falha na linha")), caso.linhaIlegivel != 0);
    }
}

// The cancellation: P committed before the road is asked; only 101 or 135 records C with its protocol,
// date and event XML in the one commit; a refusal, a failure of the request or after the answer rolls
// back to P, shows the error box and is raised; the component's 219 rolls back in red without a box.
TEST_P(FluxoCTeDb, TheCancellationRecordsOnlyACancelledAnswer)
{
    struct Caso {
        const char* nome;
        bool confirmado;
        const char* codigo;
        const char* situacaoEvento;
        PassoRoteiro cancelamento;
        PassoRoteiro complemento;
        QStringList pedidos;
        const char* situacao;
        bool gravado;           // protocol, reason and event XML on the CT-e
        bool levantado;         // the error raised after its box
        const char* vermelho;   // the red line
    };
    // Each run starts in A, so a P in the result, the unconfirmed row's included, was written by
    // the run itself. In the 219 row the answer's code is 220, as in the refusal, and only the
    // event status differs: no error is raised and the red text is the status description, not the
    // message.
    const Caso casos[] = {
        {"cancelled", true, "135", "", PassoRoteiro::Responde, PassoRoteiro::Responde, {"banco 1", "cancela 1"}, "C", true, false, nullptr},
        {"cancelled, code 101", true, "101", "", PassoRoteiro::Responde, PassoRoteiro::Responde, {"banco 1", "cancela 1"}, "C", true, false,
         nullptr},
        {"refused", true, "220", "", PassoRoteiro::Responde, PassoRoteiro::Responde, {"banco 1", "cancela 1"}, "P", false, true,
         "Rejeicao: prazo de cancelamento superado"},
        {"the road failing after P", true, "135", "", PassoRoteiro::Falha, PassoRoteiro::Responde, {"banco 1", "cancela 1"}, "P", false, true,
         "falha em cancela"},
        {"a failure after the answer", true, "135", "", PassoRoteiro::Responde, PassoRoteiro::Falha, {"banco 1", "cancela 1"}, "P", false,
         true, "falha em complemento"},
        {"the component's 219 not cancelled", true, "220", "219", PassoRoteiro::Responde, PassoRoteiro::Responde, {"banco 1", "cancela 1"},
         "P", false, false, "Duplicidade de evento"},
        {"the dialog not confirmed", false, "135", "", PassoRoteiro::Responde, PassoRoteiro::Responde, {}, "P", false, false, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The cancelled rows come first and fill these columns, so without clearing them the later
        // rows would find a protocol and an XML that are not theirs.
        exec("UPDATE KAVRO_FIS.CTE SET SITUACAO = 'A', NUMERO_PROTOCOLO_CANCELAMENTO = NULL, XML_CANCELAMENTO = NULL,"
             " JUSTIFICATIVA_CANCELAMENTO = NULL");
        RotaCTeRoteiro rota;
        rota.codigoCancelamento = caso.codigo;
        rota.situacaoEvento = caso.situacaoEvento;
        rota.cancelamento = caso.cancelamento;
        rota.complemento = caso.complemento;
        log_.clear();
        edoc::DadosCancelamentoNFe dados;
        dados.justificativa = QStringLiteral("Frete lançado em duplicidade");
        dados.cancelamento_nota = caso.confirmado;
        // Made anew for each row, so shown() counts the boxes of this run alone.
        ui::ScopedScriptedDialogs dialogs;
        bool levantado = false;
        try {
            fluxo(rota).cancelar(1, dados);
        } catch (const Error&) {
            levantado = true;
        }
        EXPECT_EQ(levantado, caso.levantado);
        EXPECT_EQ(dialogs.shown().size(), caso.levantado ? 1u : 0u);
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        db::Query q(db());
        q.sql() << "SELECT SITUACAO, NUMERO_PROTOCOLO_CANCELAMENTO, JUSTIFICATIVA_CANCELAMENTO, XML_CANCELAMENTO FROM KAVRO_FIS.CTE WHERE ID_CTE = 1";
        q.open();
        EXPECT_EQ(q.field(0).asString(), QLatin1String(caso.situacao));
        // Protocol, reason and XML must be present together or absent together.
        EXPECT_EQ(!q.field(1).asString().isEmpty(), caso.gravado);
        EXPECT_EQ(!q.field(2).asString().isEmpty(), caso.gravado);
        EXPECT_EQ(q.field(3).asString() == QLatin1String("<procEventoCTe/>"), caso.gravado);
        if (caso.vermelho) {
            EXPECT_TRUE(logTemVermelho(QLatin1String(caso.vermelho)));
        }
    }
}

} // namespace

// Stands outside the unnamed namespace, whose members are still visible here by their plain names.
KAVRO_DB_TEST_SUITE(FluxoCTeDb);

} // namespace kavro::test
