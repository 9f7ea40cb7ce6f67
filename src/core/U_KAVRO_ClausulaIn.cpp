#include "core/U_KAVRO_ClausulaIn.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::core {

void limpaClausulaIn(int chave)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "DELETE KAVRO.CLAUSULA_IN WHERE CHAVE = :Chave";
    q.paramByName("Chave").setAsInteger(chave);
    q.execSql();
}

void insereClausulaIn(int chave, const QVariant& valor)
{
    enum class Coluna { Numero, Data, Caracter, Invalida };
    Coluna coluna = Coluna::Invalida;
    if (!valor.isNull()) {
        // Small integer, integer, single, double and byte; unsigned words, 64-bit integers and the
        // rest are refused.
        switch (valor.typeId()) {
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::UChar:
        case QMetaType::Float:
        case QMetaType::Double: coluna = Coluna::Numero; break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: coluna = Coluna::Data; break;
        case QMetaType::QString:
        case QMetaType::QByteArray: coluna = Coluna::Caracter; break;
        default: break;  // Boolean, 64-bit integers, lists, ...
        }
    }
    if (coluna == Coluna::Invalida)
        throw Error(QStringLiteral("Tipo de dado inválido!"));

    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "INSERT INTO KAVRO.CLAUSULA_IN ( CHAVE , ";
    switch (coluna) {
    case Coluna::Numero: q.sql() << "NUMERO ) "; break;
    case Coluna::Data: q.sql() << "DATA )"; break;
    default: q.sql() << "CARACTER ) "; break;
    }
    q.sql() << "VALUES ( :CHAVE , :DADOS )";
    q.paramByName("CHAVE").setAsInteger(chave);
    // The value goes typed, as the session's conversion of its text would give it.
    db::Param& dados = q.paramByName("DADOS");
    switch (coluna) {
    case Coluna::Numero: dados.setAsFloat(valor.toDouble()); break;
    case Coluna::Data: dados.setAsDateTime(db::convert::toDateTime(valor)); break;
    default: dados.setAsString(valor.toString()); break;
    }
    q.execSql();
}

} // namespace kavro::core
