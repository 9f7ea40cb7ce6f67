// The road of NF-e through the NF-e component over the tax-authority simulator: the fates of a batch,
// the lost reply and the failing receipt consults, the units of work of the state statements under
// fault injection, contingency registrations and the EPEC re-send, the resolve with its batch
// shortcut, the result line and the XML export; the company checks around a send.
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "GerenciadorNativoTeste.h"
#include "LogEdocTeste.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/componente/RotaNFeComponente.h"
#include "edoc/rotas/componente/InutilizacaoNFe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::simulador::Destino;
using edoc::simulador::Operacao;

// The follow-ups called, in order.
struct AcompanhamentosGravados : edoc::IAcompanhamentosEdoc {
    // Calls made through contexto().reselecionar land in this same list as "reseleciona", so one
    // comparison checks both which follow-ups ran and whether the reselection came before them.
    // The overrides that take a query ignore it: no test here can tell which rows were passed on.
    QStringList chamadas;
    void validarPreAutorizacoesSupplierPay() override { chamadas << "preAutorizacoes"; }
    void verificaPreAutorizacaoCartao() override { chamadas << "preAutorizacaoCartao"; }
    void enviarFaturamentoSupplierPay() override { chamadas << "faturamentoSupplierPay"; }
    void solicitarBoletosSupplierPay() override { chamadas << "boletosSupplierPay"; }
    void capturarTransacoesCartao() override { chamadas << "capturaCartao"; }
    void processarBoletosPorTipoRemessa(db::Query&) override { chamadas << "boletosPorTipoRemessa"; }
    void previewValePallet(db::Query&) override { chamadas << "valePallet"; }
    void enviarViagemMonitoramentoRomaneios() override { chamadas << "monitoramento"; }
    void enviarRomaneiosSafeTrace() override { chamadas << "safeTrace"; }
    // The only entry that carries its argument. QString::arg prints a whole double without
    // decimals, so id 1.0 gives "cancelaSupplierPay 1", the form the resolve tests compare
    // against.
    void cancelarFaturamentoSupplierPay(double id) override { chamadas << QStringLiteral("cancelaSupplierPay %1").arg(id); }
    void EnviarEmailTransportadora(db::Query&) override { chamadas << "emailTransportadora"; }
    void enviarArquivoExpedicaoClientes(db::Query&) override { chamadas << "arquivoExpedicao"; }
};

// Fixture that drives the real route against the simulated authority and a test database. Routes
// are built anew on each envio() call; what lasts through a test are the rows, the simulator's
// register and the members below, which the context's callbacks write to. A test therefore
// prepares rows and fates first, sends, then reads the columns and the recorded pauses, log lines
// and calls.
class EnvioNFeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // The base class may skip the test, and then nothing below may run. googletest still calls
        // TearDown() after a skip, so that method must manage with spd_ still null and no rows
        // created.
        if (IsSkipped())
            return;
        // The register is one global object shared by all tests in the process. It is emptied here
        // and again in TearDown(), otherwise fates, queued failures and counted sends would leak
        // from one test into the next.
        registro().limpa();
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semUsuario());
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente Exemplo')");
        spd_ = edoc::simulador::criaSpdNFeSimulado(parametrosFiscaisTeste());
        // The component keeps its XML files in a temporary folder owned by this fixture. The
        // resolve after a lost reply depends on it: the stored XML is empty there and is filled
        // from this folder.
        spd_->configuracao().DiretorioXml = xmls_.path();
        // Replaces the real wait with a recorder, so the pauses of 5000 and 7000 cost no time and
        // their exact sequence can be asserted.
        kavro::setWorkstationPause([this](int ms) { pausas_.push_back(ms); });
    }
    void TearDown() override
    {
        // The installed callback captures this fixture. It has to be removed before the fixture
        // dies, or a later pause would write into a destroyed vector.
        kavro::setWorkstationPause({});
        registro().limpa();
        CoreDbTest::TearDown();
    }
    static edoc::simulador::RegistroSefaz& registro() { return edoc::simulador::RegistroSefaz::global(); }

    // Builds a 44-digit key with fixed state, month, CNPJ, model and series 001, followed by the
    // number, the emission form digit and the number again as filler. Number 123 with form 4 ends
    // in "0" + "00000123" + "4" + "000000123". The last digit is not a computed check digit. A
    // fate registered for a key is found only if the row was created with the same number and form
    // digit.
    static QString chaveDe(int numero, QChar forma = QLatin1Char('1'))
    {
        return QStringLiteral("23261211222333000181550010%1%2%3").arg(numero, 8, 10, QLatin1Char('0')).arg(forma).arg(numero, 9, 10, QLatin1Char('0'));
    }
    // An NF-e of company 1 in `situacao`; `criacao` orders the selection.
    void nfe(int id, int numero, const char* situacao = "D", int forma = 1, QChar formaChave = QLatin1Char('1'), const QString& recibo = {},
             const QString& xml = {}, bool comChave = true)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, NUMERO_RECIBO,"
                   " ARQUIVO_NFE, VALOR_TOTAL)"
                   " VALUES (:id, 1, 1, '55', 'NFE', '1', :numero, :situacao, :forma, 1001, 'Cliente Exemplo', :chave, :criacao, :recibo, :xml, 100)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        // The form digit inside the key (formaChave) and the FORMA_EMISSAO column (forma) are set
        // independently, so a row can have form 3 in its column and still carry a key of form 1.
        // With comChave false the key is left empty.
        q.paramByName("chave").setAsString(comChave ? chaveDe(numero, formaChave) : QString());
        // The id is added as seconds, so id 3 is created at 08:00:03 and rows come in ascending id
        // order, which the expected log order relies on.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.paramByName("recibo").setAsString(recibo);
        q.paramByName("xml").setAsString(xml);
        q.execSql();
    }
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoNFeTeste(db(), ids); }
    QString coluna(int id, const char* nome) { return colunaNFeTeste(db(), id, nome); }
    // Gives one state letter per id, in the order of the ids passed: "AGA" means the first and
    // third are authorised and the second denied. An empty state adds nothing, so the string comes
    // out shorter and the comparison fails instead of hiding the gap.
    QString situacoes(std::initializer_list<int> ids)
    {
        QString s;
        for (int id : ids)
            s += coluna(id, "SITUACAO");
        return s;
    }

    // Builds the context the route works with. The callbacks capture this fixture and spdNFe is a
    // borrowed pointer, so neither the context nor a route made from it may outlive the test.
    // forma_ is read through a callback at the time of use, whereas tentativas_ is copied here and
    // must be set before envio() or contexto() is called.
    edoc::ContextoEnvioNFe contexto()
    {
        edoc::ContextoEnvioNFe c;
        c.spdNFe = spd_.get();
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.limparLog = [this] { log_.clear(); };
        c.formaEmissao = [this] { return forma_; };
        c.motivoContingencia = [] { return QString(); };
        // Only records which notes were stamped and leaves the row alone. The test about failures
        // before the transmission replaces this callback with one that really changes the columns.
        c.aplicarFormaEmissao = [this](edoc::TNFe& n) { formasAplicadas_ << n.id_nota; };
        c.gerarTX2 = [](edoc::TNFe& n) { edoc::gerarTX2NFe(n, edoc::ParametrosTX2NFe{}); };
        c.validaException = [](const QString& r) { edoc::validaException(r, QStringLiteral("|")); };
        c.email = [this](db::Query&) { ++emails_; };
        c.verificaResolucao = [] { return true; };
        c.reselecionar = [this](db::Query&) { acompanhamentos_.chamadas << "reseleciona"; };
        c.acompanhamentos = &acompanhamentos_;
        c.numeroTentativas = tentativas_;
        // The wait between two receipt consults. It shows up in pausas_ as 7000 once per retry;
        // the 5000 that precedes the first consult comes from the route and is not configurable
        // here.
        c.intervaloConsulta = 7000;
        return c;
    }
    edoc::RotaNFeComponente envio() { return edoc::RotaNFeComponente(contexto()); }
    // NF-e 1 to 3 sent in one batch whose receipt consults all fail: in P with their receipt.
    void loteComConsultasFalhando()
    {
        for (int i = 1; i <= 3; ++i)
            nfe(i, i);
        // With tentativas_ at 2 the route consults once and then retries twice, so three failures
        // are queued, one for each consult. With fewer, a later consult would succeed and
        // authorise the batch. If the default number of retries changes, this count must follow.
        for (int i = 0; i < 3; ++i)
            registro().falha(Operacao::ConsultaRecibo, QStringLiteral("Tempo limite esgotado"));
        auto s = selecao({1, 2, 3});
        // The send is not expected to throw: consults that fail are survived, and the rows keep
        // state P along with the receipt already obtained.
        envio().enviarLoteNFe(*s);
    }
    QStringList textosLog() const { return textosLogEdoc(log_); }
    // Changes the form the route reads and the mode the component runs in together. Setting just
    // one would leave the two disagreeing about whether the send is a contingency registration.
    void modo(qint16 codigo, const QString& descricao, edoc::TModoOperacao componente)
    {
        forma_.codigo = codigo;
        forma_.descricao = descricao;
        spd_->SetModoOperacao(componente);
    }
    int envios(Operacao op) const { return int(registro().envios(op).size()); }

    QTemporaryDir xmls_;
    std::unique_ptr<edoc::TspdNFe> spd_;
    std::vector<int> pausas_;
    std::vector<LinhaLogEdoc> log_;
    edoc::TFormaEmissao forma_{1, QStringLiteral("Normal"), {}};
    QList<int> formasAplicadas_;
    int emails_ = 0;
    // Retries after the first receipt consult, not the total: 2 means up to three consults.
    int tentativas_ = 2;
    AcompanhamentosGravados acompanhamentos_;
};

