// The road of manifests through the MDF-e component over the tax-authority simulator: one batch number
// for a run, the fates of each manifest (authorised, denied, rejected, the lost reply), contingency, the
// load-list check, the refusals before anything is written, the resolve and the result line; the TX2
// of the manifest with its groups and the technical-note rules.
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "LogEdocTeste.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/DocumentoMDFe.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/rotas/componente/OperacoesMDFe.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::simulador::Destino;
using edoc::simulador::Operacao;

// Manifests run like the CT-e, but the context has no callback for the TX2: the component side
// writes it from the rows. EnvioMDFe sends and resolves, and OperacoesMDFe, built over it,
// cancels, closes, inserts drivers, mails and exports.
class EnvioMDFeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // The skip of the base does not leave this function, so nothing below may run without a
        // database.
        if (IsSkipped())
            return;
        registro().limpa();
        // The time zones are installed for the cancellation, whose event must carry the offset of
        // the company's state.
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semUsuario().comFusoHorario());
        // The e-mail test fills the SMTP columns of this table with an UPDATE and inserts no row
        // of its own.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, ENVIA_HASH_RESP_TECNICO) VALUES (1, 0)");
        spd_ = edoc::simulador::criaSpdMDFeSimulado(parametrosFiscaisTeste());
        spd_->configuracao().DiretorioXml = xmls_.path();
    }
    void TearDown() override
    {
        registro().limpa();
        CoreDbTest::TearDown();
    }
    static edoc::simulador::RegistroSefaz& registro() { return edoc::simulador::RegistroSefaz::global(); }

    static QString chaveMDFe(int numero) { return chaveMDFeTeste(numero); }
    // A closed manifest of company 1.
    void mdfe(int id, int numero, const char* situacao = "D", const QVariant& romaneio = {}) { insereMDFeTeste(db(), id, numero, situacao, romaneio); }
    // The ids reach the query through the shared list 1, since abrirMDFeSelecionado is given only
    // the query. The list is emptied first, or the ids of the previous selection would be picked
    // up too. With no ids the selection is empty.
    std::unique_ptr<db::Query> selecao(const QVariantList& ids)
    {
        core::limpaClausulaIn(1);
        for (const QVariant& id : ids)
            core::insereClausulaIn(1, id.toDouble());
        auto q = std::make_unique<db::Query>(db());
        edoc::abrirMDFeSelecionado(*q);
        return q;
    }
    QString coluna(int id, const char* nome) { return colunaMDFeTeste(db(), id, nome); }
    QString situacoes(std::initializer_list<int> ids)
    {
        QString s;
        for (int id : ids)
            s += coluna(id, "SITUACAO_MDFE");
        return s;
    }
    edoc::ContextoEnvioMDFe contexto()
    {
        edoc::ContextoEnvioMDFe c;
        c.spdMDFe = spd_.get();
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.limparLog = [this] { log_.clear(); };
        c.formaEmissao = [this] { return forma_; };
        c.validaException = [](const QString& r) { edoc::validaException(r, QStringLiteral("|")); };
        // Records the state of each row as the callback sees it, not just the fact of the call, so
        // a test can tell whether the selection was refreshed after the run.
        c.email = [this](db::Query& s) {
            for (s.first(); !s.eof(); s.next())
                emails_ << s.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
        };
        c.reselecionar = [this](db::Query&) { ++reselecoes_; };
        return c;
    }
    edoc::EnvioMDFe envio() { return edoc::EnvioMDFe(contexto()); }
    // Built over an EnvioMDFe of the caller, which the tests keep in a variable for as long as
    // they use the operations. The service connection is needed only by the driver insertion, so
    // the other tests leave it null.
    edoc::OperacoesMDFe operacoes(edoc::EnvioMDFe& e, const edoc::ConexaoServicoEdoc* conexao = nullptr)
    {
        edoc::ContextoOperacoesMDFe c;
        c.spdMDFe = spd_.get();
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.limparLog = [this] { log_.clear(); };
        c.validaException = [](const QString& r) { edoc::validaException(r, QStringLiteral("|")); };
        c.conexao = conexao;
        c.pastaTemporaria = temporaria_.path();
        // Takes note of the path and reports success, so no viewer opens during the tests.
        c.abreArquivo = [this](const QString& a) {
            abertos_ << a;
            return true;
        };
        c.habilitarBotoes = [this] { ++habilitacoes_; };
        return edoc::OperacoesMDFe(c, e);
    }
    // Points the client at the local port that the fake service was given, so the fake has to be
    // alive before this is called and during the requests.
    static edoc::ConexaoServicoEdoc conexaoCom(const FakeEdocService& servico)
    {
        edoc::ConexaoServicoEdoc conexao;
        edoc::ParametrosServicoEdoc p;
        p.host = QStringLiteral("http://127.0.0.1");
        p.porta = QString::number(servico.porta());
        conexao.configura(p);
        return conexao;
    }
    // Manifests sent and authorised through the simulator.
    void autorizados(std::initializer_list<int> ids)
    {
        QVariantList lista;
        QStringList ordem;
        for (int id : ids) {
            mdfe(id, 100 + id);
            lista << id;
            ordem << QString::number(100 + id);
        }
        auto s = selecao(lista);
        envio().transmitirMDFe(*s, ordem);
        // The lines and e-mails of the preparation are dropped, so a test sees only those of its
        // own operation. The count of reselections is not reset.
        log_.clear();
        emails_.clear();
    }
    // Sets the form and the component's mode together. The first argument is a position in the
    // list of forms and not the stored value: position 1 is written to the row as form 2, and
    // position 0 as form 1.
    void contingencia(const QString& motivo)
    {
        forma_ = edoc::formaEmissaoMDFe(1, motivo);
        spd_->SetModoOperacao(edoc::moContingencia);
    }
    QStringList textosLog() const { return textosLogEdoc(log_); }
    std::optional<LinhaLogEdoc> linhaQueComeca(const QString& inicio) const { return linhaLogQueComeca(log_, inicio); }
    // Returns the whole line, prefix included, or an empty string when the TX2 has none. Two
    // manifests without a batch number would thus compare equal, which is why the test first
    // checks that the line is not empty.
    QString idLoteDo(int numero) const
    {
        for (const QString& l : registro().tx2(chaveMDFe(numero)))
            if (l.startsWith(QLatin1String("idLote=")))
                return l;
        return {};
    }
    QStringList tx2Gravado(int id) { return coluna(id, "ARQUIVO_TX2").split(QStringLiteral("\r\n")); }

    // Declared before spd_ so that the directory outlives the component that writes to it.
    QTemporaryDir xmls_;
    QTemporaryDir temporaria_;
    QStringList abertos_;
    int habilitacoes_ = 0;
    std::unique_ptr<edoc::TspdMDFe> spd_;
    std::vector<LinhaLogEdoc> log_;
    edoc::TFormaEmissao forma_ = edoc::formaEmissaoMDFe(0, {});
    // One entry per row of the selection at each call, holding the state of that row.
    QStringList emails_;
    int reselecoes_ = 0;
};

