/*
 * Builds the listing of a grid with one alignment for caption and data. The constructor adds the
 * bands, and the two short CriaRelatorio() overloads only name the kind of grid for the third,
 * which fills them through montaListagem().
 */
#include "framework/report/U_Listagem5.h"

#include "framework/widgets/DBGrid.h"
#include "framework/report/ModeloGrade.h"

namespace kavro::framework {

TF_Listagem5::TF_Listagem5()
{
    DetailBand1 = &report_.addBand(report::BandKind::Detail, pxParaMm(17));
    ColumnHeaderBand1 = &report_.addBand(report::BandKind::ColumnHeader, pxParaMm(20));
    QRShape2->visible = false;
    ShapeRodape->visible = false;
}

Qt::Alignment TF_Listagem5::alinhamentoColuna(const ColunaGrade& coluna, VistaGrade vista)
{
    if (coluna.alinhamento)
        return *coluna.alinhamento;
    using report::FieldType;
    switch (coluna.tipo) {
    case FieldType::Integer:
    case FieldType::Float:
        return Qt::AlignRight;
    case FieldType::String:
    case FieldType::DateTime:
        // The kind of grid decides here: a date-time prints at the left from a GradeDB and at the
        // right from a Tabela, while a plain Date falls to the default and stays left.
        return vista == VistaGrade::GradeDB ? Qt::AlignLeft : Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

void TF_Listagem5::CriaRelatorio(TDBGrid* Grid)
{
    CriaRelatorio(Grid, VistaGrade::GradeDB);
}

void TF_Listagem5::CriaRelatorio(QTableView* cxGridTV)
{
    CriaRelatorio(cxGridTV, VistaGrade::Tabela);
}

void TF_Listagem5::CriaRelatorio(QTableView* grade, VistaGrade vista)
{
    montaListagem(grade, *ColumnHeaderBand1, *DetailBand1, [vista](const ColunaGrade& c) -> std::optional<ColunaImpressa> {
        // Hidden columns are dropped for Bandas only; the other kinds print them too.
        if (vista == VistaGrade::Bandas && !c.visivel)
            return std::nullopt;
        const Qt::Alignment alinhamento = alinhamentoColuna(c, vista);
        return ColunaImpressa{nomeCampoColuna(c.coluna), c.titulo, c.largura, alinhamento, alinhamento};
    });
}

} // namespace kavro::framework
