#pragma once
// The XML DOM of the system (pugixml) with the few helpers the readers of fiscal documents and service
// replies share: parsing that raises, and element look-up by local name, so that a prefix chosen by
// the writer ("nfe:", "NS1:", none) does not matter. A document nested deeper than
// kProfundidadeMaxima is refused at parse, and no walk here recurses, so that no reader can exhaust
// the stack whatever document reached it.
#include "platform/core/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <pugixml.hpp>
#include <vector>

namespace kavro::xml {

// A text that is not well-formed XML.
class XmlError : public Error {
public:
    using Error::Error;
    ~XmlError() override;
};

// A document nested deeper than kProfundidadeMaxima.
class XmlDepthError : public XmlError {
public:
    using XmlError::XmlError;
    ~XmlDepthError() override;
};

// The deepest nesting of elements a document may have (the fiscal layouts need far fewer).
inline constexpr int kProfundidadeMaxima = 256;

// Where the parse keeps an element's text. Filhos: as the element's text children. NoElemento: the
// element's first text, when no CDATA or child element comes before it, becomes the element's own
// value (pugixml's embedded PCDATA: a document of many leaves in about half the nodes); the parts after
// it stay children. text() and the printing read both forms.
enum class TextoElemento { Filhos, NoElemento };

// Parses the text (white space kept); XmlError with the parser's description and position otherwise,
// and for a document whose elements nest deeper than kProfundidadeMaxima (the message names it).
void parse(pugi::xml_document& document, const QString& text, TextoElemento textos = TextoElemento::Filhos);
void parse(pugi::xml_document& document, const QByteArray& utf8, TextoElemento textos = TextoElemento::Filhos);

// The element's name without its prefix.
QString localName(const pugi::xml_node& node);
// The namespace of the element's name: the URI its prefix (or, without one, the default namespace) is
// bound to by the element itself or its nearest ancestor that declares it; empty when none is.
QString namespaceUri(const pugi::xml_node& node);
// The first child element of that local name; null when there is none.
pugi::xml_node child(const pugi::xml_node& node, const char* localName);
// The first child element; null when there is none.
pugi::xml_node firstElement(const pugi::xml_node& node);
// The child elements, in order.
std::vector<pugi::xml_node> elements(const pugi::xml_node& node);
// Every descendant element of that local name, in document order.
std::vector<pugi::xml_node> descendants(const pugi::xml_node& node, const char* localName);
// The first descendant element of that local name (document order); null when there is none.
pugi::xml_node descendant(const pugi::xml_node& node, const char* localName);
// Visits every descendant element in document order (depth first, without recursion).
void forEachElement(const pugi::xml_node& node, const std::function<void(const pugi::xml_node&)>& visit);
// The text of an element (its character data, CDATA included, the part kept as its own value first).
QString text(const pugi::xml_node& node);
// Text of the element at a path of local names below node ("infNFe/emit/CNPJ"); empty when absent.
QString textAt(const pugi::xml_node& node, const char* path);
// An attribute's value by its name without prefix; empty when absent.
QString attribute(const pugi::xml_node& node, const char* localName);
// The element and everything in it as text, without an XML declaration.
QString outerXml(const pugi::xml_node& node);
// The whole document, its declaration included, without indentation.
QString documentXml(const pugi::xml_document& doc);

} // namespace kavro::xml
