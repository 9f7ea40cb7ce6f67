#pragma once
// Two single-page plant forms with at most 13 item rows and three observation lines at fixed
// places (the observation lines do not count toward the limit). Both print the supplier.
#include "printing/DescricaoLayout.h"

#include <QStringList>

namespace kavro::printing {

// Danovelt: 96 x 66, 6 lpi, 20 cpi, straight to the printer; fields reach column 148. An invoice
// not yet marked printed shows the company's next invoice number (the number is only printed,
// stored nowhere); a marked one its own number. The carrier's name without accents.
const DescricaoLayout& layoutDanovelt();
void imprime_nota_entrada_danovelt(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// Lumeta: 170 x 72, 6 lpi, 20 cpi, the spooler flag as the printer has it; the set-up at every
// print right after Abrir. "XX" only for the company's IMPRIME_TIPO_NOTA 2 or 3; the titles run
// together on one line; every value box written, zero included; the observation cut as stored.
const DescricaoLayout& layoutLumeta();
void imprime_nota_entrada_lumeta(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// The company's next invoice number as the Danovelt form prints it: with CONTROLA_NUMERACAO_NOTA 1
// the highest NOTA_ENTRADA of the company's invoices of the species and series of its
// KAVRO_VEN.PARAMETROS row, otherwise of its invoices of species "NF", plus one; returns from the
// plant (ORIGEM "D") left out; no invoice counts as 0; a company without parameters row gives 0.
QStringList sqlProximoNumeroDanovelt();
double proximoNumeroDanovelt(double codigoEmpresa);

// The Lumeta titles line: each title's number, " - ", due date, " - " and value, one after the other.
QString linhaTitulosLumeta(const std::vector<Registro>& titulos);

} // namespace kavro::printing
