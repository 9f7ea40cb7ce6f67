// The titles a document carries: an NF-e's duplicates with the advances subtracted once, a CT-e's
// carrier rule by its two criteria, its invoice group with and without duplicates.
#include "DocumentosTeste.h"
#include "Fixtures.h"
#include "xmlimport/TitulosDocumento.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The titles as "number|due date|value|approved" (value "-" when the document gives none).
QStringList comoTexto(const std::vector<TituloDocumento>& titulos)
{
    QStringList out;
    for (const TituloDocumento& t : titulos)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(t.numeroDuplicata, t.dataVencimento, t.valor ? QString::number(*t.valor, 'f', 2) : QStringLiteral("-"))
                   .arg(t.aprovado);
    return out;
}

DadosTitulosDocumento dados(double adiantamentos)
{
    DadosTitulosDocumento d;
    d.adiantamentos = adiantamentos;
    d.numeroNota = QStringLiteral("45");
    d.dataEmissao = QStringLiteral("05/03/2024");
    d.valorTotal = QStringLiteral("100.01");
    return d;
}

const QString kDuasDuplicatas = QStringLiteral(
    "<cobr><fat><nFat>123</nFat><vOrig>1000.00</vOrig><vLiq>1000.00</vLiq></fat>"
    "<dup><nDup>002</nDup><dVenc>2024-05-05</dVenc><vDup>500.00</vDup></dup>"
    "<dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>500.00</vDup></dup></cobr>");

TEST(TitulosDocumento, AnAdvanceIsSubtractedOnceInDueDateOrder)
{
    PartesNFe p;
    p.cobr = kDuasDuplicatas;
    const DocumentoXml d = leDocumento(nfeTeste(p), QStringLiteral("NFE"));
    // 300.00 taken from the earliest duplicate only: 200.00 and 500.00, for 1000.00 with the advance.
    EXPECT_EQ(comoTexto(titulosDoDocumento(d, dados(300))),
              (QStringList{QStringLiteral("002|05/05/2024|500.00|0"), QStringLiteral("001|05/04/2024|200.00|0")}));
    // An advance above the first duplicate runs on into the next one, none below 0.
    EXPECT_EQ(comoTexto(titulosDoDocumento(d, dados(700))),
              (QStringList{QStringLiteral("002|05/05/2024|300.00|0"), QStringLiteral("001|05/04/2024|0.00|0")}));
    EXPECT_EQ(comoTexto(titulosDoDocumento(d, dados(0))),
              (QStringList{QStringLiteral("002|05/05/2024|500.00|0"), QStringLiteral("001|05/04/2024|500.00|0")}));
}

TEST(TitulosDocumento, ADuplicateWithoutValueGivesARowWithoutValue)
{
    PartesNFe p;
    p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc></dup></cobr>");
    const DocumentoXml d = leDocumento(nfeTeste(p), QStringLiteral("NFE"));
    EXPECT_EQ(comoTexto(titulosDoDocumento(d, dados(100))), QStringList{QStringLiteral("001|05/04/2024|-|0")});
    p.cobr.clear();
    EXPECT_TRUE(titulosDoDocumento(leDocumento(nfeTeste(p), QStringLiteral("NFE")), dados(0)).empty());
}

TEST(TitulosDocumento, TheCarrierRuleByItsCriterion)
{
    RegraParcelasTransportadora regra;
    regra.ultimaParcela = 3;
    regra.parcelas = {{1, 30, 10}, {2, 30, 20}, {3, 40, 30}};
    regra.criterioAprovacao = QStringLiteral("S");
    const QDate emissao(2024, 3, 5);
    EXPECT_EQ(comoTexto(titulosRegraTransportadora(regra, 100.01, QStringLiteral("45"), emissao)),
              (QStringList{QStringLiteral("45|15/03/2024|30.00|1"), QStringLiteral("45|25/03/2024|30.00|0"),
                           QStringLiteral("45|04/04/2024|40.01|0")}));
    regra.criterioAprovacao = QStringLiteral("T");
    EXPECT_EQ(comoTexto(titulosRegraTransportadora(regra, 100.01, QStringLiteral("45"), emissao)),
              (QStringList{QStringLiteral("45|15/03/2024|30.00|0"), QStringLiteral("45|25/03/2024|30.00|0"),
                           QStringLiteral("45|04/04/2024|40.00|0")}));
    // Through the document: the base is the total less the advances; no instalment of 0.
    DadosTitulosDocumento d = dados(100.01);
    d.regraTransportadora = regra;
    EXPECT_TRUE(titulosDoDocumento(leDocumento(cteTeste(), QStringLiteral("CTE")), d).empty());
}

TEST(TitulosDocumento, TheCteInvoiceGroup)
{
    PartesCTe p;
    p.cobr = QStringLiteral("<cobr><fat><nFat>45</nFat><vOrig>100.01</vOrig></fat>"
                            "<dup><nDup>45-1</nDup><dVenc>2024-04-04</dVenc><vDup>50.00</vDup></dup>"
                            "<dup><nDup>45-2</nDup><dVenc>2024-05-04</dVenc><vDup>50.01</vDup></dup></cobr>");
    // With duplicates: one valued title each.
    EXPECT_EQ(comoTexto(titulosDoDocumento(leDocumento(cteTeste(p), QStringLiteral("CTE")), dados(0))),
              (QStringList{QStringLiteral("45-1|04/04/2024|50.00|0"), QStringLiteral("45-2|04/05/2024|50.01|0")}));
    // fat alone: its vOrig less the advances, the CT-e's number and emission date.
    p.cobr = QStringLiteral("<cobr><fat><nFat>45</nFat><vOrig>100.01</vOrig></fat></cobr>");
    EXPECT_EQ(comoTexto(titulosDoDocumento(leDocumento(cteTeste(p), QStringLiteral("CTE")), dados(10))),
              QStringList{QStringLiteral("45|05/03/2024|90.01|0")});
    // fat without vOrig: the first component's value.
    p.cobr = QStringLiteral("<cobr><fat><nFat>45</nFat></fat></cobr>");
    EXPECT_EQ(comoTexto(titulosDoDocumento(leDocumento(cteTeste(p), QStringLiteral("CTE")), dados(0))),
              QStringList{QStringLiteral("45|05/03/2024|90.00|0")});
    // No invoice group: no title.
    EXPECT_TRUE(titulosDoDocumento(leDocumento(cteTeste(), QStringLiteral("CTE")), dados(0)).empty());
}

TEST(TitulosDocumento, ThePublicCteWithOneDuplicate)
{
    QFile f(fixturePath(QStringLiteral("sped-da/examples/cte/fixtures/cte_hom_com_prot.xml")));
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly), "cte_hom_com_prot.xml");
    const DocumentoXml d = leDocumento(QString::fromUtf8(f.readAll()), QStringLiteral("CTE"));
    EXPECT_EQ(comoTexto(titulosDoDocumento(d, dados(0))), QStringList{QStringLiteral("8/1|31/10/2018|100.00|0")});
}

} // namespace
} // namespace kavro::test
