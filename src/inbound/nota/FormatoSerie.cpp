/*
 * Applies a digit mask to a typed series entirely as text, so a long number cannot overflow an
 * integer type. The mask and the series are checked first, then the number is rounded, stripped of
 * leading zeros, measured against the mask and padded. Each refusal returns the series exactly as
 * received, blanks included, with a message.
 */
#include "inbound/nota/FormatoSerie.h"

#include <QRegularExpression>

namespace kavro::inbound {

SerieFormatada formataSerie(const QString& formato, const QString& serie)
{
    const QString digitada = serie.trimmed();
    QString mascara = formato.trimmed().toUpper();
    if (mascara.isEmpty() || digitada.isEmpty())
        return {serie, {}};
    // The mask is already in upper case, so "fm000" works too. "FM" alone leaves nothing and is
    // refused by the next check.
    if (mascara.startsWith(QLatin1String("FM")))
        mascara = mascara.mid(2);
    static const QRegularExpression soDigitosMascara(QStringLiteral("^[09]+$"));
    if (!soDigitosMascara.match(mascara).hasMatch())
        return {serie, QStringLiteral("O formato de série \"%1\" do modelo do documento não é suportado; a série fica como digitada.")
                           .arg(formato.trimmed())};

    // Point and comma both start a fraction, so "1.234" is read as 1 and not as a thousand.
    static const QRegularExpression numeroSerie(QStringLiteral("^([+-]?)(\\d+)(?:[.,](\\d+))?$"));
    const QRegularExpressionMatch m = numeroSerie.match(digitada);
    if (!m.hasMatch())
        return {serie, QStringLiteral("A série \"%1\" não é um número: o formato %2 do modelo do documento não se aplica e a "
                                      "série fica como digitada.")
                           .arg(digitada, formato.trimmed())};

    // a number format writes whole numbers: a fraction rounds half away from zero
    QString inteiros = m.captured(2);
    const QString fracao = m.captured(3);
    // The first fraction digit alone decides: 1.49 stays 1 and 1.5 becomes 2.
    if (!fracao.isEmpty() && fracao.at(0) >= QLatin1Char('5')) {
        // adds one to the decimal digits
        int i = int(inteiros.size()) - 1;
        for (; i >= 0 && inteiros.at(i) == QLatin1Char('9'); --i)
            inteiros[i] = QLatin1Char('0');
        // The carry ran past the first digit: "99" has become "00" and turns into "100".
        if (i < 0)
            inteiros.prepend(QLatin1Char('1'));
        else
            inteiros[i] = QChar(inteiros.at(i).unicode() + 1);
    }
    // Zeros go before the length check, so "0007" fits the mask "99". The last digit stays, which
    // keeps zero as "0".
    while (inteiros.size() > 1 && inteiros.startsWith(QLatin1Char('0')))
        inteiros.remove(0, 1);
    const bool zero = inteiros == QLatin1String("0");
    // A value that rounds to zero loses its sign: "-0.4" gives "0".
    const bool negativo = m.captured(1) == QLatin1String("-") && !zero;

    const int casas = int(mascara.size());
    const int primeiroZero = int(mascara.indexOf(QLatin1Char('0')));
    // Every place from the first "0" on is written, even a later "9". "900" requires two digits,
    // so 7 becomes "07"; a mask of nines still requires one.
    const int obrigatorias = primeiroZero < 0 ? 1 : casas - primeiroZero;
    if (inteiros.size() > casas)
        return {serie, QStringLiteral("A série \"%1\" tem mais algarismos do que o formato %2 do modelo do documento; a série "
                                      "fica como digitada.")
                           .arg(digitada, formato.trimmed())};
    QString texto = inteiros.rightJustified(std::max<int>(obrigatorias, int(inteiros.size())), QLatin1Char('0'));
    // The sign goes on after padding and takes no place of the mask: -1 with "000" gives "-001".
    if (negativo)
        texto.prepend(QLatin1Char('-'));
    return {texto, {}};
}

} // namespace kavro::inbound
