// The readers of the tax authority's replies: which element lands in which field, dates converted,
// the whole reply kept, and malformed text refused.
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "Fixtures.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kavro::core;

namespace {

// One row of the table test: a reader, the reply given to it and the text expected in each field.
// An empty string is a real expectation, namely that the reader leaves that field empty.
struct CasoRetorno {
    const char* nome;
    // Only readers that take just the reply text fit this pointer. lerRetornoRecibo also needs the
    // size of the batch, so it has a test of its own.
    TRetornoManager (*leitor)(const QString&);
    const char* xml;
    QString situacao, descricaoSituacao, chave, protocolo, dataAutorizacao, protocoloCancelamento, dataCancelamento;
    // These three have defaults so that a row may stop after dataCancelamento. The rows are
    // initialised by position, so a new field belongs at the end with a default; put earlier, it
    // would shift the values of the existing rows.
    QString descricaoRetorno = {}, protocoloEncerramento = {}, dataEncerramento = {};
};

// The same kind of element lands in different fields depending on the reader. An event's nProt
// goes to protocoloCancelamento through lerRetornoSefaz but to protocolo through
// lerRetornoEventoCTe, and that reader puts the reason in descricaoRetorno when the event sits
// inside retEnvEvento. Times keep the clock reading of the reply and drop the offset:
// 2024-06-01T01:02:03-04:00 becomes 01/06/2024 01:02:03.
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

// Every row is checked against all the fields, including those its reply doesn't mention, so a
// reader that starts writing to a field of another reply kind fails here.
TEST(ReplyReaders, EachReplyKindLandsInItsFields)
{
    for (const CasoRetorno& c : kCasos) {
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
        // XML holds the reply as a list of lines, so joining them with a line feed has to restore
        // the multi-line literals exactly, indentation included.
        EXPECT_EQ(r.XML.join(QLatin1Char('\n')), QString::fromUtf8(c.xml)) << "the whole reply is kept";
        // No reader in the table sets these two; they stay at zero and false whatever the reply
        // says.
        EXPECT_EQ(r.id_documento, 0);
        EXPECT_FALSE(r.EPEC);
    }
}

TEST(ReplyReaders, MalformedTextRaisesTheParsersError)
{
    // The root element is never closed. The readers must let the parser's exception through
    // instead of returning a result with the cStat they could have picked up before the break.
    for (auto leitor : {lerRetornoSefaz, lerRetornoEventoCTe, lerRetornoConsulta})
        EXPECT_THROW(leitor(QStringLiteral("<retConsSitNFe><cStat>100</cStat>")), kavro::xml::XmlError);
    EXPECT_THROW(extrairDocZip(QStringLiteral("not xml")), kavro::xml::XmlError);
    // A null string has no root element and is refused like broken text, so a caller without a
    // reply gets an exception and not an empty result.
    EXPECT_THROW(lerRetornoSefaz(QString()), kavro::xml::XmlError);
}

// The document is returned as the text stands in the element, with no decoding. Finding none is
// not an error: the result is an empty string, and only text that isn't XML raises.
TEST(ReplyReaders, DocZipIsTheFirstDocumentOfTheBatch)
{
    // The second row fixes how strict the search is: docZip has to be the first element of
    // loteDistDFeInt, so one that follows another element is not found. The last row shows that a
    // docZip outside a batch doesn't count either.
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
    EXPECT_EQ(formatarDataHoraSefaz(QStringLiteral("2023-01-31T08:05:09-03:00")), QStringLiteral("31/01/2023 08:05:09"));
    EXPECT_EQ(formatarDataHoraSefaz(QStringLiteral("2024-05-10T14:23:45")), QStringLiteral("10/05/2024 14:23:45"));
    // The separators are written even when there is nothing to put between them, so an empty date
    // gives "// ". The reader tables expect an empty field where a reply has no date, so the
    // readers must not store this result for a missing element.
    EXPECT_EQ(formatarDataHoraSefaz(QString()), QStringLiteral("// "));
}

} // namespace

