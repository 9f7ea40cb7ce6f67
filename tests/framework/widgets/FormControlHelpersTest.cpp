#include "../FormTestSupport.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/NumEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavro::framework;
using kavro::framework::test::showActive;

namespace {

// A line edit of our own that no one registered: a descendant of TEdit.
class CodeEdit : public QLineEdit {
    Q_OBJECT
};

bool isTabStop(const QWidget* w) { return w->focusPolicy() & Qt::TabFocus; }
QColor background(const QWidget* w) { return w->palette().color(QPalette::Base); }
QColor menuColour() { return QApplication::palette("QMenu").color(QPalette::Window); }

TEST(ControlHelpers, ReadOnlyEditsLoseTheTabStopAndMemosKeepIt)
{
    QLineEdit edit;
    QPlainTextEdit memo;
    QDateEdit date;
    CodeEdit code;
    TNumEdit number;
    struct Case {
        const char* name;
        QWidget* control;
        bool handled;
        bool tabStopWhenReadOnly;
    };
    const std::vector<Case> cases = {
        {"edit", &edit, true, false},
        {"memo", &memo, true, true},
        {"date editor", &date, true, false},
        {"descendant of the edit", &code, false, true},
        {"numeric edit", &number, false, true},
    };
    for (const auto& c : cases) {
        configuraEdicaoControle(c.control, 0);
        EXPECT_EQ(c.control->property("readOnly").toBool(), c.handled) << c.name;
        EXPECT_EQ(isTabStop(c.control), c.tabStopWhenReadOnly) << c.name;
        if (c.handled) {
            EXPECT_EQ(background(c.control), menuColour()) << c.name;
        }

        c.control->setEnabled(false);
        habilitaEdicaoControle(c.control, true);
        EXPECT_FALSE(c.control->property("readOnly").toBool()) << c.name;
        EXPECT_TRUE(isTabStop(c.control)) << c.name;
        EXPECT_EQ(c.control->isEnabled(), c.handled) << c.name;
        if (c.handled) {
            EXPECT_EQ(background(c.control), QColor(Qt::white)) << c.name;
        }
    }
    EXPECT_EQ(date.focusPolicy(), Qt::WheelFocus);   // the editor's own policy comes back
}

// A form with a panel holding one edit, a group of several controls and loose controls.
struct Screen {
    QWidget form;
    QGroupBox* single = new QGroupBox(&form);
    QLineEdit* alone = new QLineEdit(single);
    QGroupBox* group = new QGroupBox(&form);
    QLineEdit* inGroup = new QLineEdit(group);
    QCheckBox* check = new QCheckBox(group);
    QPushButton* button = new QPushButton(&form);
    TNumEdit* number = new TNumEdit(&form);
    QPlainTextEdit* memo = new QPlainTextEdit(&form);
    QDateEdit* date = new QDateEdit(&form);
};

TEST(ControlHelpers, FirstGenerationEntersEveryPanel)
{
    Screen s;
    habilitaControles(&s.form, false);
    EXPECT_TRUE(s.alone->isReadOnly());
    EXPECT_TRUE(s.inGroup->isReadOnly());
    EXPECT_TRUE(s.alone->isEnabled());          // edits become read-only, not disabled
    EXPECT_FALSE(s.number->isEnabled());        // other edits are disabled
    EXPECT_FALSE(s.memo->isEnabled());
    EXPECT_FALSE(s.check->isEnabled());
    EXPECT_FALSE(s.button->isEnabled());
    EXPECT_FALSE(s.date->isEnabled());
    EXPECT_TRUE(isTabStop(s.alone));            // colours and tab stops are not touched

    habilitaControles(&s.form, true);
    for (QWidget* w : {static_cast<QWidget*>(s.number), static_cast<QWidget*>(s.memo), static_cast<QWidget*>(s.check),
                       static_cast<QWidget*>(s.button), static_cast<QWidget*>(s.date)})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(s.alone->isReadOnly());
}

TEST(ControlHelpers, SecondGenerationLeavesAPanelWithOneControlAlone)
{
    Screen s;
    habilitaEdicaoControles(&s.form, 0);
    EXPECT_FALSE(s.alone->isReadOnly());        // its panel has a single child: not entered
    EXPECT_TRUE(s.inGroup->isReadOnly());
    EXPECT_FALSE(s.check->isEnabled());
    EXPECT_FALSE(s.button->isEnabled());
    EXPECT_TRUE(s.memo->isReadOnly());
    EXPECT_TRUE(isTabStop(s.memo));
    EXPECT_TRUE(s.date->isReadOnly());
    EXPECT_FALSE(isTabStop(s.date));
    EXPECT_FALSE(s.number->isReadOnly());       // not one of the exact classes
    EXPECT_TRUE(s.number->isEnabled());

    habilitaEdicaoControles(&s.form, 1);
    EXPECT_FALSE(s.inGroup->isReadOnly());
    EXPECT_TRUE(s.check->isEnabled());
    EXPECT_TRUE(isTabStop(s.date));
}

TEST(ControlHelpers, ToolBarButtonsFollowTheirTags)
{
    // without a layout: placed side by side from the left; a tag out of range keeps its place
    QWidget bar;
    auto* b0 = new QToolButton(&bar);
    auto* b2 = new QToolButton(&bar);
    auto* b5 = new QToolButton(&bar);
    auto* hidden = new QToolButton(&bar);
    for (auto [b, tag, x, w] : {std::tuple{b0, 0, 300, 40}, std::tuple{b2, 2, 200, 50}, std::tuple{b5, 5, 100, 60},
                                std::tuple{hidden, 1, 400, 70}}) {
        setTag(b, tag);
        b->setGeometry(x, 0, w, 20);
    }
    hidden->hide();
    organizaBotoesToolBar(&bar);
    EXPECT_EQ(b0->x(), 0);
    EXPECT_EQ(b2->x(), 40);
    EXPECT_EQ(b5->x(), 100);
    EXPECT_EQ(hidden->x(), 400);

    // in a box layout: the placed buttons come first, in tag order
    QWidget boxed;
    auto* layout = new QHBoxLayout(&boxed);
    QToolButton* buttons[3];
    const int tags[3] = {5, 2, 0};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QToolButton;
        setTag(buttons[i], tags[i]);
        layout->addWidget(buttons[i]);
    }
    organizaBotoesToolBar(&boxed);
    EXPECT_EQ(layout->indexOf(buttons[2]), 0);
    EXPECT_EQ(layout->indexOf(buttons[1]), 1);
    EXPECT_EQ(layout->indexOf(buttons[0]), 2);
}

