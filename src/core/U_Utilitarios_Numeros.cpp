/*
 * Converts loosely typed input into plain values, substituting a default or zeros where there is
 * no usable value.
 */
#include "core/U_Utilitarios_Numeros.h"

#include <QLocale>
#include <cmath>

namespace kavro::core {

double textoParaNumero(const QString& texto, double padrao)
{
    QString t = texto;
    // Dots go before the comma becomes one, or the decimal point would be lost: "1.234,56" passes
    // through "1234,56" to 1234.56.
    t.remove(QLatin1Char('.'));
    t = t.trimmed();
    if (t.isEmpty())
        return padrao;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valor = QLocale::c().toDouble(t, &ok);
    // The finite test turns away "inf" and "nan", which parse successfully.
    return ok && std::isfinite(valor) ? valor : padrao;
}

void decompoeDataHora(TPartesDataHora& partes, const QDateTime& dataHora)
{
    const QDate d = dataHora.date();
    const QTime t = dataHora.time();
    partes.ano = std::uint16_t(d.isValid() ? d.year() : 0);
    partes.mes = std::uint16_t(d.isValid() ? d.month() : 0);
    partes.dia = std::uint16_t(d.isValid() ? d.day() : 0);
    // QTime gives -1 for parts of an invalid time, which would wrap to 65535 in the unsigned
    // field.
    partes.hora = std::uint16_t(t.isValid() ? t.hour() : 0);
    partes.minuto = std::uint16_t(t.isValid() ? t.minute() : 0);
    partes.segundo = std::uint16_t(t.isValid() ? t.second() : 0);
    partes.milissegundo = std::uint16_t(t.isValid() ? t.msec() : 0);
}

QVariant valorOuPadrao(const QVariant& valor, const QVariant& padrao)
{
    return valor.isNull() ? padrao : valor;
}

} // namespace kavro::core
