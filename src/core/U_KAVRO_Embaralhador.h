#pragma once
// The program's reversible text scrambler. Values scrambled with mode "E" (the bank-slip homologation
// keys among them) read back with mode "D" only under the same key, so the installation's built-in key
// must not change while such values are stored.
#include <QString>

namespace kavro::core {

// Mode "E": texto scrambled into hexadecimal pairs (a random seed pair first), different on every call.
// Mode "D": the text that mode "E" scrambled with the same chaveAdicional. Any other mode (lower case
// included) gives an empty result.
// Throws kavro::Error for what cannot round-trip: in mode "E" an empty text, a character of code 0 or
// above 255, a key character above 255; in mode "D" a text that is not hexadecimal or holds only the seed.
void embaralhaTexto(const QString& modo, const QString& texto, const QString& chaveAdicional, QString& resultado);
QString embaralhaTexto(const QString& modo, const QString& texto, const QString& chaveAdicional = {});

// The installation's built-in key: the setting "embaralhador/chave", 47 characters by default.
QString chaveInternaEmbaralhador();

} // namespace kavro::core
