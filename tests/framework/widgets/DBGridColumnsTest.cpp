// The data grid's column fit: a title measured once is measured again when it changes, and a column
// is as wide as its longer title or text, as the view's own header would make it.
#include "framework/widgets/DBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace kavro::framework;

TEST(DBGridColumns, TitlesAreMeasuredAgainWhenTheyChange)
{
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({"A", "B"});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem("x"));
    TDBGrid grade;
    grade.setModel(&model);
    QTableView referencia;
    referencia.setModel(&model);
    grade.resizeColumnsToContents();
    referencia.resizeColumnsToContents();
    EXPECT_EQ(grade.columnWidth(0), referencia.columnWidth(0));
    const int curta = grade.columnWidth(0);
    // a long title widens its column; back to the short one, the column narrows again
    model.setHorizontalHeaderLabels({"Um título bem mais longo que o texto", "B"});
    grade.resizeColumnsToContents();
    referencia.resizeColumnsToContents();
    EXPECT_GT(grade.columnWidth(0), curta);
    EXPECT_EQ(grade.columnWidth(0), referencia.columnWidth(0));
    model.setHorizontalHeaderLabels({"A", "B"});
    grade.resizeColumnsToContents();
    EXPECT_EQ(grade.columnWidth(0), curta);
    // a longer text than its title still decides
    model.setItem(1, 1, new QStandardItem("um texto longo na segunda coluna"));
    grade.resizeColumnsToContents();
    referencia.resizeColumnsToContents();
    EXPECT_EQ(grade.columnWidth(1), referencia.columnWidth(1));
    EXPECT_TRUE(grade.horizontalHeader()->sectionsClickable());
    // the current column's title stays in the font it was measured in
    EXPECT_FALSE(grade.horizontalHeader()->highlightSections());
}
