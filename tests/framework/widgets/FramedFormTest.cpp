/*
 * Opens real forms and checks their life cycle, key handling, placement on the screen and date
 * editing. LifeCycleForm is the probe: its handlers call the base class, leave a trace in events
 * or in an outside counter, and obey fields such as closeAction and failOnShow, which a test sets
 * before the step that fires them. The other tests put a grid, sized content or date editors into
 * the client area of a plain form. Tests that send keys first wait for showActive, because the
 * keys and the focus checks depend on an active window.
 */
#include "../FormTestSupport.h"
#include "framework/forms/C_Form.h"
#include "framework/widgets/ContentScrollArea.h"
#include "framework/widgets/DBGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/core/Exceptions.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

using namespace kavro;
using namespace kavro::framework;
using kavro::framework::test::showActive;

namespace {

class LifeCycleForm : public TF_Single_Form {
public:
    // Codigo goes in before Nome, and that order makes Nome the field Enter moves to from Codigo.
    LifeCycleForm()
    {
        auto* layout = new QVBoxLayout(clientArea());
        layout->addWidget(Codigo = new QLineEdit);
        layout->addWidget(Nome = new QLineEdit);
    }
    void FormCreate(QObject* Sender) override
    {
        TF_Single_Form::FormCreate(Sender);
        events << QStringLiteral("create");
    }
    void FormShow(QObject* Sender) override
    {
        TF_Single_Form::FormShow(Sender);
        events << QStringLiteral("show");
        // The event is noted before the throw, so a failing show still leaves its trace in events.
        if (failOnShow)
            throw Error(QStringLiteral("Empresa não configurada."));
    }
    void FormClose(QObject* Sender, CloseAction& action) override
    {
        TF_Single_Form::FormClose(Sender, action);
        events << QStringLiteral("close");
        // Set after the base handler has run, so the test's choice is the one that reaches the
        // caller.
        action = closeAction;
    }
    void FormDestroy(QObject* Sender) override
    {
        // Counts through a pointer because the form is gone by the time the test reads the result;
        // a null pointer means nobody is counting.
        TF_Single_Form::FormDestroy(Sender);
        if (destroyed)
            ++*destroyed;
    }
    void FormKeyPress(QObject* Sender, QChar& key) override
    {
        // The key is a reference: changing it before the base call makes the capital the character
        // that is handled from there on.
        if (key == QLatin1Char('a'))
            key = QLatin1Char('A');   // codes are typed in capitals
        TF_Single_Form::FormKeyPress(Sender, key);
    }

    QLineEdit* Codigo;
    QLineEdit* Nome;
    QStringList events;
    bool failOnShow = false;
    CloseAction closeAction = CloseAction::caHide;
    int* destroyed = nullptr;
};

TEST(FramedForm, CreateRunsOnceAndShowOnEveryShowing)
{
    LifeCycleForm* form = makeForm<LifeCycleForm>();
    ASSERT_TRUE(showActive(*form));
    form->hide();
    form->show();
    // The hide and second show add one more "show" but no second "create". No "close" appears
    // either, so hide() does not go through FormClose.
    EXPECT_EQ(form->events, (QStringList{QStringLiteral("create"), QStringLiteral("show"), QStringLiteral("show")}));
    int destroyed = 0;
    form->destroyed = &destroyed;
    form->Free();
    EXPECT_EQ(destroyed, 1);
}

TEST(FramedForm, HandlerErrorsReachTheApplicationErrorHandler)
{
    QStringList handled;
    // Declared before the form, so the handler outlives it and is still installed while the form
    // is destroyed.
    ScopedApplicationErrorHandler handler([&](const std::exception& e) { handled << exceptionMessage(e); });
    LifeCycleForm form;
    form.failOnShow = true;
    form.show();
    EXPECT_EQ(handled, QStringList{QStringLiteral("Empresa não configurada.")});
    // An error in FormShow is reported but does not take the window back down.
    EXPECT_TRUE(form.isVisible());
}

TEST(FramedForm, TheCloseActionDecidesWhatClosingDoes)
{
    {
        LifeCycleForm form;
        form.closeAction = CloseAction::caNone;
        ASSERT_TRUE(showActive(form));
        form.B_Sair->click();
        EXPECT_TRUE(form.isVisible());
        form.done(QDialog::Accepted);   // ending the modal result asks the same handler
        EXPECT_TRUE(form.isVisible());
        // One close comes from the button and one from done(); caNone vetoed both, yet the handler
        // was asked each time.
        EXPECT_EQ(form.events.count(QStringLiteral("close")), 2);
    }
    {
        int destroyed = 0;
        auto* form = makeForm<LifeCycleForm>();
        form->destroyed = &destroyed;
        form->closeAction = CloseAction::caFree;
        // QPointer turns null when the object dies, which lets the test ask about the form without
        // touching freed memory.
        QPointer<LifeCycleForm> alive(form);
        ASSERT_TRUE(showActive(*form));
        form->B_Sair->click();
        // No event loop runs here to carry out a deferred delete, so it is delivered by hand
        // before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(destroyed, 1);
    }
}

// Typing "ab" gives "Ab": the handler swaps only the small a, and the b passes unchanged.
TEST(FramedForm, KeyPressMayReplaceTheTypedCharacter)
{
    LifeCycleForm form;
    ASSERT_TRUE(showActive(form));
    form.Codigo->setFocus();
    QTest::keyClicks(form.Codigo, QStringLiteral("ab"));
    EXPECT_EQ(form.Codigo->text(), QStringLiteral("Ab"));
    QTest::keyClick(form.Codigo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.Nome);
}

TEST(FramedForm, EnterWhileEditingADataGridCellKeepsTheValueAndSteps)
{
    TF_Single_Form form;
    QStandardItemModel model(1, 3);
    auto* grid = new TDBGrid;
    (new QVBoxLayout(form.clientArea()))->addWidget(grid);
    grid->setModel(&model);
    ASSERT_TRUE(showActive(form));
    grid->setFocus();
    grid->setCurrentIndex(model.index(0, 0));
    grid->edit(model.index(0, 0));
    QWidget* editor = QApplication::focusWidget();
    // Were the focus still on the grid, the keys below would go to it and not to a cell editor.
    ASSERT_NE(editor, grid);
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("12"));
    // Enter does two things at once: it commits "12" to column 0 and moves on to column 1 of the
    // same row.
    EXPECT_EQ(grid->currentIndex().column(), 1);
}

