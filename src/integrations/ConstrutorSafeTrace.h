#pragma once
// The traceability document of one order of a romaneio, read from the production and slaughter
// records of the host session (preencherRomaneioSafeTrace): the shipped boxes with their lots, and the
// carcass sides those lots came from with their slaughter data and the farm of origin.
//
// The carcasses are the union without duplicates of three readings of the boxes' production tables:
// the local slaughter side, the slaughter side of the unit that supplied the raw material (its
// database link names, through the setting "database/links/<link>", the address of that unit's
// database, on which the same text runs), and the intermediate cuts (lots deboned from products of an
// earlier deboning, whose carcass is found through the earlier weighing's quarter).
#include "integrations/U_IntegracaoSafeTrace.h"

#include "platform/db/Database.h"

namespace kavro::integrations {

// The setting that holds the address of a unit's database link.
QString ajusteLinkSafeTrace(const QString& link);

// Builds the order's document; raises on a failure (a bar code or CNPJ that is not a number, a link
// the settings do not name, a database error).
WSIntegracaoSafeTrace::pedido preencherRomaneioSafeTrace(const db::Database& host, double sequencialRomaneio,
                                                        const PedidoSafeTrace& pedido);

// Installs the sending of the library's session with this builder (the plug-in's load).
void instalaIntegracaoSafeTraceBanco();

} // namespace kavro::integrations
