#pragma once
// The simulator's DANFE, DANFCE, DACTE and DAMDFE: one A4 page of the report layer that names the document (kind,
// access key, number, series, emitter, recipient, date and total), written as PDF. A simulated document
// never has fiscal value, whatever the environment it names: every page carries the phrase of a
// document without fiscal value.
#include <QString>

namespace kavro::edoc::simulador {

// The phrase every page carries: "SEM VALOR FISCAL".
inline const QString kSemValorFiscal = QStringLiteral("SEM VALOR FISCAL");

// Writes the page of a processed NF-e, NFC-e, CT-e or MDF-e (or of the bare document) to `arquivo`,
// with `fraseHomologacao` (the component's print setting FraseHomologacao; kSemValorFiscal when it has
// none) under the title. kavro::xml::XmlError for a text that does not parse; kavro::Error when it is
// none of them or the file cannot be written.
void escreveDocumentoAuxiliar(const QString& xml, const QString& arquivo, const QString& fraseHomologacao = {});

} // namespace kavro::edoc::simulador
