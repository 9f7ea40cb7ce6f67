/*
 * Compiles a typed criterion into an SQL condition and builds the sort clause and final statement
 * around it. The text is first cut into tokens, then a recursive descent parser reads OR, AND,
 * parentheses and single comparisons, writing the SQL as it goes. Column names must be found in
 * the given list, and typed values are moved into parameters, so the output holds only names,
 * operators and parameter references from the input. Input that does not fit the grammar ends in
 * CriterioInvalido, mostly with a position counted from 1. The remaining functions join
 * conditions, read and write sort entries, and wrap a base query.
 */
#include "framework/filter/FilterCriterion.h"

#include "framework/filter/FilterValues.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace kavro::framework {
namespace {

// Keywords come out as Name; the parser decides by position what they mean. pos counts from 0 and
// the messages add 1.
struct Token {
    enum Kind { End, Name, QuotedName, Param, Text, Number, Sign, Op, Open, Close } kind = End;
    QString text;    // names without quotes, texts without quotes, operators as written
    qsizetype pos = 0;
};

[[noreturn]] void refuse(const QString& detail) { throw CriterioInvalido(detail); }

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNamePart = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            t.kind = c == QLatin1Char('"') ? Token::QuotedName : Token::Text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    // A doubled quote stands for one quote inside the text: 'D''Agua' gives
                    // D'Agua. A single one ends it.
                    if (i + 1 < n && s[i + 1] == c) {
                        t.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed)
                refuse(QStringLiteral("Aspas sem fechamento na posição %1.").arg(t.pos + 1));
        } else if (c == QLatin1Char(':')) {
            ++i;
            while (i < n && isNamePart(s[i]))
                t.text += s[i++];
            if (t.text.isEmpty())
                refuse(QStringLiteral("Parâmetro sem nome na posição %1.").arg(t.pos + 1));
            t.kind = Token::Param;
        } else if (c.isDigit() || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && i + 1 < n && s[i + 1].isDigit())) {
            // Takes digits, points and commas in one run, so 1.234,56 is one token and so is
            // 1.2.3. Whether it is a number is settled later, in value.
            t.kind = Token::Number;
            t.text += s[i++];
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.') || s[i] == QLatin1Char(',')))
                t.text += s[i++];
        } else if (isNameStart(c)) {
            t.kind = Token::Name;
            while (i < n && isNamePart(s[i]))
                t.text += s[i++];
        } else if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            t.kind = Token::Sign;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.kind = c == QLatin1Char('(') ? Token::Open : Token::Close;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = Token::Op;
            t.text = c;
            ++i;
            // Only <=, <> and >= are joined. In =< the two signs stay separate tokens, and the
            // parser refuses the second where it expects a value.
            if (i < n && ((c == QLatin1Char('<') && (s[i] == QLatin1Char('=') || s[i] == QLatin1Char('>')))
                          || (c == QLatin1Char('>') && s[i] == QLatin1Char('='))))
                t.text += s[i++];
        } else {
            refuse(QStringLiteral("Caractere inesperado '%1' na posição %2.").arg(c).arg(i + 1));
        }
        out.push_back(t);
    }
    // The closing End token lets the parser look at the next token without checking for the end,
    // and its position lets a message point just past the text.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

class Compiler {
public:
    // Tokenizing happens in the initializer, so an unclosed quote or a stray character is refused
    // before params is touched. The columns and params are held by reference and must outlive the
    // compiler.
    Compiler(const QString& criterion, const QList<ColunaLista>& columns, ListaParametros& params)
        : criterion_(criterion), tokens_(tokenize(criterion)), columns_(columns), params_(params) {}

