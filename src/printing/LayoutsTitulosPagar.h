#pragma once
// The single-form layouts with payable titles: the whole invoice on one pre-printed page, with its
// titles, items and observations (refused beyond the layout's limit), the tax and totals boxes and
// the carrier block. Famelo and Calmira print the invoice's client as the party, Cestavio its
// supplier.
#include "printing/DescricaoLayout.h"

namespace kavro::printing {

// Company 4's form: 150 x 96, 8 lpi, 20 cpi; 20 lines of items and observations; five titles;
// the items again at the foot from line 72; the number on the stub.
const DescricaoLayout& layoutFamelo();
void imprime_nota_entrada_norvesa_famelo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// Company 5's form: as Famelo's without the foot list; four titles; items from line 21.
const DescricaoLayout& layoutCalmira();
void imprime_nota_entrada_norvesa_calmira(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// A shorter form: 160 x 66, 6 lpi, 20 cpi; 13 lines; every title side by side, wrapping at
// column 146; no stub number and no foot list.
const DescricaoLayout& layoutCestavio();
void ImpressaoNotaEntradaCestavio(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// The titles of the Cestavio form, one text each ("number  due date  value"), along the lines
// from line 18, column 1: a text that would pass column 146 starts the next line at column 1,
// and the next text starts 10 columns after the end of the one before.
void titulosLadoALado(const std::vector<Registro>& titulos, DotMatrixPrinter& impressora);

} // namespace kavro::printing
