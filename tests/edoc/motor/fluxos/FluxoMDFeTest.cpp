// The MDF-e workflow over a scripted road: the resolve asks the road only while the manifest is open;
// the send, cancellation and closing commit P before the road is asked and apply only its answer; a
// failure is told and nothing of it applied.
#include "core/CoreDbTest.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kavro::test {
namespace {

// Consulta and Resolve raise an Error at that request; Aborta raises Abort at the resolve, to
// follow the other kind of exception through the workflow.
enum class FalhaMDFe { Nenhuma, Consulta, Resolve, Aborta };

// Plays the road for every test below. Each request is noted in pedidos before it may fail, and
// each answer the workflow accepts is noted in aplicados, so the two lists together show where a
// run stopped.
class RotaMDFeRoteiro : public edoc::IRotaMDFe {
public:
    const char* situacaoConsulta = "P";
    FalhaMDFe falha = FalhaMDFe::Nenhuma;
    bool pedeCorrecao = true;
    // When set, the consult's answer also carries a closing date and protocol, whatever its
    // situation.
    bool encerramento = false;
    bool comId = false;   // the applied answers recorded with their manifest
    QStringList pedidos;
    QStringList aplicados;

    // Answers with the id it was given and the scripted situation; P makes the workflow go on to
    // the resolve, D ends it at the consult.
    core::TRetornoManager consultarMDFe(const QString&, double id) override
    {
        pedidos << QStringLiteral("consulta");
        if (falha == FalhaMDFe::Consulta)
            throw Error(QStringLiteral("consulta recusada"));
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = QLatin1String(situacaoConsulta);
        if (encerramento) {
            r.dataEncerramento = QStringLiteral("11/12/2026 18:00:00");
            r.protocoloEncerramento = QStringLiteral("958260000000002");
        }
        return r;
    }
    core::TRetornoManager pedirResolucaoMDFe(double id, const QString&, const QString& numero, const core::TRetornoManager&) override
    {
        // Noted with the manifest's number and not its id: the test passes id 3 and number 12, and
        // expects "resolve 12".
        pedidos << QStringLiteral("resolve ") + numero;
        if (falha == FalhaMDFe::Resolve)
            throw Error(QStringLiteral("resolve recusado"));
        if (falha == FalhaMDFe::Aborta)
            throw Abort();
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = QStringLiteral("A");
        return r;
    }
    bool pedeCorrecaoDoResolvido() const override { return pedeCorrecao; }
    void completarXmlMDFe(double, const core::TRetornoManager&) override {}
    // Only takes a note and writes nothing to the table. That is why a manifest answered with A
    // still reads P in the database after a send.
    void aplicarRetornoMDFe(const core::TRetornoManager& r, bool resolvendo) override
    {
        // With comId an answer A for manifest 1 becomes "1:A"; without it, an answer applied by
        // the resolve becomes "A resolvendo".
        aplicados << (comId ? QString::number(r.id_documento) + QLatin1Char(':') : QString()) + r.situacao
                + (resolvendo ? QStringLiteral(" resolvendo") : QString());
    }

    // The send: one manifest per request or the lot in one; the answer by id; a request failing at the
    // manifest of `falhaEnvio` (-1: the lot's); a line that fails to be read.
    bool umPorPedido = true;
    // Situation answered for each manifest id; an id that is not in the map is answered with A.
    std::map<int, const char*> situacaoEnvio;
    // 0 means no failure, as the ids begin at 1. A positive id fails the request that contains
    // that manifest, and -1 fails any request with a manifest in it.
    int falhaEnvio = 0;
    int linhaIlegivel = 0;
    bool recusaEnvio = false;
    // Raises before any manifest has been touched, so a refusal here has to leave them all in D.
    void verificarEnvioMDFe() override
    {
        if (recusaEnvio)
            throw Error(QStringLiteral("numeração automática"));
    }
    bool umMDFePorPedido() const override { return umPorPedido; }
    std::vector<core::TRetornoManager> pedirEnvioMDFe(const std::vector<edoc::MDFeDoLote>& lote) override
    {
        QStringList ids;
        for (const edoc::MDFeDoLote& m : lote)
            ids << QString::number(m.mdfe.id_mdfe);
        // Ids joined by commas show how the manifests were grouped: "envio 1" for a single one,
        // "envio 1,2,3" for the lot.
        pedidos << QStringLiteral("envio ") + ids.join(QLatin1Char(','));
        // The failure comes before any reading is built, so one failing manifest takes the answers
        // of its whole request with it.
        for (const edoc::MDFeDoLote& m : lote)
            if (m.mdfe.id_mdfe == falhaEnvio || falhaEnvio == -1)
                throw Error(QStringLiteral("envio recusado"));
        // One reading for each manifest, in the order of the lot, carrying only its access key;
        // the situation is decided later, in retornoEnvioMDFe.
        std::vector<core::TRetornoManager> leituras;
        for (const edoc::MDFeDoLote& m : lote) {
            core::TRetornoManager l;
            l.chaveAcesso = m.mdfe.chave_acesso;
            leituras.push_back(l);
        }
        return leituras;
    }
    // Called for a single manifest of the request, so a failure here concerns that manifest alone
    // and comes after the request itself succeeded.
    core::TRetornoManager retornoEnvioMDFe(const edoc::MDFeDoLote& m, const core::TRetornoManager&) override
    {
        if (m.mdfe.id_mdfe == linhaIlegivel)
            throw Error(QStringLiteral("linha ilegível"));
        core::TRetornoManager r;
        r.id_documento = m.mdfe.id_mdfe;
        r.situacao = QLatin1String(situacaoEnvio.count(m.mdfe.id_mdfe) ? situacaoEnvio.at(m.mdfe.id_mdfe) : "A");
        return r;
    }