    QString run()
    {
        if (peek().kind == Token::End)
            return {};
        QString sql = orExpression();
        // Catches what the grammar leaves over, such as the last parenthesis in A = 1 ) or a
        // second comparison without AND or OR.
        if (peek().kind != Token::End)
            refuse(QStringLiteral("Texto inesperado na posição %1.").arg(peek().pos + 1));
        return sql;
    }

private:
    const Token& peek() const { return tokens_[pos_]; }
    // May step over End, but the callers that can meet it there refuse at once, so peek does not
    // read past the vector.
    Token take() { return tokens_[pos_++]; }
    bool isWord(const Token& t, const char* w) const
    {
        return t.kind == Token::Name && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // OR is the outermost level, so AND binds tighter, as in SQL: in A = 1 OR B = 2 AND C = 3 the
    // last two are read together. The order of the text is kept, so no extra parentheses are
    // needed.
    QString orExpression()
    {
        QString sql = andExpression();
        while (isWord(peek(), "OR")) {
            take();
            sql += QStringLiteral(" OR ") + andExpression();
        }
        return sql;
    }

    QString andExpression()
    {
        QString sql = factor();
        // The AND inside a BETWEEN does not get here, because predicate has already taken it. In A
        // BETWEEN 1 AND 5 AND B = 2 only the second AND joins conditions.
        while (isWord(peek(), "AND")) {
            take();
            sql += QStringLiteral(" AND ") + factor();
        }
        return sql;
    }

    QString factor()
    {
        if (peek().kind == Token::Open) {
            // each level costs stack: a pasted text of thousands of parentheses is refused, not followed
            if (++depth_ > kMaxDepth)
                refuse(QStringLiteral("Parênteses aninhados demais (mais de %1) na posição %2.")
                           .arg(kMaxDepth)
                           .arg(peek().pos + 1));
            take();
            const QString inner = orExpression();
            // Counting back down makes the limit one of nesting, not of how many groups there are:
            // ( A = 1 ) AND ( B = 2 ) stays at depth 1. A refusal skips this, which is harmless
            // since the compiler is then discarded.
            --depth_;
            if (peek().kind != Token::Close)
                refuse(QStringLiteral("Parêntese sem fechamento na posição %1.").arg(peek().pos + 1));
            take();
            return QStringLiteral("( ") + inner + QStringLiteral(" )");
        }
        return predicate();
    }

    const ColunaLista& column()
    {
        const Token t = take();
        if (t.kind != Token::Name && t.kind != Token::QuotedName)
            refuse(QStringLiteral("Esperado um campo na posição %1.").arg(t.pos + 1));
        // An unquoted keyword cannot be a column, even if the list has one of that name; written
        // in double quotes it is a QuotedName and is looked up.
        if (t.kind == Token::Name && isKeyword(t))
            refuse(QStringLiteral("Esperado um campo na posição %1.").arg(t.pos + 1));
        const ColunaLista* c = findColumn(columns_, t.text);
        if (!c)
            refuse(QStringLiteral("Campo desconhecido: %1").arg(t.text));
        return *c;
    }

    bool isKeyword(const Token& t) const
    {
        return isWord(t, "AND") || isWord(t, "OR") || isWord(t, "LIKE") || isWord(t, "BETWEEN");
    }

    QString predicate()
    {
        const ColunaLista& c = column();
        const QString quoted = quotedIdentifier(c.nome);
        const Token op = peek();
        if (isWord(op, "LIKE")) {
            take();
            // LIKE compares texts, so the column goes through textExpression with its type and the
            // value is bound as String, without conversion to the column's type.
            return textExpression(quoted, c.tipo) + QStringLiteral(" like ") + value(c, true);
        }
        if (isWord(op, "BETWEEN")) {
            take();
            // The lower value is compiled in its own statement so that its parameter is created,
            // and numbered, before the upper one.
            const QString low = value(c, false);
            if (!isWord(peek(), "AND"))
                refuse(QStringLiteral("Esperado AND na posição %1.").arg(peek().pos + 1));
            take();
            const QString high = value(c, false);
            return quoted + QStringLiteral(" BETWEEN ") + low + QStringLiteral(" AND ") + high;
        }
        if (op.kind == Token::Op) {
            take();
            return quoted + QLatin1Char(' ') + op.text + QLatin1Char(' ') + value(c, false);
        }
        // refuse does not return, so the function needs no value here. Forms outside this grammar,
        // such as A IS NULL, end up here.
        refuse(QStringLiteral("Esperado um operador na posição %1.").arg(op.pos + 1));
    }

    // A parameter of the list, or a typed text or (signed) number made into a new parameter.
    QString value(const ColunaLista& c, bool like)
    {
        Token t = take();
        // Joins the sign to its number: - 5 becomes -5 at the position of the sign, and a plus is
        // dropped. A sign before a quoted text or a parameter is refused.
        if (t.kind == Token::Sign) {
            const Token number = take();
            if (number.kind != Token::Number)
                refuse(QStringLiteral("Esperado um número na posição %1.").arg(number.pos + 1));
            const qsizetype at = t.pos;
            const QString sign = t.text == QLatin1String("-") ? t.text : QString();
            t = number;
            t.text = sign + number.text;
            t.pos = at;
        }
        // An existing parameter is referred to under the list's spelling and nothing is added, so
        // its value and type stay as the list has them.
        if (t.kind == Token::Param) {
            const ParametroFiltro* p = findParameter(params_, t.text);
            if (!p)
                refuse(QStringLiteral("Parâmetro desconhecido: :%1").arg(t.text));
            return QLatin1Char(':') + p->name;
        }
        if (t.kind != Token::Text && t.kind != Token::Number)
            refuse(QStringLiteral("Esperado um valor na posição %1.").arg(t.pos + 1));
        // a new name, used neither by the list nor by the criterion: a statement with a typed value
        // never reads like the one applied before it
        ParametroFiltro p;
        p.name = nextFilterParameterName(params_, criterion_);
        if (like) {
            p.value = t.text;
            p.type = db::FieldType::String;
        } else {
            QString text = t.text;
            const db::FieldType type = comparisonType(c.tipo);
            // a number written with a decimal point is read as the database writes it
            if (t.kind == Token::Number && type == db::FieldType::Float && text.contains(QLatin1Char('.'))
                && !text.contains(QLatin1Char(','))) {
                bool ok = false;
                const double d = text.toDouble(&ok);
                if (!ok)
                    refuse(QStringLiteral("Número inválido: %1").arg(text));
                p.value = d;
            } else {
                try {
                    p.value = comparisonValue(text, c.tipo);
                } catch (const CriterioInvalido&) {
                    throw;
                } catch (const Error& e) {
                    refuse(e.message());
                }
            }
            p.type = type;
        }
        // Appended only once the conversion has succeeded, and before the next value asks for a
        // free name.
        params_.push_back(p);
        return QLatin1Char(':') + p.name;
    }

    static constexpr int kMaxDepth = 100;

    QString criterion_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
    const QList<ColunaLista>& columns_;
    ListaParametros& params_;
};

} // namespace

