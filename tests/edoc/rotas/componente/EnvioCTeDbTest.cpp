// The road of the plant's CT-e through the CT-e component over the tax-authority simulator: one request
// per CT-e in the grid's order, the fates of each (authorised with its XML, denied, rejected, the lost
// reply, a failure after the reply, a failing pre-send check), the emission form stamped, the checks
// before a send or a resolve, the resolve with its consult (also a reply that is not XML), the result
// line's colours and the e-mail and insurance after a run.
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "LogEdocTeste.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/ConsultasCTe.h"
#include "edoc/rotas/componente/EnvioCTe.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::simulador::Destino;
using edoc::simulador::Operacao;

// A CT-e component whose consult answers a fixed text (a reply that is not XML).
class CTeConsultaTexto : public edoc::TspdCTe {
public:
    explicit CTeConsultaTexto(QString resposta) : resposta_(std::move(resposta)) {}
    QString CNPJ() const override { return QStringLiteral("11222333000181"); }
    QString UF() const override { return QStringLiteral("CE"); }
    // Ignores the key and hands back the text given to the constructor. The company and state
    // above are fixed values, and the overrides below return nothing, so this text is the only
    // reply a test can feed in.
    QString ConsultarCT(const QString&) override { return resposta_; }
    QString ConsultarDistribuicaoDFe(const QString&, const QString&, edoc::TipoNSU, const QString&) override { return {}; }
    QString DescompactarXMLZip(const QString&) override { return {}; }
    QString EnviarDesacordo(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void ExportarDACTEParaPDF(const QString&, const QString&, const QString&, int) override {}

private:
    QString resposta_;
};

// Each test inserts its rows, scripts the simulator and calls a fresh EnvioCTe from envio(). What
// the callbacks collect lives here and not in that object, so counts and log lines add up over
// several calls within one test.
class EnvioCTeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        // The base goes first because everything below needs db().
        CoreDbTest::SetUp();
        // A skip raised in the base's SetUp only leaves that function, so this one has to return
        // by itself before it touches the database.
        if (IsSkipped())
            return;
        // The simulator's register is one global object shared by the tests of the process. It is
        // emptied here and again in TearDown so that fates, faults and recorded requests do not
        // reach the next test.
        registro().limpa();
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semUsuario());
        // The issuer that the rows of cte() and the trip of the load-list test refer to.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (701, 'Transportes do Frigorífico')");
        spd_ = spdCTeTeste(xmls_.path());
    }
    void TearDown() override
    {
        registro().limpa();
        CoreDbTest::TearDown();
    }
    static edoc::simulador::RegistroSefaz& registro() { return edoc::simulador::RegistroSefaz::global(); }
    // Declaring this overload hides the base's exec, which is why the using line below brings the
    // const char* form back for plain literals.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;

    static QString chaveCTe(int numero) { return chaveCTeTeste(numero); }
    // A closed CT-e of company 1 with its key.
    void cte(int id, int numero, const char* situacao = "D")
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                   " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, TIPO_CTE) VALUES (:id, 1, 701, 'CTe', '1', :numero, :situacao, 1, :chave, 1, 0)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("chave").setAsString(chaveCTe(numero));
        q.execSql();
    }
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoCTeTeste(db(), ids); }
    // The column name is spliced into the SQL because a name cannot be bound as a parameter, so
    // pass literals only. A missing row also gives an empty string: an isEmpty check alone does
    // not prove that the row is there.
    QString coluna(int id, const char* nome)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_FIS.CTE WHERE ID_CTE = :id").arg(QLatin1String(nome));
        q.paramByName("id").setAsInteger(id);
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    }
    // Joins the states in the order of the ids given, so CT-e 1 in P and CT-e 2 in D read "PD". A
    // missing row adds nothing and shows as a shorter string.
    QString situacoes(std::initializer_list<int> ids)
    {
        QString s;
        for (int id : ids)
            s += coluna(id, "SITUACAO");
        return s;
    }
    // The callbacks capture this fixture, so the context must not be used after the test. With no
    // component given it runs over the simulated spd_.
    edoc::ContextoEnvioCTe contexto(edoc::TspdCTe* componente = nullptr)
    {
        edoc::ContextoEnvioCTe c;
        c.spdCTe = componente ? componente : spd_.get();
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        // A run may clear the log, so assertions on log_ see only the lines written since the last
        // clear.
        c.limparLog = [this] { log_.clear(); };
        // Read at the time of the call: a test may change forma_ after the context was built and
        // the run still sees the new form.
        c.formaEmissao = [this] { return forma_; };
        // Stands in for the plant's document writer. It reads the number from the row, derives the
        // key from it and puts that same key in the TX2, so that the simulator's fates, which are
        // set by key, find the CT-e.
        c.gerarTX2 = [this](edoc::TCTe& cte) {
            const QString numero = coluna(cte.id_cte, "NUMERO_DOCUMENTO");
            cte.chave_acesso = chaveCTe(numero.toInt());
            cte.CTe = QStringList{QStringLiteral("incluirCTe"), QStringLiteral("id_3=CTe") + cte.chave_acesso, QStringLiteral("serie_11=1"),
                                  QStringLiteral("nCT_12=") + numero, QStringLiteral("vTPrest_228=350.00"), QStringLiteral("salvarCTe")};
            // Counted before the hook runs, so a hook that throws still leaves its document in the
            // count.
            ++documentos_;
            if (aoGerarTX2_)
                aoGerarTX2_(numero.toInt());
        };
        // The pre-send check: false for an id listed in recusados_. The id arrives as a double and
        // is cut to int for the lookup.
        c.validarDados = [this](const QString&, double id) { return !recusados_.contains(int(id)); };
        c.validaException = [](const QString& r) { edoc::validaException(r, QStringLiteral("|")); };
        c.email = [this](db::Query&) { ++emails_; };
        c.averbar = [this](db::Query&) { ++averbacoes_; };
        c.reselecionar = [this](db::Query&) { ++reselecoes_; };
        return c;
    }
    edoc::EnvioCTe envio() { return edoc::EnvioCTe(contexto()); }
    // The grid's order is given as document numbers without padding (101 becomes "101"), not as
    // the ids that selecao() takes.
    static QStringList ordem(std::initializer_list<int> numeros)
    {
        QStringList r;
        for (int n : numeros)
            r << QString::number(n);
        return r;
    }
    QStringList textosLog() const { return textosLogEdoc(log_); }
    std::optional<LinhaLogEdoc> linhaQueComeca(const QString& inicio) const { return linhaLogQueComeca(log_, inicio); }
    // The keys in the order in which the simulator was asked to convert them, which is how a test
    // sees both the order of the run and which CT-e never got that far.
    QStringList chavesConvertidas() const
    {
        QStringList r;
        for (const auto& e : registro().envios(Operacao::Conversao))
            r << e.chave;
        return r;
    }

    // Declared before spd_, which was created over this path: members are destroyed in reverse
    // order, so the component goes before its directory does.
    QTemporaryDir xmls_;
    std::unique_ptr<edoc::TspdCTe> spd_;
    std::vector<LinhaLogEdoc> log_;
    edoc::TFormaEmissao forma_{1, QStringLiteral("Normal"), {}};
    // Holds ids (4), while aoGerarTX2_ below receives document numbers (104).
    QList<int> recusados_;
    int documentos_ = 0;
    std::function<void(int)> aoGerarTX2_;
    int emails_ = 0;
    int averbacoes_ = 0;
    int reselecoes_ = 0;
};

