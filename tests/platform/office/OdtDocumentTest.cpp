// Merging ODT templates: placeholders as typed and split over the runs a word processor makes, values
// that XML must escape, placeholders without a value, headers and footers, and the archive rules an
// office program checks (mimetype first and stored).
#include "OdtTeste.h"

#include "platform/core/Exceptions.h"
#include "platform/office/OdtDocument.h"

#include <gtest/gtest.h>

namespace kavro::office {
namespace {

using test::odtTeste;
using test::paragrafosOdt;

// corpo is the XML of the document body, so the brackets of a placeholder are written escaped
// there; esperado is the plain text after the merge, one string per paragraph. nome becomes part
// of the test's name, which GoogleTest wants unique and made of letters and digits.
struct CasoMerge {
    const char* nome;
    const char* corpo;
    QStringList esperado;
};

// NOME carries accents, an ampersand and angle brackets, so a value written raw would damage the
// XML. VAZIO is listed with empty text and vanishes from the result, unlike OUTRO, which is not
// listed and stays as typed.
const MergeValues kValores{{"NOME", "Frigorífico São João & Filhos <Matriz>"},
                           {"CNPJ", "11.222.333/0001-81"},
                           {"VAZIO", ""}};

class Merge : public ::testing::TestWithParam<CasoMerge> {};

// Only the text of each paragraph is compared, so the cases do not fix which run receives the
// value when a placeholder was split.
TEST_P(Merge, ReplacesThePlaceholdersAsTheReaderSeesThem)
{
    const QByteArray odt = odtTeste(QString::fromUtf8(GetParam().corpo));
    const QByteArray resultado = mergeOdt(odt, kValores);
    EXPECT_EQ(paragrafosOdt(resultado), GetParam().esperado);
    EXPECT_TRUE(isOdt(resultado));
}

// In splitOverRuns the pieces "<<CN", "PJ>" and ">" read together as <<CNPJ>> and are replaced as
// one. The paragraph is the limit of that joining: the same name cut by a paragraph end is left
// alone. A text box inside a frame has a paragraph of its own, listed before the one around it,
// whose text "antes" and "depois" closes up as "antesdepois".
INSTANTIATE_TEST_SUITE_P(
    Casos, Merge,
    ::testing::Values(
        CasoMerge{"plain", "<text:p>Empresa: &lt;&lt;NOME&gt;&gt;.</text:p>",
                  {"Empresa: Frigorífico São João & Filhos <Matriz>."}},
        CasoMerge{"twice", "<text:p>&lt;&lt;CNPJ&gt;&gt; e &lt;&lt;CNPJ&gt;&gt;</text:p>",
                  {"11.222.333/0001-81 e 11.222.333/0001-81"}},
        CasoMerge{"anyCase", "<text:p>&lt;&lt;cnpj&gt;&gt;</text:p>", {"11.222.333/0001-81"}},
        CasoMerge{"splitOverRuns",
                  "<text:p>CNPJ <text:span text:style-name=\"T1\">&lt;&lt;CN</text:span>"
                  "<text:span text:style-name=\"T2\">PJ&gt;</text:span>&gt; fim</text:p>",
                  {"CNPJ 11.222.333/0001-81 fim"}},
        CasoMerge{"splitInNestedSpans",
                  "<text:p>&lt;<text:span>&lt;NO<text:span>M</text:span></text:span>E&gt;&gt;!</text:p>",
                  {"Frigorífico São João & Filhos <Matriz>!"}},
        CasoMerge{"withoutValueStays", "<text:p>&lt;&lt;OUTRO&gt;&gt; &lt;&lt;VAZIO&gt;&gt;|</text:p>", {"<<OUTRO>> |"}},
        CasoMerge{"notAcrossParagraphs", "<text:p>&lt;&lt;CN</text:p><text:p>PJ&gt;&gt;</text:p>", {"<<CN", "PJ>>"}},
        CasoMerge{"tableCellAndFrame",
                  "<table:table><table:table-row><table:table-cell><text:p>&lt;&lt;CNPJ&gt;&gt;</text:p>"
                  "</table:table-cell></table:table-row></table:table>"
                  "<text:p>antes<draw:frame><draw:text-box><text:p>&lt;&lt;NOME&gt;&gt;</text:p></draw:text-box></draw:frame>"
                  "depois</text:p>",
                  {"11.222.333/0001-81", "Frigorífico São João & Filhos <Matriz>", "antesdepois"}}),
    [](const ::testing::TestParamInfo<CasoMerge>& i) { return std::string(i.param.nome); });

TEST(MergeOdt, FixesTheValueOfEachPlaceholderNotThePatternOfAnother)
{
    // "<<<<NOME>>>>" holds the placeholder once: the brackets around it stay as text
    const QByteArray odt = odtTeste(QStringLiteral("<text:p>&lt;&lt;&lt;&lt;NOME&gt;&gt;&gt;&gt;</text:p>"));
    // Matching has to settle on the inner brackets. Taken from the first two, the name would read
    // "<<NOME", which has no value, and nothing would be replaced.
    EXPECT_EQ(paragrafosOdt(mergeOdt(odt, {{"NOME", "X"}})), QStringList{"<<X>>"});
}

TEST(MergeOdt, ValuesAreWrittenAsTextAndTheFooterIsMergedToo)
{
    // The second argument gives the document a footer, which is read back from styles.xml and not
    // from content.xml.
    const QByteArray odt = odtTeste(QStringLiteral("<text:p>&lt;&lt;NOME&gt;&gt;</text:p>"),
                                    QStringLiteral("Página de &lt;&lt;CNPJ&gt;&gt;"));
    const QByteArray resultado = mergeOdt(odt, kValores);
    EXPECT_EQ(paragrafosOdt(resultado, QStringLiteral("styles.xml")), QStringList{"Página de 11.222.333/0001-81"});
    // If the archive had no content.xml this would stay empty and the checks below would fail, so
    // a lost entry cannot pass unnoticed.
    QByteArray content;
    for (const ZipEntry& e : readArchive(resultado))
        if (e.name == QLatin1String("content.xml"))
            content = e.data;
    // The raw bytes are searched because reading the paragraphs back would undo the escaping. The
    // pair C3 A3 is "ã" in UTF-8.
    EXPECT_TRUE(content.contains("S\xC3\xA3o Jo\xC3\xA3o &amp; Filhos &lt;Matriz&gt;")) << content.constData();
    EXPECT_TRUE(content.startsWith("<?xml")) << "the declaration stays, once";
    // A second declaration further on would still satisfy startsWith, hence the count.
    EXPECT_EQ(content.count("<?xml"), 1);
}

TEST(MergeOdt, TheArchiveKeepsItsEntriesWithTheMimetypeFirstAndStored)
{
    // An empty value list leaves nothing to replace, so the checks concern the archive alone.
    const QByteArray resultado = mergeOdt(odtTeste(QStringLiteral("<text:p>x</text:p>")), {});
    const std::vector<ZipEntry> entradas = readArchive(resultado);
    // The size is asserted, not just expected, because the lines below index the three entries.
    ASSERT_EQ(entradas.size(), 3u);
    EXPECT_EQ(entradas[0].name, "mimetype");
    EXPECT_EQ(entradas[1].name, "META-INF/manifest.xml");
    EXPECT_EQ(entradas[2].name, "content.xml");
    // a stored entry: the local header's method field (offset 8) is 0 and the name sits at 30
    EXPECT_EQ(resultado.mid(0, 4), QByteArray("PK\x03\x04", 4));
    // The method field is two bytes wide, so both have to be zero.
    EXPECT_EQ(resultado.at(8), '\0');
    EXPECT_EQ(resultado.at(9), '\0');
    // The fixed part of a local header is 30 bytes long, and "mimetype" fills the 8 after it.
    EXPECT_EQ(resultado.mid(30, 8), "mimetype");
}

TEST(MergeOdt, WhatIsNoOdtIsToldApart)
{
    // The two small archives differ in what is wrong: one has a mimetype entry naming another
    // document type, the other has no such entry. The truncated one loses the central directory,
    // which a ZIP keeps at its end.
    const struct {
        const char* nome;
        QByteArray bytes;
        bool odt;
    } casos[] = {
        {"odt", odtTeste(QStringLiteral("<text:p/>")), true},
        {"word 97", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 resto", 16), false},
        {"empty", QByteArray(), false},
        {"zip of something else", writeArchive({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}}), false},
        {"zip without mimetype", writeArchive({{"content.xml", "<a/>"}}), false},
        {"truncated odt", odtTeste(QStringLiteral("<text:p/>")).left(60), false},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(isOdt(c.bytes), c.odt) << c.nome;
        if (!c.odt) {
            // Even with no values to merge, such input has to throw; handing it back untouched
            // would fail here.
            EXPECT_THROW(mergeOdt(c.bytes, {}), Error) << c.nome;
        }
    }
}

} // namespace
} // namespace kavro::office
