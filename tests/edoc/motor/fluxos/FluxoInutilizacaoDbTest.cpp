// The voiding workflow: the checks of a typed range in their order, the road each range goes to (or
// the refusal before any is asked), and over a scripted road that only an accepted answer stores the
// range (with the road's XML).
#include "core/CoreDbTest.h"
#include "edoc/motor/fluxos/FluxoInutilizacao.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace kavro::edoc {
namespace {

// One record is carried through the whole test and filled one field at a time, so each message
// names the check that comes next: first number, last number, series, emitter, order of the two
// numbers, reason. Moving a check in verificaFaixaInutilizacao breaks the line where its message
// was due.
TEST(FluxoInutilizacao, ChecksInTheirOrder)
{
    // Exactly 15 characters long, the shortest reason accepted here; left(14) below gives the
    // longest one refused.
    const QString motivo = QStringLiteral("quinze letras..");
    // Everything starts empty, with the emitter check switched on and no emitter present, so that
    // every check would fail and only the first one speaks.
    FaixaInutilizacao f{QVariant(), QVariant(), QString(), QString(), true, false};
    // Captures f by reference, so each call judges the record as it stands at that moment. An
    // empty string means that no check objected.
    const auto texto = [&] {
        const auto r = verificaFaixaInutilizacao(f);
        return r ? r->texto : QString();
    };
    EXPECT_EQ(texto(), "O Campo faixa inicial deve ser preenchido!");
    f.numeroInicial = 10;
    EXPECT_EQ(texto(), "O Campo faixa final deve ser preenchido!");
    // 9 is already below the first number 10, yet the missing series and emitter are told first;
    // the comparison shows only once both are filled.
    f.numeroFinal = 9;
    EXPECT_EQ(texto(), "O Campo Série deve ser preenchido!");
    f.serie = QStringLiteral("1");
    EXPECT_EQ(texto(), "O Emitente deve ser preenchido!");
    f.temEmitente = true;
    EXPECT_EQ(texto(), "O campo faixa inicial não pode ser maior que o campo faixa final!");
    // aviso tells the two kinds of refusal apart: set for a range in the wrong order, clear for a
    // missing or short reason.
    EXPECT_TRUE(verificaFaixaInutilizacao(f)->aviso);
    f.numeroFinal = 10;
    EXPECT_EQ(texto(), "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!");
    EXPECT_FALSE(verificaFaixaInutilizacao(f)->aviso);
    f.motivo = motivo.left(14);
    EXPECT_EQ(texto(), "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!");
    f.motivo = motivo;
    EXPECT_EQ(texto(), QString()) << "equal numbers and a reason of 15";
    // the NF-e dialog has no emitter to check
    f.verificaEmitente = false;
    // The emitter is taken away again, so that the range passes only because verificaEmitente is
    // off.
    f.temEmitente = false;
    EXPECT_EQ(texto(), QString());
    // a number as typed text: 9 is below 10 numerically, though not as text
    f.numeroInicial = QStringLiteral("9");
    f.numeroFinal = QStringLiteral("10");
    EXPECT_EQ(texto(), QString());
}

TEST(FluxoInutilizacao, AnNFSeOrAMessengerMGoesToTheService)
{
    // Either condition is enough: the NFS-e flag wins whatever the messenger, even C, and without
    // it only a capital M leads to the service.
    EXPECT_TRUE(inutilizacaoPeloServico(true, QString()));
    EXPECT_TRUE(inutilizacaoPeloServico(false, QStringLiteral("M")));
    EXPECT_TRUE(inutilizacaoPeloServico(true, QStringLiteral("C")));
    EXPECT_FALSE(inutilizacaoPeloServico(false, QStringLiteral("C")));
    EXPECT_FALSE(inutilizacaoPeloServico(false, QStringLiteral("m")));
}

TEST(FluxoInutilizacao, BothDialogsGetTheRoadOrTheRefusalBeforeAnyRoadIsAsked)
{
    using D = DocumentoInutilizacao;
    // One call of escolheRotaInutilizacao with its expected result. An empty recusa means the road
    // may be asked; a text means the dialog has to stop there.
    struct Caso {
        const char* nome;
        D documento;
        bool temParametros;
        const char* mensageiro;
        bool peloServico;
        QString recusa;
    };
    const QString semParametros = QStringLiteral("Parâmetros não cadastrados para empresa 3! Por Favor verifique!");
    // The first CT-e case has messenger M and is still refused, so the missing parameters row
    // outranks the messenger. The NF-e without that row is not refused: it falls back to the
    // component, with peloServico false and no text.
    const Caso casos[] = {
        {"CT-e without the parameters row", D::CTe, false, "M", false, semParametros},
        {"CT-e of a company outside the service", D::CTe, true, "C", false, kAvisoInutilizacaoCTe},
        {"CT-e with a lower-case m", D::CTe, true, "m", false, kAvisoInutilizacaoCTe},
        {"CT-e through the service", D::CTe, true, "M", true, {}},
        {"NF-e outside the service: the component", D::NFe, true, "C", false, {}},
        {"NF-e without the parameters row: the component", D::NFe, false, "", false, {}},
        {"NF-e of a service company", D::NFe, true, "M", true, {}},
        {"NFS-e always through the service", D::NFSe, false, "", true, {}},
    };
    for (const Caso& c : casos) {
        // The company number 3 is the one that has to appear in the text of semParametros.
        const EscolhaRotaInutilizacao e = escolheRotaInutilizacao(c.documento, c.temParametros, QLatin1String(c.mensageiro), 3);
        EXPECT_EQ(e.peloServico, c.peloServico) << c.nome;
        EXPECT_EQ(e.recusa, c.recusa) << c.nome;
    }
}

} // namespace
} // namespace kavro::edoc

