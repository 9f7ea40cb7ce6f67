/*
 * Rewrites the system's Oracle-flavoured SQL into text for PostgreSQL or SQLite, with every value
 * turned into a "?" and listed in order. The text is cut once into tokens; the Translator's
 * constructor builds lookup tables over them (neighbours, matching parentheses, table positions,
 * aliases), and a single pass then writes the output token by token. A handler may consume several
 * tokens and returns the index to go on from. Constructs without a faithful equivalent are refused
 * with SqlTranslationError. Session tables and views live in process-wide registries that affect
 * only texts translated after the registration.
 */
#include "platform/db/SqlTranslator.h"

#include "platform/core/Exceptions.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <QStringView>

namespace kavro::db {
namespace {
namespace sqltranslator {

// Session views by "SCHEMA.NAME": their SELECT in the system's SQL.
QHash<QString, QString>& sessionViews()
{
    // A function-local static is built at first use, so a registration made while other static
    // objects are being set up still finds it.
    static QHash<QString, QString> views;
    return views;
}

// Stands for "no such token". It is larger than any token index, so valid(npos) is false and
// lookups can be chained without a test at each step.
constexpr size_t npos = size_t(-1);

enum class Tok { Space, LineComment, BlockComment, Literal, QuotedIdent, Word, Number, Param, Cast, Symbol };

struct Token {
    Tok kind;
    qsizetype pos;
    qsizetype len;
};

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
// '$' and '#' continue a word but not a parameter name (isNameChar), so ":A#" is the parameter A
// followed by a symbol.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Splits the text into tokens; the tokens cover the whole text, in order. Unterminated quotes and
// comments run to the end of the text (the server reports them).
std::vector<Token> tokenize(QStringView s)
{
    std::vector<Token> out;
    out.reserve(size_t(s.size() / 3 + 4));
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Past the end this gives a null character, which matches none of the tests below, so looking
    // ahead needs no bounds check.
    auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = s[i];
        Tok kind = Tok::Symbol;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            kind = Tok::Space;
        } else if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            kind = Tok::LineComment;
        } else if (c == u'/' && at(i + 1) == u'*') {
            i += 2;
            while (i < n && !(s[i] == u'*' && at(i + 1) == u'/'))
                ++i;
            i = qMin(n, i + 2);
            kind = Tok::BlockComment;
        } else if (c == u'\'' || c == u'"') {
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    // A doubled quote is a quote character inside the token, so 'D''AGUA' stays
                    // one literal. The same holds for a quoted identifier.
                    if (at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // "::" has to be tested before ":name"; together with the quote and comment branches
            // above, this keeps ":x" inside a literal or a comment from becoming a parameter.
            kind = c == u'\'' ? Tok::Literal : Tok::QuotedIdent;
        } else if (c == u':' && at(i + 1) == u':') {
            i += 2;
            kind = Tok::Cast;
        } else if (c == u':' && isNameChar(at(i + 1))) {
            ++i;
            while (i < n && isNameChar(s[i]))
                ++i;
            kind = Tok::Param;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            kind = Tok::Word;
        } else if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))) {
            while (i < n && (isDigit(s[i]) || s[i] == u'.'))
                ++i;
            // The exponent is taken only when a digit follows, with or without a sign: "1.5e-3" is
            // one number, while "2e" is the number 2 and the word e.
            if ((at(i) == u'e' || at(i) == u'E')
                && (isDigit(at(i + 1)) || ((at(i + 1) == u'+' || at(i + 1) == u'-') && isDigit(at(i + 2))))) {
                i += 2;
                while (i < n && isDigit(s[i]))
                    ++i;
            }
            kind = Tok::Number;
        } else {
            // Anything else is a symbol of exactly one character, so "<=" and "||" are two tokens
            // each. The branch also guarantees that the loop advances.
            ++i;
        }
        out.push_back({kind, start, i - start});
    }
    return out;
}

bool significant(Tok k) { return k != Tok::Space && k != Tok::LineComment && k != Tok::BlockComment; }

// The way out for whatever cannot be translated. It does not return, so the code after a call may
// rely on the condition it tested.
[[noreturn]] void unsupported(const QString& construct)
{
    throw SqlTranslationError(QStringLiteral("Construção SQL não suportada: %1").arg(construct));
}

SessionValue sessionFunction(QStringView name)
{
    if (name.compare(u"GET_EMPRESA", Qt::CaseInsensitive) == 0)
        return SessionValue::Company;
    if (name.compare(u"GET_NO_INSERT", Qt::CaseInsensitive) == 0)
        return SessionValue::NoInsert;
    if (name.compare(u"GET_NO_UPDATE", Qt::CaseInsensitive) == 0)
        return SessionValue::NoUpdate;
    if (name.compare(u"GET_NO_DELETE", Qt::CaseInsensitive) == 0)
        return SessionValue::NoDelete;
    return SessionValue::None;
}

