// The supplier's document: paths of local names, decimals with the point whatever the locale, the
// dates rebuilt, a text kept as received, and the refusals of a document that cannot become an
// invoice, over documents of our own and public samples.
#include "DocumentosTeste.h"
#include "Fixtures.h"
#include "platform/core/Exceptions.h"
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/ValoresDocumento.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Runs the read and then the check, and gives back the message of the Error that stopped either
// one. An accepted document gives a null QString, which Qt compares equal to an empty one, so a
// row expecting no refusal writes QString(). The message does not tell which of the two steps
// refused.
QString recusa(const QString& texto, const QString& especie, const QString& chaveEsperada = {})
{
    try {
        verificaDocumento(leDocumento(texto, especie), chaveEsperada);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// Writes *achou in both outcomes, so the pointer must be valid. When the file cannot be opened the
// text comes back empty, and the caller has to look at the flag before using it.
QString amostra(const QString& relativo, bool* achou)
{
    QFile f(fixturePath(relativo));
    *achou = f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

TEST(DocumentoXml, PathsOfLocalNamesAndAbsentElements)
{
    // The root is neither "nfeProc" nor in the fiscal namespace, yet the read as "NFE" must
    // succeed: leDocumento leaves the root and the namespace for verificaDocumento to judge.
    // Prefixed and bare elements are mixed so that the paths below are matched by local name
    // alone.
    const QString texto = QStringLiteral("<a:raiz xmlns:a=\"urn:x\"><a:ide><a:nNF>7</a:nNF></a:ide><b>texto</b><b>segundo</b></a:raiz>");
    const DocumentoXml d = leDocumento(texto, QStringLiteral("NFE"));
    // The path starts below the node given, so "raiz" is not part of it, and "ide/nNF" finds a:ide
    // and then a:nNF.
    EXPECT_EQ(textoEm(d.raiz, "ide/nNF"), QStringLiteral("7"));
    // An absent element reads as empty text, not as an error. The comparison holds for a null and
    // for an empty QString, so a caller cannot rely on telling the two apart from this.
    EXPECT_EQ(textoEm(d.raiz, "ide/serie"), QString());
    // Not even the first step of this path exists; the walk has to survive a missing node in the
    // middle, not only at the end.
    EXPECT_EQ(textoEm(d.raiz, "nada/mais/fundo"), QString());
    // Repeated siblings are all returned, which is what a document with several items needs.
    EXPECT_EQ(filhos(d.raiz, "b").size(), 2u);
    // Reading never adds what it asked for.
    EXPECT_EQ(xml::outerXml(d.raiz), texto);
}

TEST(DocumentoXml, DecimalsAndDates)
{
    // Under this locale the comma is the decimal separator. A conversion that followed the default
    // locale would take "2,5" as 2.5 and would not read "2257.92" as 2257.92, so the expectations
    // below fail if decimalXml ever starts to depend on it.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    bool ok = false;
    EXPECT_DOUBLE_EQ(decimalXml(QStringLiteral("2257.92"), &ok), 2257.92);
    EXPECT_TRUE(ok);
    // A refused text gives 0.0 with ok false. The value alone looks like a genuine zero, so
    // callers have to read the flag; the empty text further down behaves the same way.
    EXPECT_DOUBLE_EQ(decimalXml(QStringLiteral("2,5"), &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(decimalXml(QString(), &ok), 0.0);
    EXPECT_FALSE(ok);
    // The time and its offset are dropped without converting the zone: the day written in the
    // document is the day kept.
    EXPECT_EQ(dataXml(QStringLiteral("2024-03-05T10:00:00-03:00")), QStringLiteral("05/03/2024"));
    EXPECT_EQ(dataXml(QStringLiteral("2024-12-31")), QStringLiteral("31/12/2024"));
    // An empty date still gets its two separators. dataXml reports no failure here; the result has
    // to go through dataDeTexto, which turns "//" into an invalid QDate.
    EXPECT_EQ(dataXml(QString()), QStringLiteral("//"));
    // Day first: 05/03 is the 5th of March, not the 3rd of May.
    EXPECT_EQ(dataDeTexto(QStringLiteral("05/03/2024")), QDate(2024, 3, 5));
    EXPECT_FALSE(dataDeTexto(QStringLiteral("//")).isValid());
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // later. The EXPECT macros go on after a failure and this line is still reached; an ASSERT
    // above it would return early and leave the Brazilian locale in force.
    QLocale::setDefault(QLocale::c());
}

TEST(DocumentoXml, AnAuthorisedDocumentPasses)
{
    EXPECT_EQ(recusa(nfeTeste(), QStringLiteral("NFE"), kChaveNFeTeste), QString());
    EXPECT_EQ(recusa(cteTeste(), QStringLiteral("CTE"), kChaveCTeTeste), QString());
    // Status 150 counts as an authorisation too, so the check cannot be narrowed to 100. The call
    // leaves out the expected key, and the document is then accepted whatever its key.
    PartesCTe tardio;
    tardio.cStat = QStringLiteral("150");
    EXPECT_EQ(recusa(cteTeste(tardio), QStringLiteral("CTE")), QString());
    // The sample from disk comes last, so the documents built in code have already been checked
    // when the file turns out to be absent.
    bool achou = false;
    const QString cte = amostra(QStringLiteral("sped-da/examples/cte/fixtures/cte_hom_com_prot.xml"), &achou);
    KAVRO_REQUIRE_FIXTURE(achou, "cte_hom_com_prot.xml");
    EXPECT_EQ(recusa(cte, QStringLiteral("CTE")), QString());
}

TEST(DocumentoXml, RefusalsOfDocumentsOfOurOwn)
{
    // Shared beginning of the two refusals for a missing protocol; the rows append the key, since
    // the whole message is compared.
    const QString naoAutorizado = QStringLiteral("Documento não autorizado na SEFAZ: o XML não traz um protocolo de autorização válido. Chave de Acesso: ");
    PartesNFe semProtocolo;
    semProtocolo.protocolo.clear();
    PartesNFe outroProtocolo;
    // The status is 100, so a check of the status alone would let this through. Only comparing
    // chNFe with the document's own key shows that the protocol belongs to another invoice.
    outroProtocolo.protocolo = QStringLiteral("<protNFe><infProt><chNFe>35240311222333000181550010000009991000009991</chNFe><cStat>100</cStat></infProt></protNFe>");
    PartesNFe cancelada;
    // The authorisation protocol stays in the document, so the event has to override it: a
    // cancelled invoice still carries a valid authorisation.
    cancelada.extra = QStringLiteral("<procEventoNFe><evento><infEvento><tpEvento>110111</tpEvento></infEvento></evento>"
                                     "<retEvento><infEvento><cStat>135</cStat><tpEvento>110111</tpEvento></infEvento></retEvento></procEventoNFe>");
    // Same status 135 as the cancellation, with type 110110 in place of 110111. The type must
    // decide, because the status only tells that the event was registered.
    PartesNFe cartaCorrecao;
    cartaCorrecao.extra = QStringLiteral("<retEvento><infEvento><cStat>135</cStat><tpEvento>110110</tpEvento></infEvento></retEvento>");
    PartesNFe digito;
    // The length is right and only the last digit is wrong. By the modulo 11 rule, with weights 2
    // to 9 from the right, the first 43 digits add up to 336; 336 mod 11 is 6 and 11 - 6 gives 5,
    // where the key ends in 6.
    digito.chave = QStringLiteral("35240311222333000181550010000001231000001236");
    PartesNFe curta;
    // 25 digits, so the length is refused with its own message before the check digit can matter.
    curta.chave = QStringLiteral("3524031122233300018155001");
    PartesNFe semEmitente;
    semEmitente.emitente.clear();
    PartesNFe semTotal;
    semTotal.vNF.clear();
    PartesCTe denegado;
    // Only the number changes. The protocol's text still says "Autorizado o uso do CT-e", and the
    // expected message quotes it, which proves that the decision goes by cStat and not by the
    // wording.
    denegado.cStat = QStringLiteral("110");
    QString semDet = nfeTeste();
    // The space after "<det" keeps the pattern to the element with attributes. The match is
    // greedy, from the first item to the last closing tag, but the dot stops at a line break, so
    // the items must sit on one line of the fixture.
    semDet.remove(QRegularExpression(QStringLiteral("<det .*</det>")));
    QString semNumero = cteTeste();
    // Depends on the fixture writing exactly this number. If it changed, nothing would be removed,
    // the document would be accepted and the row "no number" would fail with an empty message.
    semNumero.replace(QStringLiteral("<nCT>45</nCT>"), QString());
    const QString nfe = nfeTeste();
    const qsizetype inicioNFe = nfe.indexOf(QStringLiteral("<NFe>"));
    // The namespace is written again because the NFe inherited it from the nfeProc that is cut
    // away. The slice skips the 5 characters of "<NFe>" and keeps the 6 of "</NFe>": with the tags
    // at 100 and 900 it takes 900 + 6 - 100 - 5 = 801 characters from 105, ending at 906, just
    // past the closing tag.
    const QString nfeSemProc = QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">")
                               + nfe.mid(inicioNFe + 5, nfe.indexOf(QStringLiteral("</NFe>")) + 6 - inicioNFe - 5);

    // Messages are compared whole, so a change of wording breaks a row. The key closes the message
    // once it could be read; the rows with a wrong root or without infNFe have none to show. An
    // empty chaveEsperada asks for no comparison with a chosen document.
    const struct {
        const char* caso;
        QString texto;
        const char* especie;
        QString chaveEsperada;
        QString mensagem;
    } casos[] = {
        {"no protocol", nfeTeste(semProtocolo), "NFE", {}, naoAutorizado + kChaveNFeTeste},
        {"a bare NFe root", nfeSemProc, "NFE", {}, naoAutorizado + kChaveNFeTeste},
        {"another root", QStringLiteral("<retConsSitNFe><cStat>100</cStat></retConsSitNFe>"), "NFE", {},
         QStringLiteral("O XML informado não é uma NF-e autorizada: o elemento raiz é \"retConsSitNFe\", e não \"nfeProc\".")},
        {"an NF-e as a CT-e", nfe, "CTE", {}, QStringLiteral("O XML informado não é um CT-e autorizado: o elemento raiz é \"nfeProc\", e não \"cteProc\".")},
        {"status 110", cteTeste(denegado), "CTE", {},
         QStringLiteral("Documento não autorizado na SEFAZ: o protocolo traz a situação 110 (Autorizado o uso do CT-e), e não uma autorização de uso. Chave de Acesso: ") + kChaveCTeTeste},
        {"a protocol of another key", nfeTeste(outroProtocolo), "NFE", {},
         QStringLiteral("Documento não autorizado na SEFAZ: o protocolo de autorização é de outra chave (35240311222333000181550010000009991000009991). Chave de Acesso: ") + kChaveNFeTeste},
        {"a cancellation event", nfeTeste(cancelada), "NFE", {},
         QStringLiteral("Documento cancelado na SEFAZ: o XML traz o evento de cancelamento. Chave de Acesso: ") + kChaveNFeTeste},
        {"a wrong check digit", nfeTeste(digito), "NFE", {},
         QStringLiteral("Chave de acesso do XML inválida: Chave de Acesso Inválida! Chave de Acesso: 35240311222333000181550010000001231000001236")},
        {"a short key", nfeTeste(curta), "NFE", {},
         QStringLiteral("Chave de acesso do XML inválida: Chave de Acesso deve possuir 44 dígitos Chave de Acesso: 3524031122233300018155001")},
        {"another caller's key", nfe, "NFE", QStringLiteral("35240311222333000181550010000009991000009991"),
         QStringLiteral("O XML é de outro documento: a chave de acesso do XML (%1) não é a do documento escolhido (35240311222333000181550010000009991000009991).").arg(kChaveNFeTeste)},
        {"no emitter", nfeTeste(semEmitente), "NFE", {},
         QStringLiteral("XML incompleto: falta o elemento \"emit/CNPJ\" ou \"emit/CPF\". Chave de Acesso: ") + kChaveNFeTeste},
        {"no total", nfeTeste(semTotal), "NFE", {}, QStringLiteral("XML incompleto: falta o elemento \"total/ICMSTot/vNF\". Chave de Acesso: ") + kChaveNFeTeste},
        {"no item", semDet, "NFE", {}, QStringLiteral("XML incompleto: falta o elemento \"det\". Chave de Acesso: ") + kChaveNFeTeste},
        {"no number", semNumero, "CTE", {}, QStringLiteral("XML incompleto: falta o elemento \"ide/nCT\". Chave de Acesso: ") + kChaveCTeTeste},
        {"no infNFe", QStringLiteral("<nfeProc><NFe/><protNFe/></nfeProc>"), "NFE", {}, QStringLiteral("XML incompleto: falta o elemento \"NFe/infNFe\".")},
    };
    // EXPECT lets the remaining rows run after a failure, and the name in caso tells which one
    // failed.
    for (const auto& c : casos)
        EXPECT_EQ(recusa(c.texto, QString::fromLatin1(c.especie), c.chaveEsperada), c.mensagem) << c.caso;
    // A correction letter is no cancellation.
    EXPECT_EQ(recusa(nfeTeste(cartaCorrecao), QStringLiteral("NFE")), QString());
}

// The document's elements are those of the NF-e's (or CT-e's) namespace, with any prefix; the
// signature keeps its own. A document read alike by its local names in another namespace, or in
// none, is refused naming the first element out of it.
TEST(DocumentoXml, TheDocumentIsInTheNamespaceOfItsLayout)
{
    const QString nfe = nfeTeste();
    const QString espacoNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
    const QString outro = QStringLiteral("http://example.invalid/not-nfe");
    // Every element with the prefix "nfe", the namespace declared for it.
    QString prefixado = nfe;
    // The letter required after "<" or "</" leaves an XML declaration or a comment untouched. For
    // instance "<det" becomes "<nfe:det" and "</det>" becomes "</nfe:det>".
    prefixado.replace(QRegularExpression(QStringLiteral("<(/?)([A-Za-z])")), QStringLiteral("<\\1nfe:\\2"));
    // Without this the prefix would be undeclared, and the document would be refused for lacking a
    // namespace instead of accepted.
    prefixado.replace(QStringLiteral("xmlns="), QStringLiteral("xmlns:nfe="));
    // Ends with "</NFe>" because it replaces that closing tag, which places the signature as the
    // last child of the NFe.
    const QString assinatura = QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#NFe%1\"/>"
                                              "</SignedInfo></Signature></NFe>").arg(kChaveNFeTeste);
    // Builds the expected refusal. The element is given as written, prefix included ("o:vNF"),
    // while onde says where it was found; the kind chooses the article, the document's name and
    // the namespace that was required.
    const auto recusaEspaco = [](const char* elemento, const QString& onde, const char* especie = "NFE") {
        const bool cte = QLatin1String(especie) == QLatin1String("CTE");
        return QStringLiteral("O XML informado não é %1: o elemento \"%2\" está %3, e não no espaço de nomes %4 (\"%5\").")
            .arg(cte ? QStringLiteral("um CT-e autorizado") : QStringLiteral("uma NF-e autorizada"), QLatin1String(elemento), onde,
                 cte ? QStringLiteral("do CT-e") : QStringLiteral("da NF-e"),
                 cte ? QStringLiteral("http://www.portalfiscal.inf.br/cte") : QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    };
    const QString noOutro = QStringLiteral("no espaço de nomes \"%1\"").arg(outro);
    // Each altered text starts from a copy, since replace and remove work in place. A default
    // xmlns passes down to the children, so in the row of the item the whole det leaves the
    // namespace and the message names det, the first one met. An xmlns="" and an undeclared prefix
    // both count as having no namespace.
    const struct {
        const char* caso;
        QString texto;
        const char* especie;
        QString mensagem;
    } casos[] = {
        {"every element in another namespace", QString(nfe).replace(espacoNFe, outro), "NFE", recusaEspaco("nfeProc", noOutro)},
        {"no namespace", QString(nfe).remove(QStringLiteral(" xmlns=\"") + espacoNFe + QLatin1Char('"')), "NFE",
         recusaEspaco("nfeProc", QStringLiteral("sem espaço de nomes"))},
        {"the NFe in another", QString(nfe).replace(QStringLiteral("<NFe>"), QStringLiteral("<NFe xmlns=\"%1\">").arg(outro)), "NFE",
         recusaEspaco("NFe", noOutro)},
        {"an item in another", QString(nfe).replace(QStringLiteral("<det nItem"), QStringLiteral("<det xmlns=\"%1\" nItem").arg(outro)), "NFE",
         recusaEspaco("det", noOutro)},
        {"an item in none", QString(nfe).replace(QStringLiteral("<det nItem"), QStringLiteral("<det xmlns=\"\" nItem")), "NFE",
         recusaEspaco("det", QStringLiteral("sem espaço de nomes"))},
        {"a prefix of another", QString(nfe).replace(QStringLiteral("<vNF>"), QStringLiteral("<o:vNF xmlns:o=\"%1\">").arg(outro))
                                    .replace(QStringLiteral("</vNF>"), QStringLiteral("</o:vNF>")),
         "NFE", recusaEspaco("o:vNF", noOutro)},
        {"an undeclared prefix", QString(nfe).replace(QStringLiteral("<vNF>"), QStringLiteral("<o:vNF>")).replace(QStringLiteral("</vNF>"), QStringLiteral("</o:vNF>")),
         "NFE", recusaEspaco("o:vNF", QStringLiteral("sem espaço de nomes"))},
        {"the protocol in another", QString(nfe).replace(QStringLiteral("<protNFe "), QStringLiteral("<protNFe xmlns=\"%1\" ").arg(outro)), "NFE",
         recusaEspaco("protNFe", noOutro)},
        {"a CT-e in the NF-e's", QString(cteTeste()).replace(QStringLiteral("portalfiscal.inf.br/cte"), QStringLiteral("portalfiscal.inf.br/nfe")), "CTE",
         recusaEspaco("cteProc", QStringLiteral("no espaço de nomes \"%1\"").arg(espacoNFe), "CTE")},
        {"the NF-e's namespace by a prefix", prefixado, "NFE", QString()},
        {"a signature in its own", QString(nfe).replace(QStringLiteral("</NFe>"), assinatura), "NFE", QString()},
        {"a CT-e in its own", cteTeste(), "CTE", QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(recusa(c.texto, QString::fromLatin1(c.especie), QString()), c.mensagem) << c.caso;
}

TEST(DocumentoXml, ATruncatedTextFailsWithTheParsersPosition)
{
    // The cut leaves elements open, so the failure has to come from the parser, before
    // verificaDocumento has anything to judge.
    const QString texto = nfeTeste().left(700);
    try {
        leDocumento(texto, QStringLiteral("NFE"));
        // Reached only if the read did not throw; FAIL records it and leaves the test.
        FAIL() << "a truncated document parsed";
    } catch (const xml::XmlError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("XML inválido: "))) << e.message().toStdString();
        // Only the presence of a position is checked, not its number, which would move with the
        // fixture's text.
        EXPECT_TRUE(e.message().contains(QStringLiteral("(posição "))) << e.message().toStdString();
    }
}

// XML forbids the null character; pugixml would decode a reference to it into a NUL ending the value.
TEST(DocumentoXml, AReferenceToTheNullCharacterIsRefusedAndOtherReferencesRead)
{
    const QString nfe = nfeTeste();
    // Without this tag the replacements below would change nothing, and the parser would be blamed
    // for reading a reference that was never there.
    ASSERT_TRUE(nfe.contains(QStringLiteral("<vNF>")));
    // Decimal and hexadecimal, with and without leading zeros: the refusal must go by the value of
    // the reference, not by one spelling of it.
    for (const char* referencia : {"&#0;", "&#x0;", "&#x00;", "&#000;"}) {
        QString texto = nfe;
        // Placed before the digits, a decoded NUL would leave vNF looking empty although the total
        // is written in the document.
        texto.replace(QStringLiteral("<vNF>"), QStringLiteral("<vNF>") + QString::fromLatin1(referencia));
        try {
            leDocumento(texto, QStringLiteral("NFE"));
            // ADD_FAILURE does not return, so the other spellings are still tried.
            ADD_FAILURE() << referencia << " read";
        } catch (const xml::XmlError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("XML inválido: referência ao caractere nulo (posição ")))
                << referencia << ": " << e.message().toStdString();
        }
    }
    QString texto = nfe;
    // These stand for "A", "B" and "&". They keep the refusal of the null reference from spreading
    // to references in general; only the absence of an exception is checked, not the resulting
    // name.
    texto.replace(QStringLiteral("<xNome>"), QStringLiteral("<xNome>&#65;&#x42;&amp;"));
    EXPECT_NO_THROW(leDocumento(texto, QStringLiteral("NFE")));
}

TEST(DocumentoXml, RefusalsOfThePublicSamples)
{
    // inicio is compared as a beginning, because the tail can come from the sample itself: after
    // "situação 101 (" follows the text of its protocol.
    const struct {
        const char* amostra;
        const char* especie;
        const char* inicio;
    } casos[] = {
        {"nfelib/nfelib/nfe/samples/v4_0/leiauteNFe/NFe35200159594315000157550010000000012062777161.xml", "NFE",
         "Documento não autorizado na SEFAZ: o XML não traz um protocolo de autorização válido. Chave de Acesso: 35200159594315000157550010000000012062777161"},
        {"sped-da/examples/cte/fixtures/24210231626841000132570010000007811746401259.xml", "CTE",
         "Documento não autorizado na SEFAZ: o protocolo traz a situação 101 ("},
        {"sped-da/examples/cte/fixtures/cte_hom_sem_prot.xml", "CTE",
         "Documento não autorizado na SEFAZ: o XML não traz um protocolo de autorização válido. Chave de Acesso: 41191022545265000108570260000000091993403666"},
        {"sped-da/examples/nfe/fixtures/cancelada_55_new.xml", "NFE",
         "Documento cancelado na SEFAZ: o XML traz o evento de cancelamento. Chave de Acesso: 35210258716523000119550000000573661346317847"},
    };
    for (const auto& c : casos) {
        bool achou = false;
        const QString texto = amostra(QString::fromLatin1(c.amostra), &achou);
        // Must precede the use of the text, which is empty when the sample was not found and would
        // be judged as a bad document.
        KAVRO_REQUIRE_FIXTURE(achou, c.amostra);
        const QString mensagem = recusa(texto, QString::fromLatin1(c.especie));
        // The expected texts carry accents and are decoded as UTF-8; the paths and kinds are plain
        // ASCII, for which Latin-1 is enough.
        EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8(c.inicio))) << c.amostra << ": " << mensagem.toStdString();
    }
}

