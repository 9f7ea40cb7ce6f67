// The readers of the tax authority's replies: which element lands in which field, dates converted,
// the whole reply kept, and malformed text refused.
#include "core/U_KAVRO_RetornoSefaz.h"
#include "Fixtures.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kavro::core;

namespace {

// Feeds reply texts to the readers and compares the TRetornoManager each one returns with expected
// strings. The table kCasos pairs a reader, held as a function pointer, with its XML and the value
// wanted in each field, and one loop runs all the rows. Separate tests cover malformed text, the
// extraction of docZip, the date format and the voiding reply. Public samples take a longer path:
// respostaDoEnvelope opens the file, steps into the SOAP body and turns the reply back into text,
// which then goes through lerRetornoSefaz like any other.
struct CasoRetorno {
    const char* nome;
    TRetornoManager (*leitor)(const QString&);
    const char* xml;
    QString situacao, descricaoSituacao, chave, protocolo, dataAutorizacao, protocoloCancelamento, dataCancelamento;
    // These three have a default, so most rows stop before them. The loop still compares them, so
    // a row that leaves them out asserts that the reader left them empty.
    QString descricaoRetorno = {}, protocoloEncerramento = {}, dataEncerramento = {};
};

// Rows are filled by position, so a new member of CasoRetorno must go at the end or every row
// shifts. In the row cancelled by event, the first event has type 110110 with key 222 and P-CCE
// and must be passed over; the second, 110111, supplies 333 and P-CANC. lerRetornoEventoCTe puts
// the event's nProt in protocolo, whereas lerRetornoSefaz puts an NF-e event's in
// protocoloCancelamento. A CT-e event's reason lands in descricaoSituacao when retEventoCTe is the
// root, but in descricaoRetorno when it sits inside retEnvEvento.
const CasoRetorno kCasos[] = {
    {"authorised NF-e consult", lerRetornoSefaz,
     R"(<retConsSitNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><tpAmb>2</tpAmb><cStat>100</cStat>
        <xMotivo>Autorizado o uso da NF-e</xMotivo><protNFe versao="4.00"><infProt><chNFe>35200159594315000157550010000000012062777161</chNFe>
        <dhRecbto>2020-01-31T08:05:09-03:00</dhRecbto><nProt>135200000000001</nProt><cStat>100</cStat></infProt></protNFe></retConsSitNFe>)",
     "100", "Autorizado o uso da NF-e", "35200159594315000157550010000000012062777161", "135200000000001", "31/01/2020 08:05:09", "", ""},
    // The key and the cancellation protocol come from the event, the authorisation protocol from protNFe.
    {"NF-e cancelled by event", lerRetornoSefaz,
     R"(<retConsSitNFe><cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo>
        <protNFe><infProt><chNFe>111</chNFe><dhRecbto>2023-01-31T08:05:09-03:00</dhRecbto><nProt>P-AUT</nProt></infProt></protNFe>
        <procEventoNFe><evento/><retEvento><infEvento><chNFe>222</chNFe><tpEvento>110110</tpEvento><nProt>P-CCE</nProt></infEvento></retEvento>
        <retEvento><infEvento><chNFe>333</chNFe><tpEvento>110111</tpEvento><dhRegEvento>2023-02-01T10:00:00-03:00</dhRegEvento><nProt>P-CANC</nProt></infEvento></retEvento>
        </procEventoNFe></retConsSitNFe>)",
     "101", "Cancelamento de NF-e homologado", "333", "P-AUT", "31/01/2023 08:05:09", "P-CANC", "01/02/2023 10:00:00"},
    {"NF-e cancelled through retCancNFe", lerRetornoSefaz,
     R"(<retConsSitNFe><cStat>101</cStat><xMotivo>x</xMotivo><retCancNFe><infCanc><chNFe>444</chNFe><nProt>P-C</nProt>
        <dhRecbto>2020-02-03T10:31:52-03:00</dhRecbto></infCanc></retCancNFe></retConsSitNFe>)",
     "101", "x", "444", "", "", "P-C", "03/02/2020 10:31:52"},
    {"NF-e event reply: the event's status wins over the batch's", lerRetornoSefaz,
     R"(<nfeResultMsg><retEnvEvento><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>
        <retEvento><infEvento><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>555</chNFe>
        <dhRegEvento>2024-05-10T14:23:45-03:00</dhRegEvento><nProt>P-EV</nProt></infEvento></retEvento></retEnvEvento></nfeResultMsg>)",
     "135", "Evento registrado e vinculado a NF-e", "555", "", "", "P-EV", "10/05/2024 14:23:45"},
    {"MDF-e closed", lerRetornoSefaz,
     R"(<retConsSitMDFe><cStat>132</cStat><xMotivo>Encerrado</xMotivo><procEventoMDFe><retEventoMDFe><infEvento><tpEvento>110112</tpEvento>
        <chMDFe>666</chMDFe><nProt>P-ENC</nProt><dhRegEvento>2024-06-01T01:02:03-04:00</dhRegEvento></infEvento></retEventoMDFe></procEventoMDFe></retConsSitMDFe>)",
     "132", "Encerrado", "666", "", "", "", "", "", "P-ENC", "01/06/2024 01:02:03"},
    {"CT-e disagreement reply", lerRetornoEventoCTe,
     R"(<retEventoCTe versao="4.00"><infEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>777</chCTe>
        <dhRegEvento>2024-05-10T14:23:45-03:00</dhRegEvento><nProt>P-CT</nProt></infEvento></retEventoCTe>)",
     "135", "Evento registrado", "777", "P-CT", "10/05/2024 14:23:45", "", ""},
    {"CT-e event inside retEnvEvento", lerRetornoEventoCTe,
     R"(<ret><retEnvEvento><retEvento><infEvento><cStat>631</cStat><xMotivo>Duplicidade</xMotivo><nProt>P-D</nProt>
        <dhRegEvento>2024-05-10T14:23:45-03:00</dhRegEvento></infEvento></retEvento></retEnvEvento></ret>)",
     "631", "", "", "P-D", "10/05/2024 14:23:45", "", "", "Duplicidade"},
    {"distribution reply", lerRetornoConsulta,
     R"(<retDistDFeInt xmlns="http://www.portalfiscal.inf.br/nfe"><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>
        <loteDistDFeInt><docZip NSU="1" schema="procNFe_v4.00.xsd">H4sI</docZip></loteDistDFeInt></retDistDFeInt>)",
     "138", "Documento localizado", "", "", "", "", ""},
    {"processed NF-e: the protocol's status", lerRetornoConsulta,
     R"(<nfeProc><NFe/><protNFe><infProt><chNFe>888</chNFe><dhRecbto>2024-05-10T14:23:45-03:00</dhRecbto><nProt>P-N</nProt>
        <cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt></protNFe></nfeProc>)",
     "100", "Autorizado", "888", "P-N", "10/05/2024 14:23:45", "", ""},
    {"summary as the root: only its situation", lerRetornoConsulta,
     R"(<resNFe><chNFe>999</chNFe><nProt>P-R</nProt><cSitNFe>3</cSitNFe></resNFe>)", "3", "", "", "", "", "", ""},
    {"summary inside a reply", lerRetornoConsulta,
     R"(<ret><cStat>138</cStat><resNFe><chNFe>1010</chNFe><nProt>P-S</nProt><dhRecbto>2024-05-10T14:23:45-03:00</dhRecbto>
        <cSitNFe>1</cSitNFe></resNFe></ret>)",
     "1", "", "1010", "P-S", "10/05/2024 14:23:45", "", ""},
};

