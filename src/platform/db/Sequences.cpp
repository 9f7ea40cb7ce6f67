/*
 * Fetches the next number of a named sequence with one statement a backend, reused through the
 * connection's statement cache. The name is checked and completed with its schema, then the
 * statement is taken from the cache or prepared, bound, run and read. It goes back to the cache
 * only after a value was read; on a throw its unique_ptr destroys it.
 */
#include "platform/db/Sequences.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DatabaseState.h"
#include "platform/db/DriverError.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/SqlTranslator.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace kavro::db {

SequenceNotFound::~SequenceNotFound() = default;

double nextSequenceValue(const Database& db, const QString& sequence)
{
    static const QRegularExpression valid(R"(^([A-Za-z_][A-Za-z0-9_]*\.)?[A-Za-z_][A-Za-z0-9_]*$)");
    const QString name = sequence.trimmed();
    if (!valid.match(name).hasMatch())
        throw SequenceNotFound(QStringLiteral("Sequence %1 não existe!").arg(name));
    const int dot = name.indexOf('.');
    const QString schema = dot < 0 ? QStringLiteral("KAVRO") : name.left(dot);
    const QString object = dot < 0 ? name : name.mid(dot + 1);
    // Both backends are asked by the lower-case name: "SQ_PEDIDO" becomes "kavro.sq_pedido".
    const QString key = (schema + "." + object).toLower();

    // The name is checked above and bound, never spliced; on PostgreSQL a missing sequence gives NULL.
    const QString sql = db.backend() == Backend::PostgreSQL
                            ? QStringLiteral("SELECT nextval(to_regclass(?::text))")
                            : QStringLiteral("UPDATE kavro__sequences SET value = value + increment WHERE name = ? RETURNING value");
    StatementCache& cache = db.state()->statements;
    std::unique_ptr<QSqlQuery> q = cache.take(sql);
    if (!q) {
        q = std::make_unique<QSqlQuery>(db.qt());
        cache.countPrepared();
        if (!q->prepare(sql))
            throw driverError(q->lastError(), db.backend());
    }
    q->bindValue(0, key);
    resumeCommitSync(db);
    if (const auto fault = statementFault(db))
        throw driverError(*fault, db.backend());
    if (!q->exec())
        throw driverError(q->lastError(), db.backend());
    // A missing sequence shows in two ways: on SQLite the UPDATE matches nothing and returns no
    // row, on PostgreSQL the single row holds NULL.
    if (!q->next() || q->value(0).isNull())
        throw SequenceNotFound(QStringLiteral("Sequence %1 não existe!").arg(name));
    const double value = q->value(0).toDouble();
    cache.giveBack(sql, std::move(q));
    return value;
}

} // namespace kavro::db
