#pragma once
// The database's stored procedures, implemented in C++ (src/dbpackages) and reached as if they ran
// in the database: a statement "BEGIN SCHEMA.PACKAGE.PROCEDURE(:a, 'x', 1); END;" executed through a
// Query calls the procedure registered under that name with the bound values of its arguments.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace kavro::db {

class Param;

struct ProcedureArgs {
    std::vector<QVariant> values;   // in call order
    std::vector<Param*> params;     // the bound parameter of each argument, nullptr for a literal
    QVariant at(size_t i) const { return i < values.size() ? values[i] : QVariant(); }
};

using Procedure = std::function<void(const Database&, ProcedureArgs&)>;

void registerProcedure(const QString& name, Procedure fn);
// Registered procedure of that name (any case), or nullptr.
const Procedure* findProcedure(const QString& name);

// Stored functions, reached by "SELECT SCHEMA.PACKAGE.FUNCTION(:a) ALIAS FROM DUAL": the query answers
// one row with one field named ALIAS holding the function's result.
using StoredFunction = std::function<QVariant(const Database&, ProcedureArgs&)>;
void registerFunction(const QString& name, StoredFunction fn);
const StoredFunction* findFunction(const QString& name);

struct FunctionSelect {
    QString name;
    QStringList arguments;
    QString alias;
};
std::optional<FunctionSelect> parseFunctionSelect(const QString& sql);

// A parsed one-call block: "BEGIN name(args); END;" (also without arguments).
struct ProcedureCall {
    QString name;
    QStringList arguments;          // as written: ":param", a number, a quoted text or NULL
};
// Throws SqlTranslationError for an argument of any other form (of a call, or of a registered
// function's select).
std::optional<ProcedureCall> parseProcedureCall(const QString& sql);

} // namespace kavro::db
