/*
 * Finds the page of a transit guide or sanitary certificate by layout name in two constant tables
 * and writes it to the dot-matrix printer. A name without a row gets a fallback page that sets
 * only lines and columns. Since aplicaGeometria writes just the values present,
 * aplicaValoresProjeto has to run before it, so that line spacing and pitch have a known start.
 */
#include "printing/GeometriaCertificado.h"

#include "platform/dotmatrix/DotMatrixPrinter.h"

namespace kavro::printing {

namespace {

using dotmatrix::Oito;
using dotmatrix::S17cpp;
using dotmatrix::S20cpp;
using dotmatrix::Seis;

struct Linha {
    const char* layout;
    GeometriaPagina geometria;
};

// Pages shared by several rows; a change here reaches every row that names the constant.
const GeometriaPagina k57x155{57, 155, Oito, S20cpp};
const GeometriaPagina k64x160{64, 160, Oito, S17cpp};
const GeometriaPagina k48x133{48, 133, Seis, S17cpp};
const GeometriaPagina k64x133{64, 133, Oito, S17cpp};

// Rows ending in {}, {} leave line spacing and pitch alone: over the design values, 51 x 136 then
// prints at Seis and S17cpp. The pardelio guide has no row because its page depends on
// layoutComestivel.
const Linha kGuias[] = {
    {"ex_impressao_guia_transito_dessamo_ulvora", {51, 136, {}, {}}},
    {"ex_impressao_guia_transito_norvesa", k57x155},
    {"ex_ImpressaoGuiaTransitoNorvesaTembira", k57x155},
    {"ex_impressao_guia_transito_norvesa_bortenha", k57x155},
    {"ex_impressao_guia_transito_tembira", {44, 136, Seis, S20cpp}},
    {"ex_impressao_guia_transito_brezanti", k64x160},
    {"ex_impressao_guia_transito_caldevo", {51, 136, Seis, S17cpp}},
    {"ex_ImpressaoGuiaTransitoFenzuro", k48x133},
    {"ex_impressao_guia_transito_morastel", k64x133},
    {"ex_impressao_guia_transito_lumeta_vintoreja", {48, 136, {}, {}}},
    {"ex_impressao_guia_transito_soravinte", {44, 136, Seis, S17cpp}},
};

const Linha kCertificados[] = {
    {"ex_impressao_certificado_sanitario_dessamo_ulvora", {51, 142, {}, {}}},
    {"ex_impressao_certificado_sanitario_quembra", {51, 142, {}, {}}},
    {"ex_impressao_certificado_sanitario_norvesa", k57x155},
    {"ex_ImpressaoCertificadoSanitarioNorvesaTembira", k57x155},
    {"ex_impressao_certificado_sanitario_norvesa_bortenha", k57x155},
    {"ex_impressao_certificado_sanitario_norvesa_serrovel", k57x155},
    {"ex_impressao_certificado_sanitario_lestavo", k57x155},
    {"ex_impressao_certificado_sanitario_brezanti", k64x160},
    {"ex_ImpressaoCertificadoSanitarioFenzuro", k48x133},
    {"ex_impressao_certificado_sanitario_morastel", k64x133},
    {"ex_impressao_certificado_sanitario_pardelio", {44, 136, Seis, S17cpp}},
    {"ex_impressao_certificado_sanitario_soravinte", {48, 136, Seis, S17cpp}},
};

const QString kGuiaPardelio = QStringLiteral("ex_impressao_guia_transito_pardelio");
const QString kGuiaSoravinte = QStringLiteral("ex_impressao_guia_transito_soravinte");

// The name is trimmed but compared case-sensitively, so other capitals find nothing. Returning
// nullopt lets each caller supply its own fallback.
template <std::size_t N>
std::optional<GeometriaPagina> procura(const Linha (&tabela)[N], const QString& layout)
{
    const QString nome = layout.trimmed();
    for (const Linha& l : tabela)
        if (nome == QLatin1String(l.layout))
            return l.geometria;
    return std::nullopt;
}

} // namespace

void aplicaValoresProjeto(dotmatrix::DotMatrixPrinter& impressora)
{
    impressora.TamanhoQteLinhas = 44;
    impressora.TamanhoQteColunas = 142;
    impressora.TamanhoQteLPP = Seis;
    impressora.FonteTamanhoPadrao = S17cpp;
    impressora.UsaGerenciadorImpr = true;
    impressora.OpcoesPreview.Preview = false;
}

// A printer reused after a k57x155 page keeps Oito and S20cpp when the next geometry is {44, 136,
// {}, {}}, unless the design values are applied in between.
void aplicaGeometria(dotmatrix::DotMatrixPrinter& impressora, const GeometriaPagina& g)
{
    if (g.linhas)
        impressora.TamanhoQteLinhas = *g.linhas;
    if (g.colunas)
        impressora.TamanhoQteColunas = *g.colunas;
    if (g.lpp)
        impressora.TamanhoQteLPP = *g.lpp;
    if (g.fonte)
        impressora.FonteTamanhoPadrao = *g.fonte;
}

bool guiaVerificaComestivel(const QString& layout)
{
    const QString nome = layout.trimmed();
    return nome == kGuiaPardelio || nome == kGuiaSoravinte;
}

GeometriaPagina geometriaGuiaTransito(const QString& layout, int layoutComestivel)
{
    // Only the value 1 selects 63 x 140 at Oito; 0, 2 or any other value gives 44 x 136 at Seis.
    if (layout.trimmed() == kGuiaPardelio)
        return layoutComestivel == 1 ? GeometriaPagina{63, 140, Oito, S17cpp} : GeometriaPagina{44, 136, Seis, S17cpp};
    return procura(kGuias, layout).value_or(GeometriaPagina{44, 136, {}, {}});
}

GeometriaPagina geometriaCertificadoSanitario(const QString& layout)
{
    // The fallback equals the design size, so an unknown name leaves a freshly initialised printer
    // unchanged.
    return procura(kCertificados, layout).value_or(GeometriaPagina{44, 142, {}, {}});
}

} // namespace kavro::printing