// The path without incidents, which fixes the full set of columns and log lines an authorised
// batch produces. The other tests check only how they differ from it.
TEST_P(EnvioNFeDb, ABatchOfThreeAuthorisedGetsProtocolDateReceiptAndTheComponentsXml)
{
    for (int i = 1; i <= 3; ++i)
        nfe(i, i);
    auto s = selecao({1, 2, 3});
    const core::TRetornoManager r = envio().enviarLoteNFe(*s);

    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("AAA"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(coluna(i, "NUMERO_PROTOCOLO").isEmpty());
        EXPECT_FALSE(coluna(i, "DATA_AUTORIZACAO").isEmpty());
        EXPECT_FALSE(coluna(i, "NUMERO_RECIBO").isEmpty());
        EXPECT_TRUE(coluna(i, "ARQUIVO_NFE").contains(QLatin1String("<nfeProc"))) << i;
        EXPECT_TRUE(coluna(i, "ARQUIVO_TX2").startsWith(QLatin1String("INCLUIR")));
        EXPECT_EQ(coluna(i, "USUARIO_TRANSMISSAO"), QStringLiteral("JOAO"));
    }
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    EXPECT_EQ(formasAplicadas_, (QList<int>{1, 2, 3})) << "the mode is stamped on NF-e in normal emission";
    // The single wait before the first consult. Any 7000 here would mean the route retried
    // although the receipt was ready at once.
    EXPECT_EQ(pausas_, (std::vector<int>{5000}));
    EXPECT_EQ(envios(Operacao::ConsultaRecibo), 1);
    // One e-mail call for the batch, not one per NF-e.
    EXPECT_EQ(emails_, 1);
    // Compared as a whole, so an extra, missing or reordered line fails. The batch lines carry the
    // plain number, while the result lines carry the nine-digit number in the form it has in the
    // access key.
    const QStringList esperado{"Montando lote de envio NFe...", "NFe 1 adicionado ao lote.", "NFe 2 adicionado ao lote.",
                               "NFe 3 adicionado ao lote.", "Enviando Lote...aguardando retorno da SEFAZ", "Processando retorno...",
                               "NFe: 000000001 : Autorizado o uso da NF-e", "NFe: 000000002 : Autorizado o uso da NF-e",
                               "NFe: 000000003 : Autorizado o uso da NF-e"};
    EXPECT_EQ(textosLog(), esperado);
    EXPECT_EQ(log_.back().cor, QColor(Qt::darkGreen));
}

