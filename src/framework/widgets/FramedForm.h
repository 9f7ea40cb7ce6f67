#pragma once
// The frame every screen of the library shares: a white tool-bar strip at the top with flat buttons
// (Panel_ToolBar holding Panel_TopToolBar, ToolBar1 and the bottom line Bevel_Panel), a client area
// for the screen's own controls, the form's pop-up menu, key preview with the Enter rule, and the
// life-cycle handlers (FormCreate, FormShow, FormActivate, FormClose, FormDestroy) run through the
// event guard.
//
// Descendants build their content into clientArea() (a Designer form: ui.setupUi(clientArea())) and
// their buttons into the tool bar with addToolButton(). Handlers are virtual: a descendant overrides
// one and calls the base's version first, as the inherited handler.
//
// FormCreate runs once, when the form is created through makeForm() or at the latest when it is first
// shown. FormDestroy runs when the form is freed through Free(), Release() or a FormPtr, or closed
// with caFree; a form deleted by its Qt owner cleans up in its destructor.
#include "framework/widgets/EnterRule.h"

#include <QDialog>
#include <QKeySequence>
#include <QSize>
#include <memory>

class QAction;
class QFrame;
class QHBoxLayout;
class QMenu;
class QScrollArea;
class QToolButton;

namespace kavro::framework {

enum class FrameGeneration { First, Second };

enum class CloseAction { caNone, caHide, caFree, caMinimize };

enum class FormBorder { Single, Sizeable };

class FramedForm : public QDialog {
    Q_OBJECT

public:
    explicit FramedForm(FrameGeneration generation, QWidget* parent = nullptr);
    ~FramedForm() override;

    FrameGeneration generation() const { return generation_; }

    // The frame.
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;   // second generation only

    // The area below the tool bar for the descendant's controls, inside a scroll area that scrolls
    // only when the screen cannot hold the form.
    QWidget* clientArea() const { return clientArea_; }
    QScrollArea* clientScroll() const { return clientScroll_; }

    // Tool-bar slots: a flat button (or any widget) at the descendant's place of the tool bar, after
    // the ones added before.
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& hint);
    void addToolBarWidget(QWidget* widget);
    QFrame* addToolBarSeparator(const QString& name);
    // Puts a widget at a fixed position of the tool bar.
    void insertToolBarWidget(int index, QWidget* widget);

    // The form's pop-up menu (right click on the form). Items added with addMenuItem keep their
    // shortcuts active on the whole form while the menu is closed.
    QMenu* popupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    QMenu* addMenu(const QString& name);
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                         const QKeySequence& shortcut = {});
    QAction* addMenuSeparator(QMenu* menu, const QString& name);

    // Keys reach FormKeyDown and FormKeyPress before the focused control.
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on);

    FormBorder borderStyle() const { return border_; }
    void setBorderStyle(FormBorder border);
    // Minimise and maximise icons beside the system menu.
    void setBorderIcons(bool minimize, bool maximize);
    bool centredOnScreen() const { return centred_; }
    void setCentredOnScreen(bool on) { centred_ = on; }

    // Runs FormCreate unless it ran already.
    void ensureCreated();
    // Shows the form modally through the dialog service and returns its result.
    int ShowModal();
    // FormDestroy, then the form is deleted now (Free) or once pending events are handled (Release).
    void Free();
    void Release();

    // Handlers. Each takes the object that sent the event.
    virtual void FormCreate(QObject* Sender) {}
    virtual void FormShow(QObject* Sender) {}
    virtual void FormActivate(QObject* Sender) {}
    virtual void FormDestroy(QObject* Sender) {}
    virtual void FormCloseQuery(QObject* Sender, bool& canClose) {}
    virtual void FormClose(QObject* Sender, CloseAction& action) {}
    // Key preview: key set to 0 (FormKeyDown) or to a null character (FormKeyPress) consumes it;
    // FormKeyPress may also replace the typed character.
    virtual void FormKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift) {}
    virtual void FormKeyPress(QObject* Sender, QChar& key) {}

    // The Enter rule in one of its variants, for FormKeyPress: consumes Enter and moves the focus,
    // steps a data grid's column, or leaves the key to the control that keeps it.
    void applyEnterRule(QChar& key, EnterVariant variant);

    void done(int result) override;
    void setVisible(bool visible) override;
    // The window grows to what its content asks now (a panel shown after the show), within the
    // screen, unless the clerk sized it; a window of fixed size takes that size as its own.
    void cresceAoConteudoAtual() { cresceAoConteudo(false, true); }

protected:
    bool event(QEvent* event) override;
    void ajustaMoldura();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab and the Enter rule follow the screen (framework/OrdemTela.h).
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool previewKey(QWidget* receiver, QKeyEvent* event);
    // Sizes the window to its content within the screen, unless the clerk sized it, and shows the
    // top of every scrolled area.
    void ajustaAoMostrar();
    // The content's size as it is now: the client area's layout is read again, not its cached hint.
    QSize tamanhoDoConteudo();
    // After the show handler: what it loaded (a document's texts, grid columns) may need more room
    // than the fit gave; the window grows to it within the screen (a fixed window at its first show).
    void cresceAoConteudo(bool centra, bool primeira);
    // Runs the close handlers; false when the form stays open.
    bool approveClose();
    void afterClose();
    void runDestroy();

    FrameGeneration generation_;
    QWidget* clientArea_ = nullptr;
    QScrollArea* clientScroll_ = nullptr;
    QHBoxLayout* toolBarLayout_ = nullptr;
    int toolSlot_ = 0;
    QMenu* popupMenu_ = nullptr;
    bool keyPreview_ = false;
    bool replayingKey_ = false;
    FormBorder border_ = FormBorder::Sizeable;
    bool centred_ = false;
    // No one placed the window before its first show: Qt's guess of a place is replaced by the middle
    // of the screen.
    bool posicaoDoQt_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool shownOnce_ = false;
    // The size the form gave itself; a different size from the window system is the clerk's.
    QSize tamanhoProjeto_;
    QSize tamanhoAjustado_;
    bool tamanhoDoUsuario_ = false;
    // The frame the window manager adds is known only once the window is mapped.
    bool molduraPendente_ = false;
    bool closeApproved_ = false;
    CloseAction closeAction_ = CloseAction::caHide;
};

struct FormDeleter {
    void operator()(FramedForm* form) const { form->Free(); }
};

// Owns a form without a Qt owner; freeing it runs FormDestroy.
template <typename T>
using FormPtr = std::unique_ptr<T, FormDeleter>;

// Creates a form and runs its FormCreate.
template <typename T, typename... Args>
T* makeForm(Args&&... args)
{
    T* form = new T(std::forward<Args>(args)...);
    form->ensureCreated();
    return form;
}

template <typename T, typename... Args>
FormPtr<T> makeOwnedForm(Args&&... args)
{
    return FormPtr<T>(makeForm<T>(std::forward<Args>(args)...));
}

} // namespace kavro::framework
