/*
 * Prints a grid as a listing: the constructor creates a header band and a detail band, and
 * CriaRelatorio later fills them with the grid's visible columns over a data source made from its
 * model.
 */
#include "framework/U_Listagem.h"

#include "framework/ModeloGrade.h"

#include <QTableView>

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
    if (!Grid || !Grid->model())
        return;
    report_.setDataSource(std::make_shared<ModeloDataSource>(Grid->model()));

    std::vector<ColunaImpressa> colunas;
    for (const ColunaGrade& c : colunasDaGrade(*Grid)) {
        if (!c.visivel)
            continue;
        // A column with no alignment of its own prints to the left, title and values alike.
        colunas.push_back({nomeCampoColuna(c.coluna), c.titulo, c.largura,
                           c.alinhamentoTitulo.value_or(Qt::AlignLeft), c.alinhamento.value_or(Qt::AlignLeft)});
    }
    montaColunas(*ColumnHeaderBand1, *DetailBand1, colunas);
}

} // namespace kavro::framework
