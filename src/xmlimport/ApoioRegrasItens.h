#pragma once
// What the item rules of the import share among their files: the shared connection, one bound
// statement over it, the item table's cells and the number texts of codes.
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "xmlimport/PesquisaImportacao.h"

#include <QString>
#include <QVariantMap>

namespace kavro::xmlimport::apoioitens {

inline db::Database baseItens() { return db::Database::named(QStringLiteral("Data_Base")); }

// One statement over the shared connection with its values bound.
struct ConsultaItens {
    db::Query q{baseItens()};
    ConsultaItens(const QString& sql, const QVariantMap& valores = {})
    {
        q.sql() << sql;
        vinculaValores(q, valores);
        q.open();
    }
    bool vazia() const { return q.isEmpty(); }
    QVariant valor(const char* campo) { return q.fieldByName(QLatin1String(campo)).value(); }
};

inline QString textoItem(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); }
inline db::Field& campoItem(db::Query& t, const char* campo) { return t.fieldByName(QLatin1String(campo)); }

// The code of a text cell read as a number; the platform's conversion error otherwise.
inline double numeroItem(const QString& texto)
{
    return db::convert::toFloat(db::convert::fromText(texto.trimmed(), db::FieldType::Float));
}

// The first digit of a code read as a number and written back as decimal text.
inline QString primeiroDigitoItem(const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return {};
    const QString t = QString::number(numeroItem(codigo), 'f', 0);
    return t.left(1);
}

// The shortest decimal text of a number.
inline QString numeroCurtoItem(double v) { return QString::number(v, 'g', 15); }

inline const QString kFimCfopItem = QStringLiteral(" está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização ");

} // namespace kavro::xmlimport::apoioitens
