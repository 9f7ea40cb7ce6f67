/*
 * Turns doubles and typed text into 64-bit counts of 1/10000 and rounds those to cents or prints
 * them. Text is read digit by digit in integers, so no binary fraction enters the result. Signs
 * are set aside and put back last, which sends halves away from zero on both sides.
 */
#include "platform/core/Currency.h"

#include "platform/core/CheckDigits.h"

#include <cmath>

namespace kavro {

Currency Currency::fromDouble(double valor)
{
    return Currency(static_cast<std::int64_t>(std::llround(valor * Escala)));
}

Currency Currency::parse(const QString& texto)
{
    const QString t = Aparar(texto);
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+')))
        negativo = t.at(i++) == QLatin1Char('-');
    std::int64_t inteiro = 0;
    std::int64_t fracao = 0; // in 1/100000, one digit more than kept, for the rounding
    int casas = 0;
    bool temDigito = false;
    bool arredondaPraCima = false;
    bool naFracao = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !naFracao) {
            naFracao = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw ErroConversao(QStringLiteral("'%1' não é um valor monetário válido").arg(texto));
        const int d = c.unicode() - '0';
        temDigito = true;
        if (!naFracao) {
            // Checked before the digit goes in: at most 92233720368546 * 10 + 9 = 922337203685469,
            // which times Escala still leaves room in 64 bits for the fraction.
            if (inteiro > (INT64_MAX / Escala - 9) / 10)
                throw ErroConversao(QStringLiteral("'%1' não é um valor monetário válido").arg(texto));
            inteiro = inteiro * 10 + d;
        } else if (casas < 4) {
            fracao = fracao * 10 + d;
            ++casas;
        } else if (casas == 4) {
            // The fifth decimal alone decides: "1,00005" gives 10000 + 0 + 1 = 10001 units.
            arredondaPraCima = d >= 5;
            ++casas;
        }
    }
    if (!temDigito)
        throw ErroConversao(QStringLiteral("'%1' não é um valor monetário válido").arg(texto));
    // "0,5" arrives as 5 with one decimal; three rounds make it 5000.
    for (int k = qMin(casas, 4); k < 4; ++k)
        fracao *= 10;
    std::int64_t units = inteiro * Escala + fracao + (arredondaPraCima ? 1 : 0);
    return Currency(negativo ? -units : units);
}

std::int64_t Currency::roundedCents() const
{
    const std::int64_t magnitude = units_ < 0 ? -units_ : units_;
    // For -12350 units: (12350 + 50) / 100 = 124, returned as -124.
    const std::int64_t cents = (magnitude + 50) / 100;
    return units_ < 0 ? -cents : cents;
}

QString Currency::toString() const
{
    const std::int64_t magnitude = units_ < 0 ? -units_ : units_;
    // The sign is written apart because -5000 / 10000 is 0 and would lose it.
    return QStringLiteral("%1%2.%3")
        .arg(units_ < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / Escala)
        .arg(magnitude % Escala, 4, 10, QLatin1Char('0'));
}

} // namespace kavro
