#pragma once
// KAVRO_VEN.PKG_SUPPLIER_PAY: the invoicing of NF-e at the Supplier Pay credit service (customers whose
// credit-analysis form is 2). The service is reached by the database package of an installation that
// has the contract; this library has none, so every procedure raises that the package is not
// installed and no pre-authorisation, invoicing, slip request or cancellation is taken for done. An
// installation that has the package registers its own procedures under these names.
#include "platform/db/Database.h"

#include <QString>

namespace kavro::dbpackages::PKG_SUPPLIER_PAY {

QString mensagemNaoInstalado();

// Each with p_id_nota_fiscal; raise mensagemNaoInstalado().
void REVALIDARPREAUTORIZACAO(const db::Database& db, double idNotaFiscal);
void ENVIARFATURAMENTO(const db::Database& db, double idNotaFiscal);
void SOLICITARBOLETOS(const db::Database& db, double idNotaFiscal);
void CANCELARFATURAMENTO(const db::Database& db, double idNotaFiscal);

// Registers the four stand-ins (again, after a test replaced one).
void registraPkgSupplierPay();

} // namespace kavro::dbpackages::PKG_SUPPLIER_PAY
