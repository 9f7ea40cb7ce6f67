#pragma once
// TF_Listagem: the plain listing of a first-generation grid. CriaRelatorio builds one printed column
// per visible grid column, in the grid's order, with the column's caption and width; the caption
// takes the header's alignment and the data the cells' alignment (left when the model states none).
#include "framework/report/U_Relatorio_Default.h"

class QTableView;

namespace kavro::framework {

class TF_Listagem : public TF_Relatorio_Default {
public:
    TF_Listagem();

    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;

    // Nothing happens for a grid without a model.
    void CriaRelatorio(QTableView* Grid);
};

} // namespace kavro::framework
