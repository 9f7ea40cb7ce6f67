#pragma once
// The Pulvenor form: goods (materials of type P or M) and services (type S) in two item areas,
// a service total and an ISS box; 166 x 88, 8 lpi, 12 cpi, through the spooler, shown in the
// preview, never the set-up.
//
// A page takes at most 10 goods rows (lines 26 to 35) and 13 service rows (from line 42). Longer
// invoices continue: a continued page ends each area whose running total is above zero with the
// carry line "A TRANSPORTAR....    " and the total, fills its boxes with asterisks and shows the
// invoice number's last six characters at the foot; the next page repeats the header and opens
// each such area with "DE TRANSPORTE ..... " and the total. The last goods row waits until the
// services still to print fit on its page (at most 12 left), and the last service waits for the
// last goods row, so the last page holds both; while the last goods row waits, the services are
// printed 13 a page. The observation lines as stored follow the last goods row; the totals, the
// carrier block and the number "000000" are on the last page.
#include "printing/DescricaoLayout.h"

namespace kavro::printing {

const DescricaoLayout& layoutPulvenor();
void imprime_nota_entrada_pulvenor(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// A Composicao: writes the pages from the goods (dados.itens) and services (dados.servicos);
// the header record carries TOTAL_SERVICO and VALOR_ISS.
bool compoePulvenor(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& impressora);

inline const QString kATransportarPulvenor = QStringLiteral("A TRANSPORTAR....    ");
inline const QString kDeTransportePulvenor = QStringLiteral("DE TRANSPORTE ..... ");

} // namespace kavro::printing