TEST_P(EnvioCTeDb, EachCTeMeetsItsFateOnePerRequestInTheGridsOrder)
{
    cte(1, 101);   // authorised
    cte(2, 102);   // denied
    cte(3, 103);   // rejected: the send does not apply D
    cte(4, 104);   // the pre-send check fails: nothing converted or sent
    cte(5, 105);   // a failure after the reply: an authorisation without protocol
    cte(6, 106);   // authorised after all of them
    // CT-e without a fate of their own, here 101 and 106, are authorised by the simulator.
    registro().defineDestino(chaveCTe(102), Destino::denegar());
    registro().defineDestino(chaveCTe(103), Destino::rejeitar(QStringLiteral("611"), QStringLiteral("Rejeicao: CNPJ invalido")));
    recusados_ << 4;
    auto s = selecao({1, 2, 3, 4, 5, 6});
    // The order differs from the order of the ids on purpose: 106 goes first and 105 last. Number
    // 999 belongs to no CT-e of the selection and must be passed over without ending the run.
    const auto ordemGrade = ordem({106, 101, 102, 103, 104, 999, 105});
    // 105's reply is scripted as its document is built, just before its request
    aoGerarTX2_ = [](int numero) {
        // The reply says 100 but its infProt has no nProt, so writing the authorisation fails
        // although the authority accepted the document. The key has to be 105's own, hence the arg
        // at the end.
        if (numero == 105)
            registro().respondeXml(Operacao::Envio, QStringLiteral("<retCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                                                   "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>"
                                                                   "<protCTe versao=\"4.00\"><infProt><chCTe>%1</chCTe>"
                                                                   "<dhRecbto>2026-12-17T10:00:00-03:00</dhRecbto><cStat>100</cStat>"
                                                                   "<xMotivo>Autorizado o uso do CT-e</xMotivo></infProt></protCTe></retCTe>")
                                                        .arg(chaveCTe(105)));
    };
    edoc::EnvioCTe e = envio();
    e.transmitirCTe(*s, ordemGrade);

    // In the order of the ids: 101 authorised, 102 denied, 103 still P because a send does not
    // apply a rejection, 104 still D because it never started, 105 left in P by the failure after
    // the reply, 106 authorised.
    EXPECT_EQ(situacoes({1, 2, 3, 4, 5, 6}), QStringLiteral("AGPDPA"));
    EXPECT_EQ(chavesConvertidas(), (QStringList{chaveCTe(106), chaveCTe(101), chaveCTe(102), chaveCTe(103), chaveCTe(105)}))
        << "one conversion per CT-e, in the grid's order, none for the refused one";
    for (int id : {1, 6}) {
        EXPECT_FALSE(coluna(id, "NUMERO_PROTOCOLO").isEmpty()) << id;
        EXPECT_FALSE(coluna(id, "DATA_AUTORIZACAO").isEmpty()) << id;
        EXPECT_TRUE(coluna(id, "ARQUIVO_CTE").contains(QLatin1String("cteProc"))) << "the component's -cte.xml stored";
        EXPECT_FALSE(coluna(id, "USUARIO_TRANSMISSAO").isEmpty()) << id;
    }
    EXPECT_TRUE(coluna(4, "USUARIO_TRANSMISSAO").isEmpty()) << "nothing written for the refused CT-e";
    // Six CT-e less the refused 104: the pre-send check comes before the TX2 is built.
    EXPECT_EQ(documentos_, 5);

    // The result lines carry the number padded to nine digits, while the progress lines checked
    // further down carry it plain, as in "CTe 101".
    const auto autorizada = linhaQueComeca(QStringLiteral("CTe: 000000101 : Resultado: 100  "));
    ASSERT_TRUE(autorizada.has_value()) << textosLog().join('\n').toStdString();
    EXPECT_EQ(autorizada->cor, QColor(Qt::darkGreen));
    const auto negada = linhaQueComeca(QStringLiteral("CTe: 000000102 : Resultado: 110"));
    ASSERT_TRUE(negada.has_value());
    EXPECT_EQ(negada->cor, QColor(Qt::red));
    const auto rejeitada = linhaQueComeca(QStringLiteral("CTe: 000000103 : Resultado: 611  Rejeicao: CNPJ invalido"));
    ASSERT_TRUE(rejeitada.has_value());
    EXPECT_EQ(rejeitada->cor, QColor(Qt::red));
    // This line begins with the error text instead of the usual "CTe: number", so the test looks
    // for it by that text.
    const auto semProtocolo = linhaQueComeca(QStringLiteral("Problemas ao setar a CTe para Autorizada"));
    ASSERT_TRUE(semProtocolo.has_value()) << "the failure after the reply is logged";
    EXPECT_EQ(semProtocolo->cor, QColor(Qt::red));
    EXPECT_TRUE(textosLog().contains(QStringLiteral("CTe 101 enviado a SEFAZ.")));
    EXPECT_TRUE(textosLog().contains(QStringLiteral("CTe 101 aguardando retorno da SEFAZ")));
    EXPECT_FALSE(textosLog().contains(QStringLiteral("CTe 104 enviado a SEFAZ.")));
    // One call for the run, not one per CT-e, and neither the rejection of 103 nor the failure of
    // 105 prevents it.
    EXPECT_EQ(emails_, 1) << "the e-mail after a complete run";
}

