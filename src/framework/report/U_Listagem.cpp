/*
 * Builds the listing of a grid's visible columns: the constructor adds the header and detail
 * bands, and CriaRelatorio() passes them to montaListagem() with a function that describes each
 * column, or answers nothing for a hidden one, which is then not printed.
 */
#include "framework/report/U_Listagem.h"

#include "framework/report/ModeloGrade.h"

namespace kavro::framework {

TF_Listagem::TF_Listagem()
{
    ColumnHeaderBand1 = &report_.addBand(report::BandKind::ColumnHeader, pxParaMm(18));
    DetailBand1 = &report_.addBand(report::BandKind::Detail, pxParaMm(14));
    QRShape1->visible = false;
    QRShape2->visible = false;
}

void TF_Listagem::CriaRelatorio(QTableView* Grid)
{
    montaListagem(Grid, *ColumnHeaderBand1, *DetailBand1, [](const ColunaGrade& c) -> std::optional<ColunaImpressa> {
        if (!c.visivel)
            return std::nullopt;
        return ColunaImpressa{nomeCampoColuna(c.coluna), c.titulo, c.largura, c.alinhamentoTitulo.value_or(Qt::AlignLeft),
                              c.alinhamento.value_or(Qt::AlignLeft)};
    });
}

} // namespace kavro::framework
