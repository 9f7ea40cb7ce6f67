#pragma once
// Four single-page plant forms with room for 20 lines of items and observations: Norvesa (the
// client as the party, the amount in words with the titles beside it; companies 4 and 5 go to
// their own forms), Tebrano (the supplier; reached only for company 3 of the next two), Quelvaria
// and Pelvin (the supplier, no titles; company 3 goes to Tebrano's form).
#include "printing/DescricaoLayout.h"

#include <QStringList>

namespace kavro::printing {

// 160 x 86, 8 lpi, 20 cpi; the amount in words from line 27 in up to three pieces of 80, the
// first three titles on its running line; items from line 33; observation pieces of 80.
const DescricaoLayout& layoutNorvesa();
void imprime_nota_entrada_norvesa(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// 160 x 86: the amount in words cut at 80 at 22,58; two titles on lines 22 and 23; items from
// line 30 with the classification and the tax situation.
const DescricaoLayout& layoutTebrano();
void imprime_nota_entrada_tebrano(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// 160 x 86: items from line 29; observation pieces of 133 at column 22 after a blank line.
const DescricaoLayout& layoutQuelvaria();
void imprime_nota_entrada_quelvaria(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// Quelvaria's form on 100 lines with its own positions and the party's district; items from line 26.
const DescricaoLayout& layoutPelvin();
void ImprimeNotaEntradaPelvin(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// The amount in words as these forms print it: upper case, without accents, in pieces of 80
// characters (cut inside a word too), at most maximo of them.
QStringList pecasValorPorExtenso(double valor, int maximo);

} // namespace kavro::printing
