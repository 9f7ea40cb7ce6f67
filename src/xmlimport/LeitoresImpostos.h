#pragma once
// The readers of the tax groups of a supplier's item (NF-e det/imposto) and of a CT-e (infCte/imp):
// each finds the alternative group the document uses, the first in its order whose tested element is
// not empty, and gives its situation code and its rate, base and value texts as the document writes
// them (decimal point), as views of the document's bytes (textoXml: the document must outlive
// them). Pure functions of the node given.
#include <QByteArray>
#include <pugixml.hpp>

namespace kavro::xmlimport {

struct IcmsLido {
    QByteArray AliquotaICMS;
    QByteArray BaseICMS;
    QByteArray ValorICMS;
    QByteArray AliquotaICMSReducao;
    QByteArray AliquotaICMSST;
    QByteArray BaseICMSST;
    QByteArray ValorICMSST;
    QByteArray AliquotaICMSReducaoST;
    QByteArray situacao;      // orig + CST (ICMS00 to ICMS90), CSOSN (Simples Nacional), CST (CT-e)
    bool operator==(const IcmsLido&) const = default;
};

// Rate, base and value of IPI, PIS or COFINS.
struct TributoLido {
    QByteArray aliquota;
    QByteArray base;
    QByteArray valor;
    QByteArray situacao;
    bool operator==(const TributoLido&) const = default;
};

// det/imposto/ICMS. ICMSPart and ICMSST are not examined: such an item falls through to ICMSSN900
// and gets an empty code.
IcmsLido lerICMSNFe(const pugi::xml_node& icms);
// The NF-e 2.00 reader: ICMS40's value is its vICMS, and there are no base-reduction outputs.
IcmsLido lerICMSNFe200(const pugi::xml_node& icms);
// CTe/infCte/imp: ICMS00, ICMS20, ICMS45, ICMS60, ICMS90 under ICMS (ICMSOutraUF and ICMSSN give
// nothing). The reduction outputs stay empty.
IcmsLido lerICMSCTe(const pugi::xml_node& imp);
// det/imposto/IPI: IPINT with a CST (code only), else IPITrib.
TributoLido lerIPINFe(const pugi::xml_node& ipi);
// det/imposto/COFINS and det/imposto/PIS: Aliq, NT (code only), Outr, Qtde (code and value).
TributoLido lerCOFINSNFe(const pugi::xml_node& cofins);
TributoLido lerPISNFe(const pugi::xml_node& pis);

} // namespace kavro::xmlimport