// Each case gives a special fate to the middle NF-e alone and leaves its neighbours at the
// simulator's default, which shows whether that fate stays with one document or touches the whole
// batch.
TEST_P(EnvioNFeDb, EachFateOfABatchIsRecordedAsTheAuthorityTellsIt)
{
    struct Caso {
        const char* nome;
        std::optional<Destino> segunda;
        const char* estados;
        std::vector<int> pausas;
        const char* noLog;
    };
    // Denial, rejection and a missing protocol affect only the middle row, giving "AGA", "ADA" and
    // "APA". Processing belongs to the receipt, so it holds back all three: with processar(2) two
    // consults find the batch unready and the third succeeds, hence pauses of 5000, 7000 and 7000
    // and then "AAA". With -1 it never becomes ready, and the same three consults end in "PPP".
    const std::vector<Caso> casos{
        {"one denied", Destino::denegar(), "AGA", {5000}, "Código 110  Uso Denegado"},
        {"one rejected", Destino::rejeitar("539", "Rejeicao: Duplicidade de NF-e"), "ADA", {5000}, "Código 539  Rejeicao: Duplicidade de NF-e"},
        {"processing until the second retry", Destino::processar(2), "AAA", {5000, 7000, 7000}, nullptr},
        {"never ready within the retries", Destino::processar(-1), "PPP", {5000, 7000, 7000}, "Lote em processamento"},
        {"one protocol left out", Destino::omitirProtocolo(), "APA", {5000}, nullptr},
    };
    // Rows of earlier cases stay in the table, so each case takes the next three ids and numbers:
    // 1 to 3, then 4 to 6, up to 13 to 15. That keeps both ids and access keys distinct.
    int base = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        registro().limpa();
        pausas_.clear();
        log_.clear();
        const int a = base + 1, b = base + 2, d = base + 3;
        nfe(a, a);
        nfe(b, b, "D", 3);   // a contingency form left from before: a refusal puts it back to 1
        nfe(d, d);
        if (c.segunda)
            registro().defineDestino(chaveDe(b), *c.segunda);
        auto s = selecao({a, b, d});
        envio().enviarLoteNFe(*s);
        EXPECT_EQ(situacoes({a, b, d}), QLatin1String(c.estados));
        EXPECT_EQ(pausas_, c.pausas);
        for (int id : {a, b, d}) {
            EXPECT_FALSE(coluna(id, "NUMERO_RECIBO").isEmpty()) << "the receipt is kept on every NF-e";
            if (coluna(id, "SITUACAO") == QLatin1String("A")) {
                EXPECT_FALSE(coluna(id, "NUMERO_PROTOCOLO").isEmpty());
            } else {
                EXPECT_TRUE(coluna(id, "NUMERO_PROTOCOLO").isEmpty()) << "no protocol without authorisation";
            }
        }
        // The middle row was created with form 3. Only the rejected case returns to typing, where
        // the form must be back to 1 so that the corrected note is sent as a normal one.
        if (QLatin1String(c.estados) == QLatin1String("ADA")) {
            EXPECT_EQ(coluna(b, "FORMA_EMISSAO"), QStringLiteral("1"));
        }
        if (c.noLog) {
            // The expected text holds accented characters stored as UTF-8, so it is decoded with
            // fromUtf8; a Latin-1 conversion would garble "Código" and the search would fail.
            EXPECT_TRUE(textosLog().join('\n').contains(QString::fromUtf8(c.noLog))) << textosLog().join('\n').toStdString();
        }
        base += 3;
    }
}

TEST_P(EnvioNFeDb, NoRetriesConsultTheReceiptExactlyOnce)
{
    // Must come before envio(), because contexto() copies the value. Zero retries still leaves the
    // first consult, so the count is 1 + 0 and the only pause is the initial 5000.
    tentativas_ = 0;
    nfe(1, 1);
    registro().defineDestino(chaveDe(1), Destino::processar(-1));
    auto s = selecao({1});
    envio().enviarLoteNFe(*s);
    EXPECT_EQ(envios(Operacao::ConsultaRecibo), 1);
    EXPECT_EQ(pausas_, (std::vector<int>{5000}));
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    EXPECT_EQ(log_.back().texto, QStringLiteral("Lote em processamento"));
    // Black and not red: a batch still being processed is neither a success nor a refusal.
    EXPECT_EQ(log_.back().cor, QColor(Qt::black));
}

TEST_P(EnvioNFeDb, ALostReplyLeavesEveryNFeInProcessingUntilAConsultTellsTheTruth)
{
    for (int i = 1; i <= 3; ++i) {
        nfe(i, i);
        // The simulator accepts and authorises the note but its answer never arrives. The route
        // sees an error, although the authority holds the documents, so the rows may not go back
        // to D where they could be edited or sent again.
        registro().defineDestino(chaveDe(i), Destino::respostaPerdida());
    }
    auto s = selecao({1, 2, 3});
    EXPECT_THROW(envio().enviarLoteNFe(*s), Error);
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("PPP")) << "none in D, none in A";
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(coluna(i, "NUMERO_PROTOCOLO").isEmpty());

    // No answer is queued on purpose. The question about resolving a whole receipt must not come
    // up here, which the empty dialog list confirms further down.
    ui::ScopedScriptedDialogs dialogs;
    auto r = selecao({1, 2, 3});
    envio().resolverNFeFacade(*r);
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("AAA"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(coluna(i, "NUMERO_PROTOCOLO").isEmpty());
        EXPECT_TRUE(coluna(i, "ARQUIVO_NFE").contains(QLatin1String("<nfeProc"))) << "the empty XML filled from the folder";
    }
    // One document consult per row. The receipt shortcut, by contrast, settles several rows
    // without any.
    EXPECT_EQ(envios(Operacao::ConsultaDocumento), 3);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(textosLog().count(QStringLiteral("Consultando NFe ...")), 3);
}

