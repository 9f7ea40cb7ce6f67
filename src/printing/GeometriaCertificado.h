#pragma once
// The page of the sanitary certificate and transit guide forms: the design values of the print
// form's dot-matrix printer and the geometry each plant's layout asks for, by the layout's name.
#include "platform/dotmatrix/DotMatrixJob.h"

#include <QString>
#include <optional>

namespace kavro::dotmatrix {
class DotMatrixPrinter;
}

namespace kavro::printing {

// The guide layout whose products are read with the product's inspection code.
inline const QString kGuiaTransitoTembira = QStringLiteral("ex_impressao_guia_transito_tembira");

// Lines x columns, lines per inch and default pitch; an empty value keeps the one set before.
struct GeometriaPagina {
    std::optional<int> linhas;
    std::optional<int> colunas;
    std::optional<dotmatrix::TLinha> lpp;
    std::optional<dotmatrix::TSize> fonte;

    bool operator==(const GeometriaPagina&) const = default;
};

// The printer as designed: 44 lines, 142 columns, 6 lines per inch, S17cpp, through the spooler,
// without preview.
void aplicaValoresProjeto(dotmatrix::DotMatrixPrinter& impressora);
void aplicaGeometria(dotmatrix::DotMatrixPrinter& impressora, const GeometriaPagina& geometria);

// Whether the guide layout reads whether the invoice's products are edible before its page is set.
bool guiaVerificaComestivel(const QString& layout);
// The guide's page: 44 x 136 unless the layout's row says otherwise (layoutComestivel 1: the
// invoice's products are edible).
GeometriaPagina geometriaGuiaTransito(const QString& layout, int layoutComestivel);
// The certificate's page: 44 x 142 unless the layout's row says otherwise.
GeometriaPagina geometriaCertificadoSanitario(const QString& layout);

} // namespace kavro::printing
