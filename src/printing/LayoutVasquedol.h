#pragma once
// The form of the plant whose invoices take their number at the first print (166 x 66, 6 lpi,
// 12 cpi): the client and fallback carrier of the caller's invoice context, the set-up at every
// print right after Abrir (cancelled: the silent abort, nothing written), the numbering without a
// rural property (NumeracaoNotaEntrada.h), no number printed on the form. Items: 14 rows on the
// first page (lines 22 to 35, the carry line on 36); while items remain after a full page, a new
// page with the brought-forward line on 23 and 13 rows on 24 to 36 (carry line on 37). The
// observations run from the line after the last item row.
#include "printing/DescricaoLayout.h"

#include <QStringList>
#include <vector>

namespace kavro::printing {

void imprime_nota_entrada_vasquedol(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

QStringList sqlItensVasquedol();

// The pages of one invoice on the open job.
void compoeVasquedol(const Registro& cabecalho, const std::vector<Registro>& itens, DotMatrixPrinter& impressora);

} // namespace kavro::printing
