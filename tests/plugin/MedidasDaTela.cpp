// How a window of the clerk's is measured on the screen: what does not fit, what is cut, what scrolls,
// and the walk of Tab through a form.
#include "MedidasDaTela.h"

#include "framework/widgets/ContentScrollArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace kavro::test {
namespace {

// A paint engine that keeps the texts drawn through it.
class TextosDesenhados : public QPaintEngine {
public:
    TextosDesenhados() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList textos;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // the shapes of check boxes and buttons are left undrawn
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem& texto) override { textos << texto.text(); }
    Type type() const override { return QPaintEngine::User; }
};
class FolhaDeTextos : public QPaintDevice {
public:
    mutable TextosDesenhados motor;
    QPaintEngine* paintEngine() const override { return &motor; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 2000;
        case PdmHeight: return 200;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

} // namespace

QString semAtalho(QString texto) { return texto.remove(QLatin1Char('&')); }

// The texts the grid's delegate draws for a cell, in a cell of that size (wide enough for any text
// when none is given).
QStringList textosDaCelula(const QTableView& grade, const QModelIndex& i, QSize tamanho)
{
    FolhaDeTextos folha;
    QStyleOptionViewItem opcao;
    opcao.initFrom(grade.viewport());
    opcao.widget = &grade;
    opcao.rect = tamanho.isValid() ? QRect(QPoint(0, 0), tamanho) : QRect(0, 0, 1900, grade.verticalHeader()->defaultSectionSize());
    opcao.font = grade.font();
    opcao.fontMetrics = grade.fontMetrics();
    // as the grid paints it: wrapped between words where the grid wraps its texts
    opcao.textElideMode = grade.textElideMode();
    if (grade.wordWrap())
        opcao.features |= QStyleOptionViewItem::WrapText;
    {
        QPainter p(&folha);
        grade.itemDelegateForIndex(i)->paint(&p, opcao, i);
    }
    return folha.motor.textos;
}

// A cell's text whole in its cell: on one line, or in a grid that wraps its texts, broken between its
// words within the column and no higher than the row.
bool celulaInteira(const QTableView& g, int linha, int coluna, const QString& texto)
{
    const int largura = g.columnWidth(coluna) - 6;
    if (g.fontMetrics().horizontalAdvance(texto) <= largura)
        return true;
    if (!g.wordWrap())
        return false;
    const QRect caixa = g.fontMetrics().boundingRect(QRect(0, 0, largura, 10000), Qt::TextWordWrap, texto);
    return caixa.width() <= largura && caixa.height() <= g.rowHeight(linha) - (g.showGrid() ? 1 : 0);
}

// What does not fit in a window, one line a fault: the frame outside the screen, a scrolled area, a
// caption or grid title cut, the main grid with fewer rows in sight than asked.
QStringList faltasDaJanela(const QString& nome, QWidget& janela, const QAbstractItemView* grade, int linhas, bool rolaParaBaixo)
{
    QCoreApplication::processEvents();
    QStringList faltas;
    const QRect area = janela.screen()->availableGeometry();
    const QRect moldura = janela.frameGeometry();
    if (!area.contains(moldura))
        faltas << QStringLiteral("frame %1x%2%3%4 outside %5x%6")
                      .arg(moldura.width())
                      .arg(moldura.height())
                      .arg(moldura.x() >= 0 ? "+" : "")
                      .arg(QString::number(moldura.x()) + (moldura.y() >= 0 ? "+" : "") + QString::number(moldura.y()))
                      .arg(area.width())
                      .arg(area.height());
    for (auto* rolagem : janela.findChildren<framework::ContentScrollArea*>()) {
        if (!rolagem->isVisible())
            continue;
        if (rolagem->horizontalScrollBar()->isVisible())
            faltas << rolagem->objectName() + QStringLiteral(" scrolls sideways");
        if (!rolaParaBaixo && rolagem->verticalScrollBar()->isVisible())
            faltas << rolagem->objectName() + QStringLiteral(" scrolls down");
    }
    const auto visivel = [&janela](const QWidget* w) {
        return w->isVisible() && !w->visibleRegion().isEmpty() && w->window() == &janela;
    };
    for (const QLabel* r : janela.findChildren<QLabel*>()) {
        if (!visivel(r) || r->wordWrap() || r->text().isEmpty() || r->text().contains(QLatin1Char('<')))
            continue;
        if (r->fontMetrics().horizontalAdvance(semAtalho(r->text())) > r->contentsRect().width())
            faltas << QStringLiteral("caption cut: ") + r->text();
        if (r->height() < r->fontMetrics().height())
            faltas << QStringLiteral("caption too low: ") + r->text();
    }
    for (const QAbstractButton* b : janela.findChildren<QAbstractButton*>()) {
        const auto* ferramenta = qobject_cast<const QToolButton*>(b);
        if (!visivel(b) || b->text().isEmpty() || (ferramenta && ferramenta->toolButtonStyle() == Qt::ToolButtonIconOnly))
            continue;
        // a push button asks for a minimum width beyond its text: only the text and its margins count
        const int precisa = qobject_cast<const QPushButton*>(b)
                                ? b->fontMetrics().horizontalAdvance(semAtalho(b->text())) + 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin)
                                      + (b->icon().isNull() ? 0 : b->iconSize().width() + 4)
                                : b->sizeHint().width();
        if (precisa > b->width() + 1)
            faltas << QStringLiteral("caption cut: ") + semAtalho(b->text());
    }
    for (const QGroupBox* g : janela.findChildren<QGroupBox*>()) {
        if (visivel(g) && !g->title().trimmed().isEmpty() && g->fontMetrics().horizontalAdvance(g->title()) + 8 > g->width())
            faltas << QStringLiteral("group title cut: ") + g->title();
    }
    for (const QLineEdit* e : janela.findChildren<QLineEdit*>()) {
        // a frameless edit (the inside of a date or a number box) needs no room for a border
        if (visivel(e) && e->height() < e->fontMetrics().height() + (e->hasFrame() ? 4 : 0))
            faltas << e->objectName() + QStringLiteral(" too low for its text");
    }
    for (const QTableView* g : janela.findChildren<QTableView*>()) {
        if (!visivel(g) || !g->model() || !g->horizontalHeader()->isVisible())
            continue;
        const QHeaderView* titulos = g->horizontalHeader();
        // a header that paints the current cell's column title in bold has every title measured so
        QFont negrito = titulos->font();
        negrito.setBold(titulos->highlightSections());
        const QFontMetrics medida(negrito);
        int colunas = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const QString titulo = g->model()->headerData(c, Qt::Horizontal).toString();
            if (g->isColumnHidden(c) || titulo.isEmpty())
                continue;
            ++colunas;
            int largura = 0;
            for (const QString& linha : titulo.split(QLatin1Char('\n')))
                largura = std::max(largura, medida.horizontalAdvance(linha));
            if (largura + 6 > titulos->sectionSize(c))
                faltas << g->objectName() + QStringLiteral(" title cut: ") + QString(titulo).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        // an empty short list shows its titles side by side: only its rows' texts may ask for more room
        if (colunas > 0 && colunas <= 6 && g->model()->rowCount() == 0 && g->horizontalScrollBar()->isVisible())
            faltas << g->objectName() + QStringLiteral(" scrolls sideways with no rows, %1 columns").arg(colunas);
    }
    // every grid shows the rows its data has, up to a few, and each cell in sight whole
    for (const QTableView* g : janela.findChildren<QTableView*>()) {
        if (!visivel(g) || !g->model() || g == grade)
            continue;
        const int linhas = std::min(g->model()->rowCount(), 4);
        const int altura = g->viewport()->visibleRegion().boundingRect().height();
        if (altura < linhas * g->verticalHeader()->defaultSectionSize())
            faltas << g->objectName() + QStringLiteral(" shows %1 of %2 rows").arg(altura / std::max(g->verticalHeader()->defaultSectionSize(), 1)).arg(linhas);
    }
    for (const QTableView* g : janela.findChildren<QTableView*>()) {
        if (!visivel(g) || !g->model())
            continue;
        const QRect vista = g->viewport()->rect();
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            for (int c = 0; c < g->model()->columnCount(); ++c) {
                const QModelIndex i = g->model()->index(r, c);
                const QRect celula = g->visualRect(i);
                if (g->isColumnHidden(c) || !vista.intersects(celula) || celula.right() > vista.right())
                    continue;
                const QString texto = i.data(Qt::DisplayRole).toString();
                if (!texto.isEmpty() && !celulaInteira(*g, r, c, texto))
                    faltas << g->objectName() + QStringLiteral(" cell cut: ") + texto;
                // what the delegate paints in the cell: an ellipsis it adds is a cut text (a button
                // in the cell takes room from the text)
                else if (!texto.isEmpty() && !texto.contains(QChar(0x2026)))
                    for (const QString& pintado : textosDaCelula(*g, i, celula.size()))
                        if (pintado.contains(QChar(0x2026)))
                            faltas << g->objectName() + QStringLiteral(" cell painted cut: ") + pintado;
            }
        }
    }
    if (grade) {
        const int altura = grade->isVisible() ? grade->viewport()->visibleRegion().boundingRect().height() : 0;
        const int linha = qobject_cast<const QTableView*>(grade) ? static_cast<const QTableView*>(grade)->verticalHeader()->defaultSectionSize() : 20;
        if (altura < linhas * linha)
            faltas << grade->objectName() + QStringLiteral(" shows %1 of %2 rows").arg(altura / std::max(linha, 1)).arg(linhas);
    }
    const QString pasta = qEnvironmentVariable("KAVRO_SCREENSHOTS_DIR");
    if (!pasta.isEmpty())
        janela.grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
    return faltas;
}