// The second note has no key, so building its TX2 fails after the batch has been started. The
// first note is sound, yet it must return to D as well, since the batch goes out whole or not at
// all.
TEST_P(EnvioNFeDb, ATX2FailureEndsTheBatchBeforeAnythingIsSentAndPutsTheNFeBackInTyping)
{
    nfe(1, 1);
    nfe(2, 2, "D", 1, QLatin1Char('1'), {}, {}, false);
    nfe(3, 3);
    auto s = selecao({1, 2, 3});
    try {
        envio().enviarLoteNFe(*s);
        FAIL() << "a NF-e without key stops the batch";
    } catch (const std::exception& e) {
        // The text after the carriage return is appended by the route to the original error when
        // the failure came before the transmission. The signature failure in the next test ends
        // with the same sentence.
        EXPECT_STREQ(e.what(), "Atenção! A Chave de acesso não foi gerada corretamente!\r"
                               "Nada foi transmitido à SEFAZ: a NFe permanece como estava antes do envio.");
    }
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("DDD")) << "nothing was sent: those put in P are back in typing";
    EXPECT_EQ(envios(Operacao::Envio), 0);

    ui::ScopedScriptedDialogs dialogs;
    // Resolving rows that are already back in typing must leave them in D, whether they have a key
    // (1) or not (2).
    auto r = selecao({1, 2});
    envio().resolverNFeFacade(*r);
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("DDD")) << "the authority never had them";
}

// The signature fails (no certificate): nothing left the workstation, so every NF-e of the batch is
// back in typing with the emission form and reason it had before the mode was stamped on it. A
// failure of the transmission itself leaves them in P for the resolve (the authority may have them).
TEST_P(EnvioNFeDb, AFailureBeforeTheTransmissionPutsTheBatchBackAsItWasAndOneOfTheTransmissionDoesNot)
{
    nfe(1, 1);
    nfe(2, 2, "D", 3);
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CONTINGENCIA = 'Queda do provedor' WHERE ID_NOTA_FISCAL = 2");
    edoc::ContextoEnvioNFe c = contexto();
    // Overwrites form and reason for real, unlike the recorder in contexto(). Without this the
    // columns would never change and the check that they are restored would prove nothing.
    c.aplicarFormaEmissao = [this](edoc::TNFe& n) {
        exec(QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET FORMA_EMISSAO = 5, JUSTIFICATIVA_CONTINGENCIA = 'Contingência FS-DA'"
                            " WHERE ID_NOTA_FISCAL = %1")
                 .arg(n.id_nota));
    };
    // Joins state, form and reason of both rows into one string, so that a single comparison
    // covers everything the rollback has to restore.
    const auto estado = [this] {
        QStringList l;
        for (int id : {1, 2})
            l << coluna(id, "SITUACAO") + QLatin1Char('|') + coluna(id, "FORMA_EMISSAO") + QLatin1Char('|') + coluna(id, "JUSTIFICATIVA_CONTINGENCIA");
        return l.join(QLatin1Char(';')).toStdString();
    };
    const std::string antes = estado();
    // Pins the starting point literally before it is used as the reference. Row 1 has no reason
    // and row 2 has form 3 with its own reason, so a rollback that wrote fixed defaults, such as
    // form 1 and an empty reason, would be caught.
    EXPECT_EQ(antes, "D|1|;D|3|Queda do provedor");

    registro().falha(Operacao::Assinatura, QStringLiteral("Certificado digital não configurado: informe o CNPJ e o certificado da empresa."));
    auto s = selecao({1, 2});
    try {
        edoc::RotaNFeComponente(c).enviarLoteNFe(*s);
        FAIL() << "the signature's failure ends the batch";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Certificado digital não configurado: informe o CNPJ e o certificado da empresa.\r"
                               "Nada foi transmitido à SEFAZ: a NFe permanece como estava antes do envio.");
    }
    EXPECT_EQ(estado(), antes);
    EXPECT_EQ(envios(Operacao::Envio), 0);

    // The queued signature failure was used up by the first send, so this one gets past signing
    // and fails in the transmission itself. From that point the route cannot know whether the
    // authority received the batch, and the rows stay in P.
    registro().falha(Operacao::Envio, QStringLiteral("Sem conexão"));
    auto t = selecao({1, 2});
    EXPECT_THROW(edoc::RotaNFeComponente(c).enviarLoteNFe(*t), Error);
    EXPECT_EQ(situacoes({1, 2}), QStringLiteral("PP")) << "the transmission was begun: the resolve settles them";
}

// Follows a batch from failing consults to its resolution through the shortcut: one row is
// selected, the user answers Yes, and its receipt settles the rows that share it.
TEST_P(EnvioNFeDb, ReceiptConsultsThatAllFailLeaveTheBatchInProcessingAndTheShortcutResolvesIt)
{
    loteComConsultasFalhando();
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("PPP"));
    const QString recibo = coluna(1, "NUMERO_RECIBO");
    // Stops the test if there is no receipt, because two empty values would satisfy the comparison
    // below and the shortcut has nothing to work with.
    ASSERT_FALSE(recibo.isEmpty());
    EXPECT_EQ(coluna(3, "NUMERO_RECIBO"), recibo);

    // the user resolves only the first: Yes resolves the three from one receipt consult
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    auto r = selecao({1});
    envio().resolverNFeFacade(*r);
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("AAA"));
    EXPECT_EQ(envios(Operacao::ConsultaDocumento), 0) << "no per-row consult";
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().text, QStringLiteral("Deseja resolver todos os documentos em \"Processamento\" deste mesmo Lote/Recibo?"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(coluna(i, "ARQUIVO_NFE").contains(QLatin1String("<nfeProc")));
    // The exact list and its order: the reselection comes first, then each follow-up once,
    // although three notes were resolved. The Supplier Pay cancellation is called with id 1 alone,
    // the row that was selected, and not for rows 2 and 3, which the receipt brought along.
    EXPECT_EQ(acompanhamentos_.chamadas, (QStringList{"reseleciona", "faturamentoSupplierPay", "boletosSupplierPay", "boletosPorTipoRemessa",
                                                      "capturaCartao", "cancelaSupplierPay 1"}))
        << "the follow-ups once, after all rows";
}

