// The NF-e road through the fiscal-document service over its face on 127.0.0.1: the fates of a batch
// of three, the request as the service receives it, the lost replies of the send, the XML and the
// resolve, the resolve's answered failures, the units of work of A and D under fault injection, the
// numbering refusal, the export and the cancelled NF-e.
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "FakeEdocServiceNFe.h"
#include "GerenciadorNativoTeste.h"
#include "LogEdocTeste.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/servico/RotaNFeServico.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"
#include "PortaFechada.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using DestinoFace = FakeEdocServiceNFe::Destino;
using TipoFace = FakeEdocServiceNFe::Destino::Tipo;

const QString kCnpjLoteServico = QStringLiteral("11222333000181");
// Given to both the face and the connection, and later searched for in the log, so it must be a
// text that no ordinary log line contains.
const QString kSenhaLoteServico = QStringLiteral("Segredo#Lote9");
// Paths are compared whole by pedidosEm, so they are written without a query part.
const QString kResolve = QStringLiteral("/ManagerAPIWeb/nfe/resolve");
const QString kDescarta = QStringLiteral("/ManagerAPIWeb/nfe/descarta");

struct AcompanhamentosServico : edoc::IAcompanhamentosEdoc {
    QStringList chamadas;
    void enviarFaturamentoSupplierPay() override { chamadas << "faturamentoSupplierPay"; }
    void solicitarBoletosSupplierPay() override { chamadas << "boletosSupplierPay"; }
    void capturarTransacoesCartao() override { chamadas << "capturaCartao"; }
    void cancelarFaturamentoSupplierPay(double id) override { chamadas << QStringLiteral("cancelaSupplierPay %1").arg(id); }
};

