/*
 * Formats numbers, digits, phones and names as text and joins fields into records closed by "|".
 * registro() appends to one growing text, so records come out in the order of the calls.
 */
#include "edoc/motor/RegistrosNFeTexto.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Windows1252.h"

#include <cmath>

namespace kavro::edoc {

std::optional<QString> formataNumeroNFe(double valor, int inteiros, int decimais)
{
    if (!std::isfinite(valor))
        return std::nullopt;
    double arredondado = Redonda(valor, decimais);
    if (arredondado == 0)
        arredondado = 0;   // no "-0.00"
    // The absolute value keeps the sign out of the digit count; it is put back at the end.
    QString texto = QString::number(std::fabs(arredondado), 'f', decimais);
    const qsizetype ponto = texto.indexOf(u'.');
    const qsizetype digitosInteiros = ponto < 0 ? texto.size() : ponto;
    // Checked after rounding, which can add a digit. A number that is too long is refused, not
    // cut: 1234.5 with 4 and 2 gives "1234.50", with 3 and 2 nullopt.
    if (digitosInteiros > inteiros)
        return std::nullopt;
    if (arredondado < 0)
        texto.prepend(u'-');
    return texto;
}

QString soDigitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r += c;
    return r;
}

QString digitosComZeros(const QString& texto, int largura)
{
    const QString d = soDigitos(texto);
    // The width is a minimum: "12.345" gives "0012345" for 7 and "12345" for 3.
    return d.isEmpty() ? QString() : d.rightJustified(largura, u'0');
}

QString telefoneNFe(const QString& numero)
{
    const QString d = soDigitos(numero);
    if (d.isEmpty())
        return QStringLiteral(" ");
    // From eleven digits on, the first is dropped and the next ten kept: "01133334444" gives
    // "1133334444".
    return d.size() >= 11 ? d.mid(1, 10) : d;
}

QString iniciaisMaiusculas(const QString& texto)
{
    QString r = texto.toLower();
    bool inicio = true;
    for (QChar& c : r) {
        // Anything but a letter or digit starts a new word: "D'AVILA" gives "D'Avila", "2A" gives
        // "2a".
        if (c.isLetterOrNumber()) {
            if (inicio)
                c = c.toUpper();
            inicio = false;
        } else {
            inicio = true;
        }
    }
    return r;
}

QString valorCampoNFe(const QString& valor)
{
    QString r = valor;
    // Each separator is replaced by a blank because, left in a value, it would split the field or
    // the record.
    for (QChar& c : r)
        if (c == u'|' || c == u'\r' || c == u'\n')
            c = u' ';
    return r;
}

void TextoRegistrosNFe::registro(const QString& tag, const QStringList& campos)
{
    texto_ += tag;
    texto_ += u'|';
    // An empty field still writes its "|", so later fields keep their position: tag "A" with "1",
    // "", "x|y" gives "A|1||x y|" and a carriage return.
    for (const QString& campo : campos) {
        texto_ += valorCampoNFe(campo);
        texto_ += u'|';
    }
    texto_ += u'\r';
}

QByteArray textoWindows1252(const QString& texto)
{
    return toWindows1252(texto);
}

} // namespace kavro::edoc
