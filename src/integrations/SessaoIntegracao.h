#pragma once
// The integration clients' own database session: a second connection to the host's database, made
// from the parameters of the library's database component ("SERVER NAME", "USER NAME", "PASSWORD",
// "DEFAULT COMPANY") and the host connection's server, port and database, and prepared as the
// library's own session is (role, national-language block, company). What it writes is durable when
// the writer returns, whatever the host's transaction does; on SQLite, where a second connection
// cannot write while the host's transaction is open, the writes are held and run the moment that
// transaction ends, committed or not.
#include "platform/db/Database.h"

#include <functional>
#include <memory>

namespace kavro::core {
class TDatabase;
}

namespace kavro::integrations {

class SessaoIntegracao {
public:
    // A failed connect raises the database's message.
    explicit SessaoIntegracao(const core::TDatabase& host);
    ~SessaoIntegracao();
    SessaoIntegracao(const SessaoIntegracao&) = delete;
    SessaoIntegracao& operator=(const SessaoIntegracao&) = delete;

    // The session of the library's database component (Database1).
    static std::shared_ptr<SessaoIntegracao> doHost();
    // The session kept for a host component: opened at the first call and reused while the host's
    // connection and parameters stay the same (a new connection to a large schema costs more than
    // a call). fechaSessoes() closes every kept session (the library's exit; tests).
    static std::shared_ptr<SessaoIntegracao> para(const core::TDatabase& host);
    static void fechaSessoes();

    const db::Database& db() const;
    const db::Database& host() const { return host_; }

    using Escrita = std::function<void(const db::Database&)>;
    using FalhaAdiada = std::function<void(const QString& mensagem)>;
    // Runs the write in one transaction of the session: now (a failure reaches the caller), or, when
    // it must wait for the host's transaction, at its end; a failure then goes to `falha`. Answers
    // whether it ran now.
    bool grava(Escrita escrita, FalhaAdiada falha);

private:
    struct Conexao;
    std::shared_ptr<Conexao> conexao_;
    db::Database host_;
};

} // namespace kavro::integrations
