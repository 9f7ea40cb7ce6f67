/*
 * Computes and verifies check digits on text rather than on numbers, so leading zeros and length
 * survive. The bank rules prepare their input and pass it to the shared modulus functions, whereas
 * CPF and CNPJ use a private routine here. The validators test length and digits before any
 * arithmetic and answer false for malformed input.
 */
#include "core/U_Utilitarios_Digitos.h"

#include "platform/core/CheckDigits.h"
#include "core/U_Utilitarios_Texto.h"

namespace kavro::core {

bool somenteDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString calculaDigitoModulo11(const QString& digitos, int pesoMaximo, bool devolveResto)
{
    return Modulo11(digitos, pesoMaximo, devolveResto);
}

int calculaDigitoModulo(const QString& digitos, int modulo)
{
    // Punctuation is dropped here, so "12-3" counts as "123"; calculaDigitoModulo11 passes its
    // text on unfiltered.
    const QString limpos = somenteNumeros(digitos);
    if (modulo == 10)
        return Modulo10(limpos).toInt();
    if (modulo == 11)
        return Modulo11Base9(limpos).toInt();
    return 0;
}

bool validaCodigoBarras(const QString& codigo)
{
    if (codigo.size() != 44 || !somenteDigitos(codigo))
        return false;
    // Index 4 holds the check digit, which must not enter its own sum.
    const QString outros = codigo.left(4) + codigo.mid(5);
    return DigitoGeralCodigoBarra(outros) == codigo.mid(4, 1);
}

bool validaLinhaDigitavel(const QString& linha)
{
    if (linha.size() != 47 || !somenteDigitos(linha))
        return false;
    // Field 1: positions 1-9 and digit 10; fields 2 and 3: 11-20 / 21 and 22-31 / 32.
    return Modulo10(linha.mid(0, 9)) == linha.mid(9, 1)
        && Modulo10(linha.mid(10, 10)) == linha.mid(20, 1)
        && Modulo10(linha.mid(21, 10)) == linha.mid(31, 1);
}

QString calculaDigitoAgenciaConta(const QString& numero)
{
    // Weights 2,7,6,5,4,3,2 from the left over 7 digits are 2..7 from the right, then 2 again.
    return Modulo11(zerosEsquerda(numero, 7), 7, false);
}

QString limpaCpfCnpj(const QString& documento)
{
    QString r;
    r.reserve(documento.size());
    for (const QChar c : documento)
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') && !c.isSpace())
            r += c;
    return r;
}

namespace {

// The check digit of the first n digits: weights 2 upwards from the right, back to 2 after pesoMaximo.
int digitoCpfCnpj(const QString& digitos, int n, int pesoMaximo)
{
    int soma = 0;
    int peso = 2;
    // For "111444777" with pesoMaximo 11 the sum is 162, the remainder 8 and the digit 3.
    for (int i = n - 1; i >= 0; --i) {
        soma += (digitos.at(i).unicode() - u'0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

bool validaCpfCnpj(const QString& documento, TipoCpfCnpj tipo)
{
    const QString d = limpaCpfCnpj(documento);
    const bool cpf = d.size() == 11 && tipo != TipoCpfCnpj::Cnpj;
    const bool cnpj = d.size() == 14 && tipo != TipoCpfCnpj::Cpf;
    if ((!cpf && !cnpj) || !somenteDigitos(d))
        return false;
    // A repeated digit can pass the arithmetic: eleven ones give remainder 10 twice and so the
    // digits 1 and 1.
    if (d.count(d.at(0)) == d.size())
        return false;
    // CPF sums at most ten digits, so its weights end at 11 without cycling; CNPJ cycles back
    // after 9.
    const int pesoMaximo = cpf ? 11 : 9;
    const int n = int(d.size());
    // The second digit is computed over the first one too, hence n - 1 digits.
    return digitoCpfCnpj(d, n - 2, pesoMaximo) == d.at(n - 2).unicode() - u'0'
        && digitoCpfCnpj(d, n - 1, pesoMaximo) == d.at(n - 1).unicode() - u'0';
}

} // namespace kavro::core