// The counterpart of the shortcut. Row 3 shares the receipt but was not selected, so after a No it
// stays in P, while rows 1 and 2 cost one document consult each and get one cancellation call
// each.
TEST_P(EnvioNFeDb, AnsweringNoResolvesOnlyTheSelectedRowsOneByOne)
{
    loteComConsultasFalhando();

    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::No);
    auto r = selecao({1, 2});
    envio().resolverNFeFacade(*r);
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("AAP"));
    EXPECT_EQ(envios(Operacao::ConsultaDocumento), 2);
    EXPECT_EQ(acompanhamentos_.chamadas.filter(QStringLiteral("cancelaSupplierPay")), (QStringList{"cancelaSupplierPay 1", "cancelaSupplierPay 2"}));
}

TEST_P(EnvioNFeDb, ARowWithoutKeyIsResolvedBackToTyping)
{
    // State P with form 3 and no key. Without a key there is nothing to ask the authority about,
    // so the row goes straight back to D with form 1 and no consult is counted.
    nfe(1, 1, "P", 3, QLatin1Char('1'), {}, {}, false);
    ui::ScopedScriptedDialogs dialogs;
    auto r = selecao({1});
    envio().resolverNFeFacade(*r);
    EXPECT_EQ(situacoes({1}), QStringLiteral("D"));
    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("1"));
    EXPECT_EQ(textosLog(), (QStringList{"Resolvendo NFe...", "NFe Resolvida!!", ""}));
    EXPECT_EQ(envios(Operacao::ConsultaDocumento), 0);
}

TEST_P(EnvioNFeDb, TheResolveRefusesModesOtherThanNormalAndScan)
{
    nfe(1, 1, "P");
    for (const auto& [codigo, nome] : std::vector<std::pair<qint16, QString>>{{5, "FS-DA"}, {4, "EPEC"}, {6, "SVC-AN"}}) {
        // Only the form seen by the route changes; the component stays in its own mode. The
        // refusal therefore depends on what formaEmissao returns at the time of the call.
        forma_ = {codigo, nome, {}};
        ui::ScopedScriptedDialogs dialogs;
        auto r = selecao({1});
        envio().resolverNFeFacade(*r);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!")}) << nome.toStdString();
    }
    EXPECT_EQ(envios(Operacao::ConsultaDocumento), 0);
    // Not even "reseleciona" is recorded, so the refusal comes before the reselection and before
    // any row is touched.
    EXPECT_TRUE(acompanhamentos_.chamadas.isEmpty());
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
}

// A failure at any statement that applies a protocol leaves the NF-e as it was: P, never a state
// without its protocol.
TEST_P(EnvioNFeDb, AFailingStatementNeverLeavesAStateWithoutItsProtocol)
{
    // The state carried by the reply, and the state the row must have once it is applied without a
    // fault.
    struct Caso {
        const char* situacao;
        const char* esperado;
    };
    for (const Caso c : {Caso{"A", "A"}, Caso{"G", "G"}, Caso{"D", "D"}}) {
        SCOPED_TRACE(c.situacao);
        exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
        nfe(1, 1, "P", 3);
        core::TRetornoManager r;
        r.id_documento = 1;
        r.situacao = QLatin1String(c.situacao);
        r.protocolo = QStringLiteral("123260000000001");
        r.dataAutorizacao = QStringLiteral("01/12/2026 10:00:00");
        bool aplicou = false;
        // Moves the fault one statement further on each pass until a pass finishes without
        // reaching it. If applying took three statements, passes 1 to 3 would be hit and pass 4
        // would succeed. This tries a break at every point without fixing the number of
        // statements; 20 is just an upper bound.
        for (int n = 1; n <= 20 && !aplicou; ++n) {
            // Restores the starting row before the fault is armed, so that this statement is not
            // counted and every pass starts from the same values.
            exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 3, NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL");
            bool falhou = false;
            {
                // The block ends before the row is read back, so the fault cannot strike the
                // queries of the checks. fired() has to be read inside it, while the object still
                // exists.
                db::ScopedStatementFault falha(db(), n);
                try {
                    envio().aplicarSituacaoNFe(r, true);
                } catch (const Error& e) {
                    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("Problemas ao setar"))) << e.what();
                }
                falhou = falha.fired();
            }
            if (falhou) {
                EXPECT_EQ(situacoes({1}), QStringLiteral("P")) << "fault at statement " << n;
                EXPECT_TRUE(coluna(1, "NUMERO_PROTOCOLO").isEmpty());
                EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("3"));
            } else {
                aplicou = true;
                EXPECT_EQ(situacoes({1}), QLatin1String(c.esperado));
                if (QLatin1String(c.situacao) == QLatin1String("A")) {
                    EXPECT_EQ(coluna(1, "NUMERO_PROTOCOLO"), r.protocolo);
                }
                if (QLatin1String(c.situacao) == QLatin1String("D")) {
                    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("1"));
                }
            }
        }
        // Guards the loop itself: if all 20 passes were hit by the fault, the final state would
        // never have been checked and the case would otherwise pass.
        EXPECT_TRUE(aplicou);
    }
}

