// The database's address and what a failed opening tells the clerk: the parameters of the address, and
// the drivers' usual failures in Portuguese, none of them quoting the driver.
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/DriverError.h"

#include <QSqlError>
#include <gtest/gtest.h>

namespace kavro {
namespace {

// The same two parameters are given in both orders, once to parse alone and once to open. A
// password parameter is percent-decoded and taken as the password. A parameter the address does
// not read is only listed by parse, and it is open that turns it into an Error.
TEST(AberturaBanco, AnAddressReadsNoParameterAndAPasswordThereIsThePassword)
{
    const db::ConnectionUrl c = db::ConnectionUrl::parse(QStringLiteral("postgresql://kavro@db.exemplo:5433/loja?password=P%40ss-9&sslmode=require"));
    // %40 decodes to @, so P%40ss-9 becomes P@ss-9.
    EXPECT_EQ(c.password, QStringLiteral("P@ss-9"));
    EXPECT_EQ(c.unusedParameters, QStringList{QStringLiteral("sslmode")});
    // The display form ends at the database name, without the query string. The refusal checked
    // below quotes this same text.
    EXPECT_EQ(c.toDisplayString(), QStringLiteral("postgresql://kavro@db.exemplo:5433/loja"));
    try {
        db::Database::open(QStringLiteral("postgresql://kavro@db.exemplo:5433/loja?sslmode=require&password=P%40ss-9"), QStringLiteral("abertura"));
        ADD_FAILURE() << "an address with a parameter it does not read was opened";
    } catch (const Error& e) {
        // Only the beginning is compared, so the advice after the semicolon may change without
        // touching this test.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O parâmetro \"sslmode\" do endereço do banco de dados não é usado por este "
                                                          "programa. Use postgresql://kavro@db.exemplo:5433/loja sem parâmetros;")))
            << qPrintable(e.message());
        // The message may name the parameter but must not repeat a value, neither the decoded
        // password nor what sslmode was set to.
        EXPECT_FALSE(e.message().contains(QStringLiteral("P@ss")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("require")));
    }
}

// The errors are built by hand, so no server or file is needed: openingFailureReason works from
// the QSqlError and the backend alone.
TEST(AberturaBanco, TheDriversUsualFailuresAreToldInPortuguese)
{
    // In each QSqlError the first text is the driver's and the second the database's. The
    // PostgreSQL rows carry no native code, so their kind can be told only by the wording, while
    // the SQLite rows also carry one.
    const struct {
        const char* caso;
        db::Backend backend;
        QSqlError erro;
        QString motivo;
    } casos[] = {
        {"time-out", db::Backend::PostgreSQL, QSqlError(QStringLiteral("QPSQL: Unable to connect"), QStringLiteral("timeout expired\n")),
         QStringLiteral("o servidor não respondeu a tempo.")},
        {"host not found", db::Backend::PostgreSQL,
         QSqlError(QStringLiteral("QPSQL: Unable to connect"),
                   QStringLiteral("could not translate host name \"db.invalido\" to address: Name or service not known\n")),
         QStringLiteral("o servidor não foi encontrado (verifique o nome do servidor).")},
        {"a role that does not exist", db::Backend::PostgreSQL,
         QSqlError(QStringLiteral("QPSQL: Unable to connect"), QStringLiteral("FATAL:  role \"maria\" does not exist\n")),
         QStringLiteral("o servidor recusou o usuário ou a senha.")},
        {"a server shutting down", db::Backend::PostgreSQL,
         QSqlError(QStringLiteral("QPSQL: Unable to connect"), QStringLiteral("FATAL:  the database system is shutting down\n")),
         QStringLiteral("o servidor encerrou a conexão.")},
        {"a failure of no known kind", db::Backend::PostgreSQL,
         QSqlError(QStringLiteral("QPSQL: Unable to connect"), QStringLiteral("SSL error: certificate verify failed\n")),
         QStringLiteral("o driver do banco de dados recusou a conexão; o motivo está no registro de erros (saída de erro).")},
        {"a full disk", db::Backend::SQLite,
         QSqlError(QStringLiteral("Error opening database"), QStringLiteral("database or disk is full"), QSqlError::ConnectionError,
                   QStringLiteral("13")),
         QStringLiteral("o disco do banco de dados está cheio: nada foi gravado.")},
        {"a file that is no database", db::Backend::SQLite,
         QSqlError(QStringLiteral("Error opening database"), QStringLiteral("file is not a database"), QSqlError::ConnectionError,
                   QStringLiteral("26")),
         QStringLiteral("o arquivo não é um banco de dados.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The whole sentence is compared, so a reason that let through "maria", "db.invalido" or
        // the certificate text would fail here.
        EXPECT_EQ(db::openingFailureReason(c.erro, c.backend), c.motivo);
    }
    // a statement refused by a read-only file or a full disk says so too, the driver's text kept apart
    const DatabaseError somenteLeitura = db::driverError(
        QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("attempt to write a readonly database"), QSqlError::StatementError,
                  QStringLiteral("8")),
        db::Backend::SQLite);
    // message() is the sentence for the clerk, while raw() keeps the database's text, not the
    // driver's "Unable to fetch row".
    EXPECT_EQ(somenteLeitura.message(), QStringLiteral("O arquivo do banco de dados é somente leitura: nada foi gravado."));
    EXPECT_EQ(somenteLeitura.raw(), QStringLiteral("attempt to write a readonly database"));
}

} // namespace
} // namespace kavro
