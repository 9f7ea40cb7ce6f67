// A list whose cells are read whole side by side: in a wide window each column is as wide as its
// longest text on one line; in a narrower one the widest texts go on two lines between their words,
// the rows as high as two lines, and the grid never scrolls sideways.
#include "framework/widgets/TitulosGrade.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kavro::framework;

TEST(TitulosGrade, EveryCellIsWholeSideBySideOnOneLineOrOnTwo)
{
    // a long name: on one line the columns ask for more than the screen is wide
    const QString longo = QStringLiteral("FRIGORÍFICO DEMO") + QStringLiteral(" - TRANSPORTES E LOGÍSTICA").repeated(10);
    struct Caso {
        const char* nome;
        QString emitente;
        bool duasLinhas;
    };
    for (const Caso& c : {Caso{"fits on one line", QStringLiteral("AGROPECUÁRIA BOA VISTA LTDA"), false}, Caso{"wider than the screen", longo, true}}) {
        SCOPED_TRACE(c.nome);
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({"Documento", "Emitente", "Situação"});
        for (int r = 0; r < 2; ++r) {
            model.setItem(r, 0, new QStandardItem(QString::number(8203 + 2 * r)));
            model.setItem(r, 1, new QStandardItem(c.emitente));
            model.setItem(r, 2, new QStandardItem("Autorizada"));
        }
        QWidget janela;
        auto* layout = new QVBoxLayout(&janela);
        auto* grade = new QTableView(&janela);
        layout->addWidget(grade);
        grade->setModel(&model);
        colunasInteirasLadoALado(grade);
        janela.show();
        QApplication::processEvents();
        janela.resize(janela.minimumSizeHint().width(), 300);
        QApplication::processEvents();
        EXPECT_LE(janela.width(), janela.screen()->availableGeometry().width());
        EXPECT_FALSE(grade->horizontalScrollBar()->isVisible());
        const QFontMetrics medida = grade->fontMetrics();
        for (int r = 0; r < 2; ++r) {
            const int largura = grade->columnWidth(1) - 6;
            const QRect caixa = medida.boundingRect(QRect(0, 0, largura, 1000), Qt::TextWordWrap, c.emitente);
            EXPECT_LE(caixa.width(), largura);
            EXPECT_LE(caixa.height(), grade->rowHeight(r) - 1);
            EXPECT_EQ(medida.horizontalAdvance(c.emitente) > largura, c.duasLinhas);
        }
        EXPECT_GE(grade->columnWidth(2), medida.horizontalAdvance(QStringLiteral("Autorizada")) + 6);
        EXPECT_EQ(grade->wordWrap(), c.duasLinhas);
    }
}
