#pragma once
// Generic look-ups of the global routines. Table, column and condition texts are fragments of the
// program (string literals); the key is always bound.
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlFragment.h"

#include <QVariant>
#include <memory>

namespace kavro::core {

// The first column of the first row of "SELECT campo FROM tabela WHERE campoChave = :1"
// (plus "AND (condicaoExtra)" when given); Null when there is no row. A number or date key is bound
// with its type; any other key as text (Null: an empty text, which matches no row).
QVariant buscaCampo(db::SqlFragment tabela, db::SqlFragment campo, db::SqlFragment campoChave,
                    db::SqlFragment condicaoExtra, const QVariant& chave);

// The first row of the same statement as one parameter per column (named after the column, of its
// type, holding its value as text; Null as an empty text); nullptr when there is no row.
std::unique_ptr<db::Params> buscaRegistro(db::SqlFragment tabela, db::SqlFragment campos, db::SqlFragment campoChave,
                                          db::SqlFragment condicaoExtra, const QVariant& chave);

// A column of the one row of KAVRO.CONFIG_KAVRO; Null when the table is empty.
QVariant valorConfiguracao(db::SqlFragment coluna);

// Opens `sql` on "data_base" into `consulta` (which the caller owns) and returns it.
db::Query& abreConsulta(std::unique_ptr<db::Query>& consulta, const QString& sql);

} // namespace kavro::core