// Fixture that joins a real route and connection to the face on the loopback address. A test
// inserts NF-e rows, tells the face what to answer for their keys, runs a route made by envio()
// and then compares the rows, the requests the face received and the log.
class EnvioNFeServicoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts would run with the test already skipped.
        if (IsSkipped())
            return;
        MundoFiscal::instala(db(), OpcoesMundoFiscal().semUsuario());
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente Exemplo')");
        face_.defineCredenciais(kCnpjLoteServico, QStringLiteral("FRIGO"), QStringLiteral("edoc"), kSenhaLoteServico);
        // The group, user, password and CNPJ repeat those just given to the face, and the port is
        // the one the face is listening on.
        conexao_.configura({QStringLiteral("http://127.0.0.1"), QString::number(face_.porta()), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                            kSenhaLoteServico, QStringLiteral("|"), kCnpjLoteServico});
        conexao_.timeoutMs = 5000;
    }

    // Builds a key of 44 characters: a fixed prefix of 26, the number in 8 digits, the emission
    // form in one, and the number again in 9. For number 1 and form '1' the prefix is followed by
    // 00000001, 1 and 000000001. The last digit is simply part of the number, not a computed check
    // digit.
    static QString chaveDe(int numero, QChar forma = QLatin1Char('1'))
    {
        return QStringLiteral("23261211222333000181550010%1%2%3").arg(numero, 8, 10, QLatin1Char('0')).arg(forma).arg(numero, 9, 10, QLatin1Char('0'));
    }
    // Inserts one NF-e whose number equals its id, so chaveDe(id) gives its key back. The form
    // inside the key and the FORMA_EMISSAO column are separate arguments: a test may store form 3
    // under a key of form 1 to see what happens to the column.
    void nfe(int id, QChar formaChave = QLatin1Char('1'), const QString& xml = {}, const char* situacao = "D", int forma = 1)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, ARQUIVO_NFE, VALOR_TOTAL)"
                   " VALUES (:id, 1, 1, '55', 'NFE', '1', :numero, :situacao, :forma, 1001, 'Cliente Exemplo', :chave, :criacao, :xml, 100)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(id);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("chave").setAsString(chaveDe(id, formaChave));
        // Each id is created one second after the previous one, 1 at 08:00:01 and 3 at 08:00:03,
        // which gives a selection ordered by creation a definite order.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.paramByName("xml").setAsString(xml);
        q.execSql();
    }
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoNFeTeste(db(), ids); }
    QString coluna(int id, const char* nome) { return colunaNFeTeste(db(), id, nome); }
    // Joins the state letters in the order of the ids given, so "APA" means that the second NF-e
    // is in P and its neighbours in A.
    QString situacoes(std::initializer_list<int> ids)
    {
        QString s;
        for (int id : ids)
            s += coluna(id, "SITUACAO");
        return s;
    }
    // Counts requests since the face's list was last cleared. A test that loops over cases has to
    // clear it for each one.
    int pedidosEm(const QString& caminho) const
    {
        int n = 0;
        for (const PedidoHttp& p : face_.pedidos())
            n += p.caminho == caminho ? 1 : 0;
        return n;
    }
    // Makes a new route on every call, so nothing held in a route passes from a send to a later
    // resolve; what carries over is in the database, the face and the fixture. The callbacks read
    // forma_ and numeracaoAutomatica_ when they are called, so a test changes the mode by
    // assigning the member. The connection and the follow-ups are borrowed by pointer and must
    // outlive the route.
    edoc::RotaNFeServico envio()
    {
        edoc::ContextoEnvioNFeServico c;
        c.servico = &conexao_;
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.limparLog = [this] { log_.clear(); };
        c.formaEmissao = [this] { return forma_; };
        c.motivoContingencia = [] { return QString(); };
        c.gerarTX2 = [](edoc::TNFe& n) { edoc::gerarTX2NFe(n, edoc::ParametrosTX2NFe{}); };
        c.numeracaoAutomatica = [this] { return numeracaoAutomatica_; };
        c.verificaResolucao = [] { return true; };
        // Noted beside the follow-ups, so that a test can check that the reselection comes before
        // them.
        c.reselecionar = [this](db::Query&) { acompanhamentos_.chamadas << "reseleciona"; };
        c.acompanhamentos = &acompanhamentos_;
        return edoc::RotaNFeServico(std::move(c));
    }
    QString logTodo() const
    {
        QStringList t;
        for (const auto& l : log_)
            t << l.texto;
        return t.join(QLatin1Char('\n'));
    }
    // Colour and text must match in the same line; a red line about something else does not count.
    bool logVermelho(const QString& trecho) const
    {
        for (const auto& l : log_)
            if (l.cor == QColor(Qt::red) && l.texto.contains(trecho))
                return true;
        return false;
    }
    // Needs NF-e 1, 2 and 3 already inserted, and any fate other than authorised already set at
    // the face.
    void enviaTres()
    {
        auto s = selecao({1, 2, 3});
        envio().enviarLoteNFe(*s);
    }

    // Declared before the connection and so destroyed after it: the face is still there while the
    // connection is torn down.
    FakeEdocServiceNFe face_;
    edoc::ConexaoServicoEdoc conexao_;
    std::vector<LinhaLogEdoc> log_;
    edoc::TFormaEmissao forma_{1, QStringLiteral("Normal"), {}};
    // "0" lets a send go on; "1" is the value that makes it refuse.
    QString numeracaoAutomatica_ = QStringLiteral("0");
    AcompanhamentosServico acompanhamentos_;
};

