/*
 * Checks the numeric edit from reading a text up to leaving the field. The tests cover the parser,
 * the filter for typed keys, the writing of values with and without thousands separators, and what
 * happens when the focus arrives, is clicked or tries to leave. The text is the shared state:
 * Value() is read back from it, so a change of decimals or of the default locale changes the
 * result too. Apart from the locale test, the expected texts use a decimal comma and so need a
 * default locale that has one.
 */
#include "../FormTestSupport.h"
#include "framework/widgets/NumEdit.h"

#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kavro::framework;
using kavro::framework::test::showActive;

namespace {

// Thousands points, letters and later separators are skipped: "1,2,3" keeps its first comma and
// reads as 1.23. A minus counts only ahead of the digits, so "5-" is 5. A text without digits
// gives 0.
TEST(NumEdit, ReadsTheDigitsAndTheFirstSeparatorOfTheText)
{
    struct Case {
        QString text;
        double value;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("-1.234,56"), -1234.56}, {QStringLiteral("12abc3"), 123},  {QStringLiteral("1,2,3"), 1.23},
        {QStringLiteral(""), 0},                 {QStringLiteral("-"), 0},         {QStringLiteral("-0,00"), 0},
        {QStringLiteral("R$ 1.000"), 1000},      {QStringLiteral("5-"), 5},        {QStringLiteral(",5"), 0.5},
    };
    for (const auto& c : cases) {
        const double v = TNumEdit::readNumber(c.text, QLatin1Char(','));
        EXPECT_DOUBLE_EQ(v, c.value) << c.text.toStdString();
        // -0.0 compares equal to 0, so the check above cannot tell them apart; signbit can. The
        // rows "-" and "-0,00" are the ones that could produce it.
        EXPECT_FALSE(std::signbit(v) && v == 0) << "negative zero from " << c.text.toStdString();
    }
}

struct TypingCase {
    const char* name;
    QString text;
    int caret;          // -1: the whole text selected
    int decimals;
    QString typed;      // characters typed one after the other
    QString expected;
    double value;
};

// A digit typed among full decimals is inserted and the surplus falls off the end: "12,34" with 5
// at caret 3 becomes "12,534" and is cut to "12,53". The jump row works the same way: the comma
// moves the caret from 1 to 3, then 9 gives "12,934", cut to "12,93". A comma inside "12345"
// likewise makes "12,345" and then "12,34".
TEST(NumEdit, FiltersAndShapesTheTypedCharacters)
{
    const std::vector<TypingCase> cases = {
        {"minus makes a positive value negative", QStringLiteral("15,00"), 5, 2, QStringLiteral("-"), QStringLiteral("-15,00"), -15},
        {"minus twice gives the value back", QStringLiteral("15,00"), 5, 2, QStringLiteral("--"), QStringLiteral("15,00"), 15},
        {"minus leaves zero alone", QStringLiteral("0,00"), 4, 2, QStringLiteral("-"), QStringLiteral("0,00"), 0},
        {"minus on the whole selection types it", QStringLiteral("15,00"), -1, 2, QStringLiteral("-"), QStringLiteral("-"), 0},
        {"digit refused before a negative number", QStringLiteral("-15,00"), 0, 2, QStringLiteral("5"), QStringLiteral("-15,00"), -15},
        {"minus accepted before a negative number", QStringLiteral("-15,00"), 0, 2, QStringLiteral("-"), QStringLiteral("15,00"), 15},
        {"separator refused without decimals", QStringLiteral("12"), 2, 0, QStringLiteral(","), QStringLiteral("12"), 12},
        {"separator cuts the decimals", QStringLiteral("12345"), 2, 2, QStringLiteral(","), QStringLiteral("12,34"), 12.34},
        {"point types the decimal separator", QStringLiteral("12"), 2, 2, QStringLiteral(".5"), QStringLiteral("12,5"), 12.5},
        {"second separator jumps behind the first", QStringLiteral("12,34"), 1, 2, QStringLiteral(",9"), QStringLiteral("12,93"), 12.93},
        {"full decimals refuse a digit at the end", QStringLiteral("12,34"), 5, 2, QStringLiteral("7"), QStringLiteral("12,34"), 12.34},
        {"full decimals are overwritten from the caret", QStringLiteral("12,34"), 3, 2, QStringLiteral("5"), QStringLiteral("12,53"), 12.53},
        {"digits before the separator are free", QStringLiteral("12,34"), 0, 2, QStringLiteral("9"), QStringLiteral("912,34"), 912.34},
        {"letters and blanks are refused", QStringLiteral("12"), 2, 2, QStringLiteral("a b"), QStringLiteral("12"), 12},
        {"decimals fill up to the limit", QStringLiteral("12,"), 3, 2, QStringLiteral("345"), QStringLiteral("12,34"), 12.34},
    };
    for (const auto& c : cases) {
        TNumEdit edit;
        // Comes before setText because a change of decimals rewrites the text, and the rows need
        // their raw text, such as "12,", untouched.
        edit.setDecimals(c.decimals);
        edit.setText(c.text);
        if (c.caret < 0)
            edit.selectAll();
        else
            edit.setCursorPosition(c.caret);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(edit.Value(), c.value) << c.name;
    }
}

