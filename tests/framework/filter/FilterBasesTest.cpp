// The OK/Cancel dialog bases TFilter and TFilter5.
#include "framework/filter/C_Filter.h"
#include "framework/filter/C_Filter5.h"
#include "framework/FormTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::framework {
namespace {
namespace filterbases {

// A parameter dialog as the library's descendants write one: inherited OK, check, OK result.
class TF_Parametro : public TFilter {
public:
    // Built after the TFilter part, so clientArea() already exists. The parent widget owns the
    // field and deletes it.
    QLineEdit* Edit1 = new QLineEdit(clientArea());
    void B_OKClick(QObject* Sender) override
    {
        // The inherited click closes the dialog with a Cancel result. An Abort thrown after it
        // therefore leaves Rejected standing, and only the last line of this method turns the
        // result into Accepted.
        TFilter::B_OKClick(Sender);
        if (Edit1->text().isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Informe o valor!"));
            throw Abort();
        }
        setModalResult(QDialog::Accepted);
    }
};

TEST(FilterBases, TFilterButtonsCloseWithCancelAndADescendantSetsOk)
{
    ui::ScopedScriptedDialogs dialogs;
    auto plain = makeOwnedForm<TFilter>();
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Filter"));
    EXPECT_TRUE(plain->keyPreview());
    dialogs.answerDialog<TFilter>([](TFilter& f) {
        f.B_OK->click();
        EXPECT_FALSE(f.isVisible());
        // The scripted callback's return value becomes the result of ShowModal(), so it hands back
        // what the form itself set.
        return f.result();
    });
    EXPECT_EQ(plain->ShowModal(), int(QDialog::Rejected));

    auto form = makeOwnedForm<TF_Parametro>();
    // -1 is neither Rejected (0) nor Accepted (1), so a round that never ran would show.
    int results[2] = {-1, -1};
    // The same form is shown twice, first with an empty field and then with "1", so the second
    // round also proves that the earlier Rejected does not stick.
    for (int i = 0; i < 2; ++i) {
        dialogs.answerDialog(QString(), [&, i](QDialog& d) {
            auto& f = static_cast<TF_Parametro&>(d);
            f.Edit1->setText(i == 0 ? QString() : QStringLiteral("1"));
            f.B_OK->click();
            return f.result();
        });
        results[i] = form->ShowModal();
    }
    EXPECT_EQ(results[0], int(QDialog::Rejected));
    EXPECT_EQ(results[1], int(QDialog::Accepted));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Informe o valor!")});
}

TEST(FilterBases, TFilter5ClearsTheFocusedFieldFirst)
{
    ui::ScopedScriptedDialogs dialogs;
    auto form = makeOwnedForm<TFilter5>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Filter5"));
    auto* edit = new QLineEdit(form->clientArea());
    const struct {
        QToolButton* button;
        int result;
    } cases[] = {{form->SpeedButton2, QDialog::Accepted}, {form->SpeedButton1, QDialog::Rejected}};
    for (const auto& c : cases) {
        dialogs.answerDialog<TFilter5>([&](TFilter5& f) {
            // A widget reports focus only inside the active window, so the form must be active
            // before the field can have it.
            EXPECT_TRUE(test::showActive(f));
            edit->setFocus();
            edit->setText(QStringLiteral("x"));
            EXPECT_TRUE(edit->hasFocus());
            // click() from code moves no focus by itself, so the field loses it only if the form's
            // own handler clears it.
            c.button->click();
            // the field being typed was left (its exit ran) before the dialog ended
            EXPECT_EQ(f.focusWidget(), nullptr);
            return f.result();
        });
        EXPECT_EQ(form->ShowModal(), c.result);
    }
}

} // namespace filterbases
} // namespace
} // namespace kavro::framework