// The fates of the second NF-e of a batch of three; the others are authorised.
TEST_P(EnvioNFeServicoDb, TheFatesOfABatchOfThreeAsTheServiceReportsThem)
{
    const QString xmlGuardado = QStringLiteral("<nfeProc>o XML de antes</nfeProc>");
    // One row of the table: the fate of NF-e 2, the XML it has before the send, and what must be
    // found afterwards.
    struct Caso {
        const char* nome;
        DestinoFace destino;
        QString xmlGuardado;
        // States of NF-e 1, 2 and 3, one letter each; the outer two are A in every case.
        const char* estados;
        int buscasXml;           // GET ".../nfe/xml"
        int descartes;
        QString xml2;            // ARQUIVO_NFE of the second; "*" a processed NF-e
        const char* forma2;
    };
    DestinoFace semXml;
    semXml.xmlNaLinha = false;
    // Copied from semXml because the XML is requested separately only when its line lacks it;
    // otherwise the exception reply would never be asked for.
    DestinoFace xmlExcecao = semXml;
    xmlExcecao.respostaXml = face_.excecao(QStringLiteral("EspdManNFeException"), QStringLiteral("XML indisponível"));
    DestinoFace semLinha;
    semLinha.semLinhaNoLote = true;
    const std::vector<Caso> casos{
        {"all authorised", DestinoFace::autorizada(), {}, "AAA", 0, 0, QStringLiteral("*"), "1"},
        {"no XML in its line: fetched", semXml, {}, "AAA", 1, 0, QStringLiteral("*"), "1"},
        {"the XML an exception, none stored: blanks", xmlExcecao, {}, "AAA", 1, 0, QStringLiteral("  "), "1"},
        {"the XML an exception, one stored: kept", xmlExcecao, xmlGuardado, "AAA", 1, 0, xmlGuardado, "1"},
        {"lines for two of three", semLinha, {}, "APA", 0, 0, QString(), "1"},
        {"rejected for duplicity", DestinoFace::com(TipoFace::Rejeitada, QStringLiteral("Rejeição: Duplicidade de NF-e")), {}, "APA", 0, 0, QString(), "1"},
        {"rejected: discarded, D, form 1", DestinoFace::com(TipoFace::Rejeitada, QStringLiteral("Rejeição: Falha no Schema XML")), {}, "ADA", 0, 1, QString(), "1"},
        {"denied", DestinoFace::com(TipoFace::Denegada), {}, "AGA", 0, 0, QString(), "1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The ids and keys are the same in every case, so the rows, the requests and the log of
        // the previous case have to go first.
        exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
        face_.limpaPedidos();
        log_.clear();
        nfe(1);
        nfe(2, QLatin1Char('1'), c.xmlGuardado);
        nfe(3);
        // NF-e 1 and 3 get no fate of their own and are authorised by default. A fate left from
        // the previous case is replaced here, before the send.
        face_.defineDestino(chaveDe(2), c.destino);
        enviaTres();
        EXPECT_EQ(situacoes({1, 2, 3}), QLatin1String(c.estados)) << logTodo().toStdString();
        EXPECT_EQ(pedidosEm(QStringLiteral("/ManagerAPIWeb/nfe/xml")), c.buscasXml);
        EXPECT_EQ(pedidosEm(kDescarta), c.descartes);
        // A send never uses the resolve request, not even for the NF-e it leaves in P.
        EXPECT_EQ(pedidosEm(kResolve), 0);
        const QString xml2 = coluna(2, "ARQUIVO_NFE");
        if (c.xml2 == QLatin1String("*")) {
            EXPECT_TRUE(xml2.startsWith(QLatin1String("<nfeProc")) && xml2.endsWith(QLatin1String("</nfeProc>"))) << xml2.toStdString();
        } else {
            // Qt treats a null and an empty string as equal, so QString() in the table stands for
            // a column with no XML. The two blanks are a value of their own and differ from it.
            EXPECT_EQ(xml2, c.xml2);
        }
        EXPECT_EQ(coluna(2, "FORMA_EMISSAO"), QLatin1String(c.forma2));
        // A bad fate in the middle of the batch must not disturb its neighbours: each has its own
        // protocol, date and XML.
        for (int id : {1, 3}) {
            EXPECT_EQ(coluna(id, "NUMERO_PROTOCOLO"), face_.nfe(chaveDe(id))->protocolo);
            EXPECT_FALSE(coluna(id, "DATA_AUTORIZACAO").isEmpty());
            EXPECT_TRUE(coluna(id, "ARQUIVO_NFE").contains(chaveDe(id)));
        }
        // In both cases the fetch failed but the NF-e still ends in A, so the state alone does not
        // show that its XML is missing. The log has to.
        if (c.xml2 == QLatin1String("  ") || c.xml2 == xmlGuardado) {
            EXPECT_TRUE(logVermelho(chaveDe(2))) << "a red line names the NF-e without its XML";
        }
    }
}

TEST_P(EnvioNFeServicoDb, ALineOfAKeyOutsideTheBatchIsSkipped)
{
    nfe(1);
    nfe(2);
    nfe(3);
    // A fourth, authorised line for key 99, which has no row here. It must neither stop the batch
    // nor change the three NF-e that were sent.
    face_.acrescentaLinhaLote(face_.linha({QStringLiteral("9"), chaveDe(99), QStringLiteral("100"), QStringLiteral("Autorizado"),
                                           QStringLiteral("AUTORIZADA")}));
    enviaTres();
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("AAA"));
}