TEST_P(EnvioNFeDb, AFailureWhileApplyingTheSecondProtocolKeepsTheFirstAndLeavesTheRestInProcessing)
{
    for (int i = 1; i <= 3; ++i)
        nfe(i, i);
    auto c = contexto();
    // Uses the log line as a trigger. The result line of NF-e 1 appears after its protocol has
    // been applied, so arming the fault at that moment makes the next statement fail, which
    // belongs to the work that follows the first note.
    c.log = [this](const QString& t, const QColor& cor) {
        log_.push_back({t, cor});
        if (t.startsWith(QLatin1String("NFe: 000000001")))
            db::StatementFaults::arm(db(), 1);
    };
    auto s = selecao({1, 2, 3});
    EXPECT_THROW(edoc::RotaNFeComponente(c).enviarLoteNFe(*s), Error);
    // The fault was armed without a scope object, so it is removed by hand before the checks run
    // their own statements.
    db::StatementFaults::disarm(db());
    // "APP" shows that each protocol is applied in its own unit of work: the first stays
    // committed, and the failure of the second does not undo it. Rows 2 and 3 stay in P, because
    // the batch has already reached the authority.
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("APP"));
    EXPECT_FALSE(coluna(1, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_TRUE(coluna(2, "NUMERO_PROTOCOLO").isEmpty());
}

TEST_P(EnvioNFeDb, ContingencyRegistrationsAndTheEpecResend)
{
    // FS-DA: registered in any case with 999, kept in processing
    nfe(1, 1, "D", 5, QLatin1Char('5'));
    // Must come before the send, since both the route and the component choose the contingency
    // path from it. The key of the note carries the matching form digit 5.
    modo(5, QStringLiteral("FS-DA"), edoc::moFSDA);
    auto s = selecao({1});
    const core::TRetornoManager fsda = envio().enviarLoteNFe(*s);
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    EXPECT_EQ(fsda.codigoRetorno, QStringLiteral("999"));
    EXPECT_EQ(fsda.descricaoRetorno, QStringLiteral("NFe emitida em Contingência FS-DA"));
    EXPECT_EQ(log_.back().texto, QStringLiteral("NFe: 000000001 : NFe emitida em Contingência FS-DA"));
    EXPECT_EQ(log_.back().cor, QColor(Qt::darkGreen));

    // EPEC: the registration (124) sends the NF-e again alone, ignoring the mode, and it is authorised
    nfe(2, 2, "D", 4, QLatin1Char('4'));
    modo(4, QStringLiteral("EPEC"), edoc::moEPEC);
    log_.clear();
    auto e = selecao({2});
    // One call covers two steps: the EPEC registration and then the separate send of the same
    // note. The checks below recognise the second step by its flag in the TX2 and by its own log
    // lines.
    envio().enviarLoteNFe(*e);
    EXPECT_EQ(situacoes({2}), QStringLiteral("A"));
    EXPECT_TRUE(registro().tx2(chaveDe(2, QLatin1Char('4'))).contains(QStringLiteral("ignorarmodo=true")));
    EXPECT_TRUE(textosLog().contains(QStringLiteral("Envio NFe...")));
    EXPECT_TRUE(textosLog().contains(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ")));
    EXPECT_TRUE(coluna(2, "ARQUIVO_NFE").contains(QLatin1String("<nfeProc")));
}

TEST_P(EnvioNFeDb, AnEpecNFeRefusedWith468GetsTheWaitingText)
{
    nfe(1, 1, "D", 4, QLatin1Char('4'));
    // The fate is bound to the key with form digit 4, the same one used to create the row. The
    // route itself stays in normal mode, so this is an ordinary send of a note that carries EPEC
    // emission.
    registro().defineDestino(chaveDe(1, QLatin1Char('4')), Destino::rejeitar("468", "Rejeicao: NF-e com Tipo Emissao = 4, sem EPEC correspondente"));
    auto s = selecao({1});
    const core::TRetornoManager r = envio().enviarLoteNFe(*s);
    EXPECT_EQ(situacoes({1}), QStringLiteral("D"));
    // The route adds its own advice to the authority's reason after a carriage return. The state
    // still becomes D, as for any other rejection, and the line stays red.
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Rejeicao: NF-e com Tipo Emissao = 4, sem EPEC correspondente\rPor Favor Aguarde o "
                                                 "Compartilhamento do Evento EPEC pela Sefaz Nacional e Realize a Trasmissão da NFe Novamente."));
    EXPECT_EQ(log_.back().cor, QColor(Qt::red));
}

TEST_P(EnvioNFeDb, TheIgnoringSendShowsTheReceptionReplyWhenTheBatchIsNotReceived)
{
    nfe(1, 1, "P", 4, QLatin1Char('4'));
    // The reception itself refuses the batch, so there is no receipt and no result per note. The
    // reception's code and reason take the place of the note's result, and the row keeps the P it
    // had.
    registro().responde(Operacao::Envio, QStringLiteral("108"), QStringLiteral("Servico Paralisado Momentaneamente"));
    const core::TRetornoManager r = envio().enviarNFeIgnorandoModo(1);
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("108"));
    EXPECT_EQ(log_.back().texto, QStringLiteral("NFe: 000000001 : Código 108  Servico Paralisado Momentaneamente"));
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
}

// This route does not build or sign anything: it sends the XML stored in the row. The test
// therefore has to prepare a signed XML in ARQUIVO_NFE first, through the same TX2, conversion and
// signing steps.
TEST_P(EnvioNFeDb, TheEpecBatchSendsTheStoredXmlAndRecordsEachProtocol)
{
    nfe(1, 1, "P", 4, QLatin1Char('4'));
    edoc::TNFe n;
    n.id_nota = 1;
    edoc::gerarTX2NFe(n, edoc::ParametrosTX2NFe{});
    const QString assinado = spd_->AssinarNota(spd_->ConverterLoteParaXml(n.NFe.join(QStringLiteral("\r\n")), edoc::lkTXTDataSet, QStringLiteral("pl_009o")));
    // Single quotes are doubled because the XML goes into an SQL literal. The copy is needed since
    // QString::replace changes the string in place and assinado is const.
    exec(QStringLiteral("UPDATE KAVRO_NFE.NOTA_FISCAL SET ARQUIVO_NFE = '%1' WHERE ID_NOTA_FISCAL = 1").arg(QString(assinado).replace('\'', QStringLiteral("''"))));
    auto s = selecao({1});
    envio().enviarNFeEpecCompleto(*s);
    EXPECT_EQ(situacoes({1}), QStringLiteral("A"));
    EXPECT_FALSE(coluna(1, "NUMERO_RECIBO").isEmpty());
    EXPECT_FALSE(coluna(1, "NUMERO_PROTOCOLO").isEmpty());
    // The first log line is already about the reply, which shows that no batch assembly was logged
    // before it.
    EXPECT_EQ(textosLog().front(), QStringLiteral("Processando retorno..."));

    // a reception refused stops before any receipt consult; an error passes with its message only
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P'");
    registro().responde(Operacao::Envio, QStringLiteral("225"), QStringLiteral("Rejeicao: Falha no Schema XML"));
    auto r = selecao({1});
    envio().enviarNFeEpecCompleto(*r);
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    registro().falha(Operacao::Envio, QStringLiteral("Sem conexão"));
    auto f = selecao({1});
    try {
        envio().enviarNFeEpecCompleto(*f);
        FAIL();
    } catch (const Error& e) {
        // The error arrives unchanged, without the sentence about nothing having been transmitted
        // that enviarLoteNFe adds to failures before the transmission.
        EXPECT_STREQ(e.what(), "Sem conexão");
    }
}

