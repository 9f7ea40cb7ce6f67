#pragma once
// The readers of the tax groups of a supplier's item (NF-e det/imposto) and of a CT-e (infCte/imp):
// each finds the alternative group the document uses, the first in its order whose tested element is
// not empty, and gives its situation code and its rate, base and value texts as the document writes
// them (decimal point), as views of the document's bytes (textoXml: the document must outlive
// them). Each reads the group as its elements down to the fields (GrupoImposto), which the item's walk
// at the parse keeps; the forms over a node take them from the node first.
#include <QByteArray>
#include <pugixml.hpp>
#include <span>
#include <string_view>
#include <vector>

namespace kavro::xmlimport {

// The taxes whose groups the readers read.
enum class Tributo { Icms, Ipi, Pis, Cofins };

// An element below a tax group as its reader takes it: its level (1: an alternative group such as
// ICMS00 or IPITrib, or any other child of the group; 2: a field of one), its place among the names
// the tax's reader knows (-1: none) and, for a field, its text (textoXml).
struct ElementoImposto {
    QByteArray texto;
    short id = -1;
    short nivel = 0;
};
// A tax group (det/imposto/ICMS, IPI, PIS or COFINS; infCte/imp/ICMS) as its alternatives and their
// fields the reader knows, in document order; empty for an absent group.
using GrupoImposto = std::span<const ElementoImposto>;
// The place of an element's name at that level below a group of the tax (-1: a name the reader does
// not read). Every alternative is kept (it ends the fields of the one before it); a field only with
// a place.
int idElementoImposto(Tributo tributo, std::string_view nome, int nivel);
// The group node's elements (none for a null node).
std::vector<ElementoImposto> elementosImposto(const pugi::xml_node& grupo, Tributo tributo);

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
IcmsLido lerICMSNFe(GrupoImposto icms);
IcmsLido lerICMSNFe(const pugi::xml_node& icms);
// The NF-e 2.00 reader: ICMS40's value is its vICMS, and there are no base-reduction outputs.
IcmsLido lerICMSNFe200(GrupoImposto icms);
// CTe/infCte/imp: ICMS00, ICMS20, ICMS45, ICMS60, ICMS90 under ICMS (ICMSOutraUF and ICMSSN give
// nothing). The reduction outputs stay empty.
IcmsLido lerICMSCTe(const pugi::xml_node& imp);
// det/imposto/IPI: IPINT with a CST (code only), else IPITrib.
TributoLido lerIPINFe(GrupoImposto ipi);
TributoLido lerIPINFe(const pugi::xml_node& ipi);
// det/imposto/COFINS and det/imposto/PIS: Aliq, NT (code only), Outr, Qtde (code and value).
TributoLido lerCOFINSNFe(GrupoImposto cofins);
TributoLido lerCOFINSNFe(const pugi::xml_node& cofins);
TributoLido lerPISNFe(GrupoImposto pis);
TributoLido lerPISNFe(const pugi::xml_node& pis);

} // namespace kavro::xmlimport
