/*
 * Checks that exceptions thrown in a guarded call or a guarded signal connection end at an error
 * handler and do not reach the caller. Lambdas that throw go through guard(), or run as slots
 * joined by connectGuarded(). A scoped handler collects the messages in a list; with none
 * installed, the text is looked for among scripted dialogs. Scoped handlers nest, so the order in
 * which they are built and destroyed decides which one receives a message.
 */
#include "platform/ui/EventGuard.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::ui;

namespace {

// One case of the table; an empty list of messages means the handler must not be called.
struct Thrown {
    const char* name;
    std::function<void()> raise;
    QStringList handled;   // messages the installed handler receives
};

class EventGuardTest : public ::testing::Test {
protected:
    QStringList handled;
    // Declared after the list it writes to: members are destroyed in reverse order, so the handler
    // is gone before the list.
    ScopedApplicationErrorHandler handler{[this](const std::exception& e) { handled << exceptionMessage(e); }};
};

TEST_F(EventGuardTest, RoutesExceptionsToTheHandlerAndDropsAbort)
{
    const std::vector<Thrown> cases = {
        {"kavro error", [] { throw Error(QStringLiteral("Nota já fechada.")); }, {QStringLiteral("Nota já fechada.")}},
        {"database error", [] { throw DatabaseError(QStringLiteral("Registro bloqueado"), QStringLiteral("ORA-00054")); },
         {QStringLiteral("Registro bloqueado")}},
        {"std error in UTF-8", [] { throw std::runtime_error("Falha na conexão"); }, {QStringLiteral("Falha na conexão")}},
        {"silent abort", [] { throw Abort(); }, {}},
        {"not an exception class", [] { throw 42; }, {QStringLiteral("Erro desconhecido.")}},
        {"no exception", [] {}, {}},
    };
    for (const auto& c : cases) {
        handled.clear();
        const bool finished = guard(c.raise);
        EXPECT_EQ(handled, c.handled) << c.name;
        // guard() must answer true just for the callable that threw nothing; Abort is silent and
        // still counts as not finished.
        EXPECT_EQ(finished, std::string(c.name) == "no exception") << c.name;
    }
}

TEST(EventGuardDefault, ShowsTheMessageThroughTheDialogServiceUntilAHandlerIsInstalled)
{
    ui::ScopedScriptedDialogs dialogs;
    guard([] { throw Error(QStringLiteral("Fornecedor não encontrado.")); });
    guard([] { throw Abort(); });
    // Two calls threw but one dialog is expected, since Abort shows none.
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Fornecedor não encontrado."));
}

TEST(EventGuardDefault, AFailingHandlerStillLetsTheUserSeeTheOriginalMessage)
{
    ui::ScopedScriptedDialogs dialogs;
    // The handler itself throws: guard() must contain that second exception too and show the first
    // text, not "sem conexão".
    ScopedApplicationErrorHandler failing([](const std::exception&) { throw std::runtime_error("sem conexão"); });
    EXPECT_NO_THROW(guard([] { throw Error(QStringLiteral("Valor inválido")); }));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Valor inválido")});
}

TEST(EventGuardDefault, ScopedHandlerPutsThePreviousOneBack)
{
    QStringList outer, inner;
    ScopedApplicationErrorHandler first([&](const std::exception& e) { outer << exceptionMessage(e); });
    {
        // While this one lives it alone receives "a"; its destruction puts `first` back in force,
        // which then receives "b".
        ScopedApplicationErrorHandler second([&](const std::exception& e) { inner << exceptionMessage(e); });
        guard([] { throw Error(QStringLiteral("a")); });
    }
    guard([] { throw Error(QStringLiteral("b")); });
    EXPECT_EQ(inner, QStringList{QStringLiteral("a")});
    EXPECT_EQ(outer, QStringList{QStringLiteral("b")});
}

class Emitter : public QObject {
    Q_OBJECT
signals:
    void changed(int value, const QString& text);
};

class Receiver : public QObject {
    Q_OBJECT
public:
    int last = 0;
    void onChanged(int value)
    {
        last = value;
        if (value < 0)
            throw Error(QStringLiteral("negativo"));
    }
};

TEST_F(EventGuardTest, GuardedConnectionsKeepExceptionsOutOfTheEmitter)
{
    Emitter emitter;
    Receiver receiver;
    QString seenText;
    connectGuarded(&emitter, &Emitter::changed, &receiver, &Receiver::onChanged);
    connectGuarded(&emitter, &Emitter::changed, &receiver, [&](int, const QString& text) {
        seenText = text;
        throw Abort();
    });

    EXPECT_NO_THROW(emit emitter.changed(7, QStringLiteral("sete")));
    EXPECT_EQ(receiver.last, 7);
    EXPECT_EQ(seenText, QStringLiteral("sete"));
    EXPECT_TRUE(handled.isEmpty());

    EXPECT_NO_THROW(emit emitter.changed(-1, QStringLiteral("menos um")));
    // With -1 both slots throw: the Error adds "negativo", the Abort of the lambda adds nothing,
    // so one message is left.
    EXPECT_EQ(handled, QStringList{QStringLiteral("negativo")});
}

} // namespace

#include "EventGuardTest.moc"
