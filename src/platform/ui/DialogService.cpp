/*
 * Shows messages, file choosers, input boxes and whole dialogs through one replaceable service.
 * The convenience methods only fill in a request and pass it to a few virtual methods, so an
 * implementation need supply just those. The widget service answers them with Qt dialogs, while
 * the scripted one records each request and answers from queues filled beforehand. dialogs() picks
 * the installed service, or the widget one when none is installed, and uncaught errors take the
 * same path by default.
 */
#include "platform/ui/DialogService.h"

#include "platform/core/ErrorHandler.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace kavro::ui {
namespace {
DialogService* g_service = nullptr;

// Qt's file model names the kinds of file without a translation ("Folder", "xml File") and writes
// sizes and dates in the machine's locale ("25 Dec 2026"): in a Portuguese session the chooser
// names them as the clerk reads them.
class TiposDeArquivoEmPortugues final : public QFileIconProvider {
public:
    // A root is a directory too, so it has to be tested first.
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Unidade");
        if (info.isDir())
            return QStringLiteral("Pasta");
        // Only the part after the last dot counts: "nota.xml" reads "Arquivo XML", and
        // "copia.tar.gz" reads "Arquivo GZ".
        const QString extensao = info.suffix();
        return extensao.isEmpty() ? QStringLiteral("Arquivo") : QStringLiteral("Arquivo %1").arg(extensao.toUpper());
    }
};

// Rewrites only the text shown for size (column 1) and modification date (column 3). Every other
// role and column passes through unchanged, as does everything when the source is not a file
// system model.
class DatasETamanhosDaSessao final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !arquivos || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        // The file model understands only its own indexes, not the proxy's.
        const QModelIndex origem = mapToSource(index);
        const QLocale local = qtTranslationsLocale();
        if (index.column() == 3)
            return local.toString(arquivos->lastModified(origem), QStringLiteral("dd/MM/yyyy HH:mm"));
        // Folders show no size. Files count in steps of 1024 with two decimals, so 1536 bytes come
        // out as 1.50 of the next unit, written with the locale's decimal sign.
        return arquivos->isDir(origem) ? QString() : local.formattedDataSize(arquivos->size(origem), 2, QLocale::DataSizeTraditionalFormat);
    }
};

// All and YesToAll share one Qt button, so the mapping cannot be undone from the Qt value alone;
// fromStandard() therefore searches the buttons that were offered. With no default label, a
// compiler can warn about a new Button without a case.
QMessageBox::StandardButton toStandard(Button b)
{
    switch (b) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    case Button::All: return QMessageBox::YesToAll;
    case Button::YesToAll: return QMessageBox::YesToAll;
    case Button::NoToAll: return QMessageBox::NoToAll;
    case Button::Help: return QMessageBox::Help;
    case Button::Close: return QMessageBox::Close;
    case Button::None: break;
    }
    return QMessageBox::NoButton;
}

// Answers the first offered button that maps to the Qt value: a box offered All gives back All,
// not YesToAll. A value matching none of them gives None.
Button fromStandard(int b, const std::vector<Button>& offered)
{
    for (Button o : offered)
        if (toStandard(o) == b)
            return o;
    return Button::None;
}

// One pattern of a filter entry in the file system's terms: "*.*" means every file, and the case
// of an extension does not matter.
QStringList qtPatterns(const QString& patterns)
{
    QStringList out;
    for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty())
            continue;
        // Taken literally, "*.*" needs a dot and would hide files without an extension.
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
        // Each pattern is kept as written, then in lower and upper case, without repeats:
        // "*.Xml;*.xml" gives "*.Xml", "*.xml" and "*.XML".
        if (!out.contains(p))
            out << p;
        const QString lower = p.toLower();
        const QString upper = p.toUpper();
        if (!out.contains(lower))
            out << lower;
        if (!out.contains(upper))
            out << upper;
    }
    return out;
}

// A modal dialog comes first, so a new one opens above it and not behind it. Null when the program
// has no active window.
QWidget* dialogParent()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

QString className(const QDialog& d)
{
    return QString::fromLatin1(d.metaObject()->className());
}

// An empty name fits every dialog. Otherwise a dialog of class a::B is found as "a::B", as "B" or
// by its object name.
bool nameMatches(const QString& name, const QDialog& d)
{
    if (name.isEmpty())
        return true;
    const QString cls = className(d);
    return name == cls || name == cls.section(QStringLiteral("::"), -1) || name == d.objectName();
}

