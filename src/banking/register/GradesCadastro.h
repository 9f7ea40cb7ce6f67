#pragma once
// The grids of the bank register beyond the plain dataset grid: the types grid that draws the bank's
// default type in blue, and a grid whose rows are grouped by the value of one field, each group a
// node holding its records (the field lines of a type, grouped by their kind).
#include "platform/db/DatasetModel.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QTreeView>
#include <vector>

namespace kavro::banking::cadastro {

// A dataset model whose rows are drawn in blue when the row's flag field holds 1, in black
// otherwise (a selected row takes the grid's highlighted text, white).
class ModeloDestaque : public db::DatasetModel {
    Q_OBJECT

public:
    ModeloDestaque(db::DataSource* source, QString campoDestaque, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool destacada(int row) const;

private:
    QString campoDestaque_;
};

// A tree over a flat dataset model: a node per value of the group field, in the order the values
// first appear, with the records of that value below it. Follows the source's changes.
class ModeloAgrupado : public QAbstractItemModel {
    Q_OBJECT

public:
    ModeloAgrupado(db::DatasetModel* fonte, QString campoGrupo, QString tituloGrupo, QObject* parent = nullptr);

    db::DatasetModel* fonte() const { return fonte_; }
    // The group texts in order.
    QStringList grupos() const;
    // The dataset row of a record node; -1 for a group node.
    int linhaDoRegistro(const QModelIndex& index) const;
    // The record node of a dataset row; invalid when the row is not shown.
    QModelIndex indiceDoRegistro(int linha) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Grupo {
        QString texto;
        std::vector<int> linhas;
    };
    void reconstroi();

    db::DatasetModel* fonte_;
    QString campoGrupo_;
    QString tituloGrupo_;
    std::vector<Grupo> grupos_;
};

// A read-only grid of grouped records: moving in the grid moves the dataset, and the dataset's
// current record is the grid's current node.
class TGradeAgrupada : public QTreeView {
    Q_OBJECT

public:
    explicit TGradeAgrupada(QWidget* parent = nullptr);

    void setDados(db::DataSource* source, const QString& campoGrupo, const QString& tituloGrupo,
                  std::vector<db::DatasetColumn> colunas);
    ModeloAgrupado* modelo() const { return modelo_; }
    // Whether every group node is expanded.
    bool gruposExpandidos() const;

private:
    void segueDataset();

    db::DatasetModel* fonte_ = nullptr;
    ModeloAgrupado* modelo_ = nullptr;
    QPointer<db::Query> dataset_;
    bool sincronizando_ = false;
};

} // namespace kavro::banking::cadastro
