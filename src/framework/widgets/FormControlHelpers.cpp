/*
 * Switches the controls of a panel between editable and locked, and arranges and focuses controls.
 * A table from Qt meta-objects to control classes drives the switching: the two recursive walks
 * look up each child's class through its bases and choose between read-only, disabled and
 * untouched. The second walk hands its input fields to configuraEdicaoControle, which looks up the
 * exact class again. What must survive a lock, the former focus policy and the former colour, is
 * kept in dynamic properties on the widget itself. The layout helpers at the end work on geometry
 * and tags and do not use the table.
 */
#include "framework/widgets/FormControlHelpers.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/NumEdit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>
#include <map>

namespace kavro::framework {
namespace {

// What one widget class counts as, and whether classes derived from it inherit the answer.
struct Registration {
    ControlClass cls = ControlClass::Unknown;
    bool appliesToSubclasses = true;
};

QHash<const QMetaObject*, Registration>& registry()
{
    // Filled with the Qt defaults on first use, so a later registerControlClass call finds them in
    // place and can replace them.
    static QHash<const QMetaObject*, Registration> r = [] {
        QHash<const QMetaObject*, Registration> h;
        auto add = [&h](const QMetaObject& m, ControlClass c, bool sub = true) { h.insert(&m, {c, sub}); };
        // Plain QWidget and QFrame count as containers for the exact class only. Many Qt widgets
        // derive from them, and without this limit an unregistered one would be entered like a
        // panel.
        add(QWidget::staticMetaObject, ControlClass::Container, false);
        add(QFrame::staticMetaObject, ControlClass::Container, false);
        add(QGroupBox::staticMetaObject, ControlClass::Container);
        add(QTabWidget::staticMetaObject, ControlClass::Container);
        add(QStackedWidget::staticMetaObject, ControlClass::Container);
        add(QScrollArea::staticMetaObject, ControlClass::Container);
        add(QSplitter::staticMetaObject, ControlClass::Container);
        add(QLabel::staticMetaObject, ControlClass::None);
        add(QComboBox::staticMetaObject, ControlClass::None);
        add(QRadioButton::staticMetaObject, ControlClass::None);
        add(QLineEdit::staticMetaObject, ControlClass::TEdit);
        add(TNumEdit::staticMetaObject, ControlClass::TCustomEdit);
        add(QAbstractSpinBox::staticMetaObject, ControlClass::TCustomEdit);
        add(QDateTimeEdit::staticMetaObject, ControlClass::TcxDateEdit);
        add(QDateEdit::staticMetaObject, ControlClass::TcxDateEdit);
        add(QPlainTextEdit::staticMetaObject, ControlClass::TMemo);
        add(QTextEdit::staticMetaObject, ControlClass::TMemo);
        add(QPushButton::staticMetaObject, ControlClass::TButton);
        add(QToolButton::staticMetaObject, ControlClass::TSpeedButton);
        add(QCheckBox::staticMetaObject, ControlClass::TCheckBox);
        add(QAbstractItemView::staticMetaObject, ControlClass::TcxGrid);
        add(TDBGrid::staticMetaObject, ControlClass::TDBGrid);
        return h;
    }();
    return r;
}

bool among(ControlClass c, std::initializer_list<ControlClass> set)
{
    return std::find(set.begin(), set.end(), c) != set.end();
}

// Direct children only, in child order. Dialogs and other windows parented to the container are
// left out, so the walks do not reach into them.
QList<QWidget*> childControls(const QWidget* container)
{
    QList<QWidget*> out;
    for (QObject* o : container->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow())
            out << w;
    }
    return out;
}

void setReadOnly(QWidget* w, bool readOnly)
{
    // Setting an undeclared property would only create a dynamic one without effect, so a widget
    // lacking a writable readOnly is left as it is.
    const int i = w->metaObject()->indexOfProperty("readOnly");
    if (i >= 0 && w->metaObject()->property(i).isWritable())
        w->setProperty("readOnly", readOnly);
}

constexpr const char* kSavedFocusPolicy = "_kavro_tabFocusPolicy";

void setTabStop(QWidget* w, bool tabStop)
{
    const Qt::FocusPolicy policy = w->focusPolicy();
    if (tabStop) {
        const QVariant saved = w->property(kSavedFocusPolicy);
        if (saved.isValid())
            w->setFocusPolicy(Qt::FocusPolicy(saved.toInt()));
        else if (!(policy & Qt::TabFocus))
            w->setFocusPolicy(Qt::StrongFocus);
    } else if (policy & Qt::TabFocus) {
        // The policy is saved only while it still includes Tab, so repeating the call does not
        // overwrite it. A StrongFocus field is saved as such and becomes ClickFocus; a second call
        // finds no Tab bit and keeps the saved StrongFocus for the way back.
        w->setProperty(kSavedFocusPolicy, int(policy));
        w->setFocusPolicy(Qt::ClickFocus);
    }
}

QColor menuColour()
{
    return QApplication::palette("QMenu").color(QPalette::Window);
}

void setBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    // Some styles paint a combo box with the Button role rather than Base, so both are set.
    if (qobject_cast<QComboBox*>(w))
        p.setColor(QPalette::Button, colour);
    w->setPalette(p);
}