TEST_P(EnvioMDFeDb, TwoManifestsOfOneRunShareTheBatchNumberAndTheSecondGoesAfterADenial)
{
    mdfe(1, 101);
    mdfe(2, 102);
    // A denial is a final answer and not a failure, so it must not stop the second manifest as a
    // lost reply would.
    registro().defineDestino(chaveMDFe(101), Destino::denegar());
    auto s = selecao({1, 2});
    envio().transmitirMDFe(*s, {QStringLiteral("101"), QStringLiteral("102")});

    EXPECT_EQ(situacoes({1, 2}), QStringLiteral("GA"));
    EXPECT_FALSE(idLoteDo(101).isEmpty());
    EXPECT_EQ(idLoteDo(101), idLoteDo(102)) << "one number for the run";
    EXPECT_FALSE(idLoteDo(101).contains(QLatin1Char('.'))) << "a whole number without decimals";
    EXPECT_FALSE(coluna(2, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_FALSE(coluna(2, "DATA_AUTORIZACAO").isEmpty());
    EXPECT_TRUE(coluna(2, "ARQUIVO_MDFE").contains(QLatin1String("mdfeProc"))) << "the component's -mdfe.xml stored";
    // The denial stores the state G but no protocol of authorisation.
    EXPECT_TRUE(coluna(1, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_TRUE(coluna(2, "ARQUIVO_TX2").contains(QLatin1String("incluirenviMDFe")));
    EXPECT_FALSE(coluna(2, "USUARIO_TRANSMISSAO").isEmpty());
    const auto negada = linhaQueComeca(QStringLiteral("MDFe: 000000101 : Resultado: 110"));
    ASSERT_TRUE(negada.has_value()) << textosLog().join('\n').toStdString();
    EXPECT_EQ(negada->cor, QColor(Qt::red));
    const auto autorizada = linhaQueComeca(QStringLiteral("MDFe: 000000102 : Resultado: 100  "));
    ASSERT_TRUE(autorizada.has_value());
    EXPECT_EQ(autorizada->cor, QColor(Qt::darkGreen));
    // The selection was opened while both rows were in D. That the callback reads G and A shows
    // that the run refreshed it before the e-mail.
    EXPECT_EQ(emails_, (QStringList{QStringLiteral("G"), QStringLiteral("A")})) << "the e-mail sees the selection after the run";
    EXPECT_EQ(reselecoes_, 1);
    EXPECT_EQ(textosLog().first(), QStringLiteral("Montando lote de envio MDFe..."));
    EXPECT_TRUE(textosLog().contains(QStringLiteral("MDFe 101 adicionado ao lote.")));
}

TEST_P(EnvioMDFeDb, ARejectionDuringTheSendIsNotAppliedAndDuringAResolveReturnsToTypingWithFormOne)
{
    mdfe(1, 101);
    registro().defineDestino(chaveMDFe(101), Destino::rejeitar(QStringLiteral("611"), QStringLiteral("Rejeicao: CNPJ invalido")));
    auto s = selecao({1});
    envio().transmitirMDFe(*s, {QStringLiteral("101")});
    // P was written before the request and the rejection is not applied, so the manifest waits for
    // a resolve.
    EXPECT_EQ(situacoes({1}), QStringLiteral("P")) << "a send never writes D";

    // The form is moved away from 1 so that the reset made by the resolve can be seen.
    exec("UPDATE KAVRO_FIS.MDFE SET FORMA_EMISSAO = 2 WHERE ID_MDFE = 1");
    // Opened again, because the state and the form changed after the first selection.
    auto r = selecao({1});
    envio().resolverMDFeSelecionados(*r);
    // The resolve may write D, where the send may not: the consult brings back the same rejection
    // and the manifest returns to typing.
    EXPECT_EQ(situacoes({1}), QStringLiteral("D"));
    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("1"));
    EXPECT_TRUE(textosLog().contains(QStringLiteral("Consultando MDFe ...")));
}

TEST_P(EnvioMDFeDb, TheLostReplyLeavesTheManifestInProcessingStopsTheRunAndTheResolveAuthorisesIt)
{
    mdfe(1, 101);
    mdfe(2, 102);
    registro().defineDestino(chaveMDFe(101), Destino::respostaPerdida());
    auto s = selecao({1, 2});
    // The error does not leave transmitirMDFe: it becomes the last, red line of the log, and the
    // selection is still reloaded afterwards.
    envio().transmitirMDFe(*s, {QStringLiteral("101"), QStringLiteral("102")});
    EXPECT_EQ(situacoes({1, 2}), QStringLiteral("PD")) << "the run stops at the failing manifest";
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().cor, QColor(Qt::red));
    EXPECT_TRUE(emails_.isEmpty()) << "no e-mail after an incomplete run";
    EXPECT_EQ(reselecoes_, 1);

    // Only the manifest in P is selected, since one in D would make the resolve refuse the whole
    // selection.
    auto r = selecao({1});
    envio().resolverMDFeSelecionados(*r);
    EXPECT_EQ(situacoes({1}), QStringLiteral("A"));
    EXPECT_FALSE(coluna(1, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_TRUE(coluna(1, "ARQUIVO_MDFE").contains(QLatin1String("mdfeProc")));
}

// The manifest's conversion or signature fails (no certificate): nothing left the workstation, so it is
// back with the state, transmitting user and emission form it had before the contingency stamp, the run
// ends and says so. A failure of the transmission itself leaves it in P: the authority may have it.
TEST_P(EnvioMDFeDb, AFailureBeforeTheTransmissionPutsTheManifestBackAsItWasAndOneOfTheTransmissionDoesNot)
{
    // Not reset between the cases, because their rows stay in the table and the ids and keys must
    // not repeat.
    int id = 0;
    for (const FalhaDoEnvioTeste& caso : falhasDoEnvioTeste()) {
        if (!caso.operacao)
            continue;   // the manifest's TX2 is the writer's own
        SCOPED_TRACE(caso.nome);
        registro().limpa();
        log_.clear();
        const int primeiro = ++id, segundo = ++id;
        mdfe(primeiro, 100 + primeiro);
        mdfe(segundo, 100 + segundo);
        const auto estado = [this](int i) { return estadoEnvioMDFeTeste(db(), i); };
        // Taken before the contingency stamp. "D||1||" is state D in form 1, with no transmitting
        // user and no contingency data.
        const std::string antes = estado(primeiro);
        EXPECT_EQ(antes, "D||1||");
        contingencia(QStringLiteral("Sem comunicação com a SEFAZ"));
        // Set before the run, so it is the first manifest that fails and the second one shows
        // whether the run went on.
        registro().falha(*caso.operacao, QStringLiteral("Certificado digital não configurado"));
        auto s = selecao({primeiro, segundo});
        envio().transmitirMDFe(*s, {QString::number(100 + primeiro), QString::number(100 + segundo)});

        const auto falha = linhaQueComeca(QStringLiteral("Certificado digital não configurado"));
        ASSERT_TRUE(falha.has_value()) << textosLog().join('\n').toStdString();
        EXPECT_EQ(falha->cor, QColor(Qt::red));
        // Compares both ways: the line ends with the sentence exactly in the cases in which the
        // manifest is put back.
        EXPECT_EQ(falha->texto.endsWith(QStringLiteral("\rNada foi transmitido à SEFAZ: o MDFe permanece como estava antes do envio.")),
                  caso.devolvido)
            << falha->texto.toStdString();
        if (caso.devolvido) {
            EXPECT_EQ(estado(primeiro), antes);
        } else {
            EXPECT_EQ(situacoes({primeiro}), QStringLiteral("P"));
            // The contingency stamp stays when the transmission itself failed, because the
            // authority may hold the document in that form.
            EXPECT_EQ(coluna(primeiro, "FORMA_EMISSAO"), QStringLiteral("2"));
        }
        EXPECT_EQ(estado(segundo), "D||1||") << "the run ends at the failing manifest";
        // The simulator counts the failed transmission as one send. A failure in an earlier step
        // leaves the count at 0, as nothing got that far.
        EXPECT_TRUE(registro().envios(Operacao::Envio).size() == (caso.devolvido ? 0u : 1u));
    }
}

TEST_P(EnvioMDFeDb, ContingencyStoresTheReasonWithTheServerDateAndNormalClearsThem)
{
    mdfe(1, 101);
    contingencia(QStringLiteral("Sem comunicação com a SEFAZ"));
    auto s = selecao({1});
    envio().transmitirMDFe(*s, {QStringLiteral("101")});
    // A manifest in contingency waits in P for its authorisation. Its result line is therefore
    // green and has the text without a code.
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("2"));
    EXPECT_EQ(coluna(1, "CONTINGENCIA_JUSTIFICATIVA"), QStringLiteral("Sem comunicação com a SEFAZ"));
    EXPECT_FALSE(coluna(1, "CONTINGENCIA_DATA").isEmpty());
    const auto linha = linhaQueComeca(QStringLiteral("MDFe: 000000101 : Resultado: MDFe emitido em Contingência"));
    ASSERT_TRUE(linha.has_value()) << textosLog().join('\n').toStdString();
    EXPECT_EQ(linha->cor, QColor(Qt::darkGreen));

    // A reason is passed along with the normal form on purpose: the write must drop it and clear
    // the reason and the date of the earlier contingency.
    edoc::gravarFormaEmissaoMDFe(1, edoc::formaEmissaoMDFe(0, QStringLiteral("ignorado")));
    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("1"));
    EXPECT_TRUE(coluna(1, "CONTINGENCIA_JUSTIFICATIVA").isEmpty());
    EXPECT_TRUE(coluna(1, "CONTINGENCIA_DATA").isEmpty());
}

TEST_P(EnvioMDFeDb, RefusalsShowTheirWarningAndWriteNothing)
{
    mdfe(1, 101, "D");
    mdfe(2, 102, "P");
    // The operation is 'E' to send or 'R' to resolve, and aviso is the first warning expected.
    struct Caso {
        const char* nome;
        QVariantList ids;
        char operacao;
        bool contingenciaSemMotivo;
        QString aviso;
    };
    const std::vector<Caso> casos{
        {"nothing marked", {}, 'E', false, QStringLiteral("Atenção! Selecione um MDFe para prosseguir! ")},
        {"a manifest in P sent", {2}, 'E', false, QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em Processamento.")},
        {"a manifest in D resolved", {1}, 'R', false, QStringLiteral("Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar caso tenha MDFe em Digitação.")},
        {"contingency without a reason", {1}, 'E', true, QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The reason is two blanks in every case. In contingency this must count as no reason,
        // while in the normal form it makes no difference.
        forma_ = edoc::formaEmissaoMDFe(c.contingenciaSemMotivo ? 1 : 0, QStringLiteral("  "));
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao(c.ids);
        if (c.operacao == 'E')
            envio().transmitirMDFe(*s, {QStringLiteral("101"), QStringLiteral("102")});
        else
            envio().resolverMDFeSelecionados(*s);
        // Stops the test here when no dialog came, since front() on an empty list is undefined.
        ASSERT_FALSE(dialogs.shown().empty());
        EXPECT_EQ(dialogs.shown().front().text, c.aviso);
        // Manifest 1 in D and manifest 2 in P keep their states after each refusal, which also
        // leaves them ready for the next case.
        EXPECT_EQ(situacoes({1, 2}), QStringLiteral("DP"));
        EXPECT_TRUE(registro().envios(Operacao::Envio).empty());
        EXPECT_TRUE(registro().envios(Operacao::ConsultaDocumento).empty());
    }

    // The reason is valid and the manifest is in P, so only the rule about the normal mode is left
    // to refuse the resolve.
    forma_ = edoc::formaEmissaoMDFe(1, QStringLiteral("motivo"));
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({2});
    envio().resolverMDFeSelecionados(*s);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().text, QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
}

TEST_P(EnvioMDFeDb, ALoadListWithAnNFeInTypingIsSentOnlyInContingencyFormTwo)
{
    // The NF-e is in D but in contingency form 2, which is enough for the load list to pass. The
    // outgoing note below ties it to list 70, the one of the manifest.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, FORMA_EMISSAO) VALUES (900, 1, 'D', 2)");
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, ID_NOTA_FISCAL) VALUES (800, 1, 70, 900)");
    mdfe(1, 101, "D", 70);
    {
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao({1});
        envio().transmitirMDFe(*s, {QStringLiteral("101")});
        EXPECT_TRUE(dialogs.shown().empty());
        EXPECT_EQ(situacoes({1}), QStringLiteral("A"));
    }
    // With form 1 the same NF-e in D now blocks the manifest. The manifest was authorised just
    // above, so it has to go back to D or the check of its own state would refuse it first.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 1");
    exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'D'");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1});
    // This refusal shows its box and then raises Abort, whereas the warnings of the previous test
    // came without an exception.
    EXPECT_THROW(envio().transmitirMDFe(*s, {QStringLiteral("101")}), Abort);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().text, QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento 101\rPossui nota(s) em que a "
                                                           "situação não está Autorizada, Cancelada ou Contingência."));
    EXPECT_EQ(situacoes({1}), QStringLiteral("D"));
}

TEST_P(EnvioMDFeDb, TheStateWritesRaiseTheirPrefixAndTheDenialTheDatabaseTextAlone)
{
    mdfe(1, 101, "P");
    struct Caso {
        const char* nome;
        // The write is kept as a call to be made later, so that the fault can be armed right
        // before it.
        std::function<void()> escrita;
        QString prefixo;
    };
    const std::vector<Caso> casos{
        {"P", [] { edoc::setarSituacaoMDFeProcessamento(1); }, QStringLiteral("Problemas ao setar a MDFe em processamento\r")},
        {"A", [] { edoc::setarSituacaoMDFeAutorizada(1, QStringLiteral("10/12/2026 10:00:00"), QStringLiteral("123")); },
         QStringLiteral("Problemas ao setar a MDFe para Autorizada\r")},
        {"D", [] { edoc::setarSituacaoMDFeDigitacao(1); }, QStringLiteral("Problemas ao setar a MDFe em digitação\r")},
        {"E", [] { edoc::setarSituacaoMDFeEncerrada(1, QStringLiteral("10/12/2026 10:00:00"), QStringLiteral("9")); },
         QStringLiteral("Problemas ao setar a MDFe para Encerrada\r")},
        {"C", [] { edoc::setarSituacaoMDFeCancelado(1, {}, QStringLiteral("10/12/2026 10:00:00")); }, QStringLiteral("Problemas ao setar a MDFe Cancelado\r")},
        {"forma", [] { edoc::gravarFormaEmissaoMDFe(1, edoc::formaEmissaoMDFe(1, QStringLiteral("m"))); },
         QStringLiteral("Problemas ao setar a forma de Emissão do MDFe! \r")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::StatementFaults::arm(db(), 1);
        try {
            c.escrita();
            // ADD_FAILURE and not FAIL: FAIL would leave the test at once with the fault still
            // armed.
            ADD_FAILURE() << "no failure";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(c.prefixo)) << e.message().toStdString();
        }
        // Disarmed before the state is read, or the fault could hit that query instead.
        db::StatementFaults::disarm(db());
        // The manifest was inserted in P and must still be there, so a failed write leaves nothing
        // behind for the next case.
        EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    }
    db::StatementFaults::arm(db(), 1);
    try {
        // The denial is the one write of the group without a prefix: the database's text comes
        // alone, without even the leading line break.
        edoc::setarSituacaoMDFeDenegado(1);
        ADD_FAILURE() << "no failure";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().startsWith(QLatin1String("Problemas"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().startsWith(QLatin1Char('\r')));
    }
    db::StatementFaults::disarm(db());
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
}

TEST_P(EnvioMDFeDb, TheConsultThatIsNotXmlIsReadBetweenMarkersAndKeepsTheKey)
{
    // The reply names the key 999 on purpose, so the test can tell whether the key of the reply or
    // the one passed in wins.
    const core::TRetornoManager r = edoc::lerConsultaMDFe(
        QStringLiteral("texto <cStat>100</cStat> <nProt>923260000000001</nProt> <chMDFe>999</chMDFe> <xMotivo>Autorizado o uso do MDF-e</xMotivo"),
        QStringLiteral("CHAVE"));
    // The state still holds the bare code here and is not yet the letter A, unlike in the CT-e's
    // consult.
    EXPECT_EQ(r.situacao, QStringLiteral("100"));
    EXPECT_EQ(r.protocolo, QStringLiteral("923260000000001"));
    EXPECT_EQ(r.chaveAcesso, QStringLiteral("CHAVE")) << "the manifest's key stands";
}

TEST_P(EnvioMDFeDb, TheResultLineFollowsTheStateTable)
{
    struct Caso {
        const char* situacao;
        const char* forma;
        const char* texto;
        QColor cor;
    };
    // P in contingency, and C, leave the code out and are green. P in the normal form, D and G
    // show it in red, A and E show it in green, and a state outside the table comes out black.
    const std::vector<Caso> casos{
        {"P", "CONTINGENCIA", "MDFe: 7 : Resultado: motivo", Qt::darkGreen},
        {"C", "NORMAL", "MDFe: 7 : Resultado: motivo", Qt::darkGreen},
        {"P", "NORMAL", "MDFe: 7 : Resultado: 105  motivo", Qt::red},
        {"D", "NORMAL", "MDFe: 7 : Resultado: 105  motivo", Qt::red},
        {"G", "NORMAL", "MDFe: 7 : Resultado: 105  motivo", Qt::red},
        {"A", "NORMAL", "MDFe: 7 : Resultado: 105  motivo", Qt::darkGreen},
        {"E", "NORMAL", "MDFe: 7 : Resultado: 105  motivo", Qt::darkGreen},
        {"X", "NORMAL", "MDFe: 7 : Resultado: 105  motivo", Qt::black},
    };
    for (const Caso& c : casos) {
        core::TRetornoManager r;
        r.numero_documento = QStringLiteral("7");
        r.codigoRetorno = QStringLiteral(" 105 ");
        r.descricaoRetorno = QStringLiteral("motivo");
        r.situacao = QLatin1String(c.situacao);
        r.descricaoFormaEmissao = QLatin1String(c.forma);
        const auto l = edoc::linhaResultadoMDFe(r);
        EXPECT_EQ(l.texto, QLatin1String(c.texto)) << c.situacao;
        EXPECT_EQ(l.cor, c.cor) << c.situacao;
    }
}

TEST_P(EnvioMDFeDb, ACancellationAnswered135IsCancelledAndAnotherCodeRollsBackToProcessing)
{
    autorizados({1, 2});
    auto e = envio();
    auto op = operacoes(e);
    // The manifest is A at this point, which the operation requires, and the simulator answers a
    // cancellation with success unless told otherwise.
    op.processarCancelamentoMDFe(1, QStringLiteral("Carga desistida pelo cliente"));
    EXPECT_EQ(situacoes({1}), QStringLiteral("C"));
    EXPECT_FALSE(coluna(1, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty());
    EXPECT_EQ(coluna(1, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Carga desistida pelo cliente"));
    EXPECT_FALSE(coluna(1, "USUARIO_CANCELAMENTO").isEmpty());
    EXPECT_FALSE(coluna(1, "DATA_CANCELAMENTO").isEmpty());
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().cor, QColor(Qt::darkGreen));
    const auto cancelamentos = registro().envios(Operacao::Cancelamento);
    ASSERT_EQ(cancelamentos.size(), 1u);
    // The offset comes from the zone rows installed in SetUp and goes both into the event's time
    // and into its own field.
    EXPECT_TRUE(cancelamentos[0].dataHoraEvento.endsWith(QLatin1String("-03:00"))) << "the company state's zone";
    EXPECT_EQ(cancelamentos[0].fusoHorario, QStringLiteral("-03:00"));

    // Scripts the answer for the second cancellation only after the first one is done, so that one
    // is not affected.
    registro().responde(Operacao::Cancelamento, QStringLiteral("218"), QStringLiteral("Rejeicao: MDF-e ja esta cancelado"));
    try {
        op.processarCancelamentoMDFe(2, QStringLiteral("Carga desistida pelo cliente"));
        ADD_FAILURE() << "no failure";
    } catch (const Error& ex) {
        EXPECT_TRUE(ex.message().contains(QLatin1String("Rejeicao: MDF-e ja esta cancelado"))) << ex.message().toStdString();
    }
    // The manifest ends in P and not back in A: after a refused cancellation its state at the
    // authority has to be asked again. The reason is not kept either.
    EXPECT_EQ(situacoes({2}), QStringLiteral("P")) << "the resolve settles it";
    EXPECT_TRUE(coluna(2, "JUSTIFICATIVA_CANCELAMENTO").isEmpty());
}

TEST_P(EnvioMDFeDb, AClosedManifestPassesTheCancellationCheckAndIsRefusedPerManifest)
{
    autorizados({1});
    // The statement has no WHERE, so it must run before manifest 2 is inserted, which has to
    // remain in D.
    exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'E'");
    mdfe(2, 102, "D");
    auto e = envio();
    auto op = operacoes(e);
    {
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao({1, 2});
        // Only 102 is named in the warning: the manifest in E gets through this check although it
        // cannot be cancelled.
        EXPECT_THROW(op.verificaSelecaoCancelamentoMDFe(*s), Abort);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) 102 pois somente é permitido o "
                                                          "cancelamento de MDFe Autorizadas! "));
    }
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1});
    op.verificaSelecaoCancelamentoMDFe(*s);
    EXPECT_TRUE(dialogs.shown().empty());
    // The second check, made manifest by manifest, is the one that stops a manifest in E. It shows
    // a box without raising, and no request goes out.
    op.gerenciaCancelamentoMDFe(*s, QStringLiteral("Justificativa longa o bastante"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"));
    EXPECT_EQ(situacoes({1}), QStringLiteral("E"));
    EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
}

TEST_P(EnvioMDFeDb, AFaultInTheCancellationsRowLeavesNoPartialRecord)
{
    autorizados({1});
    auto e = envio();
    auto op = operacoes(e);
    auto c = contexto();
    bool armado = false;
    // The log line serves as the moment to strike: "Recebendo Retorno..." is written once the
    // request was made and before the record. The flag keeps the fault from being armed a second
    // time.
    c.log = [&](const QString& t, const QColor&) {
        if (t == QLatin1String("Recebendo Retorno...") && !armado) {
            armado = true;
            db::StatementFaults::arm(db(), 1);
        }
    };
    // Only the component and the log are filled in, which is all that this path uses.
    edoc::ContextoOperacoesMDFe co;
    co.spdMDFe = spd_.get();
    co.log = c.log;
    edoc::OperacoesMDFe comFalha(co, e);
    EXPECT_THROW(comFalha.processarCancelamentoMDFe(1, QStringLiteral("Justificativa longa o bastante")), Error);
    db::StatementFaults::disarm(db());
    // The P written before the request stands, while the protocol and the reason, written after
    // the reply, are rolled back together. A resolve can therefore still settle the manifest.
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    EXPECT_TRUE(coluna(1, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty());
    EXPECT_TRUE(coluna(1, "JUSTIFICATIVA_CANCELAMENTO").isEmpty());
}

TEST_P(EnvioMDFeDb, ClosingRecordsEWhenTheConsultSaysSoAndAnErrorShowsItsBox)
{
    autorizados({1, 2});
    auto e = envio();
    auto op = operacoes(e);
    auto s = selecao({1});
    op.gerenciaEncerramentoMDFe(*s);
    EXPECT_EQ(situacoes({1}), QStringLiteral("E"));
    EXPECT_FALSE(coluna(1, "NUMERO_PROTOCOLO_ENCERRAMENTO").isEmpty());
    EXPECT_FALSE(coluna(1, "DATA_ENCERRAMENTO").isEmpty());
    const auto encerramentos = registro().envios(Operacao::Encerramento);
    ASSERT_EQ(encerramentos.size(), 1u);
    EXPECT_EQ(encerramentos[0].codigoUF, QStringLiteral("23"));
    EXPECT_EQ(encerramentos[0].codigoMunicipio, QStringLiteral("2304400"));
    // The line shows 132 for the closed manifest, in green as the state table has it for E.
    const auto linha = linhaQueComeca(QStringLiteral("MDFe: 000000101 : Resultado: 132"));
    ASSERT_TRUE(linha.has_value()) << textosLog().join('\n').toStdString();
    EXPECT_EQ(linha->cor, QColor(Qt::darkGreen));

    registro().falha(Operacao::Encerramento, QStringLiteral("Tempo limite esgotado"));
    ui::ScopedScriptedDialogs dialogs;
    auto s2 = selecao({2});
    // The box only points to the progress log, and the error still reaches the caller.
    EXPECT_THROW(op.gerenciaEncerramentoMDFe(*s2), Error);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em "
                                                      "vermelho no campo \"Progresso\" !"));
    // Unlike a refused cancellation, which ends in P, a closing that fails leaves the manifest in
    // A.
    EXPECT_EQ(situacoes({2}), QStringLiteral("A"));
}

