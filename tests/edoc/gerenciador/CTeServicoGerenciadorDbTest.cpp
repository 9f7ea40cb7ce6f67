// The CT-e tab of the service manager through the face: the two layouts (batches and one CT-e per
// request), the results with the authorised XML, the lost replies, the resolve with the stopped
// authority and the unknown CT-e, the cancellation with its encoded reason and all-or-nothing record,
// the status text, the mode change and the voiding on each tab.
#include "EdocTestSupport.h"
#include "FakeEdocServiceCTe.h"
#include "GerenciadorServicoTeste.h"
#include "PortaFechada.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "dbpackages/PKG_CTE.h"
#include "edoc/rotas/servico/EnvioCTeServico.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QTableView>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc;
using DestinoCTeFace = FakeEdocServiceCTe::DestinoCTe;

// Runs the CT-e operations of TF_eDoc against a fake service and compares three things: what the
// service received, what the form logged and what the database holds. A test writes its CT-e, sets
// the service's answer for their keys and calls naAbaCTe, which opens the form on a list of ids,
// replaces the document builder, the check data and the insurance call, and runs the test's step.
// The form's log and red lines are copied to the fixture before it closes. Steps such as a send
// and its resolve use separate openings, so only the database and the service carry state between
// them. The tests at the end cover the e-mail line and the text readers without the form.
const QString kCnpjCTeServico = QStringLiteral("11222333000181");
const QString kSenhaCTeServico = QStringLiteral("Segredo#CTe7");
// These paths serve to drop the reply of one kind of request or to count the requests of that
// kind, so they must match the ones the form calls.
const QString kCaminhoEnviaCTeTeste = QStringLiteral("/ManagerAPIWeb/cte/envia");
const QString kCaminhoResolveCTeTeste = QStringLiteral("/ManagerAPIWeb/cte/resolve");
const QString kCaminhoDescartaCTeTeste = QStringLiteral("/ManagerAPIWeb/cte/descarta");

// Shared by the tests that need the form. It keeps the fake service for the whole test, while the
// scripted dialogs live only during one opening of the manager.
class CTeServicoGerenciadorDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        preparaGerenciadorServicoTeste(db(), face_, kCnpjCTeServico, kSenhaCTeServico,
                                       [](TF_eDoc&) { return std::make_unique<edoc::IAcompanhamentosEdoc>(); });
        // Entity 701 is the issuer and 702 the taker of the CT-e written by this fixture; the
        // e-mail test gives its addresses to 702.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (701, 'Transportes do Frigorífico', '11222333000181')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (702, 'Atacado Tomador', '44555666000199')");
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA, DOCUMENTO_MANUAL)"
             " VALUES (1, 'Frete próprio', 0, 0)");
        // Layout 3.00, the one with batches, is the starting point; the tests of the other layout
        // change it before they open the form.
        layout("3.00");
    }
    void TearDown() override
    {
        limpaGerenciadorServicoTeste();
        CoreDbTest::TearDown();
    }
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
    // Has no condition, so it changes all parameter rows. It has to be called before naAbaCTe for
    // the form to open with the new layout.
    void layout(const char* versao) { exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET VERSAO_CTE_MODAL = '%1'").arg(QLatin1String(versao))); }
    static QString chaveDe(int numero) { return chaveCTeTeste(numero); }
    // Writes a closed CT-e whose key comes from its number alone. The tests set the service's
    // answers by the same key function, so the number is the link between a row and its planned
    // answer. It also has taker role 4 with entity 702.
    void cte(int id, int numero, const char* situacao = "D")
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                   " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, TIPO_CTE, ID_CATEGORIA_CTE, TOMADOR_PAPEL, TOMADOR_ID_ENTIDADE)"
                   " VALUES (:id, 1, 701, 'CTe', '1', :numero, :situacao, 1, :chave, 1, 0, 1, 4, 702)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("chave").setAsString(chaveDe(numero));
        q.execSql();
    }
    // The column name goes into the text of the query. The result is a string, so the tests use an
    // empty one to mean that nothing was recorded.
    QString campo(int id, const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_FIS.CTE WHERE ID_CTE = %2").arg(QLatin1String(coluna)).arg(id)).toString();
    }
    QString situacao(int id) { return campo(id, "SITUACAO"); }
    // The manager on the CT-e of `ids` (1..9 when none), `corpo` run while it is shown.
    void naAbaCTe(const std::function<void(TF_eDoc&)>& corpo, QList<int> ids = {})
    {
        // A test may open the manager several times, so the ids of the previous opening are
        // removed first; otherwise the earlier CT-e would take part in the next step.
        core::limpaClausulaIn(15);
        if (ids.isEmpty())
            for (int id = 1; id <= 9; ++id)
                ids << id;
        // With no list given, ids 1 to 9 are inserted even where no such CT-e exists. Tests with
        // higher ids, or with CT-e that must stay out of the step, pass their own list.
        for (int id : std::as_const(ids))
            core::insereClausulaIn(15, double(id));
        ui::ScopedScriptedDialogs dialogs;
        // Points to a local object, so a test may use it only inside its body; after this method
        // returns the address is no longer valid.
        dialogos_ = &dialogs;
        bool mostrado = false;
        dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
            mostrado = true;
            auto& f = static_cast<TF_eDoc&>(d);
            // Replaces the real document with five lines that are enough for the fake service. The
            // number is read from the database by id, so the key in the document is the one stored
            // for that CT-e.
            f.documentoTX2CTe = [this](edoc::TCTe& c) {
                const int numero = valor(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM KAVRO_FIS.CTE WHERE ID_CTE = %1").arg(c.id_cte)).toInt();
                c.chave_acesso = chaveDe(numero);
                // The key travels in the id_3 line behind the letters CTe, and the opening and
                // closing lines mark where one document starts and ends inside a batch.
                c.CTe = QStringList{QStringLiteral("incluirCTe"), QStringLiteral("id_3=CTe") + c.chave_acesso,
                                    QStringLiteral("nCT_12=") + QString::number(numero), QStringLiteral("serie_11=1"), QStringLiteral("salvarCTe")};
            };
            // Supplies the data of the pre-send check. An id listed in invalidos_ gets the
            // capacity "1234567", seven characters, and is held back; the others get "30000" and
            // pass.
            f.dadosValidacaoCTe = [this](double id) {
                edoc::DadosValidacaoCTe d;
                // a vehicle of more than 6 characters of capacity fails the check
                d.veiculos.push_back({{QStringLiteral("placa_334"), QStringLiteral("ABC1D23")},
                                      {QStringLiteral("capKG_336"), invalidos_.contains(int(id)) ? QStringLiteral("1234567") : QStringLiteral("30000")}});
                return d;
            };
            // Notes each insurance call as a letter and the id, so "A1" is a registration of CT-e
            // 1 and "C1" its cancellation. The result returned says that no web service is used,
            // which ends the insurance step without a request.
            f.enviarAverbacao = [this](bool cancelamento, double id) {
                averbados_ << QStringLiteral("%1%2").arg(cancelamento ? "C" : "A").arg(int(id));
                edoc::TXMLAverbacao r;
                r.tipoRetorno = edoc::TTipoRetorno::trNaoUtilizaWebService;
                return r;
            };
            // An exception that left the body would skip the copies of the log below. Tests that
            // expect one therefore catch it inside their own body.
            corpo(f);
            log_ = f.RichProgresso->toPlainText();
            vermelhas_.clear();
            // Collects the red lines block by block. The colour is taken from the first fragment
            // of a block, or from the block's own format when it has no fragment, and empty blocks
            // are left out.
            for (QTextBlock b = f.RichProgresso->document()->begin(); b.isValid(); b = b.next()) {
                const QTextCharFormat fmt = b.begin() != b.end() ? b.begin().fragment().charFormat() : b.charFormat();
                if (fmt.foreground().color() == QColor(Qt::red) && !b.text().isEmpty())
                    vermelhas_ << b.text();
            }
            return 0;
        });
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
        g->gerenciarCTe();
        EXPECT_TRUE(mostrado);
    }
    // Ticks (or unticks) the CT-e's row in the CT-e grid.
    static void marca(TF_eDoc& f, int id_cte, bool marcada = true)
    {
        // The rows are walked on the proxy and the columns found on the source model, which works
        // while the proxy leaves the column order alone.
        QAbstractItemModel* m = f.cxGridCTe->model();
        auto* modelo = qobject_cast<db::DatasetModel*>(static_cast<QAbstractProxyModel*>(m)->sourceModel());
        const int colId = modelo->columnOfField(QStringLiteral("ID_CTE"));
        const int colSel = modelo->columnOfField(QStringLiteral("SEL"));
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, colId).data(Qt::EditRole).toInt() == id_cte)
                m->setData(m->index(r, colSel), marcada ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Sends the CT-e already in the face and authorised there (through a first batch) for the later steps.
    void enviadosAutorizados(const std::vector<std::pair<int, int>>& ctes)
    {
        // The form is opened below with the default list, so the ids passed in must lie between 1
        // and 9.
        for (const auto& [id, numero] : ctes)
            cte(id, numero);
        naAbaCTe([](TF_eDoc& f) { f.btnEnvia->click(); });
        // Later steps depend on an authorised CT-e, so the helper reports here if the send did not
        // give one, together with the form's log.
        for (const auto& [id, numero] : ctes)
            ASSERT_EQ(situacao(id), QStringLiteral("A")) << id << log_.toStdString();
    }

    ScopedSettings settings_;
    FakeEdocServiceCTe face_;
    // Set by naAbaCTe on each opening.
    ui::ScriptedDialogService* dialogos_ = nullptr;
    // Ids whose check data must fail; set before the form is opened.
    QList<int> invalidos_;
    // Grows over all openings of one test, unlike the log and the red lines, which each opening
    // replaces.
    QStringList averbados_;
    QString log_;
    QStringList vermelhas_;
};

