/*
 * Text helpers for queries that are edited in place: the markers to search for, the split of a
 * query into lines and the search for a line, the quoting of names, and the reading and writing of
 * comma lists. They keep no state. fromCommaText undoes the quoting of toCommaText, so the two
 * must change together.
 */
#include "framework/filter/BrowseSqlConvention.h"

#include "platform/db/Query.h"

namespace kavro::framework {

QString whereMarker() { return QStringLiteral("/* Clausula WHERE */"); }

QString orderByMarker() { return QStringLiteral("/* Clausula ORDER BY */"); }

QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    // Doubling keeps an inner quote from ending the name early: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList splitSqlLines(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    // One final line feed ends the last line and opens no new one: "a\r\nb\n" gives a and b, while
    // "a\n\n" gives a and an empty line.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    if (t.isEmpty())
        return {};
    return t.split(QLatin1Char('\n'));
}

int lastLineContaining(const QStringList& lines, const QString& text)
{
    // Searches from the end, so that of several matching lines the last one counts; the comparison
    // heeds case.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

const ColunaLista* findColumn(const QList<ColunaLista>& columns, const QString& name)
{
    // The pointer leads into the caller's list and holds only while that list lives unchanged.
    for (const ColunaLista& c : columns)
        if (c.nome.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList fromCommaText(const QString& text)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString entry;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // Two quotes in a row stand for one inside the entry; a single one closes it.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
            // anything up to the next comma belongs to the entry as well
            while (i < n && text[i] != QLatin1Char(','))
                entry += text[i++];
        } else {
            while (i < n && text[i] != QLatin1Char(','))
                entry += text[i++];
            entry = entry.trimmed();
        }
        // Empty entries count too: "a,,b" gives three entries, but a comma at the very end adds
        // none.
        out << entry;
        if (i < n && text[i] == QLatin1Char(','))
            ++i;
    }
    return out;
}

QString toCommaText(const QStringList& entries)
{
    QStringList parts;
    for (const QString& e : entries) {
        // An empty entry is written as "" so that it survives even as the last one.
        const bool quote = e.isEmpty() || e.contains(QLatin1Char(' ')) || e.contains(QLatin1Char(','))
                           || e.contains(QLatin1Char('"'));
        if (!quote) {
            parts << e;
            continue;
        }
        QString inner = e;
        inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
        parts << QLatin1Char('"') + inner + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(','));
}

QList<ColunaLista> colunasDaConsulta(const db::Query& query)
{
    QList<ColunaLista> out;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::Field& f = query.field(i);
        out << ColunaLista{f.fieldName(), f.caption(), f.dataType()};
    }
    return out;
}

} // namespace kavro::framework