TEST_P(EnvioMDFeDb, TheDriverInsertionPostsEveryValueEncodedAndWritesTheRow)
{
    autorizados({1, 2});
    mdfe(3, 103, "D");
    // The driver search lists employees whose function is the one set here, so employee 77 is
    // given function 7 below.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_FUNCAO_MOTORISTA = 7");
    // The name holds an ampersand and an equals sign, the two characters that separate fields and
    // values in a posted form.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (501, 'Zé & Filhos=Cia', '12345678909')");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CODIGO_FUNCAO, ID_ENTIDADE) VALUES (77, 'Zé', 7, 501)");
    FakeEdocService servico;
    const edoc::ConexaoServicoEdoc conexao = conexaoCom(servico);
    // The service answers with the code and the text separated by a bar.
    servico.respondeInutiliza(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), QStringLiteral("135|Evento registrado"));
    auto e = envio();
    auto op = operacoes(e, &conexao);

    db::Query pesquisa(db());
    pesquisa.sql() << edoc::sqlPesquisaCondutorMDFe();
    pesquisa.open();
    ASSERT_FALSE(pesquisa.eof());
    EXPECT_EQ(pesquisa.field(0).asInteger(), 77);

    auto s = selecao({1});
    op.inserirCondutorMDFe(77, *s);
    const auto envios = servico.inutilizacoes(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"));
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("NomeCondutor")), QStringLiteral("Zé & Filhos=Cia")) << "one field, not three";
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("CPFCondutor")), QStringLiteral("12345678909"));
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("Documento")), QStringLiteral("ICO"));
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("ChaveNota")), chaveMDFe(101));
    EXPECT_FALSE(envios[0].formulario.value(QStringLiteral("NumProtocolo")).isEmpty());
    // The exact count guards the encoding as well: an unencoded name would be cut at the
    // ampersand, leave "Filhos" as a field of its own and make the form larger than 7.
    EXPECT_EQ(envios[0].formulario.size(), 7);
    db::Query q(db());
    q.sql() << "SELECT ID_MDFE, ID_ENTIDADE, NOME, CPF FROM KAVRO_FIS.MDFE_MOTORISTA";
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 1);
    // The caller gives only the employee code 77. The row must carry the entity 501 behind it,
    // with that entity's name and CPF.
    EXPECT_EQ(q.field(1).asInteger(), 501);
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("Zé & Filhos=Cia"));

    // a manifest not in A stops the loop before the later ones, and clears the log
    ui::ScopedScriptedDialogs dialogs;
    auto s2 = selecao({2, 3});
    // Number 90 is below the 102 of manifest 2, so manifest 3, which is in D, has to be met first
    // for the count at the end to stay at 1.
    exec("UPDATE KAVRO_FIS.MDFE SET NUMERO_MDFE = 90 WHERE ID_MDFE = 3");
    op.inserirCondutorMDFe(77, *s2);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!"));
    EXPECT_TRUE(log_.empty());
    // The one request is that of manifest 1 from the first part of the test.
    EXPECT_EQ(servico.inutilizacoes(QStringLiteral("/ManagerAPIWeb/mdfe/inccond")).size(), 1u) << "manifest 2 untouched";
}