// The same three CT-e are sent under both layouts. Two of them are valid, which makes one request
// with a header under 3.00 and two requests without one under 4.00.
TEST_P(CTeServicoGerenciadorDb, TheLayoutDecidesBatchesOrOneRequestPerCTe)
{
    struct Caso {
        const char* versao;
        int requisicoes;
        bool cabecalho;
    };
    // Moves ids and numbers on between the layouts: the first round uses ids 1 to 3 with numbers
    // 101 to 103, the second ids 4 to 6 with numbers 401 to 403.
    int base = 0;
    for (const Caso& caso : {Caso{"3.00", 1, true}, Caso{"4.00", 2, false}}) {
        SCOPED_TRACE(caso.versao);
        layout(caso.versao);
        // The service keeps the batches of the first round, so the second round looks only at what
        // comes after this count.
        const int antes = int(face_.lotesCTe().size());
        // 1 valid, 2 valid but never ready at the authority, 3 refused by the pre-send check
        cte(base + 1, 100 * (base + 1) + 1);
        cte(base + 2, 100 * (base + 1) + 2);
        cte(base + 3, 100 * (base + 1) + 3);
        invalidos_ = {base + 3};
        // A count of -1 makes the authority answer "processing" without end, so this CT-e can be
        // sent but never gets a result.
        DestinoCTeFace nunca;
        nunca.consultasProcessando = -1;
        face_.defineDestinoCTe(chaveDe(100 * (base + 1) + 2), nunca);
        // The ids are passed explicitly, so the second round does not send the CT-e left open by
        // the first.
        naAbaCTe([](TF_eDoc& f) { f.btnEnvia->click(); }, {base + 1, base + 2, base + 3});

        const auto lotes = face_.lotesCTe();
        ASSERT_EQ(int(lotes.size()) - antes, caso.requisicoes) << log_.toStdString();
        QStringList chaves;
        // Starts at the earlier count and gathers the keys of the new requests in order, so one
        // batch of two and two requests of one give the same list.
        for (size_t i = size_t(antes); i < lotes.size(); ++i) {
            EXPECT_EQ(lotes[i].cabecalho, caso.cabecalho);
            chaves << lotes[i].chaves;
        }
        EXPECT_EQ(chaves, (QStringList{chaveDe(100 * (base + 1) + 1), chaveDe(100 * (base + 1) + 2)})) << "the valid CT-e only";
        if (caso.cabecalho) {
            EXPECT_EQ(lotes.back().versao, QStringLiteral("3.00"));
            EXPECT_FALSE(lotes.back().numero.isEmpty());
            // The header repeats the number of the batch and closes before the first document. The
            // exact line breaks matter, since the whole beginning is compared.
            EXPECT_TRUE(lotes.back().texto.startsWith(QStringLiteral("incluirenviCTe\r\nidLote=") + lotes.back().numero
                                                      + QStringLiteral("\r\nversao=3.00\r\nsalvarenviCTe\r\nFormato=tx2\r\n")));
        } else {
            EXPECT_TRUE(lotes.back().texto.startsWith(QStringLiteral("Formato=tx2\r\nincluirCTe")));
        }
        // Three outcomes of one send: the answered CT-e is authorised, the one without an answer
        // waits in P, and the one refused by the check never leaves D.
        EXPECT_EQ(situacao(base + 1), QStringLiteral("A"));
        EXPECT_EQ(situacao(base + 2), QStringLiteral("P")) << "still with the authority";
        EXPECT_EQ(situacao(base + 3), QStringLiteral("D"));
        if (!caso.cabecalho) {
            EXPECT_FALSE(log_.contains(QStringLiteral("Lote em processamento"))) << "a CT-e left in P writes no result line";
        }
        // Three ids were used in this round.
        base += 3;
    }
}

