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

// Stored functions, reached by "SELECT SCHEMA.PACKAGE.FUNCTION(:a) ALIAS FROM DUAL" (or
// SCHEMA.FUNCTION for a function outside a package): the query answers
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

// A parsed one-call block: "BEGIN name(args); END;" (also without arguments), or with a "COMMIT;"
// after the call (see Block).
struct ProcedureCall {
    QString name;
    QStringList arguments;          // as written: ":param", a number, a quoted text or NULL
    bool commit = false;            // the block ends with COMMIT
};
// Throws SqlTranslationError for an argument of any other form (of a call, or of a registered
// function's select). Only a block of one call (and COMMIT) answers; see parseBlock for the others.
std::optional<ProcedureCall> parseProcedureCall(const QString& sql);

// An anonymous block as the screens send it: "BEGIN stmt; stmt; ... END;", each statement one of
//   a call            PKG.PROC(:a, 'x', 1)   or   PKG.PROC
//   a table lock      LOCK TABLE A.B, C.D IN EXCLUSIVE MODE   (see platform/db/TableLock.h)
//   a write           INSERT / UPDATE / DELETE in the system's SQL, with the block's parameters
//   COMMIT
// A block runs as one unit of work (its own transaction, or a savepoint of the caller's): a
// statement that fails undoes what the block wrote, and its COMMIT commits the block's work only,
// never what the caller has not committed. A block that locks tables needs the caller's open
// transaction (the lock is held until it ends).
struct BlockStatement {
    enum class Kind { Call, LockTables, Write, Commit };
    Kind kind = Kind::Call;
    ProcedureCall call;             // Call
    QStringList tables;             // LockTables, as written ("KAVRO_MAT.NOTA_SAIDA")
    QString sql;                    // Write
};
struct Block {
    std::vector<BlockStatement> statements;
    bool commit = false;            // a COMMIT among them
    bool locks() const;
};
// Not a block: nullopt. A block holding anything else (an expression, a nested block, a handler)
// throws SqlTranslationError naming it.
std::optional<Block> parseBlock(const QString& sql);

// A procedure that undoes another one's state: in a block that calls `opening`, `closing` runs
// also when a later statement of the block fails before the block calls it; the error passes on.
void registerClosingProcedure(const QString& opening, const QString& closing);
// The closing procedure registered for `opening`, or an empty text.
QString closingProcedureOf(const QString& opening);

// Table functions, read as "FROM TABLE(SCHEMA.PACKAGE.FUNCTION(:a)) ALIAS": just before a statement
// that reads one runs, the function's rows are written into `table` (a table private to each
// connection, declared GLOBAL TEMPORARY in the schema) by `fill`, after the table is emptied; the
// statement reads that table in its place. One statement may read a function once.
void registerTableFunction(const QString& name, const QString& table, Procedure fill);

struct TableFunctionUse {
    qsizetype start = 0, length = 0; // the "TABLE(...)" text in the statement
    QString name;
    QString table;
    QStringList arguments;          // as for a call
};
// The registered table functions a statement reads, in text order.
std::vector<TableFunctionUse> findTableFunctionUses(const QString& sql);
const Procedure* findTableFunction(const QString& name);

} // namespace kavro::db
