#pragma once
// Every message box, file chooser, input box and modal sub-dialog of the library goes through the
// dialog service, so that tests can answer it.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;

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

enum class FileChooserKind { Open, OpenMany, Save, Folder };

struct FileChooserRequest {
    FileChooserKind kind = FileChooserKind::Open;
    QString title;
    // Filter as the screens write it: "Description|pattern|Description|pattern", several patterns of
    // one entry separated by ";" ("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS").
    QString filter;
    int filterIndex = 1;             // 1-based entry of `filter` selected at start
    QString initialDir;
    QString fileName;                // suggested file name
    QString defaultExt;              // without dot; added to a chosen name that has no extension
    bool overwritePrompt = false;    // a save chooser asks before it returns an existing file
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString defaultValue;
    bool password = false;
};

// The filter text of a request in Qt's notation ("Description (*.a *.b);;...").
QString toQtFilter(const QString& filter);

class DialogService {
public:
    virtual ~DialogService();
    // Shows a message and returns the button that closed it.
    virtual Button show(const Message& message) = 0;
    // Shows a file or folder chooser; an empty list when the user cancels.
    virtual QStringList chooseFiles(const FileChooserRequest& request) = 0;
    // Asks for one line of text; nullopt when the user cancels.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
    // Runs a dialog modally and returns its result code (QDialog::Accepted, Rejected or a code of
    // the dialog's own).
    virtual int exec(QDialog& dialog) = 0;

    void error(const QString& text, const QString& caption = {});
    void warning(const QString& text, const QString& caption = {});
    void information(const QString& text, const QString& caption = {});
    // Yes/No question unless other buttons are given.
    Button confirm(const QString& text, std::vector<Button> buttons = {Button::Yes, Button::No},
                   const QString& caption = {}, Button defaultButton = Button::None);
    bool ask(const QString& text, const QString& caption = {}) { return confirm(text, {Button::Yes, Button::No}, caption) == Button::Yes; }

    // One file to open, several files to open, one file to save, one folder: empty when cancelled.
    QString openFile(FileChooserRequest request);
    QStringList openFiles(FileChooserRequest request);
    QString saveFile(FileChooserRequest request);
    QString chooseFolder(const QString& title, const QString& initialDir = {});

    // The classic input box: the default value when the user cancels.
    QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue = {});
    // Input query: false when the user cancels (value unchanged), otherwise value takes the answer.
    bool inputQuery(const QString& caption, const QString& prompt, QString& value);
};

// The service in force: the widget implementation unless another one is installed.
DialogService& dialogs();
// Installs a service (not owned); nullptr restores the widget implementation.
void setDialogService(DialogService* service);

// Shows real message boxes, file choosers and input boxes, and runs dialogs with QDialog::exec.
class WidgetDialogService : public DialogService {
public:
    Button show(const Message& message) override;
    QStringList chooseFiles(const FileChooserRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    int exec(QDialog& dialog) override;
};

// Test double: records every message, chooser, input box and dialog, and answers from a script.
//
// Messages take the queued answers, then the default answer. File choosers and input boxes take
// their queued answers and are cancelled when none is left. A modal dialog is shown (so that its
// show handlers run), handed to the first matching handler, hidden again when the handler left it
// open, and the handler's return value is the result; with no handler it is rejected.
class ScriptedDialogService : public DialogService {
public:
    using DialogHandler = std::function<int(QDialog&)>;

    struct DialogRun {
        QString className;           // the dialog's C++ class
        QString objectName;
        QString title;               // window title when it was shown
        int result = 0;
        bool answered = false;       // a handler answered it
    };

    Button show(const Message& message) override;
    QStringList chooseFiles(const FileChooserRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    int exec(QDialog& dialog) override;

    void answer(Button b) { answers_.push_back(b); }
    void setDefaultAnswer(Button b) { defaultAnswer_ = b; }
    const std::vector<Message>& shown() const { return shown_; }
    QStringList texts() const;

    // File choosers: the next chooser returns this path (these paths); cancelFile() cancels it.
    void answerFile(const QString& path) { fileAnswers_.push_back({path}); }
    void answerFiles(const QStringList& paths) { fileAnswers_.push_back(paths); }
    void cancelFile() { fileAnswers_.push_back({}); }
    const std::vector<FileChooserRequest>& fileRequests() const { return fileRequests_; }

    // Input boxes: the next input box returns this text; cancelInput() cancels it.
    void answerInput(const QString& text) { inputAnswers_.push_back({false, text}); }
    void cancelInput() { inputAnswers_.push_back({true, {}}); }
    const std::vector<InputRequest>& inputRequests() const { return inputRequests_; }

    // Modal dialogs. `name` matches the dialog's class name or object name; an empty name matches
    // any dialog. One-shot handlers are used once, in the order given; persistent ones every time.
    void answerDialog(DialogHandler handler) { answerDialog(QString(), std::move(handler)); }
    void answerDialog(const QString& name, DialogHandler handler);
    void onDialog(const QString& name, DialogHandler handler);
    // One-shot handler for a dialog class: receives the dialog as that class.
    template <typename T>
    void answerDialog(std::function<int(T&)> handler)
    {
        answerDialog(QString::fromLatin1(T::staticMetaObject.className()),
                     [h = std::move(handler)](QDialog& d) { return h(dynamic_cast<T&>(d)); });
    }
    const std::vector<DialogRun>& dialogsRun() const { return dialogsRun_; }

    void clear();

private:
    struct NamedHandler {
        QString name;
        DialogHandler handler;
    };
    std::optional<DialogHandler> takeHandler(const QDialog& dialog);

    std::vector<Message> shown_;
    std::deque<Button> answers_;
    Button defaultAnswer_ = Button::None;
    std::deque<QStringList> fileAnswers_;
    std::vector<FileChooserRequest> fileRequests_;
    struct InputAnswer {
        bool cancelled = true;
        QString text;
    };
    std::deque<InputAnswer> inputAnswers_;
    std::vector<InputRequest> inputRequests_;
    std::deque<NamedHandler> oneShotHandlers_;
    std::vector<NamedHandler> persistentHandlers_;
    std::vector<DialogRun> dialogsRun_;
};

// Installs a scripted service for the lifetime of the object.
class ScopedScriptedDialogs : public ScriptedDialogService {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs() override;
};

} // namespace kavro::ui