// The item editor with a lower page in sight, at the height a window manager leaves it (openbox frames
// the client area 25 px lower than the screen): that page as high as its fields ask, the window giving it
// the room left under the upper panels.
QStringList faltasDaPaginaInferior(QWidget& janela)
{
    constexpr int barraDeTitulo = 25;
    const int tela = janela.screen()->availableGeometry().height();
    if (janela.height() + barraDeTitulo > tela)
        janela.resize(janela.width(), tela - barraDeTitulo);
    QCoreApplication::processEvents();
    const auto* inferiores = janela.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    if (!inferiores || !inferiores->isVisible() || !inferiores->currentWidget())
        return {QStringLiteral("no lower page in sight")};
    QStringList faltas;
    for (const QWidget* pagina = inferiores->currentWidget(); pagina; pagina = nullptr) {
        if (pagina->height() < pagina->minimumSizeHint().height())
            faltas << QStringLiteral("%1 squeezed: %2 px of %3").arg(pagina->objectName()).arg(pagina->height()).arg(pagina->minimumSizeHint().height());
        // a page control inside the page: the page in sight as high as it asks
        for (const QTabWidget* dentro : pagina->findChildren<QTabWidget*>())
            if (dentro->isVisible() && dentro->currentWidget()
                && dentro->currentWidget()->height() < dentro->currentWidget()->minimumSizeHint().height())
                faltas << QStringLiteral("%1 squeezed: %2 px of %3")
                              .arg(dentro->currentWidget()->objectName())
                              .arg(dentro->currentWidget()->height())
                              .arg(dentro->currentWidget()->minimumSizeHint().height());
    }
    return faltas;
}

