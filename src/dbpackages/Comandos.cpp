#include "dbpackages/Comandos.h"

namespace kavro::dbpackages {
namespace {
void vincula(db::Query& q, Valores valores)
{
    for (const auto& [nome, valor] : valores) {
        db::Param& p = q.paramByName(QString::fromLatin1(nome));
        if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Int || valor.typeId() == QMetaType::LongLong)
            p.setAsFloat(valor.toDouble());
        else if (valor.typeId() == QMetaType::QString)
            p.setAsString(valor.toString());
        else
            p.setValue(valor);
    }
}
} // namespace

int executa(const db::Database& db, const QString& sql, Valores valores)
{
    db::Query q(db);
    q.sql() << sql;
    vincula(q, valores);
    return q.execSql();
}

std::unique_ptr<db::Query> consulta(const db::Database& db, const QString& sql, Valores valores)
{
    auto q = std::make_unique<db::Query>(db);
    q->sql() << sql;
    vincula(*q, valores);
    q->open();
    return q;
}

} // namespace kavro::dbpackages
