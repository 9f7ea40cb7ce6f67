// The tax readers: each group of the tables with a small item of our own, the odd cells, the
// fall-through of ICMSPart and ICMSST, and every item of public NF-e and CT-e samples.
#include "Fixtures.h"
#include "platform/xml/Xml.h"
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/LeitoresImpostos.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The outputs of the ICMS reader joined by "|": rate, base, value, reduction, ST rate, ST base,
// ST value, ST reduction, code.
QString comoTexto(const IcmsLido& r)
{
    return QStringList{r.AliquotaICMS, r.BaseICMS,   r.ValorICMS,   r.AliquotaICMSReducao, r.AliquotaICMSST,
                       r.BaseICMSST,   r.ValorICMSST, r.AliquotaICMSReducaoST, r.situacao}
        .join(QLatin1Char('|'));
}

QString comoTexto(const TributoLido& r) { return QStringList{r.aliquota, r.base, r.valor, r.situacao}.join(QLatin1Char('|')); }

// Every cell of an ICMS group filled with the element's own name, so that a cell shows which
// element it copied.
QString grupoCompleto(const QString& grupo)
{
    QString filhos;
    for (const char* e : {"orig", "CST", "CSOSN", "pICMS", "vBC", "vICMS", "pRedBC", "pICMSST", "vBCST", "vICMSST", "pRedBCST",
                          "vICMSDeson", "pCredSN", "vCredICMSSN", "vBCSTRet", "vICMSSTRet", "vCred"}) {
        const QString nome = QString::fromLatin1(e);
        const QString valor = nome == QLatin1String("orig") ? QStringLiteral("0") : nome == QLatin1String("CST") || nome == QLatin1String("CSOSN") ? QStringLiteral("41") : nome;
        filhos += QStringLiteral("<%1>%2</%1>").arg(nome, valor);
    }
    return QStringLiteral("<%1>%2</%1>").arg(grupo, filhos);
}

struct NoXml {
    pugi::xml_document doc;
    pugi::xml_node no;
    explicit NoXml(const QString& texto)
    {
        xml::parse(doc, texto);
        no = doc.document_element();
    }
};

TEST(LeitoresImpostos, IcmsOfAnNfeItemGroupByGroup)
{
    const struct {
        const char* grupo;
        const char* esperado;
    } casos[] = {
        {"ICMS00", "pICMS|vBC|vICMS||||||041"},
        {"ICMS10", "pICMS|vBC|vICMS||pICMSST|vBCST|vICMSST|pRedBCST|041"},
        {"ICMS20", "pICMS|vBC|vICMS|pRedBC|||||041"},
        {"ICMS30", "||||pICMSST|vBCST|vICMSST|pRedBCST|041"},
        {"ICMS40", "||vICMSDeson||||||041"},
        {"ICMS51", "pICMS|vBC|vICMS||||||041"},
        {"ICMS60", "||||||||041"},
        {"ICMS70", "pICMS|vBC|vICMS|pRedBC|pICMSST|vBCST|vICMSST|pRedBCST|041"},
        {"ICMS90", "pICMS|vBC|vICMS||pICMSST|vBCST|vICMSST|pRedBCST|041"},
        {"ICMSSN101", "pCredSN||vCredICMSSN||||||41"},
        {"ICMSSN102", "||||||||41"},
        {"ICMSSN201", "pCredSN||vCredICMSSN||||||41"},
        {"ICMSSN202", "||||||||41"},
        {"ICMSSN500", "|vBCSTRet||||vICMSSTRet|||41"},
        {"ICMSSN900", "pICMS|vBC|vICMS||pICMSST|vBCST|vICMSST|pRedBCST|41"},
        // not examined: the fall-back finds nothing
        {"ICMSPart", "||||||||"},
        {"ICMSST", "||||||||"},
    };
    for (const auto& c : casos) {
        NoXml icms(QStringLiteral("<ICMS>") + grupoCompleto(QString::fromLatin1(c.grupo)) + QStringLiteral("</ICMS>"));
        EXPECT_EQ(comoTexto(lerICMSNFe(icms.no)), QString::fromLatin1(c.esperado)) << c.grupo;
    }
}

