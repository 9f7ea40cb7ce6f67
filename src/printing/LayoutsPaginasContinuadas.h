#pragma once
// The plant forms whose items continue on further pages with starred totals (PaginasContinuadas.h):
// ZelmoCastrino and the three Norvesa continuation forms. All print the invoice's client as the
// party and read the invoice's company first, warning with "Nota Fiscal não encontrada para
// impressão." when that read fails; the Norvesa forms hand companies 4 and 5 to their own forms
// and print nothing else when the read fails.
#include "printing/DescricaoLayout.h"

namespace kavro::printing {

// 165 x 88, 8 lpi, 20 cpi; 32 rows a page from line 24; the stub "Cliente: ..." and the invoice
// total on line 83.
const DescricaoLayout& layoutZelmoCastrino();
void ImpressaoNotaEntradaZelmoCastrino(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// 160 x 88; 25 rows a page from line 28.
const DescricaoLayout& layoutNorvesaContinuo();
void imprime_nota_entrada_norvesa_continuo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// 165 x 88; 24 rows a page from line 28.
const DescricaoLayout& layoutNorvesaBortenha();
void imprime_nota_entrada_norvesa_bortenha(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// 165 x 88, straight to the printer; 25 rows a page from line 26; the number again at 69,108.
const DescricaoLayout& layoutNorvesaSerrovel();
void imprime_nota_entrada_norvesa_serrovel(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

} // namespace kavro::printing
