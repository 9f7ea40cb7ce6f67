#pragma once
// Check digits of access keys, bank-slip bar codes, typed lines and bank accounts. The rules shared with
// the slip engine are the platform's (platform/core/CheckDigits.h): one implementation serves both names.
#include <QString>

namespace kavro::core {

// True when every character is a digit 0-9 (an empty text too).
bool somenteDigitos(const QString& texto);

// Weights 2..pesoMaximo from the rightmost digit, cycling back to 2. devolveResto: the remainder of the
// sum by 11; otherwise 11 minus it, remainders 0 and 1 giving "0". A non-digit throws
// kavro::ErroConversao (a kavro::Error).
QString calculaDigitoModulo11(const QString& digitos, int pesoMaximo, bool devolveResto);

// Modulus 10 (weights 2,1,... from the right, digits of the products added) or 11 (weights 2..9,
// remainders 0 and 1 giving 0); characters that are not digits are skipped. Any other modulus gives 0.
int calculaDigitoModulo(const QString& digitos, int modulo);

// True when position 5 of the 44-digit bar code is the general check digit of the other 43.
// A text of another length or with a non-digit is not a valid bar code (false).
bool validaCodigoBarras(const QString& codigo);

// True when the three field check digits (positions 10, 21 and 32) of the 47-digit typed line agree.
// The general check digit is not checked here. Another length or a non-digit gives false.
bool validaLinhaDigitavel(const QString& linha);

// Bank agency or account check digit: numero zero-filled to 7 digits, weights 2,7,6,5,4,3,2 from the left,
// "0" for remainders 0 and 1, else 11 - remainder.
QString calculaDigitoAgenciaConta(const QString& numero);

// A CPF or CNPJ as the user typed it, with ".", "-", "/" and blanks dropped (other characters kept,
// so that they fail the check below).
QString limpaCpfCnpj(const QString& documento);

// Which numbers validaCpfCnpj accepts: a CPF (11 digits), a CNPJ (14 digits), or either.
enum class TipoCpfCnpj { Cpf, Cnpj, Qualquer };

// True when the number, after limpaCpfCnpj, is all digits of the kind's length with both modulus-11
// check digits right (CPF weights 2..11, CNPJ weights 2..9 cycling, from the right; remainders 0 and
// 1 give 0). One digit repeated throughout (00000000000, 11111111111111) is refused.
bool validaCpfCnpj(const QString& documento, TipoCpfCnpj tipo = TipoCpfCnpj::Qualquer);

} // namespace kavro::core