TEST_P(EnvioCTeDb, TheLostReplyStopsTheRunWithTheCTeInProcessingAndTheResolveRecordsItsAuthorisation)
{
    cte(1, 101);
    cte(2, 102);
    // The simulated authority keeps the CT-e and only the answer is lost. That is what lets the
    // resolve below find an authorisation without a second send.
    registro().defineDestino(chaveCTe(101), Destino::respostaPerdida());
    auto s = selecao({1, 2});
    // enviarCTe wraps the run with the checks, the log and the reselection: the failure ends up as
    // a red line here, whereas transmitirCTe lets its error out, as the test of the failing steps
    // shows.
    envio().enviarCTe(*s, ordem({101, 102}));
    // 101 was put in P before its request and stays there, since nobody knows yet what the
    // authority did. 102 was not reached.
    EXPECT_EQ(situacoes({1, 2}), QStringLiteral("PD")) << "the next CT-e is not sent";
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().cor, QColor(Qt::red));
    EXPECT_EQ(reselecoes_, 1);
    EXPECT_EQ(emails_, 0);
    EXPECT_EQ(averbacoes_, 0);
    EXPECT_TRUE(coluna(1, "ARQUIVO_CTE").isEmpty());

    // A new selection is opened because the row went from D to P, and a resolve accepts only CT-e
    // in P.
    auto r = selecao({1});
    envio().resolverSelecaoCTe(*r);
    EXPECT_EQ(situacoes({1}), QStringLiteral("A"));
    EXPECT_FALSE(coluna(1, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_TRUE(coluna(1, "ARQUIVO_CTE").contains(QLatin1String("cteProc"))) << "the resolve records its XML";
    // It was 0 after the broken send, so this one call comes from the resolve.
    EXPECT_EQ(averbacoes_, 1) << "the insurance after the resolve";
    EXPECT_TRUE(textosLog().contains(QStringLiteral("Consultando CTe ...")));
}

TEST_P(EnvioCTeDb, TheEmissionFormIsStampedWithTheContingencyOfFSDAOnly)
{
    cte(1, 101);
    cte(2, 102);
    // The component's mode and the form given to the run are two separate settings. The test moves
    // them together, as it does again for SVC-RS.
    spd_->SetModoOperacao(edoc::moFSDA);
    forma_ = *edoc::formaEmissaoCTe(QStringLiteral("FS-DA"));
    // The lookup gives the form without a reason, and the checks before a send refuse FS-DA
    // without one.
    forma_.MotivoContingencia = QStringLiteral("Falha de comunicação com a SEFAZ");
    auto s = selecao({1});
    envio().transmitirCTe(*s, ordem({101}));
    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("5"));
    EXPECT_FALSE(coluna(1, "CONTINGENCIA_DATA").isEmpty());
    EXPECT_EQ(coluna(1, "CONTINGENCIA_JUSTIFICATIVA"), QStringLiteral("Falha de comunicação com a SEFAZ"));
    // The simulator does not authorise a document emitted in FS-DA, so the CT-e ends in P, which
    // for this form is the good outcome and explains the green line below.
    EXPECT_EQ(situacoes({1}), QStringLiteral("P")) << "registered in contingency";
    const auto linha = linhaQueComeca(QStringLiteral("CTe: 000000101 : Resultado: "));
    ASSERT_TRUE(linha.has_value()) << textosLog().join('\n').toStdString();
    EXPECT_EQ(linha->cor, QColor(Qt::darkGreen)) << "P in FS-DA is green";

    spd_->SetModoOperacao(edoc::moSVCRS);
    forma_ = *edoc::formaEmissaoCTe(QStringLiteral("SVC-RS"));
    // The reason is filled in here as well, so the empty columns below show that the form decides
    // what is stored and not a missing reason.
    forma_.MotivoContingencia = QStringLiteral("Falha de comunicação com a SEFAZ");
    auto s2 = selecao({2});
    envio().transmitirCTe(*s2, ordem({102}));
    EXPECT_EQ(coluna(2, "FORMA_EMISSAO"), QStringLiteral("7"));
    EXPECT_TRUE(coluna(2, "CONTINGENCIA_DATA").isEmpty());
    EXPECT_TRUE(coluna(2, "CONTINGENCIA_JUSTIFICATIVA").isEmpty());
}

