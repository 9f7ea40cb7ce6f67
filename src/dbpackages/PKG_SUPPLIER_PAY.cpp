/*
 * Gives the Supplier Pay procedures bodies that raise one shared message, and registers them by
 * their database names. A caller therefore gets an error from them and cannot mistake a plain
 * return for work done.
 */
#include "dbpackages/PKG_SUPPLIER_PAY.h"

#include "platform/core/Exceptions.h"
#include "platform/db/StoredProcedures.h"

namespace kavro::dbpackages::PKG_SUPPLIER_PAY {

QString mensagemNaoInstalado()
{
    return QStringLiteral("O pacote KAVRO_VEN.PKG_SUPPLIER_PAY não está instalado neste banco de dados: nada foi enviado ao Supplier Pay.");
}

void REVALIDARPREAUTORIZACAO(const db::Database&, double) { throw Error(mensagemNaoInstalado()); }
void ENVIARFATURAMENTO(const db::Database&, double) { throw Error(mensagemNaoInstalado()); }
void SOLICITARBOLETOS(const db::Database&, double) { throw Error(mensagemNaoInstalado()); }
void CANCELARFATURAMENTO(const db::Database&, double) { throw Error(mensagemNaoInstalado()); }

void registraPkgSupplierPay()
{
    using Fn = void (*)(const db::Database&, double);
    // The four routines share one signature, which lets a single table and a single wrapper serve
    // them all.
    const std::pair<const char*, Fn> rotinas[] = {
        {"KAVRO_VEN.PKG_SUPPLIER_PAY.REVALIDARPREAUTORIZACAO", &REVALIDARPREAUTORIZACAO},
        {"KAVRO_VEN.PKG_SUPPLIER_PAY.ENVIARFATURAMENTO", &ENVIARFATURAMENTO},
        {"KAVRO_VEN.PKG_SUPPLIER_PAY.SOLICITARBOLETOS", &SOLICITARBOLETOS},
        {"KAVRO_VEN.PKG_SUPPLIER_PAY.CANCELARFATURAMENTO", &CANCELARFATURAMENTO},
    };
    // The wrapper keeps its own copy of the function pointer, since it is called long after the
    // loop has ended. The first argument is the invoice id, converted to a number.
    for (const auto& [nome, fn] : rotinas)
        db::registerProcedure(QString::fromLatin1(nome), [fn](const db::Database& d, db::ProcedureArgs& a) { fn(d, a.at(0).toDouble()); });
}

} // namespace kavro::dbpackages::PKG_SUPPLIER_PAY
