#pragma once
// The caller's invoice context of a print: what a layout reads of the invoice row the calling
// form shows (its client, its carrier, the rural property chosen for this print). A form that
// shows invoices offers it by deriving from IContextoNotaImpressao; any other owner (the host's)
// gets the invoice's own client and carrier from the database and no property.
#include <QObject>
#include <QVariant>

namespace kavro::printing {

class IContextoNotaImpressao {
public:
    virtual ~IContextoNotaImpressao() = default;
    virtual QVariant codigoCliente() const = 0;             // codigo_cliente of the row shown
    virtual QVariant sequencialTransportadora() const = 0;  // sequencial_transportadora of the row shown
    virtual QVariant propriedadeRuralImpressao() const { return {}; }   // Null: none chosen
};

// The values of a context, read once.
struct ValoresContextoNota {
    QVariant codigoCliente;
    QVariant sequencialTransportadora;
    QVariant propriedadeRural;
};

// The owner's context when it offers one, else the invoice's CODIGO_CLIENTE and
// SEQUENCIAL_TRANSPORTADORA on "Data_Base" (Null both when there is no such invoice).
ValoresContextoNota contextoDaNota(QObject* owner, double sequencialNotaEntrada);

} // namespace kavro::printing