namespace {

// The reply inside a public sample's SOAP envelope: the element the web service's result wraps.
QString respostaDoEnvelope(const QString& caminho, bool comResultado)
{
    QFile f(caminho);
    // An unreadable file gives a null string, which the calling test rejects before it reaches a
    // reader.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The nodes below are only handles into this document, so the text has to be taken from them
    // before it goes out of scope at the return.
    pugi::xml_document d;
    kavro::xml::parse(d, f.readAll());
    const pugi::xml_node resultado = kavro::xml::firstElement(kavro::xml::child(d.document_element(), "Body"));
    // With comResultado the wrapper element itself is returned, so the reader sees the reply one
    // level down; without it the wrapper is dropped and the reply becomes the root.
    return kavro::xml::outerXml(comResultado ? resultado : kavro::xml::firstElement(resultado));
}

TEST(ReplyReadersWithPublicSamples, SituationConsultsAndEventReplies)
{
    const QString pasta = kavro::test::fixturePath(QStringLiteral("oca-l10n-brazil/l10n_br_nfe/tests/mocks/"));
    // This stands before the loop because, without the samples, respostaDoEnvelope would return an
    // empty string for each row.
    KAVRO_REQUIRE_FIXTURE(QDir(pasta).exists(), "oca-l10n-brazil/l10n_br_nfe/tests/mocks");
    // A null chave means that the key is not compared. The two flags state only whether a protocol
    // is present, not its value. The cancelled sample expects a cancellation protocol and no
    // authorisation protocol, and the unknown document expects neither.
    const struct {
        const char* arquivo;
        bool comResultado;
        const char* situacao;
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
        // ASSERT leaves the whole test, so the rows after an unreadable sample are not run.
        ASSERT_FALSE(xml.isEmpty());
        const TRetornoManager r = lerRetornoSefaz(xml);
        EXPECT_EQ(r.situacao, QLatin1String(c.situacao));
        EXPECT_FALSE(r.descricaoSituacao.isEmpty());
        if (c.chave) {
            EXPECT_EQ(r.chaveAcesso, QLatin1String(c.chave));
        }
        // Comparing the two booleans checks both directions: a false flag requires the field to be
        // empty.
        EXPECT_EQ(!r.protocolo.isEmpty(), c.temProtocolo);
        EXPECT_EQ(!r.protocoloCancelamento.isEmpty(), c.temCancelamento);
    }
}

} // namespace

// Voiding replies use codigoRetorno and descricaoRetorno where the consult fills situacao and
// descricaoSituacao. A caller that looks only at situacao would find nothing here, even for a
// granted request.
TEST(ReplyReaders, VoidingReplyFillsCodeReasonAndProtocol)
{
    const QString granted = QStringLiteral(
        "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><tpAmb>2</tpAmb><cStat>102</cStat>"
        "<xMotivo>Inutilizacao de numero homologado</xMotivo><ano>24</ano><serie>1</serie><nNFIni>10</nNFIni><nNFFin>12</nNFFin>"
        "<dhRecbto>2024-05-10T14:23:45-03:00</dhRecbto><nProt>135240000000777</nProt></infInut></retInutNFe>");
    const TRetornoManager r = lerRetornoInutilizacao(granted);
    EXPECT_EQ(r.codigoRetorno, "102");
    EXPECT_EQ(r.descricaoRetorno, "Inutilizacao de numero homologado");
    EXPECT_EQ(r.protocolo, "135240000000777");
    // The reply's dhRecbto is stored as the authorisation date, converted like the other dates.
    EXPECT_EQ(r.dataAutorizacao, "10/05/2024 14:23:45");
    EXPECT_TRUE(r.situacao.isEmpty()) << "the status goes to the code only";
    EXPECT_EQ(r.XML.join(QLatin1Char('\n')), granted);

    // a rejection has no protocol; an infInut below the root's children is not read
    const TRetornoManager rejeitada = lerRetornoInutilizacao(QStringLiteral(
        "<retInutNFe><infInut><cStat>241</cStat><xMotivo>Rejeicao: Um numero da faixa ja foi utilizado</xMotivo></infInut></retInutNFe>"));
    EXPECT_EQ(rejeitada.codigoRetorno, "241");
    EXPECT_TRUE(rejeitada.protocolo.isEmpty());
    // The SOAP envelope has to be removed before this reader is called. With it in place the text
    // is still valid XML, so nothing is raised and the only sign is an empty code.
    const TRetornoManager profunda =
        lerRetornoInutilizacao(QStringLiteral("<Envelope><Body><retInutNFe><infInut><cStat>102</cStat></infInut></retInutNFe></Body></Envelope>"));
    EXPECT_TRUE(profunda.codigoRetorno.isEmpty());
    EXPECT_THROW(lerRetornoInutilizacao(QStringLiteral("<retInutNFe>")), kavro::xml::XmlError);
}

