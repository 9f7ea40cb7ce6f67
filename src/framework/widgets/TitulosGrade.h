#pragma once
// A grid's columns never narrower than their titles, each line of a title of several lines.
class QTableView;

namespace kavro::framework {

// Widens each column whose title does not fit; keeps doing so each time the grid's model is reset.
void mantemTitulosInteiros(QTableView* grade);

// A short list in a narrow frame: each column as wide as its title (then kept whole as above) and the
// grid at least as wide as its columns, so they show side by side without a scroll bar.
void colunasNosTitulos(QTableView* grade);

// A list whose every cell is read whole and side by side, without scrolling sideways: at each load
// each column is as wide as its title and the texts of its rows, and the grid asks for its columns'
// width up to what the screen leaves it, so the window grows to show them; in a narrower view the
// widest texts go on two lines between their words, in rows as high as two lines. A column of a fixed
// mode keeps its width.
void colunasInteirasLadoALado(QTableView* grade);

} // namespace kavro::framework
