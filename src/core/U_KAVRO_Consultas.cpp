#include "core/U_KAVRO_Consultas.h"

namespace kavro::core {
namespace {

void montaBusca(db::Query& q, db::SqlFragment tabela, db::SqlFragment campo, db::SqlFragment campoChave,
                db::SqlFragment condicaoExtra)
{
    q.sql() << "SELECT " + campo.toString() + " FROM " + tabela.toString() + " WHERE " + campoChave.toString() + " = :1";
    if (!condicaoExtra.isEmpty())
        q.sql() << "AND (" + condicaoExtra.toString() + ")";
}

} // namespace

QVariant buscaCampo(db::SqlFragment tabela, db::SqlFragment campo, db::SqlFragment campoChave,
                    db::SqlFragment condicaoExtra, const QVariant& chave)
{
    db::Query q(QStringLiteral("Data_Base"));
    montaBusca(q, tabela, campo, campoChave, condicaoExtra);
    // Numbers and dates keep their type (their text would depend on the session's formats); other
    // keys go as text, which the database compares with the key column as it would a typed literal.
    switch (db::convert::typeOfValue(chave)) {
    case db::FieldType::Integer:
    case db::FieldType::Float:
    case db::FieldType::Date:
    case db::FieldType::DateTime: q.paramByName("1").setValue(chave); break;
    default: q.paramByName("1").setAsImplicitString(db::convert::toString(chave)); break;
    }
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

std::unique_ptr<db::Params> buscaRegistro(db::SqlFragment tabela, db::SqlFragment campos, db::SqlFragment campoChave,
                                          db::SqlFragment condicaoExtra, const QVariant& chave)
{
    db::Query q(QStringLiteral("Data_Base"));
    montaBusca(q, tabela, campos, campoChave, condicaoExtra);
    q.paramByName("1").setValue(chave);
    q.open();
    if (q.isEmpty())
        return nullptr;
    auto out = std::make_unique<db::Params>();
    for (int i = 0; i < q.fieldCount(); ++i) {
        db::Field& f = q.field(i);
        db::Param& p = out->add(f.fieldName());
        p.setDataType(f.dataType());
        p.setValue(f.isNull() ? QString() : f.asString());
    }
    return out;
}

QVariant valorConfiguracao(db::SqlFragment coluna)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT " + coluna.toString() + " FROM KAVRO.CONFIG_KAVRO";
    q.open();
    if (q.isEmpty())
        return QVariant();
    db::Field* f = q.findField(coluna.toString().trimmed());
    return f ? f->value() : q.field(0).value();
}

db::Query& abreConsulta(std::unique_ptr<db::Query>& consulta, const QString& sql)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("data_base"));
    q->sql() << sql;
    q->open();
    consulta = std::move(q);
    return *consulta;
}

} // namespace kavro::core
