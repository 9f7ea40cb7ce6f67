#pragma once
// The caller's invoice context of a print: what a layout reads of the invoice row the calling
// form shows (its client, its carrier), the rural property chosen for this print, and the invoice
// dataset itself, whose row the numbering at print edits and settles. A form that shows invoices
// offers it by deriving from IContextoNotaImpressao; any other owner (the host's) gets the
// invoice's own client and carrier from the database, no property and a numbering that writes the
// database only.
#include "platform/db/Query.h"

#include <QVariant>

namespace kavro::printing {

class IContextoNotaImpressao {
public:
    virtual ~IContextoNotaImpressao() = default;

    // The invoice dataset, positioned on the invoice printed (nullptr: none offered).
    virtual db::Query* notaEntradaImpressao() const { return nullptr; }
    // codigo_cliente and sequencial_transportadora of the row shown (Null without a dataset).
    virtual QVariant codigoCliente() const { return campo("CODIGO_CLIENTE"); }
    virtual QVariant sequencialTransportadora() const { return campo("SEQUENCIAL_TRANSPORTADORA"); }
    // The rural property chosen in the print dialog for this print; Null: none chosen.
    virtual QVariant propriedadeRuralImpressao() const
    {
        return PropriedadeRuralImpressao != 0 ? QVariant(PropriedadeRuralImpressao) : QVariant();
    }

    // Written by the print dialog's route before the layout runs; 0 means none.
    double PropriedadeRuralImpressao = 0;

private:
    QVariant campo(const char* nome) const
    {
        const db::Query* q = notaEntradaImpressao();
        if (!q || !q->active() || q->isEmpty())
            return {};
        const db::Field* f = q->findField(QString::fromLatin1(nome));
        return f ? f->value() : QVariant();
    }
};

} // namespace kavro::printing