// Eight CT-e go in one batch and each gets a different answer, so one run shows that the lines are
// applied independently of one another.
TEST_P(CTeServicoGerenciadorDb, TheBatchLinesAreAppliedWithTheirXml)
{
    cte(1, 201);   // authorised, XML in the line
    cte(2, 202);   // authorised, XML fetched
    cte(3, 203);   // authorised, the XML request answers an exception: none stored
    cte(4, 204);   // denied
    cte(5, 205);   // rejected: D is not applied by the send
    cte(6, 206);   // still processing
    cte(7, 207);   // its line fails to apply (a date that is none): logged, the next line follows
    cte(8, 208);
    // The authorisation comes without its XML, and the form has to ask for it in a second request.
    DestinoCTeFace semXml;
    semXml.xmlNaLinha = false;
    face_.defineDestinoCTe(chaveDe(202), semXml);
    // Copied from the case without XML, so the form also asks for this one; the difference is that
    // the request is answered with an exception text.
    DestinoCTeFace excecao = semXml;
    excecao.respostaXml = face_.excecao(QStringLiteral("EspdManCTeException"), QStringLiteral("XML indisponível"));
    face_.defineDestinoCTe(chaveDe(203), excecao);
    DestinoCTeFace denegada;
    denegada.tipo = DestinoCTeFace::Tipo::Denegada;
    face_.defineDestinoCTe(chaveDe(204), denegada);
    DestinoCTeFace rejeitada;
    rejeitada.tipo = DestinoCTeFace::Tipo::Rejeitada;
    face_.defineDestinoCTe(chaveDe(205), rejeitada);
    DestinoCTeFace processando;
    processando.consultasProcessando = 1;
    face_.defineDestinoCTe(chaveDe(206), processando);
    // The 31st of February at 25 hours cannot be read as a date, so applying this line fails after
    // the authority has already authorised the CT-e.
    DestinoCTeFace dataRuim;
    dataRuim.dataAutorizacao = QStringLiteral("31/02/2026 25:00:00");
    face_.defineDestinoCTe(chaveDe(207), dataRuim);
    // a key of no CT-e of the batch is skipped
    face_.acrescentaLinhaLoteCTe(face_.linha({QStringLiteral("399999"), chaveDe(999), QStringLiteral("100"), QStringLiteral("Autorizado"),
                                              QStringLiteral("AUTORIZADA"), QStringLiteral("N"), QString(), QString(), QStringLiteral("17/12/2026 10:00:00"),
                                              QStringLiteral("999"), QStringLiteral("1"), QString(), QString()}));

    naAbaCTe([](TF_eDoc& f) { f.btnEnvia->click(); });

    EXPECT_EQ(situacao(1), QStringLiteral("A")) << log_.toStdString();
    EXPECT_TRUE(campo(1, "ARQUIVO_CTE").startsWith(QStringLiteral("<cteProc"))) << campo(1, "ARQUIVO_CTE").toStdString();
    EXPECT_TRUE(campo(1, "ARQUIVO_CTE").endsWith(QStringLiteral("</cteProc>")));
    EXPECT_EQ(situacao(2), QStringLiteral("A"));
    // Compared with the text the service holds, which shows that the second request's answer was
    // stored whole.
    EXPECT_EQ(campo(2, "ARQUIVO_CTE"), face_.cte(chaveDe(202))->xml);
    EXPECT_EQ(situacao(3), QStringLiteral("A"));
    // The authorisation stands although the XML could not be had; the exception's text must not be
    // taken for the document.
    EXPECT_TRUE(campo(3, "ARQUIVO_CTE").isEmpty()) << "an exception reply stores nothing";
    EXPECT_FALSE(campo(1, "NUMERO_PROTOCOLO").isEmpty());
    EXPECT_EQ(situacao(4), QStringLiteral("G"));
    EXPECT_EQ(situacao(5), QStringLiteral("P")) << "a rejected line does not put the CT-e back in typing on a send";
    // No discard was asked for either: the rejected CT-e is left to the resolve.
    EXPECT_TRUE(face_.chavesCTe(kCaminhoDescartaCTeTeste).isEmpty());
    EXPECT_EQ(situacao(6), QStringLiteral("P"));
    EXPECT_EQ(situacao(7), QStringLiteral("P"));
    EXPECT_TRUE(vermelhas_.contains(QStringLiteral("Problemas ao setar a CTe para Autorizada"))) << vermelhas_.join('\n').toStdString();
    // The failing line leaves two red entries, the general one and the reason with the date as it
    // was received.
    EXPECT_TRUE(vermelhas_.contains(QStringLiteral("Data de autorização inválida: '31/02/2026 25:00:00'.")));
    EXPECT_EQ(situacao(8), QStringLiteral("A")) << "the line after a failing one is applied";
    EXPECT_EQ(face_.lotesCTe().size(), 1u);
    // the document's e-mail line travels with each CT-e
    EXPECT_EQ(face_.lotesCTe().front().emails.size(), 8);
    // The count is that of the whole selection, so it includes the denied, the rejected and the
    // waiting CT-e.
    EXPECT_EQ(averbados_.size(), 8) << "the insurance run follows the send over the selection";
}