bool isEditLike(ControlClass c)
{
    // descendants of the single- and multi-line edit base class
    return among(c, {ControlClass::TEdit, ControlClass::TDBEdit, ControlClass::TCustomEdit, ControlClass::TMemo,
                     ControlClass::TDBMemo});
}

} // namespace

void registerControlClass(const QMetaObject& widgetClass, ControlClass controlClass, bool appliesToSubclasses)
{
    // The table keeps the address of the meta-object, which must therefore outlive it, as a
    // class's staticMetaObject does. A second registration of the same class replaces the first.
    registry().insert(&widgetClass, {controlClass, appliesToSubclasses});
}

ControlClass controlClassOf(const QWidget* widget)
{
    if (!widget)
        return ControlClass::Unknown;
    const auto& r = registry();
    for (const QMetaObject* m = widget->metaObject(); m; m = m->superClass()) {
        const auto it = r.constFind(m);
        if (it == r.constEnd())
            continue;
        if (m == widget->metaObject() || it->appliesToSubclasses)
            return it->cls;
        // The nearest registered base decides, even when it refuses subclasses. An unregistered
        // class derived directly from QFrame stops at the QFrame entry and is Unknown; the search
        // does not go on to QWidget.
        return ControlClass::Unknown;
    }
    return ControlClass::Unknown;
}

ControlClass exactControlClassOf(const QWidget* widget)
{
    if (!widget)
        return ControlClass::Unknown;
    const auto it = registry().constFind(widget->metaObject());
    return it == registry().constEnd() ? ControlClass::Unknown : it->cls;
}

namespace {
// A read-only edit looks read-only: the menu colour while it is locked, its own colour back after.
void pintaTrava(QWidget* w, bool travado)
{
    static const char* const corLivre = "kavroCorAntesDaTrava";
    if (travado) {
        // Recorded on the first lock only: a second lock in a row would otherwise save the menu
        // colour as the control's own.
        if (!w->property(corLivre).isValid())
            w->setProperty(corLivre, w->palette().color(QPalette::Base));
        setBackground(w, menuColour());
    } else if (const QVariant cor = w->property(corLivre); cor.isValid()) {
        setBackground(w, cor.value<QColor>());
        // An invalid QVariant removes the dynamic property, so the next lock records the colour
        // afresh.
        w->setProperty(corLivre, QVariant());
    }
}
} // namespace

