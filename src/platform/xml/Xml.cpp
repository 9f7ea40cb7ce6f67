#include "platform/xml/Xml.h"

#include <QByteArrayList>
#include <QLoggingCategory>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// The parser's own text of a refused document, at debug level.
Q_LOGGING_CATEGORY(lcKavroXml, "kavro.xml", QtInfoMsg)

namespace kavro::xml {
namespace {

pugi::xml_node firstElementOf(const pugi::xml_node& node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

const char* semPrefixo(const char* name)
{
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool mesmoNome(const pugi::xml_node& node, const char* localName)
{
    return node.type() == pugi::node_element && std::strcmp(semPrefixo(node.name()), localName) == 0;
}

// The next element of a walk in document order below `raiz` (depth first, without recursion); null
// after the last.
pugi::xml_node proximoElemento(const pugi::xml_node& atual, const pugi::xml_node& raiz)
{
    if (pugi::xml_node c = firstElementOf(atual))
        return c;
    for (pugi::xml_node n = atual; n && n != raiz; n = n.parent())
        for (pugi::xml_node s = n.next_sibling(); s; s = s.next_sibling())
            if (s.type() == pugi::node_element)
                return s;
    return {};
}

// The deepest nesting of elements passes `limite`. pugixml's own traversal walks the tree in a loop
// inside the library (one call a node, not four), and stops at the first element too deep.
bool passaDaProfundidade(pugi::xml_document& documento, int limite)
{
    struct Profundidade : pugi::xml_tree_walker {
        int limite = 0;
        bool passou = false;
        bool for_each(pugi::xml_node& n) override
        {
            // depth() counts the ancestors below the document: an element at 0 is at level 1.
            if (depth() >= limite && n.type() == pugi::node_element) {
                passou = true;
                return false;
            }
            return true;
        }
    } walker;
    walker.limite = limite;
    documento.traverse(walker);
    return walker.passou;
}

} // namespace

XmlError::~XmlError() = default;
XmlDepthError::~XmlDepthError() = default;

namespace {

// What went wrong in the parser's words (English) told in ours.
QString motivoXmlInvalido(pugi::xml_parse_status status)
{
    switch (status) {
    case pugi::status_out_of_memory: return QStringLiteral("memória insuficiente para ler o documento");
    case pugi::status_unrecognized_tag: return QStringLiteral("marcação não reconhecida");
    case pugi::status_bad_pi: return QStringLiteral("instrução de processamento ou declaração XML malformada");
    case pugi::status_bad_comment: return QStringLiteral("comentário malformado");
    case pugi::status_bad_cdata: return QStringLiteral("seção CDATA malformada");
    case pugi::status_bad_doctype: return QStringLiteral("declaração de tipo de documento malformada");
    case pugi::status_bad_pcdata: return QStringLiteral("texto malformado");
    case pugi::status_bad_start_element: return QStringLiteral("marca de abertura de elemento malformada");
    case pugi::status_bad_attribute: return QStringLiteral("atributo malformado");
    case pugi::status_bad_end_element: return QStringLiteral("marca de fechamento de elemento malformada");
    case pugi::status_end_element_mismatch: return QStringLiteral("marca de fechamento não corresponde à de abertura");
    case pugi::status_append_invalid_root: return QStringLiteral("elemento raiz inválido");
    case pugi::status_no_document_element: return QStringLiteral("documento sem elemento raiz");
    default: return QStringLiteral("documento malformado");
    }
}

// The checks after pugixml's parse: its result, a root element, the depth bound.
void confereParse(pugi::xml_document& document, const pugi::xml_parse_result& r)
{
    if (!r) {
        qCDebug(lcKavroXml) << "pugixml:" << r.description() << "at offset" << qint64(r.offset);
        throw XmlError(QStringLiteral("XML inválido: %1 (posição %2).").arg(motivoXmlInvalido(r.status)).arg(r.offset));
    }
    if (!document.document_element())
        throw XmlError(QStringLiteral("XML inválido: documento sem elemento raiz."));
    if (passaDaProfundidade(document, kProfundidadeMaxima)) {
        document.reset();
        throw XmlDepthError(QStringLiteral("XML recusado: os elementos passam de %1 níveis de aninhamento.").arg(kProfundidadeMaxima));
    }
}

constexpr unsigned kOpcoesParse = pugi::parse_default | pugi::parse_ws_pcdata_single;

unsigned opcoesParse(TextoElemento textos)
{
    return textos == TextoElemento::NoElemento ? kOpcoesParse | pugi::parse_embed_pcdata : kOpcoesParse;
}

// pugixml decodes a reference to the null character (&#0;, &#x0;), which XML forbids, into a NUL that
// ends the value there: "12&#0;34" would read as 12, and a text made only of it as no text at all.
// A document whose values are read as the sender wrote them refuses it.
void recusaReferenciaNula(const char* texto, size_t tamanho, TextoElemento textos)
{
    if (textos != TextoElemento::NoElemento)
        return;
    const char* fim = texto + tamanho;
    for (const char* p = texto; (p = static_cast<const char*>(std::memchr(p, '&', size_t(fim - p)))) != nullptr; ++p) {
        if (fim - p < 4 || p[1] != '#')
            continue;
        const char* d = p + 2;
        if (*d == 'x')
            ++d;
        const char* inicio = d;
        while (d < fim && *d == '0')
            ++d;
        if (d > inicio && d < fim && *d == ';')
            throw XmlError(QStringLiteral("XML inválido: referência ao caractere nulo (posição %1).").arg(qint64(p - texto)));
    }
}

} // namespace

void parse(pugi::xml_document& document, const QByteArray& utf8, TextoElemento textos)
{
    recusaReferenciaNula(utf8.constData(), size_t(utf8.size()), textos);
    confereParse(document, document.load_buffer(utf8.constData(), size_t(utf8.size()), opcoesParse(textos), pugi::encoding_utf8));
}

void parse(pugi::xml_document& document, const QString& text, TextoElemento textos)
{
    QStringView t = text;
    // An XML declaration that names another encoding describes the bytes of a file, not this text.
    if (t.startsWith(QChar(0xFEFF)))
        t = t.mid(1);
    // The text encoded straight into a buffer the document takes over and parses in place: no
    // second copy of the bytes.
    QStringEncoder utf8(QStringEncoder::Utf8);
    const qsizetype espaco = utf8.requiredSpace(t.size());
    char* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(size_t(std::max<qsizetype>(espaco, 1))));
    if (!buffer)
        throw std::bad_alloc();
    const char* fim = utf8.appendToBuffer(buffer, t);
    try {
        recusaReferenciaNula(buffer, size_t(fim - buffer), textos);
    } catch (...) {
        pugi::get_memory_deallocation_function()(buffer);
        throw;
    }
    confereParse(document, document.load_buffer_inplace_own(buffer, size_t(fim - buffer), opcoesParse(textos), pugi::encoding_utf8));
}

QString localName(const pugi::xml_node& node) { return QString::fromUtf8(semPrefixo(node.name())); }

QString namespaceUri(const pugi::xml_node& node)
{
    const char* nome = node.name();
    const char* doisPontos = std::strchr(nome, ':');
    const std::string prefixo(nome, doisPontos ? size_t(doisPontos - nome) : 0);
    if (prefixo == "xml")
        return QStringLiteral("http://www.w3.org/XML/1998/namespace");
    const std::string declaracao = prefixo.empty() ? std::string("xmlns") : "xmlns:" + prefixo;
    for (pugi::xml_node n = node; n.type() == pugi::node_element; n = n.parent())
        if (const pugi::xml_attribute a = n.attribute(declaracao.c_str()))
            return QString::fromUtf8(a.value());
    return {};
}

pugi::xml_node child(const pugi::xml_node& node, const char* localName)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (mesmoNome(c, localName))
            return c;
    return {};
}

pugi::xml_node firstElement(const pugi::xml_node& node) { return firstElementOf(node); }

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
    for (pugi::xml_node n = firstElementOf(node); n; n = proximoElemento(n, node))
        if (mesmoNome(n, localName))
            out.push_back(n);
    return out;
}

pugi::xml_node descendant(const pugi::xml_node& node, const char* localName)
{
    for (pugi::xml_node n = firstElementOf(node); n; n = proximoElemento(n, node))
        if (mesmoNome(n, localName))
            return n;
    return {};
}

void forEachElement(const pugi::xml_node& node, const std::function<void(const pugi::xml_node&)>& visit)
{
    for (pugi::xml_node n = firstElementOf(node); n; n = proximoElemento(n, node))
        visit(n);
}

QString text(const pugi::xml_node& node)
{
    QString out;
    // A text node's value is no text of an element; an element's is its first text, when the parse
    // kept it there.
    if (const char* proprio = node.value(); *proprio && node.type() == pugi::node_element)
        out = QString::fromUtf8(proprio);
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

namespace {

// pugixml's output gathered in one buffer, without a stream's copies.
struct StringXmlWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

} // namespace

QString outerXml(const pugi::xml_node& node)
{
    StringXmlWriter out;
    node.print(out, "", pugi::format_raw);
    return QString::fromUtf8(out.text.data(), qsizetype(out.text.size()));
}

QString documentXml(const pugi::xml_document& doc)
{
    StringXmlWriter out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(out.text.data(), qsizetype(out.text.size()));
}

} // namespace kavro::xml
