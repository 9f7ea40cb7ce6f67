#pragma once
// The CT-e's TX2 document: the hash of the technical responsible for now; the document's groups come
// with the TX2 definition of the CT-e.
#include <QString>

namespace kavro::edoc {

// hashCSRT_476: the SHA-1 of the company's CSRT followed by the access key, written as 40 lower-case
// hexadecimal characters and encoded by codificaBase64 (54 characters). Without a configured CSRT
// (csrtEmpresa) the switch's own text "1" stands in.
QString hashCSRTCTe(const QString& csrt, const QString& chave_acesso);

} // namespace kavro::edoc