    // The events: the cancellation's code, the closing's consult, a failing request.
    const char* codigoCancelamento = "135";
    bool falhaEvento = false;
    edoc::RespostaCancelamentoMDFe pedirCancelamentoMDFe(double id, const QString&) override
    {
        pedidos << QStringLiteral("cancela ") + QString::number(id);
        if (falhaEvento)
            throw Error(QStringLiteral("evento recusado"));
        // Protocol, text and date are the same for every code. An answer 218 thus also brings a
        // protocol, which shows that only the code decides whether the cancellation is recorded.
        return {QStringLiteral("958260000000001"), QLatin1String(codigoCancelamento), QStringLiteral("Rejeicao: MDF-e ja esta cancelado"),
                QStringLiteral("11/12/2026 10:15:00")};
    }
    // Gives nothing back, so the workflow can learn the outcome of the closing only from a consult
    // made afterwards.
    void pedirEncerramentoMDFe(double id) override
    {
        pedidos << QStringLiteral("encerra ") + QString::number(id);
        if (falhaEvento)
            throw Error(QStringLiteral("evento recusado"));
    }
};

// Needs no database: the road's two lists, the log and the returned answer are enough to judge the
// resolve.
TEST(FluxoMDFe, TheResolveAsksTheRoadOnlyWhileOpenAndAppliesOnlyItsAnswer)
{
    // vermelho is the one red line expected in the log, or null for none; abortado tells that the
    // Abort has to reach the caller.
    struct Caso {
        const char* nome;
        const char* situacaoConsulta;
        FalhaMDFe falha;
        bool pedeCorrecao;
        QStringList pedidos;
        QStringList aplicados;
        const char* vermelho;
        const char* descricao;   // the answer's text after the workflow
        bool abortado;
    };
    // A consult answering P is followed by the resolve, whose A is applied. A consult answering D
    // is applied as it is and the resolve is never asked. In the failing cases aplicados stays
    // empty, even where the consult had succeeded.
    const Caso casos[] = {
        {"open, resolved", "P", FalhaMDFe::Nenhuma, true, {"consulta", "resolve 12"}, {"A resolvendo"}, nullptr, "", false},
        {"resolved, told to correct", "D", FalhaMDFe::Nenhuma, true, {"consulta"}, {"D resolvendo"}, nullptr,
         "MDFe Resolvido, faça as correções e transmita novamente", false},
        {"resolved, a road that tells nothing", "D", FalhaMDFe::Nenhuma, false, {"consulta"}, {"D resolvendo"}, nullptr, "", false},
        {"the resolve refused", "P", FalhaMDFe::Resolve, true, {"consulta", "resolve 12"}, {}, "resolve recusado", "", false},
        {"the consult refused", "P", FalhaMDFe::Consulta, true, {"consulta"}, {}, "consulta recusada", "", false},
        {"an abort goes up", "P", FalhaMDFe::Aborta, true, {"consulta", "resolve 12"}, {}, nullptr, "", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RotaMDFeRoteiro rota;
        rota.situacaoConsulta = caso.situacaoConsulta;
        rota.falha = caso.falha;
        rota.pedeCorrecao = caso.pedeCorrecao;
        std::vector<std::pair<QString, QColor>> log;
        edoc::FluxoMDFe fluxo(rota, [&](const QString& t, const QColor& cor) { log.emplace_back(t, cor); });
        core::TRetornoManager r;
        bool abortado = false;
        try {
            r = fluxo.resolver(3, QStringLiteral("chave"), QStringLiteral("12"));
        } catch (const Abort&) {
            // Only Abort is caught here. An Error leaving resolver would fail the test, so
            // refusals have to end as a red log line with a normal return.
            abortado = true;
        }
        EXPECT_EQ(abortado, caso.abortado);
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(rota.aplicados, caso.aplicados);
        QStringList vermelhas;
        // Red lines containing "Resultado" are left out of the comparison, so that only the
        // failure text counts.
        for (const auto& [texto, cor] : log)
            if (cor == QColor(Qt::red) && !texto.contains(QLatin1String("Resultado")))
                vermelhas << texto;
        EXPECT_EQ(vermelhas, caso.vermelho ? QStringList{QLatin1String(caso.vermelho)} : QStringList{});
        // After an abort nothing was assigned to r, so its text is compared only when resolver
        // returned.
        if (!abortado) {
            EXPECT_EQ(r.descricaoRetorno, QString::fromUtf8(caso.descricao));
        }
    }
}

// Holds three manifests in the database, an open selection over them, and the log and counter
// filled by the workflow's steps. The tests change the same rows case after case, so each case
// first sets the columns it depends on.
class FluxoMDFeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base SetUp returns only from that function; without this check the inserts
        // would still run.
        if (IsSkipped())
            return;
        // Ids 1 to 3 become numbers 101 to 103 with keys "chave-1" to "chave-3", all in D.
        for (int id : {1, 2, 3}) {
            db::Query q(db());
            q.sql() << "INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SERIE, SITUACAO_MDFE, SITUACAO_FECHAMENTO,"
                       " FORMA_EMISSAO, CHAVE_ACESSO) VALUES (:id, 1, :numero, '1', 'D', 'F', 1, :chave)";
            q.paramByName("id").setAsInteger(id);
            q.paramByName("numero").setAsInteger(100 + id);
            q.paramByName("chave").setAsString(QStringLiteral("chave-%1").arg(id));
            q.execSql();
        }
        selecao_ = std::make_unique<db::Query>(db());
        // The order by number fixes the order of sending, which the expected lists of requests
        // rely on. The situation is not selected, as the cases keep changing it.
        selecao_->sql() << "SELECT ID_MDFE, NUMERO_MDFE, CHAVE_ACESSO FROM KAVRO_FIS.MDFE ORDER BY NUMERO_MDFE";
        selecao_->open();
    }
    using CoreDbTest::exec;

