#pragma once
// The columns of a dataset row read and written by name, for the rules that run on the editor's
// datasets as well as on rows a test makes: a column the row does not have reads as Null (0, an empty
// text) and is not written.
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

namespace kavro::inbound::campos {

inline QVariant valor(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return f ? f->value() : QVariant();
}
inline bool nulo(const db::Query& q, const char* campo) { return valor(q, campo).isNull(); }
inline double numero(const db::Query& q, const char* campo) { return db::convert::toFloat(valor(q, campo)); }
inline QString texto(const db::Query& q, const char* campo) { return db::convert::toString(valor(q, campo)); }
// The value the row was read with.
inline QVariant antigo(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return f ? f->oldValue() : QVariant();
}
inline void grava(db::Query& q, const char* campo, const QVariant& v)
{
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->setValue(v);
}
// The row in edit state unless it is already being edited or inserted.
inline void edita(db::Query& q)
{
    if (!q.editing())
        q.edit();
}

} // namespace kavro::inbound::campos
