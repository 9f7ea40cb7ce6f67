#pragma once
// KAVRO_FIS.PKG_MDFE: the description routines of the cargo manifest. Pure look-ups of the layout's
// codes: they touch no rows.
#include <QVariant>

namespace kavro::dbpackages::PKG_MDFE {

// DESCRICAO_TIPO_EMITENTE(tipo): the issuer type of the manifest (tpEmit): 1 "Prestador de serviço
// de transporte", 2 "Transportador de Carga Própria", 3 "Prestador de serviço de transporte que
// emitirá CT-e Globalizado"; Null for any other code or Null.
QVariant DESCRICAO_TIPO_EMITENTE(const QVariant& tipo);

} // namespace kavro::dbpackages::PKG_MDFE
