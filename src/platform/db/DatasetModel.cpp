#include "platform/db/DatasetModel.h"

#include <QStyle>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/core/ErrorHandler.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QTimer>

namespace kavro::db {
DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

DatasetModel::DatasetModel(Query* dataSet, QObject* parent) : QAbstractTableModel(parent) { setDataSet(dataSet); }

DatasetModel::DatasetModel(DataSource* dataSource, QObject* parent) : QAbstractTableModel(parent)
{
    setDataSource(dataSource);
}

DatasetModel::~DatasetModel() = default;

void DatasetModel::setDataSource(DataSource* source)
{
    QObject::disconnect(sourceConnection_);
    source_ = source;
    if (source_)
        sourceConnection_ = connect(source_, &DataSource::dataSetChanged, this, [this] { rebind(); });
    rebind();
}

void DatasetModel::setDataSet(Query* dataSet)
{
    if (!ownSource_)
        ownSource_ = new DataSource(this);
    ownSource_->setDataSet(dataSet);
    if (source_ != ownSource_)
        setDataSource(ownSource_);
}

Query* DatasetModel::dataSet() const { return source_ && source_->enabled() ? source_->dataSet() : nullptr; }

void DatasetModel::rebind()
{
    beginResetModel();
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    bound_ = dataSet();
    if (Query* q = bound_) {
        connections_.push_back(connect(q, &Query::aboutToReset, this, [this] {
            if (!resetting_) {
                resetting_ = true;
                beginResetModel();
            }
        }));
        connections_.push_back(connect(q, &Query::reset, this, [this] {
            refreshColumns();
            if (resetting_) {
                resetting_ = false;
                endResetModel();
            }
            syncSelection();
        }));
        // The grid's current row moves by itself when rows come and go; the dataset says where it
        // is once the change is done (scrolled), so those moves are not passed on.
        connections_.push_back(connect(q, &Query::rowAboutToBeInserted, this, [this](int row) {
            structural_ = true;
            beginInsertRows({}, row, row);
        }));
        connections_.push_back(connect(q, &Query::rowInserted, this, [this](int) {
            endInsertRows();
            structural_ = false;
        }));
        connections_.push_back(connect(q, &Query::rowAboutToBeRemoved, this, [this](int row) {
            structural_ = true;
            beginRemoveRows({}, row, row);
        }));
        connections_.push_back(connect(q, &Query::rowRemoved, this, [this](int) {
            endRemoveRows();
            structural_ = false;
        }));
        connections_.push_back(connect(q, &Query::recordChanged, this, [this](int row, Field* f) {
            if (row < 0 || row >= rowCount())
                return;
            if (f) {
                const int c = columnOfField(f->fieldName());
                // Calculated fields follow any change of the record.
                if (c >= 0 && !bound_->onCalcFields) {
                    emit dataChanged(index(row, c), index(row, c));
                    return;
                }
            }
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }));
        connections_.push_back(connect(q, &Query::stateChanged, this, [this] {
            if (Query* d = dataSet(); d && d->recNo() > 0)
                emit dataChanged(index(d->recNo() - 1, 0), index(d->recNo() - 1, columnCount() - 1));
        }));
        connections_.push_back(connect(q, &Query::scrolled, this, [this] { syncSelection(); }));
        connections_.push_back(connect(q, &QObject::destroyed, this, [this] {
            beginResetModel();
            connections_.clear();
            autoColumns_.clear();
            endResetModel();
        }));
    }
    refreshColumns();
    endResetModel();
    syncSelection();
}

void DatasetModel::refreshColumns()
{
    autoColumns_.clear();
    if (explicitColumns_)
        return;
    Query* q = dataSet();
    if (!q)
        return;
    for (int i = 0; i < q->fieldCount(); ++i)
        if (q->field(i).visible)
            autoColumns_.push_back(q->field(i).fieldName());
}

void DatasetModel::setColumns(std::vector<DatasetColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    explicitColumns_ = !columns_.empty();
    refreshColumns();
    endResetModel();
}

const DatasetColumn* DatasetModel::columnAt(int column) const
{
    if (explicitColumns_)
        return column >= 0 && column < int(columns_.size()) ? &columns_[size_t(column)] : nullptr;
    return nullptr;
}

Field* DatasetModel::fieldAt(int column) const
{
    Query* q = dataSet();
    if (!q || column < 0)
        return nullptr;
    if (explicitColumns_)
        return column < int(columns_.size()) ? q->findField(columns_[size_t(column)].fieldName) : nullptr;
    return column < int(autoColumns_.size()) ? q->findField(autoColumns_[size_t(column)]) : nullptr;
}

int DatasetModel::columnOfField(const QString& fieldName) const
{
    const int n = columnCount();
    for (int c = 0; c < n; ++c) {
        const QString& name = explicitColumns_ ? columns_[size_t(c)].fieldName : autoColumns_[size_t(c)];
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int DatasetModel::columnWidth(int column) const
{
    if (const DatasetColumn* c = columnAt(column); c && c->width > 0)
        return c->width;
    if (const Field* f = fieldAt(column); f && f->displayWidth > 0)
        return f->displayWidth * QFontMetrics(QGuiApplication::font()).averageCharWidth() + 8;
    return 0;
}

void DatasetModel::connectHeader(QHeaderView* header)
{
    if (!header)
        return;
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        const Field* f = fieldAt(section);
        emit titleClicked(section, f ? f->fieldName() : QString());
    });
    // each title measured once in the header's font (a list is opened again and again with the same
    // titles: measuring them at every opening was a seventh of a one-row search)
    struct TitleWidths {
        QFont font;
        QHash<QString, int> widths;
    };
    auto applyWidths = [this, h = QPointer<QHeaderView>(header), measured = std::make_shared<TitleWidths>()] {
        if (!h)
            return;
        if (measured->font != h->font()) {
            measured->font = h->font();
            measured->widths.clear();
        }
        // a column is never narrower than its title, each line of it
        const int margens = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 4;
        for (int c = 0; c < columnCount(); ++c) {
            const QString title = headerData(c, Qt::Horizontal).toString();
            auto known = measured->widths.constFind(title);
            if (known == measured->widths.constEnd()) {
                int largest = 0;
                for (const QString& linha : title.split(QLatin1Char('\n')))
                    largest = std::max(largest, h->fontMetrics().horizontalAdvance(linha));
                known = measured->widths.insert(title, largest);
            }
            const int titulo = *known + margens;
            const int w = columnWidth(c);
            if (w > 0 || titulo > h->sectionSize(c))
                h->resizeSection(c, std::max(w > 0 ? w : h->sectionSize(c), titulo));
        }
    };
    connect(this, &QAbstractItemModel::modelReset, header, applyWidths);
    applyWidths();
}

void DatasetModel::setReadOnly(bool on)
{
    if (readOnly_ == on)
        return;
    readOnly_ = on;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    Query* q = dataSet();
    return q ? q->recordCount() : 0;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return explicitColumns_ ? int(columns_.size()) : int(autoColumns_.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    Query* q = dataSet();
    Field* f = fieldAt(index.column());
    if (!q || !f || index.row() >= q->recordCount())
        return {};
    const DatasetColumn* col = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (col && col->checkBox)
            return {};
        // A field without its own text handler formats the row's value directly (a grid asks this of
        // every cell, most of them empty).
        if (!f->onGetText)
            return f->formatValue(q->valueAt(index.row(), f->index()), role == Qt::DisplayRole);
        // one reference captured: the call needs no memory of its own (a grid asks this of every cell)
        struct {
            const Field* field;
            bool display;
            QString text;
        } cell{f, role == Qt::DisplayRole, {}};
        q->readRow(index.row(), [&cell] { cell.text = cell.display ? cell.field->displayText() : cell.field->text(); });
        return cell.text;
    }
    case Qt::CheckStateRole: {
        if (!col || !col->checkBox)
            return {};
        const QVariant v = q->valueAt(index.row(), f->index());
        const bool on = !v.isNull() && convert::toString(v) == convert::toString(col->checkedValue);
        return on ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole: return int(f->effectiveAlignment());
    default: return {};
    }
}

std::vector<qsizetype> DatasetModel::displayTextLengths(int column, int rows) const
{
    std::vector<qsizetype> lengths;
    Query* q = dataSet();
    Field* f = fieldAt(column);
    rows = q ? std::min(rows, q->recordCount()) : 0;
    if (!f || rows <= 0)
        return lengths;
    lengths.reserve(size_t(rows));
    const DatasetColumn* col = columnAt(column);
    if (col && col->checkBox) {
        lengths.assign(size_t(rows), 0);
        return lengths;
    }
    if (f->onGetText) {
        for (int r = 0; r < rows; ++r)
            lengths.push_back(data(index(r, column), Qt::DisplayRole).toString().size());
        return lengths;
    }
    // the values' texts measured so far, by the value's bits and type (a few kinds of value only)
    QHash<QPair<int, quint64>, qsizetype> measured;
    for (int r = 0; r < rows; ++r) {
        const QVariant v = q->valueAt(r, f->index());
        if (v.isNull()) {
            lengths.push_back(0);
            continue;
        }
        const int type = v.typeId();
        if (type == QMetaType::QString && (f->dataType() == FieldType::String || f->dataType() == FieldType::Unknown)) {
            lengths.push_back(static_cast<const QString*>(v.constData())->size());   // the text as it stands
            continue;
        }
        quint64 bits = 0;
        switch (type) {
        case QMetaType::Double: {
            const double d = v.toDouble();
            std::memcpy(&bits, &d, sizeof d);
            break;
        }
        case QMetaType::LongLong: bits = quint64(v.toLongLong()); break;
        case QMetaType::Int: bits = quint64(qint64(v.toInt())); break;
        case QMetaType::QDate: bits = quint64(v.toDate().toJulianDay()); break;
        default:
            lengths.push_back(f->formatValue(v, true).size());
            continue;
        }
        const QPair<int, quint64> key{type, bits};
        auto it = measured.constFind(key);
        if (it == measured.cend())
            it = measured.insert(key, f->formatValue(v, true).size());
        lengths.push_back(*it);
    }
    return lengths;
}

bool DatasetModel::editable(int column) const
{
    if (readOnly_)
        return false;
    const DatasetColumn* col = columnAt(column);
    if (col && col->readOnly)
        return false;
    const Field* f = fieldAt(column);
    Query* q = dataSet();
    return f && q && !f->readOnly && !f->isCalculated() && q->canModify();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable(index.column())) {
        const DatasetColumn* col = columnAt(index.column());
        fl |= col && col->checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return fl;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        if (const DatasetColumn* c = columnAt(section); c && !c->title.isEmpty())
            return c->title;
        if (const Field* f = fieldAt(section))
            return f->caption();
        return {};
    }
    if (role == Qt::SizeHintRole) {
        if (const int w = columnWidth(section); w > 0)
            return QSize(w, QFontMetrics(QGuiApplication::font()).height() + 6);
    }
    return {};
}

