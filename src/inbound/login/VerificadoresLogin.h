#pragma once
// The checks behind the login confirmation, one a backend of the shared connection:
// - PostgreSQL: each user of the system is a database role; the check is a second connection to the
//   shared connection's server and database with the typed user (as the role is named on the server)
//   and password, closed at once. A server that does not answer is told apart from a refusal, and
//   one that let the role in without asking for the password confirms no one.
// - SQLite has no logins: the check reads the user's salted hash from KAVRO.CREDENCIAL_USUARIO.
// No implementation logs, shows or keeps the password; none puts it in an error text.
#include "inbound/login/ConfirmacaoLogin.h"
#include "platform/db/Database.h"

#include <memory>

namespace kavro::inbound {

// Where the second connection goes.
struct DestinoLoginPostgres {
    QString host;
    int port = 5432;
    QString database;
    int timeoutSegundos = 10;   // connect_timeout; the setting database/login_timeout

    // The server and database of an open PostgreSQL connection.
    static DestinoLoginPostgres de(const db::Database& conexao);
};

class VerificadorLoginPostgres : public IVerificadorLogin {
public:
    // `compartilhada` finds the role's name; `destino` is where the login is tried.
    VerificadorLoginPostgres(db::Database compartilhada, DestinoLoginPostgres destino);
    explicit VerificadorLoginPostgres(const db::Database& compartilhada);

    ResultadoLogin verificar(const QString& usuario, const QString& senha) override;

    // The name of the role the typed user stands for, as the server stores it (roles made without
    // quotes are lower case): the login role whose name is the user's in any case, the lower-case one
    // first. Empty when there is none.
    QString nomeRole(const QString& usuario) const;

private:
    db::Database compartilhada_;
    DestinoLoginPostgres destino_;
};

class VerificadorLoginSqlite : public IVerificadorLogin {
public:
    explicit VerificadorLoginSqlite(db::Database compartilhada);
    ResultadoLogin verificar(const QString& usuario, const QString& senha) override;

private:
    db::Database compartilhada_;
};

// Sets (or replaces) the password of a user in the embedded database's store, as its hash.
void gravaSenhaUsuario(const db::Database& conexao, const QString& usuario, const QString& senha);

// The check that serves the connection's backend.
std::unique_ptr<IVerificadorLogin> criaVerificadorLogin(const db::Database& compartilhada);

} // namespace kavro::inbound