    // Builds a new workflow for each call, with steps that write to this fixture's log and
    // counter. Both the road and the fixture are used by reference and have to outlive it.
    edoc::FluxoMDFe fluxo(RotaMDFeRoteiro& rota)
    {
        edoc::PassosFluxoMDFe p;
        p.log = [this](const QString& t, const QColor& cor) { log_.emplace_back(t, cor); };
        // Puts two fixed lines in place of the real document and sets the same key that SetUp
        // stored for that id.
        p.gerarTX2 = [](edoc::TMDFe& m, double) {
            m.MDFe = QStringList{QStringLiteral("incluirMDFe"), QStringLiteral("salvarMDFe")};
            m.chave_acesso = QStringLiteral("chave-%1").arg(m.id_mdfe);
        };
        p.aposEnvio = [this](db::Query&) { ++aposEnvio_; };
        return edoc::FluxoMDFe(rota, std::move(p));
    }
    // The column name is placed into the text because SQL cannot bind a name as a parameter; the
    // id is bound. It reads the row without testing for one, so id must be 1, 2 or 3.
    QString coluna(int id, const char* nome)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_FIS.MDFE WHERE ID_MDFE = :id").arg(QLatin1String(nome));
        q.paramByName("id").setAsInteger(id);
        q.open();
        return q.field(0).asString();
    }
    // The situations of manifests 1, 2 and 3 in one string: "PPD" means that the third was never
    // reached.
    QString situacoes() { return coluna(1, "SITUACAO_MDFE") + coluna(2, "SITUACAO_MDFE") + coluna(3, "SITUACAO_MDFE"); }
    bool logTemVermelho(const QString& texto) const
    {
        for (const auto& [t, cor] : log_)
            if (cor == QColor(Qt::red) && t.contains(texto))
                return true;
        return false;
    }

    // Held by pointer because the query needs the connection, which is used only after the base
    // SetUp has run.
    std::unique_ptr<db::Query> selecao_;
    std::vector<std::pair<QString, QColor>> log_;
    int aposEnvio_ = 0;
};

