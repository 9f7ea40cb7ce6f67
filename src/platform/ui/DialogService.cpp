#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kavro::ui {
namespace {
DialogService* g_service = nullptr;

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

Button fromStandard(int b, const std::vector<Button>& offered)
{
    for (Button o : offered)
        if (toStandard(o) == b)
            return o;
    return Button::None;
}
} // namespace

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

DialogService& dialogs()
{
    static WidgetDialogService widgets;
    return g_service ? *g_service : widgets;
}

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
    std::vector<Button> buttons = m.buttons.empty() ? std::vector<Button>{Button::Ok} : m.buttons;
    QMessageBox box(icon, m.caption.isEmpty() ? QApplication::applicationDisplayName() : m.caption, m.text);
    QMessageBox::StandardButtons set;
    for (Button b : buttons)
        set |= toStandard(b);
    box.setStandardButtons(set);
    if (m.defaultButton != Button::None)
        box.setDefaultButton(toStandard(m.defaultButton));
    return fromStandard(box.exec(), buttons);
}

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

QStringList ScriptedDialogService::texts() const
{
    QStringList out;
    for (const auto& m : shown_)
        out << m.text;
    return out;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() { setDialogService(this); }
ScopedScriptedDialogs::~ScopedScriptedDialogs() { setDialogService(nullptr); }

} // namespace kavro::ui
