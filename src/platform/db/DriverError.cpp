/*
 * Turns a failed driver call into text a user can read, judging it by its native code and by
 * fragments of its message. A failed opening is put into words by openingFailureReason, which has
 * one classifier for SQLite and another for libpq, while logOpeningFailure writes the driver's own
 * words to the log. A failed statement goes through driverError, which returns a DatabaseError
 * carrying the message, the raw text and the statement. violatesUniqueIndex later searches that
 * raw text, so it has to stay as the driver gave it.
 */
#include "platform/db/DriverError.h"

#include <QLoggingCategory>

// Info is the lowest level enabled by default, so the warning of logOpeningFailure is printed
// without any logging rule.
Q_LOGGING_CATEGORY(lcKavroDb, "kavro.db", QtInfoMsg)

namespace kavro::db {
namespace {

// SQLite's primary result codes (the low byte of the extended ones).
enum SqliteCodigo { Corrupt = 11, ReadOnly = 8, Full = 13, CantOpen = 14, NotADb = 26 };

int codigoSqlite(const QSqlError& error)
{
    // The mask drops the extended part: 1032 (0x408) gives 8, ReadOnly. A native code that is no
    // number gives -1, which equals none of the enum's values.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

// The messages of SQLite's failures that are the file's, not the statement's.
QString motivoSqlite(const QSqlError& error)
{
    // Lower case here, because the fragments below are written in lower case. Each test takes the
    // code or the text, so a failure reported without a number is still recognized.
    const QString texto = driverErrorText(error).toLower();
    const int codigo = codigoSqlite(error);
    if (codigo == ReadOnly || texto.contains(QLatin1String("readonly database")))
        return QStringLiteral("o arquivo do banco de dados é somente leitura: nada foi gravado.");
    if (codigo == Full || texto.contains(QLatin1String("database or disk is full")))
        return QStringLiteral("o disco do banco de dados está cheio: nada foi gravado.");
    if (codigo == NotADb || texto.contains(QLatin1String("not a database")))
        return QStringLiteral("o arquivo não é um banco de dados.");
    if (codigo == Corrupt || texto.contains(QLatin1String("malformed")))
        return QStringLiteral("o arquivo do banco de dados está danificado.");
    if (codigo == CantOpen || texto.contains(QLatin1String("unable to open")))
        return QStringLiteral("o arquivo não pode ser aberto (a pasta não existe, ou o arquivo ou a pasta não podem ser lidos ou "
                              "escritos por este usuário).");
    // Empty means "not recognized"; both callers test for it and fall back to another message.
    return {};
}

// libpq's texts of its usual failures, in the order they are told apart ("database ... does not exist"
// before "role ... does not exist").
QString motivoPostgres(const QSqlError& error)
{
    // libpq's words may be in either text, so both are searched as one.
    const QString texto = (error.databaseText() + QLatin1Char(' ') + error.driverText()).toLower();
    const auto tem = [&texto](const char* parte) { return texto.contains(QLatin1String(parte)); };
    if (tem("no password supplied"))
        return QStringLiteral("o servidor pede uma senha e nenhuma foi informada (ela vai na variável de ambiente "
                              "KAVRO_DB_PASSWORD ou em database/password no arquivo de configurações).");
    // The shorter fragment also catches methods other than a password, such as "Peer
    // authentication failed".
    if (tem("password authentication failed") || tem("authentication failed"))
        return QStringLiteral("o servidor recusou o usuário ou a senha.");
    if (tem("no pg_hba.conf entry"))
        return QStringLiteral("o servidor não aceita conexões deste computador com esse usuário e esse banco.");
    if (tem("database \"") && tem("does not exist"))
        return QStringLiteral("o banco de dados não existe nesse servidor.");
    // Same answer as for a refused password, so the message does not tell which of the two was
    // wrong.
    if (tem("role \"") && tem("does not exist"))
        return QStringLiteral("o servidor recusou o usuário ou a senha.");
    if (tem("connection refused"))
        return QStringLiteral("o servidor recusou a conexão (ele não está no ar nesse endereço e porta, ou a rede a bloqueia).");
    if (tem("could not translate host name") || tem("name or service not known") || tem("temporary failure in name resolution"))
        return QStringLiteral("o servidor não foi encontrado (verifique o nome do servidor).");
    if (tem("timeout expired") || tem("timed out"))
        return QStringLiteral("o servidor não respondeu a tempo.");
    if (tem("too many clients") || tem("remaining connection slots"))
        return QStringLiteral("o servidor não aceita mais conexões agora; tente de novo em instantes.");
    if (tem("server closed the connection") || tem("connection to server was lost") || tem("could not receive data")
        || tem("terminating connection") || tem("the database system is starting up") || tem("the database system is shutting down"))
        return QStringLiteral("o servidor encerrou a conexão.");
    return {};
}

} // namespace

QString openingFailureReason(const QSqlError& error, Backend backend)
{
    const QString motivo = backend == Backend::SQLite ? motivoSqlite(error) : motivoPostgres(error);
    if (!motivo.isEmpty())
        return motivo;
    // This sentence sends the user to the log, but nothing is written here: the caller has to call
    // logOpeningFailure for the same error.
    return QStringLiteral("o driver do banco de dados recusou a conexão; o motivo está no registro de erros (saída de erro).");
}

void logOpeningFailure(const QSqlError& error, const QString& shown, const QString& password)
{
    QString texto = (error.databaseText().trimmed() + QLatin1Char(' ') + error.driverText().trimmed()).trimmed();
    if (password.size() >= 3)
        texto.replace(password, QStringLiteral("********"));
    // Both texts go into a single arg() call, so a "%2" inside `shown` is not taken for a
    // placeholder.
    qCWarning(lcKavroDb).noquote() << QStringLiteral("abertura de %1: %2").arg(shown, texto);
}

bool isSqliteBusy(const QSqlError& error)
{
    // Meant for SQLite errors only: an all-digit SQLSTATE of PostgreSQL would also parse as a
    // number, which is why driverError checks the backend first. The extended code 261 (0x105)
    // masks to 5, busy.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    constexpr int busy = 5, locked = 6;   // SQLITE_BUSY, SQLITE_LOCKED (and their extended codes)
    return ok && ((code & 0xff) == busy || (code & 0xff) == locked);
}

bool violatesUniqueIndex(const DatabaseError& error, const QString& index)
{
    const QString& raw = error.raw();
    // The wording of either backend is enough, and so is 23505, the SQLSTATE of a unique
    // violation, wherever the raw text carries it.
    const bool unique = raw.contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)
                        || raw.contains(QLatin1String("unique constraint"), Qt::CaseInsensitive) || raw.contains(QLatin1String("23505"));
    return unique && raw.contains(index, Qt::CaseInsensitive);
}

QString driverErrorText(const QSqlError& error)
{
    QString server = error.databaseText().trimmed();
    // Cleared so that the driver's text gets its turn: with "not an error" from the server and
    // "Parameter count mismatch" from the driver, the second is returned.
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
    // 55P03 is PostgreSQL's lock_not_available, raised when a lock is not granted in time or at
    // once.
    if (backend == Backend::PostgreSQL && error.nativeErrorCode() == QLatin1String("55P03"))
        return DatabaseError(QStringLiteral("Outra sessão está gravando este registro e não o liberou a tempo. "
                                            "Tente de novo quando ela terminar."),
                             raw, statement);
    // A statement failing with code 14 keeps the driver's text, since that reason speaks of
    // opening the file.
    if (backend == Backend::SQLite)
        if (const QString motivo = motivoSqlite(error); !motivo.isEmpty() && codigoSqlite(error) != CantOpen) {
            // The reasons start in lower case to follow the database's name in an opening message;
            // here one stands alone, so "o disco" becomes "O disco". The test for empty above
            // makes index 0 valid.
            QString mensagem = motivo;
            mensagem[0] = mensagem[0].toUpper();
            return DatabaseError(mensagem, raw, statement);
        }
    return DatabaseError(driverErrorText(error), raw, statement);
}

} // namespace kavro::db