// The send: each manifest in P before it is asked; only the answers applied, never with D allowed. One
// per request: a failure ends the run with the manifest at hand in P and the later ones untouched. The
// lot in one request: a failure leaves them all in P, a failing line stays with its manifest.
TEST_P(FluxoMDFeDb, TheSendCommitsPBeforeAskingAndAppliesOnlyTheAnswers)
{
    // erro is the text that has to be raised, or null when the run must reach its end; situacoes
    // is read from the table, aplicados from the road.
    struct Caso {
        const char* nome;
        bool umPorPedido;
        std::map<int, const char*> situacaoEnvio;
        int falhaEnvio;
        int linhaIlegivel;
        bool recusaEnvio;
        const char* erro;
        const char* situacoes;
        QStringList pedidos;
        QStringList aplicados;
        int aposEnvio;
    };
    const Caso casos[] = {
        {"one per request, authorised", true, {}, 0, 0, false, nullptr, "PPP", {"envio 1", "envio 2", "envio 3"}, {"1:A", "2:A", "3:A"}, 1},
        {"one per request, one refused", true, {{2, "D"}}, 0, 0, false, nullptr, "PPP", {"envio 1", "envio 2", "envio 3"},
         {"1:A", "2:D", "3:A"}, 1},
        {"one per request, the road failing after P", true, {}, 2, 0, false, "envio recusado", "PPD", {"envio 1", "envio 2"}, {"1:A"}, 0},
        {"one per request, a failing answer ends the run", true, {}, 0, 2, false, "linha ilegível", "PPD", {"envio 1", "envio 2"}, {"1:A"}, 0},
        {"the lot, authorised", false, {}, 0, 0, false, nullptr, "PPP", {"envio 1,2,3"}, {"1:A", "2:A", "3:A"}, 1},
        {"the lot, one refused among the authorised", false, {{2, "D"}}, 0, 0, false, nullptr, "PPP", {"envio 1,2,3"}, {"1:A", "2:D", "3:A"}, 1},
        {"the lot, a failing line stays with its manifest", false, {}, 0, 2, false, nullptr, "PPP", {"envio 1,2,3"}, {"1:A", "3:A"}, 1},
        {"the lot, the road failing after P", false, {}, -1, 0, false, "envio recusado", "PPP", {"envio 1,2,3"}, {}, 0},
        {"the road refusing to send", false, {}, 0, 0, true, "numeração automática", "DDD", {}, {}, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // P was committed by the case before, so all three have to be put back to D.
        exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'D'");
        RotaMDFeRoteiro rota;
        rota.umPorPedido = caso.umPorPedido;
        rota.situacaoEnvio = caso.situacaoEnvio;
        rota.falhaEnvio = caso.falhaEnvio;
        rota.linhaIlegivel = caso.linhaIlegivel;
        rota.recusaEnvio = caso.recusaEnvio;
        // The ids are needed here to tell whose answer was applied, since most situations are the
        // same.
        rota.comId = true;
        log_.clear();
        aposEnvio_ = 0;
        try {
            // Takes the manifests by number, 100 plus the id, while the road notes them by id.
            fluxo(rota).enviar(*selecao_, {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")});
            EXPECT_EQ(caso.erro, nullptr) << "the run should have stopped";
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QString::fromUtf8(caso.erro));
        }
        EXPECT_EQ(situacoes(), QLatin1String(caso.situacoes));
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(rota.aplicados, caso.aplicados);
        EXPECT_EQ(aposEnvio_, caso.aposEnvio);
        // Only the lot tells an unreadable line in red and goes on; with one per request the same
        // failure is raised instead, as compared above.
        EXPECT_EQ(logTemVermelho(QStringLiteral("linha ilegível")), !caso.umPorPedido && caso.linhaIlegivel != 0);
    }
}

// The cancellation: only a manifest in A is asked, after P is committed; only 135 records C with its
// protocol, reason and date; a refusal or a failing request rolls back to P and is raised.
TEST_P(FluxoMDFeDb, TheCancellationRecordsOnlyAnAnswer135)
{
    // situacaoAntes is set in the table before the call, situacao is expected after it.
    struct Caso {
        const char* nome;
        const char* situacaoAntes;
        const char* codigo;
        bool falha;
        QStringList pedidos;
        const char* situacao;
        const char* erro;
    };
    // Starting from A, the refusal and the failing road both end in P: the commit came before the
    // request, so the rollback cannot go back to A. Starting from E, the road is not asked and the
    // situation stays.
    const Caso casos[] = {
        {"cancelled", "A", "135", false, {"cancela 1"}, "C", nullptr},
        {"refused", "A", "218", false, {"cancela 1"}, "P", "Rejeicao: MDF-e ja esta cancelado"},
        {"the road failing after P", "A", "135", true, {"cancela 1"}, "P", "evento recusado"},
        {"not authorised", "E", "135", false, {}, "E", nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears what a successful cancellation wrote, or the protocol of the first case would
        // still be found in the refused one.
        exec(QStringLiteral("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = '%1', NUMERO_PROTOCOLO_CANCELAMENTO = NULL, JUSTIFICATIVA_CANCELAMENTO = NULL,"
                            " DATA_CANCELAMENTO = NULL")
                 .arg(QLatin1String(caso.situacaoAntes)));
        RotaMDFeRoteiro rota;
        rota.codigoCancelamento = caso.codigo;
        rota.falhaEvento = caso.falha;
        // Collects the message boxes, so they can be counted and do not wait for a user.
        ui::ScopedScriptedDialogs dialogs;
        try {
            fluxo(rota).cancelar(1, QStringLiteral("Carga desistida pelo cliente"));
            EXPECT_EQ(caso.erro, nullptr);
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QLatin1String(caso.erro));
        }
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(coluna(1, "SITUACAO_MDFE"), QLatin1String(caso.situacao));
        // Protocol, reason and date have to be filled together when the situation is C, and all
        // stay empty otherwise.
        const bool cancelado = QLatin1String(caso.situacao) == QLatin1String("C");
        EXPECT_EQ(coluna(1, "NUMERO_PROTOCOLO_CANCELAMENTO") == QLatin1String("958260000000001"), cancelado);
        EXPECT_EQ(!coluna(1, "JUSTIFICATIVA_CANCELAMENTO").isEmpty(), cancelado);
        EXPECT_EQ(!coluna(1, "DATA_CANCELAMENTO").isEmpty(), cancelado);
        // The only box is the one for a manifest that is not in A; a refusal or a failing road is
        // raised without one.
        EXPECT_EQ(dialogs.shown().size(), QLatin1String(caso.situacaoAntes) == QLatin1String("A") ? 0u : 1u);
    }
}

// The closing: only the consult that follows the event writes E; a failing request shows its box, is
// raised and leaves the manifest in A.
TEST_P(FluxoMDFeDb, TheClosingWritesEOnlyByTheConsult)
{
    struct Caso {
        const char* nome;
        const char* consulta;
        bool falha;
        QStringList pedidos;
        const char* situacao;
        bool levantado;
    };
    // In the failing case the consult would answer E, yet the manifest stays in A, because the
    // failure of the event keeps the consult from being asked.
    const Caso casos[] = {
        {"closed at the authority", "E", false, {"encerra 1", "consulta"}, "E", false},
        {"the consult still authorised", "A", false, {"encerra 1", "consulta"}, "A", false},
        {"the road failing", "E", true, {"encerra 1"}, "A", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'A', DATA_ENCERRAMENTO = NULL, NUMERO_PROTOCOLO_ENCERRAMENTO = NULL");
        RotaMDFeRoteiro rota;
        rota.situacaoConsulta = caso.consulta;
        rota.falhaEvento = caso.falha;
        // Every consult now brings a closing date and protocol, even the one answering A; that
        // case shows they are not stored unless the situation is E.
        rota.encerramento = true;
        ui::ScopedScriptedDialogs dialogs;
        bool levantado = false;
        try {
            fluxo(rota).encerrar(1);
        } catch (const Error&) {
            levantado = true;
        }
        EXPECT_EQ(levantado, caso.levantado);
        // Unlike the cancellation, a failing closing both shows a box and raises.
        EXPECT_EQ(dialogs.shown().size(), caso.levantado ? 1u : 0u);
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        // The scripted road never writes to the table, so an E found here was written by the
        // workflow itself from the consult's answer.
        EXPECT_EQ(coluna(1, "SITUACAO_MDFE"), QLatin1String(caso.situacao));
        EXPECT_EQ(!coluna(1, "NUMERO_PROTOCOLO_ENCERRAMENTO").isEmpty(), QLatin1String(caso.situacao) == QLatin1String("E"));
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(FluxoMDFeDb);

} // namespace kavro::test