TEST_P(EnvioNFeServicoDb, TheRequestCarriesTheBatchNumberTheFormatTheDocumentsInOrderAndTheCookieButNoPasswordInTheLog)
{
    // Reading the sequence uses up a value, so the send gets the next one: if this reads 41, the
    // batch is number 42. The conversion to qint64 makes it print as a plain integer.
    const QString numero = QString::number(qint64(core::proximoValorSequencia(QStringLiteral("kavro_nfe.sq_numero_lote"))) + 1);
    nfe(1);
    nfe(2);
    nfe(3);
    auto s = selecao({3, 1, 2});
    envio().enviarLoteNFe(*s);
    const std::vector<FakeEdocServiceNFe::Lote> lotes = face_.lotes();
    ASSERT_EQ(lotes.size(), 1u);
    EXPECT_EQ(lotes[0].numero, numero);
    EXPECT_TRUE(lotes[0].formatoTx2);
    EXPECT_FALSE(lotes[0].ignorarModo);
    const QStringList linhas = lotes[0].texto.split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas.value(0), QStringLiteral("NumLote=") + numero);
    EXPECT_EQ(linhas.value(1), QStringLiteral("Formato=tx2"));
    // the selection's order is its own (by creation), whatever order the ids were given in
    QStringList esperadas;
    // The send has already walked the selection, so it is rewound here. The expected keys come
    // from the selection itself and not from a list of ids.
    for (s->first(); !s->eof(); s->next())
        esperadas << s->fieldByName(QStringLiteral("chave_acesso")).asString();
    EXPECT_EQ(lotes[0].chaves, esperadas);
    // Covers the whole exchange, not just the send: the requests that follow it carry the same
    // cookie and base path.
    for (const PedidoHttp& p : face_.pedidos()) {
        EXPECT_EQ(QString::fromUtf8(p.cabecalho("Cookie")),
                  QStringLiteral("ManagerAPIWeb=cnpj=%1&grupo=FRIGO&usuario=edoc&senha=%2;").arg(kCnpjLoteServico, kSenhaLoteServico));
        EXPECT_TRUE(p.alvo.startsWith(QLatin1String("/ManagerAPIWeb/nfe/")));
    }
    // The last request is the consultation, filtered by the number of the batch just sent.
    EXPECT_TRUE(face_.pedidos().back().alvo.endsWith(QStringLiteral("&Filtro=lote=") + numero));
    // The password travels in the cookie of each request, so a log line that copied the headers
    // would show it.
    EXPECT_FALSE(logTodo().contains(kSenhaLoteServico));
    EXPECT_TRUE(logTodo().contains(QLatin1String("Montando lote de envio NFe...")));
    EXPECT_TRUE(logTodo().contains(QLatin1String("NFe 1 adicionado ao lote.")));
}

TEST_P(EnvioNFeServicoDb, AutomaticNumberingAtTheServiceStopsTheSendBeforeAnythingIsWritten)
{
    numeracaoAutomatica_ = QStringLiteral("1");
    nfe(1);
    auto s = selecao({1});
    try {
        // The refusal has to come before the state changes and before any request: the NF-e is
        // still in D and the face has received nothing.
        envio().enviarLoteNFe(*s);
        FAIL() << "the send went on";
    } catch (const Error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), edoc::kNumeracaoAutomaticaNFeServico);
    }
    EXPECT_EQ(edoc::kNumeracaoAutomaticaNFeServico.count(QLatin1Char('\r')), 2);
    EXPECT_EQ(situacoes({1}), QStringLiteral("D"));
    EXPECT_TRUE(face_.pedidos().empty());
}

TEST_P(EnvioNFeServicoDb, AnEpecRegistrationIsDiscardedAndSentAgainAloneIgnoringTheModeOnce)
{
    forma_ = {4, QStringLiteral("EPEC"), {}};
    // The form is 4 in the key, in the column and in the current mode, as for an NF-e issued in
    // EPEC.
    nfe(1, QLatin1Char('4'), {}, "D", 4);
    face_.defineDestino(chaveDe(1, QLatin1Char('4')), DestinoFace::com(TipoFace::Registrada));
    auto s = selecao({1});
    envio().enviarLoteNFe(*s);
    const auto lotes = face_.lotes();
    ASSERT_EQ(lotes.size(), 2u) << logTodo().toStdString();
    EXPECT_FALSE(lotes[0].ignorarModo);
    EXPECT_TRUE(lotes[1].ignorarModo);
    // The flag is the last line of the batch text, with no line break after it.
    EXPECT_TRUE(lotes[1].texto.endsWith(QLatin1String("\r\nignorarmodo=true")));
    EXPECT_EQ(lotes[1].chaves, QStringList{chaveDe(1, QLatin1Char('4'))});
    EXPECT_EQ(face_.chavesRecebidas(kDescarta), QStringList{chaveDe(1, QLatin1Char('4'))});
    EXPECT_EQ(situacoes({1}), QStringLiteral("A"));

    // a service that registers the re-send again leaves it in P: no third send
    exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
    // The row starts in P because the re-send is called directly, without the first send that
    // would have put it there.
    nfe(1, QLatin1Char('4'), {}, "P", 4);
    // This rejection text leaves the NF-e in P, whereas the schema rejection in the batch of three
    // discards it and sets D.
    face_.defineDestino(chaveDe(1, QLatin1Char('4')), DestinoFace::com(TipoFace::Rejeitada, QStringLiteral("EPEC RECEBIDO 124")));
    envio().enviarNFeIgnorandoModo(1, chaveDe(1, QLatin1Char('4')));
    // The requests were not cleared, so the count is the two batches from above plus this one. A
    // fourth would mean that the re-send had repeated itself.
    EXPECT_EQ(face_.lotes().size(), 3u);
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
}

