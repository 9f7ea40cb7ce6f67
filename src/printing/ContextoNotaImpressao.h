#pragma once
// The values of the caller's invoice context (IContextoNotaImpressao.h) as a print reads them: from
// the owner when it offers a context, else from the invoice in the database.
#include "printing/IContextoNotaImpressao.h"

#include <QObject>
#include <QVariant>

namespace kavro::printing {

// The values of a context, read once.
struct ValoresContextoNota {
    QVariant codigoCliente;
    QVariant sequencialTransportadora;
    QVariant propriedadeRural;
    db::Query* notaEntrada = nullptr;   // the dataset the numbering settles; nullptr: database only
};

// The owner's context when it offers one, else the invoice's CODIGO_CLIENTE and
// SEQUENCIAL_TRANSPORTADORA on "Data_Base" (Null both when there is no such invoice), no property
// and no dataset.
ValoresContextoNota contextoDaNota(QObject* owner, double sequencialNotaEntrada);

} // namespace kavro::printing
