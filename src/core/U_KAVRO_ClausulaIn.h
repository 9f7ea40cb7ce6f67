#pragma once
// The IN-list table KAVRO.CLAUSULA_IN: a routine fills the rows of its key, then joins them into a
// query as an IN list. Its rows are private to the session.
#include <QVariant>

namespace kavro::core {

void limpaClausulaIn(int chave);
// One row; the column follows the value's type: numbers to NUMERO, dates to DATA, texts to
// CARACTER; any other type raises "Tipo de dado inválido!" before anything is sent.
void insereClausulaIn(int chave, const QVariant& valor);

} // namespace kavro::core
