/*
 * Writes a job as text that depends on nothing but the job, so equal jobs give equal output. The
 * page body comes from ComposedPage, with overprints resolved, while the style list comes from the
 * spans as they were written.
 */
#include "platform/dotmatrix/TextPages.h"

#include <algorithm>

namespace kavro::dotmatrix {

namespace {

// Each number ends on the column it names: for column 10 the digits go to indexes 8 and 9. Below
// ten columns the ruler is empty.
QString ruler(int columns)
{
    QString out(qsizetype(columns), u' ');
    for (int c = 10; c <= columns; c += 10) {
        const QString n = QString::number(c);
        for (qsizetype k = 0; k < n.size(); ++k)
            out[c - n.size() + k] = n.at(k);
    }
    while (!out.isEmpty() && out.back() == u' ')
        out.chop(1);
    return out;
}

QString number(int n, int width) { return QString::number(n).rightJustified(width, u' '); }

} // namespace

QString toTextPages(const DotMatrixJob& job)
{
    const PageSettings& s = job.settings;
    QString out;
    out.reserve(qsizetype(job.pages.size()) * (s.lines + 4) * (s.columns / 2 + 6));
    out += QStringLiteral("job %1x%2 %3 %4 spooler=%5\n")
               .arg(s.columns)
               .arg(s.lines)
               .arg(nomeLinha(s.lpp), nomeTamanho(s.pitch), s.spooler ? QStringLiteral("yes") : QStringLiteral("no"));
    // Four blanks and the bar match the width of the line prefix, so ruler and text share their
    // columns.
    const QString rulerLine = QStringLiteral("    |") + ruler(s.columns) + u'\n';
    int pageNo = 0;
    for (const JobPage& page : job.pages) {
        ++pageNo;
        const ComposedPage composed(s, page);
        out += QStringLiteral("page %1\n").arg(pageNo);
        out += rulerLine;
        const int last = std::max(s.lines, composed.lastLine());
        for (int line = 1; line <= last; ++line) {
            const int n = line;
            const char prefix[5] = {n >= 1000 ? char('0' + n / 1000 % 10) : ' ', n >= 100 ? char('0' + n / 100 % 10) : ' ',
                                    n >= 10 ? char('0' + n / 10 % 10) : ' ', char('0' + n % 10), line > s.lines ? '+' : '|'};
            out += QLatin1StringView(prefix, 5);
            out += composed.lineText(line);
            out += u'\n';
        }
        // The heading is written before the first styled span, so a page of plain text has no
        // styles section.
        bool styled = false;
        for (const Span& span : page.spans) {
            if (span.style == TFonte())
                continue;
            if (!styled)
                out += QStringLiteral("styles\n");
            styled = true;
            out += number(span.line, 4) + u' ' + number(span.column, 3) + u' ' + QString::number(span.text.size()) + u' '
                   + nomesFonte(span.style) + u'\n';
        }
        out += QStringLiteral("end page %1\n").arg(pageNo);
    }
    return out;
}

} // namespace kavro::dotmatrix
