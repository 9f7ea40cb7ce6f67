/*
 * Builds a dialog window of a tool strip over a scrolling client area and drives it from first
 * show to deletion. Showing it runs creation if still due, fits the window to its content and the
 * screen, calls the show handler, then grows for what that handler loaded. Keys are caught by an
 * application-wide filter, offered to the handlers and then dropped, passed on or replaced.
 * Closing by the window system or by a dialog result goes through one approval step, with
 * closeApproved_ keeping the handlers from running twice. Two small event filters, attached at the
 * first show, adapt date edits and memos.
 */
#include "framework/widgets/FramedForm.h"

#include "framework/widgets/ContentScrollArea.h"
#include "framework/widgets/OrdemTela.h"

#include "platform/ui/EventGuard.h"
#include "framework/widgets/TypedCharacter.h"
#include "platform/ui/DialogService.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kavro::framework {

namespace {

// A click into a date edit selects the day, month or year under the mouse, so the digits typed next
// replace it. An empty date (its special text shown at the minimum) starts from today at the first
// digit typed, so "17122026" gives 17/12/2026, and its calendar opens on the current month.
class DataAoClicarEDigitar : public QObject {
public:
    // The filter is a child of the date edit, so the two go together. It listens on the edit
    // itself for keys, on the inner line edit for mouse releases and on the calendar for its show
    // event, because each of these events arrives at a different object.
    explicit DataAoClicarEDigitar(QDateTimeEdit* data) : QObject(data), data_(data)
    {
        data->installEventFilter(this);
        for (QLineEdit* texto : data->findChildren<QLineEdit*>())
            texto->installEventFilter(this);
        if (data->calendarPopup() && data->calendarWidget())
            data->calendarWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease && o != data_ && qobject_cast<QLineEdit*>(o)) {
            auto* texto = static_cast<QLineEdit*>(o);
            // A selection already made, by dragging for instance, is left as it is; only a plain
            // click selects the section under the cursor.
            if (!texto->hasSelectedText() && data_->currentSection() != QDateTimeEdit::NoSection)
                data_->setSelectedSection(data_->currentSection());
        } else if (e->type() == QEvent::KeyPress && vazia() && !data_->isReadOnly()) {
            const QString digitado = static_cast<QKeyEvent*>(e)->text();
            if (digitado.size() == 1 && digitado.front().isDigit()) {
                // The date is set before the digit reaches the control, since the event is still
                // passed on below. Typing 1 in an empty field first gives today's date with its
                // first section selected, and the 1 then starts to replace that section. The field
                // is no longer empty after this, so the next digits pass untouched.
                data_->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
                data_->setCurrentSectionIndex(0);
                data_->setSelectedSection(data_->sectionAt(0));
            }
        } else if (e->type() == QEvent::Show && o == data_->calendarWidget() && vazia()) {
            const QDate hoje = QDate::currentDate();
            // Only the page shown changes, not the selected date; otherwise the calendar would
            // open at the minimum date that stands for empty.
            data_->calendarWidget()->setCurrentPage(hoje.year(), hoje.month());
        }
        return QObject::eventFilter(o, e);
    }

private:
    bool vazia() const
    {
        // Without a special text the minimum is an ordinary date, so such a field never counts as
        // empty.
        return !data_->specialValueText().isEmpty() && data_->dateTime() == data_->minimumDateTime();
    }

    QDateTimeEdit* data_;
};