namespace {

// The letter depends on the number alone. D is also what codes such as 0 and 999 give, so a status
// text that toInt() can't convert, which yields 0, ends as D too.
TEST(ReplyReaders, StatusLettersOfTheStatusCodes)
{
    // The arrays behind the initializer lists live as long as casos does. A copy of a row kept
    // beyond this function would point to numbers that no longer exist.
    const struct {
        std::initializer_list<int> codigos;
        const char* letra;
    } casos[] = {
        {{1, 100, 138}, "A"}, {{3, 101, 135, 151}, "C"}, {{103, 104, 105, 204, 501}, "P"}, {{110}, "G"},
        {{132}, "E"},         {{656}, "X"},              {{2, 999, 0, 217, 301}, "D"},
    };
    for (const auto& c : casos)
        for (int codigo : c.codigos)
            EXPECT_EQ(converterCStatSituacao(codigo), QLatin1String(c.letra)) << codigo;
}

TEST(ReplyReaders, TextHelpers)
{
    // The marks are passed without their closing bracket, yet the result is "100" and not ">100",
    // so the helper itself skips to the end of the opening tag.
    EXPECT_EQ(extrairTextoEntreMarcas(QStringLiteral("<cStat>100</cStat>"), QStringLiteral("<cStat"), QStringLiteral("</cStat")), "100");
    EXPECT_EQ(extrairTextoEntreMarcas(QStringLiteral("<a><nProt>1351</nProt></a>"), QStringLiteral("<nProt"), QStringLiteral("</nProt")), "1351");
    // A missing opening mark gives an empty string, the same as an element without text, so a
    // caller can't tell the two apart.
    EXPECT_TRUE(extrairTextoEntreMarcas(QStringLiteral("<xMotivo>x</xMotivo>"), QStringLiteral("<cStat"), QStringLiteral("</cStat")).isEmpty());
    // Minute 3 and second 5 have one digit so that the padding to 03 and 05 is checked.
    const QDateTime momento(QDate(2024, 5, 10), QTime(14, 3, 5));
    // The offset is appended as given and doesn't move the time: 14:03:05 stays 14:03:05 with
    // -03:00. An empty offset adds nothing.
    EXPECT_EQ(formatarDataHoraFuso(momento, QStringLiteral("-03:00")), "2024-05-10T14:03:05-03:00");
    EXPECT_EQ(formatarDataHoraFuso(momento, QString()), "2024-05-10T14:03:05");
}

// The two readers place the reason differently: lerRetornoStatus writes xMotivo to
// descricaoRetorno, while lerRetornoEnvio writes it to descricaoSituacao. Both put the code in
// situacao.
TEST(ReplyReaders, StatusAndSendReplies)
{
    const TRetornoManager status = lerRetornoStatus(QStringLiteral(
        "<retConsStatServ><tpAmb>2</tpAmb><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo></retConsStatServ>"));
    EXPECT_EQ(status.situacao, "107");
    EXPECT_EQ(status.descricaoRetorno, "Servico em Operacao");
    EXPECT_TRUE(status.descricaoSituacao.isEmpty());

    const TRetornoManager lote = lerRetornoEnvio(QStringLiteral(
        "<retEnviNFe><cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><infRec><nRec>351000000000001</nRec>"
        "<nRec>outro</nRec></infRec></retEnviNFe>"));
    EXPECT_EQ(lote.situacao, "103");
    EXPECT_EQ(lote.descricaoSituacao, "Lote recebido com sucesso");
    EXPECT_EQ(lote.recibo, "351000000000001") << "the first nRec";

    // A reply to a send may already carry the protocol instead of a receipt. The key's element is
    // named after the document type, chCTe or chMDFe, and both have to land in chaveAcesso.
    for (const char* prot : {"protCTe", "protMDFe"}) {
        // Turning one side into a std::string makes this compare the characters; two plain
        // pointers would be compared by address.
        const QString ch = prot == std::string("protCTe") ? QStringLiteral("chCTe") : QStringLiteral("chMDFe");
        // The two-argument arg() replaces both numbers in one pass, and each occurrence of %1 and
        // %2 is filled, so the opening and closing tags stay equal.
        const TRetornoManager r = lerRetornoEnvio(QStringLiteral(
            "<retX><cStat>100</cStat><xMotivo>Autorizado</xMotivo><%1><infProt><%2>K1</%2><dhRecbto>2024-05-10T14:23:45-03:00</dhRecbto>"
            "<nProt>P1</nProt><cStat>100</cStat></infProt></%1></retX>").arg(QLatin1String(prot), ch));
        EXPECT_EQ(r.chaveAcesso, "K1") << prot;
        EXPECT_EQ(r.protocolo, "P1");
        EXPECT_EQ(r.dataAutorizacao, "10/05/2024 14:23:45");
        EXPECT_EQ(r.situacao, "100");
    }
    EXPECT_THROW(lerRetornoStatus(QStringLiteral("<a>")), kavro::xml::XmlError);
    EXPECT_THROW(lerRetornoEnvio(QStringLiteral("<a>")), kavro::xml::XmlError);
}

// Builds a receipt reply whose protocols can be told apart: number 2 has key K2, protocol P2 and a
// time ending in 42. Keep quantos below 10, because the number is appended to the tens digit of
// the seconds and 10 would give 14:23:410.
QString reciboComProtocolos(int quantos)
{
    // The batch's own status is 104 while each protocol says 100, so a reader that mixes up the
    // two levels is noticed.
    QString s = QStringLiteral("<retConsReciNFe><nRec>351</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                               "<dhRecbto>2024-05-10T14:23:45-03:00</dhRecbto>");
    for (int i = 1; i <= quantos; ++i)
        s += QStringLiteral("<protNFe><infProt><chNFe>K%1</chNFe><dhRecbto>2024-05-10T14:23:4%1-03:00</dhRecbto><nProt>P%1</nProt>"
                            "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                 .arg(i);
    return s + QStringLiteral("</retConsReciNFe>");
}

// The list has one entry per NF-e sent or per protocol received, whichever is more: 2 protocols
// for a batch of 3 give 3 entries, 4 for a batch of 3 give 4. Entries follow the order of the
// protocols in the reply.
TEST(ReplyReaders, ReceiptEntriesPerNFeOfTheBatch)
{
    const struct {
        const char* caso;
        int protocolos, lote;
        std::size_t entradas;
    } casos[] = {
        {"two protocols for three NF-e: the third stays empty", 2, 3, 3},
        {"four protocols for three NF-e: the fourth is kept", 4, 3, 4},
        {"three for three", 3, 3, 3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString xml = reciboComProtocolos(c.protocolos);
        const TRetornoRecibo r = lerRetornoRecibo(xml, c.lote);
        EXPECT_EQ(r.nRec, "351");
        EXPECT_EQ(r.cStat, "104");
        EXPECT_EQ(r.xMotivo, "Lote processado");
        EXPECT_EQ(r.dhRecbto, "10/05/2024 14:23:45");
        // The reply built above has no cUF, and the field stays empty instead of being derived
        // from something else.
        EXPECT_TRUE(r.cUF.isEmpty());
        // The size has to be right before the loop indexes the list, so a wrong one ends the test
        // here.
        ASSERT_EQ(r.protNFe.size(), c.entradas);
        for (int i = 0; i < int(c.entradas); ++i) {
            const TRetornoManager& e = r.protNFe[std::size_t(i)];
            // With 2 protocols for 3 NF-e, index 2 is the padding entry. Its XML is empty too,
            // which sets it apart from an entry that was read.
            if (i >= c.protocolos) {
                EXPECT_TRUE(e.chaveAcesso.isEmpty());
                EXPECT_TRUE(e.XML.isEmpty());
                continue;
            }
            EXPECT_EQ(e.chaveAcesso, QStringLiteral("K%1").arg(i + 1));
            EXPECT_EQ(e.protocolo, QStringLiteral("P%1").arg(i + 1));
            EXPECT_EQ(e.situacao, "100");
            EXPECT_EQ(e.descricaoSituacao, "Autorizado o uso da NF-e");
            EXPECT_EQ(e.dataAutorizacao, QStringLiteral("10/05/2024 14:23:4%1").arg(i + 1));
            // Each entry that was read keeps the whole batch reply, not only its own protNFe.
            EXPECT_EQ(e.XML.join(QLatin1Char('\n')), xml);
        }
    }
    EXPECT_THROW(lerRetornoRecibo(QStringLiteral("<retConsReciNFe>"), 1), kavro::xml::XmlError);
}

// The event's own status counts, not the batch's: the first row has 128 outside and 135 inside,
// and 135 is expected. The event's nProt goes to protocoloCancelamento for any event, even the
// MDF-e closing with tpEvento 110112, which lerRetornoSefaz stores in protocoloEncerramento.
TEST(ReplyReaders, EventReplies)
{
    // The root decides where the status goes. With retEnvEvento as the root it fills situacao and
    // descricaoSituacao; inside nfeResultMsg the same event fills codigoRetorno and leaves those
    // two empty. For NF-e events descricaoRetorno is xMotivo, followed by ". " and xEvento when
    // there is one; the CT-e and MDF-e rows leave it empty.
    const struct {
        const char* caso;
        const char* xml;
        QString chave, situacao, codigo, protocolo, data, descricaoSituacao, descricaoRetorno;
    } casos[] = {
        {"NF-e cancellation: xEvento appended", R"(<retEnvEvento><cStat>128</cStat><retEvento><infEvento><cStat>135</cStat>
            <xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>K1</chNFe><xEvento>Cancelamento registrado</xEvento>
            <dhRegEvento>2024-05-10T14:23:45-03:00</dhRegEvento><nProt>PC</nProt></infEvento></retEvento></retEnvEvento>)",
         "K1", "135", "", "PC", "10/05/2024 14:23:45", "Evento registrado e vinculado a NF-e",
         "Evento registrado e vinculado a NF-e. Cancelamento registrado"},
        {"without xEvento the reason serves", R"(<retEnvEvento><retEvento><infEvento><cStat>573</cStat>
            <xMotivo>Rejeicao: Duplicidade de evento</xMotivo><chNFe>K2</chNFe></infEvento></retEvento></retEnvEvento>)",
         "K2", "573", "", "", "", "Rejeicao: Duplicidade de evento", "Rejeicao: Duplicidade de evento"},
        {"CT-e cancellation", R"(<retEventoCTe><infEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chCTe>K3</chCTe>
            <dhRegEvento>2024-05-10T14:23:45-03:00</dhRegEvento><nProt>PCT</nProt></infEvento></retEventoCTe>)",
         "K3", "135", "", "PCT", "10/05/2024 14:23:45", "Evento registrado", ""},
        {"MDF-e closing", R"(<retEventoMDFe><infEvento><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chMDFe>K4</chMDFe>
            <tpEvento>110112</tpEvento><nProt>PE</nProt></infEvento></retEventoMDFe>)",
         "K4", "135", "", "PE", "", "Evento registrado", ""},
        {"batch inside the web service's result", R"(<nfeResultMsg><retEnvEvento><retEvento><infEvento><cStat>135</cStat>
            <xMotivo>Evento registrado</xMotivo><chNFe>K5</chNFe><xEvento>Cancelamento</xEvento><nProt>P5</nProt></infEvento></retEvento>
            </retEnvEvento></nfeResultMsg>)",
         "K5", "", "135", "P5", "", "", "Evento registrado. Cancelamento"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const TRetornoManager r = lerRetornoEvento(QString::fromUtf8(c.xml));
        EXPECT_EQ(r.chaveAcesso, c.chave);
        EXPECT_EQ(r.situacao, c.situacao);
        EXPECT_EQ(r.codigoRetorno, c.codigo);
        EXPECT_EQ(r.protocoloCancelamento, c.protocolo);
        // Replies without dhRegEvento expect an empty date here, not the bare separators that
        // formatarDataHoraSefaz gives for empty text.
        EXPECT_EQ(r.dataCancelamento, c.data);
        EXPECT_EQ(r.descricaoSituacao, c.descricaoSituacao);
        EXPECT_EQ(r.descricaoRetorno, c.descricaoRetorno);
        // The authorisation protocol stays empty, so storing an event's result must not overwrite
        // a protocol already held for the document.
        EXPECT_TRUE(r.protocolo.isEmpty());
    }
    EXPECT_THROW(lerRetornoEvento(QStringLiteral("<retEnvEvento><retEvento>")), kavro::xml::XmlError);
}

