// The registration of the CT-e's cargo insurance by the manager: each answer of the insurer and what it
// records on the CT-e's insurance rows, its trip order's insurance and the MDF-e that carries it; the
// cancellation of a registration; the date of a reply without one; the pending registrations resent
// within the insurer's days; a database error ending the run; and the whole road against the fake
// insurer on 127.0.0.1.
#include "FakeSeguradoraAverbacao.h"
#include "ScopedSettings.h"
#include "GerenciadorNativoTeste.h"
#include "core/CoreDbTest.h"
#include "integrations/AverbacaoCTe.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/core/Clock.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <map>

namespace kavro::test {
namespace {

using edoc::TTipoRetorno;
using edoc::TXMLAverbacao;

// Builds the insurer's answer that the tests vary. Its document number, 456, is never one that
// cte() gives to the small ids used here (id 1 gets 401), so a log line shows whether its number
// came from the reply or from the CT-e row. The error description is filled only together with an
// error code.
TXMLAverbacao respostaAverbacao(TTipoRetorno tipo, const QString& protocolo = QStringLiteral("0650000000001"),
                                const QString& codigoErro = {})
{
    TXMLAverbacao r;
    r.tipoRetorno = tipo;
    r.XML = QStringLiteral("<Response>resposta da seguradora</Response>");
    r.NumDoc = QStringLiteral("456");
    r.DataAverbacao = QStringLiteral("16/12/2026");
    r.HoraAverbacao = QStringLiteral("10:20:30");
    r.ProtocoloAverbacao = protocolo;
    r.CodigoErro = codigoErro;
    r.DescCompletaErro = codigoErro.isEmpty() ? QString() : QStringLiteral("Documento com erro");
    return r;
}

// Runs the registration against real tables with the insurer replaced by scripted answers. A test
// creates CT-e with cte(), puts a reply per id in respostas_, opens a selection and runs
// averbacao() over it; it then reads the outcome from the insurance rows, the calls in chamadas_
// and the coloured lines in log_. The CT-e all hang from trip order 811 and MDF-e 91, so one
// registration can be followed through the three places that record it.
class AverbacaoCTeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // Insurer 1 has resending switched on with a limit of 5 days, which the pending test
        // probes at 5 and 6 days.
        exec("INSERT INTO KAVRO_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE, CODIGO_ATM, USUARIO_WEB_SERVICE, SENHA_WEB_SERVICE,"
             " BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO) VALUES (1, 'ATM', 1, '00150', 'transp', 'segredo', 1, 5)");
        // Insurer 2 has the same 5 days but resending switched off, so a pending CT-e of its own
        // is held back by the switch and not by its age.
        exec("INSERT INTO KAVRO_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE, BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO)"
             " VALUES (2, 'Outra', 1, 0, 5)");
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (81, 1)");
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_PEDIDO) VALUES (811, 81, 5001)");
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, ID_SEGURADORA) VALUES (1, 811, 1)");
        // The same trip order is also insured with insurer 2, to show that a registration by
        // insurer 1 writes its number on the matching row only.
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, ID_SEGURADORA) VALUES (2, 811, 2)");
        exec("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO_MDFE) VALUES (91, 1, 9001, 'A')");
        exec("INSERT INTO KAVRO_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO) VALUES (95, 91, 1)");
    }
    // Declaring this overload hides the base class's exec, which is why the using line after it is
    // needed for the calls with plain literals.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;

    // A CT-e of the trip order 811 carried by MDF-e 91, with one carrier insurance row at `seguradora`.
    void cte(int id, const char* situacao, const char* situacaoAverbacao = nullptr, int seguradora = 1, int diasEmissao = 0)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, TIPO_CTE, ID_CTE_VIAGEM_PEDIDO,"
                   " DATA_EMISSAO, ARQUIVO_CTE, XML_CANCELAMENTO) VALUES (:id, 1, :numero, :situacao, 0, 811, :emissao, '<cteProc/>', '<procEventoCTe/>')";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(400 + id);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        // Counts back whole days from the workstation's date and fixes the hour at 8:00, so the
        // age in days does not depend on the time at which the test runs.
        q.paramByName("emissao").setAsDateTime(QDateTime(workstationNow().date().addDays(-diasEmissao), QTime(8, 0)));
        q.execSql();
        db::Query s(db());
        s.sql() << "INSERT INTO KAVRO_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, ID_SEGURADORA, RESPONSAVEL_SEGURO, SITUACAO_AVERBACAO,"
                   " XML_RETORNO_AVERBACAO) VALUES (:id, :id_cte, :seguradora, 4, :situacao, :xml)";
        s.paramByName("id").setAsInteger(id * 10);
        s.paramByName("id_cte").setAsInteger(id);
        s.paramByName("seguradora").setAsInteger(seguradora);
        s.paramByName("situacao").setAsString(situacaoAverbacao ? QLatin1String(situacaoAverbacao) : QString());
        // A CT-e with an earlier state also gets an earlier reply, which lets a test tell a reply
        // that was overwritten from one left untouched.
        s.paramByName("xml").setAsString(situacaoAverbacao ? QStringLiteral("<Response>anterior</Response>") : QString());
        s.execSql();
        // Without this link the registration would have no path to MDF-e 91 and its insurance row
        // 95.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, ID_CTE) VALUES (91, %1)").arg(id));
    }
    // The column name is pasted into the SQL text, so pass only literals. A NULL column reads as
    // an empty string.
    QString seguro(int id, const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_FIS.CTE_SEGURO WHERE ID_CTE = %2").arg(QLatin1String(coluna)).arg(id)).toString();
    }
    // Returns a count instead of a yes or no, so that a duplicated registration row shows up as 2.
    int averbacoesMDFe(const QString& numero)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.MDFE_SEGURO_AVERBACAO WHERE NUMERO_AVERBACAO = '%1'").arg(numero)).toInt();
    }
    QString numeroViagem(int idSeguro)
    {
        return valor(QStringLiteral("SELECT NUMERO_AVERBACAO FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO_SEGURO WHERE ID_CTE_VIAGEM_PEDIDO_SEGURO = %1")
                         .arg(idSeguro))
            .toString();
    }
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoCTeTeste(db(), ids); }
    // The callbacks capture the fixture, so the returned object must not outlive the test. With
    // seamReal the enviar callback stays unset and the sending takes its real road to the service
    // configured in the settings.
    edoc::AverbacaoCTe averbacao(bool seamReal = false)
    {
        edoc::ContextoAverbacaoCTe c;
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.reselecionar = [this](db::Query&) { ++reselecoes_; };
        // The fixture keeps ownership of the reopened query and hands out a bare pointer, which
        // stays valid until the next reopening replaces it.
        c.reabrirSelecao = [this] {
            selecao_ = std::make_unique<db::Query>(db());
            selecao_->sql() << edoc::sqlCTeSelecionado();
            selecao_->open();
            return selecao_.get();
        };
        if (!seamReal)
            c.enviar = [this](bool cancelamento, double id) {
                // The call is noted before the reply is looked up, so a CT-e sent without a
                // scripted reply is still seen. Such a CT-e gets the "no web service" answer,
                // which changes nothing, as the table test shows.
                chamadas_.push_back({cancelamento, int(id)});
                const auto it = respostas_.find(int(id));
                return it == respostas_.end() ? respostaAverbacao(TTipoRetorno::trNaoUtilizaWebService) : it->second;
            };
        return edoc::AverbacaoCTe(std::move(c));
    }
    // Picks the log lines by colour, green for success and red for errors, and drops the empty
    // ones so that spacing in the log does not matter.
    QStringList linhas(const QColor& cor) const
    {
        QStringList r;
        for (const auto& [t, c] : log_)
            if (c == cor && !t.isEmpty())
                r << t;
        return r;
    }

    // Keyed by ID_CTE, not by document number.
    std::map<int, TXMLAverbacao> respostas_;
    // Each entry is the cancellation flag and the ID_CTE, in the order of sending: {true, 2} means
    // that CT-e 2 was sent as a cancellation.
    std::vector<std::pair<bool, int>> chamadas_;
    std::vector<std::pair<QString, QColor>> log_;
    std::unique_ptr<db::Query> selecao_;
    int reselecoes_ = 0;
};