// An item's texts are read at the parse as the element's text, whether written as one text, as CDATA
// or in parts around a comment, and its values are checked on those texts.
TEST(DocumentoXml, AnItemsTextsInAnyOfTheirForms)
{
    // plain, entity, CDATA, parts around a comment, a CDATA or an element, a comment first, empty,
    // white space alone; in the product's fields and in a tax leaf
    const struct {
        const char* prod;          // replaces <vProd>1000.00</vProd>
        // What the read must give for the form before it, byte for byte. Parts are joined with
        // nothing between them, so "10" and "00.00" around a comment make "1000.00", and white
        // space is kept: " " stays " " and is not trimmed to empty.
        const char* vProd;
        const char* xProd;         // replaces <xProd>Sal grosso</xProd>
        const char* xProdLido;
        const char* vBC;           // replaces <vBC>1000.00</vBC>
        const char* vBCLido;
        // Whether the item's values pass. An empty or blank vProd, a blank vBC and a negative vBC
        // are refused; the form in which a good value is written makes no difference.
        bool aceito;
    } casos[] = {
        {"<vProd>1000.00</vProd>", "1000.00", "<xProd>Sal &amp; pimenta</xProd>", "Sal & pimenta", "<vBC>1000.00</vBC>", "1000.00", true},
        {"<vProd><![CDATA[1000.00]]></vProd>", "1000.00", "<xProd><![CDATA[Sal & pimenta]]></xProd>", "Sal & pimenta",
         "<vBC><![CDATA[1000.00]]></vBC>", "1000.00", true},
        {"<vProd>10<!-- -->00.00</vProd>", "1000.00", "<xProd>Sal <![CDATA[&]]> pimenta</xProd>", "Sal & pimenta",
         "<vBC>10<!-- -->00.00</vBC>", "1000.00", true},
        {"<vProd/>", "", "<xProd/>", "", "<vBC>1000.00</vBC>", "1000.00", false},
        {"<vProd><!-- -->1000.00</vProd>", "1000.00", "<xProd><!-- -->Sal &amp;<!-- --> pimenta</xProd>", "Sal & pimenta",
         "<vBC><!-- -->1000.00</vBC>", "1000.00", true},
        {"<vProd><![CDATA[10]]>00.00</vProd>", "1000.00", "<xProd><![CDATA[Sal]]> &amp; pimenta</xProd>", "Sal & pimenta",
         "<vBC><![CDATA[10]]>00.00</vBC>", "1000.00", true},
        {"<vProd>1000.00<x/></vProd>", "1000.00", "<xProd>Sal<x/> grosso</xProd>", "Sal grosso", "<vBC>10<x/>00.00</vBC>", "1000.00", true},
        {"<vProd> </vProd>", " ", "<xProd>  </xProd>", "  ", "<vBC>1000.00</vBC>", "1000.00", false},
        {"<vProd>1000.00</vProd>", "1000.00", "<xProd>Sal grosso</xProd>", "Sal grosso", "<vBC>-1.00<x/></vBC>", "-1.00", false},
        {"<vProd>1000.00</vProd>", "1000.00", "<xProd>Sal grosso</xProd>", "Sal grosso", "<vBC> </vBC>", " ", false},
    };
    for (const auto& c : casos) {
        QString texto = nfeTeste();
        // The "</prod>" in the pattern ties the change to the vProd that closes the product. The
        // same amount written elsewhere, as in a total, stays as it was.
        texto.replace(QStringLiteral("<vProd>1000.00</vProd></prod>"), QString::fromUtf8(c.prod) + QStringLiteral("</prod>"));
        texto.replace(QStringLiteral("<xProd>Sal grosso</xProd>"), QString::fromUtf8(c.xProd));
        // No such anchor here: a vBC with this exact text is changed wherever it appears, not only
        // in the ICMS group read below.
        texto.replace(QStringLiteral("<vBC>1000.00</vBC>"), QString::fromUtf8(c.vBC));
        const DocumentoXml d = leDocumento(texto, QStringLiteral("NFE"));
        // An ASSERT, because the lines below index itens[0] and would go out of range on an empty
        // list.
        ASSERT_EQ(d.itens.size(), 1u) << c.prod;
        EXPECT_EQ(d.itens[0].campos.vProd, QByteArray(c.vProd)) << c.prod;
        EXPECT_EQ(d.itens[0].campos.xProd, QByteArray(c.xProdLido)) << c.xProd;
        // The same text is asked of the tree by its path. The fields gathered at the parse and the
        // path lookup are two ways to one value and must agree.
        EXPECT_EQ(textoEm(d.inf, "det/prod/xProd"), QString::fromUtf8(c.xProdLido)) << c.xProd;
        // A neighbour that was not altered: an odd form in one field must not shift or swallow the
        // next.
        EXPECT_EQ(d.itens[0].campos.cProd, QByteArray("A1"));
        EXPECT_EQ(lerICMSNFe(d.itens[0].grupo(ItemXml::Icms)).BaseICMS, QByteArray(c.vBCLido)) << c.vBC;
        EXPECT_EQ(textoEm(d.inf, "det/imposto/ICMS/ICMS00/vBC"), QString::fromUtf8(c.vBCLido)) << c.vBC;
        // leDocumento does not throw for a bad value; it leaves the reason in the item's recusa.
        // The refusal comes only when verificaValoresDocumento is called, so code that uses an
        // item's values has to call it first.
        EXPECT_EQ(d.itens[0].recusa.isEmpty(), c.aceito) << c.prod << c.vBC;
        if (c.aceito)
            EXPECT_NO_THROW(verificaValoresDocumento(d)) << c.prod << c.vBC;
        else
            EXPECT_THROW(verificaValoresDocumento(d), Error) << c.prod << c.vBC;
    }
}

} // namespace
} // namespace kavro::test
