/*
 * Feeds two kinds of grid from dataset rows: one model colours rows by a flag field, the other
 * folds a flat model into a two-level tree. The tree holds only dataset row numbers per group and
 * takes the cell values from the source model. When the source reports a change, the tree is
 * rebuilt inside a model reset, after which the grid restores its spans, expansion and current
 * node. Grid and dataset move each other, and a flag keeps the grid's own synchronising from
 * moving the dataset again. setDados has to run before gruposExpandidos, which reads the model it
 * creates.
 */
#include "banking/register/GradesCadastro.h"

#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

#include <QColor>
#include <algorithm>
#include <QHeaderView>

namespace kavro::banking::cadastro {

ModeloDestaque::ModeloDestaque(db::DataSource* source, QString campoDestaque, QObject* parent)
    : db::DatasetModel(source, parent), campoDestaque_(std::move(campoDestaque))
{
}

bool ModeloDestaque::destacada(int row) const
{
    db::Query* q = dataSet();
    if (!q || !q->active() || row < 0 || row >= q->recordCount())
        return false;
    // Without the flag field no row is highlighted; the value is compared as text, with exactly
    // "1".
    const db::Field* f = q->findField(campoDestaque_);
    return f && db::convert::toString(q->valueAt(row, f->index())) == QLatin1String("1");
}

QVariant ModeloDestaque::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ForegroundRole && index.isValid())
        return QColor(destacada(index.row()) ? Qt::blue : Qt::black);
    return db::DatasetModel::data(index, role);
}

namespace {

// The internal id of a group node. A record node carries its group's position plus one, so records
// of group 0 carry 1 and never look like a group.
constexpr quintptr kNoGrupo = 0;

} // namespace

ModeloAgrupado::ModeloAgrupado(db::DatasetModel* fonte, QString campoGrupo, QString tituloGrupo, QObject* parent)
    : QAbstractItemModel(parent), fonte_(fonte), campoGrupo_(std::move(campoGrupo)), tituloGrupo_(std::move(tituloGrupo))
{
    // Even a plain dataChanged rebuilds everything, since an edited value can move a record to
    // another group and shift the rows of both.
    const auto refaz = [this] {
        beginResetModel();
        reconstroi();
        endResetModel();
    };
    connect(fonte_, &QAbstractItemModel::modelReset, this, refaz);
    connect(fonte_, &QAbstractItemModel::rowsInserted, this, refaz);
    connect(fonte_, &QAbstractItemModel::rowsRemoved, this, refaz);
    connect(fonte_, &QAbstractItemModel::layoutChanged, this, refaz);
    connect(fonte_, &QAbstractItemModel::columnsInserted, this, refaz);
    connect(fonte_, &QAbstractItemModel::columnsRemoved, this, refaz);
    connect(fonte_, &QAbstractItemModel::dataChanged, this, refaz);
    reconstroi();
}

void ModeloAgrupado::reconstroi()
{
    // Cleared before the checks, so a closed dataset or an unknown group field leaves an empty
    // tree instead of old row numbers.
    grupos_.clear();
    db::Query* q = fonte_->dataSet();
    const db::Field* campo = q && q->active() ? q->findField(campoGrupo_) : nullptr;
    if (!campo)
        return;
    for (int linha = 0; linha < q->recordCount(); ++linha) {
        QString texto;
        q->readRow(linha, [&] { texto = campo->displayText(); });
        // Searches all groups, not just the last one, so equal values need not be adjacent: texts
        // A, B, A give A with rows 0 and 2, and B with row 1.
        auto it = std::find_if(grupos_.begin(), grupos_.end(), [&](const Grupo& g) { return g.texto == texto; });
        if (it == grupos_.end()) {
            grupos_.push_back({texto, {}});
            // push_back may reallocate the vector, so the iterator is taken again.
            it = grupos_.end() - 1;
        }
        it->linhas.push_back(linha);
    }
}

QStringList ModeloAgrupado::grupos() const
{
    QStringList out;
    for (const Grupo& g : grupos_)
        out << g.texto;
    return out;
}

int ModeloAgrupado::linhaDoRegistro(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == kNoGrupo)
        return -1;
    // Undoes the plus one of the id: id 2 with row 1 is the second record of the group at position
    // 1.
    const Grupo& g = grupos_.at(size_t(index.internalId() - 1));
    return g.linhas.at(size_t(index.row()));
}