// Ignores case, so :codigo finds CODIGO. The pointer leads into the list and must not be kept once
// the list grows.
ParametroFiltro* findParameter(ListaParametros& params, const QString& name)
{
    for (ParametroFiltro& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

const ParametroFiltro* findParameter(const ListaParametros& params, const QString& name)
{
    for (const ParametroFiltro& p : params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Answers the prefix with the lowest number free in both the list and the text. With prefix X,
// parameters X1 and X3 and :X2 in the criterion, the result is X4.
QString nextFilterParameterName(const ListaParametros& params, const QString& criterion, const QString& prefix)
{
    QSet<int> used;
    const QRegularExpression whole(QStringLiteral("^%1(\\d+)$").arg(QRegularExpression::escape(prefix)),
                                   QRegularExpression::CaseInsensitiveOption);
    for (const ParametroFiltro& p : params) {
        const auto m = whole.match(p.name);
        // Digits too long for an int give 0, which is below the first number tried and so blocks
        // nothing.
        if (m.hasMatch())
            used.insert(m.captured(1).toInt());
    }
    // The digits in the lookahead matter: without them :X12A would match as :X1 after backtracking
    // and block a number that is not in use.
    const QRegularExpression inText(QStringLiteral(":%1(\\d+)(?![0-9A-Za-z_$#])").arg(QRegularExpression::escape(prefix)),
                                    QRegularExpression::CaseInsensitiveOption);
    for (auto it = inText.globalMatch(criterion); it.hasNext();)
        used.insert(it.next().captured(1).toInt());
    int n = 1;
    while (used.contains(n))
        ++n;
    return prefix + QString::number(n);
}

// Parameters are added to params while the text is being read, so after a refusal it can already
// hold those of the part before the error. A blank criterion gives an empty condition.
QString compileCriterion(const QString& criterion, const QList<ColunaLista>& columns, ListaParametros& params)
{
    return Compiler(criterion, columns, params).run();
}

// The parentheses keep an OR inside its own part: A = 1 OR B = 2 with C = 3 gives (A = 1 OR B = 2)
// AND (C = 3). A single condition gets them too, so more can be added after it with AND.
QString joinConditions(const QString& criterion, const QString& extra)
{
    const QString c = criterion.trimmed();
    const QString e = extra.trimmed();
    if (!c.isEmpty() && !e.isEmpty())
        return QLatin1Char('(') + c + QStringLiteral(") AND (") + e + QLatin1Char(')');
    if (!c.isEmpty())
        return QLatin1Char('(') + c + QLatin1Char(')');
    if (!e.isEmpty())
        return QLatin1Char('(') + e + QLatin1Char(')');
    return {};
}

SortEntry parseSortEntry(const QString& entry)
{
    SortEntry s;
    QString t = entry.trimmed();
    // The suffix is looked for before the quotes are removed, so a quoted name like "Valor desc"
    // ends in a quote and is not taken as descending. The 5 is the length of the blank and desc.
    if (t.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
        s.descending = true;
        t = t.left(t.size() - 5).trimmed();
    }
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // Doubled quotes inside become single: "A ""B""" gives A "B".
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        t = t.mid(1, t.size() - 2);
        t.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    s.column = t;
    return s;
}

// Writes the name without quotes; parseSortEntry accepts both forms.
QString sortEntryText(const SortEntry& entry)
{
    return entry.descending ? entry.column + QStringLiteral(" desc") : entry.column;
}

// Blank entries are skipped, and if none remain the result is empty, with neither marker nor order
// by. The name comes from the column list, so Nome desc and Idade give the two quoted names with
// desc after the first.
QString sortClause(const QStringList& entries, const QList<ColunaLista>& columns)
{
    QStringList parts;
    for (const QString& e : entries) {
        const SortEntry s = parseSortEntry(e);
        if (s.column.isEmpty())
            continue;
        const ColunaLista* c = findColumn(columns, s.column);
        if (!c)
            throw CriterioInvalido(QStringLiteral("Campo desconhecido na classificação: %1").arg(s.column));
        parts << quotedIdentifier(c->nome) + (s.descending ? QStringLiteral(" desc") : QString());
    }
    if (parts.isEmpty())
        return {};
    return orderByMarker() + QStringLiteral(" order by ") + parts.join(QLatin1Char(','));
}

QString filteredCommand(const QString& baseSql, const QString& condition, const QString& sort, bool test)
{
    // The line break keeps the closing parenthesis out of a line comment at the end of the base
    // query, which would otherwise swallow it.
    QString base = baseSql;
    if (!base.endsWith(QLatin1Char('\n')))
        base += QLatin1Char('\n');
    QString sql = QStringLiteral("SELECT * FROM ( ") + base + QStringLiteral(") X");
    // The test form has the database check the whole statement, sort included, without returning
    // rows. condition must come in parentheses, as joinConditions gives it: in A = 1 OR B = 2 and
    // 1 = 0 the last part would bind to B = 2 only.
    if (test)
        sql += condition.isEmpty() ? QStringLiteral(" where 1 = 0")
                                   : QStringLiteral(" where ") + condition + QStringLiteral(" and 1 = 0");
    else if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    return sql + sort;
}

} // namespace kavro::framework
