#pragma once
// Small ODT documents written for the tests, and the text a reader sees in one.
#include "platform/office/OdtDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace kavro::test {

// An ODT whose body (inside office:text) is `corpo`; `rodape`, when given, is the text of the master
// page's footer in styles.xml.
inline QByteArray odtTeste(const QString& corpo, const QString& rodape = {})
{
    const QString ns = QStringLiteral(
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\"");
    const QString content = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content ") + ns
                            + QStringLiteral("><office:body><office:text>") + corpo
                            + QStringLiteral("</office:text></office:body></office:document-content>");
    std::vector<office::ZipEntry> entradas{
        {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
        {QStringLiteral("META-INF/manifest.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
         "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
         "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
         "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
         "</manifest:manifest>"},
        {QStringLiteral("content.xml"), content.toUtf8()}};
    if (!rodape.isEmpty())
        entradas.push_back({QStringLiteral("styles.xml"),
                            (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles ") + ns
                             + QStringLiteral("><office:master-styles><style:master-page style:name=\"Standard\"><style:footer>"
                                              "<text:p>")
                             + rodape
                             + QStringLiteral("</text:p></style:footer></style:master-page></office:master-styles>"
                                              "</office:document-styles>"))
                                .toUtf8()});
    return office::writeArchive(entradas);
}

// The text of each paragraph of an XML part (spans read through), in the order the paragraphs end: a
// paragraph inside another (in a frame) comes before the one that holds it, which keeps its own text.
inline QStringList paragrafos(const QByteArray& xml)
{
    QStringList out;
    QStringList abertos;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        const bool paragrafo = r.qualifiedName() == u"text:p" || r.qualifiedName() == u"text:h";
        if (r.isStartElement() && paragrafo)
            abertos << QString();
        else if (r.isEndElement() && paragrafo && !abertos.isEmpty())
            out << abertos.takeLast();
        else if (r.isCharacters() && !abertos.isEmpty())
            abertos.last() += r.text();
    }
    return out;
}

// The paragraphs of an ODT's part ("content.xml", "styles.xml").
inline QStringList paragrafosOdt(const QByteArray& odt, const QString& parte = QStringLiteral("content.xml"))
{
    for (const office::ZipEntry& e : office::readArchive(odt))
        if (e.name == parte)
            return paragrafos(e.data);
    return {};
}

} // namespace kavro::test