TEST(NumEdit, BackspaceAndClipboardKeysPass)
{
    TNumEdit edit;
    edit.setText(QStringLiteral("-12,34"));
    // Position 6 is the end of "-12,34", so Backspace takes the 4.
    edit.setCursorPosition(6);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("-12,3"));
    edit.selectAll();
    // A plain x would be refused as a letter; with Ctrl it has to get through as a command.
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QString());
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    // The pasted text keeps its minus and comma, and is not padded to two decimals.
    EXPECT_EQ(edit.text(), QStringLiteral("-12,3"));
}

TEST(NumEdit, WritesTheValueWithItsDecimalsAndPaintsItWithSeparators)
{
    TNumEdit edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0,00"));
    edit.setValue(-1234567.891);
    // The text is rounded to the decimals and carries no thousands points; those appear only in
    // formattedText().
    EXPECT_EQ(edit.text(), QStringLiteral("-1234567,89"));
    EXPECT_EQ(edit.formattedText(), QStringLiteral("-1.234.567,89"));
    edit.setShowSeparator(false);
    EXPECT_EQ(edit.formattedText(), QStringLiteral("-1234567,89"));
    edit.setDecimals(3);
    // The third decimal is 0 and not 1: the new text is made from the ",89" already written, not
    // from the -1234567.891 once passed in.
    EXPECT_EQ(edit.text(), QStringLiteral("-1234567,890"));
    edit.setDecimals(0);
    // Dropping the decimals rounds, so ,89 carries 1234567 up to 1234568.
    EXPECT_EQ(edit.text(), QStringLiteral("-1234568"));
    edit.setValue(-0.001);
    // A value that rounds to zero loses its minus as well.
    EXPECT_EQ(edit.text(), QStringLiteral("0"));

    edit.setObjectName(QStringLiteral("edtValor"));
    edit.setText(QStringLiteral("edtValor"));
    // A text equal to the object's name holds no digits and reads as 0.
    EXPECT_EQ(edit.Value(), 0);
}

TEST(NumEdit, FollowsTheApplicationDecimalSeparator)
{
    // A default-built QLocale copies the current default, which is put back below so that later
    // tests see the comma again. The checks in between are EXPECTs, which do not leave the test
    // early, so the restore is reached.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    TNumEdit edit;
    edit.setText(QStringLiteral("12"));
    edit.setCursorPosition(2);
    QTest::keyClicks(&edit, QStringLiteral(",5"));
    // The comma key types whatever the decimal separator is, here the point of the C locale.
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(edit.Value(), 12.5);
    edit.setValue(1234.5);
    EXPECT_EQ(edit.formattedText(), QStringLiteral("1,234.50"));
    QLocale::setDefault(saved);
    EXPECT_DOUBLE_EQ(edit.Value(), 123450);   // "1234.50" read with the comma: the point is skipped
}

