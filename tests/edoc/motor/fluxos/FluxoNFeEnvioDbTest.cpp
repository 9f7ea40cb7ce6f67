// The NF-e send and resolve workflow over a scripted road: each NF-e committed in P before the road is
// asked, only the road's answer applied, and a road that fails after P leaves the NF-e in P.
#include "LogEdocTeste.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// SemResposta has an effect only in pedirLoteNFe. The consult and the resolve test for Falha
// alone, so giving them SemResposta would make them answer as Responde does.
enum class PassoEnvioNFe { Responde, SemResposta, Falha };

// A road that answers by script, writes A as the component does, and records what it was asked.
class RotaNFeEnvioRoteiro : public edoc::IRotaNFe {
public:
    explicit RotaNFeEnvioRoteiro(const db::Database& db) : db_(db) {}
    PassoEnvioNFe lote = PassoEnvioNFe::Responde;
    // Applied to every NF-e of the batch, so one script cannot give two NF-e different answers.
    const char* situacaoLote = "A";
    const char* situacaoIgnorando = "A";   // the answer to the lone re-send; "P" is an EPEC registration again
    PassoEnvioNFe consulta = PassoEnvioNFe::Responde;
    // "P" keeps the NF-e open after the consult, which is what makes the workflow go on to
    // pedirResolucaoNFe. "A" or "D" settles it at the consult.
    const char* situacaoConsulta = "P";
    PassoEnvioNFe resolucao = PassoEnvioNFe::Responde;
    // Besides the asks, this list takes "cancelada" and "descarte", so a test can check that a
    // refused or EPEC registered NF-e was discarded before the workflow went on to a re-send.
    QStringList pedidos;
    QString situacaoAoPedir;   // the NF-e's state in the database when the road is asked

    bool lotePermitidoNFe(db::Query&) override { return true; }
    // Starts each batch empty. Without it, ids gathered for an earlier batch would be answered
    // again by pedirLoteNFe.
    void iniciarLoteNFe() override { noLote_.clear(); }
    void emProcessamentoNFe(int) override {}
    void incluirNoLoteNFe(const edoc::TNFe& nfe, db::Query&) override { noLote_.push_back(nfe.id_nota); }
    // The three outcomes show up as three ways of leaving: an exception, a plain return without
    // calling `aplicar`, or one call of `aplicar` per gathered id. In the second the workflow has
    // no answer to apply, so the NF-e is expected to stay in P without an error.
    void pedirLoteNFe(db::Query&, const std::function<void(const core::TRetornoManager&)>& aplicar) override
    {
        // Recorded before the outcome is chosen, so the state seen by the road is noted even when
        // the batch then fails.
        pedido(QStringLiteral("lote"));
        if (lote == PassoEnvioNFe::Falha)
            throw Error(QStringLiteral("sem resposta da autoridade"));
        if (lote == PassoEnvioNFe::SemResposta)
            return;
        for (int id : noLote_)
            aplicar(retorno(id, situacaoLote));
    }
    // The lone re-send has no failure in its script. With "P" it answers with another EPEC
    // registration, and the workflow must then stop instead of sending a third time.
    edoc::RespostaEnvioNFe pedirNFeIgnorandoModo(const edoc::TNFe& nfe, const QString&) override
    {
        pedido(QStringLiteral("ignorando"));
        return {retorno(nfe.id_nota, situacaoIgnorando), true};
    }
    core::TRetornoManager consultarNFe(const QString&, double id) override
    {
        pedido(QStringLiteral("consulta"));
        if (consulta == PassoEnvioNFe::Falha)
            throw Error(QStringLiteral("falha em consulta"));
        return retorno(id, situacaoConsulta);
    }
    // The answer is fixed at "A", so a resolve ends either in an authorised NF-e or in the
    // scripted exception. What the consult returned is ignored here.
    core::TRetornoManager pedirResolucaoNFe(int id, const QString&, const core::TRetornoManager&) override
    {
        pedido(QStringLiteral("resolve"));
        if (resolucao == PassoEnvioNFe::Falha)
            throw Error(QStringLiteral("falha em resolve"));
        return retorno(id, "A");
    }
    void completarXmlNFe(double, const QString&) override {}
    std::optional<std::vector<core::TRetornoManager>> consultarReciboNFe(db::Query&) override { return std::nullopt; }
    // Calls the real function that writes the authorised state, so an A found in the table went
    // through it. This road writes neither D nor G; when a test finds those, the workflow put them
    // there.
    void aplicarAutorizadaNFe(const core::TRetornoManager& r) override { edoc::setarSituacaoNFeAutorizada(r.id_documento, r.dataAutorizacao, r.protocolo); }
    void aplicarCanceladaNFe(const core::TRetornoManager&) override { pedidos << QStringLiteral("cancelada"); }
    // Adds only the name and does not go through pedido(), so a discard leaves situacaoAoPedir as
    // the last real ask set it.
    void descartarNFe(const QString&) override { pedidos << QStringLiteral("descarte"); }
    bool processamentoAntesDoCancelamento() const override { return true; }
    edoc::RespostaCancelamentoNFe pedirCancelamentoNFe(double, db::Query&, edoc::DadosCancelamentoNFe&, const edoc::LinhaCancelamentoNFe&) override
    {
        return {};
    }
    void gravarCancelamentoNFe(double, db::Query&, const edoc::RespostaCancelamentoNFe&, edoc::DadosCancelamentoNFe&,
                               const edoc::LinhaCancelamentoNFe&) override
    {
    }
    bool cancelaFaturamento() const override { return false; }

private:
    // Only `situacao`, and the EPEC flag derived from it, tell one answer from another. Code 100
    // and the "Autorizado" text are sent even with "D" or "G", so these tests show that the
    // workflow decides by the state.
    static core::TRetornoManager retorno(double id, const char* situacao)
    {
        core::TRetornoManager r;
        r.id_documento = id;
        r.situacao = QLatin1String(situacao);
        r.EPEC = r.situacao == QLatin1String("P");   // a P answered to a send is the EPEC registration
        r.protocolo = QStringLiteral("123260000000001");
        r.dataAutorizacao = QStringLiteral("01/12/2026 10:00:00");
        r.codigoRetorno = QStringLiteral("100");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso da NF-e");
        return r;
    }
    // Reads the row at the moment of the ask, before any answer exists. Each ask overwrites the
    // value, so after "lote", "descarte", "ignorando" it holds the state seen at the re-send. It
    // looks at NF-e 7 only, which must exist.
    void pedido(const QString& nome)
    {
        pedidos << nome;
        db::Query q(db_);
        q.sql() << "SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7";
        q.open();
        situacaoAoPedir = q.field(0).asString();
    }
    db::Database db_;
    std::vector<int> noLote_;
};

