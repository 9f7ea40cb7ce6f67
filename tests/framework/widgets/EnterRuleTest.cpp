/*
 * Checks how the single forms react to Enter and Escape and how their frames are named and
 * captioned. A template form puts the same five controls on either form base, and checkEnter
 * focuses one of them, sends a key press and compares focus, memo text and grid column with the
 * expected outcome. Key handling depends on the focused control, so a form must be shown and
 * active before keys are sent. The last tests count the exits caused by Escape and look up frame
 * parts by object name.
 */
#include "../FormTestSupport.h"
#include "framework/forms/C_Form.h"
#include "framework/forms/C_Form5.h"
#include "framework/widgets/DBGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kavro::framework;
using kavro::framework::test::showActive;

namespace {

// A form of each kind of control, in tab order: edit, memo, data grid, other grid, last edit.
template <typename Base>
class ControlsForm : public Base {
public:
    // With a variant the form applies that rule in place of its base's; without one, FormKeyPress
    // goes to the base, so a test can see which rule the base carries by itself.
    explicit ControlsForm(std::optional<EnterVariant> variant = std::nullopt) : variant_(variant)
    {
        auto* layout = new QVBoxLayout(this->clientArea());
        Edit1 = new QLineEdit;
        Memo1 = new QPlainTextEdit;
        Grid1 = new TDBGrid;
        View1 = new QTableView;
        Edit2 = new QLineEdit;
        // The casts are needed because a braced list in a range loop must have one element type,
        // and these pointers differ.
        for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Grid1),
                           static_cast<QWidget*>(View1), static_cast<QWidget*>(Edit2)})
            layout->addWidget(w);
        // Three columns leave one on each side of the middle column, where checkEnter starts, and
        // two rows let a test tell a wrap within the row from a move to another row.
        model.setRowCount(2);
        model.setColumnCount(3);
        Grid1->setModel(&model);
        View1->setModel(&model);
    }
    void FormKeyPress(QObject* Sender, QChar& key) override
    {
        // The key is passed by reference so that the rule can consume it by setting it to null.
        if (variant_)
            this->applyEnterRule(key, *variant_);
        else
            Base::FormKeyPress(Sender, key);
    }

    QStandardItemModel model;
    QLineEdit* Edit1;
    QPlainTextEdit* Memo1;
    TDBGrid* Grid1;
    QTableView* View1;
    QLineEdit* Edit2;

private:
    std::optional<EnterVariant> variant_;
};

enum class Control { Edit, Memo, DataGrid, OtherGrid };
enum class Outcome {
    FocusMoves,      // the next control in tab order has the focus
    MemoNewLine,     // the memo kept Enter and holds a line break
    ColumnSteps,     // the data grid keeps the focus with its next column selected
    KeyKept,         // the other grid kept the focus and its column
};

// checkEnter reads only the control and the outcome; the variant serves the caller, which builds
// the form with it.
struct EnterCase {
    EnterVariant variant;
    Control control;
    Outcome outcome;
};

// Needs a form that is already shown and active. The ASSERT inside leaves only this function, so a
// caller goes on with its next case.
template <typename Form>
void checkEnter(Form& form, const EnterCase& c, const std::string& label)
{
    form.Memo1->clear();
    // Both grids start in column 1, so a step to 2 and a kept column 1 can be told apart.
    form.Grid1->setCurrentIndex(form.model.index(0, 1));
    form.View1->setCurrentIndex(form.model.index(0, 1));
    QWidget* start = nullptr;
    QWidget* next = nullptr;
    // next is the control that follows start in tab order and is compared only when the focus is
    // expected to move.
    switch (c.control) {
    case Control::Edit: start = form.Edit1; next = form.Memo1; break;
    case Control::Memo: start = form.Memo1; next = form.Grid1; break;
    case Control::DataGrid: start = form.Grid1; next = form.View1; break;
    case Control::OtherGrid: start = form.View1; next = form.Edit2; break;
    }
    start->setFocus(Qt::OtherFocusReason);
    // If the focus did not arrive, every check after the key press would be about the wrong
    // control.
    ASSERT_EQ(QApplication::focusWidget(), start) << label;
    QTest::keyClick(start, Qt::Key_Return);

    switch (c.outcome) {
    case Outcome::FocusMoves:
        EXPECT_EQ(QApplication::focusWidget(), next) << label;
        // The focus alone is not enough: a memo could pass it on and still take the line break.
        EXPECT_FALSE(form.Memo1->toPlainText().contains(QLatin1Char('\n'))) << label;
        break;
    case Outcome::MemoNewLine:
        EXPECT_EQ(QApplication::focusWidget(), form.Memo1) << label;
        EXPECT_TRUE(form.Memo1->toPlainText().contains(QLatin1Char('\n'))) << label;
        break;
    case Outcome::ColumnSteps:
        EXPECT_EQ(QApplication::focusWidget(), form.Grid1) << label;
        EXPECT_EQ(form.Grid1->currentIndex().column(), 2) << label;
        break;
    case Outcome::KeyKept:
        EXPECT_EQ(QApplication::focusWidget(), form.View1) << label;
        EXPECT_EQ(form.View1->currentIndex().column(), 1) << label;
        break;
    }
}

