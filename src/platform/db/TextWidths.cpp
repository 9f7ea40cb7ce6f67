#include "platform/db/TextWidths.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QHash>
#include <QRegularExpression>

namespace kavro::db {
namespace {

// Walks `s` from `from`, calling `at(i, depth)` for each character outside quotes, with the depth of
// parentheses before it (an opening one counts from the next character on, a closing one from itself);
// the walk stops at the first index `at` answers true for, and answers it (-1 when none).
template <typename At>
qsizetype percorreLarguras(const QString& s, qsizetype from, int depth, At at)
{
    bool quoted = false;
    for (qsizetype i = from; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == ')')
            --depth;
        if (at(i, depth))
            return i;
        if (c == '(')
            ++depth;
    }
    return -1;
}

// The index just past the parenthesis that closes the one before `from`; -1 when it is not closed.
qsizetype fechaParentesesLarguras(const QString& s, qsizetype from)
{
    const qsizetype i = percorreLarguras(s, from, 1, [&](qsizetype j, int depth) { return s[j] == ')' && depth == 0; });
    return i < 0 ? -1 : i + 1;
}

// The pieces of a list split on the commas outside parentheses and quotes.
QStringList separaListaLarguras(const QString& s)
{
    QStringList out;
    qsizetype start = 0;
    percorreLarguras(s, 0, 0, [&](qsizetype i, int depth) {
        if (s[i] == ',' && depth == 0) {
            out << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return false;
    });
    out << s.mid(start).trimmed();
    return out;
}

// The end of an UPDATE's SET list: its WHERE, RETURNING or ';' outside parentheses and quotes.
qsizetype fimDoSetLarguras(const QString& s, qsizetype from)
{
    static const QRegularExpression stop(R"(^\b(WHERE|RETURNING)\b)", QRegularExpression::CaseInsensitiveOption);
    const qsizetype i = percorreLarguras(s, from, 0, [&](qsizetype j, int depth) {
        if (depth != 0)
            return false;
        if (s[j] == ';')
            return true;
        const QChar c = s[j].toUpper();
        return (c == 'W' || c == 'R') && (j == 0 || !s[j - 1].isLetterOrNumber()) && stop.match(QStringView(s).mid(j)).hasMatch();
    });
    return i < 0 ? s.size() : i;
}

QString parametroSozinhoLarguras(const QString& value)
{
    static const QRegularExpression param(R"(^:([A-Za-z_][A-Za-z0-9_$#]*)$)");
    const auto m = param.match(value.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

QString semApelidoLarguras(const QString& column)
{
    const QString c = column.trimmed();
    const qsizetype dot = c.lastIndexOf('.');
    return (dot >= 0 ? c.mid(dot + 1) : c).toUpper();
}

} // namespace

qsizetype textCharacters(QStringView text)
{
    // a pair of UTF-16 units outside the Basic Multilingual Plane is one character
    qsizetype n = text.size();
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --n;
    return n;
}

QString readableColumnName(const QString& column)
{
    // the names are written without accents: the endings that are always accented get theirs back
    static const struct {
        QLatin1StringView sem;
        const char16_t* com;
    } finais[] = {{QLatin1StringView("coes"), u"ções"}, {QLatin1StringView("soes"), u"sões"},
                  {QLatin1StringView("cao"), u"ção"}, {QLatin1StringView("sao"), u"são"}};
    QStringList palavras = column.toLower().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString& palavra : palavras)
        for (const auto& f : finais)
            if (palavra.size() > f.sem.size() && palavra.endsWith(f.sem)) {
                palavra = palavra.chopped(f.sem.size()) + QString::fromUtf16(f.com);
                break;
            }
    QString nome = palavras.join(QLatin1Char(' '));
    if (!nome.isEmpty())
        nome[0] = nome[0].toUpper();
    return nome;
}

std::vector<ColumnParam> columnsWrittenFromParams(const QString& sql)
{
    static const QRegularExpression insert(R"(\bINSERT\s+INTO\s+([A-Za-z0-9_$#]+\.[A-Za-z0-9_$#]+)\s*\()",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression values(R"(^\s*VALUES\s*\()", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(
        R"(\bUPDATE\s+([A-Za-z0-9_$#]+\.[A-Za-z0-9_$#]+)(?:\s+(?!SET\b)[A-Za-z_][A-Za-z0-9_]*)?\s+SET\s+)",
        QRegularExpression::CaseInsensitiveOption);
    const QString s = stripSqlComments(sql);
    std::vector<ColumnParam> out;
    for (auto it = insert.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        const qsizetype colsEnd = fechaParentesesLarguras(s, m.capturedEnd());
        if (colsEnd < 0)
            continue;
        const auto v = values.match(QStringView(s).mid(colsEnd));
        if (!v.hasMatch())
            continue;
        const qsizetype valsStart = colsEnd + v.capturedEnd();
        const qsizetype valsEnd = fechaParentesesLarguras(s, valsStart);
        if (valsEnd < 0)
            continue;
        const QStringList cols = separaListaLarguras(s.mid(m.capturedEnd(), colsEnd - 1 - m.capturedEnd()));
        const QStringList vals = separaListaLarguras(s.mid(valsStart, valsEnd - 1 - valsStart));
        for (qsizetype i = 0; i < cols.size() && i < vals.size(); ++i)
            if (const QString p = parametroSozinhoLarguras(vals[i]); !p.isEmpty())
                out.push_back({m.captured(1).toUpper(), semApelidoLarguras(cols[i]), p});
    }
    for (auto it = update.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        const qsizetype end = fimDoSetLarguras(s, m.capturedEnd());
        for (const QString& atribuicao : separaListaLarguras(s.mid(m.capturedEnd(), end - m.capturedEnd()))) {
            const qsizetype igual = atribuicao.indexOf('=');
            if (igual <= 0)
                continue;
            if (const QString p = parametroSozinhoLarguras(atribuicao.mid(igual + 1)); !p.isEmpty())
                out.push_back({m.captured(1).toUpper(), semApelidoLarguras(atribuicao.left(igual)), p});
        }
    }
    return out;
}

void refuseTextsWiderThanColumns(Query& statement, const Query* dataSet)
{
    // the statements of the update objects are few and run again and again: read each once, with the
    // widths of its text columns (the catalogue is the schema's, made once)
    struct Column {
        ColumnParam written;
        int width = 0;
    };
    static QHash<QString, std::vector<Column>> lidos;
    const QString text = statement.sqlText();
    auto it = lidos.find(text);
    if (it == lidos.end()) {
        std::vector<Column> columns;
        for (ColumnParam& c : columnsWrittenFromParams(text))
            if (const int width = Catalog::shared().columnLength(c.table, c.column); width > 0)
                columns.push_back({std::move(c), width});
        it = lidos.insert(text, std::move(columns));
    }
    for (const Column& column : *it) {
        const ColumnParam& c = column.written;
        const int largura = column.width;
        const Param* p = statement.findParam(c.param);
        if (!p || p->value().typeId() != QMetaType::QString)
            continue;
        const qsizetype tamanho = textCharacters(p->value().toString());
        if (tamanho <= largura)
            continue;
        QString campo = readableColumnName(c.column);
        if (dataSet)
            if (const Field* f = dataSet->findField(c.param); f && !f->displayLabel.isEmpty())
                campo = f->displayLabel;
        throw Error(QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres e o texto informado tem %3. Por favor, verifique!")
                        .arg(campo)
                        .arg(largura)
                        .arg(tamanho));
    }
}

} // namespace kavro::db
