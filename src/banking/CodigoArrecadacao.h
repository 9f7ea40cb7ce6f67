#pragma once
// Collection bar codes (accounts and taxes, FEBRABAN collection standard): the 44-digit code and its
// typable line of four blocks of 11 digits and a check digit. Plain code, no database.
#include <QDate>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace kavro::banking {

// Modulus of a collection code by its value identifier (position 3): 10 for 6 or 7, 11 for 8 or 9,
// 0 for anything else (not a collection code).
int ModuloArrecadacao(QChar IdentificadorValor);

// Check digit of a block of digits by the modulus (10: the engine's Modulo10; 11: Modulo11Base9,
// remainders 0 and 1 giving 0). -1 when the block holds a non-digit or the modulus is neither.
int DigitoArrecadacao(QStringView Digitos, int Modulo);

// The general digit of a collection code (position 4) over its other 43 digits; -1 when the code is
// not 44 digits with 8 first and a value identifier of 6 to 9.
int DigitoGeralArrecadacao(QStringView Codigo);

// 44 digits, 8 first, value identifier 6 to 9 and the general digit right.
bool CodigoArrecadacaoValido(QStringView Codigo);

// The four 12-character blocks of the typable line of a valid code (digits 1-11, 12-22, 23-33, 34-44
// of the code, each with its digit); none for a code that is not valid.
std::optional<std::array<QString, 4>> LinhaDoCodigoArrecadacao(QStringView Codigo);

// The 44-digit code of a 48-digit typable line (blanks and "-" dropped): every block digit and the
// general digit of the rebuilt code checked; none when any fails.
std::optional<QString> CodigoDaLinhaArrecadacao(QStringView Linha);

// Amount of digits 5-15 in reais (0 when they are not a number).
double ValorArrecadacao(QStringView Codigo);

// Date written as year, month and day in the first eight characters of the free field (20-44, or
// 24-44 for segment 6 at position 2); a null date when they are not a valid date.
QDate DataArrecadacao(QStringView Codigo);

} // namespace kavro::banking
