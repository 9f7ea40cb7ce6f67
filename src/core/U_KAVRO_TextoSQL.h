#pragma once
// Helpers that rewrite a query's SQL text: markers replaced by text, optional sections switched on and off.
//
// An optional section NAME is off when it reads "/*NAME(R) ... NAME(R)*/" (one comment, every parameter
// colon doubled) and on when it reads "/*NAME(I)*/ ... /*NAME(F)*/" (live SQL, single colons).
#include <QString>
#include <QStringList>

namespace kavro::db {
class Query;
}

namespace kavro::core {

// In each line, every occurrence of marcador replaced by texto.
void substituiTextoSQL(QStringList& linhas, const QString& marcador, const QString& texto);
void substituiTextoSQL(db::Query& consulta, const QString& marcador, const QString& texto);

// Switches every occurrence of each named section on (ligar) or off.
void alternaMacrosSQL(QStringList& linhas, const QStringList& nomes, bool ligar);
void alternaMacrosSQL(db::Query& consulta, const QStringList& nomes, bool ligar);

} // namespace kavro::core
