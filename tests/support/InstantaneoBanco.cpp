/*
 * Reads the rows of a database's tables as sorted text, so that two states can be compared. tira()
 * first has confereCatalogo() bring the prepared statements in line with the current tables, then
 * runs them and sorts the rows into one list per table. Each statement is a UNION ALL of many
 * tables, and every row starts with its table's position in tabelas, which is how the rows find
 * their list again. diferencasBanco() then works on two such snapshots alone, with no database.
 */
#include "InstantaneoBanco.h"

#include "platform/core/Exceptions.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace kavro::test {
namespace {

// Tables read by one statement: well under SQLite's bound of a compound SELECT.
constexpr int kTabelasPorInstrucao = 100;

// An identifier in double quotes, an inner quote doubled: a"b becomes "a""b". The parameter is
// taken by value because replace() changes it in place.
QString aspas(QString nome)
{
    return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString literal(QString texto)
{
    return QLatin1Char('\'') + texto.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A row of SQLite as one text, "COLUNA=valor|...", each value as quote() writes it; the
// concatenations nested as a balanced tree, so that a wide table stays within the parser's depth.
QString linhaSqlite(const QStringList& colunas, qsizetype de, qsizetype ate)
{
    // The range must hold at least one column: an empty one would never reach this case and would
    // recurse without end. The bar goes before each column but the first, so columns A and B give
    // "A=1|B=2".
    if (ate - de == 1)
        return literal((de == 0 ? QString() : QStringLiteral("|")) + colunas[de] + QLatin1Char('=')) + QStringLiteral(" || quote(")
               + aspas(colunas[de]) + QLatin1Char(')');
    const qsizetype meio = de + (ate - de) / 2;
    return QLatin1Char('(') + linhaSqlite(colunas, de, meio) + QStringLiteral(" || ") + linhaSqlite(colunas, meio, ate) + QLatin1Char(')');
}

} // namespace

// Keeps the Database by reference and queries on its connection, so both must outlive it.
// assinatura, tabelas and leituras describe the same catalogue and are renewed together.
struct FotografoBanco::Impl {
    const db::Database& db;
    bool sqlite;
    QSqlQuery catalogo;
    QSqlQuery versao;         // SQLite: the schema's version, which any change of a table moves
    qint64 versaoLida = -1;
    QStringList assinatura;   // what the statements were made for: each table, with its columns on SQLite
    QStringList tabelas;
    std::vector<QSqlQuery> leituras;

    explicit Impl(const db::Database& banco) : db(banco), sqlite(banco.backend() == db::Backend::SQLite), catalogo(banco.qt()), versao(banco.qt())
    {
        if (sqlite && !versao.prepare(QStringLiteral("PRAGMA schema_version")))
            throw Error(versao.lastError().text());
        const bool ok = catalogo.prepare(
            sqlite ? QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p"
                                    " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%' ORDER BY m.name, p.cid")
                   : QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables"
                                    " WHERE table_type = 'BASE TABLE' AND table_schema NOT LIKE 'pg_%'"
                                    " AND table_schema <> 'information_schema' ORDER BY table_schema || '.' || table_name"));
        if (!ok)
            throw Error(catalogo.lastError().text());
    }

