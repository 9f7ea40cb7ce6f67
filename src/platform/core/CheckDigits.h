#pragma once
// Fixed-width fields and check digits of bank slips and bank files.
// Every routine is a pure function of its arguments (ModuloHsbc also reads the default QLocale).
// Check-digit routines read their input one character at a time and throw ErroConversao on a
// character that is not a decimal digit; they never clean their input.
#include "platform/core/Exceptions.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <string_view>

namespace kavro {

// A text that is not the number a routine expected (a non-digit in a check-digit input, ...).
class ErroConversao : public kavro::Error {
public:
    using Error::Error;
};

// Texto upper-cased, trimmed, its accents and signs cleaned (accented vowels, Ç and Ñ to plain letters,
// other non-ASCII and "?" to blanks), then cut or filled with Preenchimento to exactly Tamanho
// characters: text on the left when AlinharEsquerda, else on the right (a long text keeps its rightmost
// characters). A Preenchimento that is not an ASCII letter or digit fills with blanks.
QString FormatarCampo(const QString& Texto, int Tamanho, bool AlinharEsquerda, QChar Preenchimento);

// FormatarCampo of a UTF-8 text written into Destino[0 .. Tamanho): only ASCII characters come out.
void AjustarCampo(std::string_view Texto, int Tamanho, bool AlinharEsquerda, char Preenchimento, char* Destino);

// Texto placed into an edit mask: "#", "0", "9", "A", "a", "C", "c", "L", "l" are positions,
// "\" makes the next character a literal, a leading "!" fills from the right, ">" / "<" / "<>" switch
// case; "body;0;_" says Texto has no literals and "_" shows empty positions (";1" or none: Texto
// carries the literals in place).
QString FormatarMascara(const QString& Mascara, const QString& Texto);

// Texto from its first "-" or digit 1-9 on; empty when there is none ("000123" -> "123", "0000" -> "").
QString RemoverZerosEsquerda(const QString& Texto);

// Weights 2,1,2,... from the rightmost digit, digits of the products summed, 10 - sum mod 10 (10 gives 0).
// Same rule as the core's calculaDigitoModulo(d, 10) on a text of digits only, and as each field
// digit of the core's validaLinhaDigitavel.
QString Modulo10(const QString& Valor);

// Weights 2..Base from the rightmost digit, cycling back to 2; Resto: the remainder of the sum by 11
// ("0" to "10"); otherwise 11 - remainder, remainders 0 and 1 giving "0".
// Same rule as the core's calculaDigitoModulo11(digitos, pesoMaximo, devolveResto); with Base 7 on
// the number zero-filled to 7 digits it is the core's calculaDigitoAgenciaConta.
QString Modulo11(const QString& Valor, int Base = 9, bool Resto = false);

// Modulo11 with Base 9 and no Resto. Same rule as the core's calculaDigitoModulo(d, 11) on digits only.
QString Modulo11Base9(const QString& Valor);

// Modulo11's weights and sum; Resto: the remainder; otherwise remainder 0 gives "1", 1 gives "0",
// any other r gives 11 - r.
QString Modulo11Variante(const QString& Valor, int Base = 9, bool Resto = false);

// Sum of each digit times the weight at its position, from the left, of "019731973197319731973",
// modulo 10 (the plain remainder). Valor has at most 21 digits (ErroConversao beyond).
QString Modulo10Pesos1973(const QString& Valor);

// General check digit of a bank-slip bar code over its other 43 digits (bank, currency, factor,
// amount, free field in that order): Modulo11 with Base 9, a "0" written as "1" (remainders 0, 1
// and 10 give 1). Same rule as the core's validaCodigoBarras.
QString DigitoGeralCodigoBarra(const QString& Digitos43);

// Valor1 + Valor2 + Valor3 read as decimal numbers of the default locale; the sum as the shortest
// text of that locale (15 significant digits). ErroConversao on a text that is not a number.
QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3);

// Blanks and control characters removed from both ends (every character up to U+0020).
QString Aparar(const QString& Texto);

// The same routines over UTF-8 digits in place, for the bar code, the bank rules and the files: the
// digit (or remainder) as a number, no allocation; ErroConversao with the same message on a non-digit.
int Modulo10Digito(std::string_view Valor);
// Weights 2..Base from the rightmost digit: the weighted sum modulo 11.
int Modulo11Resto(std::string_view Valor, int Base = 9);
// 11 - Modulo11Resto, 10 and 11 giving 0.
int Modulo11Digito(std::string_view Valor, int Base = 9);
// Remainder 0 gives 1, 1 gives 0, any other r gives 11 - r.
int Modulo11VarianteDigito(std::string_view Valor, int Base = 9);
int Modulo10Pesos1973Resto(std::string_view Valor);
// DigitoGeralCodigoBarra over the 43 other digits of a bar code: 1 to 9.
int DigitoGeral(std::string_view Digitos43);

// The platform's conversion error for the character of Texto at byte Posicao (the whole character
// when it takes several bytes of UTF-8).
[[noreturn]] void ErroNaoDigito(std::string_view Texto, std::size_t Posicao);

} // namespace kavro
