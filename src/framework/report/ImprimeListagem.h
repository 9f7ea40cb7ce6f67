#pragma once
// The printed listing of the browse forms (their B_PrintClick): the grid on the screen becomes a
// listing report, titled with the form's caption, shown in the report preview and freed, also when
// building or previewing fails. A grid without a model prints nothing.
#include <QString>

class QTableView;

namespace kavro::report {
struct Document;
}

namespace kavro::framework {

// First generation: "Listagem " + caption; a TDBGrid prints through TF_Listagem (its visible
// columns), any other table view through TF_Listagem5 (all its columns).
void imprimeListagem(QTableView* grid, const QString& caption);

// Second generation: every kind of grid through TF_Listagem5, titled with the browse form's
// "Listagem " in the current language followed by the caption.
void imprimeListagem5(QTableView* grid, const QString& caption);

// The laid-out listings of the two functions above, without the preview.
report::Document documentoListagem(QTableView* grid, const QString& caption);
report::Document documentoListagem5(QTableView* grid, const QString& caption);

} // namespace kavro::framework
