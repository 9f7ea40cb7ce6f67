#pragma once
// KAVRO_FIN.PKG_REMESSA: the collection remittance's routines kept in the database.
#include <QString>
#include <QVariant>

namespace kavro::dbpackages::PKG_REMESSA {

// FORMATA_CODIGO_CEDENTE(codigo_banco, codigo_cedente): the assignor code (code followed by its
// digit) as the bank's remittance writes it. The banks' formats are not part of this library: the
// stand-in answers the code as given, trimmed (Null as empty), for every bank. Touches no rows.
QString FORMATA_CODIGO_CEDENTE(const QVariant& codigoBanco, const QVariant& codigoCedente);

} // namespace kavro::dbpackages::PKG_REMESSA