bool DatasetModel::guarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (const std::exception& e) {
        reportApplicationError(e);
        return false;
    }
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Query* q = dataSet();
    Field* f = fieldAt(index.column());
    if (!q || !f || !editable(index.column()) || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    const DatasetColumn* col = columnAt(index.column());
    const QPointer<Query> guard(q);
    const bool ok = guarded([&] {
        if (index.row() != q->recNo() - 1)
            q->moveTo(index.row());
        if (!q->editing() && !(source_ && source_->edit()))
            throw Abort();
        if (role == Qt::CheckStateRole && col && col->checkBox)
            f->setValue(value.toInt() == Qt::Checked ? col->checkedValue : col->uncheckedValue);
        else if (value.typeId() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
    });
    if (!ok && guard)
        QTimer::singleShot(0, this, [this] { syncSelection(); });
    return ok;
}

void DatasetModel::setSelectionModel(QItemSelectionModel* selection)
{
    QObject::disconnect(selectionConnection_);
    selection_ = selection;
    if (selection_)
        selectionConnection_ = connect(selection_, &QItemSelectionModel::currentRowChanged, this,
                                       [this](const QModelIndex& current) {
                                           if (!syncing_ && !structural_ && !resetting_ && current.isValid())
                                               moveDataSetTo(current.row());
                                       });
    syncSelection();
}

void DatasetModel::moveDataSetTo(int row)
{
    Query* q = dataSet();
    if (!q || !q->active() || row == q->recNo() - 1)
        return;
    guarded([&] { q->moveTo(row); });
    if (q->recNo() - 1 != row)
        QTimer::singleShot(0, this, [this] { syncSelection(); });   // the dataset refused: back to its row
}

void DatasetModel::syncSelection()
{
    if (!selection_ || syncing_ || resetting_)
        return;
    Query* q = dataSet();
    const int row = q ? q->recNo() - 1 : -1;
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex cur = selection_->currentIndex();
    if (cur.isValid() && cur.row() == row)
        return;
    const int column = cur.isValid() ? cur.column() : 0;
    syncing_ = true;
    selection_->setCurrentIndex(index(row, std::min(column, std::max(columnCount() - 1, 0))), currentSelectionFlags);
    syncing_ = false;
}

} // namespace kavro::db