TEST_P(EnvioMDFeDb, TheDriverInsertionsServiceErrorShowsTheMessageAloneAndRollsBack)
{
    autorizados({1});
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (501, 'Antônio', '12345678909')");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (77, 'Antônio', 501)");
    FakeEdocService servico;
    const edoc::ConexaoServicoEdoc conexao = conexaoCom(servico);
    // excecao builds the reply in the service's error format, which the validaException of the
    // context turns into an exception.
    servico.respondeInutiliza(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), servico.excecao(QStringLiteral("539"), QStringLiteral("Condutor ja informado")));
    auto e = envio();
    auto op = operacoes(e, &conexao);
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1});
    // The error is shown in a box and also raised, so a caller must not show it a second time.
    EXPECT_THROW(op.inserirCondutorMDFe(77, *s), Error);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.contains(QLatin1String("Condutor ja informado")));
    EXPECT_FALSE(dialogs.shown()[0].text.startsWith(QLatin1String("Problemas")));
    db::Query q(db());
    // The count must be 0: no driver is left recorded here that the authority refused.
    q.sql() << "SELECT COUNT(1) FROM KAVRO_FIS.MDFE_MOTORISTA";
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
    // An unknown employee is not an error for the caller: a line goes to the log and the call
    // returns normally.
    op.inserirCondutorMDFe(999, *s);
    EXPECT_EQ(log_.back().texto, QStringLiteral("Condutor 999não localizado..."));
}

