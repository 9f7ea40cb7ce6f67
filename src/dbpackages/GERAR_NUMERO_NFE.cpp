/*
 * Hands out consecutive invoice numbers from a table with one counter per company and kind. The
 * kind is checked before the database is touched; then lock, read and write run inside one
 * transaction, in that order. The number returned is the one just stored as the last used.
 */
#include "dbpackages/GERAR_NUMERO_NFE.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"

namespace kavro::dbpackages {

double GERAR_NUMERO_NFE(const db::Database& db, double codigoEmpresa, const QString& tipoNota)
{
    // The normalised text serves both the check and the counter's key, so " ne " and "NE" share
    // one counter. The errors quote the text as it was given.
    const QString tipo = tipoNota.trimmed().toUpper();
    if (tipo != QLatin1String("NE") && tipo != QLatin1String("NEP") && tipo != QLatin1String("DS"))
        throw DatabaseError(QStringLiteral("Tipo de nota inválido para a numeração: %1").arg(tipoNota),
                            QStringLiteral("ORA-20001: GERAR_NUMERO_NFE tipo %1").arg(tipoNota));
    return db::inTransaction(db, [&] {
        // The lock must come before the read: otherwise two connections could both read 41 and
        // both store 42.
        db::lockTablesExclusive(db, {QStringLiteral("KAVRO_MAT.NUMERACAO_NFE")});
        db::Query atual(db);
        atual.sql() << "SELECT ULTIMO_NUMERO FROM KAVRO_MAT.NUMERACAO_NFE"
                    << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND TIPO_NOTA = :TIPO_NOTA";
        atual.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
        atual.paramByName("TIPO_NOTA").setAsString(tipo);
        atual.open();
        const bool existe = !atual.isEmpty();
        // A missing counter counts as 0 and so gives 1; a stored 41 gives 42.
        const double proximo = (existe ? atual.fieldByName("ULTIMO_NUMERO").asFloat() : 0) + 1;
        db::Query grava(db);
        if (existe)
            grava.sql() << "UPDATE KAVRO_MAT.NUMERACAO_NFE SET ULTIMO_NUMERO = :NUMERO"
                        << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND TIPO_NOTA = :TIPO_NOTA";
        else
            grava.sql() << "INSERT INTO KAVRO_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO)"
                        << " VALUES (:CODIGO_EMPRESA, :TIPO_NOTA, :NUMERO)";
        // Both statements use the same three parameter names, so one set of bindings serves the
        // update and the insert.
        grava.paramByName("NUMERO").setAsFloat(proximo);
        grava.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
        grava.paramByName("TIPO_NOTA").setAsString(tipo);
        grava.execSql();
        return proximo;
    });
}

} // namespace kavro::dbpackages