// A memo of a form takes Tab as "next field", like every other field; Ctrl+Tab types a tab.
class TabNoMemo : public QObject {
public:
    explicit TabNoMemo(QPlainTextEdit* memo) : QObject(memo), memo_(memo)
    {
        // Plain Tab is handed to Qt's focus handling here, which leaves Ctrl+Tab as the key the
        // filter must catch itself.
        memo->setTabChangesFocus(true);
        memo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(e);
            if (tecla->key() == Qt::Key_Tab && (tecla->modifiers() & Qt::ControlModifier)) {
                if (!memo_->isReadOnly())
                    memo_->insertPlainText(QStringLiteral("\t"));
                // The key stops here even in a read-only memo, where no tab is inserted, so
                // Ctrl+Tab never goes on to the memo itself.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    QPlainTextEdit* memo_;
};

} // namespace

// The layout is built in a fixed order: strip, then client area, then the optional separator,
// which needs ToolBar1 and its layout to exist. FormCreate is not called here, because a virtual
// call from a base constructor would not reach the descendant's override.
FramedForm::FramedForm(FrameGeneration generation, QWidget* parent)
    : QDialog(parent), generation_(generation)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFrameShape(QFrame::NoFrame);
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    Panel_ToolBar->setPalette(white);
    Panel_ToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    strip->addWidget(Panel_TopToolBar);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    toolBarLayout_ = new QHBoxLayout(ToolBar1);
    toolBarLayout_->setContentsMargins(2, 0, 2, 2);
    toolBarLayout_->setSpacing(0);
    // This stretch stays the last item and pushes the buttons to the left. Widgets are inserted
    // before it by index, so the layout is never empty when a position is computed.
    toolBarLayout_->addStretch(1);
    strip->addWidget(ToolBar1);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    strip->addWidget(Bevel_Panel);

    outer->addWidget(Panel_ToolBar);

    // The client area scrolls when the screen is smaller than the form.
    clientScroll_ = new ContentScrollArea(this);
    clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
    clientArea_ = new QWidget;
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    // The client area is created without a parent because the scroll area takes ownership of it
    // here.
    clientScroll_->setWidget(clientArea_);
    outer->addWidget(clientScroll_, 1);

    if (generation_ == FrameGeneration::Second) {
        Panel_Separator_1 = new QFrame(ToolBar1);
        Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
        Panel_Separator_1->setFrameShape(QFrame::VLine);
        Panel_Separator_1->setFrameShadow(QFrame::Sunken);
        Panel_Separator_1->setFixedWidth(8);
        // The separator takes slot 0 and moves toolSlot_ to 1, so a second-generation form's own
        // buttons begin after it.
        addToolBarWidget(Panel_Separator_1);
    }

    setBorderIcons(false, false);
}

FramedForm::~FramedForm() = default;

QToolButton* FramedForm::addToolButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMinimumWidth(56);
    button->setFocusPolicy(Qt::NoFocus);   // speed buttons never take the focus
    addToolBarWidget(button);
    return button;
}

// toolSlot_ is the index where the next widget goes. Starting from 0, the first widget lands at 0
// and the second at 1, and the stretch moves right each time. Widgets placed without going through
// this method or insertToolBarWidget() would leave the count wrong.
void FramedForm::addToolBarWidget(QWidget* widget)
{
    widget->setParent(ToolBar1);
    toolBarLayout_->insertWidget(toolSlot_, widget);
    ++toolSlot_;
}

QFrame* FramedForm::addToolBarSeparator(const QString& name)
{
    auto* separator = new QFrame(ToolBar1);
    separator->setObjectName(name);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedWidth(8);
    addToolBarWidget(separator);
    return separator;
}

void FramedForm::insertToolBarWidget(int index, QWidget* widget)
{
    widget->setParent(ToolBar1);
    const int last = toolBarLayout_->count() - 1;   // the closing stretch stays last
    // With three widgets and the stretch, count is 4 and last is 3, so an index of 10 becomes 3
    // and a negative one becomes 0.
    index = std::clamp(index, 0, last);
    toolBarLayout_->insertWidget(index, widget);
    // A widget put before the slot shifts it. With toolSlot_ at 3, inserting at 1 moves the slot
    // to 4; inserting at 3 leaves it, and the next added button goes in front of the inserted
    // widget.
    if (index < toolSlot_)
        ++toolSlot_;
}

QMenu* FramedForm::addMenu(const QString& name)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
}

QAction* FramedForm::addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                                 const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    menu->addAction(action);
    addAction(action);   // the shortcut works while the menu is closed
    return action;
}