TEST(LeitoresImpostos, IcmsGroupWithAnEmptyTestedElementIsPassedOver)
{
    // ICMS00 without CST is not taken: the next group that has one is.
    NoXml icms(QStringLiteral("<ICMS><ICMS00><vBC>1.00</vBC></ICMS00><ICMS30><orig>2</orig><CST>30</CST><pRedBCST>10.00</pRedBCST></ICMS30></ICMS>"));
    EXPECT_EQ(comoTexto(lerICMSNFe(icms.no)), QStringLiteral("|||||||10.00|230"));
    // An item under ICMS00 after one under ICMS20 starts with empty outputs.
    NoXml vinte(QStringLiteral("<ICMS><ICMS20><orig>0</orig><CST>20</CST><pRedBC>33.33</pRedBC></ICMS20></ICMS>"));
    NoXml zero(QStringLiteral("<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>10.00</vBC></ICMS00></ICMS>"));
    EXPECT_EQ(lerICMSNFe(vinte.no).AliquotaICMSReducao, QStringLiteral("33.33"));
    EXPECT_TRUE(lerICMSNFe(zero.no).AliquotaICMSReducao.isEmpty());
    // No node at all.
    EXPECT_EQ(lerICMSNFe(pugi::xml_node()), IcmsLido());
}

TEST(LeitoresImpostos, IcmsOfACte)
{
    const struct {
        const char* grupo;
        const char* esperado;
    } casos[] = {
        {"ICMS00", "pICMS|vBC|vICMS||||||41"},
        {"ICMS20", "pICMS|vBC|vICMS||||||41"},
        {"ICMS45", "0|0|0||||||41"},
        {"ICMS60", "||||||||41"},
        {"ICMS90", "pICMS|vBC|vICMS||pRedBC|vBC|vCred||41"},
        {"ICMSOutraUF", "||||||||"},
        {"ICMSSN", "||||||||"},
    };
    for (const auto& c : casos) {
        NoXml imp(QStringLiteral("<imp><ICMS>") + grupoCompleto(QString::fromLatin1(c.grupo)) + QStringLiteral("</ICMS></imp>"));
        EXPECT_EQ(comoTexto(lerICMSCTe(imp.no)), QString::fromLatin1(c.esperado)) << c.grupo;
    }
}

TEST(LeitoresImpostos, IpiPisAndCofins)
{
    const struct {
        const char* xml;
        TributoLido (*leitor)(const pugi::xml_node&);
        const char* esperado;
    } casos[] = {
        {"<IPI><IPINT><CST>53</CST></IPINT><IPITrib><CST>50</CST><pIPI>5</pIPI></IPITrib></IPI>", lerIPINFe, "|||53"},
        {"<IPI><IPITrib><CST>50</CST><vBC>28.07</vBC><pIPI>5.00</pIPI><vIPI>1.40</vIPI></IPITrib></IPI>", lerIPINFe, "5.00|28.07|1.40|50"},
        {"<IPI><IPINT><CST></CST></IPINT></IPI>", lerIPINFe, "|||"},
        {"<PIS><PISAliq><CST>01</CST><vBC>10.00</vBC><pPIS>0.65</pPIS><vPIS>0.07</vPIS></PISAliq></PIS>", lerPISNFe, "0.65|10.00|0.07|01"},
        {"<PIS><PISNT><CST>06</CST></PISNT></PIS>", lerPISNFe, "|||06"},
        {"<PIS><PISOutr><CST>99</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS>", lerPISNFe, "0.0000|0.00|0.00|99"},
        {"<PIS><PISQtde><CST>03</CST><qBCProd>10</qBCProd><vAliqProd>1</vAliqProd><vPIS>10.00</vPIS></PISQtde></PIS>", lerPISNFe, "||10.00|03"},
        {"<COFINS><COFINSAliq><CST>01</CST><vBC>10.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>0.30</vCOFINS></COFINSAliq></COFINS>", lerCOFINSNFe, "3.00|10.00|0.30|01"},
        {"<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS>", lerCOFINSNFe, "|||07"},
        {"<COFINS><COFINSOutr><CST>49</CST><vBC>5.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>0.38</vCOFINS></COFINSOutr></COFINS>", lerCOFINSNFe, "7.60|5.00|0.38|49"},
        {"<COFINS><COFINSQtde><CST>03</CST><vCOFINS>2.00</vCOFINS></COFINSQtde></COFINS>", lerCOFINSNFe, "||2.00|03"},
        {"<COFINS><COFINSST><vCOFINS>2.00</vCOFINS></COFINSST></COFINS>", lerCOFINSNFe, "|||"},
    };
    for (const auto& c : casos) {
        NoXml no(QString::fromLatin1(c.xml));
        EXPECT_EQ(comoTexto(c.leitor(no.no)), QString::fromLatin1(c.esperado)) << c.xml;
    }
}

