/*
 * Formats a number with a fixed count of decimals and a point, whatever decimal separator the
 * formatter writes.
 */
#include "dbpackages/FORMAT_VALOR_NFCE.h"

#include "platform/format/DisplayFormat.h"

namespace kavro::dbpackages {

QString formatValorNfce(double valor, int casas)
{
    const int n = casas < 0 ? 0 : casas;
    // Two decimals give the mask "0.00". It asks for no thousands separator, so a comma in the
    // result can only be the decimal one.
    const QString mascara = n == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(n, QLatin1Char('0'));
    QString texto = format::formatFloat(mascara, valor);
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    // a value that rounds to zero keeps no sign
    if (texto.startsWith(QLatin1Char('-')) && texto.mid(1).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        texto.remove(0, 1);
    return texto;
}

QVariant FORMAT_VALOR_NFCE(const QVariant& valor, int casas)
{
    if (valor.isNull() || !valor.isValid())
        return {};
    bool ok = false;
    const double v = valor.toDouble(&ok);
    // Text that is not a number gives Null, not zero.
    if (!ok)
        return {};
    return formatValorNfce(v, casas);
}

} // namespace kavro::dbpackages
