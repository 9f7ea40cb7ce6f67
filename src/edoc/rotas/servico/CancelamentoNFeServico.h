#pragma once
// The texts of the cancellation of an NF-e (or NFS-e) through the fiscal-document service: the request's
// first line and the message of its reply. The request itself is RotaNFeServico's, the workflow
// FluxoNFe's, the walk and the checks of the selection CancelamentoNFe's.
#include <QString>

namespace kavro::edoc {

// The first line of ".../nfe/cancela": the key and the justification, the justification URL-encoded so
// that "&", "=" and line breaks stay inside its field.
QString linhaCancelamentoNFeServico(const QString& chave, const QString& justificativa);
// The message of a cancel reply: what follows the second delimiter; a missing delimiter drops nothing
// at its step.
QString mensagemRetornoCancelamento(const QString& retorno, const QString& delimitador);

} // namespace kavro::edoc