TEST_P(AverbacaoCTeDb, ARegistrationIsRecordedOnTheCTeTheTripOrderAndOnceOnTheMDFe)
{
    cte(1, "A");
    respostas_[1] = respostaAverbacao(TTipoRetorno::trAverbado, QStringLiteral("0650000000001"));
    auto s = selecao({1});
    averbacao().averbarCTes(*s);
    EXPECT_EQ(seguro(1, "SITUACAO_AVERBACAO"), QStringLiteral("A"));
    EXPECT_EQ(seguro(1, "ORIGEM_AVERBACAO"), QStringLiteral("A"));
    EXPECT_EQ(seguro(1, "PROTOCOLO_AVERBACAO"), QStringLiteral("0650000000001"));
    EXPECT_EQ(seguro(1, "XML_RETORNO_AVERBACAO"), QStringLiteral("<Response>resposta da seguradora</Response>"));
    EXPECT_FALSE(seguro(1, "USUARIO_AVERBACAO").isEmpty());
    // The reply's separate texts "16/12/2026" and "10:20:30" are read day first and joined into
    // one timestamp.
    EXPECT_EQ(valor("SELECT DATA_AVERBACAO FROM KAVRO_FIS.CTE_SEGURO WHERE ID_CTE = 1").toDateTime(),
              QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30)));
    EXPECT_EQ(numeroViagem(1), QStringLiteral("0650000000001")) << "the trip order's insurance of the same insurer";
    EXPECT_TRUE(numeroViagem(2).isEmpty()) << "another insurer's is left alone";
    EXPECT_EQ(averbacoesMDFe(QStringLiteral("0650000000001")), 1);
    EXPECT_EQ(linhas(Qt::darkGreen), QStringList{QStringLiteral("Averbação Seguro. CTe 456 Averbado com Sucesso! Protocolo Averbação: 0650000000001")});
    EXPECT_EQ(chamadas_, (std::vector<std::pair<bool, int>>{{false, 1}}));

    // The selection is opened afresh so that the second run starts from the state the first one
    // recorded, with the same protocol number still scripted.
    auto s2 = selecao({1});
    averbacao().averbarCTes(*s2);
    EXPECT_EQ(averbacoesMDFe(QStringLiteral("0650000000001")), 1) << "a second run adds no second row";
}