// Walks the tree and changes the leaves, not the containers themselves. TEdit and TDBEdit become
// read-only and stay enabled, so their text can still be selected; the other edits, the memos and
// the listed classes are disabled. Classes in neither list, such as None, Unknown and TDBGrid,
// keep their state.
void habilitaControles(QWidget* container, bool habilita)
{
    if (!container)
        return;
    for (QWidget* child : childControls(container)) {
        const ControlClass c = controlClassOf(child);
        if (c == ControlClass::Container) {
            if (!childControls(child).isEmpty())
                habilitaControles(child, habilita);
            continue;
        }
        if (among(c, {ControlClass::TEdit, ControlClass::TDBEdit})) {
            setReadOnly(child, !habilita);
            pintaTrava(child, !habilita);
        } else if (isEditLike(c))
            child->setEnabled(habilita);
        else if (among(c, {ControlClass::TButton, ControlClass::TSpeedButton, ControlClass::TCustomRadioGroup,
                           ControlClass::TCheckBox, ControlClass::TDBCheckBox, ControlClass::TcxRadioGroup,
                           ControlClass::TcxDBRadioGroup, ControlClass::TcxDateEdit, ControlClass::TcxDBDateEdit,
                           ControlClass::TDBLookupComboBox, ControlClass::TcxDBCurrencyEdit, ControlClass::TcxGrid,
                           ControlClass::TcxDBCheckBox, ControlClass::TcxDBSpinEdit}))
            child->setEnabled(habilita);
    }
}

// Pass modo as 0 or 1, because the branches test it differently: buttons are enabled for 1 only,
// while fields are editable for anything but 0. Fields go through configuraEdicaoControle, which
// ignores TCustomEdit and unregistered subclasses, so those stay unchanged here.
void habilitaEdicaoControles(QWidget* container, int modo)
{
    if (!container)
        return;
    for (QWidget* child : childControls(container)) {
        const ControlClass c = controlClassOf(child);
        if (c == ControlClass::Container) {
            // a panel with a single control is not entered
            if (childControls(child).size() > 1)
                habilitaEdicaoControles(child, modo);
            continue;
        }
        if (isEditLike(c))
            configuraEdicaoControle(child, modo);
        else if (among(c, {ControlClass::TButton, ControlClass::TSpeedButton, ControlClass::TCustomRadioGroup,
                           ControlClass::TCheckBox, ControlClass::TDBCheckBox, ControlClass::TcxRadioGroup}))
            child->setEnabled(modo == 1);
        else if (c == ControlClass::TcxDBRadioGroup)
            setReadOnly(child, modo == 0);
        else if (among(c, {ControlClass::TcxDateEdit, ControlClass::TcxDBDateEdit, ControlClass::TDBLookupComboBox,
                           ControlClass::TcxDBCalcEdit, ControlClass::TDBComboBox}))
            configuraEdicaoControle(child, modo);
    }
}

void configuraEdicaoControle(QWidget* control, int modo)
{
    if (!control)
        return;
    // The exact class is used on purpose: a subclass that the walk accepted through its base falls
    // out here unless it has its own registration.
    const ControlClass c = exactControlClassOf(control);
    if (!among(c, {ControlClass::TEdit, ControlClass::TDBEdit, ControlClass::TMemo, ControlClass::TDBMemo,
                   ControlClass::TcxDateEdit, ControlClass::TcxDBDateEdit, ControlClass::TDBLookupComboBox,
                   ControlClass::TDBDateEdit, ControlClass::TcxDBCalcEdit, ControlClass::TDBComboBox,
                   ControlClass::TcxDBMemo}))
        return;
    const bool dxMemo = c == ControlClass::TcxDBMemo;
    if (modo != 0) {
        // Also undoes an earlier habilitaControles(false), which disables memos and date fields.
        // The read-only branch below does not disable anything. TcxDBMemo keeps its enabled state
        // and focus policy in both modes.
        if (!dxMemo)
            control->setEnabled(true);
        setReadOnly(control, false);
        if (!dxMemo)
            setTabStop(control, true);
        setBackground(control, Qt::white);
    } else {
        setReadOnly(control, true);
        if (among(c, {ControlClass::TMemo, ControlClass::TDBMemo}))
            setTabStop(control, true);   // a read-only memo can still be reached and scrolled
        else if (!dxMemo)
            setTabStop(control, false);
        setBackground(control, menuColour());
    }
}

void habilitaEdicaoControle(QWidget* control, bool editavel)
{
    configuraEdicaoControle(control, editavel ? 1 : 0);
}

// A missing or non-numeric tag reads as 0, so organizaBotoesToolBar treats an untagged control as
// tag 0.
int tagOf(const QObject* control)
{
    return control ? control->property("Tag").toInt() : 0;
}

void setTag(QObject* control, int tag)
{
    if (control)
        control->setProperty("Tag", tag);
}