QAction* FramedForm::addMenuSeparator(QMenu* menu, const QString& name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

// The filter sits on the application, not on the form, so that keys are seen before any child
// control gets them. eventFilter() then has to discard those of other windows. Setting the same
// value again does nothing.
void FramedForm::setKeyPreview(bool on)
{
    if (on == keyPreview_)
        return;
    keyPreview_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void FramedForm::setBorderStyle(FormBorder border)
{
    border_ = border;
    setSizeGripEnabled(false);
}

// The whole set of window flags is replaced, so flags set earlier by other means are lost. Qt
// hides a visible window when its flags change, so this belongs before the show.
void FramedForm::setBorderIcons(bool minimize, bool maximize)
{
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximize)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
}

void FramedForm::ensureCreated()
{
    if (created_)
        return;
    // Set before the handler runs, so that a FormCreate which shows the form or calls
    // ensureCreated() does not start itself again.
    created_ = true;
    ui::guard([&] { FormCreate(this); });
}

int FramedForm::ShowModal()
{
    return ui::dialogs().exec(*this);
}

// FormDestroy runs at most once, and only for a form whose creation was started. It is called
// ahead of the deletion because in the destructor the descendant's override could no longer be
// reached.
void FramedForm::runDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    if (created_)
        ui::guard([&] { FormDestroy(this); });
}

// The form must have been allocated with new, and nothing may touch it after this call. From
// inside one of the form's own events use Release(), which lets the event finish first.
void FramedForm::Free()
{
    runDestroy();
    delete this;
}

void FramedForm::Release()
{
    runDestroy();
    deleteLater();
}

// Meant to be called from FormKeyPress with that handler's own key: nulling it makes previewKey()
// swallow the Enter. Any other character returns at once. Focus on the form itself counts as no
// active control.
void FramedForm::applyEnterRule(QChar& key, EnterVariant variant)
{
    if (key.unicode() != kEnter)
        return;
    QWidget* active = focusWidget();
    if (active == this)
        active = nullptr;
    switch (enterAction(variant, classifyActiveControl(active))) {
    case EnterAction::PassKey:
        return;
    case EnterAction::StepGridColumn: {
        QAbstractItemView* grid = owningItemView(active);
        stepGridColumn(grid);
        // from a cell editor the step has already ended the edit: the editor gets no Enter of its own
        if (active != grid)
            key = QChar();
        return;
    }
    case EnterAction::MoveFocus:
        key = QChar();
        // This goes through the override below, so Enter moves in the same screen order as Tab.
        focusNextPrevChild(true);
        return;
    }
}

bool FramedForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        ui::guard([&] { FormActivate(this); });
    // While the frame is still unknown, each move, resize or activation is a chance that the
    // window manager has now added it.
    if (molduraPendente_
        && (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::WindowActivate))
        ajustaMoldura();
    return QDialog::event(e);
}

// Once the window manager has framed the window (its frame is known only some time after the window
// is mapped), the frame too must lie inside the screen.
void FramedForm::ajustaMoldura()
{
    if (!molduraPendente_ || !isVisible() || molduraDaJanela(this).isNull())
        return;
    // Cleared before the window is moved, because the move and resize events that follow come back
    // through event() and would start the adjustment again.
    molduraPendente_ = false;
    if (!isMaximized() && !isFullScreen()) {
        ajustaJanelaNaTela(this);
        // Records the size as the form's own, so that resizeEvent() does not take it for the
        // user's.
        tamanhoAjustado_ = size();
    }
}

bool FramedForm::eventFilter(QObject* watched, QEvent* e)
{
    // A key sent again by previewKey() passes straight through; previewing it twice could replace
    // the character a second time.
    if (e->type() != QEvent::KeyPress || !keyPreview_ || replayingKey_)
        return QDialog::eventFilter(watched, e);
    auto* receiver = qobject_cast<QWidget*>(watched);
    // The filter sees the whole application's events, including those of objects that are not
    // widgets, so only this form and its descendants go further.
    if (!receiver || (receiver != this && !isAncestorOf(receiver)))
        return false;
    // A key the control ignores travels up to its parents; preview it once, at the active control.
    QWidget* active = focusWidget();
    if (active ? receiver != active : receiver != this)
        return false;
    return previewKey(receiver, static_cast<QKeyEvent*>(e));
}

