#pragma once
// TcxGradeBandas: a banded grid over a dataset model. Each column has a band (the caption above its
// own, shared by the neighbouring columns of the same band), a caption and a field; a column may
// carry a search button, which opens when clicked or with the column's click key (F3). Columns are
// made read-only or editable while the grid is shown, and the key handler of the cell editors is
// the owner's.
#include "platform/db/DatasetModel.h"

#include <QHeaderView>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

namespace kavro::framework {

struct ColunaBanda {
    QString banda;
    QString titulo;
    QString campo;
    bool botao = false;             // a search button in the cell editor
    bool somenteLeitura = false;
    int largura = 0;                // pixels; 0: from the field
};

class TcxGradeBandas : public QTableView {
    Q_OBJECT

public:
    explicit TcxGradeBandas(QWidget* parent = nullptr);

    // The grid over the dataset: the columns in their order.
    void setColunas(db::Query& dataSet, std::vector<ColunaBanda> colunas);
    const std::vector<ColunaBanda>& colunas() const { return colunas_; }
    db::DatasetModel* modelo() const { return modelo_; }

    int colunaDoCampo(const QString& campo) const;
    QString campoDaColuna(int coluna) const;
    QString bandaDaColuna(int coluna) const;
    // The field of the focused column, empty when none.
    QString campoFocado() const;
    void focaCampo(const QString& campo);

    // Read-only switched at run time; a column with a search button keeps its button.
    void setSomenteLeitura(const QString& campo, bool somenteLeitura);
    bool somenteLeitura(const QString& campo) const;
    void setColunaVisivel(const QString& campo, bool visivel);

    // A search button pressed (or its click key); the editor is closed first.
    std::function<void(const QString& campo)> onBotao;
    // A key pressed in a cell editor or on a cell; true when it was taken. Without it F3 presses
    // the column's button.
    std::function<bool(const QString& campo, int tecla)> onTecla;

    // The text typed into a cell, before it reaches the field: raising kavro::Abort keeps it out
    // silently, another error is reported and keeps it out too.
    std::function<void(const QString& campo, const QString& texto)> onValidaEdicao;

    // What a key does in the column (the editor and the grid call it).
    bool teclaPressionada(const QString& campo, int tecla);
    // The button of the column of `campo`, as a click.
    void pressionaBotao(const QString& campo);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    db::DatasetModel* modelo_ = nullptr;
    std::vector<ColunaBanda> colunas_;
    QSet<QString> somenteLeitura_;
};

// The two-row header of the grid: the band over the caption.
class CabecalhoBandas : public QHeaderView {
    Q_OBJECT

public:
    explicit CabecalhoBandas(TcxGradeBandas& grade);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TcxGradeBandas& grade_;
};

// The cell editor of a column with a search button: a line edit and a button "...".
class DelegadoBotaoBanda : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit DelegadoBotaoBanda(TcxGradeBandas& grade);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TcxGradeBandas& grade_;
};

} // namespace kavro::framework
