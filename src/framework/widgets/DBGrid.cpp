#include "framework/widgets/DBGrid.h"

#include "platform/db/DatasetModel.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QMetaObject>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <vector>

namespace kavro::framework {

namespace {

// Rows a column's width is fitted on (Qt's default precision) and of them the longest texts measured.
constexpr int kLinhasAjusteColuna = 1000;
constexpr size_t kTextosMedidosColuna = 8;

// The column header, which remembers the size a title asks for: a list reopened with the same
// columns (some hundreds of them) measures their titles once, not at each opening and each fit. The
// size depends on the title's text, the header's font and style and whether the sort arrow is shown.
class CabecalhoDBGrid : public QHeaderView {
public:
    explicit CabecalhoDBGrid(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QAbstractItemModel* m = model();
        // a title with a size, a font or an icon of its own is measured each time
        if (!m || m->headerData(logicalIndex, orientation(), Qt::SizeHintRole).isValid()
            || m->headerData(logicalIndex, orientation(), Qt::FontRole).isValid()
            || m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        // the sort arrow's room is kept in every title while the arrow is shown
        const QString chave = (isSortIndicatorShown() ? QStringLiteral("1") : QStringLiteral("0")) + m->headerData(logicalIndex, orientation()).toString();
        if (const auto it = medidas_.constFind(chave); it != medidas_.constEnd())
            return *it;
        const QSize medida = QHeaderView::sectionSizeFromContents(logicalIndex);
        medidas_.insert(chave, medida);
        return medida;
    }
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            medidas_.clear();
        QHeaderView::changeEvent(e);
    }

private:
    mutable QHash<QString, QSize> medidas_;
};

} // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), editableTriggers_(editTriggers())
{
    auto* cabecalho = new CabecalhoDBGrid(this);
    // the view's own header's settings
    cabecalho->setSectionsClickable(horizontalHeader()->sectionsClickable());
    // the current column's title is not painted bold: a bold title outgrows the width measured for it
    cabecalho->setHighlightSections(false);
    setHorizontalHeader(cabecalho);
    // Tab leaves the grid for the next field; the arrows and Enter move between the cells
    setTabKeyNavigation(false);
}

int TDBGrid::sizeHintForColumn(int column) const
{
    const QAbstractItemModel* m = model();
    if (!m || column < 0 || column >= m->columnCount(rootIndex()) || isColumnHidden(column))
        return -1;
    const int linhas = std::min(m->rowCount(rootIndex()), kLinhasAjusteColuna);
    // a dataset's grid: the lengths of its texts, each value formatted once
    const auto* dados = rootIndex().isValid() ? nullptr : qobject_cast<const db::DatasetModel*>(m);
    const std::vector<qsizetype> comprimentos = dados ? dados->displayTextLengths(column, linhas) : std::vector<qsizetype>{};
    std::vector<std::pair<qsizetype, int>> maiores; // (length, row), the longest first
    maiores.reserve(kTextosMedidosColuna + 1);
    for (int r = 0; r < linhas; ++r) {
        if (isRowHidden(r))
            continue;
        const qsizetype n = size_t(r) < comprimentos.size()
                                ? comprimentos[size_t(r)]
                                : m->index(r, column, rootIndex()).data(Qt::DisplayRole).toString().size();
        if (maiores.size() == kTextosMedidosColuna && n <= maiores.back().first)
            continue;
        const auto pos = std::find_if(maiores.begin(), maiores.end(), [n](const auto& e) { return e.first < n; });
        maiores.insert(pos, {n, r});
        if (maiores.size() > kTextosMedidosColuna)
            maiores.pop_back();
    }
    if (maiores.empty())
        return -1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int largura = 0;
    for (const auto& [n, r] : maiores) {
        const QModelIndex index = m->index(r, column, rootIndex());
        largura = std::max(largura, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return largura + (showGrid() ? 1 : 0);
}

void TDBGrid::setModel(QAbstractItemModel* novo)
{
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QTableView::setModel(novo);
    if (novo)
        acompanhaConteudoDasColunas(*this);
}

void TDBGrid::ajustaColunasAoConteudo() { framework::ajustaColunasAoConteudo(*this); }

void TDBGrid::setLarguraDasColunas(bool pede)
{
    larguraDasColunas_ = pede;
    updateGeometry();
}

QSize TDBGrid::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    if (!larguraDasColunas_)
        return hint;
    // the columns, the row titles, the frame and the room of the scroll bar beside the rows
    const int linhas = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
    const int barra = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    hint.setWidth(std::max(hint.width(), horizontalHeader()->length() + linhas + barra + 2 * frameWidth()));
    return hint;
}

void ajustaColunasAoConteudo(QTableView& grade)
{
    const QAbstractItemModel* m = grade.model();
    if (!m || m->rowCount(grade.rootIndex()) == 0)
        return;
    QHeaderView* titulos = grade.horizontalHeader();
    QAbstractItemView& vista = grade;   // the measure of a column's texts is public there
    for (int c = 0; c < m->columnCount(grade.rootIndex()); ++c) {
        if (grade.isColumnHidden(c) || titulos->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        if (const int conteudo = vista.sizeHintForColumn(c); conteudo > titulos->sectionSize(c))
            titulos->resizeSection(c, conteudo);
    }
}

void acompanhaConteudoDasColunas(QTableView& grade)
{
    QAbstractItemModel* m = grade.model();
    if (!m)
        return;
    const auto ajusta = [g = QPointer<QTableView>(&grade)] {
        if (g)
            ajustaColunasAoConteudo(*g);
    };
    QObject::connect(m, &QAbstractItemModel::modelReset, &grade, ajusta, Qt::QueuedConnection);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, &grade, ajusta, Qt::QueuedConnection);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, &grade, ajusta, Qt::QueuedConnection);
    QMetaObject::invokeMethod(&grade, ajusta, Qt::QueuedConnection);
}

void TDBGrid::setReadOnly(bool readOnly)
{
    if (readOnly == readOnly_)
        return;
    if (readOnly) {
        editableTriggers_ = editTriggers();
        setEditTriggers(NoEditTriggers);
    } else {
        setEditTriggers(editableTriggers_);
    }
    readOnly_ = readOnly;
}

int TDBGrid::SelectedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

void TDBGrid::setSelectedIndex(int column)
{
    if (!model())
        return;
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const QModelIndex target = model()->index(row, column, current.parent());
    if (target.isValid())
        setCurrentIndex(target);
}

} // namespace kavro::framework
