#pragma once
// The stored traceability documents of a shipment: writing the texts of a romaneio and its orders
// (host session), the romaneio row's outcome, and the sending of an order's stored documents on a
// session of its own through the service's library.
#include <QString>
#include <utility>
#include <vector>

namespace kavro::core {
class TDatabase;
}

namespace kavro::integrations {

// gravarXMLSafeTrace: the romaneio's text into KAVRO_VEN.SAFETRACE and each order's into
// KAVRO_VEN.SAFETRACE_PEDIDO (keyed by SEQUENCIAL_PEDIDO), each row updated when it exists and
// inserted otherwise ('E', not sent by hand), as one unit of work. A failure raises "Erro na
// gravação do XML de Integração Safe Trace " followed by its message.
void gravarXMLSafeTrace(double sequencialRomaneio, const QString& xmlRomaneio,
                        const std::vector<std::pair<double, QString>>& xmlPedidos);

// The romaneio's ID_SAFETRACE; 0 without a row.
double idSafeTraceRomaneio(double sequencialRomaneio);
// atualizarEnvioSafeTrace: 'E' with the database's date and user of the sending.
void atualizarEnvioSafeTrace(double sequencialRomaneio);
// atualizarSituacaoSafeTrace: the situation alone (the sending date stays).
void atualizarSituacaoSafeTrace(double sequencialRomaneio, const QString& situacao);

struct EnvioPedidoSafeTrace {
    QString resposta;     // the replies of the documents sent, joined with ", "
    int documentos = 0;   // stored documents found and sent
};

// enviarXMLSafeTrace: on a session of its own (the host component's parameters, prepared as the
// library's session is; closed on every path), the stored documents of the order when it belongs to
// the romaneio and its own customer takes part, each sent with enviarDocumentoSafeTrace.
EnvioPedidoSafeTrace enviarXMLSafeTrace(const core::TDatabase& host, double sequencialRomaneio, double sequencialPedido,
                                        const QString& endereco, const QString& usuario, const QString& senha);

} // namespace kavro::integrations