TEST_P(CTeServicoGerenciadorDb, ALostBatchReplyLeavesEveryCTeInProcessingUntilTheResolve)
{
    cte(1, 301);
    cte(2, 302);
    // The service processes the request and only the answer is lost, so the form cannot tell
    // whether the batch arrived.
    face_.derrubaProximaResposta(kCaminhoEnviaCTeTeste);
    naAbaCTe([](TF_eDoc& f) { f.btnEnvia->click(); });
    // P is the cautious result: back in D the CT-e could be sent a second time although the
    // service already has it.
    EXPECT_EQ(situacao(1), QStringLiteral("P"));
    EXPECT_EQ(situacao(2), QStringLiteral("P"));
    EXPECT_FALSE(vermelhas_.isEmpty()) << log_.toStdString();
    ASSERT_TRUE(face_.cte(chaveDe(301))) << "the face processed the batch";

    // A new opening of the form, so the resolve has only the stored situation and the service's
    // answer to work with.
    naAbaCTe([](TF_eDoc& f) { f.btnResolve->click(); });
    EXPECT_EQ(situacao(1), QStringLiteral("A")) << log_.toStdString();
    EXPECT_EQ(situacao(2), QStringLiteral("A"));
    EXPECT_EQ(campo(1, "ARQUIVO_CTE"), face_.cte(chaveDe(301))->xml);
    // Both were known and authorised at the service, so the resolve had nothing to discard.
    EXPECT_TRUE(face_.chavesCTe(kCaminhoDescartaCTeTeste).isEmpty());
}

// The service refuses the connection (it went down while the CT-e were built): nothing was sent, so the
// CT-e is back as it was before the send (typing, no transmitting user, its emission form and reason),
// in a batch and one per request alike, and the red line says so.
TEST_P(CTeServicoGerenciadorDb, ARefusedConnectionPutsTheCTeBackAsItWas)
{
    // Reads situation, transmitting user, emission form and reason as one text, so a single
    // comparison covers all that the send may change.
    const auto estado = [this](int id) { return estadoEnvioCTeTeste(db(), id); };
    // Each layout uses two new CT-e: ids 1 and 2 with numbers 101 and 102, then ids 3 and 4 with
    // numbers 301 and 302.
    int base = 0;
    for (const char* versao : {"3.00", "4.00"}) {
        SCOPED_TRACE(versao);
        layout(versao);
        cte(base + 1, 100 * (base + 1) + 1);
        cte(base + 2, 100 * (base + 1) + 2);
        // The first CT-e gets an emission form and a reason unlike the defaults. Restoring it can
        // then be told from a plain reset to D with form 1.
        exec(QStringLiteral("UPDATE KAVRO_FIS.CTE SET FORMA_EMISSAO = 5, CONTINGENCIA_JUSTIFICATIVA = 'Queda do provedor' WHERE ID_CTE = %1")
                 .arg(base + 1));
        const std::string antes = estado(base + 1);
        EXPECT_EQ(antes, "D||5||Queda do provedor");
        naAbaCTe(
            [](TF_eDoc& f) {
                // the service goes down while the CT-e are being built
                const auto documento = f.documentoTX2CTe;
                // Wraps the builder installed by naAbaCTe: it builds the document first and then
                // points the connection at a closed port. The change comes only after the form has
                // opened and before the request. The earlier builder is captured by value because
                // the member it came from is being replaced.
                f.documentoTX2CTe = [&f, documento](edoc::TCTe& c) {
                    documento(c);
                    edoc::ParametrosServicoEdoc p;
                    p.host = QStringLiteral("http://127.0.0.1");
                    p.porta = QString::number(portaFechadaLocal());
                    f.servico.configura(p);
                };
                f.btnEnvia->click();
            },
            {base + 1, base + 2});
        // Compared with the text read before the send, so form 5 and its reason must both be back.
        EXPECT_EQ(estado(base + 1), antes);
        EXPECT_EQ(estado(base + 2), "D||1||");
        // Confirms the ground for going back: no request arrived, so the CT-e cannot exist at the
        // service.
        EXPECT_TRUE(face_.lotesCTe().empty());
        EXPECT_TRUE(vermelhas_.join(QLatin1Char('\n')).contains(QStringLiteral("Nada foi transmitido à SEFAZ: o CTe permanece como estava antes do envio.")))
            << log_.toStdString();
        base += 2;
    }
}

