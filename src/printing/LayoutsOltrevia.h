#pragma once
// The two forms of the plant that issues its inbound invoices itself (80 x 68, 8 lpi, 17 cpi,
// positions up to column 137): the client of the caller's invoice context, the address of the
// rural property chosen for the print in its place, the number given at the first print
// (NumeracaoNotaEntrada.h) and items over continuation pages: 20 fit on one page (lines 19 to
// 38); a longer invoice puts 19 on the first page and 18 on each further one, with the carry
// line on 38, the starred boxes on each continued page and the brought-forward line on 19. The
// newer form adds the item's IPI rate and value. No set-up, no Tag, no marking of its own.
#include "printing/DescricaoLayout.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace kavro::printing {

enum class VersaoOltrevia { Original, Novo };

void imprime_nota_entrada_oltrevia(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);
void ImprimeNotaEntradaOltreviaNovo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// What the form reads: the rural property row, the header and the items.
QStringList sqlPropriedadeOltrevia();
QStringList sqlCabecalhoOltrevia();
QStringList sqlItensOltrevia(VersaoOltrevia versao);

// The pages of one invoice on the open job: the header record (with the property's columns in
// place of the client's when a property row was found), its items and its number.
void compoeOltrevia(VersaoOltrevia versao, const Registro& cabecalho, const std::vector<Registro>& itens, double numero,
                    bool comPropriedade, DotMatrixPrinter& impressora);

// A date's text in the library's short format, with a blank and the time when it has one.
QString textoDataHora(const QVariant& valor);

} // namespace kavro::printing