// A CT-e of the run fails before it leaves the workstation (its TX2, its conversion, its signature): it
// is back with the state, transmitting user, emission form and contingency columns it had before the FS-DA
// stamp, and the run ends saying nothing was sent; the one before it was transmitted and keeps its P.
// A failure of the transmission itself leaves the CT-e in P: the authority may have it.
TEST_P(EnvioCTeDb, AFailureBeforeTheTransmissionPutsTheCTeBackAsItWasAndOneOfTheTransmissionDoesNot)
{
    // Runs on through the cases because the rows of earlier cases stay in the table: the first
    // case uses ids 1 and 2 (numbers 101 and 102), the next one 3 and 4.
    int id = 0;
    for (const FalhaDoEnvioTeste& caso : falhasDoEnvioTeste()) {
        SCOPED_TRACE(caso.nome);
        registro().limpa();
        const int primeiro = ++id, segundo = ++id;
        cte(primeiro, 100 + primeiro);
        cte(segundo, 100 + segundo);
        // Form 3 and a reason of its own differ from what cte() inserts and from the FS-DA stamp.
        // A rollback that merely reset the columns to 1 and empty would therefore fail.
        exec(QStringLiteral("UPDATE KAVRO_FIS.CTE SET FORMA_EMISSAO = 3, CONTINGENCIA_JUSTIFICATIVA = 'Queda do provedor' WHERE ID_CTE = %1")
                 .arg(segundo));
        // The columns in one string separated by bars. "D||3||Queda do provedor" is state D, form
        // 3 and the old reason, with the two columns that hold nothing left empty between them.
        const auto estado = [this](int i) { return estadoEnvioCTeTeste(db(), i); };
        const std::string antes = estado(segundo);
        EXPECT_EQ(antes, "D||3||Queda do provedor");

        spd_->SetModoOperacao(edoc::moFSDA);
        forma_ = *edoc::formaEmissaoCTe(QStringLiteral("FS-DA"));
        forma_.MotivoContingencia = QStringLiteral("Falha de comunicação com a SEFAZ");
        const QString motivo = QStringLiteral("Certificado digital não configurado");
        // Captures locals of this turn of the loop by reference, so it is emptied at the end of
        // the turn, before they go.
        aoGerarTX2_ = [&](int numero) {
            // Only the second CT-e fails. The fault is set while its document is being built, so
            // the first one has already passed through the same operations unharmed.
            if (numero != 100 + segundo)
                return;
            // A case without an operation is the failure of the TX2 itself, thrown from the
            // callback. The others make the simulator fail at the operation named.
            if (!caso.operacao)
                throw Error(motivo);
            registro().falha(*caso.operacao, motivo);
        };
        auto s = selecao({primeiro, segundo});
        try {
            envio().transmitirCTe(*s, ordem({100 + primeiro, 100 + segundo}));
            FAIL() << "the failure ends the run";
        } catch (const Error& e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(texto.startsWith(motivo)) << e.what();
            // Compares both ways: the sentence must be there when the CT-e is put back and must be
            // missing when the transmission itself failed.
            EXPECT_EQ(texto.endsWith(QStringLiteral("\rNada foi transmitido à SEFAZ: o CTe permanece como estava antes do envio.")), caso.devolvido)
                << e.what();
        }
        EXPECT_EQ(situacoes({primeiro}), QStringLiteral("P")) << "the first CT-e was registered in contingency";
        if (caso.devolvido) {
            EXPECT_EQ(estado(segundo), antes);
        } else {
            // The stamp stays along with the state: form 5 and the transmitting user are kept,
            // because the authority may hold a document emitted that way.
            EXPECT_EQ(situacoes({segundo}), QStringLiteral("P"));
            EXPECT_EQ(coluna(segundo, "FORMA_EMISSAO"), QStringLiteral("5"));
            EXPECT_FALSE(coluna(segundo, "USUARIO_TRANSMISSAO").isEmpty());
        }
        aoGerarTX2_ = {};
    }
}