TEST_P(AverbacaoCTeDb, EachAnswerOfTheInsurerAsATable)
{
    // One row of the table: the CT-e's state and its insurance state before the run, the insurer's
    // answer, then the insurance state and the green and red lines expected after it.
    struct Caso {
        const char* nome;
        const char* situacao;             // of the CT-e
        const char* averbacaoAntes;
        TXMLAverbacao resposta;
        QString averbacaoDepois;
        QStringList verdes, vermelhas;
    };
    // The two error rows differ in more than the code. Error 001 keeps the state P and logs the
    // reply's number, 456; error 904 turns A into P and logs the row's number, 401. A test answer
    // counts as a success, and the CT-e's own state decides whether it is recorded as A or C.
    const std::vector<Caso> casos = {
        {"error 001: logged, nothing recorded", "A", "P", respostaAverbacao(TTipoRetorno::trErroAverbacao, {}, QStringLiteral("001")),
         QStringLiteral("P"), {}, {QStringLiteral("Averbação Seguro. CTe 456. Erro: 001 | Documento com erro")}},
        {"another error: pending, the row's number", "A", "A", respostaAverbacao(TTipoRetorno::trErroAverbacao, {}, QStringLiteral("904")),
         QStringLiteral("P"), {}, {QStringLiteral("Averbação Seguro. CTe 401. Erro: 904 | Documento com erro")}},
        {"a test registration", "A", nullptr, respostaAverbacao(TTipoRetorno::trTeste), QStringLiteral("A"),
         {QStringLiteral("Averbação Seguro. CTe 456 Averbado com Sucesso! Protocolo Averbação: 0650000000001")}, {}},
        {"a test cancellation, the same text", "C", "A", respostaAverbacao(TTipoRetorno::trTeste), QStringLiteral("C"),
         {QStringLiteral("Averbação Seguro. CTe 456 Averbado com Sucesso! Protocolo Averbação: 0650000000001")}, {}},
        {"a cancellation registered", "C", "A", respostaAverbacao(TTipoRetorno::trAverbado), QStringLiteral("C"),
         {QStringLiteral("Averbação Seguro. CTe 456 Cancelamento Averbação com Sucesso! Protocolo Averbação: 0650000000001")}, {}},
        {"no web service: nothing", "A", "P", respostaAverbacao(TTipoRetorno::trNaoUtilizaWebService), QStringLiteral("P"), {}, {}},
        {"no insurer: nothing", "A", "P", respostaAverbacao(TTipoRetorno::trNaoPossuiSeguradora), QStringLiteral("P"), {}, {}},
    };
    int id = 0;
    for (const Caso& c : casos) {
        // The cases share one database, so each gets a CT-e of its own.
        ++id;
        cte(id, c.situacao, c.averbacaoAntes);
        // Gives every case the same document number; otherwise the second case would log 402 and
        // the expected text would depend on its position in the table.
        exec(QStringLiteral("UPDATE KAVRO_FIS.CTE SET NUMERO_DOCUMENTO = 401 WHERE ID_CTE = %1").arg(id));
        respostas_[id] = c.resposta;
        log_.clear();
        auto s = selecao({id});
        averbacao().averbarCTes(*s);
        EXPECT_EQ(seguro(id, "SITUACAO_AVERBACAO"), c.averbacaoDepois) << c.nome;
        EXPECT_EQ(linhas(Qt::darkGreen), c.verdes) << c.nome;
        EXPECT_EQ(linhas(Qt::red), c.vermelhas) << c.nome;
        // The calls are not cleared between cases as the log is, hence the look at the last one.
        // The flag must be true exactly when the CT-e is in state C. The answers that record
        // nothing are checked too, since the CT-e is still handed to the sending callback.
        EXPECT_EQ(chamadas_.back(), std::make_pair(QLatin1String(c.situacao) == QLatin1String("C"), id)) << c.nome;
    }
    // Ids 1 and 2 are the first two cases of the table, so these checks depend on the order of its
    // rows.
    EXPECT_EQ(seguro(1, "XML_RETORNO_AVERBACAO"), QStringLiteral("<Response>anterior</Response>")) << "001 records nothing";
    EXPECT_EQ(seguro(2, "XML_RETORNO_AVERBACAO"), QStringLiteral("<Response>anterior</Response>")) << "an error records only the state";
}

