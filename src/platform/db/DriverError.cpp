#include "platform/db/DriverError.h"

namespace kavro::db {

bool isSqliteBusy(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    constexpr int busy = 5, locked = 6;   // SQLITE_BUSY, SQLITE_LOCKED (and their extended codes)
    return ok && ((code & 0xff) == busy || (code & 0xff) == locked);
}

bool violatesUniqueIndex(const DatabaseError& error, const QString& index)
{
    const QString& raw = error.raw();
    const bool unique = raw.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
                        || raw.contains(QLatin1String("unique constraint"), Qt::CaseInsensitive) || raw.contains(QLatin1String("23505"));
    return unique && raw.contains(index, Qt::CaseInsensitive);
}

QString driverErrorText(const QSqlError& error)
{
    QString server = error.databaseText().trimmed();
    if (server.compare(QLatin1String("not an error"), Qt::CaseInsensitive) == 0)
        server.clear();
    if (!server.isEmpty())
        return server;
    const QString driver = error.driverText().trimmed();
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

DatabaseError driverError(const QSqlError& error, Backend backend, const QString& statement)
{
    const QString raw = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (backend == Backend::SQLite && isSqliteBusy(error))
        return DatabaseError(QStringLiteral("O banco de dados está ocupado por outra sessão, que tem uma gravação em "
                                            "andamento. Tente de novo quando ela terminar."),
                             raw, statement);
    if (backend == Backend::PostgreSQL && error.nativeErrorCode() == QLatin1String("55P03"))
        return DatabaseError(QStringLiteral("Outra sessão está gravando este registro e não o liberou a tempo. "
                                            "Tente de novo quando ela terminar."),
                             raw, statement);
    return DatabaseError(driverErrorText(error), raw, statement);
}

} // namespace kavro::db