TEST_P(CTeServicoGerenciadorDb, TheResolveOfAnOpenCTeByTheServicesAnswer)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        const char* situacao;
        bool descarta;
        const char* linhaVermelha;
    };
    // Returns a function instead of setting the answer at once. The answer must be put in place
    // after the send that leaves the CT-e open.
    const auto resposta = [this](const QString& texto) { return [this, texto] { face_.respondeResolveCTe(texto); }; };
    // The table shows what decides the result. A lost reply, or code 108 without the word for
    // stopped, leaves the CT-e in P. An unknown CT-e returns to D with nothing to discard, while a
    // stopped authority or another exception returns it to D and discards it at the service.
    const std::vector<Caso> casos{
        {"reply dropped", [this] { face_.derrubaProximaResposta(kCaminhoResolveCTeTeste); }, "P", false, nullptr},
        {"unknown at the service", resposta(face_.excecao(QStringLiteral("EspdManCTeHandleNotFoundException"), QStringLiteral("CTe não existe"))), "D",
         false, nullptr},
        {"stopped, 108", resposta(QStringLiteral("108|Servico Paralisado Momentaneamente")), "D", true,
         "SEFAZ: Serviço paralizado Momentaneamente"},
        {"stopped, 109 lower case", resposta(QStringLiteral("109|servico paralisado sem previsao")), "D", true,
         "SEFAZ: Serviço paralizado sem Previsão"},
        {"108 without the word", resposta(QStringLiteral("108|Lote recebido")), "P", false, nullptr},
        {"another exception", resposta(face_.excecao(QStringLiteral("EspdManCTeException"), QStringLiteral("Falha interna"))), "D", true, nullptr},
    };
    int id = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++id;
        cte(id, 400 + id);
        // Without an authority that never answers, the send itself would settle the CT-e and leave
        // nothing to resolve.
        DestinoCTeFace nunca;
        nunca.consultasProcessando = -1;
        face_.defineDestinoCTe(chaveDe(400 + id), nunca);
        naAbaCTe([](TF_eDoc& f) { f.btnEnvia->click(); }, {id});
        // The starting point of each case; a CT-e in another situation would make the result
        // meaningless.
        ASSERT_EQ(situacao(id), QStringLiteral("P")) << log_.toStdString();
        // Discards add up over the cases, so each case compares with the count before its own
        // resolve.
        const int descartesAntes = int(face_.chavesCTe(kCaminhoDescartaCTeTeste).size());
        // Done between the send and the resolve. The first case drops the next reply on the
        // resolve path, and the others set that path's answer.
        caso.prepara();
        naAbaCTe([](TF_eDoc& f) { f.btnResolve->click(); }, {id});
        EXPECT_EQ(situacao(id), QLatin1String(caso.situacao)) << log_.toStdString();
        EXPECT_EQ(int(face_.chavesCTe(kCaminhoDescartaCTeTeste).size()) - descartesAntes, caso.descarta ? 1 : 0);
        if (caso.linhaVermelha) {
            // The expected text is a plain literal with accents, so it is read as UTF-8 before the
            // comparison.
            EXPECT_TRUE(vermelhas_.contains(QString::fromUtf8(caso.linhaVermelha))) << vermelhas_.join('\n').toStdString();
        }
    }
}

