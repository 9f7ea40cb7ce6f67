// The NF-e cancellation workflow over a scripted road: P committed before the road is asked, the
// road's writes kept only when the authority answers cancelled, what the user is told otherwise, and
// the walk over a selection (one road, each NF-e by its own key, a return occurrence skipped).
#include "MundoFiscal.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>
#include <map>

namespace kavro::test {
namespace {

// The three scripted fates differ in where pedirCancelamentoNFe stops: Cancelada answers state
// "C", Recusada answers "A" with a rejection message, and Falha throws after the package's write
// is already made, so a rollback has something to undo.
enum class RespostaRoteiro { Cancelada, Recusada, Falha };

// A road that writes inside the unit of work as the package would, then answers by script.
class RotaNFeRoteiro : public edoc::IRotaNFe {
public:
    explicit RotaNFeRoteiro(const db::Database& db) : db_(db) {}
    // Used for a key that porChave does not list. A test that fills porChave for one NF-e
    // therefore leaves the others on this answer, which is a cancellation unless the test changes
    // it.
    RespostaRoteiro resposta = RespostaRoteiro::Cancelada;
    // the answer for one NF-e's key, in place of `resposta`
    std::map<QString, RespostaRoteiro> porChave;
    // Returned by processamentoAntesDoCancelamento(). True asks the workflow to commit P before
    // the road is called; with false a refused NF-e is expected to end in A, the state it started
    // in.
    bool processamento = true;
    bool faturamento = true;
    // Holds "pedido" for an ask and "gravação" for the final write, in call order. A refusal must
    // leave only "pedido", which is how the tests see that gravarCancelamentoNFe was not reached.
    QStringList pedidos;
    QStringList chaves;   // the key of each NF-e asked, as the road reads it from the NF-e

    bool processamentoAntesDoCancelamento() const override { return processamento; }
    // The key is read from the `nota` query handed over by the workflow, and both lists are filled
    // before the scripted failure is thrown. An ask that ends in an exception is still counted, as
    // the Falha cases expect.
    edoc::RespostaCancelamentoNFe pedirCancelamentoNFe(double id, db::Query& nota, edoc::DadosCancelamentoNFe&,
                                                      const edoc::LinhaCancelamentoNFe&) override
    {
        pedidos << QStringLiteral("pedido");
        const QString chave = nota.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
        chaves << chave;
        const auto roteiro = porChave.find(chave);
        // The local `resposta` hides the member of the same name, so the default has to be reached
        // through this->resposta.
        const RespostaRoteiro resposta = roteiro == porChave.end() ? this->resposta : roteiro->second;
        // Written before the outcome is looked at, so that all three fates leave a trace in the
        // row. 'do pacote' survives only if the workflow commits; after a refusal or a failure the
        // tests expect the column to read empty again.
        escreve(id, "JUSTIFICATIVA_CANCELAMENTO = 'do pacote'");
        if (resposta == RespostaRoteiro::Falha)
            throw Error(QStringLiteral("sem resposta da autoridade"));
        edoc::RespostaCancelamentoNFe r;
        // A refusal reports "A", because the authority still holds the NF-e as authorised. The
        // workflow does not copy that state into the row: with P committed first, the refused case
        // is expected to stay in P.
        r.consulta.situacao = resposta == RespostaRoteiro::Cancelada ? QStringLiteral("C") : QStringLiteral("A");
        r.mensagem = resposta == RespostaRoteiro::Cancelada ? QStringLiteral("Cancelamento homologado") : QStringLiteral("Rejeição: prazo vencido");
        return r;
    }
    void gravarCancelamentoNFe(double id, db::Query&, const edoc::RespostaCancelamentoNFe&, edoc::DadosCancelamentoNFe&,
                               const edoc::LinhaCancelamentoNFe&) override
    {
        // This is the road's only write of state C. Finding C in the row together with "gravação"
        // in the list shows that the workflow came back to the road after the "C" answer.
        pedidos << QStringLiteral("gravação");
        escreve(id, "SITUACAO = 'C'");
    }
    bool cancelaFaturamento() const override { return faturamento; }