TEST(EnterRule, EachVariantDecidesByTheActiveControl)
{
    using V = EnterVariant;
    using C = Control;
    using O = Outcome;
    // All five variants against all four controls, 20 cases. An edit moves the focus under each
    // variant; the memo keeps Enter under B and C, the data grid steps its column under all but D,
    // and the other grid keeps the key only under C. A and E have equal rows here and differ only
    // when no control is active, which a later test covers.
    const std::vector<EnterCase> cases = {
        {V::A, C::Edit, O::FocusMoves},     {V::A, C::Memo, O::FocusMoves},
        {V::A, C::DataGrid, O::ColumnSteps}, {V::A, C::OtherGrid, O::FocusMoves},
        {V::B, C::Edit, O::FocusMoves},     {V::B, C::Memo, O::MemoNewLine},
        {V::B, C::DataGrid, O::ColumnSteps}, {V::B, C::OtherGrid, O::FocusMoves},
        {V::C, C::Edit, O::FocusMoves},     {V::C, C::Memo, O::MemoNewLine},
        {V::C, C::DataGrid, O::ColumnSteps}, {V::C, C::OtherGrid, O::KeyKept},
        {V::D, C::Edit, O::FocusMoves},     {V::D, C::Memo, O::FocusMoves},
        {V::D, C::DataGrid, O::FocusMoves},  {V::D, C::OtherGrid, O::FocusMoves},
        {V::E, C::Edit, O::FocusMoves},     {V::E, C::Memo, O::FocusMoves},
        {V::E, C::DataGrid, O::ColumnSteps}, {V::E, C::OtherGrid, O::FocusMoves},
    };
    for (const auto& c : cases) {
        // A new form for each case keeps focus and selection from carrying over into the next.
        ControlsForm<TF_Single_Form> form(c.variant);
        ASSERT_TRUE(showActive(form));
        checkEnter(form, c, "variant " + std::to_string(int(c.variant)) + " control " + std::to_string(int(c.control)));
    }
}

TEST(EnterRule, SingleFormsCarryTheirVariants)
{
    {
        ControlsForm<TF_Single_Form> first;
        ASSERT_TRUE(showActive(first));
        checkEnter(first, {EnterVariant::A, Control::Memo, Outcome::FocusMoves}, "first generation memo");
        checkEnter(first, {EnterVariant::A, Control::OtherGrid, Outcome::FocusMoves}, "first generation grid");
    }
    {
        // No variant is passed, so the base's own rule answers. A line break in the memo together
        // with a kept key in the other grid fits only C among the cases of the table above.
        ControlsForm<TF_Single_Form5> second;
        ASSERT_TRUE(showActive(second));
        checkEnter(second, {EnterVariant::C, Control::Memo, Outcome::MemoNewLine}, "second generation memo");
        checkEnter(second, {EnterVariant::C, Control::OtherGrid, Outcome::KeyKept}, "second generation grid");
    }
}

TEST(EnterRule, TheDataGridWrapsFromItsLastColumnAndKeepsTheFocus)
{
    ControlsForm<TF_Single_Form> form;
    ASSERT_TRUE(showActive(form));
    // Cell (1, 2) is the last column of the last row. Enter leads to (1, 0), so the wrap stays in
    // the same row.
    form.Grid1->setCurrentIndex(form.model.index(1, 2));
    form.Grid1->setFocus();
    QTest::keyClick(form.Grid1, Qt::Key_Return);
    EXPECT_EQ(form.Grid1->currentIndex(), form.model.index(1, 0));
    EXPECT_EQ(QApplication::focusWidget(), form.Grid1);

    // a hidden column is stepped over
    form.Grid1->setColumnHidden(1, true);
    QTest::keyClick(form.Grid1, Qt::Key_Return);
    EXPECT_EQ(form.Grid1->currentIndex().column(), 2);
}