TEST_P(EnvioNFeDb, NormalisedResultsAndTheirFailures)
{
    core::TRetornoManager leitura;
    // Series, number and emission form in the result are read from this key: the checks expect
    // "001", "000000123" and "4", the parts chaveDe(123, '4') puts there.
    leitura.chaveAcesso = chaveDe(123, QLatin1Char('4'));
    leitura.situacao = QStringLiteral("124");
    leitura.descricaoSituacao = QStringLiteral("epec recebido - 124");
    const core::TRetornoManager epec = edoc::montarRetornoNFe(7, leitura, QStringLiteral("EPEC"));
    EXPECT_EQ(epec.id_documento, 7);
    EXPECT_EQ(epec.modeloDocumento, QStringLiteral("55"));
    EXPECT_EQ(epec.serie_documento, QStringLiteral("001"));
    EXPECT_EQ(epec.numero_documento, QStringLiteral("000000123"));
    EXPECT_EQ(epec.formaEmissao, QStringLiteral("4"));
    EXPECT_TRUE(epec.EPEC);
    EXPECT_EQ(epec.situacao, QStringLiteral("P"));
    EXPECT_EQ(epec.descricaoRetorno, QStringLiteral("NFe emitida em Contingência EPEC"));
    EXPECT_EQ(epec.descricaoFormaEmissao, QStringLiteral("EPEC"));

    leitura.situacao = QStringLiteral("999");
    leitura.descricaoSituacao = QStringLiteral("nfe registrada em contingencia - 999");
    EXPECT_EQ(edoc::montarRetornoNFe(7, leitura, QStringLiteral("FS-DA")).codigoRetorno, QStringLiteral("999"));
    // The same reply with 999 counts as a registration only under FS-DA. Under "Normal" it is
    // treated like a refusal and yields D, so the form description passed in decides, not the code
    // alone.
    EXPECT_EQ(edoc::montarRetornoNFe(7, leitura, QStringLiteral("Normal")).situacao, QStringLiteral("D")) << "no registration outside its mode";

    // A reply without a status must raise instead of yielding a state. The message carries two
    // prefixes, one from the NF-e layer and one from the common normalisation, and the test
    // compares just those because more text may follow.
    leitura.situacao = QString();
    try {
        edoc::montarRetornoNFe(7, leitura, QStringLiteral("Normal"));
        FAIL() << "an empty protocol must fail";
    } catch (const Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral(
            "Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \rAtenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r")))
            << e.what();
    }
}

TEST_P(EnvioNFeDb, TheConsultIsReadBetweenItsMarkersWhenItIsNotXml)
{
    // Text around the tags and a missing root make this unreadable as XML, so the values must be
    // picked out between their tags. The text holds no key, which is why the caller passes one in.
    const QString texto = QStringLiteral("lixo <cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo><nProt>123260000000009</nProt> sem fim");
    const core::TRetornoManager l = edoc::lerConsultaNFe(texto, chaveDe(9));
    EXPECT_EQ(l.situacao, QStringLiteral("100"));
    EXPECT_EQ(l.protocolo, QStringLiteral("123260000000009"));
    EXPECT_EQ(l.chaveAcesso, chaveDe(9)) << "the key given stands";
    EXPECT_EQ(edoc::normalizarRetorno(l, 9).situacao, QStringLiteral("A"));
}

TEST(ResultadoNFe, TheFirstMatchingRowDecidesColourAndText)
{
    struct Caso {
        const char* situacao;
        const char* forma;
        const char* codigo;
        const char* texto;
        Qt::GlobalColor cor;
    };
    // The form description separates the green P rows (FS-DA with 999, EPEC with 124) from the red
    // one with 105. Green lines leave out the code; red and black ones show it. The code " 539" is
    // trimmed before it is shown, and an empty code leaves its place blank, which gives the three
    // spaces in "Código   motivo". A state that matches nothing, such as "X", falls through to
    // black.
    const std::vector<Caso> casos{
        {"P", "FS-DA", "999", "NFe: 000000012 : motivo", Qt::darkGreen},
        {"P", "EPEC", "124", "NFe: 000000012 : motivo", Qt::darkGreen},
        {"C", "", "101", "NFe: 000000012 : motivo", Qt::darkGreen},
        {"P", "", "105", "NFe: 000000012 : Código 105  motivo", Qt::red},
        {"D", "", " 539", "NFe: 000000012 : Código 539  motivo", Qt::red},
        {"G", "", "110", "NFe: 000000012 : Código 110  motivo", Qt::red},
        {"X", "", "656", "NFe: 000000012 : Código 656  motivo", Qt::black},
        {"", "", "", "NFe: 000000012 : Código   motivo", Qt::black},
        {"A", "", "100", "NFe: 000000012 : motivo", Qt::darkGreen},
    };
    for (const Caso& c : casos) {
        core::TRetornoManager r;
        r.situacao = QLatin1String(c.situacao);
        r.descricaoFormaEmissao = QLatin1String(c.forma);
        r.codigoRetorno = QLatin1String(c.codigo);
        r.descricaoRetorno = QStringLiteral("motivo");
        r.numero_documento = QStringLiteral("000000012");
        const edoc::LinhaResultadoEdoc l = edoc::linhaResultadoNFe(r, QStringLiteral("NFe"));
        EXPECT_EQ(l.texto, QString::fromUtf8(c.texto)) << c.situacao << c.forma;
        EXPECT_EQ(l.cor, QColor(c.cor)) << c.situacao << c.forma;
    }
}