TEST(ControlHelpers, HandPlacedButtonsGrowToTheirCaptionsAndPushTheirRowRight)
{
    // two rows of 75-pixel buttons 4 apart, as a form places them; a long caption in the first row
    QWidget painel;
    painel.setMinimumWidth(250);
    struct Botao {
        const char* legenda;
        int x, y;
    };
    const Botao botoes[] = {{"Envia", 11, 20},    {"Reenvia Email Agora", 90, 20}, {"Inutiliza", 169, 20},
                            {"Imprime", 11, 50}, {"Preview", 90, 50}};
    std::vector<QPushButton*> b;
    for (const Botao& d : botoes) {
        b.push_back(new QPushButton(QString::fromLatin1(d.legenda), &painel));
        b.back()->setGeometry(d.x, d.y, 75, 25);
    }
    alargaBotoesPelaLegenda(&painel);
    const auto cabe = [](const QPushButton* p) {
        return p->fontMetrics().horizontalAdvance(p->text()) + 2 * p->style()->pixelMetric(QStyle::PM_ButtonMargin) <= p->width();
    };
    for (const QPushButton* p : b) {
        SCOPED_TRACE(p->text().toStdString());
        EXPECT_TRUE(cabe(p));
        EXPECT_EQ(p->height(), 25);
    }
    // the short captions keep their width and place; the long one grows and its right neighbour
    // keeps its 4-pixel gap
    EXPECT_EQ(b[0]->geometry(), QRect(11, 20, 75, 25));
    EXPECT_EQ(b[1]->x(), 90);
    EXPECT_GT(b[1]->width(), 75);
    EXPECT_EQ(b[2]->x(), b[1]->geometry().right() + 1 + 4);
    EXPECT_EQ(b[2]->width(), 75);
    EXPECT_EQ(b[3]->geometry(), QRect(11, 50, 75, 25));
    EXPECT_EQ(b[4]->geometry(), QRect(90, 50, 75, 25));
    // the panel holds the longer row with the left margin on its right too
    EXPECT_EQ(painel.minimumWidth(), b[2]->geometry().right() + 1 + 11);
}

TEST(ControlHelpers, FocusingAControlOpensItsTabPagesOuterFirst)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* outer = new QTabWidget;
    layout->addWidget(outer);
    outer->addTab(new QLineEdit, QStringLiteral("Geral"));
    auto* outerPage = new QWidget;
    outer->addTab(outerPage, QStringLiteral("Itens"));
    auto* inner = new QTabWidget(outerPage);
    (new QVBoxLayout(outerPage))->addWidget(inner);
    inner->addTab(new QWidget, QStringLiteral("Impostos"));
    auto* innerPage = new QWidget;
    inner->addTab(innerPage, QStringLiteral("Custos"));
    auto* target = new QLineEdit(innerPage);

    QStringList order;
    QObject::connect(outer, &QTabWidget::currentChanged, [&] { order << QStringLiteral("outer"); });
    QObject::connect(inner, &QTabWidget::currentChanged, [&] { order << QStringLiteral("inner"); });
    ASSERT_TRUE(showActive(form));
    focaControle(target);
    EXPECT_EQ(outer->currentWidget(), outerPage);
    EXPECT_EQ(inner->currentWidget(), innerPage);
    EXPECT_EQ(order, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
    EXPECT_EQ(QApplication::focusWidget(), target);

    // a control that cannot take the focus is skipped without complaint
    target->setEnabled(false);
    outer->setCurrentIndex(0);
    focaControle(target);
    EXPECT_EQ(outer->currentWidget(), outerPage);
    EXPECT_NE(QApplication::focusWidget(), target);
}

} // namespace

#include "FormControlHelpersTest.moc"