TEST_P(EnvioMDFeDb, TheEmailAfterAuthorisationSkipsManifestsNotAuthorised)
{
    exec("UPDATE KAVRO_NFE.PARAMETROS SET SERVIDOR_SMTP = 'smtp.frigo.example', PORTA_SMTP = 587, EMAIL_REMETENTE = 'nfe@frigo.example'");
    // The recipient is found through the issuer of the manifest, so both manifests are pointed at
    // this entity below, after they are inserted.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente Exemplo')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 1001, 'FA', 'compras@cliente.example')");
    mdfe(1, 101);
    mdfe(2, 102);
    exec("UPDATE KAVRO_FIS.MDFE SET EMITENTE_ID_ENTIDADE = 1001");
    registro().defineDestino(chaveMDFe(102), Destino::denegar());
    auto e = envio();
    auto op = operacoes(e);
    auto c = contexto();
    // Joins the two classes the way a real run does: the send calls back into the operations,
    // which must outlive it. The flag true marks the automatic e-mail, for which manifests not in
    // A are passed over without a warning.
    c.email = [&](db::Query& s) {
        op.verificaSelecaoReenviarEmailMDFe(s, true);
        op.gerenciaReenvioEmailsMDFe(s, true);
    };
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1, 2});
    edoc::EnvioMDFe(c).transmitirMDFe(*s, {QStringLiteral("101"), QStringLiteral("102")});
    EXPECT_EQ(situacoes({1, 2}), QStringLiteral("AG"));
    // The denied 102 was skipped in silence, so the box counted further down can only come from
    // the check asked for by the user.
    EXPECT_TRUE(dialogs.shown().empty());
    const auto& emails = registro().emails();
    ASSERT_EQ(emails.size(), 1u);
    EXPECT_EQ(emails[0].destinatario, QStringLiteral("compras@cliente.example"));
    EXPECT_EQ(emails[0].assunto, QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais"));
    EXPECT_TRUE(emails[0].anexos.join(';').contains(chaveMDFe(101)));

    // asked by the user: the check lists the manifest not in A
    EXPECT_THROW(op.verificaSelecaoReenviarEmailMDFe(*s, false), Abort);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Para a(s) mdfe(s) 102 selecionada(s) não é permitido envio de email! Somente é "
                                                      "permitido enviar e-mail de MDFes Autorizadas! "));
}

