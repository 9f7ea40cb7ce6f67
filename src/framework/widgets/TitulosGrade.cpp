#include "framework/widgets/TitulosGrade.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace kavro::framework {

namespace {

void alargaColunas(QTableView* grade)
{
    const QAbstractItemModel* m = grade->model();
    QHeaderView* cabecalho = grade->horizontalHeader();
    if (!m || !cabecalho)
        return;
    const int margens = 2 * cabecalho->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho) + 4;
    // the title of the current cell's column is painted bold: it is measured so
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    const QFontMetrics medida(negrito);
    for (int c = 0; c < cabecalho->count(); ++c) {
        int titulo = 0;
        for (const QString& linha : m->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            titulo = std::max(titulo, medida.horizontalAdvance(linha) + margens);
        if (titulo > cabecalho->sectionSize(c))
            cabecalho->resizeSection(c, titulo);
    }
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

void mantemTitulosInteiros(QTableView* grade)
{
    if (!grade || !grade->model())
        return;
    alargaColunas(grade);
    QObject::connect(grade->model(), &QAbstractItemModel::modelReset, grade, [grade] { alargaColunas(grade); });
    QObject::connect(grade->model(), &QAbstractItemModel::headerDataChanged, grade, [grade] { alargaColunas(grade); });
}

} // namespace kavro::framework
