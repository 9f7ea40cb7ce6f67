#pragma once
// The search box above the invoice editor's items grid: the field combo ("Código", "Descrição") and
// the text that moves the grid to the first matching item of the invoice.
#include "platform/db/Query.h"

#include <QString>

namespace kavro::inbound {

// The message for a code that is not a number.
QString mensagemCodigoPesquisaInvalido();

// What a search did: `codigoInvalido` when the code was not a number (searched as 0), `limpaTexto`
// when the search failed otherwise (the editor clears the text).
struct ResultadoPesquisaItens {
    bool encontrou = false;
    bool codigoInvalido = false;
    bool limpaTexto = false;
};
// Moves `itens` to its first item of the invoice with, for "Código", CODIGO_MATERIAL equal to the
// text read as a number, or, for "Descrição", NOME_MATERIAL beginning with the text in any case. An
// empty text searches nothing; no match leaves the grid where it was.
ResultadoPesquisaItens pesquisaItensNota(db::Query& itens, double sequencialNota, const QString& campo, const QString& texto);

} // namespace kavro::inbound
