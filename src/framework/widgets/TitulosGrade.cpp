#include "framework/widgets/TitulosGrade.h"

#include "framework/widgets/ContentScrollArea.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QEvent>
#include <QGuiApplication>
#include <QFrame>
#include <QLayout>
#include <QMetaObject>
#include <QTabWidget>
#include <QScreen>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <limits>
#include <vector>

namespace kavro::framework {

namespace {

// The width a column's title asks for, each of its lines; the title of the current cell's column may
// be painted bold, so it is measured so.
int larguraDoTitulo(const QTableView* grade, int coluna)
{
    const QHeaderView* cabecalho = grade->horizontalHeader();
    const int margens = 2 * cabecalho->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho) + 4;
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    const QFontMetrics medida(negrito);
    int titulo = 0;
    for (const QString& linha : grade->model()->headerData(coluna, Qt::Horizontal).toString().split(QLatin1Char('\n')))
        titulo = std::max(titulo, medida.horizontalAdvance(linha) + margens);
    return titulo;
}

void alargaColunas(QTableView* grade)
{
    const QAbstractItemModel* m = grade->model();
    QHeaderView* cabecalho = grade->horizontalHeader();
    if (!m || !cabecalho)
        return;
    for (int c = 0; c < cabecalho->count(); ++c)
        if (const int titulo = larguraDoTitulo(grade, c); titulo > cabecalho->sectionSize(c))
            cabecalho->resizeSection(c, titulo);
}

} // namespace

void colunasNosTitulos(QTableView* grade)
{
    if (!grade || !grade->model())
        return;
    QHeaderView* titulos = grade->horizontalHeader();
    for (int c = 0; c < titulos->count(); ++c)
        titulos->resizeSection(c, 0);
    mantemTitulosInteiros(grade);
    // the grid follows its columns whenever one widens (a whole title, a longer text)
    const auto acompanha = [grade, titulos] {
        const int vertical = grade->verticalHeader()->isHidden() ? 0 : grade->verticalHeader()->sizeHint().width();
        grade->setMinimumWidth(titulos->length() + vertical + 2 * grade->frameWidth() + 2);
    };
    acompanha();
    QObject::connect(titulos, &QHeaderView::sectionResized, grade, acompanha);
}

