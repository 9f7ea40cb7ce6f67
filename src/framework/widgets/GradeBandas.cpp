/*
 * Shows a dataset in a table whose header has a second row of bands above the column titles, and
 * whose cells can carry a button. The grid keeps the column definitions, and the header and the
 * delegate ask it for band, field and button by column index. Button clicks and F3 reach the
 * grid's callbacks whether or not a cell is being edited. Typed text goes through the delegate,
 * which can have it validated before it is written to the model.
 */
#include "framework/widgets/GradeBandas.h"

#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace kavro::framework {

TcxGradeBandas::TcxGradeBandas(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new CabecalhoBandas(*this));
    setItemDelegate(new DelegadoBotaoBanda(*this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Can be called again to change dataset or columns. The model gets its columns in the same order
// as colunas_, so one index serves both. The read-only set is rebuilt from the definitions, which
// drops earlier setSomenteLeitura() changes.
void TcxGradeBandas::setColunas(db::Query& dataSet, std::vector<ColunaBanda> colunas)
{
    colunas_ = std::move(colunas);
    somenteLeitura_.clear();
    std::vector<db::DatasetColumn> cols;
    for (const ColunaBanda& c : colunas_) {
        cols.emplace_back(c.campo, c.titulo, c.largura);
        if (c.somenteLeitura)
            somenteLeitura_.insert(c.campo.toUpper());
    }
    if (!modelo_) {
        modelo_ = new db::DatasetModel(&dataSet, this);
        setModel(modelo_);
        // setModel() gives the view a new selection model, so it has to come before this line.
        modelo_->setSelectionModel(selectionModel());
        modelo_->connectHeader(horizontalHeader());
    } else {
        modelo_->setDataSet(&dataSet);
    }
    modelo_->setColumns(std::move(cols));
    horizontalHeader()->updateGeometry();
}

// Ignores case and returns the first match, or -1 when the field has no column; the lookups by
// index turn that -1 into an empty string.
int TcxGradeBandas::colunaDoCampo(const QString& campo) const
{
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (colunas_[i].campo.compare(campo, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TcxGradeBandas::campoDaColuna(int coluna) const
{
    return coluna >= 0 && coluna < int(colunas_.size()) ? colunas_[size_t(coluna)].campo : QString();
}

QString TcxGradeBandas::bandaDaColuna(int coluna) const
{
    return coluna >= 0 && coluna < int(colunas_.size()) ? colunas_[size_t(coluna)].banda : QString();
}

QString TcxGradeBandas::campoFocado() const { return currentIndex().isValid() ? campoDaColuna(currentIndex().column()) : QString(); }

void TcxGradeBandas::focaCampo(const QString& campo)
{
    const int c = colunaDoCampo(campo);
    // Keeps the current row. With no current cell the row is -1, and qMax makes it 0.
    if (c >= 0 && model())
        setCurrentIndex(model()->index(qMax(0, currentIndex().row()), c));
}

void TcxGradeBandas::setSomenteLeitura(const QString& campo, bool somenteLeitura)
{
    // Names are stored in upper case, as in setColunas(), so that the lookup does not depend on
    // how the caller writes them.
    if (somenteLeitura)
        somenteLeitura_.insert(campo.toUpper());
    else
        somenteLeitura_.remove(campo.toUpper());
}

bool TcxGradeBandas::somenteLeitura(const QString& campo) const { return somenteLeitura_.contains(campo.toUpper()); }

void TcxGradeBandas::setColunaVisivel(const QString& campo, bool visivel)
{
    const int c = colunaDoCampo(campo);
    if (c >= 0)
        setColumnHidden(c, !visivel);
}

// Refusing here stops the view from opening an editor on a read-only field, whatever the trigger.
// Values set on the model directly are not affected.
bool TcxGradeBandas::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && somenteLeitura(campoDaColuna(index.column())))
        return false;
    return QTableView::edit(index, trigger, event);
}

void TcxGradeBandas::pressionaBotao(const QString& campo)
{
    const int c = colunaDoCampo(campo);
    if (c < 0 || !colunas_[size_t(c)].botao || !onBotao)
        return;
    // Passes the name as written in the column definition, not in the caller's casing.
    onBotao(colunas_[size_t(c)].campo);
}

// Returns true when the key was used. A callback in onTecla decides alone and replaces the
// default, in which F3 presses the button of a column that has one.
bool TcxGradeBandas::teclaPressionada(const QString& campo, int tecla)
{
    if (onTecla)
        return onTecla(campo, tecla);
    if (tecla == Qt::Key_F3) {
        const int c = colunaDoCampo(campo);
        if (c >= 0 && colunas_[size_t(c)].botao) {
            pressionaBotao(campo);
            return true;
        }
    }
    return false;
}

void TcxGradeBandas::keyPressEvent(QKeyEvent* event)
{
    // Serves F3 while no editor is open; during an edit the delegate's filter catches it. If it is
    // not used, the key goes on to the table.
    if (event->key() == Qt::Key_F3 && teclaPressionada(campoFocado(), event->key())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

CabecalhoBandas::CabecalhoBandas(TcxGradeBandas& grade) : QHeaderView(Qt::Horizontal, &grade), grade_(grade)
{
    setSectionsClickable(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QSize CabecalhoBandas::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Two rows, each the font height plus 6: a font 16 high gives 2 * 22 = 44.
    s.setHeight(2 * (fontMetrics().height() + 6));
    return s;
}

// The base class paints the title in the lower half and the band goes in the upper one; a height
// of 45 splits into 22 above and 23 below. Neighbours are walked in visual order, so moved columns
// are grouped as they appear, and hidden ones are skipped without ending the band.
void CabecalhoBandas::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QString banda = grade_.bandaDaColuna(logicalIndex);
    const QRect baixo(rect.left(), rect.top() + rect.height() / 2, rect.width(), rect.height() - rect.height() / 2);
    QHeaderView::paintSection(painter, baixo, logicalIndex);
    const QRect alto(rect.left(), rect.top(), rect.width(), rect.height() / 2);
    // The band spans its neighbouring sections of the same band: each section paints its part.
    int inicio = sectionViewportPosition(logicalIndex), fim = inicio + sectionSize(logicalIndex);
    for (int v = visualIndex(logicalIndex) - 1; v >= 0; --v) {
        // The class name is needed because the parameter logicalIndex hides the method of the same
        // name.
        const int l = QHeaderView::logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (grade_.bandaDaColuna(l) != banda)
            break;
        inicio = sectionViewportPosition(l);
    }
    for (int v = visualIndex(logicalIndex) + 1; v < count(); ++v) {
        const int l = QHeaderView::logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (grade_.bandaDaColuna(l) != banda)
            break;
        fim = sectionViewportPosition(l) + sectionSize(l);
    }
    painter->save();
    painter->setClipRect(alto);
    painter->fillRect(alto, palette().button());
    painter->setPen(palette().mid().color());
    painter->drawLine(alto.bottomLeft(), alto.bottomRight());
    // Only the last section of the band draws the right edge, so no line cuts through the band.
    if (sectionViewportPosition(logicalIndex) + sectionSize(logicalIndex) >= fim)
        painter->drawLine(alto.topRight(), alto.bottomRight());
    painter->setPen(palette().buttonText().color());
    // The text is centred over the whole band but clipped to this section. With three sections of
    // 80 starting at 0, each draws the same text centred at 120 and shows only its own 80 pixels.
    painter->drawText(QRect(inicio, alto.top(), fim - inicio, alto.height()), Qt::AlignCenter, banda);
    painter->restore();
}

DelegadoBotaoBanda::DelegadoBotaoBanda(TcxGradeBandas& grade) : QStyledItemDelegate(&grade), grade_(grade) {}

QWidget* DelegadoBotaoBanda::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString campo = grade_.campoDaColuna(index.column());
    const int c = grade_.colunaDoCampo(campo);
    auto* caixa = new QWidget(parent);
    caixa->setObjectName(QStringLiteral("editor_") + campo);
    auto* layout = new QHBoxLayout(caixa);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* linha = new QLineEdit(caixa);
    linha->setFrame(false);
    layout->addWidget(linha);
    // Focus given to the box goes to the line edit; eventFilter() also uses this link to recognise
    // the box as the editor.
    caixa->setFocusProxy(linha);
    linha->installEventFilter(const_cast<DelegadoBotaoBanda*>(this));
    linha->setProperty("campoBanda", campo);
    if (c >= 0 && grade_.colunas()[size_t(c)].botao) {
        auto* botao = new QToolButton(caixa);
        botao->setObjectName(QStringLiteral("botao_") + campo);
        botao->setText(QStringLiteral("..."));
        // Without this a click would take the focus from the line edit, which the delegate treats
        // as the end of the edit.
        botao->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(botao);
        QPointer<TcxGradeBandas> grade(&grade_);
        // The editor is closed with no commitData before it, and the button's action waits for the
        // next turn of the event loop, because the clicked button belongs to the editor being
        // closed. The QPointer covers a grid deleted in between.
        connect(botao, &QToolButton::clicked, caixa, [grade, caixa, campo, this] {
            emit const_cast<DelegadoBotaoBanda*>(this)->closeEditor(caixa, QAbstractItemDelegate::RevertModelCache);
            QTimer::singleShot(0, grade, [grade, campo] {
                if (grade)
                    grade->pressionaBotao(campo);
            });
        });
    }
    Q_UNUSED(option);
    return caixa;
}

void DelegadoBotaoBanda::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* linha = editor->findChild<QLineEdit*>())
        linha->setText(index.data(Qt::EditRole).toString());
}

void DelegadoBotaoBanda::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* linha = editor->findChild<QLineEdit*>();
    if (!linha)
        return;
    // Validation runs before the write, so an exception leaves the model as it was. Abort ends the
    // edit silently; other standard exceptions are reported.
    if (grade_.onValidaEdicao) {
        try {
            grade_.onValidaEdicao(grade_.campoDaColuna(index.column()), linha->text());
        } catch (const Abort&) {
            return;
        } catch (const std::exception& e) {
            reportApplicationError(e);
            return;
        }
    }
    model->setData(index, linha->text(), Qt::EditRole);
}

bool DelegadoBotaoBanda::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (tecla->key() == Qt::Key_F3) {
            // The field name is read before the editor is closed, and the key is handled after, so
            // the callback does not run with the edit still open. F3 is consumed here even if
            // nothing used it.
            const QString campo = watched->property("campoBanda").toString();
            if (auto* caixa = qobject_cast<QWidget*>(watched->parent()))
                emit closeEditor(caixa, QAbstractItemDelegate::RevertModelCache);
            grade_.teclaPressionada(campo, tecla->key());
            return true;
        }
    }
    // Enter, Tab, Escape and the focus leaving are the editor's: the box around the line edit is
    // the editor the view knows, so that what was typed is written on Enter as it is on Tab.
    if (auto* caixa = qobject_cast<QWidget*>(watched->parent()); caixa && caixa->focusProxy() == watched)
        return QStyledItemDelegate::eventFilter(caixa, event);
    return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace kavro::framework
