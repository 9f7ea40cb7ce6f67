#pragma once
// TDBGrid: the first-generation data grid, a table view over a dataset model. The Enter rule steps
// its selected column; the edit forms make it read-only while a record is only shown. Other item
// views of the screens stand for the second-generation grid pack.
#include <QTableView>

namespace kavro::framework {

class TDBGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE setSelectedIndex)

public:
    explicit TDBGrid(QWidget* parent = nullptr);

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    void setModel(QAbstractItemModel* model) override;
    void ajustaColunasAoConteudo();

    // The grid asks for the width of its columns (its window then grows to show them, within the
    // screen); otherwise for the view's default width.
    void setLarguraDasColunas(bool pede);
    QSize sizeHint() const override;

    // The selected column (logical index), -1 without a current cell.
    int SelectedIndex() const;
    void setSelectedIndex(int column);

protected:
    // The width a column's contents ask for: measured on the longest texts of its first rows only,
    // so fitting the columns of a list of thousands of rows does not lay out every cell.
    int sizeHintForColumn(int column) const override;

private:
    bool readOnly_ = false;
    bool larguraDasColunas_ = false;
    EditTriggers editableTriggers_;
};

// Every column at least as wide as the texts of its first rows: a cell is read whole (the grid
// scrolls sideways when the columns need more than its width).
void ajustaColunasAoConteudo(QTableView& grade);
// The same after each load of the grid's model (queued: the titles' widths come first).
void acompanhaConteudoDasColunas(QTableView& grade);

} // namespace kavro::framework