// While the library has installed no error handler of its own, an error is shown in an error box.
const bool g_errorBoxIsTheDefault = [] {
    // Registered while static objects are being built, but dialogs() is called only when an error
    // arrives, so the service in force at that moment shows it.
    setDefaultApplicationErrorHandler([](const std::exception& e) { dialogs().error(exceptionMessage(e)); });
    return true;
}();

} // namespace

QString toQtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Without a bar the text is both label and pattern: "*.xml" becomes "*.xml (*.xml *.XML)".
    if (parts.size() == 1) {
        const QStringList patterns = qtPatterns(parts.front());
        return parts.front() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // Stops before a last label that has no pattern, which is left out.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") + qtPatterns(parts[i + 1]).join(QLatin1Char(' ')) + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

DialogService::~DialogService() = default;

void DialogService::error(const QString& text, const QString& caption)
{
    show({MessageKind::Error, text, caption, {Button::Ok}, Button::Ok});
}

void DialogService::warning(const QString& text, const QString& caption)
{
    show({MessageKind::Warning, text, caption, {Button::Ok}, Button::Ok});
}

void DialogService::information(const QString& text, const QString& caption)
{
    show({MessageKind::Information, text, caption, {Button::Ok}, Button::Ok});
}

Button DialogService::confirm(const QString& text, std::vector<Button> buttons, const QString& caption,
                              Button defaultButton)
{
    return show({MessageKind::Confirmation, text, caption, std::move(buttons), defaultButton});
}

// The request is a copy, so setting its kind does not touch the caller's. An empty string means
// that nothing was chosen.
QString DialogService::openFile(FileChooserRequest request)
{
    request.kind = FileChooserKind::Open;
    const QStringList files = chooseFiles(request);
    return files.isEmpty() ? QString() : files.front();
}

QStringList DialogService::openFiles(FileChooserRequest request)
{
    request.kind = FileChooserKind::OpenMany;
    return chooseFiles(request);
}

QString DialogService::saveFile(FileChooserRequest request)
{
    request.kind = FileChooserKind::Save;
    const QStringList files = chooseFiles(request);
    return files.isEmpty() ? QString() : files.front();
}

QString DialogService::chooseFolder(const QString& title, const QString& initialDir)
{
    FileChooserRequest request;
    request.kind = FileChooserKind::Folder;
    request.title = title;
    request.initialDir = initialDir;
    const QStringList folders = chooseFiles(request);
    return folders.isEmpty() ? QString() : folders.front();
}

// Cancelling gives the default value, just as accepting it unchanged does; a caller that must tell
// the two apart needs inputQuery().
QString DialogService::inputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    return input({caption, prompt, defaultValue, false}).value_or(defaultValue);
}

// `value` is both the starting text and the result; it is left alone on cancel.
bool DialogService::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    const std::optional<QString> answer = input({caption, prompt, value, false});
    if (!answer)
        return false;
    value = *answer;
    return true;
}

DialogService& dialogs()
{
    static WidgetDialogService widgets;
    return g_service ? *g_service : widgets;
}

// The pointer is not owned: the service must stay alive until another one or nullptr replaces it.
void setDialogService(DialogService* service) { g_service = service; }

Button WidgetDialogService::show(const Message& m)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (m.kind) {
    case MessageKind::Error: icon = QMessageBox::Critical; break;
    case MessageKind::Warning: icon = QMessageBox::Warning; break;
    case MessageKind::Information: icon = QMessageBox::Information; break;
    case MessageKind::Confirmation: icon = QMessageBox::Question; break;
    }
    // A message without buttons gets Ok, so the box can always be answered.
    std::vector<Button> buttons = m.buttons.empty() ? std::vector<Button>{Button::Ok} : m.buttons;
    QMessageBox box(icon, m.caption.isEmpty() ? QApplication::applicationDisplayName() : m.caption, m.text);
    // A set of flags, so two buttons with the same Qt value appear as one.
    QMessageBox::StandardButtons set;
    for (Button b : buttons)
        set |= toStandard(b);
    box.setStandardButtons(set);
    // Named in the session's language, also where Qt's translation is not installed.
    for (Button b : buttons)
        if (QAbstractButton* button = box.button(toStandard(b)))
            button->setText(buttonText(b));
    // Has to follow setStandardButtons(), because Qt looks the default up among the buttons the
    // box already has.
    if (m.defaultButton != Button::None)
        box.setDefaultButton(toStandard(m.defaultButton));
    return fromStandard(box.exec(), buttons);
}

