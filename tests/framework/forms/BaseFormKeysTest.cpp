// The Enter rule each browse and edit base form carries, seen from a memo and a line edit.
#include "../FormTestSupport.h"

#include "framework/forms/C_Consult_Form5.h"
#include "framework/forms/C_DetailGrid2.h"
#include "framework/forms/C_DetailGrid5.h"
#include "framework/forms/C_EntryGrid2.h"
#include "framework/forms/C_EntryGrid5.h"
#include "platform/ui/DialogService.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace kavro::framework;
using kavro::framework::test::showActive;

namespace {

// One form class under test. The two flags are independent: a form may leave the memo its Enter
// and still move on from a line edit.
struct Case {
    const char* name;
    std::function<FramedForm*()> make;
    bool memoKeepsEnter;
    bool editMovesOn;
};

TEST(BaseFormKeys, EachFormKeepsItsEnterRule)
{
    // without a database the browse forms' rights query fails on show; the keys do not care
    kavro::ui::ScopedScriptedDialogs dialogs;
    const std::vector<Case> cases = {
        {"TF_EntryGrid2: Enter always moves on", [] { return makeForm<TF_EntryGrid2>(); }, false, true},
        {"TF_DetailGrid2: memos keep Enter", [] { return makeForm<TF_DetailGrid2>(); }, true, true},
        {"TF_DetailGrid5: memos keep Enter", [] { return makeForm<TF_DetailGrid5>(); }, true, true},
        {"TF_EntryGrid5: no key preview of its own", [] { return makeForm<TF_EntryGrid5>(); }, true, false},
        {"TF_Consult_Form5: memos keep Enter", [] { return makeForm<TF_Consult_Form5>(); }, true, true},
    };
    // A new form per row, so that focus and text left by one form cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormPtr<FramedForm> form(c.make());
        auto* layout = new QVBoxLayout(form->clientArea());
        auto* edit = new QLineEdit;
        auto* memo = new QPlainTextEdit;
        // A field after the memo, so that an Enter the memo does not keep has somewhere to go.
        auto* last = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(memo);
        layout->addWidget(last);
        ASSERT_TRUE(showActive(*form));

        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        // The memo is next in the layout, so it gets the focus exactly when Enter moved on from
        // the edit.
        EXPECT_EQ(memo->hasFocus(), c.editMovesOn);

        memo->setFocus();
        QTest::keyClicks(memo, "a");
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_EQ(memo->hasFocus(), c.memoKeepsEnter);
        // Compared as two truths: a kept Enter makes the text "a\n", while a form that moves on
        // must have left no line break behind.
        EXPECT_EQ(memo->toPlainText() == "a\n", c.memoKeepsEnter);
        form->hide();
    }
}

} // namespace