TEST_P(EnvioNFeServicoDb, ACancelledNFeIsRecordedWithItsCancellationXml)
{
    nfe(1);
    nfe(2);
    nfe(3);
    face_.defineDestino(chaveDe(2), DestinoFace::com(TipoFace::Cancelada));
    enviaTres();
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("ACA")) << logTodo().toStdString();
    const auto n = face_.nfe(chaveDe(2));
    EXPECT_EQ(coluna(2, "NUMERO_PROTOCOLO_CANCELAMENTO"), n->protocoloCancelamento);
    EXPECT_EQ(coluna(2, "XML_CANCELAMENTO"), n->xmlCancelamento);

    // the cancellation XML of a key the service does not know is empty
    EXPECT_TRUE(envio().buscarXmlCancelamentoNFe(chaveDe(77)).isEmpty());
    // Key 1 is known to the service but authorised, not cancelled, and also gives an empty text.
    EXPECT_TRUE(envio().buscarXmlCancelamentoNFe(chaveDe(1)).isEmpty());
}

// The send's reply is dropped after the service processed the batch: every NF-e stays in P; the
// resolve consults and records A with protocol and XML without a resolve request.
// No connection to the service (the port refuses it): nothing was sent, so the NF-e are back in
// typing with the emission form they had, and the failure says so.
TEST_P(EnvioNFeServicoDb, ARefusedConnectionPutsTheBatchBackAsItWas)
{
    nfe(1);
    // Form 3 is what tells a restored value from a fixed one: writing 1 to every row would look
    // right for NF-e 1 and wrong for this one.
    nfe(2, QLatin1Char('1'), {}, "D", 3);
    // The route keeps a pointer to this connection, so configuring it again before envio() is
    // enough to point the send at the closed port.
    conexao_.configura({QStringLiteral("http://127.0.0.1"), QString::number(portaFechadaLocal()), QStringLiteral("FRIGO"), QStringLiteral("edoc"),
                        kSenhaLoteServico, QStringLiteral("|"), kCnpjLoteServico});
    auto s = selecao({1, 2});
    try {
        envio().enviarLoteNFe(*s);
        FAIL() << "the refused connection ends the batch";
    } catch (const Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("Nada foi transmitido à SEFAZ: a NFe permanece como estava antes do envio.")))
            << e.what();
    }
    EXPECT_EQ(situacoes({1, 2}), QStringLiteral("DD"));
    EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("1"));
    EXPECT_EQ(coluna(2, "FORMA_EMISSAO"), QStringLiteral("3"));
    EXPECT_TRUE(face_.lotes().empty());
}

TEST_P(EnvioNFeServicoDb, ALostReplyLeavesPAndTheResolveConsultsWithoutAResolveRequest)
{
    nfe(1);
    nfe(2);
    nfe(3);
    // The face drops the reply after it has processed the batch, so the sender cannot tell a lost
    // batch from an accepted one. P records that doubt.
    face_.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/nfe/envia"));
    auto s = selecao({1, 2, 3});
    EXPECT_THROW(envio().enviarLoteNFe(*s), Error);
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("PPP"));
    ASSERT_EQ(face_.lotes().size(), 1u) << "the service received and processed the batch";

    // The failed send has moved the cursor, so the selection is rewound before the resolve walks
    // it. One call covers all three NF-e.
    s->first();
    envio().resolverNFeFacade(*s);
    EXPECT_EQ(situacoes({1, 2, 3}), QStringLiteral("AAA")) << logTodo().toStdString();
    // The consultation already reports a final state for each key, which leaves nothing to ask the
    // service to resolve.
    EXPECT_EQ(pedidosEm(kResolve), 0);
    for (int id : {1, 2, 3}) {
        EXPECT_EQ(coluna(id, "NUMERO_PROTOCOLO"), face_.nfe(chaveDe(id))->protocolo);
        EXPECT_TRUE(coluna(id, "ARQUIVO_NFE").startsWith(QLatin1String("<nfeProc")));
    }
    // The selection is refreshed first, the three general follow-ups run once each, and the
    // cancellation runs once per NF-e, in order.
    EXPECT_EQ(acompanhamentos_.chamadas, (QStringList{"reseleciona", "faturamentoSupplierPay", "boletosSupplierPay", "capturaCartao",
                                                      "cancelaSupplierPay 1", "cancelaSupplierPay 2", "cancelaSupplierPay 3"}));
}

