#pragma once
// The replies of the card checkout service stored in the order (KAVRO_VEN.PEDIDO) and in its card
// history (KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO). Each handler writes in one unit of work on the
// checkout's own session, so a failure leaves neither the order's update nor the history row; a
// reply that is not what the handler reads raises its message, and nothing is written.
#include <QDateTime>
#include <QString>

namespace kavro::integrations {

class SessaoIntegracao;

// The service's status word as a number: letters a to z upper-cased, then "PENDENTE"/"PENDING" 1,
// "PAGO"/"PAID" 2, "NEGADO"/"DENIED" 3, "EXPIRADO"/"EXPIRED" 4, "CANCELADO"/"CANCELED"/"ANULADO"/
// "VOIDED" 5, "NÃO FINALIZADO"/"NOT FINISHED" 6, "AUTORIZADO"/"AUTHORIZED" 7, "CHARGEBACK" 8; else 0.
int RetornaStatusTransacao(const QString& status);

// An ISO 8601 text read in UTC ("2026-04-14T09:05:07.123Z"); raises when it is no date.
QDateTime leDataIsoUtc(const QString& texto);

// The link's reply of a creation ("I"), an update ("U") or a query ("G"); the deletion ("D") reads
// no reply and cancels the link.
void GravaRetornoLinkPagamento(SessaoIntegracao& sessao, double sequencialPedido, const QString& json, const QString& operacao);
// The payment of the order's paid link by its order number (history operation 'F' when paid).
void GravaRetornoPagamentoOrderNumber(SessaoIntegracao& sessao, double sequencialPedido, const QString& json);
// The payments of the order's link (history operation 'P' when paid), in replication mode.
void GravaRetornoPagamentoIDLink(SessaoIntegracao& sessao, double sequencialPedido, const QString& json);
// The capture ("U") or void ("D") of the invoiced amount (its digit text, in cents).
void GravaRetornoTransacao(SessaoIntegracao& sessao, double sequencialPedido, const QString& json, const QString& operacao,
                           const QString& valorTotalNota);

// "Retorno da API vazio. Por favor verifique."
QString mensagemRetornoVazio();

} // namespace kavro::integrations