    // the send and resolve are not this road's part of the script
    bool lotePermitidoNFe(db::Query&) override { return false; }
    void iniciarLoteNFe() override {}
    void emProcessamentoNFe(int) override {}
    void incluirNoLoteNFe(const edoc::TNFe&, db::Query&) override {}
    void pedirLoteNFe(db::Query&, const std::function<void(const core::TRetornoManager&)>&) override {}
    edoc::RespostaEnvioNFe pedirNFeIgnorandoModo(const edoc::TNFe&, const QString&) override { return {{}, false}; }
    core::TRetornoManager consultarNFe(const QString&, double) override { return {}; }
    core::TRetornoManager pedirResolucaoNFe(int, const QString&, const core::TRetornoManager& c) override { return c; }
    void completarXmlNFe(double, const QString&) override {}
    std::optional<std::vector<core::TRetornoManager>> consultarReciboNFe(db::Query&) override { return std::nullopt; }
    void aplicarAutorizadaNFe(const core::TRetornoManager&) override {}
    void aplicarCanceladaNFe(const core::TRetornoManager&) override {}
    void descartarNFe(const QString&) override {}

private:
    // The assignment is pasted into the statement as text, so callers pass a fixed literal such as
    // "SITUACAO = 'C'"; only the id is bound. Nothing is committed here, which leaves the fate of
    // the write to the workflow's own unit of work.
    void escreve(double id, const char* atribuicao)
    {
        db::Query q(db_);
        q.sql() << QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET %1 WHERE ID_NOTA_FISCAL = :id").arg(QLatin1String(atribuicao));
        q.paramByName("id").setAsFloat(id);
        q.execSql();
    }
    db::Database db_;
};

// Each case rebuilds NF-e 7 with nfe(); the walk then adds others with outraNFe(). The expected
// results are read back from the table through coluna() and not from what the workflow reports.
class FluxoNFeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here as well; otherwise the seeding below would run on a test that was already given up.
        if (IsSkipped())
            return;
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semConfiguracao().semUsuario());
    }
    using CoreDbTest::exec;

    // Empties the whole table before inserting NF-e 7, so it must come before outraNFe() in a test
    // that uses both. The key literal has to stay equal to what chave(7) returns, since the
    // scripted answers are looked up by it.
    void nfe(const char* situacao)
    {
        exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                   " SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, NUMERO_PROTOCOLO) VALUES (7, 1, 1, 'NFE', '1', 7, :situacao, 1,"
                   " '23261211222333000181550010000000071000000070', '135260000000001')";
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.execSql();
    }
    // One more NF-e in A with its key (the selection's walk), with a return occurrence when asked.
    void outraNFe(int id, bool ocorrencia = false)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                   " SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, NUMERO_PROTOCOLO) VALUES (:id, 1, 1, 'NFE', '1', :id, 'A', 1, :chave, '135260000000002')";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("chave").setAsString(chave(id));
        q.execSql();
        if (!ocorrencia)
            return;
        // The two rows are tied by SEQUENCIAL_PEDIDO: the outbound invoice links the NF-e to an
        // order, and the return item points to the same order. One id serves for everything, so
        // for NF-e 9 the order, the invoice and the return item are all 9.
        for (const char* sql : {"INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO) VALUES (:id, :id, :id)",
                                "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV,"
                                " SEQUENCIAL_PEDIDO) VALUES (:id, :id, :id)"}) {
            db::Query o(db());
            o.sql() << sql;
            o.paramByName("id").setAsInteger(id);
            o.execSql();
        }
    }
    // For 7 it gives the same literal that nfe() inserts. The rows made by outraNFe() and the
    // expected lists of the walk both take their keys from here, so the two sides cannot drift
    // apart.
    static QString chave(int id)
    {
        return id == 7 ? QStringLiteral("23261211222333000181550010000000071000000070")
                       : QStringLiteral("2326121122233300018155001%1100000000%2").arg(id, 9, 10, QLatin1Char('0')).arg(id % 10);
    }
    // The column name goes into the SQL text and only the id is bound, so pass fixed names. The
    // first field is read without testing for an empty result, which means the NF-e must exist.
    QString coluna(const char* nome, int id)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id").arg(QLatin1String(nome));
        q.paramByName("id").setAsInteger(id);
        q.open();
        return q.field(0).asString();
    }
    // The short form for the single cancellation, tied to id 7. A column that nfe() does not fill,
    // such as JUSTIFICATIVA_CANCELAMENTO, is expected to compare equal to an empty string.
    QString coluna(const char* nome)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 7").arg(QLatin1String(nome));
        q.open();
        return q.field(0).asString();
    }
};

