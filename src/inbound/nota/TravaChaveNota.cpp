/*
 * Serializes writers of one company's access key through a named lock, and turns the unique
 * index's refusal into a readable error when a duplicate still reaches the database.
 */
#include "inbound/nota/TravaChaveNota.h"

#include "platform/core/Exceptions.h"
#include "platform/db/DriverError.h"
#include "platform/db/TableLock.h"

namespace kavro::inbound {

namespace {

// The schema's unique index of (company, key).
const QString kIndiceChave = QStringLiteral("UX_NOTA_ENTRADA_EMPRESA_CHAVE");

} // namespace

void travaChaveNota(const db::Database& base, double codigoEmpresa, const QString& chave, const std::function<void()>& verifica)
{
    const QString documento = chave.trimmed();
    if (documento.isEmpty())
        return;
    // Locked before verifica runs; checked first, two sessions could both find the key free.
    // Trimming makes " 123 " and "123" share one lock name, and company 12.0 appears in it as 12.
    db::lockNameExclusive(base, QStringLiteral("KAVRO_MAT.NOTA_ENTRADA %1 %2").arg(qint64(codigoEmpresa)).arg(documento));
    if (verifica)
        verifica();
}

bool chaveNotaRepetidaNoBanco(const DatabaseError& erro) { return db::violatesUniqueIndex(erro, kIndiceChave); }

void gravaComChaveUnica(const QString& chave, const std::function<void()>& grava)
{
    try {
        grava();
    } catch (const DatabaseError& erro) {
        if (!chaveNotaRepetidaNoBanco(erro))
            throw;
        throw Error(QStringLiteral("Já existe uma nota de entrada desta empresa com a chave de acesso %1. "
                                   "Nada foi gravado. Por favor verifique!")
                        .arg(chave.trimmed()));
    }
}

} // namespace kavro::inbound
