#pragma once
// The system's rounding rules, each written once. Screens name the rule they use:
//  - arredondaMeioPar: the platform's rounding of a binary value: valor x 10^casas rounded to the nearest
//    integer with halves to the even neighbour, divided by 10^casas, computed in extended precision as
//    the floating-point unit does (so 2.675 gives 2.67: its binary value lies just below 2.675).
//    Known as arredondaDecimais, RedondaValores and round2 of the ICMS calculation.
//  - Redonda: the database's ROUND on a NUMBER: the decimal value of the number (the shortest decimal
//    text that reads back as the same double, i.e. what the user typed) rounded with halves away from
//    zero (so 1.005 gives 1.01 and -2.5 gives -3). casasDecimais may be negative (tens, hundreds...).
//  - R2: the value formatted with the pattern "0.00" and read back: the exact decimal expansion of the
//    double rounded to 2 places with halves away from zero (so 2.675 gives 2.67 and 0.125 gives 0.13).
//  - T2: the value cut to 2 places towards zero, a ten-thousandth of a cent forgiven (the integer part
//    plus the integer part of the fraction x 100 + 0.0001, over 100): 33.3333 gives 33.33, 0.129 0.12.

namespace kavro::core {

double arredondaMeioPar(double valor, int casas);
// The same on an expression still in extended precision, as the floating-point unit rounds it before
// storing the result.
double arredondaMeioParEstendido(long double valor, int casas);
double arredondaBancoDados(double valor, int casasDecimais);

// Redonda (VR, casasDecimais): the database's ROUND.
double Redonda(double VR, int casasDecimais);
// RedondaValores (Vr, Casas): halves to even.
double RedondaValores(double Vr, unsigned char Casas);
// The two-place text rounding of the unit cost.
double R2(double valor);
// The two-place cut of the legacy unit cost's share.
double T2(double valor);

} // namespace kavro::core