TEST_P(EnvioNFeServicoDb, AnXmlFetchWithoutReplyLeavesPAndTheResolveThenRecordsA)
{
    nfe(1);
    DestinoFace semXml;
    // Without the XML in its line the route makes the separate request whose reply is dropped
    // below.
    semXml.xmlNaLinha = false;
    face_.defineDestino(chaveDe(1), semXml);
    face_.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/nfe/xml"));
    auto s = selecao({1});
    try {
        envio().enviarLoteNFe(*s);
        FAIL() << "the batch went on";
    } catch (const Error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String(" Falha ao obter o XML da NFe!\r"))) << e.what();
    }
    // A missing reply is treated differently from an exception reply: the latter records A with
    // blanks, while this one records nothing, not even the protocol already received.
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    EXPECT_TRUE(coluna(1, "NUMERO_PROTOCOLO").isEmpty());

    // The drop applied to one reply only, so this time the XML arrives and A can be recorded
    // whole.
    envio().resolverNFe(1, chaveDe(1));
    EXPECT_EQ(situacoes({1}), QStringLiteral("A"));
    EXPECT_TRUE(coluna(1, "ARQUIVO_NFE").startsWith(QLatin1String("<nfeProc")));
}

// The resolve of an NF-e the service still processes: its failures by how the service answered.
TEST_P(EnvioNFeServicoDb, TheResolveDiscardsOnlyWhenTheServiceAnsweredTheFailure)
{
    struct Caso {
        const char* nome;
        QString resposta;     // empty: the reply is dropped
        const char* estado;
        int descartes;
    };
    // With no reply the outcome is unknown, so the NF-e stays in P and nothing is discarded. An
    // answered failure sets D. The discard request goes out only for the general exception, not
    // for a document the service does not have nor for an expired certificate.
    const std::vector<Caso> casos{
        {"no reply", {}, "P", 0},
        {"an exception reply", face_.excecao(QStringLiteral("EspdManNFeException"), QStringLiteral("Falha na SEFAZ")), "D", 1},
        {"unknown at the service", face_.excecao(QStringLiteral("EspdManNFeHandleNotFoundException"), QStringLiteral("Nota não encontrada")), "D", 0},
        {"expired certificate", face_.excecao(QStringLiteral("EspdManNFeException"), QStringLiteral("Certificado vencido em 01/12/2026")), "D", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
        face_.limpaPedidos();
        log_.clear();
        // Stored with form 3 so that the return to D can be seen to set form 1. This differs from
        // a refused connection, which gives back the form the NF-e had.
        nfe(1, QLatin1Char('1'), {}, "D", 3);
        DestinoFace processando;
        // -1 keeps the document in process however often it is consulted, so the send ends in P
        // and the resolve has something to ask for.
        processando.consultasProcessando = -1;
        face_.defineDestino(chaveDe(1), processando);
        auto s = selecao({1});
        envio().enviarLoteNFe(*s);
        ASSERT_EQ(situacoes({1}), QStringLiteral("P"));
        if (c.resposta.isEmpty())
            face_.derrubaProximaResposta(kResolve);
        else
            face_.respondeResolve(c.resposta);
        envio().resolverNFe(1, chaveDe(1));
        EXPECT_EQ(situacoes({1}), QLatin1String(c.estado));
        // One resolve request whatever the answer: a failure is not retried.
        EXPECT_EQ(pedidosEm(kResolve), 1);
        EXPECT_EQ(pedidosEm(kDescarta), c.descartes);
        EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [](const auto& l) { return l.cor == QColor(Qt::red); }));
        if (QLatin1String(c.estado) == QLatin1String("D")) {
            EXPECT_EQ(coluna(1, "FORMA_EMISSAO"), QStringLiteral("1"));
        }
    }
}