namespace {

// The width each column asks for on one line (its title and its rows' texts), and the least it may
// take with its texts on two lines (never below its title).
struct LarguraColuna {
    int umaLinha = 0;
    int duasLinhas = 0;
};

// The least width that shows `texto` on two lines broken between its words (its longest word alone
// when it has no blank).
int larguraEmDuasLinhas(const QFontMetrics& medida, const QString& texto)
{
    int menor = medida.horizontalAdvance(texto);
    for (qsizetype i = texto.indexOf(QLatin1Char(' ')); i >= 0; i = texto.indexOf(QLatin1Char(' '), i + 1))
        menor = std::min(menor, std::max(medida.horizontalAdvance(texto.left(i)), medida.horizontalAdvance(texto.mid(i + 1))));
    return menor;
}

std::vector<LarguraColuna> largurasDasColunas(QTableView* g)
{
    QHeaderView* titulos = g->horizontalHeader();
    QAbstractItemView& vista = *g;   // the measure of a column's texts is public there
    const QAbstractItemModel* m = g->model();
    // a wrapping view measures its texts within the columns' present widths
    g->setWordWrap(false);
    const int linhas = std::min(m->rowCount(), 1000);
    std::vector<LarguraColuna> larguras(size_t(titulos->count()));
    for (int c = 0; c < titulos->count(); ++c) {
        if (g->isColumnHidden(c) || titulos->sectionResizeMode(c) != QHeaderView::Interactive) {
            larguras[size_t(c)] = {titulos->sectionSize(c), titulos->sectionSize(c)};
            continue;
        }
        const int conteudo = std::max(vista.sizeHintForColumn(c), 0);
        const int titulo = larguraDoTitulo(g, c);
        // what the delegate adds to a text's own width
        int maior = 0, duasLinhas = 0;
        for (int r = 0; r < linhas; ++r) {
            const QString texto = m->index(r, c).data(Qt::DisplayRole).toString();
            if (texto.isEmpty())
                continue;
            maior = std::max(maior, g->fontMetrics().horizontalAdvance(texto));
            duasLinhas = std::max(duasLinhas, larguraEmDuasLinhas(g->fontMetrics(), texto));
        }
        // the header keeps no section narrower than its least size
        const int umaLinha = std::max({conteudo, titulo, titulos->minimumSectionSize()});
        const int folga = std::max(conteudo - maior, 8);
        larguras[size_t(c)] = {umaLinha, maior == 0 ? umaLinha
                                                    : std::min(umaLinha, std::max({titulo, duasLinhas + folga, titulos->minimumSectionSize()}))};
    }
    return larguras;
}

// What the grid takes beside its columns: its row numbers and its frame (a vertical scroll bar, when
// its rows ask for one, is taken from the columns that can wrap).
int margensDaGrade(const QTableView* g)
{
    const int vertical = g->verticalHeader()->isHidden() ? 0 : g->verticalHeader()->sizeHint().width();
    return vertical + 2 * g->frameWidth() + (g->showGrid() ? 1 : 0);
}

// The columns within `largura`: each on one line when they fit, else the widest texts on two lines,
// taller rows showing them whole.
void distribuiColunas(QTableView* g, const std::vector<LarguraColuna>& larguras, int largura)
{
    QHeaderView* titulos = g->horizontalHeader();
    std::vector<int> w;
    int total = 0;
    for (int c = 0; c < titulos->count(); ++c) {
        w.push_back(larguras[size_t(c)].umaLinha);
        if (!g->isColumnHidden(c))
            total += w.back();
    }
    bool quebra = false;
    while (total > largura) {
        // the column with the most room to give gives a step
        int escolhida = -1;
        for (int c = 0; c < titulos->count(); ++c)
            if (!g->isColumnHidden(c) && w[size_t(c)] > larguras[size_t(c)].duasLinhas
                && (escolhida < 0 || w[size_t(c)] > w[size_t(escolhida)]))
                escolhida = c;
        if (escolhida < 0)
            break;
        const int passo = std::min({8, w[size_t(escolhida)] - larguras[size_t(escolhida)].duasLinhas, total - largura});
        w[size_t(escolhida)] -= passo;
        total -= passo;
        quebra = true;
    }
    for (int c = 0; c < titulos->count(); ++c)
        if (!g->isColumnHidden(c) && titulos->sectionResizeMode(c) == QHeaderView::Interactive)
            titulos->resizeSection(c, w[size_t(c)]);
    g->setWordWrap(quebra);
    g->setTextElideMode(quebra ? Qt::ElideNone : Qt::ElideRight);
    if (quebra)
        g->resizeRowsToContents();
    else
        for (int r = 0; r < g->model()->rowCount(); ++r)
            g->setRowHeight(r, g->verticalHeader()->defaultSectionSize());
}

// The room the screen leaves a grid of its window: the screen's width less the window's frame and what
// lies beside the grid in the window.
int larguraNaTela(QTableView* g)
{
    QWidget* janela = g->window();
    const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return std::numeric_limits<int>::max();
    // the margins of every layout and frame between the grid and the window, on both sides
    int aoLado = 0;
    for (const QWidget* w = g->parentWidget(); w && w != janela; w = w->parentWidget()) {
        if (const QLayout* l = w->layout())
            aoLado += l->contentsMargins().left() + l->contentsMargins().right();
        if (const auto* f = qobject_cast<const QFrame*>(w))
            aoLado += 2 * f->frameWidth();
        if (qobject_cast<const QTabWidget*>(w))
            aoLado += 2 * (w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 4);
    }
    if (const QLayout* l = janela->layout())
        aoLado += l->contentsMargins().left() + l->contentsMargins().right();
    const QMargins moldura = molduraDaJanela(janela);
    return tela->availableGeometry().width() - moldura.left() - moldura.right() - aoLado - 8;
}

class LarguraDaGrade : public QObject {
public:
    LarguraDaGrade(QTableView* grade) : QObject(grade), grade_(grade) { grade->viewport()->installEventFilter(this); }
    void mede()
    {
        if (!grade_->model())
            return;
        larguras_ = largurasDasColunas(grade_);
        int umaLinha = 0, duasLinhas = 0;
        for (int c = 0; c < int(larguras_.size()); ++c) {
            if (grade_->isColumnHidden(c))
                continue;
            umaLinha += larguras_[size_t(c)].umaLinha;
            duasLinhas += larguras_[size_t(c)].duasLinhas;
        }
        const int margens = margensDaGrade(grade_);
        const int cabe = std::max(larguraNaTela(grade_) - margens, duasLinhas);
        grade_->setMinimumWidth(std::min(umaLinha, cabe) + margens);
        distribui();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            mede();
        else if (e->type() == QEvent::Resize && !distribuindo_)
            distribui();
        else if (e->type() == QEvent::Resize)
            QMetaObject::invokeMethod(this, [this] { distribui(); }, Qt::QueuedConnection);
        return QObject::eventFilter(o, e);
    }

private:
    void distribui()
    {
        if (!grade_->model() || larguras_.size() != size_t(grade_->horizontalHeader()->count()))
            return;
        // the taller rows or titles of a distribution may resize the grid's view: once more then
        distribuindo_ = true;
        for (int vez = 0; vez < 3; ++vez) {
            const int vista = grade_->viewport()->width();
            distribuiColunas(grade_, larguras_, vista - (grade_->showGrid() ? 1 : 0));
            if (grade_->viewport()->width() == vista)
                break;
        }
        distribuindo_ = false;
    }

    QTableView* grade_;
    std::vector<LarguraColuna> larguras_;
    bool distribuindo_ = false;
};

} // namespace

void colunasInteirasLadoALado(QTableView* grade)
{
    if (!grade || !grade->model())
        return;
    auto* largura = new LarguraDaGrade(grade);
    // after a load, once the model's own handlers have run; and again when the grid is shown
    const auto mede = [largura] { largura->mede(); };
    mede();
    QAbstractItemModel* m = grade->model();
    QObject::connect(m, &QAbstractItemModel::modelReset, largura, mede, Qt::QueuedConnection);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, largura, mede, Qt::QueuedConnection);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, largura, mede, Qt::QueuedConnection);
    QObject::connect(m, &QAbstractItemModel::headerDataChanged, largura, mede, Qt::QueuedConnection);
}

void mantemTitulosInteiros(QTableView* grade)
{
    if (!grade || !grade->model())
        return;
    alargaColunas(grade);
    QObject::connect(grade->model(), &QAbstractItemModel::modelReset, grade, [grade] { alargaColunas(grade); });
    QObject::connect(grade->model(), &QAbstractItemModel::headerDataChanged, grade, [grade] { alargaColunas(grade); });
}

} // namespace kavro::framework
