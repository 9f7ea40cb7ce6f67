/*
 * Splits an amount into whole reais and centavos and words each part. The reais are cut into
 * groups of three digits by inteiro, each group is worded by ateMil, and the scale words and
 * joining words are put between them. Rounding and the range check come first, because the group
 * table has a fixed size.
 */
#include "core/TExtenso.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"

#include <QStringList>
#include <cmath>

namespace kavro::core {

namespace {

const char* const kUnidades[] = {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
                                 "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                 "setecentos", "oitocentos", "novecentos"};

struct Escala {
    const char* singular;
    const char* plural;
};
// Index 1: thousands, 2: millions ...
const Escala kEscalas[] = {{"", ""}, {"mil", "mil"}, {"milhão", "milhões"}, {"bilhão", "bilhões"}, {"trilhão", "trilhões"}};
// Five groups of three digits reach 999999999999999, which matches the 1e15 bound in
// valorPorExtenso.
constexpr int kGrupos = 5;

// 1 to 999.
QString ateMil(int n)
{
    if (n == 100)
        return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf8(kCentenas[n / 100]);
    const int resto = n % 100;
    // From 20 up, tens and units are separate words; 1 to 19 come straight from kUnidades. For 234
    // the parts are "duzentos", "trinta" and "quatro".
    if (resto >= 20) {
        partes << QString::fromUtf8(kDezenas[resto / 10]);
        if (resto % 10)
            partes << QString::fromUtf8(kUnidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf8(kUnidades[resto]);
    }
    return partes.join(QStringLiteral(" e "));
}

// A whole number below one quadrillion, in words; empty for 0.
QString inteiro(qint64 n)
{
    // Lowest group first: 1234567 becomes 567, 234, 1, with zeros in the two upper groups.
    int grupos[kGrupos] = {};
    for (int g = 0; g < kGrupos; ++g) {
        grupos[g] = int(n % 1000);
        n /= 1000;
    }
    int ultimo = -1;   // the lowest group that is not zero
    for (int g = 0; g < kGrupos && ultimo < 0; ++g)
        if (grupos[g])
            ultimo = g;
    QString texto;
    for (int g = kGrupos - 1; g >= 0; --g) {
        const int v = grupos[g];
        if (!v)
            continue;
        QString parte;
        if (g == 1 && v == 1)
            parte = QString::fromUtf8(kEscalas[1].singular);
        else if (g == 0)
            parte = ateMil(v);
        else
            parte = ateMil(v) + u' ' + QString::fromUtf8(v == 1 ? kEscalas[g].singular : kEscalas[g].plural);
        // Only the last nonzero group can take " e ": 1100 gives "mil e cem", while 2000150 gives
        // "dois milhões cento e cinquenta".
        if (!texto.isEmpty())
            texto += g == ultimo && (v < 100 || v % 100 == 0) ? QStringLiteral(" e ") : QStringLiteral(" ");
        texto += parte;
    }
    return texto;
}

} // namespace

QString TExtenso::Text() const { return valorPorExtenso(Value); }

QString valorPorExtenso(double valor)
{
    // Rounded before the range test, so an amount that rounds up to the bound is refused too. NaN
    // needs isfinite, as its comparison with 1e15 is false.
    const double arredondado = Redonda(std::fabs(valor), 2);
    if (!std::isfinite(arredondado) || arredondado >= 1e15)
        throw Error(QStringLiteral("Valor fora do limite para escrever por extenso: %1").arg(valor, 0, 'f', 2));
    // Split as an integer so no binary fraction gets in: 1234.56 is 123456 centavos, giving 1234
    // and 56.
    const qint64 totalCentavos = emCentavos(arredondado);
    const qint64 reais = totalCentavos / 100;
    const int centavos = int(totalCentavos % 100);
    if (reais == 0 && centavos == 0)
        return QStringLiteral("zero reais");

    QString texto;
    if (reais > 0) {
        texto = inteiro(reais);
        // 2000000 takes "de reais", but 2500000 leaves a remainder of 500000 and takes plain
        // "reais".
        const bool milhoesRedondos = reais >= 1000000 && reais % 1000000 == 0;
        texto += milhoesRedondos ? QStringLiteral(" de reais") : reais == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    if (centavos > 0) {
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += ateMil(centavos) + (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    return texto;
}

} // namespace kavro::core