TEST_P(EnvioNFeDb, TheExportWritesEachSelectedNFeOnceAndAStoredErrorReplyRaises)
{
    nfe(1, 1, "A", 1, QLatin1Char('1'), {}, QStringLiteral("<nfeProc>um</nfeProc>"));
    nfe(2, 2, "A", 1, QLatin1Char('1'), {}, QStringLiteral("<nfeProc>dois</nfeProc>"));
    QTemporaryDir pasta;
    auto s = selecao({1, 2});
    envio().exportarXmlNFe(*s, pasta.path());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 2);
    // The file is named after the access key, and its content must equal the stored XML byte for
    // byte.
    QFile f(QDir(pasta.path()).filePath(chaveDe(2) + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<nfeProc>dois</nfeProc>"));

    // An error reply stored where the XML should be, with its fields split by the same "|" that
    // contexto() hands to validaException. The export has to raise on it.
    nfe(3, 3, "A", 1, QLatin1Char('1'), {}, QStringLiteral("EXCEPTION|500|Falha no servidor"));
    auto e = selecao({3});
    EXPECT_THROW(envio().exportarXmlNFe(*e, pasta.path()), Error);
}

TEST_P(EnvioNFeDb, TheBuyersKeyCheckFailsClosed)
{
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, EXIGIR_CHAVE_ADIQUIRENTE_ROMAN) VALUES (1, 'Conta e ordem', 1)");
    exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, EXIGIR_CHAVE_ADIQUIRENTE_ROMAN) VALUES (2, 'Venda', 0)");
    struct Caso {
        const char* nome;
        int categoria;
        const char* situacaoPedido;
        bool fechada;
        bool chave;
        bool retido;
    };
    // A remittance is held back if an order in a demanding category lacks the buyer's key or if
    // the remittance is not closed. A cancelled order, or a category without the demand, passes
    // even though both are missing.
    const std::vector<Caso> casos{
        {"key missing", 1, "F", true, false, true},
        {"key given, remittance closed", 1, "F", true, true, false},
        {"remittance not closed", 1, "F", false, true, true},
        {"cancelled order", 1, "C", false, false, false},
        {"category without the demand", 2, "F", false, false, false},
    };
    // One number serves as remittance, order and buyer's note for each case, starting at 101. The
    // second case, with key and closed remittance, thus gets 102, which the fault check at the end
    // reuses.
    int romaneio = 100;
    for (const Caso& c : casos) {
        ++romaneio;
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, DATA_FECHAMENTO_REMESSA) VALUES (%1, %2)")
                 .arg(romaneio)
                 .arg(c.fechada ? QStringLiteral("CURRENT_DATE") : QStringLiteral("NULL")));
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SITUACAO, SEQUENCIAL_CATEGORIA_PEDIDO)"
                            " VALUES (%1, %1, '%2', %3)")
                 .arg(romaneio)
                 .arg(QLatin1String(c.situacaoPedido))
                 .arg(c.categoria));
        if (c.chave)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.NOTA_VENDA_ADQUIRENTE (ID_NOTA_VENDA_ADQUIRENTE, SEQUENCIAL_PEDIDO, CHAVE_ACESSO_NOTA_VENDA)"
                                " VALUES (%1, %1, '%2')")
                     .arg(romaneio)
                     .arg(chaveDe(romaneio)));
        ui::RecordingProgress log;
        EXPECT_EQ(edoc::romaneioSemChaveAdquirente(romaneio, log), c.retido) << c.nome;
        // Holding back comes with exactly one line of explanation, and passing leaves the log
        // empty.
        EXPECT_EQ(log.lines.size(), c.retido ? 1u : 0u) << c.nome;
        for (const ui::RecordingProgress::Line& l : log.lines)
            EXPECT_EQ(l.color, QColor(Qt::red)) << c.nome;
    }
    ui::RecordingProgress log;
    {
        db::ScopedStatementFault falha(db(), 1);
        // Remittance 102 passed in the table above, so only the injected fault can make the answer
        // true here. An error counts as a reason to hold back, never as permission to go on.
        EXPECT_TRUE(edoc::romaneioSemChaveAdquirente(102, log)) << "a failing check holds it back";
    }
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines.front().color, QColor(Qt::red));
}

TEST_P(EnvioNFeDb, TheReturnsAuditRowIsWrittenWithTheSwitchOffAndNeverRaises)
{
    edoc::Registra_Log_Retorno(QStringLiteral("F_eDoc_Nativo"), QStringLiteral("Retorno"), QStringLiteral("NFe 1 autorizada"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.LOG_KAVRO WHERE FORM = 'F_eDoc_Nativo' AND OBSERVACAO = 'NFe 1 autorizada'"), 1);
    {
        // The insert fails, and the function must swallow the error: losing an audit row may not
        // interrupt the work that called it.
        db::ScopedStatementFault falha(db(), 1);
        EXPECT_NO_THROW(edoc::Registra_Log_Retorno(QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("O")));
    }
    exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, SITUACAO) VALUES (5, 1, 1, 'R')");
    edoc::marcarCupomNaoTransmitido(5);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 5").toString(), QStringLiteral("B"));
}

TEST_P(EnvioNFeDb, TheComponentVoidsARangeWithTheArgumentsInOrder)
{
    // All the arguments after the component are strings, so two swapped ones would still compile.
    // The values differ from each other, including 10 and 12 for the range, so any swap shows up
    // in the recorded request.
    const core::TRetornoManager r = edoc::InutilizarNFe(*spd_, QStringLiteral("26"), QStringLiteral("11222333000181"), QStringLiteral("55"),
                                                        QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12"),
                                                        QStringLiteral("Numeração pulada pelo sistema"));
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("102"));
    EXPECT_FALSE(r.protocolo.isEmpty());
    const auto envios = registro().envios(Operacao::Inutilizacao);
    // Stops the test before envios[0] is read, since indexing an empty list would be undefined
    // behaviour.
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].ano, QStringLiteral("26"));
    EXPECT_EQ(envios[0].cnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(envios[0].modelo, QStringLiteral("55"));
    EXPECT_EQ(envios[0].serie, QStringLiteral("1"));
    EXPECT_EQ(envios[0].numeroInicial, QStringLiteral("10"));
    EXPECT_EQ(envios[0].numeroFinal, QStringLiteral("12"));
    EXPECT_EQ(envios[0].justificativa, QStringLiteral("Numeração pulada pelo sistema"));
}

// Cases written with TEST_P run only when their suite is instantiated, and this is where the suite
// is named for that. ResultadoNFe is a plain TEST without a database and does not depend on it.
KAVRO_DB_TEST_SUITE(EnvioNFeDb);

} // namespace
} // namespace kavro::test
