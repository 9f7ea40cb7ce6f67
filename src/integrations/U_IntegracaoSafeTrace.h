#pragma once
// The traceability sending of a romaneio (TIntegracaoSafeTrace): the company's parameters and their
// checks, the orders that take part (head-office rule), and for each in turn the document built,
// stored and sent through the service's library; the first failure marks the romaneio 'P', queues
// the failure e-mail and raises. The document of an order is built by the builder it is given.
#include "integrations/DocumentoSafeTrace.h"
#include "integrations/IIntegracaoSafeTrace.h"

#include <functional>

namespace kavro::core {
class TDatabase;
}

namespace kavro::integrations {

// An order of the romaneio that takes part, with what its document carries of the company.
struct PedidoSafeTrace {
    double sequencialPedido = 0;
    QString sif;                 // the company's SIF
    QString destinatario;        // DESTINATARIO_SAFE_TRACE
};

// Builds one order's document (boxes and carcasses) for the romaneio; raises on a failure.
using ConstrutorPedidoSafeTrace =
    std::function<WSIntegracaoSafeTrace::pedido(double sequencialRomaneio, const PedidoSafeTrace& pedido)>;

class TIntegracaoSafeTrace : public IIntegracaoSafeTrace {
public:
    TIntegracaoSafeTrace(const core::TDatabase& host, ConstrutorPedidoSafeTrace construtor);

    void enviarRomaneioSafeTrace(QString& xml, bool gerar, double codigoEmpresa, double sequencialRomaneio) override;

private:
    const core::TDatabase& host_;
    ConstrutorPedidoSafeTrace construtor_;
};

} // namespace kavro::integrations