// Each row is checked against all the fields, not just those its reply fills, so a value that
// lands in the wrong place fails twice: once where it is missing and once where it strayed.
TEST(ReplyReaders, EachReplyKindLandsInItsFields)
{
    for (const CasoRetorno& c : kCasos) {
        // Adds the row's name to any failure below, since the line number is the same for every
        // row.
        SCOPED_TRACE(c.nome);
        const TRetornoManager r = c.leitor(QString::fromUtf8(c.xml));
        EXPECT_EQ(r.situacao, c.situacao);
        EXPECT_EQ(r.descricaoSituacao, c.descricaoSituacao);
        EXPECT_EQ(r.chaveAcesso, c.chave);
        EXPECT_EQ(r.protocolo, c.protocolo);
        EXPECT_EQ(r.dataAutorizacao, c.dataAutorizacao);
        EXPECT_EQ(r.protocoloCancelamento, c.protocoloCancelamento);
        EXPECT_EQ(r.dataCancelamento, c.dataCancelamento);
        EXPECT_EQ(r.descricaoRetorno, c.descricaoRetorno);
        EXPECT_EQ(r.protocoloEncerramento, c.protocoloEncerramento);
        EXPECT_EQ(r.dataEncerramento, c.dataEncerramento);
        // XML is a list of lines. Most samples span several lines, so joining them with a newline
        // and comparing with the input proves that breaks and indentation survive too.
        EXPECT_EQ(r.XML.join(QLatin1Char('\n')), QString::fromUtf8(c.xml)) << "the whole reply is kept";
        // No reply in the table supplies these two, so they must come back as 0 and false, not
        // uninitialised.
        EXPECT_EQ(r.id_documento, 0);
        EXPECT_FALSE(r.EPEC);
    }
}