// Returns true when the key must not reach the control. FormKeyDown comes first and can stop
// everything; FormKeyPress runs only for keys that type a character, so a function key ends after
// the first handler. A false result from the guard also consumes the key.
bool FramedForm::previewKey(QWidget* receiver, QKeyEvent* e)
{
    int key = e->key();
    if (!ui::guard([&] { FormKeyDown(receiver, key, e->modifiers()); }) || key == 0)
        return true;
    const QChar typed = typedCharacter(*e);
    if (typed.isNull())
        return false;
    QChar c = typed;
    if (!ui::guard([&] { FormKeyPress(receiver, c); }) || c.isNull())
        return true;
    if (c == typed)
        return false;
    // When the handler changes the character, say a comma into a point, the original event is
    // swallowed and a new one carrying the new character is sent to the same control. Of the
    // modifiers only Shift is kept.
    QKeyEvent replacement = keyEventFor(c, e->modifiers() & Qt::ShiftModifier);
    replayingKey_ = true;
    QCoreApplication::sendEvent(receiver, &replacement);
    replayingKey_ = false;
    return true;
}

void FramedForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous shows come from the window system, such as a restore from the task bar, and must
    // not run FormShow or fit the window again.
    if (e->spontaneous())
        return;
    ensureCreated();
    // Read before ajustaAoMostrar(), which sets shownOnce_. Creation comes earlier still, so that
    // controls built in FormCreate are included in the measured size.
    const bool primeira = !shownOnce_;
    ajustaAoMostrar();
    ui::guard([&] { FormShow(this); });
    cresceAoConteudo(centred_ || (primeira && posicaoDoQt_), primeira);
}

void FramedForm::ajustaAoMostrar()
{
    for (QScrollArea* rolagem : findChildren<QScrollArea*>()) {
        rolagem->horizontalScrollBar()->setValue(rolagem->horizontalScrollBar()->minimum());
        rolagem->verticalScrollBar()->setValue(rolagem->verticalScrollBar()->minimum());
    }
    const bool primeira = !shownOnce_;
    shownOnce_ = true;
    // The filters are attached once, to the controls that exist at the first show; date edits and
    // memos added later do not get them.
    if (primeira) {
        for (QDateTimeEdit* data : findChildren<QDateTimeEdit*>())
            new DataAoClicarEDigitar(data);
        for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
            if (!memo->tabChangesFocus())
                new TabNoMemo(memo);
    }
    // On later shows, a window the user sized or one of fixed size keeps its size and is only
    // brought back within the screen.
    if (!primeira && (tamanhoDoUsuario_ || border_ == FormBorder::Single)) {
        ajustaJanelaNaTela(this);
        return;
    }
    // as large as the content asks where the screen allows, never past the screen
    if (primeira)
        tamanhoProjeto_ = size();
    const QSize conteudo = tamanhoDoConteudo();
    // Each fit starts from the size at the first show, not from the last grown size, so the window
    // can shrink back. A design of 600x400 with content of 500x450 gives 600x450.
    resize(conteudo.isValid() ? tamanhoProjeto_.expandedTo(conteudo) : tamanhoProjeto_);
    ajustaJanelaNaTela(this, centred_ || (primeira && posicaoDoQt_));
    tamanhoAjustado_ = size();
    molduraPendente_ = molduraDaJanela(this).isNull();
    if (molduraPendente_)
        for (int espera : {100, 400, 1200})
            QTimer::singleShot(espera, this, [this] { ajustaMoldura(); });
    if (primeira && border_ == FormBorder::Single)
        setFixedSize(size());
}

QSize FramedForm::tamanhoDoConteudo()
{
    // the scroll area's hint is cached by the window's layout and not told when its content grows
    if (clientScroll_)
        clientScroll_->updateGeometry();
    if (layout())
        layout()->activate();
    return sizeHint().expandedTo(minimumSizeHint());
}

