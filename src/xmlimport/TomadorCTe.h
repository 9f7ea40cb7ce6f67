#pragma once
// The party that pays a CT-e's transport (its "tomador"), as the first generation's form reads it.
#include <QString>

namespace kavro::xmlimport {

struct DocumentoXml;

struct TomadorCTe {
    QString cnpj;   // empty for a party identified by a CPF
    QString tipo;   // "Remetente", "Expedidor", "Recebedor", "Destinatario" or "Tomador"
};

// The payer code is ide/toma3/toma when that is not empty (the later layouts' name), else
// ide/toma03/toma; "0" to "4" name the sender, shipper, receiver, recipient or ide/toma4; any other
// code the sender. The document is read, never changed.
TomadorCTe lerTomadorCTe(const DocumentoXml& documento);

} // namespace kavro::xmlimport
