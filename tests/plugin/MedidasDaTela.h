#pragma once
// How a window of the clerk's is measured on the screen (1366 x 768): each a list of faults, one line a
// fault, empty when the window reads whole.
#include <QModelIndex>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QTabWidget;
class QTableView;
class QWidget;

namespace kavro::test {

// A caption as read, without its shortcut mark.
QString semAtalho(QString texto);

// The texts the grid's delegate draws for a cell, in a cell of that size (wide enough for any text
// when none is given).
QStringList textosDaCelula(const QTableView& grade, const QModelIndex& i, QSize tamanho = {});

// A cell's text whole in its cell: on one line, or in a grid that wraps its texts, broken between its
// words within the column and no higher than the row.
bool celulaInteira(const QTableView& g, int linha, int coluna, const QString& texto);

// What does not fit in a window, one line a fault: the frame outside the screen, a scrolled area, a
// caption or grid title cut, the main grid with fewer rows in sight than asked.
QStringList faltasDaJanela(const QString& nome, QWidget& janela, const QAbstractItemView* grade, int linhas, bool rolaParaBaixo = false);

// The item editor with a lower page in sight, at the height a window manager leaves it (openbox frames
// the client area 25 px lower than the screen): that page as high as its fields ask, the window giving it
// the room left under the upper panels.
QStringList faltasDaPaginaInferior(QWidget& janela);

// A window whose grids show every cell of theirs, not only those in sight: no grid scrolls sideways
// or reaches past the window, and no text of any row is wider than its column.
QStringList gradesInteiras(QWidget& janela);

// The room a window manager's title bar keeps for its icon and its three buttons beside the caption.
inline constexpr int kBotoesDaMoldura = 100;

// The texts a window reads cut: its caption in the title bar, the text of a box in sight wider than
// the box (a value "000,00" for 1.000,00).
QStringList textosCortados(QWidget& janela);

// A list whose every column must be in sight: no scroll bar sideways, each visible column's right
// edge inside the list's view.
QStringList colunasForaDaGrade(const QTableView& grade);

// Each cell of the grid's first rows painted by its delegate: its text drawn once, never a code
// letter alone where the grid shows a caption.
QStringList textosPintados(QTableView& grade);

// Clicks on the tab bar each tab of `abas` the clerk can click; `naPagina` runs with its page in sight.
// Answers the tabs clicked; a tab whose click shows another page is a fault.
QStringList clicaCadaAba(QTabWidget& abas, QStringList& faltas, const std::function<void(int)>& naPagina);

// The control Tab reached, named as the form names it (an inner editor by its control).
QString nomeDoFoco(QWidget* janela);

// Tab from `primeiro` once round the form: the names in the order reached, up to the first again.
QStringList voltaDeTab(QWidget* primeiro);

// `esperados` appear in the walk in their order, each once.
QString ordemConfere(const QStringList& volta, const QStringList& esperados);

} // namespace kavro::test
