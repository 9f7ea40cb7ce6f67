#pragma once
// TF_Listagem5: the plain listing of the second generation, built from every column of a grid (the
// banded view: its visible ones). Caption and data share one alignment: the cells' own when the
// model states one, otherwise by the field's type: numbers to the right, and in a table view also
// texts and date-times.
#include "framework/report/U_Relatorio_Default5.h"

class QTableView;

namespace kavro::framework {

class TDBGrid;
struct ColunaGrade;

// The kind of grid a listing is built from.
enum class VistaGrade { GradeDB, Tabela, Bandas };

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::Band* DetailBand1 = nullptr;
    report::Band* ColumnHeaderBand1 = nullptr;

    // Nothing happens for a grid without a model.
    void CriaRelatorio(TDBGrid* Grid);
    void CriaRelatorio(QTableView* cxGridTV);
    void CriaRelatorio(QTableView* grade, VistaGrade vista);

    // The alignment a column of this kind of grid prints with.
    static Qt::Alignment alinhamentoColuna(const ColunaGrade& coluna, VistaGrade vista);
};

} // namespace kavro::framework