TEST_P(EnvioCTeDb, ThePreconditionsShowEachFailingCheck)
{
    cte(1, 101, "D");
    cte(2, 102, "P");
    cte(3, 103, "D");
    // CT-e 3 is in D but open, so only the closed flag can be what refuses it.
    exec("UPDATE KAVRO_FIS.CTE SET FECHADO = 0 WHERE ID_CTE = 3");
    const QString enviar = QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\r"
                                          "Utilize o botão resolver caso tenha CTe em Processamento.");
    const QString resolver = QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\r"
                                            "Utilize o botão enviar caso tenha CTe em Digitação.");
    const QString motivo = QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ");
    // One selection, the operation ("E" to send, "R" to resolve) and the warnings expected in
    // their order. An empty list of warnings means that the check must pass.
    struct Caso {
        const char* nome;
        const char* operacao;
        QVariantList ids;
        bool fsdaSemMotivo;
        QStringList avisos;
    };
    const std::vector<Caso> casos = {
        {"a CT-e in D sent", "E", {1}, false, {}},
        {"a CT-e in P sent", "E", {1, 2}, false, {enviar}},
        {"a CT-e not closed sent", "E", {3}, false, {enviar}},
        {"a CT-e in D resolved", "R", {1, 2}, false, {resolver}},
        {"a CT-e in P resolved", "R", {2}, false, {}},
        {"FS-DA without a reason", "E", {1}, true, {motivo}},
        {"nothing selected, FS-DA without a reason: every check shows", "E", {}, true,
         {QStringLiteral("Atenção! Selecione um CTe para prosseguir! "), motivo}},
        {"a resolve ignores the reason", "R", {2}, true, {}},
    };
    for (const Caso& c : casos) {
        // The form fresh from the lookup has no reason, which is the case wanted. The other cases
        // get the normal form anew, so none inherits FS-DA from the one before.
        forma_ = c.fsdaSemMotivo ? *edoc::formaEmissaoCTe(QStringLiteral("FS-DA")) : edoc::TFormaEmissao{1, QStringLiteral("Normal"), {}};
        // Made inside the loop so that texts() holds the warnings of this case only.
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao(c.ids);
        const bool ok = envio().validaEnvioCTe(QLatin1String(c.operacao), *s);
        EXPECT_EQ(dialogs.texts(), c.avisos) << c.nome;
        EXPECT_EQ(ok, c.avisos.isEmpty()) << c.nome;
    }

    // nothing is sent after a refusal
    forma_ = edoc::TFormaEmissao{1, QStringLiteral("Normal"), {}};
    ui::ScopedScriptedDialogs dialogs;
    // CT-e 1 alone could be sent, but it is marked together with one in P. The refusal covers the
    // whole selection, so neither is converted and the states stay "DP".
    auto s = selecao({1, 2});
    envio().enviarCTe(*s, ordem({101, 102}));
    EXPECT_TRUE(registro().envios(Operacao::Conversao).empty());
    EXPECT_EQ(situacoes({1, 2}), QStringLiteral("DP"));
}