void organizaBotoesToolBar(QWidget* toolbar)
{
    if (!toolbar)
        return;
    const QList<QWidget*> controls = childControls(toolbar);
    const int n = int(controls.size());
    QList<QWidget*> placed;
    for (int t = 0; t < n; ++t) {
        // The first control with the tag wins and later duplicates are not placed. With three
        // controls tagged 2, 0 and 5, the second goes first and the first follows; 5 lies outside
        // 0 to 2 and is not placed.
        const auto it = std::find_if(controls.begin(), controls.end(), [t](QWidget* w) { return tagOf(w) == t; });
        // isHidden asks whether the control was hidden explicitly, so this also works before the
        // tool bar is shown.
        if (it != controls.end() && !(*it)->isHidden())
            placed << *it;
    }
    if (auto* box = qobject_cast<QBoxLayout*>(toolbar->layout())) {
        for (int i = 0; i < placed.size(); ++i) {
            // Positions 0 to i - 1 already hold placed controls, so taking this one out from
            // further back does not shift them.
            box->removeWidget(placed[i]);
            box->insertWidget(i, placed[i]);
        }
        return;
    }
    int x = 0;
    for (QWidget* w : placed) {
        w->move(x, w->y());
        x += w->width();
    }
}

int larguraDaLegenda(const QPushButton* botao)
{
    // Polishing applies the style sheet first; otherwise the font measured below could differ from
    // the one drawn.
    botao->ensurePolished();
    const QString texto = QString(botao->text()).remove(QLatin1Char('&'));
    const QStyle* estilo = botao->style();
    // A text of 60 pixels with a margin of 6 and a frame of 2 needs 60 + 12 + 4 = 76; a 16 pixel
    // icon with its gap of 4 makes it 96.
    int largura = botao->fontMetrics().horizontalAdvance(texto) + 2 * estilo->pixelMetric(QStyle::PM_ButtonMargin, nullptr, botao)
                  + 2 * estilo->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, botao);
    if (!botao->icon().isNull())
        largura += botao->iconSize().width() + 4;
    return largura;
}

void alargaBotoesPelaLegenda(QWidget* painel)
{
    if (!painel || painel->layout())
        return;
    // A row is the set of buttons with exactly the same y; one pixel of difference makes another
    // row.
    std::map<int, QList<QPushButton*>> linhas;
    for (QPushButton* b : painel->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        linhas[b->y()] << b;
    // Starting from the present minimum means the panel's minimum width can grow but not shrink.
    int direita = painel->minimumWidth();
    for (auto& [topo, botoes] : linhas) {
        std::sort(botoes.begin(), botoes.end(), [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
        int desloca = 0;
        const int margem = botoes.first()->x();
        for (QPushButton* b : botoes) {
            const int antes = b->width();
            const int largura = std::max(antes, larguraDaLegenda(b));
            // Buttons 75 wide at x 8 and 91, needing 95 and 60: the first grows to 95 and the
            // shift becomes 20, so the second moves to 111 and keeps 75. Its right edge is 186,
            // and with the left margin of 8 repeated the panel needs 194.
            b->setGeometry(b->x() + desloca, topo, largura, b->height());
            desloca += largura - antes;
            direita = std::max(direita, b->geometry().right() + 1 + margem);
        }
    }
    painel->setMinimumWidth(direita);
}

void focaControle(QWidget* control)
{
    if (!control)
        return;
    // Collected from the control upwards but prepended, so the loop below runs from the outside
    // in. The window itself is not included.
    QList<QWidget*> chain;
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        chain.prepend(w);
    for (QWidget* item : chain) {
        // a page of a tab widget sits in the tab widget's stack
        if (QWidget* stack = item->parentWidget()) {
            // The page must become current before the visibility test below, since a control on a
            // hidden page does not count as visible. For nested tab widgets the outer page is
            // opened first.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(item) >= 0)
                tabs->setCurrentWidget(item);
        }
        // The last setFocus wins: the control itself if it can take the focus, otherwise its
        // nearest parent that could. isVisibleTo ignores whether the window is shown yet.
        if (item->isEnabled() && item->focusPolicy() != Qt::NoFocus && item->isVisibleTo(item->window()))
            item->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace kavro::framework