QModelIndex ModeloAgrupado::indiceDoRegistro(int linha) const
{
    // The reverse of linhaDoRegistro, by searching the groups; the node returned is in column 0.
    for (size_t gi = 0; gi < grupos_.size(); ++gi) {
        const auto& linhas = grupos_[gi].linhas;
        if (auto it = std::find(linhas.begin(), linhas.end(), linha); it != linhas.end())
            return createIndex(int(it - linhas.begin()), 0, quintptr(gi + 1));
    }
    return {};
}

QModelIndex ModeloAgrupado::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row < int(grupos_.size()) ? createIndex(row, column, kNoGrupo) : QModelIndex();
    // Records have no children, so the tree stops at two levels.
    if (parent.internalId() != kNoGrupo || parent.row() >= int(grupos_.size()))
        return {};
    if (row >= int(grupos_[size_t(parent.row())].linhas.size()))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex ModeloAgrupado::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == kNoGrupo)
        return {};
    // The parent's row comes straight from the id, and its column is 0, the only one rowCount
    // gives children to.
    return createIndex(int(child.internalId() - 1), 0, kNoGrupo);
}

int ModeloAgrupado::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(grupos_.size());
    if (parent.internalId() != kNoGrupo || parent.column() != 0)
        return 0;
    return int(grupos_.at(size_t(parent.row())).linhas.size());
}

int ModeloAgrupado::columnCount(const QModelIndex&) const { return fonte_->columnCount(); }

QVariant ModeloAgrupado::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // A group has text in column 0 only, the title and the value joined by ": "; the other roles
    // and columns stay empty.
    if (index.internalId() == kNoGrupo) {
        if (index.column() == 0 && role == Qt::DisplayRole)
            return tituloGrupo_ + QStringLiteral(": ") + grupos_.at(size_t(index.row())).texto;
        return {};
    }
    // The column passes unchanged, while the row inside the group is first turned into the dataset
    // row.
    return fonte_->data(fonte_->index(linhaDoRegistro(index), index.column()), role);
}

QVariant ModeloAgrupado::headerData(int section, Qt::Orientation orientation, int role) const
{
    return fonte_->headerData(section, orientation, role);
}

Qt::ItemFlags ModeloAgrupado::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Editable is left out whatever the source allows, which keeps the tree read-only.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

TGradeAgrupada::TGradeAgrupada(QWidget* parent) : QTreeView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
}

void TGradeAgrupada::setDados(db::DataSource* source, const QString& campoGrupo, const QString& tituloGrupo,
                              std::vector<db::DatasetColumn> colunas)
{
    fonte_ = new db::DatasetModel(source, this);
    fonte_->setColumns(std::move(colunas));
    fonte_->setReadOnly(true);
    modelo_ = new ModeloAgrupado(fonte_, campoGrupo, tituloGrupo, this);
    setModel(modelo_);
    for (int c = 0; c < fonte_->columnCount(); ++c)
        if (const int w = fonte_->columnWidth(c); w > 0)
            header()->resizeSection(c, w);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& atual) {
        if (sincronizando_ || !dataset_)
            return;
        const int linha = modelo_->linhaDoRegistro(atual);
        // A group node gives -1 and leaves the dataset where it is. recNo counts from 1 and rows
        // from 0, so row 4 is already current when recNo is 5.
        if (linha < 0 || linha == dataset_->recNo() - 1)
            return;
        ui::guard([&] { dataset_->moveTo(linha); });
    });
    // Also connected after setModel, so the view has handled the reset first; that handling drops
    // spans, expansion and the current node, which are put back here.
    connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
        // a group's text runs over the columns of its records
        for (int g = 0; g < modelo_->rowCount(); ++g)
            setFirstColumnSpanned(g, QModelIndex(), true);
        expandAll();
        segueDataset();
    });
    dataset_ = source ? source->dataSet() : nullptr;
    if (dataset_)
        connect(dataset_, &db::Query::scrolled, this, [this] { segueDataset(); });
}

void TGradeAgrupada::segueDataset()
{
    if (!dataset_ || !dataset_->active() || dataset_->isEmpty())
        return;
    const QModelIndex alvo = modelo_->indiceDoRegistro(dataset_->recNo() - 1);
    if (!alvo.isValid() || alvo == currentIndex())
        return;
    // setCurrentIndex emits currentChanged, and without the flag the handler in setDados would
    // answer by acting on the dataset.
    sincronizando_ = true;
    setCurrentIndex(alvo);
    sincronizando_ = false;
}

bool TGradeAgrupada::gruposExpandidos() const
{
    // An empty tree counts as expanded.
    for (int g = 0; g < modelo_->rowCount(); ++g)
        if (!isExpanded(modelo_->index(g, 0)))
            return false;
    return true;
}

} // namespace kavro::banking::cadastro