// A window whose grids show every cell of theirs, not only those in sight: no grid scrolls sideways
// or reaches past the window, and no text of any row is wider than its column.
QStringList textosCortados(QWidget& janela)
{
    QCoreApplication::processEvents();
    QStringList faltas;
    // the window's caption in the title bar a window manager draws beside its icon and three buttons:
    // in bold, the application's name after it
    QFont negrito = janela.font();
    negrito.setBold(true);
    const QString barra = janela.windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    if (janela.isWindow() && QFontMetrics(negrito).horizontalAdvance(barra) + kBotoesDaMoldura > janela.width())
        faltas << QStringLiteral("window caption cut: ") + barra;
    for (const QLineEdit* e : janela.findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->visibleRegion().isEmpty() || e->text().isEmpty())
            continue;
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        const QRect texto = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e).marginsRemoved(e->textMargins());
        // the edit keeps 2 px free on each side of its text
        if (e->fontMetrics().horizontalAdvance(e->text()) > texto.width() - 4)
            faltas << e->objectName() + QStringLiteral(" cuts its text: ") + e->text();
    }
    return faltas;
}

QStringList gradesInteiras(QWidget& janela)
{
    QStringList faltas;
    for (const QTableView* g : janela.findChildren<QTableView*>()) {
        if (!g->isVisible() || !g->model() || g->window() != &janela)
            continue;
        if (g->horizontalScrollBar()->isVisible())
            faltas << g->objectName() + QStringLiteral(" scrolls sideways");
        const QRect naJanela(g->mapTo(&janela, QPoint(0, 0)), g->size());
        if (!janela.rect().contains(naJanela))
            faltas << g->objectName() + QStringLiteral(" reaches past the window");
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            for (int r = 0; r < g->model()->rowCount(); ++r) {
                const QString texto = g->model()->index(r, c).data(Qt::DisplayRole).toString();
                if (!texto.isEmpty() && !celulaInteira(*g, r, c, texto))
                    faltas << g->objectName() + QStringLiteral(" cell cut: ") + texto;
            }
        }
    }
    return faltas;
}

