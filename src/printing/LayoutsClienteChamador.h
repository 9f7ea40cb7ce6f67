#pragma once
// Two single-page plant forms that print a client in the counterparty block: the client of the
// caller's invoice context (ContextoNotaImpressao.h), the invoice's carrier or else the context's,
// "O Mesmo" when there is neither. Both open in the preview and refuse more items than their limit
// once the item rows are written.
#include "printing/DescricaoLayout.h"

#include <QStringList>

namespace kavro::printing {

// 83 x 72, 6 lpi, 10 cpi; items from line 25 in comp12, at most 11; observations at column 8.
const DescricaoLayout& layoutBrinazzo();
void imprime_nota_entrada_brinazzo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// 175 x 96, 8 lpi, 20 cpi; items from line 32, at most 20; observations at column 2. The unit and
// the quantity share column 100: the quantity, written after the unit, keeps it readable through
// the page model's overprint.
const DescricaoLayout& layoutTarvisco();
void imprime_nota_entrada_tarvisco(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// The statements of these forms, the tag after SELECT.
QStringList sqlCabecalhoClienteChamador(const QString& tag);
QStringList sqlItensClienteChamador(const QString& tag);

// A text preceded by the blanks it lacks to fill largura; never trimmed nor cut.
QString alinhadoSemAparar(const QString& texto, int largura);

// Observations split at their line breaks, each line as stored.
QStringList linhasObservacao(const QString& observacoes);

} // namespace kavro::printing
