// The XML DOM: parse any bytes, then the walks every reader uses. Only XmlError may come out.
#include "platform/xml/Xml.h"

#include <cstddef>
#include <cstdint>

// Parses the input as bytes, with no text decoding first, then walks the tree by element, name,
// path and attribute, adding the sizes found into one sum.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document d;
    try {
        kavro::xml::parse(d, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const kavro::xml::XmlError&) {
        // A document that did not parse is not walked.
        return 0;
    }
    const pugi::xml_node raiz = d.document_element();
    size_t n = 0;
    // Starts at the document, while the path lookup below starts at its root element.
    kavro::xml::forEachElement(d, [&n](const pugi::xml_node& e) {
        n += size_t(kavro::xml::localName(e).size()) + size_t(kavro::xml::text(e).size());
    });
    n += kavro::xml::descendants(raiz, "infNFe").size();
    if (const pugi::xml_node e = kavro::xml::descendant(d, "docZip"))
        n += size_t(kavro::xml::attribute(e, "schema").size());
    n += size_t(kavro::xml::textAt(raiz, "protNFe/infProt/chNFe").size());
    n += size_t(kavro::xml::outerXml(kavro::xml::firstElement(raiz)).size());
    return n == size_t(-1) ? 1 : 0;
}