TEST_P(CTeServicoGerenciadorDb, TheCancellationSendsTheReasonAsOneFieldAndRecordsTheEvent)
{
    // The cancellation needs a CT-e that the service knows as authorised, so it goes through a
    // real send first.
    enviadosAutorizados({{1, 501}});
    naAbaCTe([](TF_eDoc& f) {
        // Stands in for the dialog: it hands the form the data a user would have typed. The reason
        // holds both '&' and '=' on purpose.
        f.mostrarDialogoCancelamentoCTe = [&f] {
            f.dadosCancelamento(QStringLiteral("Frete & duplicado=sim"), QString(), 0, 0, 0, true);
        };
        // The CT-e is ticked explicitly, since the selection made on the next line is built from
        // the marks.
        marca(f, 1);
        f.cancelarCTeSelecionados(*f.selecionarCTe());
    });
    ASSERT_EQ(face_.cancelamentosCTe().size(), 1u) << log_.toStdString();
    // The fields as the service decoded them from the request.
    const auto campos = face_.cancelamentosCTe().front().campos;
    EXPECT_EQ(campos.value(QStringLiteral("Justificativa")), QStringLiteral("Frete & duplicado=sim"));
    EXPECT_EQ(campos.value(QStringLiteral("ChaveNota")), chaveDe(501));
    EXPECT_EQ(campos.value(QStringLiteral("Grupo")), QStringLiteral("FRIGO"));
    // Sent without encoding, the '&' would end the reason early and the rest would be read as a
    // separate field. The reason arriving whole above and no stray field here show that it was
    // encoded.
    EXPECT_FALSE(campos.contains(QStringLiteral("sim")));
    EXPECT_EQ(situacao(1), QStringLiteral("C")) << log_.toStdString();
    EXPECT_EQ(campo(1, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Frete & duplicado=sim"));
    // The number stored is the service's protocol for the cancellation, not the one of the
    // authorisation.
    EXPECT_EQ(campo(1, "NUMERO_PROTOCOLO_CANCELAMENTO"), face_.cte(chaveDe(501))->protocoloCancelamento);
    // Beginning and end are both checked, so the stored XML is the event alone with nothing around
    // it.
    EXPECT_TRUE(campo(1, "XML_CANCELAMENTO").startsWith(QStringLiteral("<procEventoCTe")));
    EXPECT_TRUE(campo(1, "XML_CANCELAMENTO").endsWith(QStringLiteral("</procEventoCTe>")));
    EXPECT_FALSE(campo(1, "DATA_CANCELAMENTO").isEmpty());
    EXPECT_FALSE(campo(1, "USUARIO_CANCELAMENTO").isEmpty());
}

TEST_P(CTeServicoGerenciadorDb, ARefusedCancellationRollsBackToProcessing)
{
    enviadosAutorizados({{1, 511}});
    // The service answers, but with a refusal, unlike the lost reply of the next test.
    face_.respondeCancelaCTe(QStringLiteral("220"), QStringLiteral("Rejeição: prazo de cancelamento superior ao previsto"));
    bool erro = false;
    naAbaCTe([&](TF_eDoc& f) {
        f.mostrarDialogoCancelamentoCTe = [&f] { f.dadosCancelamento(QStringLiteral("Frete lançado em duplicidade"), QString(), 0, 0, 0, true); };
        marca(f, 1);
        // Caught inside the body, so that naAbaCTe still copies the log and the form closes
        // normally.
        try {
            f.cancelarCTeSelecionados(*f.selecionarCTe());
        } catch (const std::exception&) {
            erro = true;
        }
    });
    EXPECT_TRUE(erro);
    // The CT-e ends in P and not in A, with protocol and reason empty: the record of the
    // cancellation is undone, but the mark set before the request remains.
    EXPECT_EQ(situacao(1), QStringLiteral("P"));
    EXPECT_TRUE(campo(1, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty());
    EXPECT_TRUE(campo(1, "JUSTIFICATIVA_CANCELAMENTO").isEmpty());
    EXPECT_FALSE(dialogos_ == nullptr);
}

TEST_P(CTeServicoGerenciadorDb, ACancellationWhoseReplyWasLostIsRecordedOnceByTheResolve)
{
    enviadosAutorizados({{1, 521}});
    // The cancellation takes effect at the service and only the answer is lost.
    face_.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/cte/cancela"));
    naAbaCTe([](TF_eDoc& f) {
        f.mostrarDialogoCancelamentoCTe = [&f] { f.dadosCancelamento(QStringLiteral("Frete lançado em duplicidade"), QString(), 0, 0, 0, true); };
        marca(f, 1);
        // Whether the form raises here is left open; the test is about the state that remains.
        try {
            f.cancelarCTeSelecionados(*f.selecionarCTe());
        } catch (const std::exception&) {
        }
    });
    EXPECT_EQ(situacao(1), QStringLiteral("P")) << log_.toStdString();
    // Both sides disagree at this point: the service has it cancelled and the database still shows
    // P. Closing that gap is the resolve's work.
    EXPECT_EQ(face_.cte(chaveDe(521))->situacao, QStringLiteral("CANCELADA"));
    // Taken before the resolve, because the package's list of calls also holds earlier ones.
    const int pacotes = int(dbpackages::PKG_CTE::chamadasCancelamento(db()).size());

    naAbaCTe([](TF_eDoc& f) { f.btnResolve->click(); });
    EXPECT_EQ(situacao(1), QStringLiteral("C")) << log_.toStdString();
    EXPECT_TRUE(campo(1, "XML_CANCELAMENTO").endsWith(QStringLiteral("</procEventoCTe>")));
    // A difference of exactly one rules out both a cancellation that was not recorded and one
    // recorded twice.
    EXPECT_EQ(int(dbpackages::PKG_CTE::chamadasCancelamento(db()).size()) - pacotes, 1) << "the package's cancellation once";
}

TEST_P(CTeServicoGerenciadorDb, UnderAFaultAtAnyStatementTheCancellationRecordIsWholeOrAbsent)
{
    QList<int> ids;
    // An attempt can leave its CT-e cancelled or in P, so none is used twice. Forty are prepared
    // to match the limit of attempts given below.
    for (int id = 1; id <= 40; ++id) {
        cte(id, 600 + id);
        ids << id;
    }
    // The list is passed because the default one stops at id 9.
    naAbaCTe([](TF_eDoc& f) { f.btnEnvia->click(); }, ids);
    // The last one is looked at because it shows that the send reached the end of the list.
    ASSERT_EQ(situacao(40), QStringLiteral("A")) << log_.toStdString();
    int proximo = 0;
    naAbaCTe([&](TF_eDoc& f) {
        // Set once on the form and used by all attempts, since cancelarCTe is called directly and
        // no dialog is shown.
        f.dadosCancelamento(QStringLiteral("Frete lançado em duplicidade"), QString(), 0, 0, 0, true);
        // Repeats the cancellation with the fault one statement further on each time. Before an
        // attempt the first function moves on to the next CT-e, so attempt 1 works on CT-e 1 and
        // attempt 5 on CT-e 5, and the check then looks at that same CT-e.
        const int semFalha = falhaEmCadaInstrucao(
            db(), [&](int) { ++proximo; }, [&](int) { f.cancelarCTe(proximo); },
            [&](int n, bool disparou) {
                // In C all four columns must be filled; in P or A all four must be empty. A
                // mixture would mean that part of the record was written outside the unit of work.
                const QString s = situacao(proximo);
                const bool inteiro = s == QLatin1String("C");
                EXPECT_TRUE(inteiro || s == QLatin1String("P") || s == QLatin1String("A")) << n << s.toStdString();
                for (const char* coluna : {"NUMERO_PROTOCOLO_CANCELAMENTO", "XML_CANCELAMENTO", "JUSTIFICATIVA_CANCELAMENTO", "DATA_CANCELAMENTO"})
                    EXPECT_EQ(campo(proximo, coluna).isEmpty(), !inteiro) << n << coluna;
                // An incomplete record is accepted only if the fault was really raised; without
                // one, the cancellation has to be complete.
                if (!inteiro) {
                    EXPECT_TRUE(disparou) << n;
                }
            },
            40);
        // A result above 3 also shows that the fault was tried on several statements before one
        // run passed without it.
        EXPECT_GT(semFalha, 3) << "the run without a fault was reached";
    });
}

TEST_P(CTeServicoGerenciadorDb, TheStatusTextSetsTheBoxAndAnExpiredCertificateKeepsRefreshOff)
{
    cte(1, 701);
    // Separators are scattered through the values on purpose: the labels must show "107 Servico em
    // Operacao", with '|' and ';' turned into spaces, and the environment without its trailing
    // ones.
    face_.respondeStatusCTe(QStringLiteral("AMBIENTE=Homologacao|;\r\nMODOATUAL=SVCSP\r\nSCAN=107|Servico;em|Operacao\r\nNORMAL=108|Paralisado\r\n"
                                           "[Estatística]\r\nDocumentos=0"));
    naAbaCTe([](TF_eDoc& f) {
        // The button is enabled first so that its state left by the opening does not decide the
        // outcome.
        f.btnAtualizaStatus->setEnabled(true);
        f.atualizarStatusCTe();
        EXPECT_EQ(f.lblAmbiente->text(), QStringLiteral("Homologacao"));
        // MODOATUAL=SVCSP corresponds to the entry at index 3 of the box.
        EXPECT_EQ(f.comboModo->currentIndex(), 3);
        EXPECT_EQ(f.lblScan->text(), QStringLiteral("107 Servico em Operacao"));
        EXPECT_EQ(f.lblSefaz->text(), QStringLiteral("108 Paralisado"));
        EXPECT_FALSE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
    });
    // The certificate line comes before the usual ones, so the reader has to notice it in an
    // otherwise normal answer.
    face_.respondeStatusCTe(QStringLiteral("CERTIFICADO VENCIDO EM 01/12/2026\r\nAMBIENTE=Homologacao\r\nMODOATUAL=Normal"));
    naAbaCTe([](TF_eDoc& f) {
        f.btnAtualizaStatus->setEnabled(true);
        f.atualizarStatusCTe();
        EXPECT_FALSE(f.btnAtualizaStatus->isEnabled());
    });
}

TEST_P(CTeServicoGerenciadorDb, TheModeChangeTellsTheModeAndAsksForTheReasonInFsda)
{
    cte(1, 711);
    naAbaCTe([this](TF_eDoc& f) {
        // The box is set and the change is then called with its label, the two things a user's
        // choice brings about together.
        f.comboModo->setCurrentIndex(2);
        f.alterarModoCTe(QStringLiteral("SVC-RS"));
        // The label "SVC-RS" reaches the service as "SVCRS", without the hyphen.
        EXPECT_EQ(face_.modo(QStringLiteral("cte")), QStringLiteral("SVCRS"));
        EXPECT_FALSE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
        f.comboModo->setCurrentIndex(1);
        f.alterarModoCTe(QStringLiteral("FS-DA"));
        // Of the two modes tried, only FS-DA shows the box for the reason, and its message asks
        // for it too.
        EXPECT_TRUE(f.GroupBoxMotivoContingencia->isVisibleTo(&f));
        // The dialog service keeps all texts of this opening, so both messages can be looked up at
        // the end.
        const QStringList textos = dialogos_->texts();
        EXPECT_TRUE(textos.contains(QStringLiteral("Modo de Emissão alterado com sucesso para SVC-RS"))) << textos.join('\n').toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência.")));
    });
}

TEST_P(CTeServicoGerenciadorDb, VoidingOpensTheFormOfTheTab)
{
    cte(1, 721);
    QStringList abertos;
    naAbaCTe([&](TF_eDoc& f) {
        // The answers are registered from inside the body, on the dialog service of the manager
        // that is already open. Each notes which voiding form appeared.
        dialogos_->answerDialog(QStringLiteral("F_Inutilizacao_CTe"), [&](QDialog&) {
            abertos << QStringLiteral("CTe");
            return 0;
        });
        dialogos_->answerDialog(QStringLiteral("F_Inutilizacao_eDoc"), [&](QDialog&) {
            abertos << QStringLiteral("NFe");
            return 0;
        });
        // The form opens on the CT-e tab, so the first call needs no tab change.
        f.inutilizarFacade();
        // The tabs are switched by hand because the manager was opened for CT-e.
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetCTe), false);
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetNFe), true);
        f.PageControl1->setCurrentWidget(f.TabSheetNFe);
        f.inutilizarFacade();
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetMDFe), true);
        f.PageControl1->setCurrentWidget(f.TabSheetMDFe);
        f.inutilizarFacade();
    });
    // Three calls and two entries: on the MDF-e tab neither of the two voiding forms opens.
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("CTe"), QStringLiteral("NFe")}));
}

