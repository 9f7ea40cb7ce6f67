#include "platform/db/StoredProcedures.h"

#include "platform/core/Exceptions.h"

#include <QHash>
#include <QRegularExpression>

namespace kavro::db {
namespace {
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
        if (c == '\'')
            quote = !quote;
        if (c == ',' && !quote) {
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.trimmed().isEmpty() || !out.isEmpty())
        out << cur.trimmed();
    return out;
}
// An argument is a parameter, a quoted text, a number or NULL; anything else (an expression, a
// function, SYSDATE) is refused rather than passed as NULL.
void checkArguments(const QString& routine, const QStringList& arguments)
{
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
} // namespace

void registerFunction(const QString& name, StoredFunction fn) { functions().insert(name.toUpper(), std::move(fn)); }

const StoredFunction* findFunction(const QString& name)
{
    auto it = functions().constFind(name.toUpper());
    return it == functions().constEnd() ? nullptr : &*it;
}

std::optional<FunctionSelect> parseFunctionSelect(const QString& sql)
{
    static const QRegularExpression re(
        R"(^\s*SELECT\s+([A-Za-z_][A-Za-z0-9_$#]*\.[A-Za-z_][A-Za-z0-9_$#]*\.[A-Za-z_][A-Za-z0-9_$#]*)\s*\((.*)\)\s*(?:AS\s+)?("[^"]+"|[A-Za-z_][A-Za-z0-9_]*)\s+FROM\s+(?:KAVRO\.)?DUAL\s*;?\s*$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch() || !findFunction(m.captured(1)))
        return std::nullopt;
    FunctionSelect f;
    f.name = m.captured(1).toUpper();
    f.arguments = splitArguments(m.captured(2));
    checkArguments(f.name, f.arguments);
    f.alias = m.captured(3);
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

std::optional<ProcedureCall> parseProcedureCall(const QString& sql)
{
    static const QRegularExpression re(
        R"(^\s*BEGIN\s+([A-Za-z_][A-Za-z0-9_$#]*(?:\.[A-Za-z_][A-Za-z0-9_$#]*)*)\s*(?:\((.*)\))?\s*;\s*END\s*;?\s*$)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    ProcedureCall call;
    call.name = m.captured(1).toUpper();
    call.arguments = splitArguments(m.captured(2));
    checkArguments(call.name, call.arguments);
    return call;
}

} // namespace kavro::db