TEST_P(EnvioCTeDb, OnALoadListTheCTeWhoseTripOrderNFeIsNotAuthorisedAreListed)
{
    cte(1, 101);
    cte(2, 102);
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (81, 1, 701)");
    // The way from a CT-e to its NF-e: CT-e 1 to order 5001, to outgoing note 6001 of load list
    // 77, to NF-e 901, which is number 7001 in D. CT-e 2 goes through order 5002 to NF-e 902,
    // authorised, and must not be listed.
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (811, 81, 1, 5001)");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (812, 81, 2, 5002)");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO) VALUES (901, 1, 7001, 'D')");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO) VALUES (902, 1, 7002, 'A')");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, ID_NOTA_FISCAL)"
         " VALUES (6001, 1, 5001, 77, 901)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, ID_NOTA_FISCAL)"
         " VALUES (6002, 1, 5002, 77, 902)");
    edoc::ContextoEnvioCTe c = contexto();
    // The load list number switches the check on. Set back to 0 further down, the same rows pass.
    c.sequencialRomaneio = 77;
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1, 2});
    EXPECT_FALSE(edoc::EnvioCTe(c).validaEnvioCTe(QStringLiteral("E"), *s));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \rCTe 101 - NFe 7001")});

    c.sequencialRomaneio = 0;
    ui::ScopedScriptedDialogs fora;
    EXPECT_TRUE(edoc::EnvioCTe(c).validaEnvioCTe(QStringLiteral("E"), *s)) << "outside a load list the NF-e are not read";
}

