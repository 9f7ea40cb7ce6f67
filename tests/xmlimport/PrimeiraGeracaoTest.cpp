// The first generation's own readings, without a database: the CT-e's payer, the NF-e 2.00 ICMS
// reader and the public bare CT-e 1.04 refused.
#include "DocumentosPrimeiraGeracao.h"
#include "support/Fixtures.h"
#include "platform/core/Exceptions.h"
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/GeracaoImportacao.h"
#include "xmlimport/TomadorCTe.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Builds small documents in memory and checks three readings made for the first generation of the
// import: who pays a CT-e's freight, which ICMS fields an item yields, and whether a document is
// accepted as authorised. The payer and authorisation tests go through leDocumento and hand its
// DocumentoXml to the function under test. The ICMS test calls leIcmsItem directly on a parsed
// fragment, so that two generations can be compared on the same node. No state is shared between
// the tests.
TEST(TomadorCTePrimeiraGeracao, thePayerCodeNamesTheParty)
{
    // Both parties are present in every case, so codes 1 and 2 have a distinct CNPJ to find, and
    // the other codes show that neither is taken by accident.
    const QString exped = QStringLiteral("<exped><CNPJ>12000000000100</CNPJ></exped><receb><CNPJ>13000000000100</CNPJ></receb>");
    struct Caso {
        const char* nome;
        QString tomador;
        QString remetente;
        QString cnpj;
        const char* tipo;
    };
    const PartesCTe104 padrao;
    // A code of 9 and a missing payer group both fall back to the sender. A sender identified by
    // CPF still gives the type Remetente, but with an empty cnpj.
    const std::vector<Caso> casos = {
        {"toma3 3 (the later name)", QStringLiteral("<toma3><toma>3</toma></toma3>"), padrao.remetente, QStringLiteral("44555666000199"), "Destinatario"},
        {"toma3 over toma03", QStringLiteral("<toma03><toma>0</toma></toma03><toma3><toma>3</toma></toma3>"), padrao.remetente,
         QStringLiteral("44555666000199"), "Destinatario"},
        {"toma03 1", QStringLiteral("<toma03><toma>1</toma></toma03>"), padrao.remetente, QStringLiteral("12000000000100"), "Expedidor"},
        {"toma03 2", QStringLiteral("<toma03><toma>2</toma></toma03>"), padrao.remetente, QStringLiteral("13000000000100"), "Recebedor"},
        {"4: the other party", QStringLiteral("<toma03><toma>4</toma></toma03><toma4><toma>4</toma><CNPJ>77888999000155</CNPJ></toma4>"),
         padrao.remetente, QStringLiteral("77888999000155"), "Tomador"},
        {"9", QStringLiteral("<toma03><toma>9</toma></toma03>"), padrao.remetente, QStringLiteral("55666777000122"), "Remetente"},
        {"no payer group", QString(), padrao.remetente, QStringLiteral("55666777000122"), "Remetente"},
        {"a sender with a CPF", QString(), QStringLiteral("<rem><CPF>12345678909</CPF></rem>"), QString(), "Remetente"},
    };
    for (const Caso& c : casos) {
        PartesCTe104 p;
        p.tomador = c.tomador;
        p.remetente = c.remetente;
        p.partes = exped;
        const QString texto = cte104Teste(p);
        const DocumentoXml d = leDocumento(texto, QStringLiteral("CTE"));
        const TomadorCTe t = lerTomadorCTe(d);
        EXPECT_EQ(t.cnpj, c.cnpj) << c.nome;
        EXPECT_EQ(t.tipo, QLatin1String(c.tipo)) << c.nome;
        // Reading the payer must leave the document's text exactly as it was supplied.
        EXPECT_EQ(d.texto, texto) << c.nome;
    }
    // The toma3 payer leaves toma03 as it came.
    PartesCTe104 p;
    p.tomador = QStringLiteral("<toma03><toma>0</toma></toma03><toma3><toma>3</toma></toma3>");
    const DocumentoXml d = leDocumento(cte104Teste(p), QStringLiteral("CTE"));
    lerTomadorCTe(d);
    EXPECT_EQ(textoEm(d.inf, "ide/toma03/toma"), QStringLiteral("0"));
}

TEST(LeitorIcmsPrimeiraGeracao, icms40ReadsVIcmsAndNoGenerationReadsReductionsButTheThird)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMS>15.50</vICMS><vICMSDeson>7.25</vICMSDeson></ICMS40></ICMS>"));
    // The same ICMS40 gives 15.50 from vICMS in the first generation and 7.25 from vICMSDeson in
    // the second, so the two values must differ here.
    EXPECT_EQ(primeiraGeracao().leIcmsItem(doc.first_child()).ValorICMS, QStringLiteral("15.50"));
    EXPECT_EQ(segundaGeracao().leIcmsItem(doc.first_child()).ValorICMS, QStringLiteral("7.25"));
    // The situation joins orig and CST: 0 and 40 give "040".
    EXPECT_EQ(primeiraGeracao().leIcmsItem(doc.first_child()).situacao, QStringLiteral("040"));
    pugi::xml_document setenta;
    ASSERT_TRUE(setenta.load_string("<ICMS><ICMS70><orig>0</orig><CST>70</CST><pRedBC>20</pRedBC><vBC>80</vBC><pICMS>12</pICMS>"
                                    "<vICMS>9.60</vICMS><vICMS40>1</vICMS40></ICMS70></ICMS>"));
    // The first generation leaves the reduction empty although pRedBC is 20, and takes vICMS
    // (9.60) rather than the vICMS40 beside it.
    const IcmsLido lido = primeiraGeracao().leIcmsItem(setenta.first_child());
    EXPECT_TRUE(lido.AliquotaICMSReducao.isEmpty());
    EXPECT_EQ(lido.ValorICMS, QStringLiteral("9.60"));
}

TEST(DocumentoPrimeiraGeracao, thePublicBareCte104IsRefused)
{
    QFile arquivo(fixturePath(QStringLiteral("sped-nfe/tests/fixtures/xml/cte.xml")));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly), "sped-nfe/tests/fixtures/xml/cte.xml");
    // The reading stays outside the try, so an Error thrown while parsing is not mistaken for the
    // refusal expected from verificaDocumento.
    const DocumentoXml d = leDocumento(QString::fromUtf8(arquivo.readAll()), QStringLiteral("CTE"));
    try {
        verificaDocumento(d, QString());
        FAIL() << "refused";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Documento não autorizado na SEFAZ: o XML não traz um protocolo"))) << e.message().toStdString();
    }
    // Our own authorised 1.04 passes the same checks.
    EXPECT_NO_THROW(verificaDocumento(leDocumento(cte104Teste(), QStringLiteral("CTE")), kChaveCTeTeste));
}

} // namespace
} // namespace kavro::test