TEST(ReplyReaders, MalformedTextRaisesTheParsersError)
{
    // The three readers share one signature, so they can stand in a single list. The text lacks
    // only the closing tag of its root: the cStat of 100 is complete, yet it must not be returned
    // from a broken reply.
    for (auto leitor : {lerRetornoSefaz, lerRetornoEventoCTe, lerRetornoConsulta})
        EXPECT_THROW(leitor(QStringLiteral("<retConsSitNFe><cStat>100</cStat>")), kavro::xml::XmlError);
    EXPECT_THROW(extrairDocZip(QStringLiteral("not xml")), kavro::xml::XmlError);
    // A null string raises the error as well, so a caller with no reply must handle the exception
    // and cannot expect an empty result.
    EXPECT_THROW(lerRetornoSefaz(QString()), kavro::xml::XmlError);
}

TEST(ReplyReaders, DocZipIsTheFirstDocumentOfTheBatch)
{
    // Only the first element of loteDistDFeInt counts. With outro ahead of it, docZip is not
    // searched for and the result is empty; a reply with no batch, or with docZip as the root,
    // also gives an empty string and no error.
    const struct {
        const char* xml;
        const char* esperado;
    } casos[] = {
        {R"(<r><loteDistDFeInt><docZip NSU="1">PRIMEIRO</docZip><docZip NSU="2">SEGUNDO</docZip></loteDistDFeInt></r>)", "PRIMEIRO"},
        {R"(<r><loteDistDFeInt><outro/><docZip>DEPOIS</docZip></loteDistDFeInt></r>)", ""},
        {R"(<r><cStat>137</cStat></r>)", ""},
        {R"(<docZip>RAIZ</docZip>)", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(extrairDocZip(QString::fromUtf8(c.xml)), QString::fromUtf8(c.esperado)) << c.xml;
}

TEST(ReplyReaders, DateTimeOfAReply)
{
    // The offset is dropped, not applied: 08:05:09-03:00 stays 08:05:09 and is not moved to
    // 11:05:09. The next line shows that text without an offset is accepted as well.
    EXPECT_EQ(formatarDataHoraSefaz(QStringLiteral("2023-01-31T08:05:09-03:00")), QStringLiteral("31/01/2023 08:05:09"));
    EXPECT_EQ(formatarDataHoraSefaz(QStringLiteral("2024-05-10T14:23:45")), QStringLiteral("10/05/2024 14:23:45"));
    // Empty input still yields the separators, so the result cannot be tested for emptiness. Rows
    // of kCasos without a date expect an empty field, so a reader must not store this text for a
    // missing element.
    EXPECT_EQ(formatarDataHoraSefaz(QString()), QStringLiteral("// "));
}

} // namespace

namespace {

// The reply inside a public sample's SOAP envelope: the element the web service's result wraps.
QString respostaDoEnvelope(const QString& caminho, bool comResultado)
{
    QFile f(caminho);
    // The null string is caught by the caller's check for empty text, which reports the file that
    // could not be opened.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    pugi::xml_document d;
    kavro::xml::parse(d, f.readAll());
    // The nodes only point into d, so the text has to be built before d goes out of scope.
    const pugi::xml_node resultado = kavro::xml::firstElement(kavro::xml::child(d.document_element(), "Body"));
    // With comResultado the result element itself stays around the reply; without it the reply is
    // taken one level further down.
    return kavro::xml::outerXml(comResultado ? resultado : kavro::xml::firstElement(resultado));
}

TEST(ReplyReadersWithPublicSamples, SituationConsultsAndEventReplies)
{
    const QString pasta = kavro::test::fixturePath(QStringLiteral("oca-l10n-brazil/l10n_br_nfe/tests/mocks/"));
    KAVRO_REQUIRE_FIXTURE(QDir(pasta).exists(), "oca-l10n-brazil/l10n_br_nfe/tests/mocks");
    const struct {
        const char* arquivo;
        bool comResultado;
        const char* situacao;
        // Null means the key is not compared for this file, not that it must be empty.
        const char* chave;
        bool temProtocolo, temCancelamento;
    } casos[] = {
        {"retConsSitNFe/autorizado.xml", false, "100", nullptr, true, false},
        {"retConsSitNFe/cancelado.xml", false, "101", "43060992665611012850550070000081711388781007", false, true},
        {"retConsSitNFe/nao_consta_na_base.xml", false, "217", nullptr, false, false},
        {"retEnvEvento/nfe_cancelamento.xml", true, "135", "35200159594315000157550010000000022062777169", false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString xml = respostaDoEnvelope(pasta + QLatin1String(c.arquivo), c.comResultado);
        // Stops here because a null text would make lerRetornoSefaz throw, hiding the real cause,
        // an unread file.
        ASSERT_FALSE(xml.isEmpty());
        const TRetornoManager r = lerRetornoSefaz(xml);
        EXPECT_EQ(r.situacao, QLatin1String(c.situacao));
        EXPECT_FALSE(r.descricaoSituacao.isEmpty());
        // QLatin1String of a null pointer is an empty string, so without this guard the rows with
        // no key would demand an empty chaveAcesso.
        if (c.chave) {
            EXPECT_EQ(r.chaveAcesso, QLatin1String(c.chave));
        }
        // Only presence is compared. The cancelled sample expects a cancellation protocol but no
        // authorisation protocol, so the first must not be copied into the second.
        EXPECT_EQ(!r.protocolo.isEmpty(), c.temProtocolo);
        EXPECT_EQ(!r.protocoloCancelamento.isEmpty(), c.temCancelamento);
    }
}

} // namespace

TEST(ReplyReaders, VoidingReplyFillsCodeReasonAndProtocol)
{
    const QString granted = QStringLiteral(
        "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb><cStat>102</cStat>"
        "<xMotivo>Inutilizacao de numero homologado</xMotivo><ano>24</ano><serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin>"
        "<dhRecbto>2024-05-10T14:23:45-03:00</dhRecbto><nProt>135240000000777</nProt></infInut></retInutNFe>");
    const TRetornoManager r = lerRetornoInutilizacao(granted);
    // This reader fills codigoRetorno and descricaoRetorno where the other readers mostly use
    // situacao and descricaoSituacao, so code that handles both kinds of reply must look at
    // different fields.
    EXPECT_EQ(r.codigoRetorno, "102");
    EXPECT_EQ(r.descricaoRetorno, "Inutilizacao de numero homologado");
    EXPECT_EQ(r.protocolo, "135240000000777");
    EXPECT_EQ(r.dataAutorizacao, "10/05/2024 14:23:45");
    EXPECT_TRUE(r.situacao.isEmpty()) << "the status goes to the code only";
    EXPECT_EQ(r.XML.join(QLatin1Char('\n')), granted);

    // a rejection has no protocol; an infInut below the root's children is not read
    const TRetornoManager rejeitada = lerRetornoInutilizacao(QStringLiteral(
        "<retInutNFe><infInut><cStat>241</cStat><xMotivo>Rejeicao: Um numero da faixa ja foi utilizado</xMotivo></infInut></retInutNFe>"));
    EXPECT_EQ(rejeitada.codigoRetorno, "241");
    EXPECT_TRUE(rejeitada.protocolo.isEmpty());
    // The envelope has to be removed before the call. Left in place it raises no error; the code
    // just comes back empty, which a caller could mistake for a reply without a status.
    const TRetornoManager profunda =
        lerRetornoInutilizacao(QStringLiteral("<Envelope><Body><retInutNFe><infInut><cStat>102</cStat></infInut></retInutNFe></Body></Envelope>"));
    EXPECT_TRUE(profunda.codigoRetorno.isEmpty());
    EXPECT_THROW(lerRetornoInutilizacao(QStringLiteral("<retInutNFe>")), kavro::xml::XmlError);
}
