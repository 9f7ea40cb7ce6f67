#pragma once
// The supplier's authorised document (nfeProc or cteProc) as the import reads it: a parsed copy of the
// text received, read by paths of local names (the writer's prefixes do not matter); an absent element
// reads as empty text and is never added, so the text the import keeps is the supplier's signed one.
// CT-e 3.00 and 4.00 are read through the same paths. Every walk is a loop, never a recursion.
#include "platform/xml/Xml.h"
#include "xmlimport/LeitoresImpostos.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace kavro::xmlimport {

// The element at a path of local names below node ("ide/nNF"); null when any step is absent.
pugi::xml_node noEm(const pugi::xml_node& node, const char* caminho);
// Text of the element at that path; empty when absent.
QString textoEm(const pugi::xml_node& node, const char* caminho);
// One pass over the node's children: the text of the first child of each local name asked for is
// written to its output (an absent child leaves its output as it was).
struct CampoFilho {
    std::string_view localName;
    QString* saida;
};
void textosFilhos(const pugi::xml_node& node, std::initializer_list<CampoFilho> campos);
void textosFilhos(const pugi::xml_node& node, const CampoFilho* campos, size_t quantos);

// The element's name without its prefix, as a view of the document's bytes; empty for a text node.
std::string_view nomeLocal(const pugi::xml_node& node);
// Two names are equal (names are short: a loop of their bytes, no library call).
inline bool mesmoNome(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
// The first child element of each name asked for (nome(i), i from inicio to quantos) given to
// escreve(i, child), in one pass over the children; the names past the 32nd after inicio by the next
// call. umPorNome: the names are distinct, so a child stops at the first name it matches; otherwise
// one name may feed several outputs.
template <bool umPorNome = false, typename Nome, typename Escreve>
void primeirosDosFilhos(const pugi::xml_node& node, size_t inicio, size_t quantos, const Nome& nome, const Escreve& escreve)
{
    const size_t n = std::min<size_t>(quantos - inicio, 32);
    if (inicio + n < quantos)
        primeirosDosFilhos<umPorNome>(node, inicio + n, quantos, nome, escreve);
    // The names still to find, one bit each (pugixml's test of a node is a call of its own: the end of
    // the children is told by the empty name a null node has, as a text node has).
    std::uint32_t faltam = n == 32 ? ~std::uint32_t(0) : (std::uint32_t(1) << n) - 1;
    for (pugi::xml_node c = node.first_child(); faltam; c = c.next_sibling()) {
        const std::string_view local = nomeLocal(c);
        if (local.empty()) {
            if (c.type() == pugi::node_null)
                break;
            continue;
        }
        for (std::uint32_t resto = faltam; resto; resto &= resto - 1) {
            const int i = std::countr_zero(resto);
            const std::string_view procurado = nome(inicio + size_t(i));
            if (procurado.size() != local.size() || procurado[0] != local[0] || !mesmoNome(procurado, local))
                continue;
            escreve(inicio + size_t(i), c);
            faltam &= ~(std::uint32_t(1) << i);
            if constexpr (umPorNome)
                break;
        }
    }
}
// The element's own text as its UTF-8 bytes: a view of its one text, kept in the element or as its
// single text child (no copy: the bytes stay in the document, which must outlive it), else a copy of
// its text parts joined. Made a QString only where a value is kept.
QByteArray textoXml(const pugi::xml_node& node);
// The same when the element's first child (and its type) is at hand.
QByteArray textoXml(const pugi::xml_node& node, const pugi::xml_node& primeiroFilho);
QByteArray textoXml(const pugi::xml_node& node, const pugi::xml_node& primeiroFilho, pugi::xml_node_type tipoPrimeiroFilho);
// textosFilhos with the texts as textoXml gives them.
struct CampoFilhoXml {
    std::string_view localName;
    QByteArray* saida;
};
void textosFilhos(const pugi::xml_node& node, std::initializer_list<CampoFilhoXml> campos);
void textosFilhos(const pugi::xml_node& node, const CampoFilhoXml* campos, size_t quantos);
// One pass over the node's children: the first child element of each local name asked for is
// written to its output (an absent one leaves it as it was: null for a node constructed empty).
struct NoFilho {
    std::string_view localName;
    pugi::xml_node* saida;
};
void primeirosFilhos(const pugi::xml_node& node, std::initializer_list<NoFilho> nos);
// The same over arrays: the first child of each of `quantos` names goes to the same position of `nos`.
void primeirosFilhos(const pugi::xml_node& node, const std::string_view* nomes, pugi::xml_node* nos, size_t quantos);

// The node is an element of that local name.
bool ehElemento(const pugi::xml_node& node, const char* localName);
// Element children of that local name, in order.
std::vector<pugi::xml_node> filhos(const pugi::xml_node& node, const char* localName);
// Visits the elements below node in document order (node itself excluded) without recursion; the
// visit answers false to stop.
void percorreElementos(const pugi::xml_node& node, const std::function<bool(const pugi::xml_node&)>& visita);

// A decimal of the XML ("1234.56") as the layout writes it (ValoresDocumento), whatever the
// workstation's locale; ok false (and 0) for an empty, negative or malformed text.
double decimalXml(const QString& texto, bool* ok = nullptr);
// The first ten characters of an XML date (YYYY-MM-DD...) as DD/MM/YYYY; "//" for an absent date.
QString dataXml(const QString& texto);
// DD/MM/YYYY as a date; invalid for "//" or any text of another shape.
QDate dataDeTexto(const QString& ddmmaaaa);

// The fields of an item the import reads from its det and det/prod, as textoXml gives them (views
// of the document's bytes); empty when absent.
struct CamposItemXml {
    QByteArray nItem, cProd, xProd, CFOP, uCom, qCom, vUnCom, vProd, vDesc, vFrete, vOutro, xPed;
};

// An NF-e item (det) as the parse reads it, in one walk: its fields, its tax groups (the first ICMS,
// IPI, PIS and COFINS of det/imposto, as the tax readers take them; empty when absent) and the message
// refusing the first of its values the layout does not allow (ValoresDocumento; empty when there is
// none).
struct ItemXml {
    enum Tributo { Icms, Ipi, Pis, Cofins };
    pugi::xml_node det;
    CamposItemXml campos;
    // The four groups' elements one after another; each group's first and one-past-last position.
    std::vector<ElementoImposto> elementosImpostos;
    struct Faixa {
        unsigned inicio = 0, fim = 0;
    } faixas[4];
    QString recusa;

    GrupoImposto grupo(Tributo t) const
    {
        return GrupoImposto(elementosImpostos).subspan(faixas[t].inicio, faixas[t].fim - faixas[t].inicio);
    }
};

struct DocumentoXml {
    QString texto;                        // the text as received
    std::shared_ptr<pugi::xml_document> dom;
    bool cte = false;
    pugi::xml_node raiz;                  // the document element
    pugi::xml_node documento;             // NFe or CTe
    pugi::xml_node inf;                   // infNFe or infCte; null when absent
    pugi::xml_node protocolo;             // protNFe/infProt or protCTe/infProt; null when absent
    // The children of inf found in one pass at the parse: the first of each header group (null when
    // absent) and, of an NF-e, every det in order, each read then.
    struct Grupos {
        pugi::xml_node ide, emitente, destinatario, total, transp, cobr, vPrest, imp, infCTeNorm, rem;
    } grupos;
    std::vector<ItemXml> itens;

    // The key of the Id attribute without its "NFe"/"CTe" prefix.
    QString chave() const;
};

// Parses the text as a document of that species ("NFE": NF-e, any other: CT-e), processed (nfeProc,
// cteProc) or bare (NFe, CTe), and reads an NF-e's items. kavro::xml::XmlError with the parser's
// position for a text that does not parse. Makes no check of authorisation (verificaDocumento does)
// and refuses no value (verificaValoresDocumento does).
DocumentoXml leDocumento(const QString& texto, const QString& especie);

// Refuses, with the message to show, a document that cannot become a sound invoice: a root other than
// nfeProc/cteProc, no protocol, a status other than 100 or 150, a protocol of another key, a
// cancellation event, a key of a wrong shape or check digit, a key other than the caller's
// (chaveEsperada, when given) or a missing element the import cannot do without. Raises kavro::Error.
void verificaDocumento(const DocumentoXml& documento, const QString& chaveEsperada);

} // namespace kavro::xmlimport
