#pragma once
// The print exports of the inbound-invoice layouts: a fixed table from export name to layout
// procedure, filled as the layouts are built. The browse form's print button prints through the
// export that the configuration names; a configured text is only ever looked up in this table.
#include "printing/DescricaoLayout.h"

#include <QStringList>

namespace kavro::printing {

// The layout of an export ("ex_imprime_nota_entrada_norvesa_famelo"); nullptr for any other name.
TImpressaoNotaEntradaProc layoutDaExportacao(const QString& nomeExportacao);
QStringList exportacoesImpressao();

// The print button's route: the export named by the configuration column "imprime_nota_entrada"
// (trimmed) prints the invoice with the owner and printer given; an empty or unknown name shows
// "Não foi possível executar a impressão da nota!" and prints nothing. The layout's exceptions,
// the silent abort included, pass on.
void imprimeNotaConfigurada(QObject* owner, DotMatrixPrinter& impressora, double sequencialNotaEntrada);

inline const QString kImpressaoNaoExecutada = QStringLiteral("Não foi possível executar a impressão da nota!");

} // namespace kavro::printing
