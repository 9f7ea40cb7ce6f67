#include "framework/widgets/TitulosGrade.h"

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
    for (int c = 0; c < cabecalho->count(); ++c) {
        int titulo = 0;
        for (const QString& linha : m->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            titulo = std::max(titulo, cabecalho->fontMetrics().horizontalAdvance(linha) + margens);
        if (titulo > cabecalho->sectionSize(c))
            cabecalho->resizeSection(c, titulo);
    }
}

} // namespace

void mantemTitulosInteiros(QTableView* grade)
{
    if (!grade || !grade->model())
        return;
    alargaColunas(grade);
    QObject::connect(grade->model(), &QAbstractItemModel::modelReset, grade, [grade] { alargaColunas(grade); });
    QObject::connect(grade->model(), &QAbstractItemModel::headerDataChanged, grade, [grade] { alargaColunas(grade); });
}

} // namespace kavro::framework
