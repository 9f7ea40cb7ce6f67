#include "platform/xml/Xml.h"

#include <cstring>
#include <sstream>

namespace kavro::xml {
namespace {

const char* semPrefixo(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool mesmoNome(const pugi::xml_node& node, const char* localName)
{
    return node.type() == pugi::node_element && std::strcmp(semPrefixo(node.name()), localName) == 0;
}

void coletaDescendentes(const pugi::xml_node& node, const char* localName, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (mesmoNome(c, localName))
            out.push_back(c);
        coletaDescendentes(c, localName, out);
    }
}

} // namespace

XmlError::~XmlError() = default;

void parse(pugi::xml_document& document, const QByteArray& utf8)
{
    const pugi::xml_parse_result r =
        document.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default | pugi::parse_ws_pcdata_single,
                             pugi::encoding_utf8);
    if (!r)
        throw XmlError(QStringLiteral("XML inválido: %1 (posição %2).").arg(QString::fromUtf8(r.description())).arg(r.offset));
    if (!document.document_element())
        throw XmlError(QStringLiteral("XML inválido: documento sem elemento raiz."));
}

void parse(pugi::xml_document& document, const QString& text)
{
    QString t = text;
    // An XML declaration that names another encoding describes the bytes of a file, not this text.
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    parse(document, t.toUtf8());
}

QString localName(const pugi::xml_node& node) { return QString::fromUtf8(semPrefixo(node.name())); }

pugi::xml_node child(const pugi::xml_node& node, const char* localName)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (mesmoNome(c, localName))
            return c;
    return {};
}

pugi::xml_node firstElement(const pugi::xml_node& node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

std::vector<pugi::xml_node> elements(const pugi::xml_node& node)
{
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            out.push_back(c);
    return out;
}

std::vector<pugi::xml_node> descendants(const pugi::xml_node& node, const char* localName)
{
    std::vector<pugi::xml_node> out;
    coletaDescendentes(node, localName, out);
    return out;
}

pugi::xml_node descendant(const pugi::xml_node& node, const char* localName)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (mesmoNome(c, localName))
            return c;
        if (pugi::xml_node d = descendant(c, localName))
            return d;
    }
    return {};
}

QString text(const pugi::xml_node& node)
{
    QString out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += QString::fromUtf8(c.value());
    return out;
}

QString textAt(const pugi::xml_node& node, const char* path)
{
    pugi::xml_node n = node;
    const QByteArray p(path);
    for (const QByteArray& part : p.split('/')) {
        n = child(n, part.constData());
        if (!n)
            return {};
    }
    return text(n);
}

QString attribute(const pugi::xml_node& node, const char* localName)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(semPrefixo(a.name()), localName) == 0)
            return QString::fromUtf8(a.value());
    return {};
}

QString outerXml(const pugi::xml_node& node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

} // namespace kavro::xml