TEST_P(EnvioCTeDb, TheResolveAppliesTheConsultWithTypingAllowedAndRefusesOutsideNormal)
{
    cte(1, 101, "P");   // unknown to the authority: back to D
    cte(2, 102, "P");   // still in processing
    cte(3, 103, "P");   // authorised there
    registro().adicionaXml(cteProcessado(chaveCTe(103)));
    // The register knows 102 but keeps it pending through the consults of this test, so its row
    // must stay in P.
    registro().adicionaXml(cteProcessado(chaveCTe(102))).consultasPendentes = -1;

    forma_ = *edoc::formaEmissaoCTe(QStringLiteral("SVC-RS"));
    {
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao({1, 2, 3});
        envio().resolverSelecaoCTe(*s);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!")});
        // The refusal comes before any consult is made.
        EXPECT_TRUE(registro().envios(Operacao::ConsultaCTe).empty());
    }

    forma_ = edoc::TFormaEmissao{1, QStringLiteral("Normal"), {}};
    auto s = selecao({1, 2, 3});
    envio().resolverSelecaoCTe(*s);
    // Unlike a send, the resolve may write D: 101 is unknown to the authority and goes back to
    // typing, 102 stays in P and 103 becomes authorised.
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("DPA"));
    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("1"));
    const auto desconhecida = linhaQueComeca(QStringLiteral("CTe: 000000101 : Resultado: 217  Rejeicao: CT-e nao consta"));
    ASSERT_TRUE(desconhecida.has_value()) << textosLog().join('\n').toStdString();
    EXPECT_EQ(desconhecida->cor, QColor(Qt::red));
    EXPECT_EQ(textosLog().count(QStringLiteral("Resolvendo CTe...")), 1) << "only the CT-e still in processing is rebuilt";
    // One call for the resolve of three CT-e, of which one ended authorised.
    EXPECT_EQ(averbacoes_, 1);
}