TEST_P(EnvioNFeServicoDb, AResolvedDocumentIsRecordedAndADiscardedOneAnswersNotFound)
{
    nfe(1);
    nfe(2);
    DestinoFace processando;
    processando.consultasProcessando = -1;
    face_.defineDestino(chaveDe(1), processando);
    face_.defineDestino(chaveDe(2), processando);
    auto s = selecao({1, 2});
    envio().enviarLoteNFe(*s);
    ASSERT_EQ(situacoes({1, 2}), QStringLiteral("PP"));

    // No resolve reply is scripted here, so the face resolves the document by itself and reports
    // it as authorised.
    envio().resolverNFe(1, chaveDe(1));
    EXPECT_EQ(situacoes({1}), QStringLiteral("A")) << logTodo().toStdString();

    // Discarded directly, behind the row's back: the database still has NF-e 2 in P while the
    // service no longer knows its key.
    envio().descartarNFe(chaveDe(2));
    envio().resolverNFe(2, chaveDe(2));
    EXPECT_EQ(situacoes({2}), QStringLiteral("D"));
    // The one discard counted is the direct call above; the resolve adds none.
    EXPECT_EQ(pedidosEm(kDescarta), 1) << "no second discard of a document the service does not know";
    EXPECT_TRUE(logVermelho(QStringLiteral("EspdManNFeHandleNotFoundException")));
}