namespace kavro::test {
namespace {

// Aceita and AceitaComXml differ only in whether the answer brings XML; Falha gives no answer at
// all but raises.
enum class RespostaInutilizacaoRoteiro { Aceita, AceitaComXml, Recusada, Falha };

// Stands in for the real road: it answers by the chosen resposta and keeps every request, so a
// test can tell what was asked apart from what was stored.
class RotaInutilizacaoRoteiro : public edoc::IRotaInutilizacao {
public:
    RespostaInutilizacaoRoteiro resposta = RespostaInutilizacaoRoteiro::Aceita;
    std::vector<edoc::PedidoInutilizacao> pedidos;
    edoc::RespostaInutilizacao pedirInutilizacao(const edoc::PedidoInutilizacao& p) override
    {
        // Recorded before the failure is raised, so a request that fails still counts as asked.
        pedidos.push_back(p);
        if (resposta == RespostaInutilizacaoRoteiro::Falha)
            throw Error(QStringLiteral("sem resposta"));
        edoc::RespostaInutilizacao r;
        r.aceita = resposta != RespostaInutilizacaoRoteiro::Recusada;
        r.protocolo = r.aceita ? QStringLiteral("123456") : QString();
        r.mensagem = r.aceita ? QStringLiteral("Inutilizacao homologada") : QStringLiteral("241 - Numero ja utilizado");
        // A refusal brings XML too. The refused case therefore shows that the acceptance, and not
        // the presence of XML, decides whether anything is stored.
        r.temXml = resposta == RespostaInutilizacaoRoteiro::AceitaComXml || resposta == RespostaInutilizacaoRoteiro::Recusada;
        if (r.temXml)
            r.xml = QStringList{QStringLiteral("<retInutNFe>"), QStringLiteral("</retInutNFe>")};
        return r;
    }
};


class FluxoInutilizacaoDb : public CoreDbTest {
protected:
    using CoreDbTest::exec;
    // Gives the first column of the first row, or an invalid QVariant when the query finds no row.
    QVariant valor(const char* sql)
    {
        db::Query q(db());
        q.sql() << QLatin1String(sql);
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }
};

// Each case runs the same range through inutilizarFaixa with another scripted answer, then
// compares the returned result with what the table really holds.
TEST_P(FluxoInutilizacaoDb, OnlyAnAcceptedAnswerStoresTheRangeWithItsProtocolAndXml)
{
    struct Caso {
        const char* nome;
        RespostaInutilizacaoRoteiro resposta;
        bool gravada;
        const char* protocolo;   // stored on the row
        const char* xml;         // the row's XML, null when none was written
        const char* erro;
    };
    // The two XML lines of the script are expected joined by CR LF, with none after the last.
    const Caso casos[] = {
        {"accepted by the component, its XML stored", RespostaInutilizacaoRoteiro::AceitaComXml, true, "123456", "<retInutNFe>\r\n</retInutNFe>", nullptr},
        {"accepted by the service, no XML", RespostaInutilizacaoRoteiro::Aceita, true, "123456", nullptr, nullptr},
        {"refused: nothing stored", RespostaInutilizacaoRoteiro::Recusada, false, nullptr, nullptr, nullptr},
        {"the road fails: nothing stored, raised", RespostaInutilizacaoRoteiro::Falha, false, nullptr, nullptr, "sem resposta"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from an empty table, because the insert uses the fixed id 5 and the
        // count below must be exactly 0 or 1.
        exec("DELETE FROM KAVRO_MAT.INUTILIZACAO_NFE");
        RotaInutilizacaoRoteiro rota;
        rota.resposta = caso.resposta;
        const edoc::PedidoInutilizacao pedido{QStringLiteral("26"), QStringLiteral("11222333000181"), QStringLiteral("55"), QStringLiteral("1"),
                                              QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("Numeracao pulada no faturamento")};
        // Names the table and its key column and gives the step that inserts the row. That step
        // receives the protocol and returns the key of the new row.
        const edoc::RegistroInutilizacao registro{QStringLiteral("KAVRO_MAT.INUTILIZACAO_NFE"), QStringLiteral("ID_INUTILIZACAO_NFE"),
                                                  [this](const QString& protocolo) {
                                                      db::Query q(db());
                                                      // The XML column is left out here, so any XML found
                                                      // afterwards was written by the workflow and not by
                                                      // this insert.
                                                      q.sql() << "INSERT INTO KAVRO_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL,"
                                                                 " NUMERO_FINAL, CODIGO_EMPRESA, NUMERO_PROTOCOLO) VALUES (5, '1', 10, 12, 1, :protocolo)";
                                                      q.paramByName("protocolo").setAsString(protocolo);
                                                      q.execSql();
                                                      // Must equal the id in the insert, since the
                                                      // workflow learns the new row's key from this value
                                                      // alone.
                                                      return 5.0;
                                                  }};
        // Declared outside the try: when the road fails, r keeps its initial state, and gravada is
        // still expected to be false.
        edoc::ResultadoInutilizacao r;
        try {
            r = edoc::inutilizarFaixa(rota, pedido, registro);
            // Reached only when nothing was raised, so a case that expects an error fails here
            // instead of passing unnoticed.
            EXPECT_EQ(caso.erro, nullptr);
        } catch (const Error& e) {
            ASSERT_NE(caso.erro, nullptr) << exceptionMessage(e).toStdString();
            EXPECT_EQ(exceptionMessage(e), QLatin1String(caso.erro));
        }
        // One request in every case, the failing one included: the workflow neither skips the road
        // nor tries again.
        ASSERT_EQ(rota.pedidos.size(), 1u);
        EXPECT_EQ(rota.pedidos.front().numeroInicial, QStringLiteral("10"));
        EXPECT_EQ(r.gravada, caso.gravada);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_MAT.INUTILIZACAO_NFE").toInt(), caso.gravada ? 1 : 0);
        if (caso.gravada) {
            EXPECT_EQ(valor("SELECT NUMERO_PROTOCOLO FROM KAVRO_MAT.INUTILIZACAO_NFE").toString(), QLatin1String(caso.protocolo));
            const QVariant xml = valor("SELECT XML FROM KAVRO_MAT.INUTILIZACAO_NFE");
            if (caso.xml) {
                EXPECT_EQ(xml.toString(), QLatin1String(caso.xml));
            } else {
                // Null and empty text both count as no XML.
                EXPECT_TRUE(xml.isNull() || xml.toString().isEmpty());
            }
        }
        if (caso.resposta == RespostaInutilizacaoRoteiro::Recusada) {
            // The refusal is not raised as an error; its text comes back in the result for the
            // caller to show.
            EXPECT_EQ(r.mensagem, QStringLiteral("241 - Numero ja utilizado"));
        }
    }
}

} // namespace

// The bodies are written with TEST_P, which GoogleTest runs only for an instantiated suite, so the
// fixture has to be named here.
KAVRO_DB_TEST_SUITE(FluxoInutilizacaoDb);

} // namespace kavro::test