    // The tables (and columns) as they are now; the statements remade when they changed.
    void confereCatalogo()
    {
        // On SQLite an unchanged schema version skips the catalogue. On PostgreSQL v stays -1 and
        // the catalogue is read at each call.
        qint64 v = -1;
        if (sqlite) {
            if (!versao.exec() || !versao.next())
                throw Error(versao.lastError().text());
            v = versao.value(0).toLongLong();
            versao.finish();
            if (v == versaoLida && !leituras.empty())
                return;
        }
        if (!catalogo.exec())
            throw Error(catalogo.lastError().text());
        QStringList agora;
        std::vector<std::pair<QString, QStringList>> lidas;   // a table (schema and name on PostgreSQL) and its columns
        while (catalogo.next()) {
            const QString a = catalogo.value(0).toString(), b = catalogo.value(1).toString();
            // The unit separator keeps the two names apart: without it "AB" with "C" and "A" with
            // "BC" would give the same entry.
            agora << a + QLatin1Char('\x1f') + b;
            if (sqlite) {
                // The catalogue is ordered by table name, so a table's columns arrive together and
                // looking at the last entry is enough.
                if (lidas.empty() || lidas.back().first != a)
                    lidas.push_back({a, {}});
                lidas.back().second << b;
            } else {
                lidas.push_back({a, {b}});
            }
        }
        catalogo.finish();
        // The version also moves for changes that leave tables and columns alone, such as a new
        // index; the statements then stay and the new version is noted.
        if (agora == assinatura && !leituras.empty()) {
            versaoLida = v;
            return;
        }
        // Forgotten until the rebuild is complete: if a prepare below throws, the next call reads
        // the catalogue again instead of returning early.
        versaoLida = -1;
        leituras.clear();
        tabelas.clear();
        QStringList bracos;
        // Turns the gathered SELECTs into one prepared statement. With 250 tables it makes three,
        // of 100, 100 and 50; with exactly 100 the call after the loop finds nothing and returns.
        const auto fecha = [&] {
            if (bracos.isEmpty())
                return;
            QSqlQuery q(db.qt());
            q.setForwardOnly(true);
            if (!q.prepare(bracos.join(QStringLiteral(" UNION ALL "))))
                throw Error(q.lastError().text());
            leituras.push_back(std::move(q));
            bracos.clear();
        };
        for (const auto& [tabela, colunas] : lidas) {
            // Taken before the table is appended, so it equals the position the table is about to
            // get in tabelas.
            const QString indice = QString::number(tabelas.size());
            if (sqlite) {
                tabelas << tabela;
                bracos << QStringLiteral("SELECT ") + indice + QStringLiteral(", ") + linhaSqlite(colunas, 0, colunas.size())
                              + QStringLiteral(" FROM ") + aspas(tabela);
            } else {
                tabelas << tabela + QLatin1Char('.') + colunas[0];
                bracos << QStringLiteral("SELECT ") + indice + QStringLiteral(", row_to_json(t)::text FROM ") + aspas(tabela)
                              + QLatin1Char('.') + aspas(colunas[0]) + QStringLiteral(" t");
            }
            if (bracos.size() == kTabelasPorInstrucao)
                fecha();
        }
        fecha();
        assinatura = agora;
        versaoLida = v;
    }
};

FotografoBanco::FotografoBanco(const db::Database& db) : d_(std::make_unique<Impl>(db)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
FotografoBanco::~FotografoBanco() = default;

InstantaneoBanco FotografoBanco::tira()
{
    d_->confereCatalogo();
    // One list per table, made beforehand, so a table without rows still appears in the snapshot
    // with an empty list.
    std::vector<QStringList> linhas(size_t(d_->tabelas.size()));
    for (QSqlQuery& q : d_->leituras) {
        if (!q.exec())
            throw Error(q.lastError().text());
        while (q.next())
            linhas[size_t(q.value(0).toInt())] << q.value(1).toString();
        q.finish();
    }
    InstantaneoBanco banco;
    for (qsizetype i = 0; i < d_->tabelas.size(); ++i) {
        // The statements have no ORDER BY; sorting makes equal contents compare equal whatever
        // order the rows came in.
        linhas[size_t(i)].sort();
        banco.insert(d_->tabelas[i].toLower(), linhas[size_t(i)]);
    }
    return banco;
}

InstantaneoBanco instantaneoBanco(const db::Database& db) { return FotografoBanco(db).tira(); }

QStringList diferencasBanco(const InstantaneoBanco& antes, const InstantaneoBanco& depois)
{
    QStringList diferencas;
    // The union of both sides, so tables created or dropped in between are looked at too.
    QSet<QString> tabelas(antes.keyBegin(), antes.keyEnd());
    for (auto it = depois.keyBegin(); it != depois.keyEnd(); ++it)
        tabelas.insert(*it);
    QStringList ordem(tabelas.begin(), tabelas.end());
    ordem.sort();
    for (const QString& t : ordem) {
        // value() gives an empty list for a missing table, so a table that is absent on one side
        // and empty on the other counts as equal.
        const QStringList a = antes.value(t), d = depois.value(t);
        if (a == d)
            continue;
        // At most three lost rows, then new ones up to six in total: one lost row leaves room for
        // five new ones. Rows are matched by presence, so a table differing just in how often a
        // row repeats is listed by name alone.
        QStringList so;
        for (const QString& l : a)
            if (!d.contains(l) && so.size() < 3)
                so << QStringLiteral("- ") + l;
        for (const QString& l : d)
            if (!a.contains(l) && so.size() < 6)
                so << QStringLiteral("+ ") + l;
        diferencas << t + QStringLiteral(": ") + so.join(QStringLiteral("; "));
    }
    return diferencas;
}

} // namespace kavro::test
