#pragma once
// Every message box of the library goes through the dialog service, so that tests can answer it.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace kavro::ui {

enum class MessageKind { Error, Warning, Information, Confirmation };

enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, All, YesToAll, NoToAll, Help, Close };

struct Message {
    MessageKind kind = MessageKind::Information;
    QString text;
    QString caption;                 // empty: the application's title
    std::vector<Button> buttons;     // empty: OK only
    Button defaultButton = Button::None;
};

class DialogService {
public:
    virtual ~DialogService();
    // Shows a message and returns the button that closed it.
    virtual Button show(const Message& message) = 0;

    void error(const QString& text, const QString& caption = {});
    void warning(const QString& text, const QString& caption = {});
    void information(const QString& text, const QString& caption = {});
    // Yes/No question unless other buttons are given.
    Button confirm(const QString& text, std::vector<Button> buttons = {Button::Yes, Button::No},
                   const QString& caption = {}, Button defaultButton = Button::None);
    bool ask(const QString& text, const QString& caption = {}) { return confirm(text, {Button::Yes, Button::No}, caption) == Button::Yes; }
};

// The service in force: the widget implementation unless another one is installed.
DialogService& dialogs();
// Installs a service (not owned); nullptr restores the widget implementation.
void setDialogService(DialogService* service);

// Shows real message boxes (QMessageBox).
class WidgetDialogService : public DialogService {
public:
    Button show(const Message& message) override;
};

// Test double: records every message and answers from a script (then the default answer).
class ScriptedDialogService : public DialogService {
public:
    Button show(const Message& message) override;

    void answer(Button b) { answers_.push_back(b); }
    void setDefaultAnswer(Button b) { defaultAnswer_ = b; }
    const std::vector<Message>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); answers_.clear(); }

private:
    std::vector<Message> shown_;
    std::deque<Button> answers_;
    Button defaultAnswer_ = Button::None;
};

// Installs a scripted service for the lifetime of the object.
class ScopedScriptedDialogs : public ScriptedDialogService {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs() override;
};

} // namespace kavro::ui
