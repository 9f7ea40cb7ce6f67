#pragma once
// What a manifest's fate writes and shows: the state statements of KAVRO_FIS.MDFE (each its own unit of
// work, failing with "Problemas ao ..." and the database's message), the result applied by its state
// letter, the coloured result line and the situation consult read also when it is not XML.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/SituacaoNFe.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::edoc {

// FORMA_EMISSAO := the form's code; in contingency (2) the server date and the reason, else both NULL.
void gravarFormaEmissaoMDFe(double id_mdfe, const TFormaEmissao& forma);
// P, with the transmitting user.
void setarSituacaoMDFeProcessamento(double id_mdfe);
// A with its date ("dd/MM/yyyy HH:mm:ss") and protocol; an empty protocol or unreadable date fails it.
void setarSituacaoMDFeAutorizada(double id_mdfe, const QString& data_autorizacao, const QString& numero_protocolo);
// D with the emission form back to 1.
void setarSituacaoMDFeDigitacao(double id_mdfe);
// G in replication mode; a failure raises the database's text alone.
void setarSituacaoMDFeDenegado(double id_mdfe);
// C with the user, the cancellation XML (the stored one kept when empty) and date, in replication mode.
void setarSituacaoMDFeCancelado(double id_mdfe, const QString& xml, const QString& data_cancelamento);
// E with the closing date, protocol and user.
void setarSituacaoMDFeEncerrada(double id_mdfe, const QString& data_encerramento, const QString& protocolo_encerramento);
// The authorised XML; nothing when it is empty.
void gravarXmlMDFe(double id_mdfe, const QStringList& xml);

// Writes the result's state: E, A, G, C, P; D only while resolving (a send leaves the manifest in P).
// `cancelado` writes C in place of the result's own XML and date; `digitacao` follows the write of D.
void aplicarSituacaoMDFe(const core::TRetornoManager& resultado, bool resolvendo,
                         const std::function<void(const core::TRetornoManager&)>& cancelado = {},
                         const std::function<void(const core::TRetornoManager&)>& digitacao = {});

// The result line of a manifest ("MDFe: " + number + " : Resultado: " ...).
LinhaResultadoEdoc linhaResultadoMDFe(const core::TRetornoManager& resultado);

// The situation consult of one manifest read for normalizarRetorno; a reply that is not XML, or whose
// status the reader does not find, gives cStat, nProt and xMotivo between their markers; `chave` stands
// when the reply has none.
core::TRetornoManager lerConsultaMDFe(const QString& resposta, const QString& chave);

// The component's authorised XML of a key (folder + key + "-mdfe.xml"); nullopt when absent.
std::optional<QStringList> xmlDestinatarioMDFe(const QString& pasta, const QString& chave);

} // namespace kavro::edoc
