#pragma once
// KAVRO.SO_NUMERO: the digits of a text.
#include <QString>
#include <QVariant>

namespace kavro::dbpackages {

// SO_NUMERO(texto): the digits 0-9 of the text, in order ("12.345.678/0001-90" → "12345678000190");
// Null for a Null text or one without digits. Touches no rows.
QVariant SO_NUMERO(const QVariant& texto);

} // namespace kavro::dbpackages
