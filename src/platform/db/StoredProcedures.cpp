/*
 * Keeps the routines that stand in for stored procedures, functions and table functions, and
 * recognises the SQL texts that call them. Registration fills tables keyed by upper-case name, and
 * lookups raise the name the same way, so case does not matter. The parsers match a text by
 * regular expression and cut its arguments with shared helpers. A text of another shape gives an
 * empty result, while a recognised one with an unsupported argument or statement throws
 * SqlTranslationError.
 */
#include "platform/db/StoredProcedures.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Schema.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace kavro::db {
namespace {
// Static inside the function, so the table exists from the first call, even when a registration
// runs while the program's global objects are still being built. The other registries below work
// the same way.
QHash<QString, Procedure>& procedures()
{
    static QHash<QString, Procedure> p;
    return p;
}

QStringList splitArguments(const QString& s)
{
    QStringList out;
    QString cur;
    bool quote = false;
    for (QChar c : s) {
        // A doubled quote inside a text closes and reopens it, so the state is right again at the
        // next comma: "'it''s, ok', 2" gives two arguments.
        if (c == '\'')
            quote = !quote;
        if (c == ',' && !quote) {
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // No arguments at all give an empty list, but a trailing comma gives a last empty one: "1,"
    // becomes "1" and "", which checkArguments then refuses.
    if (!cur.trimmed().isEmpty() || !out.isEmpty())
        out << cur.trimmed();
    return out;
}
// An argument is a parameter, a quoted text, a number or NULL; anything else (an expression, a
// function, SYSDATE) is refused rather than passed as NULL.
void checkArguments(const QString& routine, const QStringList& arguments)
{
    // Passes ":ID", "'it''s'", "-1.5e3", ".5" and "null"; refuses "1+1" and "F(:X)".
    static const QRegularExpression valid(
        R"(^(?::[A-Za-z0-9_]+|'(?:[^']|'')*'|[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?|NULL)$)",
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& a : arguments)
        if (!valid.match(a).hasMatch())
            throw SqlTranslationError(
                QStringLiteral("Argumento não suportado na chamada de %1: %2 (use um parâmetro, um texto ou um número)")
                    .arg(routine, a.isEmpty() ? QStringLiteral("(vazio)") : a));
}

QHash<QString, StoredFunction>& functions()
{
    static QHash<QString, StoredFunction> f;
    return f;
}

QHash<QString, QString>& closings()
{
    static QHash<QString, QString> c;
    return c;
}

// The table goes out with each use found in a text, the procedure through findTableFunction.
struct TableFunction {
    QString table;
    Procedure fill;
};
QHash<QString, TableFunction>& tableFunctions()
{
    static QHash<QString, TableFunction> t;
    return t;
}

// Its groups capture nothing, so the patterns that embed it keep their own capture numbers.
const QString kName = QStringLiteral(R"([A-Za-z_][A-Za-z0-9_$#]*(?:\.[A-Za-z_][A-Za-z0-9_$#]*)*)");

BlockStatement blockStatement(const QString& written)
{
    // Blanks and line breaks collapse to single spaces for matching.
    const QString text = written.simplified();
    static const QRegularExpression commit(QStringLiteral("^COMMIT(?:\\s+WORK)?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lock(QStringLiteral("^LOCK\\s+TABLE\\s+(.+?)\\s+IN\\s+(\\w+(?:\\s+\\w+)?)\\s+MODE$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression write(QStringLiteral("^(?:INSERT|UPDATE|DELETE)\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression call(QStringLiteral("^(%1)\\s*(?:\\((.*)\\))?$").arg(kName),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    BlockStatement st;
    // Tested before the call pattern, which a bare COMMIT would also fit as a routine without
    // arguments.
    if (commit.match(text).hasMatch()) {
        st.kind = BlockStatement::Kind::Commit;
        return st;
    }
    if (const auto m = lock.match(text); m.hasMatch()) {
        // The pattern also accepts other modes of one or two words, such as ROW SHARE, so that the
        // error can name them.
        if (m.captured(2).compare(QLatin1String("EXCLUSIVE"), Qt::CaseInsensitive) != 0)
            throw SqlTranslationError(QStringLiteral("Modo de bloqueio não suportado: %1").arg(m.captured(2)));
        st.kind = BlockStatement::Kind::LockTables;
        for (const QString& t : m.captured(1).split(','))
            st.tables << t.trimmed().toUpper();
        return st;
    }
    if (write.match(text).hasMatch()) {
        st.kind = BlockStatement::Kind::Write;
        // Taken from the text as written, since collapsing blanks would change quoted values in
        // it.
        st.sql = written.trimmed();
        return st;
    }
    if (const auto m = call.match(text); m.hasMatch()) {
        // These words fit the pattern of a routine name; without this test a lone RAISE would
        // become a call. They fall through to the error below.
        static const QRegularExpression keyword(QStringLiteral("^(?:BEGIN|DECLARE|EXCEPTION|IF|LOOP|FOR|WHILE|SELECT|RAISE|NULL)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (!keyword.match(m.captured(1)).hasMatch()) {
            st.kind = BlockStatement::Kind::Call;
            st.call.name = m.captured(1).toUpper();
            st.call.arguments = splitArguments(m.captured(2));
            checkArguments(st.call.name, st.call.arguments);
            return st;
        }
    }
    throw SqlTranslationError(QStringLiteral("Instrução não suportada num bloco: %1").arg(text));
}
} // namespace

bool Block::locks() const
{
    return std::any_of(statements.begin(), statements.end(),
                       [](const BlockStatement& s) { return s.kind == BlockStatement::Kind::LockTables; });
}

// Answers nothing when the text is not wrapped in BEGIN and END; once it is, a statement of an
// unsupported kind throws. Comments are stripped first, so one ahead of BEGIN does not hide the
// block.
std::optional<Block> parseBlock(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*BEGIN\s(.*)\bEND\s*;?\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(stripSqlComments(sql));
    if (!m.hasMatch())
        return std::nullopt;
    Block block;
    for (const QString& s : splitSqlScript(m.captured(1))) {
        const QString text = s.trimmed();
        // NULL does nothing in a block, and blockStatement would refuse it.
        if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            continue;
        block.statements.push_back(blockStatement(text));
        // The commit also stays in the list, which keeps its place among the other statements.
        if (block.statements.back().kind == BlockStatement::Kind::Commit)
            block.commit = true;
    }
    return block;
}

// One closing is held per opening: registering the same opening again replaces it.
void registerClosingProcedure(const QString& opening, const QString& closing)
{
    closings().insert(opening.toUpper(), closing.toUpper());
}

// An empty string when the opening has no closing registered.
QString closingProcedureOf(const QString& opening) { return closings().value(opening.toUpper()); }

void registerTableFunction(const QString& name, const QString& table, Procedure fill)
{
    tableFunctions().insert(name.toUpper(), TableFunction{table, std::move(fill)});
}

// The pointer leads into the registry itself, so a later registration may replace or move what it
// points to; null when the name is unknown.
const Procedure* findTableFunction(const QString& name)
{
    auto it = tableFunctions().constFind(name.toUpper());
    return it == tableFunctions().constEnd() ? nullptr : &it->fill;
}

// Positions refer to the text as passed in, from left to right. In "SELECT * FROM
// TABLE(PKG.LIST(:A, 1)) T" the use starts at 14 and is 22 long, with the arguments ":A" and "1".
// Replacing from the last use backwards keeps the earlier positions valid.
std::vector<TableFunctionUse> findTableFunctionUses(const QString& sql)
{
    std::vector<TableFunctionUse> out;
    if (tableFunctions().isEmpty())
        return out;
    // The argument list may hold no parenthesis, not even inside a quoted text; such a use is not
    // matched.
    static const QRegularExpression re(QStringLiteral(R"(\bTABLE\s*\(\s*(%1)\s*\(([^()]*)\)\s*\))").arg(kName),
                                       QRegularExpression::CaseInsensitiveOption);
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        auto fn = tableFunctions().constFind(m.captured(1).toUpper());
        // An unregistered name is passed over before its arguments are checked, so it cannot throw
        // here.
        if (fn == tableFunctions().constEnd())
            continue;
        TableFunctionUse use;
        use.start = m.capturedStart(0);
        use.length = m.capturedLength(0);
        use.name = m.captured(1).toUpper();
        use.table = fn->table;
        use.arguments = splitArguments(m.captured(2));
        checkArguments(use.name, use.arguments);
        out.push_back(std::move(use));
    }
    return out;
}

void registerFunction(const QString& name, StoredFunction fn) { functions().insert(name.toUpper(), std::move(fn)); }

const StoredFunction* findFunction(const QString& name)
{
    auto it = functions().constFind(name.toUpper());
    return it == functions().constEnd() ? nullptr : &*it;
}

// Reads a SELECT of a single function call from DUAL; the name needs at least one dot and the
// result an alias. "SELECT pkg.f(:A) AS "Total" FROM DUAL" gives PKG.F, ":A" and Total, provided
// PKG.F is registered.
std::optional<FunctionSelect> parseFunctionSelect(const QString& sql)
{
    static const QRegularExpression re(
        R"(^\s*SELECT\s+([A-Za-z_][A-Za-z0-9_$#]*\.[A-Za-z_][A-Za-z0-9_$#]*(?:\.[A-Za-z_][A-Za-z0-9_$#]*)?)\s*\((.*)\)\s*(?:AS\s+)?("[^"]+"|[A-Za-z_][A-Za-z0-9_]*)\s+FROM\s+(?:KAVRO\.)?DUAL\s*;?\s*$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(stripSqlComments(sql));
    if (!m.hasMatch() || !findFunction(m.captured(1)))
        return std::nullopt;
    FunctionSelect f;
    f.name = m.captured(1).toUpper();
    f.arguments = splitArguments(m.captured(2));
    checkArguments(f.name, f.arguments);
    f.alias = m.captured(3);
    // Only the quotes go; the alias keeps its case, unlike the name.
    if (f.alias.startsWith('"'))
        f.alias = f.alias.mid(1, f.alias.size() - 2);
    return f;
}

void registerProcedure(const QString& name, Procedure fn) { procedures().insert(name.toUpper(), std::move(fn)); }

const Procedure* findProcedure(const QString& name)
{
    auto it = procedures().constFind(name.toUpper());
    return it == procedures().constEnd() ? nullptr : &*it;
}

// "BEGIN pkg.save(:ID, 'x'); COMMIT; END;" gives PKG.SAVE, the arguments ":ID" and "'x'", and
// commit set. The name need not be registered: finding the procedure is left to findProcedure.
std::optional<ProcedureCall> parseProcedureCall(const QString& sql)
{
    static const QRegularExpression re(
        R"(^\s*BEGIN\s+([A-Za-z_][A-Za-z0-9_$#]*(?:\.[A-Za-z_][A-Za-z0-9_$#]*)*)\s*(?:\((.*)\))?\s*;\s*(COMMIT\s*;\s*)?END\s*;?\s*$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    ProcedureCall call;
    call.name = m.captured(1).toUpper();
    // A call without parentheses captures nothing here and gets an empty list, which passes the
    // check.
    call.arguments = splitArguments(m.captured(2));
    call.commit = !m.captured(3).isEmpty();
    checkArguments(call.name, call.arguments);
    return call;
}

} // namespace kavro::db
