#pragma once
// TExtenso: an amount of money in Portuguese words, as the invoice prints and the payment receipts
// write it ("mil duzentos e trinta e quatro reais e cinquenta e seis centavos").
//
//   TExtenso extenso;
//   extenso.Value = 1234.56;
//   const QString texto = extenso.Text();
//
// Rules of the wording:
// - The amount is taken to the cent, halves away from zero; its sign is not written (the words are
//   those of the absolute value). Amounts from one quadrillion up raise an error.
// - Whole reais and centavos each in words, joined by " e "; "real" and "centavo" for one,
//   "reais" and "centavos" otherwise; no reais part when the amount is below one real ("um
//   centavo"); zero is "zero reais".
// - Within a hundred: "cem" alone, "cento" before more ("cento e um"); hundreds, tens and units
//   joined by " e " ("duzentos e trinta e quatro"); 11 to 19 as one word ("quatorze").
// - Groups of thousands: "mil" (never "um mil"), "milhão" / "milhões", "bilhão" / "bilhões",
//   "trilhão" / "trilhões"; groups are separated by a blank, and the last group that is not zero
//   takes " e " before it when it is below one hundred or a whole number of hundreds ("mil e cem",
//   "dois mil e vinte", but "mil duzentos e trinta e quatro").
// - An amount of whole millions, billions or trillions takes "de" before the currency ("um milhão
//   de reais", "dois bilhões de reais").
// - Lower case, with the accents of the language ("três", "milhões").
#include <QString>

namespace kavro::core {

class TExtenso {
public:
    double Value = 0;

    QString Text() const;
};

// The words of an amount (TExtenso with Value = valor).
QString valorPorExtenso(double valor);

} // namespace kavro::core