// Keeps a single NF-e, number 7, and watches the workflow from outside: the row for its state,
// log_ for the lines shown and emails_ for the e-mail step.
class FluxoNFeEnvioDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // nfe() refers to these two rows, company 1 as the issuer and entity 1001 as the
        // recipient. They are inserted once per test, while the NF-e is made anew for each case.
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE) VALUES (1, 'Frigorífico Exemplo', '11.222.333/0001-81', 'CE', 'Fortaleza')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente Exemplo')");
    }
    using CoreDbTest::exec;

    void nfe(const char* situacao)
    {
        exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, VALOR_TOTAL)"
                   " VALUES (7, 1, 1, '55', 'NFE', '1', 7, :situacao, 1, 1001, 'Cliente Exemplo',"
                   " '23261211222333000181550010000000071000000070', :criacao, 100)";
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        // A fixed creation time keeps the row the same on every run, whatever the clock says.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
        q.execSql();
    }
    QString situacao()
    {
        db::Query q(db());
        q.sql() << "SELECT SITUACAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7";
        q.open();
        return q.field(0).asString();
    }
    std::unique_ptr<db::Query> selecao()
    {
        // The selection is kept outside the query, so it is emptied before 7 is put in; ids left
        // by an earlier case would otherwise join the batch. The query gets its text, then its
        // preparation, and is opened last.
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc({7});
        auto q = std::make_unique<db::Query>(db());
        q->sql() << edoc::sqlNFeSelecionada();
        edoc::preparaNFeSelecionada(*q);
        q->open();
        return q;
    }
    // Builds a new context for each workflow. Its callbacks capture the fixture, which outlives
    // the temporary workflow, and so several runs in one test write to the same log_ and emails_
    // until these are reset.
    edoc::ContextoEnvioNFeComum contexto()
    {
        edoc::ContextoEnvioNFeComum c;
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.gerarTX2 = [](edoc::TNFe& n) { n.NFe = QStringList{QStringLiteral("INCLUIR"), QStringLiteral("SALVAR")}; };
        c.email = [this](db::Query&) { ++emails_; };
        return c;
    }
    // The red line of a failure (a refusal's result line "NFe: ..." is red too and is not one).
    QString vermelho() const
    {
        // Takes the first red line that fits and returns an empty string when there is none. A
        // result line such as "NFe: ..." is passed over, so a rejection does not look like a
        // failure.
        for (const auto& l : log_)
            if (l.cor == QColor(Qt::red) && !l.texto.isEmpty() && !l.texto.startsWith(QLatin1String("NFe:")))
                return l.texto;
        return {};
    }

    std::vector<LinhaLogEdoc> log_;
    int emails_ = 0;
};

