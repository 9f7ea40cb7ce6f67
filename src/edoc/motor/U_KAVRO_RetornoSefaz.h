#pragma once
// Readers of the tax authority's replies as the fiscal components return them (the published NF-e and
// CT-e layouts): each walks a fixed set of element names at fixed depths and copies element texts into
// the reply record; nothing is validated. Every reader keeps the whole reply in `XML` and converts the
// dates it stores with formatarDataHoraSefaz. A text that is not well-formed XML raises
// kavro::xml::XmlError.
#include "edoc/motor/U_KAVRO_Retornos.h"

#include <QDateTime>
#include <QString>

namespace kavro::core {

// A reply date-time "2024-05-10T14:23:45-03:00" as "10/05/2024 14:23:45" (the zone is dropped).
QString formatarDataHoraSefaz(const QString& texto);

// The state letter of a tax-authority status: A 1, 100, 138; C 3, 101, 135, 151; P 103, 104, 105,
// 204, 501; G 110; E 132 (a closed MDF-e); X 656; D every other value.
QString converterCStatSituacao(int cStat);

// An event's date-time as sent: "yyyy-MM-ddTHH:mm:ss" followed by the zone ("-03:00") when it is not
// empty.
QString formatarDataHoraFuso(const QDateTime& momento, const QString& zona);

// The text between the first `inicio` and the first `fim`, skipping the character right after
// `inicio` (the ">" of an opening tag given as "<cStat"); empty when `inicio` is absent.
QString extrairTextoEntreMarcas(const QString& texto, const QString& inicio, const QString& fim);

// A status of the service (retConsStatServ): cStat into `situacao`, xMotivo into `descricaoRetorno`.
TRetornoManager lerRetornoStatus(const QString& xml);

// A send's reply: the batch receipt (infRec/nRec into `recibo`) or the synchronous protocol of a CT-e
// or MDF-e (protCTe, protMDFe: key, protocol, date); the root's cStat into `situacao` and xMotivo into
// `descricaoSituacao`.
TRetornoManager lerRetornoEnvio(const QString& xml);

// A receipt consult (retConsReciNFe) for a batch of `quantidadeNFe` NF-e: nRec, cStat, xMotivo and
// dhRecbto, and one protNFe entry per NF-e in document order (key, status, protocol, date, reason; each
// keeps the whole reply). Entries beyond the protocols stay empty; protocols beyond the batch's count
// are appended, so that no authorised NF-e loses its protocol.
TRetornoRecibo lerRetornoRecibo(const QString& xml, int quantidadeNFe);

// An event sent (cancellation, closing): NF-e retEvento (or retEnvEvento/retEvento) and the infEvento
// of CT-e and MDF-e replies; the event's protocol and date into the cancellation fields, its reason
// with xEvento appended into `descricaoRetorno`.
TRetornoManager lerRetornoEvento(const QString& xml);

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
