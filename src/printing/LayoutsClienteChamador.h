#pragma once
// Two single-page plant forms that print a client in the counterparty block: the client of the
// caller's invoice context (ContextoNotaImpressao.h), the invoice's carrier or else the context's,
// "O Mesmo" when there is neither. Both open in the preview and refuse more items than their limit
// once the item rows are written.
#include "printing/ContextoNotaImpressao.h"
#include "printing/DescricaoLayout.h"

#include <QStringList>
#include <optional>

namespace kavro::printing {

// 83 x 72, 6 lpi, 10 cpi; items from line 25 in comp12, at most 11; observations at column 8.
const DescricaoLayout& layoutBrinazzo();
void imprime_nota_entrada_brinazzo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// 175 x 96, 8 lpi, 20 cpi; items from line 32, at most 20; observations at column 2. The unit and
// the quantity share column 100: the quantity, written after the unit, keeps it readable through
// the page model's overprint.
const DescricaoLayout& layoutTarvisco();
void imprime_nota_entrada_tarvisco(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// The header record of these forms (and of the form that numbers at print without a tag): the
// context's client, the invoice's carrier or else the context's fallback, "O Mesmo" without
// either; none when the invoice or the client is missing.
std::optional<Registro> leCabecalhoClienteChamador(const QString& tag, const ValoresContextoNota& contexto,
                                                   double sequencialNotaEntrada);

// The statements of these forms, the tag after SELECT ("" none).
QStringList sqlCabecalhoClienteChamador(const QString& tag);
QStringList sqlItensClienteChamador(const QString& tag);

// A text preceded by the blanks it lacks to fill largura; never trimmed nor cut.
QString alinhadoSemAparar(const QString& texto, int largura);

// Two columns joined by a blank (an address and its number), Null as empty.
QString juntaComBranco(const QVariant& a, const QVariant& b);

// Observations split at their line breaks, each line as stored.
QStringList linhasObservacao(const QString& observacoes);

} // namespace kavro::printing
