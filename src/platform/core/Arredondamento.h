#pragma once
// Money's roundings, each rule written once; every layer rounds through these and a caller names the
// rule its business rule uses:
//  - arredondaMeioPar: the platform's rounding of a binary value: valor x 10^casas rounded to the nearest
//    integer with halves to the even neighbour, divided by 10^casas, computed in extended precision as
//    the floating-point unit does (so 2.675 gives 2.67: its binary value lies just below 2.675).
//    Known as arredondaDecimais, RedondaValores and round2 of the ICMS calculation.
//  - arredondaBancoDados: the database's ROUND on a NUMBER: the decimal value of the number (the shortest
//    decimal text that reads back as the same double, i.e. what the user typed) rounded with halves away
//    from zero (so 1.005 gives 1.01 and -2.5 gives -3). casasDecimais may be negative (tens, hundreds...).
//    Known as Redonda; arredondaCentavos is the same at the cent, the amounts' "halves away from zero".
//  - R2: the value formatted with the pattern "0.00" and read back: the exact decimal expansion of the
//    double rounded to 2 places with halves away from zero (so 2.675 gives 2.67 and 0.125 gives 0.13).
//  - T2: the value cut to 2 places towards zero, a ten-thousandth of a cent forgiven (the integer part
//    plus the integer part of the fraction x 100 + 0.0001, over 100): 33.3333 gives 33.33, 0.129 0.12.
//  - emCentavos: an amount as a whole number of cents for comparing two amounts at the cent: valor x 100
//    in double precision, halves away from zero (so 0.125 gives 13 and 1.005 gives 100).
// An amount kept in fixed point is a Currency (platform/core/Currency.h).
#include <cstdint>

namespace kavro {

double arredondaMeioPar(double valor, int casas);
// The same on an expression still in extended precision, as the floating-point unit rounds it before
// storing the result.
double arredondaMeioParEstendido(long double valor, int casas);
double arredondaBancoDados(double valor, int casasDecimais);

// arredondaDecimais (casas, valor): halves to even.
double arredondaDecimais(unsigned char casas, double valor);
// RedondaValores (Vr, Casas): halves to even.
double RedondaValores(double Vr, unsigned char Casas);
// Redonda (VR, casasDecimais): the database's ROUND.
double Redonda(double VR, int casasDecimais);
// An amount to the cent, halves away from zero on its decimal value (the database's ROUND at 2).
double arredondaCentavos(double valor);
// The two-place text rounding of the unit cost.
double R2(double valor);
// The two-place cut of the legacy unit cost's share.
double T2(double valor);
// The amount in whole cents, for the comparisons at the cent.
std::int64_t emCentavos(double valor);

} // namespace kavro
