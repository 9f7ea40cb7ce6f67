#pragma once
// Continuation pages with starred totals: the items of an invoice of any length run over as many
// pages as they need.
//
// Every page repeats the header (the layout's `cabecalho`). Items take rows from the line below
// `linhaBase`; a page has `linhasPorPagina` rows. Before an item the page is broken when the item
// would be row linhasPorPagina + 1, or when it is the last item and it and the observation rows
// (the observation joined into one line, in pieces of `larguraObservacao`) would pass the last
// row. A break writes the carry line "A TRANSPORTAR....           " and the amount carried at
// the item's line, fills the page's boxes with asterisks (`asteriscos`), starts the next page,
// writes its header and the brought-forward line "DE TRANSPORTE....           " with the same
// amount on the first row; the item follows on the second row. The amount carried is the sum of
// VALOR_TOTAL of the items printed on the pages before, zero and negative values included
// ("##,###,##0.00"). The test is made once an item: after the last item the observation pieces
// follow one a line however many there are. The totals, carrier block and what follows them are
// printed on the last page only; an invoice without items prints no observations.
#include "printing/DescricaoLayout.h"

namespace kavro::printing {

inline const QString kATransportar = QStringLiteral("A TRANSPORTAR....           ");
inline const QString kDeTransporte = QStringLiteral("DE TRANSPORTE....           ");

// A Composicao: writes the pages; always true (these layouts have no limit).
bool compoePaginasComAsteriscos(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& impressora);

// The number of observation rows the break rule weighs: the joined observation's length divided by
// the piece width, rounded up.
int linhasObservacao(const DescricaoLayout& layout, const QString& observacoes);

// "###,###,##0.00"-style masks of the carry lines.
QString formataTransporte(const QString& mascara, double valor);

} // namespace kavro::printing