bool isKnownSchema(QStringView word)
{
    // A cheap refusal before the list is walked, since this runs for nearly every name. It ties
    // the list to one prefix: a schema in knownSchemas() that does not start with KAVRO would not
    // be recognised here.
    if (!word.startsWith(QLatin1String("KAVRO"), Qt::CaseInsensitive))
        return false;
    for (const QString& s : knownSchemas())
        if (word.compare(s, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

const char* postgresCast(FieldType t)
{
    switch (t) {
    case FieldType::String: return "::text";
    case FieldType::Integer: return "::bigint";
    case FieldType::Float: return "::numeric";
    case FieldType::Date: return "::date";
    case FieldType::DateTime: return "::timestamp";
    case FieldType::Boolean: return "::numeric";   // flags are numbers 1/0, as in Oracle
    case FieldType::Blob: return "::bytea";
    case FieldType::Unknown: break;
    }
    // Without a known type the placeholder stays bare and the server infers the type from the
    // context.
    return "";
}

// One translation of one text. It holds a view of the text and references to the two callbacks, so
// all three must outlive it. run() moves the slots out and is meant to be called once.
class Translator {
public:
    Translator(QStringView sql, Backend backend, const std::function<FieldType(const QString&)>& typeOf,
               const std::function<bool(const QString&)>& nullLiteral)
        : s_(sql), backend_(backend), typeOf_(typeOf), nullParam_(nullLiteral), toks_(tokenize(sql))
    {
        const size_t n = toks_.size();
        next_.assign(n, npos);
        prev_.assign(n, npos);
        size_t last = npos;
        for (size_t i = 0; i < n; ++i) {
            prev_[i] = last;
            if (significant(toks_[i].kind))
                last = i;
        }
        last = npos;
        for (size_t i = n; i-- > 0;) {
            next_[i] = last;
            if (significant(toks_[i].kind))
                last = i;
        }
        // Only an opening parenthesis gets an entry, the index of its closing one. An unmatched
        // "(" and each ")" keep npos, which the handlers test before they rely on a complete call.
        match_.assign(n, npos);
        std::vector<size_t> open;
        for (size_t i = 0; i < n; ++i) {
            if (isSymbol(i, u'('))
                open.push_back(i);
            else if (isSymbol(i, u')') && !open.empty()) {
                match_[open.back()] = i;
                open.pop_back();
            }
        }
        closeAsText_.assign(n, false);
        nullLiteral_.assign(n, false);
        // Both passes look at neighbours, so they must come after next_ and prev_ are filled, and
        // before run(), where chain() asks for their results.
        findTablePositions();
        findSchemaAliases();
        out_.reserve(sql.size() + sql.size() / 8 + 16);
    }

    TranslatedSql run()
    {
        emitRange(0, toks_.size());
        return {out_, std::move(slots_), {}};
    }

private:
    // Writes the tokens [first, end) translated.
    void emitRange(size_t first, size_t end)
    {
        size_t i = first;
        while (i < end)
            i = step(i);
    }

    // Writes the token at `i` translated; returns the index to go on from.
    size_t step(size_t i)
    {
        switch (toks_[i].kind) {
        case Tok::Literal:
            // Oracle's '' is NULL: an NVL argument '' is NULL, whatever the other argument's type.
            out_ += nullLiteral_[i] ? QStringView(u"NULL") : text(i);
            break;
        case Tok::Space:
        case Tok::Number:
            out_ += text(i);
            break;
        case Tok::LineComment:
        case Tok::BlockComment:
            comment(i);
            break;
        case Tok::Param:
            slot(text(i).mid(1).toString(), SessionValue::None);
            break;
        case Tok::Cast:
            // A PostgreSQL cast: the type name after it is not ours to rewrite.
            out_ += text(i);
            // Only a word directly behind the "::" is taken along. Passing it through chain()
            // could rewrite a type name as if it were a name of the statement.
            if (i + 1 < toks_.size() && toks_[i + 1].kind == Tok::Word)
                out_ += text(++i);
            break;
        case Tok::Symbol:
            symbol(i);
            break;
        case Tok::Word:
        case Tok::QuotedIdent:
            return chain(i);
        }
        return i + 1;
    }

    QStringView text(size_t i) const { return s_.mid(toks_[i].pos, toks_[i].len); }
    bool valid(size_t i) const { return i < toks_.size(); }
    bool isSymbol(size_t i, QChar c) const
    {
        // Symbols are one character long, so comparing the first character compares the whole
        // token.
        return valid(i) && toks_[i].kind == Tok::Symbol && s_[toks_[i].pos] == c;
    }
    bool isWord(size_t i, QLatin1String w) const
    {
        return valid(i) && toks_[i].kind == Tok::Word && text(i).compare(w, Qt::CaseInsensitive) == 0;
    }
    size_t nextSig(size_t i) const { return valid(i) ? next_[i] : npos; }
    size_t prevSig(size_t i) const { return valid(i) ? prev_[i] : npos; }
    bool immediatelyAfterDot(size_t i) const { return isSymbol(prevSig(i), u'.'); }
    bool statementStart(size_t i) const
    {
        const size_t p = prevSig(i);
        return p == npos || isSymbol(p, u';');
    }
    bool pg() const { return backend_ == Backend::PostgreSQL; }

    void slot(const QString& name, SessionValue session)
    {
        // A parameter known to be NULL is written into the text and gets no slot. Without a "?"
        // there must be no slot either, because values are bound by position.
        if (session == SessionValue::None && nullParam_ && nullParam_(name)) {
            out_ += QLatin1String("NULL");
            return;
        }
        out_ += u'?';
        if (pg()) {
            switch (session) {
            case SessionValue::None:
                out_ += QLatin1String(postgresCast(typeOf_ ? typeOf_(name) : FieldType::Unknown));
                break;
            case SessionValue::UserName: out_ += QLatin1String("::text"); break;
            default: out_ += QLatin1String("::numeric"); break;
            }
        }
        // slots_ follows the order of the "?" in the output, not of the names in the source. A
        // parameter used twice gets two slots, and a handler that swaps arguments must also emit
        // them in the swapped order.
        slots_.push_back({name, session});
    }

    // Comments stay, but what the drivers would take for a placeholder or a quote is blanked out,
    // and so is a "/*" inside a block comment (PostgreSQL nests them).
    void comment(size_t i)
    {
        const Token& t = toks_[i];
        const bool block = t.kind == Tok::BlockComment;
        const qsizetype bodyStart = t.pos + 2;
        qsizetype bodyEnd = t.pos + t.len;
        if (block && t.len >= 4 && s_[bodyEnd - 2] == u'*' && s_[bodyEnd - 1] == u'/')
            bodyEnd -= 2;
        out_ += s_.mid(t.pos, 2);
        // One character is written for one read: "-- a:b?" becomes "-- a.b ".
        for (qsizetype k = bodyStart; k < bodyEnd; ++k) {
            const QChar c = s_[k];
            if (c == u':')
                out_ += u'.';
            else if (c == u'?' || c == u'\'' || c == u'"' || c == u'`')
                out_ += u' ';
            else if (block && c == u'/' && k + 1 < s_.size() && s_[k + 1] == u'*')
                out_ += u' ';
            else
                out_ += c;
        }
        out_ += s_.mid(bodyEnd, t.pos + t.len - bodyEnd);
    }

    void symbol(size_t i)
    {
        const QChar c = s_[toks_[i].pos];
        // The "?" in the output are those slot() writes. One from the source would have no slot
        // and would shift every value bound after it.
        if (c == u'?')
            unsupported(QStringLiteral("?"));
        if (c == u'(') {
            const size_t plus = nextSig(i);
            if (isSymbol(plus, u'+') && isSymbol(nextSig(plus), u')'))
                unsupported(QStringLiteral("(+)"));
        }
        // The second half of what word() opened with "((" for UPPER and LOWER; the extra
        // parenthesis closes the call itself.
        if (c == u')' && closeAsText_[i]) {
            out_ += QLatin1String(")::text)");
            return;
        }
        if (c == u';') {
            // One statement a text: a ';' may only end it (what follows is blanks and comments).
            if (nextSig(i) != npos)
                unsupported(QStringLiteral("mais de uma instrução no mesmo texto (';' seguido de outra instrução)"));
            return;   // dropped: SQLite's driver refuses even a comment after it
        }
        if (c == u'/') {
            // Oracle divides exactly (7 / 2 is 3.5) where both backends would truncate two integers:
            // the left operand is made a decimal, at the same precedence, so the grouping stays
            out_ += QLatin1String("* 1.0 /");
            return;
        }
        out_ += c;
    }

    // A name, possibly dotted ("a", "t.col", "SCHEMA.TABLE.COL"); returns the index after it.
    size_t chain(size_t i)
    {
        // A dotted name is taken whole below, so a name met right after a dot follows something
        // else, such as a closing parenthesis. It is a field there: "(X).USER" must not become the
        // session's user.
        if (immediatelyAfterDot(i)) {
            out_ += text(i);
            return i + 1;
        }
        QVarLengthArray<size_t, 4> parts{i};
        size_t j = i;
        for (;;) {
            // Blanks and comments around the dots are allowed. When there is no dot, nextSig(npos)
            // is npos again and the loop ends.
            const size_t dot = nextSig(j);
            const size_t name = nextSig(dot);
            if (!isSymbol(dot, u'.') || name == npos
                || (toks_[name].kind != Tok::Word && toks_[name].kind != Tok::QuotedIdent))
                break;
            j = name;
            parts.push_back(j);
        }
        const size_t after = j + 1;
        const size_t nsig = nextSig(j);
        auto plain = [&](qsizetype k) { return toks_[parts[k]].kind == Tok::Word; };

        // Oracle's sequence pseudo-columns are refused only behind a dot, so a column simply
        // called NEXTVAL passes.
        for (qsizetype k = 1; k < parts.size(); ++k)
            if (isWord(parts[k], QLatin1String("NEXTVAL")) || isWord(parts[k], QLatin1String("CURRVAL")))
                unsupported(QStringLiteral(".") + text(parts[k]).toString().toUpper());

        if (parts.size() == 1 && plain(0)) {
            // A lone unquoted word may be a keyword or function with a translation of its own;
            // npos means it has none and is handled as a name below. Quoted identifiers never get
            // here, so "USER" in double quotes stays a column.
            const size_t r = word(i);
            if (r != npos)
                return r;
        }

        // Taken before anything of the name is written, because noteName() needs where it begins
        // in the output.
        const qsizetype outStart = out_.size();
        // "KAVRO.ID" where a table of the statement is called KAVRO is that table's column, except
        // where a table is named (FROM, JOIN, INTO, UPDATE and the FROM list).
        const bool alias = parts.size() == 2 && plain(0) && !tablePosition_[i]
                           && schemaAliases_.contains(text(parts[0]).toString().toUpper());
        if (!alias && parts.size() >= 2 && plain(0) && isKnownSchema(text(parts[0]))) {
            if (parts.size() == 3 && plain(1) && plain(2) && isWord(parts[0], QLatin1String("KAVRO"))
                && isWord(parts[1], QLatin1String("PKG_KAVRO"))) {
                const SessionValue sv = sessionFunction(text(parts[2]));
                if (sv != SessionValue::None) {
                    // The session value takes the place of the whole call, so its empty
                    // parentheses have to be consumed as well.
                    slot(QString(), sv);
                    return skipEmptyCall(j, after);
                }
            }
            const bool call = isSymbol(nsig, u'(');
            // Stored functions and package members have no counterpart here. Two parts before a
            // "(" cannot be refused in the same way, because "INSERT INTO KAVRO.T (A, B)" looks
            // just like a call.
            if (parts.size() >= 3 && plain(1) && (call || text(parts[1]).startsWith(QLatin1String("PKG"), Qt::CaseInsensitive)))
                unsupported(s_.mid(toks_[i].pos, toks_[j].pos + toks_[j].len - toks_[i].pos).toString().toUpper());
            if (parts.size() == 2 && plain(1) && !call) {
                const auto view = sessionViews().constFind(
                    (text(parts[0]).toString() + u'.' + text(parts[1]).toString()).toUpper());
                if (view != sessionViews().constEnd()) {
                    // The view's SELECT replaces the name, which makes sense only where a table is
                    // read; hence exactly two parts and no "(" behind them.
                    inlineView(*view, text(parts[1]), nsig);
                    return after;
                }
            }
            if (plain(1)) {
                // KAVRO_FIN.TITULO.VALOR becomes kavro_fin.titulo.VALOR on PostgreSQL and
                // kavro_fin__titulo.VALOR on SQLite. Only schema and object are rewritten; a
                // column after them keeps its spelling.
                out_ += physicalName(text(parts[0]).toString(), text(parts[1]).toString(), backend_);
                for (qsizetype k = 2; k < parts.size(); ++k) {
                    out_ += u'.';
                    out_ += text(parts[k]);
                }
                noteName(i, j, outStart);
                return after;
            }
        }
        for (size_t k = i; k <= j; ++k)
            emitVerbatimOrComment(k);
        // For "CASE ... END LIKE" a cast around END alone would break the expression, so such
        // words are not remembered.
        if (!(parts.size() == 1 && plain(0) && isNeverColumn(text(i))))
            noteName(i, j, outStart);
        return after;
    }

    // Marks the names that stand where a table is named: right after FROM, JOIN, INTO, UPDATE or
    // TABLE, and after a comma of a FROM list (tracked per level of parentheses).
    void findTablePositions()
    {
        const size_t n = toks_.size();
        tablePosition_.assign(n, false);
        // One entry per open parenthesis, so a subquery's FROM list does not disturb the outer
        // one. The bottom entry is never popped: a stray ")" must not leave the vector empty,
        // since back() is used below.
        std::vector<bool> inFrom{false};
        for (size_t i = 0; i < n; ++i) {
            if (!significant(toks_[i].kind))
                continue;
            if (isSymbol(i, u'(')) {
                inFrom.push_back(false);
                continue;
            }
            if (isSymbol(i, u')')) {
                if (inFrom.size() > 1)
                    inFrom.pop_back();
                continue;
            }
            const size_t p = prev_[i];
            if (toks_[i].kind == Tok::Word || toks_[i].kind == Tok::QuotedIdent) {
                for (const char* w : {"FROM", "JOIN", "INTO", "UPDATE", "TABLE"})
                    if (isWord(p, QLatin1String(w)))
                        tablePosition_[i] = true;
                // "FROM KAVRO.A X, KAVRO.B Y" names a table after the comma; the comma in "SELECT
                // X, Y" does not, because SELECT has switched the flag off.
                if (isSymbol(p, u',') && inFrom.back())
                    tablePosition_[i] = true;
            }
            if (toks_[i].kind != Tok::Word)
                continue;
            // The flag goes off at the words that end a table list and on again at a later JOIN,
            // as in "A JOIN B ON ... JOIN C".
            if (isWord(i, QLatin1String("FROM")) || isWord(i, QLatin1String("JOIN")))
                inFrom.back() = true;
            else
                for (const char* w : {"WHERE", "ON", "USING", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT",
                                      "EXCEPT", "SELECT", "SET", "VALUES", "LIMIT", "WINDOW"})
                    if (isWord(i, QLatin1String(w)))
                        inFrom.back() = false;
        }
    }

    // Table aliases spelled like one of the system's schemas ("FROM KAVRO.CONFIG_KAVRO KAVRO").
    void findSchemaAliases()
    {
        for (size_t i = 0; i < toks_.size(); ++i) {
            if (toks_[i].kind != Tok::Word || !isKnownSchema(text(i)) || isSymbol(nextSig(i), u'.'))
                continue;
            const size_t p = prev_[i];
            if (p == npos)
                continue;
            // An alias follows a table name, a closing parenthesis or AS. In "KAVRO.CONFIG_KAVRO
            // KAVRO" the word before is CONFIG_KAVRO, no keyword, so KAVRO is an alias; after a
            // word such as SELECT or AND it is not.
            if (isWord(p, QLatin1String("AS")) || isSymbol(p, u')') || toks_[p].kind == Tok::QuotedIdent
                || (toks_[p].kind == Tok::Word && !isKeyword(text(p))))
                schemaAliases_.insert(text(i).toString().toUpper());
        }
    }

    static bool isKeyword(QStringView w)
    {
        static const char* const words[] = {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "ON", "JOIN",
                                            "BY", "IN", "IS", "LIKE", "BETWEEN", "CASE", "WHEN", "THEN",
                                            "ELSE", "END", "SET", "INTO", "VALUES", "UPDATE", "DELETE",
                                            "DISTINCT", "ALL", "UNION", "EXISTS", "AS", "TABLE"};
        for (const char* k : words)
            if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // A session view: its SELECT in parentheses, with the view's name as alias unless one follows.
    void inlineView(const QString& select, QStringView object, size_t following)
    {
        // The SELECT goes through a full translation of its own, so it may name further session
        // views, schemas and parameters.
        const TranslatedSql inner = translateSql(select, backend_, typeOf_, nullParam_);
        out_ += u'(';
        out_ += inner.text;
        out_ += u')';
        // Added at the moment the inner text is written, so the view's parameters sit between
        // those before and after it, as their "?" do.
        for (const ParameterSlot& slot : inner.bindings)
            slots_.push_back(slot);
        // The view's own name as alias keeps columns qualified with it, like "VIEW.COL", resolving
        // after the name itself is gone.
        if (!aliasFollows(following)) {
            out_ += u' ';
            out_ += object.toString().toLower();
        }
        // The output now ends in a subquery, not in a name a LIKE could cast.
        lastName_ = npos;
    }

    bool aliasFollows(size_t i) const
    {
        if (!valid(i))
            return false;
        if (toks_[i].kind == Tok::QuotedIdent)
            return true;
        if (toks_[i].kind != Tok::Word)
            return false;
        static const char* const clauses[] = {"WHERE", "ON", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "FULL",
                                              "CROSS", "NATURAL", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT",
                                              "EXCEPT", "LIMIT", "OFFSET", "USING", "WINDOW", "FOR", "RETURNING"};
        for (const char* w : clauses)
            if (isWord(i, QLatin1String(w)))
                return false;
        return true;   // the alias itself, or AS before it
    }

    // Consumes "()" after a session value; returns the index to go on from.
    size_t skipEmptyCall(size_t last, size_t after) const
    {
        const size_t open = nextSig(last);
        // Both conditions on match_ matter: the closing parenthesis must be the very next
        // significant token, and it must exist. With anything between the parentheses, nothing is
        // skipped.
        if (isSymbol(open, u'(') && match_[open] == nextSig(open) && match_[open] != npos)
            return match_[open] + 1;
        return after;
    }

    static bool isNeverColumn(QStringView w)
    {
        static const char* const words[] = {"END", "NULL", "TRUE", "FALSE", "AND", "OR", "NOT", "THEN", "ELSE"};
        for (const char* k : words)
            if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Remembers a name just written, so that a LIKE right after it can compare its text.
    void noteName(size_t first, size_t last, qsizetype outStart)
    {
        const size_t p = prevSig(first);
        // A name inside a larger expression is not remembered: in "A + B LIKE '1%'" a cast on B
        // alone would add a text to A.
        const bool standalone = p == npos || toks_[p].kind == Tok::Word || isSymbol(p, u'(') || isSymbol(p, u',');
        lastName_ = standalone ? last : npos;
        // Offsets into the output stay right only while nothing is inserted before them. The one
        // insertion, in the LIKE case of word(), forgets the name afterwards.
        lastNameStart_ = outStart;
        lastNameEnd_ = out_.size();
    }

    // HEXTORAW('<hex digits>'): the bytes of a literal, as the backend writes a binary literal.
    size_t hexToRaw(size_t open)
    {
        const size_t arg = nextSig(open);
        const size_t close = nextSig(arg);
        if (!valid(arg) || toks_[arg].kind != Tok::Literal || !isSymbol(close, u')'))
            unsupported(QStringLiteral("HEXTORAW"));
        const QStringView literal = text(arg);
        const QStringView digits = literal.mid(1, literal.size() - 2);
        // Two digits make a byte, so an odd count is refused. HEXTORAW('4B41') becomes
        // decode('4B41', 'hex') on PostgreSQL and X'4B41' on SQLite; the literal is reused with
        // its quotes.
        if (digits.size() % 2 != 0)
            unsupported(QStringLiteral("HEXTORAW"));
        for (QChar c : digits)
            if (!isDigit(c) && !((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                unsupported(QStringLiteral("HEXTORAW"));
        if (pg()) {
            out_ += QLatin1String("decode(");
            out_ += literal;
            out_ += QLatin1String(", 'hex')");
        } else {
            out_ += QLatin1Char('X');
            out_ += literal;
        }
        return close + 1;
    }

    // Tokens [first, end) of an argument, the blanks at both ends left out.
    struct Range {
        size_t first = 0, end = 0;
        bool empty() const { return first >= end; }
    };

    Range trimmed(size_t first, size_t end) const
    {
        while (first < end && toks_[first].kind == Tok::Space)
            ++first;
        while (end > first && toks_[end - 1].kind == Tok::Space)
            --end;
        return {first, end};
    }

    void emitRange(Range r) { emitRange(r.first, r.end); }

    // The arguments of the call opened at `open` (which has its closing parenthesis), split at the
    // call's own commas; "F()" has one empty argument.
    std::vector<Range> arguments(size_t open) const
    {
        std::vector<Range> args;
        const size_t close = match_[open];
        size_t first = open + 1;
        for (size_t k = open + 1; k <= close; ++k) {
            // Jumps to the end of a nested call, so in "F(G(A, B), C)" the comma between A and B
            // does not split and two arguments result.
            if (isSymbol(k, u'(') && match_[k] != npos) {
                k = match_[k];
                continue;
            }
            if (k == close || isSymbol(k, u',')) {
                args.push_back(trimmed(first, k));
                first = k + 1;
            }
        }
        return args;
    }

    // LISTAGG([DISTINCT] expr, 'separator') [WITHIN GROUP (ORDER BY ...)]: PostgreSQL's STRING_AGG with
    // the order inside; SQLite's GROUP_CONCAT, which keeps no order (and takes DISTINCT with its own
    // separator, ',', only).
    size_t listAgg(size_t open)
    {
        const size_t close = match_[open];
        if (close == npos)
            unsupported(QStringLiteral("LISTAGG"));
        const std::vector<Range> args = arguments(open);
        // The separator has to be one literal token alone, since its text is copied into the call
        // unchanged. A parameter or an expression there is refused.
        if (args.size() != 2 || args[1].end != args[1].first + 1 || toks_[args[1].first].kind != Tok::Literal)
            unsupported(QStringLiteral("LISTAGG sem um texto como separador"));
        Range expr = args[0];
        const bool distinct = !expr.empty() && isWord(expr.first, QLatin1String("DISTINCT"));
        if (distinct)
            expr = trimmed(expr.first + 1, expr.end);
        if (expr.empty())
            unsupported(QStringLiteral("LISTAGG"));
        const QStringView separator = text(args[1].first);
        // Compared with its quotes. The refusal holds for both backends, so a text accepted on
        // PostgreSQL does not fail only once it runs on SQLite.
        if (distinct && separator != u"','")
            unsupported(QStringLiteral("LISTAGG(DISTINCT ...) com separador diferente de ','"));
        Range order;
        size_t after = close + 1;
        const size_t within = nextSig(close);
        if (isWord(within, QLatin1String("WITHIN"))) {
            const size_t group = nextSig(within);
            const size_t paren = nextSig(group);
            const size_t orderWord = nextSig(paren);
            const size_t by = nextSig(orderWord);
            if (!isWord(group, QLatin1String("GROUP")) || !isSymbol(paren, u'(') || match_[paren] == npos
                || !isWord(orderWord, QLatin1String("ORDER")) || !isWord(by, QLatin1String("BY")))
                unsupported(QStringLiteral("LISTAGG ... WITHIN GROUP"));
            order = trimmed(by + 1, match_[paren]);
            if (order.empty())
                unsupported(QStringLiteral("LISTAGG ... WITHIN GROUP"));
            after = match_[paren] + 1;
        }
        // LISTAGG(NOME, '; ') WITHIN GROUP (ORDER BY NOME) becomes STRING_AGG(NOME, '; ' ORDER BY
        // NOME) or GROUP_CONCAT(NOME, '; ').
        out_ += pg() ? QLatin1String("STRING_AGG(") : QLatin1String("GROUP_CONCAT(");
        if (distinct)
            out_ += QLatin1String("DISTINCT ");
        emitRange(expr);
        if (pg() || !distinct) {
            out_ += QLatin1String(", ");
            out_ += separator;
        }
        // On SQLite the order is not emitted at all, so a parameter inside it gets neither a "?"
        // nor a slot, and the two stay in step.
        if (pg() && !order.empty()) {
            out_ += QLatin1String(" ORDER BY ");
            emitRange(order);
        }
        out_ += u')';
        return after;
    }

    // DIAS_ENTRE(from, to): the whole days from the day of `from` to the day of `to` (negative when
    // `to` comes first), the time of day left out.
    size_t daysBetween(size_t open)
    {
        if (match_[open] == npos)
            unsupported(QStringLiteral("DIAS_ENTRE"));
        const std::vector<Range> args = arguments(open);
        if (args.size() != 2 || args[0].empty() || args[1].empty())
            unsupported(QStringLiteral("DIAS_ENTRE"));
        // The later operand is written first, because the result is `to` minus `from`: from the
        // 10th at 23:00 to the 12th at 01:00 gives 2. Emitting args[1] before args[0] also puts
        // their slots in the order of the output.
        out_ += pg() ? QLatin1String("(CAST(") : QLatin1String("CAST(JULIANDAY(DATE(");
        emitRange(args[1]);
        out_ += pg() ? QLatin1String(" AS DATE) - CAST(") : QLatin1String(")) - JULIANDAY(DATE(");
        emitRange(args[0]);
        out_ += pg() ? QLatin1String(" AS DATE))") : QLatin1String(")) AS INTEGER)");
        return match_[open] + 1;
    }

    // Single unquoted words; returns npos when the word is written as it stands.
    size_t word(size_t i)
    {
        // Every word handled here is short and plain ASCII; anything else is written as it stands.
        char buf[16];
        const QStringView v = text(i);
        // The buffer bounds the words this method can know: the longest now is MONTHS_BETWEEN with
        // 14 characters. A longer one added below would never match unless the buffer grows.
        if (v.size() > qsizetype(sizeof buf))
            return npos;
        for (qsizetype k = 0; k < v.size(); ++k) {
            const char16_t c = v[k].unicode();
            if (c > 127)
                return npos;
            buf[k] = char(c >= u'a' && c <= u'z' ? c - 32 : c);
        }
        const QLatin1String w(buf, v.size());
        const size_t nsig = nextSig(i);
        const bool call = isSymbol(nsig, u'(');

        // Only a literal directly behind the letter makes it Oracle's alternative quoting. With a
        // blank between them, Q is an ordinary name.
        if ((w == QLatin1String("Q") || w == QLatin1String("NQ")) && valid(i + 1) && toks_[i + 1].kind == Tok::Literal)
            unsupported(QStringLiteral("q'...'"));

        if (w == QLatin1String("USER") || w == QLatin1String("UID")) {
            // After AS the word is a column alias the caller reads by name, so it must not become
            // a value.
            if (isWord(prevSig(i), QLatin1String("AS")))
                return npos;
            slot(QString(), w == QLatin1String("USER") ? SessionValue::UserName : SessionValue::UserId);
            return skipEmptyCall(i, i + 1);
        }
        if (w == QLatin1String("SYSDATE")) {
            refuseDateArithmetic(prevSig(i), nsig);
            out_ += pg() ? QStringLiteral("LOCALTIMESTAMP(0)") : sqliteSysdate();
            return i + 1;
        }
        if (w == QLatin1String("TRUNC") && call) {
            const size_t arg = nextSig(nsig);
            const size_t close = nextSig(arg);
            // Only TRUNC(SYSDATE) has a translation. The function also rounds numbers and other
            // dates, and which is meant cannot be told from the text.
            if (!isWord(arg, QLatin1String("SYSDATE")) || immediatelyAfterDot(arg) || isSymbol(arg + 1, u'.')
                || !isSymbol(close, u')'))
                unsupported(QStringLiteral("TRUNC"));
            refuseDateArithmetic(prevSig(i), nextSig(close));
            out_ += pg() ? QLatin1String("CURRENT_DATE") : QLatin1String("date('now','localtime')");
            return close + 1;
        }
        if (w == QLatin1String("NVL") && call) {
            // The marks must be set before the pass enters the arguments; they are then translated
            // by the ordinary steps: NVL(:A, '') becomes COALESCE(?, NULL).
            markEmptyTextArguments(nsig);
            out_ += QLatin1String("COALESCE");
            return i + 1;
        }
        if (w == QLatin1String("HEXTORAW") && call)
            return hexToRaw(nsig);
        if (w == QLatin1String("LISTAGG") && call)
            return listAgg(nsig);
        if (w == QLatin1String("DIAS_ENTRE") && call)
            return daysBetween(nsig);
        if ((w == QLatin1String("GREATEST") || w == QLatin1String("LEAST")) && call) {
            // SQLite's MAX and MIN with a single argument are aggregates over the rows, so at
            // least two arguments are demanded, on PostgreSQL too.
            if (match_[nsig] == npos || arguments(nsig).size() < 2)
                unsupported(QString(w));
            if (pg())
                return npos;
            out_ += w == QLatin1String("GREATEST") ? QLatin1String("MAX") : QLatin1String("MIN");
            return i + 1;
        }
        static const char* const refusedCalls[] = {"DECODE", "TO_CHAR", "TO_DATE", "TO_NUMBER", "ADD_MONTHS",
                                                   "NVL2", "MONTHS_BETWEEN", "LAST_DAY"};
        // Refused only as calls, so a column that happens to be called DECODE is still written as
        // a name.
        if (call)
            for (const char* f : refusedCalls)
                if (w == QLatin1String(f))
                    unsupported(QString(w));
        if (w == QLatin1String("ROWNUM") || w == QLatin1String("MINUS"))
            unsupported(QString(w));
        if (w == QLatin1String("CONNECT") && isWord(nsig, QLatin1String("BY")))
            unsupported(QStringLiteral("CONNECT BY"));
        if (w == QLatin1String("MERGE") && (statementStart(i) || isWord(nsig, QLatin1String("INTO"))))
            unsupported(QString(w));
        if (statementStart(i)) {
            if (w == QLatin1String("BEGIN"))
                unsupported(QStringLiteral("BEGIN ... END"));
            if (w == QLatin1String("DECLARE"))
                unsupported(QString(w));
            // Oracle lets FROM be left out: "DELETE KAVRO.T" becomes "DELETE FROM" followed by the
            // translated table.
            if (w == QLatin1String("DELETE") && !isWord(nsig, QLatin1String("FROM"))) {
                out_ += text(i);
                out_ += QLatin1String(" FROM");
                return i + 1;
            }
        }
        if (w == QLatin1String("FROM") && isWord(nsig, QLatin1String("DUAL")) && !isSymbol(nsig + 1, u'.'))
            return fromDual(i, nsig);
        if (pg() && (w == QLatin1String("UPPER") || w == QLatin1String("LOWER")) && call && match_[nsig] != npos
            && match_[nsig] != nextSig(nsig)) {
            // The text of the argument, whatever its type (a number or a date column).
            out_ += text(i);
            for (size_t k = i + 1; k < nsig; ++k)
                emitVerbatimOrComment(k);
            out_ += QLatin1String("((");
            // The argument is not copied here. Its closing parenthesis is marked and the pass goes
            // on inside, so UPPER(A || B) becomes UPPER((A || B)::text), and nested calls mark
            // their own parentheses. An empty UPPER() is left out by the test above.
            closeAsText_[match_[nsig]] = true;
            return nsig + 1;
        }
        if (pg() && w == QLatin1String("LIKE")) {
            size_t left = prevSig(i);
            // In "NAME NOT LIKE" the compared name stands before the NOT.
            if (isWord(left, QLatin1String("NOT")))
                left = prevSig(left);
            // PostgreSQL has no LIKE for numbers or dates, so the name already written is wrapped:
            // "CODIGO LIKE '1%'" becomes "(CODIGO)::text LIKE '1%'". The end is inserted first,
            // because inserting at the start would move the end offset.
            if (left != npos && left == lastName_) {
                out_.insert(lastNameEnd_, QLatin1String(")::text"));
                out_.insert(lastNameStart_, u'(');
                lastName_ = npos;
            }
            return npos;
        }
        return npos;
    }

    // Each argument of the call opened at `open` that is the literal '' alone.
    void markEmptyTextArguments(size_t open)
    {
        const size_t close = match_[open];
        if (close == npos)
            return;
        size_t start = nextSig(open);
        int depth = 0;
        size_t only = npos;
        int count = 0;
        for (size_t k = start; k != npos && k <= close; k = nextSig(k)) {
            // Only commas at depth 0 separate arguments; the closing parenthesis ends the last
            // one.
            const bool end = depth == 0 && (k == close || isSymbol(k, u','));
            if (end) {
                // Exactly one token, and two characters long: the bare ''. A literal with content,
                // or '' inside an expression such as '' || A, is left alone.
                if (count == 1 && toks_[only].kind == Tok::Literal && toks_[only].len == 2)
                    nullLiteral_[only] = true;
                count = 0;
                only = npos;
                continue;
            }
            if (isSymbol(k, u'('))
                ++depth;
            else if (isSymbol(k, u')'))
                --depth;
            if (count++ == 0)
                only = k;
        }
    }

    void emitVerbatimOrComment(size_t k)
    {
        if (toks_[k].kind == Tok::LineComment || toks_[k].kind == Tok::BlockComment)
            comment(k);
        else
            out_ += text(k);
    }

    void refuseDateArithmetic(size_t before, size_t after) const
    {
        // Oracle counts SYSDATE + 1 in days. On SQLite the translated value is a text, and adding
        // a number to it would give a wrong result without any error, so a plus or minus on either
        // side is refused.
        if (isSymbol(before, u'+') || isSymbol(before, u'-') || isSymbol(after, u'+') || isSymbol(after, u'-'))
            unsupported(QStringLiteral("aritmética de datas com SYSDATE"));
    }

    // "FROM DUAL" is dropped (comments between the two words stay).
    size_t fromDual(size_t from, size_t dual)
    {
        const size_t next = nextSig(dual);
        // Without its table the SELECT must end there or be followed by a set operator or an
        // ORDER. "FROM DUAL WHERE ..." is refused with the offending word in the message.
        bool fine = next == npos || isSymbol(next, u')') || isSymbol(next, u';');
        for (const char* w : {"UNION", "INTERSECT", "EXCEPT", "ORDER"})
            fine = fine || isWord(next, QLatin1String(w));
        if (!fine)
            unsupported(QStringLiteral("FROM DUAL ") + text(next).toString().toUpper());
        for (size_t k = from + 1; k < dual; ++k)
            if (toks_[k].kind != Tok::Space)
                comment(k);
        return dual + 1;
    }

    QStringView s_;
    Backend backend_;
    // References, not copies: the caller's functions are used until run() is over. Either may be
    // empty, which slot() tests before calling.
    const std::function<FieldType(const QString&)>& typeOf_;
    const std::function<bool(const QString&)>& nullParam_;
    std::vector<Token> toks_;
    std::vector<size_t> next_, prev_, match_;
    std::vector<bool> closeAsText_;
    std::vector<bool> nullLiteral_;
    std::vector<bool> tablePosition_;
    QSet<QString> schemaAliases_;
    QString out_;
    std::vector<ParameterSlot> slots_;
    // Token index of the last name written that a LIKE may cast, with its span in out_; npos when
    // there is none.
    size_t lastName_ = npos;
    qsizetype lastNameStart_ = 0;
    qsizetype lastNameEnd_ = 0;
};

} // namespace sqltranslator
} // namespace

// At midnight sharp the time part is cut off, which leaves the same text as
// date('now','localtime'), the translation of TRUNC(SYSDATE).
QString sqliteSysdate() { return QStringLiteral("replace(datetime('now','localtime'),' 00:00:00','')"); }

const QStringList& knownSchemas()
{
    static const QStringList schemas{
        "KAVRO", "KAVRO_MAT", "KAVRO_FIN", "KAVRO_FIS", "KAVRO_VEN", "KAVRO_NFE", "KAVRO_PDV", "KAVRO_GER",
        "KAVRO_PEC", "KAVRO_RH", "KAVRO_FRO", "KAVRO_PCP", "KAVRO_ACAD", "KAVRO_COOP", "KAVRO_MAN"};
    return schemas;
}

namespace {
QSet<QString>& sessionTables()
{
    static QSet<QString> tables;
    return tables;
}
} // namespace

void registerSessionTable(const QString& schema, const QString& object)
{
    // Stored in upper case as "SCHEMA.NAME", the form physicalName() looks up, so the spelling of
    // either side does not matter.
    sessionTables().insert((schema + "." + object).toUpper());
}

void registerSessionView(const QString& schema, const QString& object, const QString& select)
{
    sqltranslator::sessionViews().insert((schema + "." + object).toUpper(), select);
}

QString physicalName(const QString& schema, const QString& object, Backend backend)
{
    if (schema.isEmpty())
        return object.toLower();
    // A session table is the connection's own temporary table (on SQLite it shadows by name).
    if (backend == Backend::PostgreSQL && sessionTables().contains((schema + "." + object).toUpper()))
        return "pg_temp." + object.toLower();
    // SQLite gets one flat name, kavro__clausula_in, where PostgreSQL has a schema and a table.
    return schema.toLower() + (backend == Backend::SQLite ? QLatin1String("__") : QLatin1String("."))
           + object.toLower();
}

QStringList parameterNames(const QString& sql)
{
    QStringList names;
    QSet<QString> seen;
    for (const sqltranslator::Token& t : sqltranslator::tokenize(sql)) {
        if (t.kind != sqltranslator::Tok::Param)
            continue;
        const QString name = sql.mid(t.pos + 1, t.len - 1);
        // ":ID" and ":id" are one parameter; the first spelling and the order of first appearance
        // are kept. This differs from the slots of a translation, which have one entry per use.
        if (!seen.contains(name.toUpper())) {
            seen.insert(name.toUpper());
            names << name;
        }
    }
    return names;
}

TranslatedSql translateSql(const QString& sql, Backend backend, const std::function<FieldType(const QString&)>& typeOf,
                           const std::function<bool(const QString&)>& nullLiteral)
{
    // The Translator lives only for this expression, so its view of `sql` and its references to
    // the callbacks stay valid throughout.
    return sqltranslator::Translator(sql, backend, typeOf, nullLiteral).run();
}

} // namespace kavro::db