// Both events have the same structure, and tpEvento tells them apart: 110112 fills the closing
// fields, 110111 the cancellation fields, and 110114 neither.
TEST(ReplyReaders, MDFeConsultClosedAgainstCancelled)
{
    // %1 is the status of the consult and %2 the event type. The document's protocol PA and the
    // event's PEV differ, so a swap between them shows.
    const QString base = QStringLiteral(
        "<retConsSitMDFe><cStat>%1</cStat><protMDFe><infProt><chMDFe>K</chMDFe><nProt>PA</nProt></infProt></protMDFe>"
        "<procEventoMDFe><retEventoMDFe><infEvento><tpEvento>%2</tpEvento><chMDFe>K</chMDFe><nProt>PEV</nProt>"
        "<dhRegEvento>2024-06-01T01:02:03-04:00</dhRegEvento></infEvento></retEventoMDFe></procEventoMDFe></retConsSitMDFe>");
    const TRetornoManager encerrado = lerRetornoSefaz(base.arg(QStringLiteral("132"), QStringLiteral("110112")));
    EXPECT_EQ(encerrado.protocoloEncerramento, "PEV");
    EXPECT_EQ(encerrado.dataEncerramento, "01/06/2024 01:02:03");
    EXPECT_TRUE(encerrado.protocoloCancelamento.isEmpty());
    // The closing event doesn't replace the authorisation protocol, which still comes from
    // protMDFe.
    EXPECT_EQ(encerrado.protocolo, "PA");
    const TRetornoManager cancelado = lerRetornoSefaz(base.arg(QStringLiteral("101"), QStringLiteral("110111")));
    EXPECT_EQ(cancelado.protocoloCancelamento, "PEV");
    EXPECT_EQ(cancelado.dataCancelamento, "01/06/2024 01:02:03");
    EXPECT_TRUE(cancelado.protocoloEncerramento.isEmpty());
    EXPECT_EQ(converterCStatSituacao(encerrado.situacao.toInt()), "E");
    const TRetornoManager outro = lerRetornoSefaz(base.arg(QStringLiteral("100"), QStringLiteral("110114")));
    EXPECT_TRUE(outro.protocoloCancelamento.isEmpty() && outro.protocoloEncerramento.isEmpty()) << "other events are skipped";
}