TEST_P(EnvioMDFeDb, ExportAndPreviewChecksAndFiles)
{
    autorizados({1});
    mdfe(2, 102, "D");
    mdfe(3, 103, "P");
    // Manifest 3 becomes one in contingency: still in P, but in form 2 and with an XML to print,
    // borrowed from manifest 1.
    exec("UPDATE KAVRO_FIS.MDFE SET FORMA_EMISSAO = 2, ARQUIVO_MDFE = (SELECT ARQUIVO_MDFE FROM KAVRO_FIS.MDFE WHERE ID_MDFE = 1) WHERE ID_MDFE = 3");
    auto e = envio();
    auto op = operacoes(e);
    {
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao({1, 2});
        EXPECT_THROW(op.verificaSelecaoExportaXMLMDFe(*s), Abort);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("O(s) MDFe(s) 102 selecionado(s) não podem ser exportados! Somente é permitido "
                                                          "exportar XML de MDFes Autorizados ou Cancelados! "));
        // An empty selection is refused with its own warning. The dialogs of this block add up, so
        // the new text is the last one.
        auto vazia = selecao({});
        EXPECT_THROW(op.verificaSelecaoExportaXMLMDFe(*vazia), Abort);
        EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "));
    }
    QTemporaryDir destino;
    op.exportarXmlMDFe(chaveMDFe(101), destino.path(), coluna(1, "ARQUIVO_MDFE"));
    EXPECT_TRUE(QFile::exists(destino.filePath(chaveMDFe(101) + QStringLiteral(".xml"))));
    {
        ui::ScopedScriptedDialogs dialogs;
        // A stored text that is a service error and not an XML must not end up as an exported
        // file: it is reported in a box and raised.
        EXPECT_THROW(op.exportarXmlMDFe(chaveMDFe(101), destino.path(), QStringLiteral("EXCEPTION|1|falha")), Error);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_TRUE(dialogs.shown()[0].text.startsWith(QLatin1String("Problemas ao exportar XML!\r")));
        EXPECT_EQ(habilitacoes_, 1);
    }

    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1, 2, 3});
    // Prints the manifests that qualify into one file and returns its path. Manifest 2, in D, is
    // left out and named in the warning instead of stopping the others.
    const QString unido = op.previewMDFe(*s);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Os Documentos 102 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                                                      "Denegados!\rOS outros Documentos Selecionados foram impressos!"));
    // The merged file is opened once, not one file per manifest.
    EXPECT_EQ(abertos_, QStringList{unido});
    EXPECT_TRUE(QFileInfo(unido).fileName().startsWith(QLatin1String("MDFe")));
    EXPECT_TRUE(QFile::exists(unido));
    // Manifests 1 and 3 were exported. P counts as printable here only because its form is
    // contingency.
    EXPECT_EQ(registro().envios(Operacao::Exportacao).size(), 2u) << "A and P in contingency form";
}

