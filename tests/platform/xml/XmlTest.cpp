// The XML reading rule of the library: a document nested deeper than the limit is refused at parse,
// naming the limit; the walks find elements in document order without recursion, however deep.
#include "platform/xml/Xml.h"

#include <gtest/gtest.h>

using namespace kavro;

namespace {

QByteArray aninhado(int niveis, const QByteArray& folha = {})
{
    QByteArray s;
    s.reserve(niveis * 7 + folha.size());
    for (int i = 0; i < niveis; ++i)
        s += "<a>";
    s += folha;
    for (int i = 0; i < niveis; ++i)
        s += "</a>";
    return s;
}

} // namespace

TEST(XmlRule, ADocumentDeeperThanTheLimitIsRefusedNamingIt)
{
    struct Caso {
        const char* nome;
        int niveis;
        bool aceito;
    } const casos[] = {
        {"at the limit", xml::kProfundidadeMaxima, true},
        {"one past it", xml::kProfundidadeMaxima + 1, false},
        {"200,000 levels", 200000, false},
        {"1,000,000 levels", 1000000, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pugi::xml_document d;
        if (c.aceito) {
            EXPECT_NO_THROW(xml::parse(d, aninhado(c.niveis)));
            continue;
        }
        try {
            xml::parse(d, aninhado(c.niveis));
            FAIL() << "parsed";
        } catch (const xml::XmlError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("256"))) << qPrintable(e.message());
        }
        EXPECT_FALSE(d.document_element()) << "the refused tree is not kept";
    }
    // depth counts elements, not the text inside the deepest one
    pugi::xml_document d;
    EXPECT_NO_THROW(xml::parse(d, aninhado(xml::kProfundidadeMaxima, "texto<![CDATA[x]]><!-- c -->")));
}

TEST(XmlRule, WalksFindElementsInDocumentOrderAtAnyDepth)
{
    pugi::xml_document d;
    xml::parse(d, QByteArray("<r><n:x i='1'><y><x i='2'/></y></n:x><z/><x i='3'><w><w><x i='4'/></w></w></x></r>"));
    QStringList ids;
    for (const pugi::xml_node& n : xml::descendants(d.document_element(), "x"))
        ids << xml::attribute(n, "i");
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(xml::attribute(xml::descendant(d.document_element(), "x"), "i"), "1");
    EXPECT_FALSE(xml::descendant(d.document_element(), "nenhum"));
    // below one element only: its siblings are not its descendants
    const pugi::xml_node z = xml::child(d.document_element(), "z");
    EXPECT_TRUE(xml::descendants(z, "x").empty());
    const pugi::xml_node primeiro = xml::child(d.document_element(), "x");
    ids.clear();
    for (const pugi::xml_node& n : xml::descendants(primeiro, "x"))
        ids << xml::attribute(n, "i");
    EXPECT_EQ(ids, QStringList{"2"});
    int elementos = 0;
    xml::forEachElement(d, [&](const pugi::xml_node&) { ++elementos; });
    EXPECT_EQ(elementos, 9);

    // the deepest document accepted, walked to its bottom
    pugi::xml_document fundo;
    xml::parse(fundo, aninhado(xml::kProfundidadeMaxima - 1, "<alvo/>"));
    EXPECT_TRUE(xml::descendant(fundo, "alvo"));
    EXPECT_EQ(xml::descendants(fundo, "a").size(), size_t(xml::kProfundidadeMaxima - 1));
}

// An element's namespace: its prefix's (or the default) binding, declared on it or on its nearest
// ancestor that declares it; empty when none is.
TEST(XmlRule, TheNamespaceOfANameIsItsNearestDeclaration)
{
    pugi::xml_document d;
    xml::parse(d, QStringLiteral("<a xmlns=\"urn:a\" xmlns:p=\"urn:p\"><b><p:c/><d xmlns=\"urn:d\"><e/></d><f xmlns=\"\"/><q:g/></b></a>"));
    const pugi::xml_node a = d.document_element();
    const struct {
        const char* elemento;
        const char* espaco;
    } casos[] = {{"a", "urn:a"}, {"b", "urn:a"}, {"c", "urn:p"}, {"d", "urn:d"}, {"e", "urn:d"}, {"f", ""}, {"g", ""}};
    for (const auto& c : casos)
        EXPECT_EQ(xml::namespaceUri(c.elemento == std::string("a") ? a : xml::descendant(a, c.elemento)), QString::fromLatin1(c.espaco)) << c.elemento;
}