namespace {

// The width a window needs for its title in the window system's frame.
int larguraParaTitulo(const QWidget& janela)
{
    QString titulo = janela.windowTitle();
    // Some window systems show the program's name after the title, so it is measured with it.
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        titulo += QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    QFont negrito = janela.font();
    negrito.setBold(true);
    // Measured in bold, the wider case for a title bar. The rest is room for the frame: with a
    // font 16 pixels high it adds 4 * 16 + 24 = 88 pixels.
    return QFontMetrics(negrito).horizontalAdvance(titulo) + 4 * QFontMetrics(negrito).height() + 24;
}

} // namespace

QStringList WidgetDialogService::chooseFiles(const FileChooserRequest& r)
{
    TiposDeArquivoEmPortugues tipos;   // outlives the dialog that reads it
    QFileDialog fd(dialogParent(), r.title, r.initialDir);
    if (qtTranslationsLocale().language() == QLocale::Portuguese) {
        // Set before the rest: a native dialog would use neither the icon provider nor the proxy,
        // and would have no tree view to adjust below.
        fd.setOption(QFileDialog::DontUseNativeDialog);
        fd.setIconProvider(&tipos);
        // A child of the dialog, so it is deleted along with it.
        fd.setProxyModel(new DatasETamanhosDaSessao(&fd));
        // the date column as wide as a date and its title with the header's margins and sort mark; the
        // name column takes what the others leave, so the last one ends inside the list, clear of its
        // scroll bar
        if (auto* lista = fd.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* cabecalho = lista->header();
            const QFontMetrics fm(cabecalho->font());
            const QString titulo = lista->model()->headerData(3, Qt::Horizontal).toString();
            const int margens = 2 * cabecalho->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho)
                                + cabecalho->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, cabecalho) + 12;
            // The wider of a full date and the column title, so neither is cut. Stretching moves
            // from the last column to the first, which takes up any change in the window's width.
            cabecalho->resizeSection(3, std::max(fm.horizontalAdvance(QStringLiteral("00/00/0000 00:00")), fm.horizontalAdvance(titulo)) + margens);
            cabecalho->setStretchLastSection(false);
            cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
        }
    }
    switch (r.kind) {
    case FileChooserKind::Open:
        fd.setFileMode(QFileDialog::ExistingFile);
        fd.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileChooserKind::OpenMany:
        fd.setFileMode(QFileDialog::ExistingFiles);
        fd.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileChooserKind::Save:
        // Accepts a name that does not exist yet, unlike the two open modes.
        fd.setFileMode(QFileDialog::AnyFile);
        fd.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.overwritePrompt)
            fd.setOption(QFileDialog::DontConfirmOverwrite);
        break;
    case FileChooserKind::Folder:
        fd.setFileMode(QFileDialog::Directory);
        fd.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // Filters have no meaning when choosing a folder and are skipped there.
    if (r.kind != FileChooserKind::Folder && !r.filter.isEmpty()) {
        const QStringList filters = toQtFilter(r.filter).split(QStringLiteral(";;"));
        fd.setNameFilters(filters);
        // filterIndex counts from 1: 2 selects filters[1]. A value outside the list leaves Qt's
        // own choice in place.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
            fd.selectNameFilter(filters[r.filterIndex - 1]);
    }
    // Qt adds it to a typed name that has no extension.
    if (!r.defaultExt.isEmpty())
        fd.setDefaultSuffix(r.defaultExt);
    if (!r.fileName.isEmpty())
        fd.selectFile(r.fileName);
    // Cancelling gives an empty list, which the single-file methods turn into an empty string.
    if (fd.exec() != QDialog::Accepted)
        return {};
    return fd.selectedFiles();
}