// The reply element of a public sample, out of its SOAP envelope, as a component returns it.
QString respostaDoComponente(const QString& caminho, const char* elemento)
{
    QFile f(caminho);
    // Here and when the element isn't found the result is a null string, on which the readers
    // raise XmlError, so a sample that can't be used fails the test instead of passing with empty
    // fields.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    pugi::xml_document d;
    kavro::xml::parse(d, f.readAll());
    const pugi::xml_node raiz = d.document_element();
    // The root is compared first, by its name without prefix, so a sample that has no envelope
    // works as well as one that has it.
    const pugi::xml_node no = kavro::xml::localName(raiz) == QLatin1String(elemento) ? raiz : kavro::xml::descendant(raiz, elemento);
    return no ? kavro::xml::outerXml(no) : QString();
}

TEST(ReplyReadersWithPublicSamples, EveryReplyKindThroughItsReader)
{
    const QString pasta = kavro::test::fixturePath(QStringLiteral("oca-l10n-brazil/l10n_br_nfe/tests/mocks/"));
    KAVRO_REQUIRE_FIXTURE(QDir(pasta).exists(), "oca-l10n-brazil/l10n_br_nfe/tests/mocks");
    const QString lote = respostaDoComponente(pasta + QStringLiteral("retEnviNFe/lote_recebido.xml"), "retEnviNFe");
    const TRetornoManager envio = lerRetornoEnvio(lote);
    EXPECT_EQ(envio.situacao, "103");
    EXPECT_EQ(envio.recibo, "423002202113232");

    // The second argument is the batch size. With 1 the padding adds nothing to a reply that has
    // one protocol, so the size checked below is that of the reply itself.
    const TRetornoRecibo autorizada = lerRetornoRecibo(respostaDoComponente(pasta + QStringLiteral("retConsReciNFe/autorizada.xml"), "retConsReciNFe"), 1);
    EXPECT_EQ(autorizada.cStat, "104");
    ASSERT_EQ(autorizada.protNFe.size(), 1u);
    EXPECT_EQ(autorizada.protNFe[0].situacao, "100");
    EXPECT_FALSE(autorizada.protNFe[0].protocolo.isEmpty());
    EXPECT_EQ(autorizada.protNFe[0].chaveAcesso.size(), 44);
    const TRetornoRecibo denegada = lerRetornoRecibo(respostaDoComponente(pasta + QStringLiteral("retConsReciNFe/uso_denegado.xml"), "retConsReciNFe"), 1);
    // This is the status of the protocol inside the batch; the batch has a cStat of its own, kept
    // in the receipt's cStat.
    EXPECT_EQ(denegada.protNFe.at(0).situacao, "303");
    EXPECT_EQ(converterCStatSituacao(denegada.protNFe.at(0).situacao.toInt()), "D") << "only 110 is G in the table";

    // A denied use consulted by key arrives with a code that maps to G, whereas the receipt above
    // gives 303 and so D. Code that acts on the letter has to expect either one for a denial.
    const TRetornoManager denegadaConsulta = lerRetornoSefaz(respostaDoComponente(pasta + QStringLiteral("retConsSitNFe/uso_denegado.xml"), "retConsSitNFe"));
    EXPECT_EQ(converterCStatSituacao(denegadaConsulta.situacao.toInt()), "G");

    const TRetornoManager status = lerRetornoStatus(respostaDoComponente(pasta + QStringLiteral("retConsStatServ/em_operacao.xml"), "retConsStatServ"));
    EXPECT_EQ(status.situacao, "107");
    EXPECT_FALSE(status.descricaoRetorno.isEmpty());

    // retEnvEvento is taken out as the root, so the status is in situacao. Left inside the
    // service's result element, it would be in codigoRetorno, as the batch row of EventReplies
    // shows.
    const TRetornoManager evento = lerRetornoEvento(respostaDoComponente(pasta + QStringLiteral("retEnvEvento/nfe_cancelamento.xml"), "retEnvEvento"));
    EXPECT_EQ(evento.situacao, "135");
    EXPECT_EQ(evento.chaveAcesso, "35200159594315000157550010000000022062777169");
    EXPECT_FALSE(evento.protocoloCancelamento.isEmpty());
    EXPECT_FALSE(evento.descricaoRetorno.isEmpty());

    const TRetornoManager inutilizacao = lerRetornoInutilizacao(respostaDoComponente(pasta + QStringLiteral("retInutNFe/nfe_inutilizacao.xml"), "retInutNFe"));
    EXPECT_EQ(inutilizacao.codigoRetorno, "102");
    EXPECT_EQ(inutilizacao.dataAutorizacao, "15/06/2023 21:50:40");
    EXPECT_TRUE(inutilizacao.protocolo.isEmpty()) << "the sample carries no nProt";
}

