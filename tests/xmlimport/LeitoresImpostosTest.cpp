// The tax readers: each group of the tables with a small item of our own, the odd cells, the
// fall-through of ICMSPart and ICMSST, and every item of public NF-e and CT-e samples.
#include "Fixtures.h"
#include "platform/xml/Xml.h"
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/LeitoresImpostos.h"
#include "xmlimport/MotorImportacaoXml.h"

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

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The tax groups the item's walk keeps at the parse are read as the readers read the groups' nodes,
// whatever the shape of det/imposto, in every generation.
TEST(LeitoresImpostos, GroupsKeptByTheItemsWalkReadAsTheirNodes)
{
    const char* casos[] = {
        // fields in another order, the code last
        "<ICMS><ICMS20><vICMS>20.40</vICMS><pICMS>12.00</pICMS><vBC>170.00</vBC><pRedBC>33.33</pRedBC><CST>20</CST><orig>1</orig></ICMS20></ICMS>"
        "<PIS><PISAliq><vPIS>1.66</vPIS><pPIS>0.65</pPIS><vBC>255.00</vBC><CST>01</CST></PISAliq></PIS>",
        // the groups in another order, IPI without cEnq
        "<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS><IPI><IPITrib><CST>50</CST><vBC>28.07</vBC><pIPI>5.00</pIPI><vIPI>1.40</vIPI></IPITrib></IPI>"
        "<PIS><PISNT><CST>07</CST></PISNT></PIS><ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>",
        // a field repeated: the first is read
        "<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>10.00</vBC><vBC>99.00</vBC><pICMS>12.00</pICMS><vICMS>1.20</vICMS></ICMS00></ICMS>",
        // an alternative repeated: the first, without a code, is passed over for the next of the table
        "<ICMS><ICMS00><vBC>1.00</vBC></ICMS00><ICMS00><orig>0</orig><CST>00</CST></ICMS00><ICMS30><orig>2</orig><CST>30</CST>"
        "<pRedBCST>10.00</pRedBCST></ICMS30></ICMS>",
        // a tax group repeated: the second is not read
        "<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>3.00</vICMSDeson><vICMS>4.00</vICMS></ICMS40></ICMS>"
        "<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>5.00</vBC></ICMS00></ICMS>"
        "<IPI><IPINT><CST>53</CST></IPINT></IPI><IPI><IPITrib><CST>50</CST><vIPI>1.00</vIPI></IPITrib></IPI>",
        // groups missing
        "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>",
        "<vTotTrib>1.00</vTotTrib>",
        // elements deeper than the fields, a field with an element inside, prefixes, a text in parts
        "<ICMS><ICMS10><orig>0</orig><x><CST>99</CST><vBC>7.00</vBC></x><CST>10</CST><vBC><y/>3.00</vBC><pICMS>1<![CDATA[2.00]]></pICMS>"
        "<nfe:vICMSST xmlns:nfe=\"urn:x\">2.00</nfe:vICMSST></ICMS10></ICMS>",
        // text beside the groups, a tax group that is a leaf, other taxes between
        "<ICMS>texto<ICMS51><orig>0</orig><CST>51</CST><vICMS>1.00</vICMS></ICMS51>fim</ICMS><II><vII>1.00</vII></II><IPI>0</IPI>"
        "<COFINS><COFINSQtde><CST>03</CST><vCOFINS>2.00</vCOFINS></COFINSQtde></COFINS>",
        // a value the layout refuses: the item is refused and its groups are still read whole
        "<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>-1.00</vBC><pICMS>12.00</pICMS><vICMS>1.20</vICMS></ICMS00></ICMS>"
        "<PIS><PISOutr><CST>99</CST><vBC>1.00</vBC><pPIS>1.00</pPIS><vPIS>0.01</vPIS></PISOutr></PIS>",
    };
    const GeracaoImportacao* geracoes[] = {&primeiraGeracao(), &segundaGeracao(), &terceiraGeracao()};
    for (const char* imposto : casos) {
        const QString texto = QStringLiteral("<NFe><infNFe Id=\"NFe1\"><det nItem=\"1\"><prod><cProd>1</cProd><qCom>1</qCom><vUnCom>1</vUnCom>"
                                             "<vProd>1.00</vProd></prod><imposto>%1</imposto></det><det nItem=\"2\"><prod/></det></infNFe></NFe>")
                                  .arg(QString::fromUtf8(imposto));
        const DocumentoXml d = leDocumento(texto, QStringLiteral("NFE"));
        const pugi::xml_node det = filhos(d.inf, "det").front();
        const pugi::xml_node no = noEm(det, "imposto");
        for (const GeracaoImportacao* g : geracoes) {
            const std::vector<ItemDocumento> itens = leItensNFe(d, *g);
            ASSERT_EQ(itens.size(), 2u) << imposto;
            EXPECT_EQ(comoTexto(itens[0].icms), comoTexto(g->leIcmsItem(noEm(no, "ICMS")))) << imposto << g->nomeFormulario().toStdString();
            EXPECT_EQ(comoTexto(itens[0].ipi), comoTexto(lerIPINFe(noEm(no, "IPI")))) << imposto;
            EXPECT_EQ(comoTexto(itens[0].pis), comoTexto(lerPISNFe(noEm(no, "PIS")))) << imposto;
            EXPECT_EQ(comoTexto(itens[0].cofins), comoTexto(lerCOFINSNFe(noEm(no, "COFINS")))) << imposto;
            EXPECT_EQ(itens[1].icms, IcmsLido());
            EXPECT_EQ(itens[1].cofins, TributoLido());
        }
    }
    // The walk keeps what the readers need: a few outputs spelled out.
    const DocumentoXml d = leDocumento(QStringLiteral("<NFe><infNFe Id=\"NFe1\"><det nItem=\"1\"><prod/><imposto>%1</imposto></det></infNFe></NFe>")
                                           .arg(QString::fromUtf8(casos[7])),
                                       QStringLiteral("NFE"));
    EXPECT_EQ(comoTexto(leItensNFe(d, terceiraGeracao()).front().icms), QStringLiteral("12.00|3.00|||||2.00||010"));
    const DocumentoXml quarenta = leDocumento(QStringLiteral("<NFe><infNFe Id=\"NFe1\"><det nItem=\"1\"><prod/><imposto>%1</imposto></det></infNFe></NFe>")
                                                  .arg(QString::fromUtf8(casos[4])),
                                              QStringLiteral("NFE"));
    EXPECT_EQ(leItensNFe(quarenta, primeiraGeracao()).front().icms.ValorICMS, QStringLiteral("4.00"));
    EXPECT_EQ(leItensNFe(quarenta, terceiraGeracao()).front().icms.ValorICMS, QStringLiteral("3.00"));
    EXPECT_EQ(leItensNFe(quarenta, terceiraGeracao()).front().ipi.situacao, QStringLiteral("53"));
}

} // namespace
} // namespace kavro::test
