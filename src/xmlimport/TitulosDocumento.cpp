/*
 * Turns a parsed document into a list of payable titles, trying the sources in a fixed order. An
 * NF-e has only its duplicates; a CT-e uses the carrier rule if one was given, then its
 * duplicates, then its invoice group, and otherwise yields an empty list. Advances come off the
 * base before the carrier rule splits it, but off the finished values when the titles come from
 * duplicates. Nothing is remembered between calls.
 */
#include "xmlimport/TitulosDocumento.h"

#include "platform/core/Arredondamento.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kavro::xmlimport {

namespace {

// Subtracts S once over the titles with a value, in due-date order (document order among equal dates).
void subtraiAdiantamentos(std::vector<TituloDocumento>& titulos, double adiantamentos)
{
    // Positions are sorted instead of the titles, so the caller still receives them in document
    // order.
    std::vector<size_t> ordem(titulos.size());
    std::iota(ordem.begin(), ordem.end(), size_t(0));
    // The texts are compared as dates because DD/MM/YYYY does not sort as text: "01/02/2025" would
    // come before "15/01/2025".
    std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
        return dataDeTexto(titulos[a].dataVencimento) < dataDeTexto(titulos[b].dataVencimento);
    });
    double resto = adiantamentos;
    for (size_t i : ordem) {
        if (resto <= 0)
            break;
        auto& valor = titulos[i].valor;
        if (!valor)
            continue;
        // With titles of 100 and 50 and advances of 120, the first falls to 0 and leaves 20, and
        // the second falls to 30. Rounding the remainder to cents stops a tiny binary residue from
        // reaching another title.
        const double abatido = std::min(*valor, resto);
        valor = arredondaCentavos(*valor - abatido);
        resto = arredondaCentavos(resto - abatido);
    }
}

TituloDocumento tituloDup(const pugi::xml_node& dup)
{
    TituloDocumento t;
    const QString valor = textoEm(dup, "vDup");
    // A missing vDup leaves the value unset, not 0, and the subtraction of advances then passes
    // over the title.
    if (!valor.isEmpty())
        t.valor = decimalXml(valor);
    t.numeroDuplicata = textoEm(dup, "nDup");
    t.dataVencimento = dataXml(textoEm(dup, "dVenc"));
    return t;
}

} // namespace

std::vector<TituloDocumento> titulosRegraTransportadora(const RegraParcelasTransportadora& regra, double base,
                                                        const QString& numeroNota, const QDate& emissao)
{
    std::vector<TituloDocumento> out;
    double soma = 0;
    const bool restoNaUltima = regra.criterioAprovacao == QLatin1String("S");
    for (const ParcelaTransportadora& p : regra.parcelas) {
        double valor = 0;
        // The remainder counts only the instalments already visited, so the last must come after
        // the others. A base of 100 in three parts of 33.33% gives 33.33, 33.33 and 33.34.
        if (restoNaUltima && p.numero == regra.ultimaParcela) {
            valor = arredondaCentavos(base - soma);
        } else {
            valor = arredondaCentavos(p.percentual * base / 100.0);
            soma += valor;
        }
        // A base of 0 therefore gives no titles at all.
        if (valor <= 0)
            continue;
        TituloDocumento t;
        t.valor = valor;
        t.numeroDuplicata = numeroNota;
        t.dataVencimento = emissao.addDays(p.diasVencimento).toString(QStringLiteral("dd/MM/yyyy"));
        // Under "S" the first instalment is approved only when others follow; a single one stays
        // at 0.
        t.aprovado = restoNaUltima && p.numero == 1 && regra.ultimaParcela > 1 ? 1 : 0;
        out.push_back(t);
    }
    return out;
}

std::vector<TituloDocumento> titulosDoDocumento(const DocumentoXml& documento, const DadosTitulosDocumento& dados)
{
    std::vector<TituloDocumento> out;
    if (!documento.cte) {
        for (const pugi::xml_node& dup : filhos(noEm(documento.inf, "cobr"), "dup"))
            out.push_back(tituloDup(dup));
        subtraiAdiantamentos(out, dados.adiantamentos);
        return out;
    }
    if (dados.regraTransportadora) {
        const double base = decimalXml(dados.valorTotal) - dados.adiantamentos;
        return titulosRegraTransportadora(*dados.regraTransportadora, base, dados.numeroNota, dataDeTexto(dados.dataEmissao));
    }
    const pugi::xml_node cobr = noEm(documento.inf, "infCTeNorm/cobr");
    const std::vector<pugi::xml_node> dups = filhos(cobr, "dup");
    if (!dups.empty()) {
        // One title per duplicate, with its own value, due date and number.
        for (const pugi::xml_node& dup : dups)
            out.push_back(tituloDup(dup));
        subtraiAdiantamentos(out, dados.adiantamentos);
        return out;
    }
    const pugi::xml_node fat = noEm(cobr, "fat");
    if (!fat)
        return out;
    TituloDocumento t;
    QString valor = textoEm(fat, "vOrig");
    if (valor.isEmpty() && dados.faturaUsaComponente)
        valor = textoEm(documento.inf, "vPrest/Comp/vComp");
    if (!valor.isEmpty())
        t.valor = arredondaCentavos(decimalXml(valor) - dados.adiantamentos);
    t.numeroDuplicata = dados.numeroNota;
    t.dataVencimento = dados.dataEmissao;
    out.push_back(t);
    return out;
}

} // namespace kavro::xmlimport
