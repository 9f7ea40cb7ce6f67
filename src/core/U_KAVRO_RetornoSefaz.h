#pragma once
// Readers of the tax authority's replies as the fiscal components return them (the published NF-e and
// CT-e layouts): each walks a fixed set of element names at fixed depths and copies element texts into
// the reply record; nothing is validated. Every reader keeps the whole reply in `XML` and converts the
// dates it stores with formatarDataHoraSefaz. A text that is not well-formed XML raises
// kavro::xml::XmlError.
#include "core/U_KAVRO_Retornos.h"

#include <QString>

namespace kavro::core {

// A reply date-time "2024-05-10T14:23:45-03:00" as "10/05/2024 14:23:45" (the zone is dropped).
QString formatarDataHoraSefaz(const QString& texto);

// Situation consults and NF-e event replies: cStat into `situacao`, xMotivo into `descricaoSituacao`,
// the protocol of authorisation, the cancellation (retCancNFe, cancellation events) and, for MDF-e, the
// closing; retEnvEvento gives the event's status, reason, key and protocol.
TRetornoManager lerRetornoSefaz(const QString& xml);

// A CT-e event reply (retEventoCTe/infEvento, or retEnvEvento/retEvento/infEvento).
TRetornoManager lerRetornoEventoCTe(const QString& xml);

// A distribution reply (retDistDFeInt) or a document it carries: cStat, xMotivo, the summary's cSitNFe,
// protNFe and resNFe. `situacao` is the value of the last of them in the text.
TRetornoManager lerRetornoConsulta(const QString& xml);

// A voiding reply (retInutNFe): infInut's cStat into `codigoRetorno`, xMotivo into `descricaoRetorno`,
// nProt into `protocolo` and dhRecbto into `dataAutorizacao`.
TRetornoManager lerRetornoInutilizacao(const QString& xml);

// The Base64 text of the docZip that opens loteDistDFeInt in a distribution reply; empty when the batch
// does not start with one. Only the first document of the batch is returned.
QString extrairDocZip(const QString& xml);

} // namespace kavro::core
