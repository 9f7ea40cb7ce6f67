/*
 * Opens and keeps second database connections beside the host's, and runs writes on them in
 * transactions of their own. The usual way in is para: it drops dead entries, looks for a session
 * matching the host's handle and parameters, and otherwise constructs one, which builds an address
 * from the host, connects and copies the current user. After that, grava either writes at once or
 * hands the write to the host connection to run when its transaction ends.
 */
#include "integrations/SessaoIntegracao.h"

#include "core/TDatabase.h"
#include "core/U_DataModule_Library.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

#include <QUrl>
#include <QStringList>
#include <atomic>
#include <vector>

namespace kavro::integrations {

struct SessaoIntegracao::Conexao {
    std::unique_ptr<core::TDatabase> banco;
};

namespace {
QString nomeNovaSessao()
{
    // The counter is raised before use, so the first name ends in 1 and later sessions of the
    // process get names of their own.
    static std::atomic<int> contador{0};
    return QStringLiteral("Conexao_Integracao_%1").arg(++contador);
}

// The address of the host's database with the component's credentials.
QString enderecoDaSessao(const core::TDatabase& host)
{
    const db::Database& h = host.handle();
    const QString servidor = host.paramValue(QStringLiteral("SERVER NAME")).trimmed();
    if (h.backend() == db::Backend::SQLite) {
        const QString arquivo = servidor.isEmpty() ? h.qt().databaseName() : servidor;
        // A second connection to :memory: would open an empty database of its own and not the
        // host's, so it is refused along with a missing file name.
        if (arquivo.isEmpty() || arquivo == QLatin1String(":memory:"))
            throw Error(QStringLiteral("Não foi possível conectar ao banco de dados: o parâmetro SERVER NAME não foi informado."));
        return "sqlite:" + arquivo;
    }
    const QSqlDatabase q = h.qt();
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setHost(q.hostName().isEmpty() ? servidor : q.hostName());
    if (q.port() > 0)
        u.setPort(q.port());
    u.setUserName(host.paramValue(QStringLiteral("USER NAME")).trimmed());
    u.setPassword(host.paramValue(QStringLiteral("PASSWORD")));
    u.setPath("/" + q.databaseName());
    // Full encoding keeps characters such as @ or / in the user name or password from being read
    // as parts of the address.
    return u.toString(QUrl::FullyEncoded);
}
} // namespace

SessaoIntegracao::SessaoIntegracao(const core::TDatabase& host) : conexao_(std::make_shared<Conexao>()), host_(host.handle())
{
    if (!host_.isValid())
        throw Error(QStringLiteral("Não foi possível conectar ao banco de dados: a biblioteca não recebeu a conexão do sistema."));
    auto banco = std::make_unique<core::TDatabase>(nomeNovaSessao());
    const QString empresa = host.paramValue(QStringLiteral("DEFAULT COMPANY"));
    if (!empresa.isEmpty())
        banco->params() << "DEFAULT COMPANY=" + empresa;
    // The hook has to be in place before connect, so that the session is prepared as part of
    // connecting.
    banco->afterConnect = [](core::TDatabase& d) { core::TDataModule_Library::preparaSessao(d); };
    banco->connect(enderecoDaSessao(host));
    banco->handle().session().userName = host_.session().userName;
    banco->handle().session().userId = host_.session().userId;
    conexao_->banco = std::move(banco);
}

SessaoIntegracao::~SessaoIntegracao() = default;

std::shared_ptr<SessaoIntegracao> SessaoIntegracao::doHost()
{
    if (!core::DataModule_Library)
        throw Error(QStringLiteral("Não foi possível conectar ao banco de dados: o módulo de dados da biblioteca não existe."));
    return para(core::DataModule_Library->Database1);
}

namespace {
struct SessaoGuardada {
    db::Database host;
    QStringList parametros;
    std::shared_ptr<SessaoIntegracao> sessao;
};
std::vector<SessaoGuardada>& sessoesGuardadas()
{
    static std::vector<SessaoGuardada> s;
    return s;
}
} // namespace

std::shared_ptr<SessaoIntegracao> SessaoIntegracao::para(const core::TDatabase& host)
{
    auto& guardadas = sessoesGuardadas();
    // a session whose host connection was closed, or whose own connection is gone, is let go
    std::erase_if(guardadas, [](const SessaoGuardada& g) { return !g.host.isOpen() || !g.sessao->db().isOpen(); });
    // Handle and parameters both have to match: a changed DEFAULT COMPANY on the same connection
    // yields a new session, while the earlier one stays listed until its own connection or the
    // host's closes.
    for (const SessaoGuardada& g : guardadas)
        if (g.host == host.handle() && g.parametros == host.params())
            return g.sessao;
    auto nova = std::make_shared<SessaoIntegracao>(host);
    guardadas.push_back({host.handle(), host.params(), nova});
    return nova;
}

// Only the list's references go; a session still held elsewhere, as by a TQuorvaneCheckoutConn,
// lives until its last holder lets go.
void SessaoIntegracao::fechaSessoes() { sessoesGuardadas().clear(); }

const db::Database& SessaoIntegracao::db() const { return conexao_->banco->handle(); }

bool SessaoIntegracao::grava(Escrita escrita, FalhaAdiada falha)
{
    // the held write keeps the connection alive until it has run
    std::shared_ptr<Conexao> conexao = conexao_;
    auto executa = [conexao, escrita = std::move(escrita)] {
        const db::Database d = conexao->banco->handle();
        db::Transaction t(d);
        escrita(d);
        t.commit();
    };
    if (host_.backend() != db::Backend::SQLite || !host_.inTransaction()) {
        executa();
        return true;
    }
    // The flag passed in is ignored, so a held write runs after a rollback too. By then grava has
    // already answered false, which leaves falha as the way an Error is reported.
    host_.afterTransaction([executa, falha = std::move(falha)](bool) {
        try {
            executa();
        } catch (const Error& e) {
            if (falha)
                falha(e.message());
        }
    });
    return false;
}

} // namespace kavro::integrations