std::optional<QString> WidgetDialogService::input(const InputRequest& r)
{
    QInputDialog box(dialogParent());
    box.setWindowTitle(r.caption);
    box.setLabelText(r.prompt);
    box.setTextEchoMode(r.password ? QLineEdit::Password : QLineEdit::Normal);
    box.setTextValue(r.defaultValue);
    // as wide as its title in the window's frame (the window system adds the program's name and
    // the frame's buttons), so the caption is read whole; the box takes its layout's size, so its
    // line edit asks for the width
    if (auto* linha = box.findChild<QLineEdit*>()) {
        // The line edit sits inside the layout's margins, so these come off the width wanted for
        // the whole box.
        const QMargins m = box.layout() ? box.layout()->contentsMargins() : QMargins();
        linha->setMinimumWidth(larguraParaTitulo(box) - m.left() - m.right());
    }
    // nullopt keeps a cancelled box apart from one accepted with empty text.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

int WidgetDialogService::exec(QDialog& dialog) { return dialog.exec(); }

// The answer comes from the first source that has one: the queue, the general default answer, the
// message's default button, its first button, then Ok. A queued answer is not checked against the
// buttons offered, so a test may return one the message never had.
Button ScriptedDialogService::show(const Message& message)
{
    shown_.push_back(message);
    if (!answers_.empty()) {
        Button b = answers_.front();
        answers_.pop_front();
        return b;
    }
    if (defaultAnswer_ != Button::None)
        return defaultAnswer_;
    if (message.defaultButton != Button::None)
        return message.defaultButton;
    return message.buttons.empty() ? Button::Ok : message.buttons.front();
}

QStringList ScriptedDialogService::chooseFiles(const FileChooserRequest& request)
{
    fileRequests_.push_back(request);
    // With no answer queued, the chooser behaves as if cancelled.
    if (fileAnswers_.empty())
        return {};
    QStringList answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogService::input(const InputRequest& request)
{
    inputRequests_.push_back(request);
    // An empty queue counts as cancelled too; a queued answer can also ask for that explicitly.
    if (inputAnswers_.empty())
        return std::nullopt;
    const InputAnswer answer = inputAnswers_.front();
    inputAnswers_.pop_front();
    if (answer.cancelled)
        return std::nullopt;
    return answer.text;
}

void ScriptedDialogService::answerDialog(const QString& name, DialogHandler handler)
{
    oneShotHandlers_.push_back({name, std::move(handler)});
}

void ScriptedDialogService::onDialog(const QString& name, DialogHandler handler)
{
    persistentHandlers_.push_back({name, std::move(handler)});
}

// One-shot handlers come before persistent ones, and within each list the first registered match
// wins. A one-shot is removed before it runs, so if it opens the same dialog again, the next
// handler answers. A persistent one is returned as a copy, so it may register others while running
// without invalidating itself.
std::optional<ScriptedDialogService::DialogHandler> ScriptedDialogService::takeHandler(const QDialog& dialog)
{
    for (auto it = oneShotHandlers_.begin(); it != oneShotHandlers_.end(); ++it) {
        if (nameMatches(it->name, dialog)) {
            DialogHandler h = std::move(it->handler);
            oneShotHandlers_.erase(it);
            return h;
        }
    }
    for (const auto& p : persistentHandlers_)
        if (nameMatches(p.name, dialog))
            return p.handler;
    return std::nullopt;
}

int ScriptedDialogService::exec(QDialog& dialog)
{
    DialogRun run;
    run.className = className(dialog);
    run.objectName = dialog.objectName();
    std::optional<DialogHandler> handler = takeHandler(dialog);

    // Hides the dialog on every way out, also when the handler throws; in that case the run is not
    // recorded. The handler must not delete the dialog, which is still used after it.
    struct HideAfter {
        QDialog& d;
        ~HideAfter() { if (d.isVisible()) d.hide(); }
    } hideAfter{dialog};

    // Shown without an event loop of its own: the handler drives the dialog directly and its
    // return value becomes the result.
    dialog.show();
    // Read after show(), so a title set while the dialog is being shown is caught.
    run.title = dialog.windowTitle();
    // Without a handler the dialog counts as rejected.
    int result = QDialog::Rejected;
    if (handler) {
        result = (*handler)(dialog);
        run.answered = true;
    }
    // Keeps dialog.result() equal to the value returned.
    dialog.setResult(result);
    run.result = result;
    // Recorded when the run ends, so a dialog opened by the handler is listed before the one that
    // opened it.
    dialogsRun_.push_back(run);
    return result;
}

QStringList ScriptedDialogService::texts() const
{
    QStringList out;
    for (const auto& m : shown_)
        out << m.text;
    return out;
}

// Empties the records, queued answers and handlers; defaultAnswer_ stays as it was set.
void ScriptedDialogService::clear()
{
    shown_.clear();
    answers_.clear();
    fileAnswers_.clear();
    fileRequests_.clear();
    inputAnswers_.clear();
    inputRequests_.clear();
    oneShotHandlers_.clear();
    persistentHandlers_.clear();
    dialogsRun_.clear();
}

ScopedScriptedDialogs::ScopedScriptedDialogs() { setDialogService(this); }
// Goes back to the widget service, not to one installed earlier, so these scopes are not meant to
// be nested.
ScopedScriptedDialogs::~ScopedScriptedDialogs() { setDialogService(nullptr); }

} // namespace kavro::ui