// Two edits limited to 1 to 10 with a plain field behind them. Tab from amount lands on other,
// whose own value is out of range.
class RangeForm : public QWidget {
public:
    RangeForm()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(amount = new TNumEdit);
        layout->addWidget(other = new TNumEdit);
        layout->addWidget(next = new QLineEdit);
        amount->setObjectName(QStringLiteral("edtQuantidade"));
        amount->setMinValue(1);
        amount->setMaxValue(10);
        other->setMinValue(1);
        other->setMaxValue(10);
        other->setValue(50);   // out of range too: it must not fight for the focus
    }
    TNumEdit* amount;
    TNumEdit* other;
    QLineEdit* next;
};

TEST(NumEdit, OutOfRangeKeepsTheFocusAndCallsTheHandler)
{
    struct Case {
        double value;
        bool withHandler;
        bool staysInField;
    };
    // 11 and 0.5 lie outside the limits, 10 and 1 sit exactly on them and are allowed. The row
    // without a handler shows that the focus is held even when nobody listens.
    for (const Case c : {Case{11, true, true}, Case{0.5, true, true}, Case{11, false, true}, Case{10, true, false},
                         Case{1, true, false}}) {
        RangeForm form;
        int calls = 0;
        if (c.withHandler)
            form.amount->OnOutOfRange = [&](TNumEdit& sender) {
                EXPECT_EQ(&sender, form.amount);
                ++calls;
            };
        ASSERT_TRUE(showActive(form));
        form.amount->setFocus(Qt::OtherFocusReason);
        // setValue takes a value outside the range as it is; the limits are checked when Tab tries
        // to leave.
        form.amount->setValue(c.value);
        QTest::keyClick(form.amount, Qt::Key_Tab);
        const std::string label = std::to_string(c.value);
        EXPECT_EQ(QApplication::focusWidget() == form.amount, c.staysInField) << label;
        // Exactly one call: taking the focus back must not set off a second range check.
        EXPECT_EQ(calls, c.withHandler && c.staysInField ? 1 : 0) << label;
        if (c.staysInField) {
            // The rejected value comes back selected, so the next digit replaces it.
            EXPECT_EQ(form.amount->selectedText(), form.amount->text()) << label;
        }
    }
}

TEST(NumEdit, FocusShowsThePlainNumberAllSelected)
{
    RangeForm form;
    form.amount->setMinValue(0);
    form.amount->setMaxValue(0);
    ASSERT_TRUE(showActive(form));
    // Moves the focus away first. If amount already had it after the showing, the setFocus below
    // would change nothing and no focus event would reshape the text.
    form.next->setFocus();
    form.amount->setText(QStringLiteral("1.234,5"));
    form.amount->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.amount->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(form.amount->selectedText(), QStringLiteral("1234,50"));
}

// A click on an edit that already has the focus: an empty value (0) is replaced by the digits
// typed, a number the clerk typed keeps the cursor where the click put it.
TEST(NumEdit, AClickOnAFocusedEmptyValueLetsTheDigitsReplaceIt)
{
    struct Caso {
        const char* antes;
        const char* digitado;
        int comprimento;   // of the text after typing: the digit replaced the value or joined it
    };
    for (const Caso& c : {Caso{"0", "2", 1}, Caso{"15", "2", 3}}) {
        RangeForm form;
        form.amount->setMinValue(0);
        form.amount->setMaxValue(0);
        form.amount->setDecimals(0);
        ASSERT_TRUE(showActive(form));
        form.amount->setText(QString::fromLatin1(c.antes));
        // Arriving by Tab selects the whole text; the click that follows is what could drop that
        // selection.
        form.amount->setFocus(Qt::TabFocusReason);
        const QPoint fim(form.amount->width() - 4, form.amount->height() / 2);
        QTest::mouseClick(form.amount, Qt::LeftButton, {}, fim);
        QTest::keyClicks(form.amount, QString::fromLatin1(c.digitado));
        // "0" gives way to "2", length 1, while "15" and "2" join to length 3. Only the length and
        // the digit are checked, as the caret depends on where the click falls.
        EXPECT_EQ(form.amount->text().size(), c.comprimento) << c.antes << " -> " << form.amount->text().toStdString();
        EXPECT_TRUE(form.amount->text().contains(QString::fromLatin1(c.digitado))) << c.antes;
    }
}

} // namespace
