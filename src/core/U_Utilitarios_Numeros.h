#pragma once
// Number conversion with a default, rounding by decimals, date-time parts and Variant defaults.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace kavro::core {

struct TPartesDataHora {
    std::uint16_t ano = 0;
    std::uint16_t mes = 0;
    std::uint16_t dia = 0;
    std::uint16_t hora = 0;
    std::uint16_t minuto = 0;
    std::uint16_t segundo = 0;
    std::uint16_t milissegundo = 0;
};

// texto in the Brazilian format (thousands ".", decimal ","): every "." dropped, the rest read as a
// number; padrao when it is not one. Never throws.
double textoParaNumero(const QString& texto, double padrao);

void decompoeDataHora(TPartesDataHora& partes, const QDateTime& dataHora);

// valor, or padrao when valor is Null.
QVariant valorOuPadrao(const QVariant& valor, const QVariant& padrao);

} // namespace kavro::core