// Only ever enlarges. It leaves alone a window that is hidden, maximised, full screen or sized by
// the user, and a fixed one unless primeira is true, which is how cresceAoConteudoAtual() gets
// past that test.
void FramedForm::cresceAoConteudo(bool centra, bool primeira)
{
    const bool fixa = border_ == FormBorder::Single;
    if (!isVisible() || tamanhoDoUsuario_ || (fixa && !primeira) || isMaximized() || isFullScreen())
        return;
    const QSize conteudo = tamanhoDoConteudo();
    if (!conteudo.isValid() || (conteudo.width() <= width() && conteudo.height() <= height()))
        return;
    if (fixa) {   // a window of fixed size takes its size once, from what its first show loaded
        // A fixed size means equal minimum and maximum, which would block the resize; both limits
        // are lifted here and set again at the end.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    resize(size().expandedTo(conteudo));
    ajustaJanelaNaTela(this, centra);
    tamanhoAjustado_ = size();
    if (fixa)
        setFixedSize(size());
}

void FramedForm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // A resize counts as the user's only if it comes from the window system and starts from the
    // size the form last gave itself. After a fit to 600x400, a drag to 640x400 sets the flag,
    // while an event reporting 600x400 does not. Once set, the flag stays for the life of the
    // form.
    if (e->spontaneous() && isVisible() && !molduraPendente_ && !isMaximized() && !isFullScreen()
        && e->size() != tamanhoAjustado_ && e->oldSize() == tamanhoAjustado_)
        tamanhoDoUsuario_ = true;
}

bool FramedForm::focusNextPrevChild(bool next)
{
    // the first focus of a window, and the focus leaving a control being disabled or hidden, stay
    // Qt's; a step from a field follows the screen
    QWidget* atual = focusWidget();
    if (!atual || atual == this || !atual->isEnabled() || !atual->isVisible())
        return QDialog::focusNextPrevChild(next);
    return focaProximaNaTela(this, next) || QDialog::focusNextPrevChild(next);
}

// FormCloseQuery can refuse before FormClose chooses the action, which starts as caHide. A guard
// that reports false keeps the form open, as caNone does. Minimising also returns false, since the
// form is not closed. closeAction_ is stored only on approval, for afterClose().
bool FramedForm::approveClose()
{
    bool canClose = true;
    if (!ui::guard([&] { FormCloseQuery(this, canClose); }) || !canClose)
        return false;
    CloseAction action = CloseAction::caHide;
    if (!ui::guard([&] { FormClose(this, action); }) || action == CloseAction::caNone)
        return false;
    if (action == CloseAction::caMinimize) {
        showMinimized();
        return false;
    }
    closeAction_ = action;
    return true;
}

void FramedForm::afterClose()
{
    if (closeAction_ == CloseAction::caFree) {
        closeAction_ = CloseAction::caHide;
        // The form is still inside its own closeEvent() or done() here, so the deletion is
        // deferred. The action is reset first, so a second close does not ask for it again.
        Release();
    }
}

void FramedForm::closeEvent(QCloseEvent* e)
{
    if (!isVisible()) {
        e->accept();
        return;
    }
    if (!approveClose()) {
        e->ignore();
        return;
    }
    // QDialog::closeEvent() rejects the dialog, which arrives in done(); the flag sends that call
    // straight to the base instead of asking the handlers a second time.
    closeApproved_ = true;
    QDialog::closeEvent(e);
    closeApproved_ = false;
    afterClose();
}

void FramedForm::setVisible(bool visible)
{
    // This must be read before the base shows the window, because showing lets Qt place it and
    // also runs showEvent(), which uses the value.
    if (visible && !shownOnce_)
        posicaoDoQt_ = !testAttribute(Qt::WA_Moved);
    QDialog::setVisible(visible);
}

// Accepting and rejecting both end here, so a button that sets a result passes the same close
// handlers as the window's close icon. A refusal leaves the dialog open and drops the result.
void FramedForm::done(int result)
{
    if (closeApproved_ || !isVisible()) {
        QDialog::done(result);
        return;
    }
    if (!approveClose())
        return;
    closeApproved_ = true;
    QDialog::done(result);
    closeApproved_ = false;
    afterClose();
}

void FramedForm::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape do what the form's Enter rule and menus say, not the dialog's default button
    // or its rejection.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        e->ignore();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void FramedForm::contextMenuEvent(QContextMenuEvent* e)
{
    if (!popupMenu_) {
        QDialog::contextMenuEvent(e);
        return;
    }
    popupMenu_->popup(e->globalPos());
    e->accept();
}

} // namespace kavro::framework
