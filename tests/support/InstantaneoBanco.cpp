#include "InstantaneoBanco.h"

#include "platform/core/Exceptions.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kavro::test {
namespace {

QStringList tabelasBanco(const db::Database& db)
{
    QSqlQuery q(db.qt());
    const bool ok = db.backend() == db::Backend::SQLite
                      ? q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite_%' ORDER BY name"))
                      : q.exec(QStringLiteral("SELECT table_schema || '.' || table_name FROM information_schema.tables "
                                              "WHERE table_type = 'BASE TABLE' AND table_schema NOT LIKE 'pg_%' "
                                              "AND table_schema <> 'information_schema' ORDER BY 1"));
    if (!ok)
        throw Error(q.lastError().text());
    QStringList tabelas;
    while (q.next())
        tabelas << q.value(0).toString();
    return tabelas;
}

QString aspas(const QString& nome, db::Backend backend)
{
    if (backend == db::Backend::SQLite)
        return QLatin1Char('"') + nome + QLatin1Char('"');
    const int ponto = nome.indexOf(QLatin1Char('.'));
    return QLatin1Char('"') + nome.left(ponto) + QStringLiteral("\".\"") + nome.mid(ponto + 1) + QLatin1Char('"');
}

} // namespace

InstantaneoBanco instantaneoBanco(const db::Database& db)
{
    InstantaneoBanco banco;
    for (const QString& tabela : tabelasBanco(db)) {
        QSqlQuery q(db.qt());
        if (!q.exec(QStringLiteral("SELECT * FROM ") + aspas(tabela, db.backend())))
            throw Error(tabela + QStringLiteral(": ") + q.lastError().text());
        QStringList linhas;
        while (q.next()) {
            QStringList valores;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                valores << r.fieldName(i) + QLatin1Char('=') + (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            linhas << valores.join(QLatin1Char('|'));
        }
        linhas.sort();
        banco.insert(tabela.toLower(), linhas);
    }
    return banco;
}

QStringList diferencasBanco(const InstantaneoBanco& antes, const InstantaneoBanco& depois)
{
    QStringList diferencas;
    QSet<QString> tabelas(antes.keyBegin(), antes.keyEnd());
    for (auto it = depois.keyBegin(); it != depois.keyEnd(); ++it)
        tabelas.insert(*it);
    QStringList ordem(tabelas.begin(), tabelas.end());
    ordem.sort();
    for (const QString& t : ordem) {
        const QStringList a = antes.value(t), d = depois.value(t);
        if (a == d)
            continue;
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