TEST_P(EnvioNFeServicoDb, TheResolveOfASelectionRefusesContingencyModesAndSetsRowsWithoutKeyToD)
{
    ui::ScopedScriptedDialogs dialogos;
    nfe(1, QLatin1Char('1'), {}, "P");
    // nfe() always fills in a key, so it is removed afterwards to get a row in P without one.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET CHAVE_ACESSO = NULL");
    auto s = selecao({1});
    // Each of the three modes must show its warning and leave the row in P. Only the Normal mode,
    // tried afterwards, may change it.
    for (const edoc::TFormaEmissao& f : {edoc::TFormaEmissao{6, QStringLiteral("SVC-AN"), {}}, edoc::TFormaEmissao{4, QStringLiteral("EPEC"), {}},
                                        edoc::TFormaEmissao{5, QStringLiteral("FS-DA"), {}}}) {
        forma_ = f;
        s->first();
        envio().resolverNFeFacade(*s);
    }
    EXPECT_EQ(dialogos.texts(), QStringList(3, QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!")));
    EXPECT_EQ(situacoes({1}), QStringLiteral("P"));
    forma_ = {1, QStringLiteral("Normal"), {}};
    s->first();
    envio().resolverNFeFacade(*s);
    EXPECT_EQ(situacoes({1}), QStringLiteral("D"));
    EXPECT_TRUE(logTodo().contains(QLatin1String("NFe Resolvida!!")));
    // With no key there is nothing to ask about, so the row returns to D without any request to
    // the service.
    EXPECT_TRUE(face_.pedidos().empty());
}

// A fault at each statement of applying A or D: the NF-e is wholly applied or still in P, and an
// NF-e applied before keeps its state.
TEST_P(EnvioNFeServicoDb, ApplyingAOrDIsOneUnitOfWorkUnderFaultInjection)
{
    for (const char* estado : {"A", "D"}) {
        SCOPED_TRACE(estado);
        exec("DELETE FROM KAVRO_NFE.NOTA_FISCAL");
        nfe(1);
        nfe(2);
        DestinoFace processando;
        processando.consultasProcessando = -1;
        face_.defineDestino(chaveDe(1), DestinoFace::autorizada());
        face_.defineDestino(chaveDe(2), processando);
        auto s = selecao({1, 2});
        envio().enviarLoteNFe(*s);
        ASSERT_EQ(situacoes({1, 2}), QStringLiteral("AP"));
        const QString protocolo1 = coluna(1, "NUMERO_PROTOCOLO");
        // A real authorised return is taken from NF-e 1 and then given the key, state and XML
        // meant for NF-e 2, so its other fields are filled as the service fills them.
        core::TRetornoManager r = envio().consultarNFe(chaveDe(1), 2);
        r.chaveAcesso = chaveDe(2);
        r.situacao = QLatin1String(estado);
        r.xmlDestinatario = QStringLiteral("<nfeProc>dois</nfeProc>");
        bool aplicou = false;
        // Moves the fault one statement further each round until it no longer fires. If applying
        // took four statements, rounds 1 to 4 would fail and round 5 would go through. The limit
        // of 25 ends the loop if that never happens, and the check on aplicou after it then fails.
        for (int n = 1; n <= 25 && !aplicou; ++n) {
            // Puts NF-e 2 back to a known start in every round. It runs before the fault is armed,
            // so it is not one of the counted statements.
            exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 3, NUMERO_PROTOCOLO = NULL, ARQUIVO_NFE = NULL WHERE ID_NOTA_FISCAL = 2");
            bool falhou = false;
            {
                // Armed only inside this block: fired() is read before it ends, and the queries
                // that check the row run after it is gone.
                db::ScopedStatementFault falha(db(), n);
                try {
                    envio().aplicarSituacaoNFe(r, false);
                } catch (const Error&) {
                }
                falhou = falha.fired();
            }
            if (falhou) {
                // The four columns are checked together because a partial write could show in any
                // of them, for example a protocol saved while the state is still P.
                EXPECT_EQ(situacoes({2}), QStringLiteral("P")) << "fault at statement " << n;
                EXPECT_TRUE(coluna(2, "NUMERO_PROTOCOLO").isEmpty());
                EXPECT_TRUE(coluna(2, "ARQUIVO_NFE").isEmpty());
                EXPECT_EQ(coluna(2, "FORMA_EMISSAO"), QStringLiteral("3"));
            } else {
                aplicou = true;
                EXPECT_EQ(situacoes({2}), QLatin1String(estado));
                if (QLatin1String(estado) == QLatin1String("A")) {
                    EXPECT_EQ(coluna(2, "ARQUIVO_NFE"), r.xmlDestinatario);
                } else {
                    EXPECT_EQ(coluna(2, "FORMA_EMISSAO"), QStringLiteral("1"));
                }
            }
        }
        EXPECT_TRUE(aplicou);
        // NF-e 1 was applied before the faults began, so undoing the work on NF-e 2 must not reach
        // it.
        EXPECT_EQ(situacoes({1}), QStringLiteral("A"));
        EXPECT_EQ(coluna(1, "NUMERO_PROTOCOLO"), protocolo1);
    }
}

TEST_P(EnvioNFeServicoDb, BuscarXmlNeverReplacesAStoredXmlWithBlanks)
{
    nfe(1, QLatin1Char('1'), QStringLiteral("<nfeProc>guardado</nfeProc>"), "A");
    nfe(2, QLatin1Char('1'), {}, "A");
    // Setting a fate does not make the document known: it was never sent, so asking for its XML
    // still gives an exception.
    face_.defineDestino(chaveDe(1), DestinoFace::autorizada());
    core::TRetornoManager r;
    for (int id : {1, 2}) {
        r.id_documento = id;
        r.chaveAcesso = chaveDe(id);
        envio().buscarXmlNFe(r);   // the service knows neither: an exception reply
    }
    EXPECT_EQ(coluna(1, "ARQUIVO_NFE"), QStringLiteral("<nfeProc>guardado</nfeProc>"));
    // The blanks are written only where there was no XML. Row 1 had one and keeps it, and both
    // keys appear in red.
    EXPECT_EQ(coluna(2, "ARQUIVO_NFE"), QStringLiteral("  "));
    EXPECT_TRUE(logVermelho(chaveDe(1)));
    EXPECT_TRUE(logVermelho(chaveDe(2)));
}

TEST_P(EnvioNFeServicoDb, TheExportWritesTheServicesXmlAndAnExceptionReplyRaises)
{
    nfe(1);
    auto s = selecao({1});
    envio().enviarLoteNFe(*s);
    QTemporaryDir pasta;
    // The file is named after the key, with the extension .xml, in the folder given.
    envio().exportarXmlNFe(chaveDe(1), pasta.path(), 1);
    QFile f(pasta.filePath(chaveDe(1) + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), face_.nfe(chaveDe(1))->xml);
    // Key 5 was never sent. The exception reply must raise an error and leave no file behind, not
    // even an empty one.
    EXPECT_THROW(envio().exportarXmlNFe(chaveDe(5), pasta.path(), 5), Error);
    EXPECT_FALSE(QFile::exists(pasta.filePath(chaveDe(5) + QStringLiteral(".xml"))));
}

KAVRO_DB_TEST_SUITE(EnvioNFeServicoDb);

} // namespace
} // namespace kavro::test