TEST_P(CTeServicoGerenciadorDb, TheEmailGoesToEachBillingAddressOfTheTakerAndThePrintNamesNoPrinter)
{
    // Both addresses have type 'FA' and belong to 702, the taker of the CT-e written by this
    // fixture.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 702, 'FA', 'a@tomador.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (2, 702, 'FA', 'b@tomador.com.br')");
    enviadosAutorizados({{1, 801}});
    // In the batch the addresses travel as one line joined by a comma, while the re-send below
    // makes one request for each.
    EXPECT_EQ(face_.lotesCTe().front().emails, QStringList{QStringLiteral("a@tomador.com.br,b@tomador.com.br")});
    naAbaCTe([](TF_eDoc& f) {
        marca(f, 1);
        f.gerenciaReenvioEmailsCte(*f.selecionarCTe());
        // Ticked again before printing, so the print does not depend on what the re-send left of
        // the marks.
        marca(f, 1);
        f.imprimeCTe();
    });
    const auto emails = face_.emailsCTe();
    // The count is settled before the two requests are read by position.
    ASSERT_EQ(emails.size(), 2u) << log_.toStdString();
    EXPECT_EQ(emails[0].value(QStringLiteral("EmailDestinatario")), QStringLiteral("a@tomador.com.br"));
    EXPECT_EQ(emails[1].value(QStringLiteral("EmailDestinatario")), QStringLiteral("b@tomador.com.br"));
    EXPECT_EQ(emails[0].value(QStringLiteral("ChaveNota")), chaveDe(801));
    EXPECT_EQ(emails[0].value(QStringLiteral("Assunto")), QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: 801"));
    EXPECT_TRUE(log_.contains(QStringLiteral("Email enviado com sucesso! CTe: 801 ! Destinatário :")));
    bool impresso = false;
    // Goes through all recorded requests and keeps the verdict on the last print. The parameter
    // for the printer must be there with an empty value, and the quantity must close the address.
    for (const PedidoHttp& p : face_.pedidos())
        if (p.caminho == QLatin1String("/ManagerAPIWeb/cte/imprime"))
            impresso = p.alvo.endsWith(QStringLiteral("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1"))
                       && p.alvo.contains(QStringLiteral("ChaveNota=") + chaveDe(801));
    EXPECT_TRUE(impresso);
}

TEST_P(CTeServicoGerenciadorDb, TheXmlExportAsksWithTheGroupAndTheCompanysCnpj)
{
    enviadosAutorizados({{1, 811}});
    // The folder is deleted with this object, so the exported file has to be read before the test
    // ends.
    QTemporaryDir pasta;
    naAbaCTe([&](TF_eDoc& f) {
        marca(f, 1);
        f.exportarXmlCTeSelecao(*f.selecionarCTe(), pasta.path());
    });
    // The file is named after the key alone, with the extension .xml.
    QFile arquivo(pasta.filePath(chaveDe(811) + QStringLiteral(".xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << log_.toStdString();
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()), face_.cte(chaveDe(811))->xml);
    // Becomes true as soon as one request carries group, company number and key in this order, and
    // later requests do not reset it.
    bool pedido = false;
    for (const PedidoHttp& p : face_.pedidos())
        pedido = pedido || p.alvo.contains(QStringLiteral("/ManagerAPIWeb/cte/xml?Grupo=FRIGO&CNPJ=") + kCnpjCTeServico + QStringLiteral("&chavenota=")
                                               + chaveDe(811));
    EXPECT_TRUE(pedido);
}

KAVRO_DB_TEST_SUITE(CTeServicoGerenciadorDb);

// --- The document's e-mail line

class EmailDestinatarioCTeDb : public CoreDbTest {
protected:
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
};

// Calls the function for the e-mail line directly, without the form or the fake service. Three
// entities cover the possible cases: 801 with addresses of two types, 802 with none and 803 with
// one made of blanks.
TEST_P(EmailDestinatarioCTeDb, TheTakersBillingAddressesJoinedAndABlankOneInThreeRedLines)
{
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (801, 'Remetente Dois')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (802, 'Tomador Sem Email')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (803, 'Destinatario Branco')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 801, 'FA', 'fat@remetente.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (2, 801, 'FA', 'fiscal@remetente.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (3, 801, 'CO', 'compras@remetente.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (4, 803, 'FA', '  ')");
    // All CT-e name the same three entities, and the role decides which one counts: 0 takes the
    // sender 801, 3 the recipient 803 and 4 the separate taker 802. The id fills two places in the
    // text, the key and the document number.
    const auto cte = [this](int id, int papel) {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, TOMADOR_PAPEL, REMETENTE_ID_ENTIDADE,"
                            " DESTINATARIO_ID_ENTIDADE, TOMADOR_ID_ENTIDADE) VALUES (%1, 1, %1, 'D', %2, 801, 803, 802)")
                 .arg(id)
                 .arg(papel));
    };
    cte(1, 0);
    cte(2, 4);
    cte(3, 3);
    struct Caso {
        int id;
        QString linha;
        QStringList vermelhas;
    };
    // CT-e 1 joins the two 'FA' addresses and leaves out the 'CO' one. CT-e 2 has no address and
    // gets an empty line without a warning. CT-e 3 has a blank address, which also gives an empty
    // line but is reported in red.
    for (const Caso& caso : {Caso{1, QStringLiteral("emaildestinatario=fat@remetente.com.br,fiscal@remetente.com.br"), {}},
                             Caso{2, QStringLiteral("emaildestinatario="), {}},
                             Caso{3, QStringLiteral("emaildestinatario="),
                                  {QStringLiteral("Email não enviado ao Destinatario"),
                                   QStringLiteral("Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\""),
                                   QStringLiteral("Destinatario: 803 - Destinatario Branco")}}}) {
        SCOPED_TRACE(caso.id);
        // Starts with one line in the list, so the comparison shows that the e-mail line is
        // appended after it and that nothing else changes.
        QStringList linhas{QStringLiteral("salvarCTe")};
        QStringList vermelhas;
        // The callback receives text and colour; only the red texts are kept for the comparison.
        edoc::incluirEmailDestinatarioCTe(caso.id, linhas, [&](const QString& t, const QColor& c) {
            if (c == QColor(Qt::red))
                vermelhas << t;
        });
        EXPECT_EQ(linhas, (QStringList{QStringLiteral("salvarCTe"), caso.linha}));
        EXPECT_EQ(vermelhas, caso.vermelhas);
    }
}

KAVRO_DB_TEST_SUITE(EmailDestinatarioCTeDb);

// --- The plain readers

TEST(LeituraServicoCTe, TheStatusTextByMode)
{
    // The expected index is optional because a mode without an entry in the CT-e box, such as
    // EPEC, must give no index instead of a wrong one.
    struct Caso {
        const char* modo;
        std::optional<int> indice;
    };
    // The lower-case "svcsp" gives 3 like its upper-case form, so the mode is compared without
    // regard to case.
    for (const Caso& caso : {Caso{"Normal", 0}, Caso{"FSDA", 1}, Caso{"SVCRS", 2}, Caso{"svcsp", 3}, Caso{"EPEC", std::nullopt}}) {
        SCOPED_TRACE(caso.modo);
        const edoc::StatusCTeServico s = edoc::lerStatusCTe(QStringLiteral("AMBIENTE=Producao;\r\nMODOATUAL=%1\r\nSCAN=107|Em;Operacao\r\n"
                                                                           "NORMAL=107|Servico|em|Operacao\r\n[Estatística]\r\nx=1")
                                                                .arg(QLatin1String(caso.modo)));
        EXPECT_EQ(s.indiceModo, caso.indice);
        EXPECT_EQ(s.ambiente, QStringLiteral("Producao"));
        // The separators differ between the two lines, yet both give single spaces between the
        // words.
        EXPECT_EQ(s.scan, QStringLiteral("107 Em Operacao"));
        EXPECT_EQ(s.sefaz, QStringLiteral("107 Servico em Operacao"));
    }
}

TEST(LeituraServicoCTe, TheStoppedAuthorityAndTheEventCut)
{
    struct Caso {
        const char* resposta;
        bool paralisado;
        const char* linha;
    };
    // Code and word are both needed: 110 with the word is not a stop, and neither is 108 without
    // it. The word counts in upper and lower case alike.
    for (const Caso& caso : {Caso{"108|Servico PARALISADO", true, "SEFAZ: Serviço paralizado Momentaneamente"},
                             Caso{"109|paralisado sem previsao", true, "SEFAZ: Serviço paralizado sem Previsão"},
                             Caso{"108|Lote recebido", false, nullptr}, Caso{"110|Paralisado", false, nullptr}}) {
        SCOPED_TRACE(caso.resposta);
        QStringList linhas;
        // The callback gathers the lines written, so a negative answer is also checked for writing
        // nothing.
        EXPECT_EQ(edoc::servicoParalisado(QLatin1String(caso.resposta), [&](const QString& t, const QColor&) { linhas << t; }), caso.paralisado);
        EXPECT_EQ(linhas, caso.linha ? QStringList{QString::fromUtf8(caso.linha)} : QStringList());
    }
    // The event is cut out of its CDATA wrapper, tags included.
    EXPECT_EQ(edoc::extrairEventoCTe(QStringLiteral("<![CDATA[<procEventoCTe><x/></procEventoCTe>]]>")), QStringLiteral("<procEventoCTe><x/></procEventoCTe>"));
    EXPECT_TRUE(edoc::recortarXmlCancelamentoCTe(QStringLiteral("<![CDATA[<retEventoCTe>sem fechamento]]>")).isEmpty())
        << "a reply without the closing tag gives no XML";
    // PM is no Brazilian state and is refused, while "pe" is accepted in lower case.
    EXPECT_FALSE(edoc::ufValida(QStringLiteral("PM")));
    EXPECT_TRUE(edoc::ufValida(QStringLiteral("pe")));
}

} // namespace
} // namespace kavro::test
