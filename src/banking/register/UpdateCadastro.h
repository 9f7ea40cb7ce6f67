#pragma once
// The lists of the register and their update objects. An update object is made from its table's columns: the insert stores every
// column, the update stores every column of the row found by the key it was read with (so the key
// itself can change), the delete removes the row by that key. The table and column names come from
// the register's own fixed lists; every value is a parameter.
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::banking::cadastro {

// `valor` gives the value expression of a column when it is other than ":COLUMN".
void preencheUpdate(db::UpdateSQL& upd, const QString& tabela, const QStringList& colunas, const QString& chave,
                    const std::function<QString(const QString& coluna)>& valor = {});

// A register list: named, with its SQL, in cached updates written through its update object, which
// `preenche` fills.
void preparaLista(db::Query& lista, const QString& nome, const QStringList& sql, db::UpdateSQL& upd,
                  void (*preenche)(db::UpdateSQL&));

} // namespace kavro::banking::cadastro
