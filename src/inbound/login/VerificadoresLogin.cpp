/*
 * Decides whether a typed user and password are right, by a second PostgreSQL login or by a stored
 * scrypt hash, according to the backend of the shared connection. In both cases the shared
 * connection is queried first, for the role name or for the hash, and a database error there is
 * reported as an unreachable server rather than a wrong password. The embedded store is filled by
 * a separate function that normalizes the user name just as the check does, so both address the
 * same row.
 */
#include "inbound/login/VerificadoresLogin.h"

#include "inbound/login/HashSenha.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <libpq-fe.h>

namespace kavro::inbound {
namespace {

// Compared when the user has no stored hash, so that an unknown user costs the same time.
const QString& hashFicticioLogin()
{
    // Built once, at the default cost that gravaSenhaUsuario also uses, so checking against it
    // takes as much work as checking a hash stored there.
    static const QString hash = geraHashSenha(QStringLiteral("usuario-sem-senha-gravada"));
    return hash;
}

} // namespace

DestinoLoginPostgres DestinoLoginPostgres::de(const db::Database& conexao)
{
    const QSqlDatabase q = conexao.qt();
    DestinoLoginPostgres d;
    d.host = q.hostName();
    // Qt gives -1 for a port that was not set, which becomes PostgreSQL's usual 5432.
    d.port = q.port() > 0 ? q.port() : 5432;
    d.database = q.databaseName();
    // libpq wants whole seconds: 10000 becomes 10 and 2500 becomes 2. The floor of 1 matters
    // because libpq reads zero as waiting without limit.
    d.timeoutSegundos = qMax(1, timeoutSetting(QStringLiteral("database/login_timeout"), 10 * 1000, 1000) / 1000);
    return d;
}

VerificadorLoginPostgres::VerificadorLoginPostgres(db::Database compartilhada, DestinoLoginPostgres destino)
    : compartilhada_(std::move(compartilhada)), destino_(std::move(destino))
{
}

VerificadorLoginPostgres::VerificadorLoginPostgres(const db::Database& compartilhada)
    : VerificadorLoginPostgres(compartilhada, DestinoLoginPostgres::de(compartilhada))
{
}

// With roles "ana" and "ANA" on the server, typing "ANA" picks "ana", since the CASE sorts the
// lower-case name first and one row is read. Roles without login are left out. Database errors
// pass to the caller.
QString VerificadorLoginPostgres::nomeRole(const QString& usuario) const
{
    db::Query q(compartilhada_);
    q.sql() << "SELECT ROLNAME FROM PG_CATALOG.PG_ROLES"
            << " WHERE UPPER(ROLNAME) = UPPER(:USUARIO) AND ROLCANLOGIN"
            << " ORDER BY CASE WHEN ROLNAME = LOWER(:USUARIO) THEN 0 ELSE 1 END, ROLNAME";
    q.paramByName("USUARIO").setAsString(usuario);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName("ROLNAME").asString();
}

ResultadoLogin VerificadorLoginPostgres::verificar(const QString& usuario, const QString& senha)
{
    // Without a password libpq would take one from ~/.pgpass or PGPASSWORD.
    if (senha.isEmpty())
        return ResultadoLogin::Recusado;
    QString role;
    try {
        role = nomeRole(usuario);
    } catch (const Error&) {
        return ResultadoLogin::ServidorInacessivel;
    }
    if (role.isEmpty())
        return ResultadoLogin::Recusado;

    // These arrays own the text that valores points to, so they must live until the ping below has
    // run.
    const QByteArray host = destino_.host.toUtf8(), porta = QByteArray::number(destino_.port),
                     banco = destino_.database.toUtf8(), usuarioRole = role.toUtf8(),
                     espera = QByteArray::number(qMax(1, destino_.timeoutSegundos));
    QByteArray claro = senha.toUtf8();
    // values are taken one by one (expand_dbname 0): no text of the user becomes connection options
    const char* chaves[] = {"host", "port", "dbname", "user", "connect_timeout", "application_name", "password", nullptr};
    const char* valores[] = {host.constData(),  porta.constData(),  banco.constData(), usuarioRole.constData(),
                             espera.constData(), "kavro-confirmacao-login", claro.constData(), nullptr};
    PGconn* conexao = PQconnectdbParams(chaves, valores, 0);
    apagaBytes(claro);
    // libpq returns null when it cannot allocate the connection object, hence the guards; both
    // answers must be read before PQfinish frees it.
    const bool aceito = conexao && PQstatus(conexao) == CONNECTION_OK;
    // the server asked for the password: it was reached, and accepted or refused it
    const bool pediuSenha = conexao && PQconnectionUsedPassword(conexao);
    PQfinish(conexao);
    // a server that lets the role in without asking (trust, peer, ident) proved nothing
    if (aceito)
        return pediuSenha ? ResultadoLogin::Aceito : ResultadoLogin::SenhaNaoConferida;
    if (pediuSenha)
        return ResultadoLogin::Recusado;
    // Refused before any password (no such entry for the user, ...) or never reached: the ping says
    // which, without the password.
    valores[6] = nullptr;
    // libpq stops at the first null keyword, so this cuts the list before the password. Its value
    // pointer had to go as well, because apagaBytes already released that buffer.
    chaves[6] = nullptr;
    // A server that is up but starting or shutting down does not answer PQPING_OK, so it counts as
    // unreachable, not as a refusal.
    const PGPing ping = PQpingParams(chaves, valores, 0);
    return ping == PQPING_OK ? ResultadoLogin::Recusado : ResultadoLogin::ServidorInacessivel;
}

VerificadorLoginSqlite::VerificadorLoginSqlite(db::Database compartilhada) : compartilhada_(std::move(compartilhada)) {}

ResultadoLogin VerificadorLoginSqlite::verificar(const QString& usuario, const QString& senha)
{
    QString hash;
    try {
        db::Query q(compartilhada_);
        q.sql() << "SELECT HASH_SENHA FROM KAVRO.CREDENCIAL_USUARIO" << " WHERE USUARIO = :USUARIO";
        // Same normalization as on writing, so " ana " finds the row stored as "ANA".
        q.paramByName("USUARIO").setAsString(ConfirmacaoLogin::normalizaUsuario(usuario));
        q.open();
        if (!q.isEmpty())
            hash = q.fieldByName("HASH_SENHA").asString();
    } catch (const Error&) {
        return ResultadoLogin::ServidorInacessivel;
    }
    if (hash.isEmpty() || senha.isEmpty()) {
        // The result is dropped on purpose: the call is made for the time it takes.
        confereHashSenha(senha, hashFicticioLogin());
        return ResultadoLogin::Recusado;
    }
    return confereHashSenha(senha, hash) ? ResultadoLogin::Aceito : ResultadoLogin::Recusado;
}

// Throws on a blank user or password before touching the database. The slow hash is computed
// before the transaction opens, and the delete and insert are committed together, so replacing a
// password and setting a first one follow the same path.
void gravaSenhaUsuario(const db::Database& conexao, const QString& usuario, const QString& senha)
{
    const QString nome = ConfirmacaoLogin::normalizaUsuario(usuario);
    if (nome.isEmpty())
        throw Error(QStringLiteral("Informe o usuário."));
    if (senha.isEmpty())
        throw Error(QStringLiteral("A senha não pode ficar em branco."));
    const QString hash = geraHashSenha(senha);
    db::Transaction t(conexao);
    {
        db::Query apaga(conexao);
        apaga.sql() << "DELETE FROM KAVRO.CREDENCIAL_USUARIO WHERE USUARIO = :USUARIO";
        apaga.paramByName("USUARIO").setAsString(nome);
        apaga.execSql();
    }
    db::Query grava(conexao);
    grava.sql() << "INSERT INTO KAVRO.CREDENCIAL_USUARIO (USUARIO, HASH_SENHA, DATA_ALTERACAO)"
                << " VALUES (:USUARIO, :HASH_SENHA, SYSDATE)";
    grava.paramByName("USUARIO").setAsString(nome);
    grava.paramByName("HASH_SENHA").setAsString(hash);
    grava.execSql();
    t.commit();
}

std::unique_ptr<IVerificadorLogin> criaVerificadorLogin(const db::Database& compartilhada)
{
    // Every backend other than PostgreSQL gets the stored-hash check.
    if (compartilhada.backend() == db::Backend::PostgreSQL)
        return std::make_unique<VerificadorLoginPostgres>(compartilhada);
    return std::make_unique<VerificadorLoginSqlite>(compartilhada);
}

} // namespace kavro::inbound
