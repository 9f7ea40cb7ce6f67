#pragma once
// Position tables of several plant forms side by side, as the layouts' field tables are read: one
// row a field, one (line, column) a form; a form that does not print the field has {0, 0}.
//
//   const std::vector<LinhaTabela<2>> t = {
//       {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{4, 117}, {5, 116}}},
//       {texto("XX"), {{6, 116}, {}}},
//   };
//   layout.cabecalho = daForma(t, 0);
#include "printing/DescricaoLayout.h"

#include <cstddef>
#include <vector>

namespace kavro::printing {

struct Posicao {
    int linha = 0, coluna = 0;
};

template <std::size_t N>
struct LinhaTabela {
    Campo campo;                  // the field, with no position
    Posicao formas[N];
};

// A field of the tables: a column of the record in a format.
inline Campo de(const QString& nome, Formato formato = Formato::Texto, int largura = 0, dotmatrix::TFonte estilo = {},
                bool acimaDeZero = false)
{
    Campo c;
    c.nome = nome;
    c.formato = formato;
    c.largura = largura;
    c.estilo = estilo;
    c.acimaDeZero = acimaDeZero;
    return c;
}

// A fixed text of the tables.
inline Campo texto(const QString& fixo, dotmatrix::TFonte estilo = {})
{
    Campo c;
    c.fixo = fixo;
    c.estilo = estilo;
    return c;
}

// The fields of one form, at that form's positions, in the table's order.
template <std::size_t N>
std::vector<Campo> daForma(const std::vector<LinhaTabela<N>>& tabela, std::size_t forma)
{
    std::vector<Campo> out;
    for (const LinhaTabela<N>& l : tabela) {
        const Posicao& p = l.formas[forma];
        if (p.coluna == 0)
            continue;
        Campo c = l.campo;
        c.linha = p.linha;
        c.coluna = p.coluna;
        out.push_back(c);
    }
    return out;
}

// Item columns: the line is the item's (0).
template <std::size_t N>
std::vector<Campo> colunasDaForma(const std::vector<LinhaTabela<N>>& tabela, std::size_t forma)
{
    std::vector<Campo> out = daForma(tabela, forma);
    for (Campo& c : out)
        c.linha = 0;
    return out;
}

} // namespace kavro::printing