// Every item of a sample read by the readers, against the expected lines of its golden file.
void confereAmostra(const QString& amostra, const QString& golden)
{
    const QString caminho = fixturePath(QStringLiteral("nfelib/nfelib/nfe/samples/v4_0/leiauteNFe/") + amostra);
    QFile f(caminho);
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly), caminho.toStdString());
    const DocumentoXml d = leDocumento(QString::fromUtf8(f.readAll()), QStringLiteral("NFE"));
    QStringList lidas;
    for (const pugi::xml_node& det : filhos(d.inf, "det")) {
        const pugi::xml_node imposto = noEm(det, "imposto");
        lidas << QStringList{xml::attribute(det, "nItem"), textoEm(det, "prod/cProd"), comoTexto(lerICMSNFe(noEm(imposto, "ICMS"))),
                             comoTexto(lerIPINFe(noEm(imposto, "IPI"))), comoTexto(lerPISNFe(noEm(imposto, "PIS"))),
                             comoTexto(lerCOFINSNFe(noEm(imposto, "COFINS")))}
                     .join(QLatin1Char('|'));
    }
    QFile g(QStringLiteral(KAVRO_SOURCE_DIR "/tests/xmlimport/goldens/") + golden);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << golden.toStdString();
    QStringList esperadas = QString::fromUtf8(g.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    esperadas.removeIf([](const QString& l) { return l.startsWith(QLatin1Char('#')); });
    EXPECT_EQ(lidas, esperadas) << amostra.toStdString();
}

TEST(LeitoresImpostos, EveryItemOfThePublicSamples)
{
    confereAmostra(QStringLiteral("35180834128745000152550010000476861118934859-nfe.xml"), QStringLiteral("impostos_1118934859.txt"));  // ICMS 00/20/40/70
    confereAmostra(QStringLiteral("35180834128745000152550010000476491552806942-nfe.xml"), QStringLiteral("impostos_1552806942.txt"));  // ICMS10, IPITrib
    confereAmostra(QStringLiteral("35180834128745000152550010000476051695511860-nfe.xml"), QStringLiteral("impostos_1695511860.txt"));  // ICMS70
    confereAmostra(QStringLiteral("41170706117473000150550010000463202612756525-procNFe.xml"), QStringLiteral("impostos_2612756525.txt"));  // CSOSN 101
}

TEST(LeitoresImpostos, IcmsOfThePublicCteSample)
{
    const QString caminho = fixturePath(QStringLiteral("brazilfiscalreport/tests/fixtures/dacte/dacte_icms_st.xml"));
    QFile f(caminho);
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly), caminho.toStdString());
    const DocumentoXml d = leDocumento(QString::fromUtf8(f.readAll()), QStringLiteral("CTE"));
    // ICMS60: the code alone (its withheld values are not read).
    EXPECT_EQ(comoTexto(lerICMSCTe(noEm(d.inf, "imp"))), QStringLiteral("||||||||60"));
}

} // namespace
} // namespace kavro::test

namespace kavro::test {
namespace {

// pRedBC and pRedBCST are read by the third generation's item reader only.
TEST(LeitoresImpostosGeracoes, reducoesDaBaseSoNaTerceiraGeracao)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<ICMS><ICMS70><orig>0</orig><CST>70</CST><pRedBC>10.00</pRedBC><vBC>90.00</vBC><pICMS>12.00</pICMS>"
                                "<vICMS>10.80</vICMS><pRedBCST>20.00</pRedBCST><vBCST>50.00</vBCST><pICMSST>18.00</pICMSST>"
                                "<vICMSST>9.00</vICMSST></ICMS70></ICMS>"));
    const struct {
        const xmlimport::GeracaoImportacao& geracao;
        const char* esperado;
    } casos[] = {
        {xmlimport::terceiraGeracao(), "12.00|90.00|10.80|10.00|18.00|50.00|9.00|20.00|070"},
        {xmlimport::segundaGeracao(), "12.00|90.00|10.80||18.00|50.00|9.00||070"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(comoTexto(c.geracao.leIcmsItem(doc.child("ICMS"))), QLatin1String(c.esperado)) << c.geracao.nomeFormulario().toStdString();
}

} // namespace
} // namespace kavro::test