TEST(EnterRule, VariantEPassesTheKeyWithoutAnActiveControl)
{
    TF_Single_Form form;   // nothing on it can take the focus but the tool button
    for (auto [variant, consumed] : {std::pair{EnterVariant::E, false}, std::pair{EnterVariant::A, true}}) {
        // The key is made anew in each round because a consuming rule sets it to null. Character
        // 13 is the carriage return of Enter: E leaves it as it is, A clears it.
        QChar key(char16_t(13));
        form.applyEnterRule(key, variant);
        EXPECT_EQ(key.isNull(), consumed);
    }
    // A character other than Enter must come through unchanged, even under D, which moves the
    // focus from all four controls in the table.
    QChar other(QLatin1Char('x'));
    form.applyEnterRule(other, EnterVariant::D);
    EXPECT_EQ(other, QLatin1Char('x'));
}

// Counts the exits and then calls the base handler, without which the form would stay open and the
// visibility check would fail.
class CountingForm : public TF_Single_Form {
public:
    int exits = 0;
    void B_SairClick(QObject* Sender) override
    {
        ++exits;
        TF_Single_Form::B_SairClick(Sender);
    }
};

class CountingForm5 : public TF_Single_Form5 {
public:
    int exits = 0;
    void B_SairClick(QObject* Sender) override
    {
        ++exits;
        TF_Single_Form5::B_SairClick(Sender);
    }
};

// Form must have an exits counter. The key is sent to an edit inside the form, so Escape has to
// work while a child has the focus. A count of exactly 1 also catches an exit that runs twice for
// one key press.
template <typename Form>
void checkEscapeCloses()
{
    Form form;
    auto* edit = new QLineEdit(form.clientArea());
    ASSERT_TRUE(showActive(form));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(form.exits, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST(SingleForms, EscapeRunsSair1WhichClicksBSair)
{
    checkEscapeCloses<CountingForm>();
    checkEscapeCloses<CountingForm5>();
}

TEST(SingleForms, FrameNamesCaptionsAndHints)
{
    struct Expected {
        const char* form;
        QString title, exitHint, menuCaption;
        // Compared with the result of the lookup, so the first form fails if it has a separator
        // just as the second fails if it lacks one.
        bool separator;
        std::function<FramedForm*()> make;
    };
    const std::vector<Expected> cases = {
        {"TF_Single_Form", QStringLiteral("<Inserir um Título>"), QStringLiteral("Cerra la pantalla"), QStringLiteral("&Salir"),
         false, [] { return new TF_Single_Form; }},
        {"TF_Single_Form5", QStringLiteral("<Inserir um Título>"), QStringLiteral("Fechar a tela"), QStringLiteral("&Sair"),
         true, [] { return new TF_Single_Form5; }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<FramedForm> form(c.make());
        EXPECT_EQ(form->windowTitle(), c.title) << c.form;
        for (const char* name : {"Panel_ToolBar", "Bevel_Panel", "Panel_TopToolBar", "ToolBar1", "PopupMenu3"})
            EXPECT_NE(form->findChild<QObject*>(QString::fromLatin1(name)), nullptr) << c.form << " " << name;
        EXPECT_EQ(form->findChild<QObject*>(QStringLiteral("Panel_Separator_1")) != nullptr, c.separator) << c.form;
        // findChild matches both type and object name and returns null when either differs, so the
        // ASSERT has to come before the pointer is used.
        auto* exit = form->findChild<QToolButton*>(QStringLiteral("B_Sair"));
        ASSERT_NE(exit, nullptr) << c.form;
        // The button caption is the same on both forms, while the hint and the menu caption come
        // from the case table because they differ in language.
        EXPECT_EQ(exit->text(), QStringLiteral("&Sair")) << c.form;
        EXPECT_EQ(exit->toolTip(), c.exitHint) << c.form;
        auto* sair1 = form->findChild<QAction*>(QStringLiteral("Sair1"));
        ASSERT_NE(sair1, nullptr) << c.form;
        EXPECT_EQ(sair1->text(), c.menuCaption) << c.form;
        // This shortcut is what lets Escape reach the exit action from any focused control of the
        // form.
        EXPECT_EQ(sair1->shortcut(), QKeySequence(Qt::Key_Escape)) << c.form;
        EXPECT_TRUE(form->keyPreview()) << c.form;
    }
}

} // namespace
