/*
 * Turns SQL text and named values into executed statements for the package functions: each call
 * creates a query, binds its values and then runs or opens it. A read hands the open query to the
 * caller, who owns it. somaPorChave is built on that read, one query a batch of keys.
 */
#include "dbpackages/Comandos.h"

#include "platform/db/Field.h"

#include <QStringList>
#include <algorithm>

namespace kavro::dbpackages {
namespace {
void vincula(db::Query& q, Valores valores)
{
    for (const auto& [nome, valor] : valores) {
        db::Param& p = q.paramByName(QString::fromLatin1(nome));
        // Integers and doubles bind alike as floats; types not named here, such as dates, go
        // through as the variant they are.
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

QHash<qint64, double> somaPorChave(const db::Database& db, const QString& sql, const QList<qint64>& chaves)
{
    QHash<qint64, double> out;
    constexpr qsizetype lote = 1000;
    // 2500 keys make three statements, from 0, 1000 and 2000; an empty list runs none. Keys must
    // be distinct: one repeated in two batches would be summed twice.
    for (qsizetype de = 0; de < chaves.size(); de += lote) {
        QStringList lista;
        for (qsizetype i = de; i < std::min(chaves.size(), de + lote); ++i)
            lista << QString::number(chaves.at(i));
        auto q = consulta(db, sql.arg(lista.join(QLatin1Char(','))));
        for (q->first(); !q->eof(); q->next())
            out[qint64(q->field(0).asFloat())] += q->field(1).asFloat();
    }
    return out;
}

void vinculaNumeroOuNulo(db::Query& q, const QString& nome, const QVariant& valor)
{
    db::Param& param = q.paramByName(nome);
    param.setDataType(db::FieldType::Float);
    if (valor.isNull())
        param.clear();
    else
        param.setAsFloat(db::convert::toFloat(valor));
}

} // namespace kavro::dbpackages