// Where a window opens on the 1366 x 768 screen: its whole frame inside it, in the middle when the
// form did not place it, where the form placed it when that fits.
TEST(FramedForm, AWindowOpensWithItsWholeFrameOnTheScreen)
{
    struct Caso {
        const char* nome;
        QSize tamanho;
        std::optional<QPoint> lugar;   // the frame's corner the form asks for
        QSize conteudo;                // what the content needs, when more than the form's size
        QRect moldura;                 // frame expected, with the frame's margins of 2 px
    };
    // The frame adds 4 px each way, so 600 x 400 becomes 604 x 404 and the middle is (1366 - 604)
    // / 2 = 381 and (768 - 404) / 2 = 182. Grown content is 500 + 33 + 4 = 537 high, which starts
    // at 115 after rounding down. Past the edge, the frame is pulled back to 1366 - 604 = 762 and
    // 768 - 404 = 364.
    const Caso casos[] = {
        {"placed by nobody", {600, 400}, std::nullopt, {}, {381, 182, 604, 404}},
        {"placed by nobody, grown to its content", {600, 400}, std::nullopt, {800, 500}, {281, 115, 804, 537}},   // + the 33 px tool bar
        {"placed where it fits", {600, 400}, QPoint(100, 50), {}, {100, 50, 604, 404}},
        {"title above the screen", {600, 400}, QPoint(100, -30), {}, {100, 0, 604, 404}},
        {"past the right and the bottom", {600, 400}, QPoint(1000, 500), {}, {762, 364, 604, 404}},
        {"larger than the screen", {1500, 900}, std::nullopt, {}, {0, 0, 1366, 768}},
    };
    for (const Caso& c : casos) {
        TF_Single_Form form;
        form.setCentredOnScreen(false);
        // A QSize built from {} is -1 x -1 and so invalid, which skips this block for the rows
        // without content.
        if (c.conteudo.isValid()) {
            auto* conteudo = new QWidget;
            conteudo->setMinimumSize(c.conteudo);
            (new QVBoxLayout(form.clientArea()))->addWidget(conteudo);
            // Layout margins would add to the 800 x 500 minimum and upset the expected 804 x 537
            // frame.
            form.clientArea()->layout()->setContentsMargins(0, 0, 0, 0);
        }
        form.resize(c.tamanho);
        if (c.lugar)
            form.move(*c.lugar);
        ASSERT_TRUE(showActive(form)) << c.nome;
        QCoreApplication::processEvents();
        // The expected rectangles are worked out for a 2 px frame, so another frame width ends the
        // test here.
        ASSERT_EQ(molduraDaJanela(&form), QMargins(2, 2, 2, 2)) << c.nome;
        EXPECT_EQ(form.frameGeometry(), c.moldura) << c.nome;
    }
}

} // namespace

TEST(FramedForm, AnEmptyDateTakesTheDigitsTypedAndItsCalendarOpensOnToday)
{
    TF_Single_Form form;
    auto* layout = new QVBoxLayout(form.clientArea());
    auto* vazia = new QDateEdit;
    auto* preenchida = new QDateEdit;
    for (QDateEdit* d : {vazia, preenchida}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The minimum date doubles as "empty": QDateEdit shows the special value text, here a
        // blank, whenever the date equals the minimum.
        d->setMinimumDate(QDate(1899, 12, 30));
        d->setSpecialValueText(QStringLiteral(" "));
        d->setCalendarPopup(true);
        layout->addWidget(d);
    }
    vazia->setDate(vazia->minimumDate());
    preenchida->setDate(QDate(2026, 3, 5));
    ASSERT_TRUE(showActive(form));

    vazia->setFocus();
    QTest::mouseClick(vazia, Qt::LeftButton, {}, QPoint(vazia->width() - 4, vazia->height() / 2));   // the arrow
    ASSERT_TRUE(vazia->calendarWidget()->isVisible());
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(vazia->calendarWidget()->yearShown(), hoje.year());
    EXPECT_EQ(vazia->calendarWidget()->monthShown(), hoje.month());
    QTest::keyClick(vazia->calendarWidget(), Qt::Key_Escape);
    ASSERT_FALSE(vazia->calendarWidget()->isVisible());
    EXPECT_EQ(vazia->date(), vazia->minimumDate());   // opening the calendar chose nothing

    vazia->setFocus();
    // Eight digits without slashes must fill day, month and year in turn: 17, 01, 2027.
    QTest::keyClicks(vazia, QStringLiteral("17012027"));
    EXPECT_EQ(vazia->date(), QDate(2027, 1, 17));

    // a date already filled keeps the section rules: the day typed over the selected day
    preenchida->setFocus();
    // Section 0 of dd/MM/yyyy is the day, so "09" turns 05/03/2026 into 09/03/2026 and leaves
    // month and year alone.
    preenchida->setCurrentSectionIndex(0);
    preenchida->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(preenchida, QStringLiteral("09"));
    EXPECT_EQ(preenchida->date(), QDate(2026, 3, 9));
}
