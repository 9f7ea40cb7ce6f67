/*
 * Computes check digits over digit strings and shapes text into fixed-width or masked fields. The
 * digit routines read characters through digitoEm, so a non-digit ends in ErroConversao instead of
 * a wrong digit. The modulo 11 functions share one weighted sum and differ in how they turn its
 * remainder into a digit. FormatarCampo passes its text through trimming, upper case and accent
 * removal, in an order that matters. Results depend on the arguments alone, except in ModuloHsbc,
 * which also follows the default locale.
 */
#include "banking/CheckDigits.h"

#include <QLocale>
#include <QVector>

#include <algorithm>

namespace kavro::banking {

namespace {

// The index must lie inside valor. Only ASCII '0' to '9' pass, so digits of other scripts are
// refused as well.
int digitoEm(const QString& valor, qsizetype i)
{
    const QChar c = valor.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(c));
    return c.unicode() - '0';
}

bool ehLetraOuDigitoAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Blank, digits, ASCII letters and the printable ASCII signs except "?".
bool ehPermitido(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x20 && u <= 0x7E && u != '?';
}

// Knows capitals only, so the text must be upper-cased before. What has no entry becomes a blank,
// one character for one, which keeps the length.
QChar semAcento(QChar c)
{
    switch (c.unicode()) {
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC4: return QLatin1Char('A');
    case 0xC7: return QLatin1Char('C');
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: return QLatin1Char('E');
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: return QLatin1Char('I');
    case 0xD1: return QLatin1Char('N');
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD6: return QLatin1Char('O');
    case 0xD9: case 0xDA: case 0xDB: case 0xDC: return QLatin1Char('U');
    default: return QLatin1Char(' ');
    }
}

// Character by character, so that the length never changes (no "SS" for a sharp s).
QString maiusculas(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

// Weights run from the right: 2, 3, up to base, then 2 again. "12345" with base 9 gives 5*2 + 4*3
// + 3*4 + 2*5 + 1*6 = 50. An empty text gives 0.
int somaModulo11(const QString& valor, int base)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = valor.size() - 1; i >= 0; --i) {
        soma += digitoEm(valor, i) * peso;
        if (++peso > base)
            peso = 2;
    }
    return soma;
}

} // namespace

// Control characters count as blanks here, since everything up to 0x20 is cut at both ends. A text
// made only of those gives an empty one.
QString Aparar(const QString& Texto)
{
    qsizetype inicio = 0;
    qsizetype fim = Texto.size();
    while (inicio < fim && Texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && Texto.at(fim - 1).unicode() <= 0x20)
        --fim;
    return Texto.mid(inicio, fim - inicio);
}

// Text that is too long loses its end when left-aligned and its beginning when right-aligned:
// "12345" in 3 gives "123" or "345". Short text is filled on the other side, so "7" right-aligned
// in 3 with '0' gives "007".
QString FormatarCampo(const QString& Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento)
{
    if (!ehLetraOuDigitoAscii(Preenchimento))
        Preenchimento = QLatin1Char(' ');
    if (Tamanho <= 0)
        return {};

    // Upper case has to come before semAcento, which would turn a small accented letter into a
    // blank. Trimming comes before the replacement, so a blank that replaces a character at either
    // end stays and takes up width.
    QString texto = Aparar(maiusculas(Texto));
    for (QChar& c : texto) {
        if (!ehPermitido(c))
            c = semAcento(c);
    }

    const qsizetype faltam = qMax<qsizetype>(0, Tamanho - texto.size());
    const QString enchimento(faltam, Preenchimento);
    const QString r = AlinharEsquerda ? texto.left(Tamanho) + enchimento
                                      : enchimento + texto.right(Tamanho);
    // The text is upper case by now; this second pass raises a fill letter such as 'x'.
    return maiusculas(r);
}

