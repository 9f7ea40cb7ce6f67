/*
 * Splits a semicolon-separated printer list into names with a selected position, and turns a
 * position back into the printer to use.
 */
#include "edoc/papeis/PreferenciaImpressoraEdoc.h"

namespace kavro::edoc {

ListaImpressorasEdoc listaImpressorasEdoc(const QString& lista, const QString& impressoraAtual)
{
    ListaImpressorasEdoc r;
    for (const QString& peca : lista.split(QLatin1Char(';'))) {
        const QString nome = peca.trimmed();
        if (nome.isEmpty())
            continue;
        r.nomes << nome;
        // No break here: "A;B;A" with "A" saved selects 2, the later duplicate.
        if (nome == impressoraAtual)
            r.indice = int(r.nomes.size()) - 1;
    }
    if (r.indice < 0 && !r.nomes.isEmpty())
        r.indice = 0;
    return r;
}

QString impressoraEdocEscolhida(bool utilizaImpressaoEdoc, int indice, const QString& texto)
{
    return utilizaImpressaoEdoc && indice > 0 ? texto : QString();
}

} // namespace kavro::edoc