// The send: P committed before the road is asked; only the answer it read moves the NF-e on.
TEST_P(FluxoNFeEnvioDb, TheSendCommitsPBeforeAskingAndAppliesOnlyTheRoadsAnswer)
{
    // `lote` says how the batch ends, `resposta` the state it answers and `ignorando` the answer
    // to the re-send. The last matters only when the batch answers "P"; elsewhere it keeps the
    // default "A".
    struct Caso {
        const char* nome;
        PassoEnvioNFe lote;
        const char* resposta;
        const char* ignorando;  // the answer to the lone re-send
        const char* situacao;   // after the send
        QStringList pedidos;
        const char* erro;       // raised to the caller
        int emails;
    };
    // In the EPEC case the batch answers "P" with the flag set, the road is told to forget the
    // NF-e, and it is asked again alone and answers "A". The e-mail step runs once for every send
    // that reaches its end, refused and unprocessed ones included, and not at all when the road
    // throws.
    const Caso casos[] = {
        {"authorised", PassoEnvioNFe::Responde, "A", "A", "A", {"lote"}, nullptr, 1},
        {"refused: back to typing after the road forgets it", PassoEnvioNFe::Responde, "D", "A", "D", {"lote", "descarte"}, nullptr, 1},
        {"denied", PassoEnvioNFe::Responde, "G", "A", "G", {"lote"}, nullptr, 1},
        {"not processed yet: left in P", PassoEnvioNFe::SemResposta, "", "A", "P", {"lote"}, nullptr, 1},
        {"the road fails after P: left in P and raised", PassoEnvioNFe::Falha, "", "A", "P", {"lote"}, "sem resposta da autoridade", 0},
        {"an EPEC registration is sent again alone and authorised", PassoEnvioNFe::Responde, "P", "A", "A", {"lote", "descarte", "ignorando"},
         nullptr, 1},
        {"a re-send answered with the registration again is not sent a third time", PassoEnvioNFe::Responde, "P", "P", "P",
         {"lote", "descarte", "ignorando"}, nullptr, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Starts in D, so a P seen by the road can only have been written by the workflow before
        // it asked.
        nfe("D");
        RotaNFeEnvioRoteiro rota(db());
        rota.lote = caso.lote;
        rota.situacaoLote = caso.resposta;
        rota.situacaoIgnorando = caso.ignorando;
        log_.clear();
        emails_ = 0;
        // Opened after nfe() has made the row again, and held in a local because enviarLote()
        // works on the query by reference.
        auto s = selecao();
        try {
            edoc::FluxoNFe(rota, contexto()).enviarLote(*s);
            EXPECT_EQ(caso.erro, nullptr);
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QLatin1String(caso.erro));
        }
        // Holds for all the cases. Where there was a re-send it says that the NF-e was still in P
        // at that second ask, since the earlier value has been overwritten.
        EXPECT_EQ(rota.situacaoAoPedir, QStringLiteral("P"));
        EXPECT_EQ(situacao(), QLatin1String(caso.situacao));
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(emails_, caso.emails);
    }
}

// The resolve of one NF-e: the road asked only while the consult leaves it open; a failure is told in
// red and leaves the NF-e as it was.
TEST_P(FluxoNFeEnvioDb, TheResolveAsksTheRoadOnlyWhileOpenAndAFailureLeavesTheNFeInP)
{
    // `vermelho` is the whole text of the failure line, or null when no such line may appear.
    struct Caso {
        const char* nome;
        PassoEnvioNFe consulta;
        const char* situacaoConsulta;
        PassoEnvioNFe resolucao;
        const char* situacao;
        QStringList pedidos;
        const char* vermelho;
    };
    // The failure cases differ in how far they get: a failed consult leaves "resolve" out of the
    // list, while a failed resolve has both. In each the row keeps its P and the exception's own
    // text becomes the red line.
    const Caso casos[] = {
        {"open and authorised by the resolve", PassoEnvioNFe::Responde, "P", PassoEnvioNFe::Responde, "A", {"consulta", "resolve"}, nullptr},
        {"authorised at the consult", PassoEnvioNFe::Responde, "A", PassoEnvioNFe::Responde, "A", {"consulta"}, nullptr},
        {"rejected at the consult", PassoEnvioNFe::Responde, "D", PassoEnvioNFe::Responde, "D", {"consulta", "descarte"}, nullptr},
        {"the resolve fails", PassoEnvioNFe::Responde, "P", PassoEnvioNFe::Falha, "P", {"consulta", "resolve"}, "falha em resolve"},
        {"the consult fails", PassoEnvioNFe::Falha, "P", PassoEnvioNFe::Responde, "P", {"consulta"}, "falha em consulta"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        nfe("P");
        RotaNFeEnvioRoteiro rota(db());
        rota.consulta = caso.consulta;
        rota.situacaoConsulta = caso.situacaoConsulta;
        rota.resolucao = caso.resolucao;
        log_.clear();
        // There is no try block here on purpose of the check: resolver() has to handle the road's
        // exception itself, unlike enviarLote(), which raises it to the caller. An exception that
        // got out would fail the test.
        edoc::FluxoNFe(rota, contexto()).resolver(7, QStringLiteral("23261211222333000181550010000000071000000070"));
        EXPECT_EQ(situacao(), QLatin1String(caso.situacao));
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        // A null expectation becomes an empty QString, which equals what vermelho() returns when
        // it finds nothing.
        EXPECT_EQ(vermelho(), caso.vermelho ? QLatin1String(caso.vermelho) : QString());
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(FluxoNFeEnvioDb);

} // namespace kavro::test