// Works in two passes over the mask, then lays the text into the positions found. "00000-000;0;_"
// with "12345678" gives "12345-678", and with "123" gives "123__-___". A leading "!" fills from
// the right instead: "_____-123". Characters are not checked against the kind of position they
// land in.
QString FormatarMascara(const QString& Mascara, const QString& Texto)
{
    // Split "body;save;blank" at the unescaped semicolons.
    QStringList partes{QString()};
    for (qsizetype i = 0; i < Mascara.size(); ++i) {
        const QChar c = Mascara.at(i);
        if (c == QLatin1Char('\\') && i + 1 < Mascara.size()) {
            // The backslash is kept so that the second pass still sees the next character as a
            // literal.
            partes.last() += c;
            partes.last() += Mascara.at(++i);
        } else if (c == QLatin1Char(';') && partes.size() < 3) {
            partes << QString();
        } else {
            partes.last() += c;
        }
    }
    // Literals count as part of the text unless the second part begins with "0"; a mask without
    // that part counts them too.
    const bool guardaLiterais = partes.size() < 2 || !partes.at(1).startsWith(QLatin1Char('0'));
    const QChar vazio = partes.size() >= 3 && !partes.at(2).isEmpty() ? partes.at(2).at(0) : QLatin1Char('_');

    struct Elemento {
        bool posicao;
        QChar literal;
        int caixa; // 0 unchanged, 1 upper, -1 lower
    };
    QVector<Elemento> elementos;
    bool preencheDaDireita = false;
    int caixa = 0;
    const QString& corpo = partes.at(0);
    for (qsizetype i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo.at(i);
        if (c == QLatin1Char('!')) {
            // Applies to the whole mask wherever it stands, unlike the case signs, which affect
            // only the positions after them.
            preencheDaDireita = true;
        } else if (c == QLatin1Char('<') && i + 1 < corpo.size() && corpo.at(i + 1) == QLatin1Char('>')) {
            caixa = 0;
            ++i;
        } else if (c == QLatin1Char('>')) {
            caixa = 1;
        } else if (c == QLatin1Char('<')) {
            caixa = -1;
        } else if (c == QLatin1Char('\\') && i + 1 < corpo.size()) {
            elementos.push_back({false, corpo.at(++i), 0});
        } else if (QStringLiteral("#09AaCcLl").contains(c)) {
            elementos.push_back({true, QChar(), caixa});
        } else if (c == QLatin1Char('_')) {
            elementos.push_back({false, QLatin1Char(' '), 0});
        } else {
            elementos.push_back({false, c, 0});
        }
    }

    // The characters that go into the positions, one per element when the text carries literals.
    const qsizetype vagas = guardaLiterais
        ? elementos.size()
        : std::count_if(elementos.cbegin(), elementos.cend(), [](const Elemento& e) { return e.posicao; });
    QString fonte = Texto;
    // Surplus text is cut on the side where filling would end, so the copy below stays inside
    // colocar.
    if (fonte.size() > vagas)
        fonte = preencheDaDireita ? fonte.right(vagas) : fonte.left(vagas);
    QVector<QChar> colocar(vagas, QChar());
    const qsizetype deslocamento = preencheDaDireita ? vagas - fonte.size() : 0;
    for (qsizetype i = 0; i < fonte.size(); ++i)
        colocar[deslocamento + i] = fonte.at(i);

    QString r;
    qsizetype k = 0;
    for (const Elemento& e : elementos) {
        if (!e.posicao) {
            r += e.literal;
            // The text has a character of its own for this literal. It is skipped and the mask's
            // literal is written.
            if (guardaLiterais)
                ++k;
            continue;
        }
        // A slot that the text did not reach holds a null character and shows as the blank sign,
        // as does a real blank.
        QChar c = colocar.value(k++);
        if (c.isNull() || c == QLatin1Char(' '))
            c = vazio;
        else if (e.caixa > 0)
            c = c.toUpper();
        else if (e.caixa < 0)
            c = c.toLower();
        r += c;
    }
    return r;
}