TEST_P(EnvioMDFeDb, TheLoadListViewShowsTheManifestsOfItsMasterAndOfTheTrip)
{
    // List 70 is the master and 71 its child. Each has a manifest of its own, and the third
    // manifest belongs to no list but to trip 9.
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (70, NULL)");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (71, 70)");
    mdfe(1, 101, "A", 70);
    mdfe(2, 102, "D", 71);
    mdfe(3, 103, "D");
    exec("UPDATE KAVRO_FIS.MDFE SET ID_CTE_VIAGEM = 9 WHERE ID_MDFE = 3");
    db::Query q(db());
    q.sql() << edoc::sqlMDFeRomaneioViagem();
    // Asks for the child 71. The query has to climb to the master 70 and find 101 there, while
    // trip 9 brings in 103. Manifest 102, attached to 71 itself, must not appear.
    q.paramByName("sequencial_romaneio").setAsInteger(71);
    q.paramByName("id_cte_viagem").setAsInteger(9);
    q.open();
    QStringList numeros;
    for (; !q.eof(); q.next())
        numeros << q.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("101"), QStringLiteral("103")})) << "the master's manifest, not the child's own";
}

// Without the instantiation of the suite none of the TEST_P bodies above would run.
KAVRO_DB_TEST_SUITE(EnvioMDFeDb);

} // namespace
} // namespace kavro::test