TEST_P(AverbacaoCTeDb, ACancelledRegistrationLeavesTheMDFeAndAReplyWithoutDateTakesTheServersTime)
{
    cte(1, "C", "A");
    // Puts in place what an earlier registration would have left on the MDF-e. The number must
    // equal the default protocol of respostaAverbacao(), because the cancellation is expected to
    // remove the row with that number.
    exec("INSERT INTO KAVRO_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO) VALUES (1, 95, '0650000000001')");
    TXMLAverbacao r = respostaAverbacao(TTipoRetorno::trAverbado);
    // Blanks, not an empty text, so the date has to be trimmed before it is judged missing. The
    // reply keeps its hour, 10:20:30, which must not be used without a date.
    r.DataAverbacao = QStringLiteral("  ");
    r.XML = QStringLiteral("<Response>cancelada</Response>");
    respostas_[1] = r;
    // Two minutes of slack on each side allow for a difference between the database server's clock
    // and this machine's.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-120);
    auto s = selecao({1});
    averbacao().averbarCTes(*s);
    EXPECT_EQ(seguro(1, "SITUACAO_AVERBACAO"), QStringLiteral("C"));
    EXPECT_EQ(seguro(1, "XML_RETORNO_CANCELAMENTO"), QStringLiteral("<Response>cancelada</Response>"));
    EXPECT_FALSE(seguro(1, "USUARIO_CANCELAMENTO").isEmpty());
    const QDateTime data = valor("SELECT DATA_CANCELAMENTO FROM KAVRO_FIS.CTE_SEGURO WHERE ID_CTE = 1").toDateTime();
    EXPECT_TRUE(data >= antes && data <= QDateTime::currentDateTime().addSecs(120)) << data.toString().toStdString();
    EXPECT_EQ(averbacoesMDFe(QStringLiteral("0650000000001")), 0) << "the MDF-e's registration row deleted";
}

