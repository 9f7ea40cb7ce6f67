#include "core/U_KAVRO_ConexoesAjuste.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <QHash>

namespace kavro::core {
namespace {
struct ConexaoDoAjuste {
    QString url;
    db::Database db;
};

QHash<QString, ConexaoDoAjuste>& conexoesDosAjustes()
{
    static QHash<QString, ConexaoDoAjuste> c;
    return c;
}

QString nomeConexaoDoAjuste(const QString& chave) { return "Conexao_Ajuste_" + QString(chave).replace('/', '_'); }
} // namespace

db::Database conexaoDoAjuste(const QString& chaveAjuste, const db::Database& sessao)
{
    const QString url = setting(chaveAjuste).toString().trimmed();
    auto& conexoes = conexoesDosAjustes();
    auto it = conexoes.find(chaveAjuste);
    if (it != conexoes.end() && (it->url != url || !it->db.isOpen())) {
        if (it->db.isOpen())
            db::Database::close(it->db.connectionName());
        conexoes.erase(it);
        it = conexoes.end();
    }
    if (url.isEmpty())
        return {};
    if (it == conexoes.end()) {
        db::Database aberta;
        try {
            aberta = db::Database::open(url, nomeConexaoDoAjuste(chaveAjuste));
        } catch (const Error& e) {
            throw Error(QStringLiteral("Não foi possível conectar ao banco de dados configurado em \"%1\": %2")
                            .arg(chaveAjuste, e.message()));
        }
        it = conexoes.insert(chaveAjuste, {url, aberta});
    }
    if (sessao.isValid()) {
        it->db.session().userName = sessao.session().userName;
        it->db.session().userId = sessao.session().userId;
        it->db.session().company = sessao.session().company;
    }
    return it->db;
}

void fechaConexoesDosAjustes()
{
    auto& conexoes = conexoesDosAjustes();
    for (const ConexaoDoAjuste& c : std::as_const(conexoes))
        if (c.db.isOpen())
            db::Database::close(c.db.connectionName());
    conexoes.clear();
}

} // namespace kavro::core
