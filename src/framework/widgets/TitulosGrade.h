#pragma once
// A grid's columns never narrower than their titles, each line of a title of several lines.
class QTableView;

namespace kavro::framework {

// Widens each column whose title does not fit; keeps doing so each time the grid's model is reset.
void mantemTitulosInteiros(QTableView* grade);

} // namespace kavro::framework