// A list whose every column must be in sight: no scroll bar sideways, each visible column's right
// edge inside the list's view.
QStringList colunasForaDaGrade(const QTableView& grade)
{
    QCoreApplication::processEvents();
    QStringList faltas;
    const QHeaderView* titulos = grade.horizontalHeader();
    if (grade.horizontalScrollBar()->isVisible())
        faltas << grade.objectName() + QStringLiteral(" scrolls sideways: %1 px of columns in %2").arg(titulos->length()).arg(grade.viewport()->width());
    for (int c = 0; c < grade.model()->columnCount(); ++c) {
        if (grade.isColumnHidden(c))
            continue;
        const int direita = titulos->sectionViewportPosition(c) + titulos->sectionSize(c);
        if (direita > grade.viewport()->width())
            faltas << grade.objectName() + QStringLiteral(" column past the edge: ")
                          + grade.model()->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return faltas;
}

// Each cell of the grid's first rows painted by its delegate: its text drawn once, never a code
// letter alone where the grid shows a caption.
QStringList textosPintados(QTableView& grade)
{
    QStringList faltas;
    for (int r = 0; r < std::min(grade.model()->rowCount(), 3); ++r) {
        for (int c = 0; c < grade.model()->columnCount(); ++c) {
            const QModelIndex i = grade.model()->index(r, c);
            const QString texto = i.data(Qt::DisplayRole).toString();
            if (grade.isColumnHidden(c) || texto.isEmpty())
                continue;
            const QStringList pintados = textosDaCelula(grade, i);
            if (pintados.size() != 1)
                faltas << QStringLiteral("cell %1,%2 painted %3 times: %4").arg(r).arg(c).arg(pintados.size()).arg(texto);
            if (texto.size() == 1 && texto.at(0).isLetter())
                faltas << QStringLiteral("cell %1,%2 shows the code %3").arg(r).arg(c).arg(texto);
        }
    }
    return faltas;
}

// Clicks on the tab bar each tab of `abas` the clerk can click; `naPagina` runs with its page in sight.
// Answers the tabs clicked; a tab whose click shows another page is a fault.
QStringList clicaCadaAba(QTabWidget& abas, QStringList& faltas, const std::function<void(int)>& naPagina)
{
    QStringList clicadas;
    for (int i = 0; i < abas.count(); ++i) {
        if (!abas.isTabVisible(i) || !abas.isTabEnabled(i))
            continue;
        QTest::mouseClick(abas.tabBar(), Qt::LeftButton, {}, abas.tabBar()->tabRect(i).center());
        if (abas.currentIndex() != i)
            faltas << abas.tabText(i) + QStringLiteral(" not shown on its click");
        naPagina(i);
        clicadas << abas.tabText(i);
    }
    return clicadas;
}

// The control Tab reached, named as the form names it (an inner editor by its control).
QString nomeDoFoco(QWidget* janela)
{
    for (QWidget* w = janela->focusWidget(); w && w != janela; w = w->parentWidget()) {
        if (auto* barra = qobject_cast<QTabBar*>(w); barra && barra->parentWidget())
            return barra->parentWidget()->objectName();
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return {};
}

// Tab from `primeiro` once round the form: the names in the order reached, up to the first again.
QStringList voltaDeTab(QWidget* primeiro)
{
    QWidget* janela = primeiro->window();
    primeiro->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QStringList ordem{nomeDoFoco(janela)};
    int repeticoes = 0;
    for (int i = 0; i < 300 && janela->focusWidget(); ++i) {
        QTest::keyClick(janela->focusWidget(), Qt::Key_Tab);
        const QString nome = nomeDoFoco(janela);
        if (nome == ordem.first())
            break;
        // the sections of a date take a Tab each; a control that keeps Tab for good traps the clerk
        if (nome == ordem.last()) {
            if (++repeticoes > 4) {
                ordem << QStringLiteral("(Tab stays in %1)").arg(nome);
                break;
            }
            continue;
        }
        repeticoes = 0;
        ordem << nome;
    }
    return ordem;
}

// `esperados` appear in the walk in their order, each once.
QString ordemConfere(const QStringList& volta, const QStringList& esperados)
{
    qsizetype desde = 0;
    for (const QString& e : esperados) {
        if (volta.count(e) != 1)
            return e + QStringLiteral(" reached %1 times").arg(volta.count(e));
        const qsizetype em = volta.indexOf(e);
        if (em < desde)
            return e + QStringLiteral(" before ") + volta.value(desde - 1);
        desde = em + 1;
    }
    return {};
}

} // namespace kavro::test