TEST_P(EnvioCTeDb, AConsultReplyThatIsNotXmlIsReadBetweenItsMarkers)
{
    cte(1, 101, "P");
    // The tags stand inside loose text, so an XML parser would refuse the reply, and it names no
    // key at all.
    CTeConsultaTexto componente(QStringLiteral("Resposta do componente: <cStat>100</cStat><nProt>323260000000101</nProt>"
                                               "<xMotivo>Autorizado o uso do CT-e</xMotivo> (sem XML)"));
    // The component is declared before the object that uses it, so it outlives it.
    edoc::EnvioCTe e(contexto(&componente));
    const core::TRetornoManager r = e.consultarCTe(chaveCTe(101), 1);
    // The code 100 has already been turned into the state A at this point. The manifest's reader
    // keeps the bare code instead.
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(r.protocolo, QStringLiteral("323260000000101"));
    EXPECT_EQ(r.chaveAcesso, chaveCTe(101)) << "the key given stands";
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Autorizado o uso do CT-e"));
}

TEST(LinhaResultadoCTe, TheColoursOfTheResultLine)
{
    struct Caso {
        const char* situacao;
        const char* forma;
        QString linha;
        QColor cor;
    };
    // C, and P in FS-DA, are green and leave the code out. A keeps it in green, while P in the
    // normal form, D and G keep it in red. A state outside the table comes out black.
    const std::vector<Caso> casos = {
        {"A", "Normal", QStringLiteral("CTe: 000000101 : Resultado: 100  Autorizado"), QColor(Qt::darkGreen)},
        {"C", "Normal", QStringLiteral("CTe: 000000101 : Resultado: Autorizado"), QColor(Qt::darkGreen)},
        {"P", "FS-DA", QStringLiteral("CTe: 000000101 : Resultado: Autorizado"), QColor(Qt::darkGreen)},
        {"P", "Normal", QStringLiteral("CTe: 000000101 : Resultado: 100  Autorizado"), QColor(Qt::red)},
        {"D", "Normal", QStringLiteral("CTe: 000000101 : Resultado: 100  Autorizado"), QColor(Qt::red)},
        {"G", "Normal", QStringLiteral("CTe: 000000101 : Resultado: 100  Autorizado"), QColor(Qt::red)},
        {"X", "Normal", QStringLiteral("CTe: 000000101 : Resultado: 100  Autorizado"), QColor(Qt::black)},
    };
    for (const Caso& c : casos) {
        core::TRetornoManager r;
        r.numero_documento = QStringLiteral("000000101");
        // The code is given with a blank on each side, and the line must still show one blank
        // before it and two after it.
        r.codigoRetorno = QStringLiteral(" 100 ");
        r.descricaoRetorno = QStringLiteral("Autorizado");
        r.situacao = QLatin1String(c.situacao);
        r.descricaoFormaEmissao = QLatin1String(c.forma);
        const edoc::LinhaResultadoEdoc l = edoc::linhaResultadoCTe(r);
        EXPECT_EQ(l.texto, c.linha) << c.situacao << c.forma;
        EXPECT_EQ(l.cor, c.cor) << c.situacao << c.forma;
    }
}

// A TEST_P runs only when its suite is instantiated. The plain TEST above needs no database and
// does not depend on this line.
KAVRO_DB_TEST_SUITE(EnvioCTeDb);

} // namespace
} // namespace kavro::test
