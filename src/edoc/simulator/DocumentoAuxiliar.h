#pragma once
// The simulator's DANFE, DANFCE, DACTE and DAMDFE: one A4 page of the report layer that names the document (kind,
// access key, number, series, emitter, recipient, date and total), written as PDF.
#include <QString>

namespace kavro::edoc::simulador {

// Writes the page of a processed NF-e, NFC-e, CT-e or MDF-e (or of the bare document) to `arquivo`.
// kavro::xml::XmlError for a text that does not parse; kavro::Error when it is none of them or the file
// cannot be written.
void escreveDocumentoAuxiliar(const QString& xml, const QString& arquivo);

} // namespace kavro::edoc::simulador