TEST_P(FluxoNFeDb, OnlyACancelledAnswerKeepsTheRoadsWritesAndTheUserIsToldEachFate)
{
    // Null pointers carry meaning in this table: a null `linha` demands an empty log and a null
    // `erro` demands that nothing is thrown. `cor` is compared only when there is a `linha`.
    struct Caso {
        const char* nome;
        const char* situacaoInicial;
        bool confirmado;
        bool processamento;          // the road commits P first
        RespostaRoteiro resposta;
        const char* situacao;        // the NF-e's state after the workflow
        const char* justificativa;   // the package's write, kept only with the commit
        QStringList pedidos;
        const char* linha;           // the last line of the log
        Qt::GlobalColor cor;
        const char* erro;            // raised to the caller
        int faturamentos;
        int caixasDeErro;
        int avisos;
    };
    // Take the refused case: the row starts in A, P is committed, the package writes 'do pacote',
    // the road answers "A", and the rollback removes the justification but not P. The unconfirmed
    // case also ends in P, because here the state is moved before the confirmation stops the
    // workflow.
    const Caso casos[] = {
        {"cancelled", "A", true, true, RespostaRoteiro::Cancelada, "C", "do pacote", {"pedido", "gravação"}, "Cancelamento homologado", Qt::darkGreen,
         nullptr, 1, 0, 0},
        {"refused: rolled back, left in P", "A", true, true, RespostaRoteiro::Recusada, "P", "", {"pedido"}, "Rejeição: prazo vencido", Qt::red, nullptr, 0, 0,
         0},
        {"no answer after P: rolled back, P stays, the box and the error", "A", true, true, RespostaRoteiro::Falha, "P", "", {"pedido"},
         "Configurando Cancelamento...", Qt::black, "sem resposta da autoridade", 0, 1, 0},
        {"a road that keeps the state: refused leaves it authorised", "A", true, false, RespostaRoteiro::Recusada, "A", "", {"pedido"},
         "Rejeição: prazo vencido", Qt::red, nullptr, 0, 0, 0},
        {"not confirmed: P and nothing asked", "A", false, true, RespostaRoteiro::Cancelada, "P", "", {}, nullptr, Qt::black, nullptr, 0, 0, 0},
        {"not authorised: the warning, nothing changes", "D", true, true, RespostaRoteiro::Cancelada, "D", "", {}, nullptr, Qt::black, nullptr, 0, 0, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        nfe(caso.situacaoInicial);
        RotaNFeRoteiro rota(db());
        rota.resposta = caso.resposta;
        rota.processamento = caso.processamento;
        // The workflow gets only a pointer to this object, so it has to outlive the call to
        // cancelar(). Its cancelamento_nota flag stands for the user's confirmation.
        edoc::DadosCancelamentoNFe dados;
        dados.cancelamento_nota = caso.confirmado;
        std::vector<std::pair<QString, QColor>> log;
        int faturamentos = 0;
        edoc::PassosFluxoNFe p;
        // The callbacks capture `log` and `faturamentos` by reference. Both are locals of this
        // turn of the loop, and the workflow is a temporary that is gone by the end of its
        // statement, so the references do not outlast them.
        p.log = [&](const QString& t, const QColor& cor) { log.emplace_back(t, cor); };
        p.utilizaNFe = [] { return 1; };
        p.cancelarFaturamentoSupplierPay = [&](double) { ++faturamentos; };
        p.dados = &dados;
        // Must be in place before the workflow runs, because the error box and the warning are
        // counted afterwards from what it recorded.
        ui::ScopedScriptedDialogs dialogos;
        try {
            edoc::FluxoNFe(rota, std::move(p)).cancelar(7, nullptr);
            // Reached only when cancelar() returned normally, so a case that names an error fails
            // here if nothing was thrown. The handler makes the opposite check and prints the
            // message of an exception nobody expected.
            EXPECT_EQ(caso.erro, nullptr);
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QLatin1String(caso.erro));
        }
        EXPECT_EQ(coluna("SITUACAO"), QLatin1String(caso.situacao));
        EXPECT_EQ(coluna("JUSTIFICATIVA_CANCELAMENTO"), QLatin1String(caso.justificativa));
        EXPECT_EQ(rota.pedidos, caso.pedidos);
        EXPECT_EQ(faturamentos, caso.faturamentos);
        // In the failure case the last line is still the black "Configurando Cancelamento...": the
        // failure is told by the error box and the exception, not by a further line in the log.
        if (caso.linha) {
            // Has to be an ASSERT, since back() on an empty vector is undefined behaviour.
            ASSERT_FALSE(log.empty());
            // Decoded as UTF-8 because the expected text has accents: the "ç" of "Rejeição" is two
            // bytes, which a Latin-1 reading would turn into two characters.
            EXPECT_EQ(log.back().first, QString::fromUtf8(caso.linha));
            EXPECT_EQ(log.back().second, QColor(caso.cor));
        } else {
            EXPECT_TRUE(log.empty());
        }
        int erros = 0, avisos = 0;
        for (const ui::Message& m : dialogos.shown()) {
            // Each comparison adds 0 or 1, so one pass over the recorded messages gives both
            // totals and messages of other kinds count in neither.
            erros += m.kind == ui::MessageKind::Error;
            avisos += m.kind == ui::MessageKind::Warning;
        }
        EXPECT_EQ(erros, caso.caixasDeErro);
        EXPECT_EQ(avisos, caso.avisos);
    }
}