// Starts at the first '1' to '9' or minus sign and drops everything before it, not only zeros.
// "00120" gives "120", "000" gives an empty text.
QString RemoverZerosEsquerda(const QString& Texto)
{
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const QChar c = Texto.at(i);
        if (c == QLatin1Char('-') || (c >= QLatin1Char('1') && c <= QLatin1Char('9')))
            return Texto.mid(i);
    }
    return {};
}

// Weights alternate 2 and 1 from the right, and a two-digit product adds its digits. "12345" gives
// 1 + 4 + 6 + 2 + 2 = 15, so the digit is 5.
QString Modulo10(const QString& Valor)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = Valor.size() - 1; i >= 0; --i) {
        const int produto = digitoEm(Valor, i) * peso;
        soma += produto / 10 + produto % 10;
        peso = peso == 2 ? 1 : 2;
    }
    const int digito = 10 - soma % 10;
    return QString::number(digito == 10 ? 0 : digito);
}

// "12345" with base 9 sums to 50, remainder 6, digit 5. Remainders 0 and 1 would give 11 and 10
// and become "0". With Resto the remainder itself is returned, which can be the two characters
// "10".
QString Modulo11(const QString& Valor, int Base, bool Resto)
{
    const int resto = somaModulo11(Valor, Base) % 11;
    if (Resto)
        return QString::number(resto);
    const int digito = 11 - resto;
    return QString::number(digito >= 10 ? 0 : digito);
}

QString Modulo11Base9(const QString& Valor)
{
    return Modulo11(Valor, 9, false);
}

// Parts from Modulo11 at remainder 0, which gives "1" here; remainder 1 gives "0" and the others
// 11 minus the remainder.
QString Modulo11Variante(const QString& Valor, int Base, bool Resto)
{
    const int resto = somaModulo11(Valor, Base) % 11;
    if (Resto)
        return QString::number(resto);
    if (resto == 0)
        return QStringLiteral("1");
    if (resto == 1)
        return QStringLiteral("0");
    return QString::number(11 - resto);
}

// Weights are matched from the left, so the first digit weighs 0 but must still be a digit.
// "01234" gives 1*1 + 2*9 + 3*7 + 4*3 = 52, hence "2". Text longer than the weights is refused
// before any is read past the end.
QString Modulo10Pesos1973(const QString& Valor)
{
    static const QString pesos = QStringLiteral("019731973197319731973");
    if (Valor.size() > pesos.size())
        throw ErroConversao(QStringLiteral("'%1' tem mais de %2 dígitos").arg(Valor).arg(pesos.size()));
    int soma = 0;
    for (qsizetype i = 0; i < Valor.size(); ++i)
        soma += digitoEm(Valor, i) * (pesos.at(i).unicode() - '0');
    return QString::number(soma % 10);
}

// The result is "1" to "9": the "0" that Modulo11 gives for remainders 0 and 1 is replaced by "1".
// The length is not checked here.
QString DigitoGeralCodigoBarra(const QString& Digitos43)
{
    const QString digito = Modulo11(Digitos43, 9, false);
    return digito == QLatin1String("0") ? QStringLiteral("1") : digito;
}

// Adds the three values as numbers and returns the sum as text. An empty or unreadable value
// throws. The default locale decides the decimal sign in both directions, and at most 15
// significant digits are kept.
QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3)
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    long double soma = 0;
    for (const QString* valor : {&Valor1, &Valor2, &Valor3}) {
        bool ok = false;
        const double numero = local.toDouble(Aparar(*valor), &ok);
        if (!ok)
            throw ErroConversao(QStringLiteral("'%1' não é um valor de ponto flutuante válido").arg(*valor));
        soma += numero;
    }
    return local.toString(static_cast<double>(soma), 'g', 15);
}

} // namespace kavro::banking