TEST_P(AverbacaoCTeDb, APendingCancelledCTeIsResentWithinTheInsurersDaysOnly)
{
    cte(1, "A");                        // the selection
    // With a limit of 5, the fifth day still counts and the sixth does not. CT-e 2 and 3 differ
    // only in this, and each of the next three fails one other condition.
    cte(2, "C", "P", 1, 5);             // pending, five days ago: resent
    cte(3, "C", "P", 1, 6);             // six days ago: not
    cte(4, "C", "P", 2, 0);             // an insurer that does not resend
    cte(5, "C", "A", 1, 0);             // registered: not pending
    cte(6, "A", "P", 1, 0);             // not cancelled
    exec("UPDATE KAVRO_FIS.CTE_SEGURO SET XML_RETORNO_AVERBACAO = NULL WHERE ID_CTE = 1");
    EXPECT_EQ(edoc::ctePendentesAverbacao(), QVariantList{2.0});

    respostas_[1] = respostaAverbacao(TTipoRetorno::trAverbado, QStringLiteral("0650000000001"));
    respostas_[2] = respostaAverbacao(TTipoRetorno::trAverbado, QStringLiteral("0650000000002"));
    auto s = selecao({1});
    averbacao().averbarSeguroCTe(*s);
    // The selected CT-e goes first as a registration. CT-e 2 was not in the selection, so its call
    // shows that the pending ones are added after it, and sent as cancellations.
    EXPECT_EQ(chamadas_, (std::vector<std::pair<bool, int>>{{false, 1}, {true, 2}}));
    EXPECT_EQ(seguro(2, "SITUACAO_AVERBACAO"), QStringLiteral("C"));
    EXPECT_EQ(reselecoes_, 1);
}

TEST_P(AverbacaoCTeDb, ADatabaseErrorEndsTheRunInRedAfterTheReselection)
{
    cte(1, "A");
    cte(2, "A");
    TXMLAverbacao ruim = respostaAverbacao(TTipoRetorno::trAverbado);
    // This date is not blank, so the server's time does not replace it; day 32 of month 13 fails
    // when it is written.
    ruim.DataAverbacao = QStringLiteral("32/13/2026");
    respostas_[1] = ruim;
    respostas_[2] = respostaAverbacao(TTipoRetorno::trAverbado);
    auto s = selecao({1, 2});
    averbacao().averbarSeguroCTe(*s);
    // CT-e 2 has a good reply scripted, so its absence from the calls can only come from the run
    // having stopped.
    EXPECT_EQ(chamadas_.size(), 1u) << "the CT-e after the failing one are not processed";
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().second, QColor(Qt::red));
    EXPECT_TRUE(log_.back().first.contains(QStringLiteral("32/13/2026")));
    // The state is still empty, as cte() left it, although the insurer had answered that the CT-e
    // was registered.
    EXPECT_EQ(seguro(1, "SITUACAO_AVERBACAO"), QString()) << "nothing half-written";
    // The reselection happens once even when the run fails, just as after a successful run.
    EXPECT_EQ(reselecoes_, 1);
}

TEST_P(AverbacaoCTeDb, TheRoadThroughTheInsurersServiceRecordsItsProtocol)
{
    ScopedSettings configuracao;
    FakeSeguradora seguradora;
    // The address has to be set before the run, since the real road is the one that uses it.
    configuracao.set(QStringLiteral("averbacao/endereco"), seguradora.url() + QStringLiteral("/"));
    cte(1, "A");
    auto s = selecao({1});
    averbacao(true).averbarSeguroCTe(*s);
    EXPECT_EQ(seguro(1, "SITUACAO_AVERBACAO"), QStringLiteral("A"));
    // This protocol is not the one respostaAverbacao() supplies, and no reply is scripted here, so
    // it can only have come from the fake insurer's service.
    EXPECT_EQ(seguro(1, "PROTOCOLO_AVERBACAO"), QStringLiteral("0650123456789"));
    EXPECT_EQ(valor("SELECT DATA_AVERBACAO FROM KAVRO_FIS.CTE_SEGURO WHERE ID_CTE = 1").toDateTime(),
              QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30)));
    EXPECT_EQ(averbacoesMDFe(QStringLiteral("0650123456789")), 1);
}

KAVRO_DB_TEST_SUITE(AverbacaoCTeDb);

} // namespace
} // namespace kavro::test
