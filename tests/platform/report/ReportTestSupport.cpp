/*
 * Looks into reports from two sides: the text commands of a laid-out Page, searched in memory, and
 * finished PDFs, read by running the poppler programs as child processes. Failures of those
 * programs come back as empty values, not exceptions, so callers must check sizes or contents.
 */
#include "ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kavro::report::test {

// The pointers lead into page.commands, so they hold only while the page lives and its commands
// are unchanged.
std::vector<const TextItem*> textItems(const Page& page)
{
    std::vector<const TextItem*> out;
    for (const DrawCommand& c : page.commands)
        if (const auto* t = std::get_if<TextItem>(&c))
            out.push_back(t);
    return out;
}

// Compares the whole text, case included, and gives the first match in command order, or nullptr.
const TextItem* findText(const Page& page, const QString& text)
{
    for (const TextItem* t : textItems(page))
        if (t->text == text)
            return t;
    return nullptr;
}

int countStartingWith(const Page& page, const QString& prefix)
{
    int n = 0;
    for (const TextItem* t : textItems(page))
        n += t->text.startsWith(prefix) ? 1 : 0;
    return n;
}

bool havePdfTools()
{
    // pdftoppm is not required here; rasterizePdfPage looks for it itself.
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

QStringList pdfPages(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.pdf"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    // Closing flushes the data before the other process opens the file.
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), in, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so two pages split into three pieces; the blank
    // last one is dropped.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfInfo(const QString& file, const QString& key)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    if (!p.waitForFinished(30000))
        return {};
    // The colon is part of the match, so "Page" does not pick up the "Pages" line.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

QImage rasterizePdfPage(const QString& file, int dpi)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return {};
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess p;
    // With -singlefile the output is named base.png, without a page number.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), file, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(base + QStringLiteral(".png"));
}

QString outputDir()
{
    const QString dir = QStringLiteral(KAVRO_BINARY_DIR "/test-output/report");
    QDir().mkpath(dir);
    return dir;
}

} // namespace kavro::report::test