TEST(ReplyReadersWithPublicSamples, CancelledCTeConsult)
{
    const QString arquivo = kavro::test::fixturePath(QStringLiteral("sped-da/examples/cte/fixtures/cte_hom_prot_canc.xml"));
    KAVRO_REQUIRE_FIXTURE(QFile::exists(arquivo), "sped-da/examples/cte/fixtures/cte_hom_prot_canc.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file goes to the reader whole, without taking an element out first, so the root is
    // whatever the sample has.
    const QString texto = QString::fromUtf8(f.readAll());
    const TRetornoManager r = lerRetornoSefaz(texto);
    EXPECT_EQ(r.chaveAcesso, "41160379569018000169570010000010031820538334");
    EXPECT_EQ(r.protocolo, "141160000021633");
    EXPECT_TRUE(r.protocoloCancelamento.isEmpty()) << "procCancCTe is not one of the consult's groups";
    // its cancellation event, as the component answers the event
    const TRetornoManager evento = lerRetornoEvento(respostaDoComponente(arquivo, "retEventoCTe"));
    EXPECT_EQ(evento.situacao, "135");
    EXPECT_EQ(evento.chaveAcesso, "41160379569018000169570010000010031820538334");
    // The event's protocol differs from the authorisation protocol read above, which shows that
    // the number comes from the event and not from the document's protocol.
    EXPECT_EQ(evento.protocoloCancelamento, "141160000021702");
    // The event's 135 gives C, so the cancellation is recognised from the event reply although the
    // consult reader finds none in the same file.
    EXPECT_EQ(converterCStatSituacao(evento.situacao.toInt()), "C");
}

} // namespace