TEST_P(FluxoNFeDb, TheWalkAsksTheOneRoadForEachNFeByItsOwnKeyAndSkipsAReturnOccurrence)
{
    // `situacoes` has one letter per NF-e in id order. "PCA" means 7 was refused and left in P, 8
    // was cancelled, and 9 kept its A because of the return occurrence.
    struct Caso {
        const char* nome;
        bool confirmado;
        std::map<QString, RespostaRoteiro> respostas;   // by key; the others cancelled
        QStringList perguntadas;                        // the keys the road was asked, in order
        const char* situacoes;                          // NF-e 7, 8 and 9 (with the return occurrence)
        bool erro;
    };
    const QString k7 = chave(7), k8 = chave(8);
    // An unconfirmed walk leaves "AAA", unlike the single cancellation, which ends in P: here the
    // confirmation is settled before any NF-e is moved. A refusal of 7 lets the walk go on to 8,
    // while a failure of 7 raises to the caller with 8 still in A and its key not asked.
    const Caso casos[] = {
        {"confirmed: each NF-e once, the return occurrence skipped", true, {}, {k7, k8}, "CCA", false},
        {"not confirmed: nothing asked, nothing changes", false, {}, {}, "AAA", false},
        {"a refusal stays with its NF-e, the next one is asked", true, {{k7, RespostaRoteiro::Recusada}}, {k7, k8}, "PCA", false},
        {"a failure ends the walk at its NF-e", true, {{k7, RespostaRoteiro::Falha}}, {k7}, "PAA", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Comes first because it deletes all the NF-e, including 8 and 9 of the previous case. The
        // return rows live in other tables that it does not touch, so they are cleared by the two
        // statements below before NF-e 9 is built again.
        nfe("A");
        exec("DELETE FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM");
        exec("DELETE FROM KAVRO_MAT.NOTA_SAIDA");
        outraNFe(8);
        outraNFe(9, true);
        // the grid's row may hold a stale key: the road reads the NF-e's own
        db::Query selecao(db());
        // The ORDER BY fixes the walk as 7, 8, 9, on which both the list of asked keys and the
        // point where a failure stops depend. If the workflow used the row's key, `chaves` would
        // hold 'antiga' and the comparison would fail.
        selecao.sql() << "SELECT ID_NOTA_FISCAL, 'antiga' CHAVE_ACESSO FROM KAVRO_NFE.NOTA_FISCAL ORDER BY ID_NOTA_FISCAL";
        selecao.open();
        RotaNFeRoteiro rota(db());
        rota.porChave = caso.respostas;
        edoc::DadosCancelamentoNFe dados;
        dados.cancelamento_nota = caso.confirmado;
        edoc::PassosFluxoNFe p;
        p.utilizaNFe = [] { return 1; };
        p.dados = &dados;
        ui::ScopedScriptedDialogs dialogos;
        bool erro = false;
        try {
            edoc::FluxoNFe(rota, std::move(p)).cancelarSelecao(selecao);
        } catch (const Error&) {
            erro = true;
        }
        EXPECT_EQ(erro, caso.erro);
        // The comparison covers order and repetition too: a key asked twice, or NF-e 9 asked at
        // all, makes the lists differ.
        EXPECT_EQ(rota.chaves, caso.perguntadas);
        QString situacoes;
        for (int id : {7, 8, 9})
            situacoes += coluna("SITUACAO", id);
        EXPECT_EQ(situacoes, QLatin1String(caso.situacoes));
    }
}

} // namespace

// The tests above are TEST_P, which googletest runs only once their suite is instantiated with
// parameters.
KAVRO_DB_TEST_SUITE(FluxoNFeDb);

} // namespace kavro::test
