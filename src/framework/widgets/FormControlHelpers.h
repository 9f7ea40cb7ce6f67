#pragma once
// Switching the input controls of a form (or of one panel of it) between editable and read-only,
// laying out tool-bar buttons by their tags, and bringing a control into view.
//
// Visual convention: an editable input control is white and a tab stop; a read-only one has the
// colour of menus and, except memos, is no tab stop.
//
// The rules are written over the control classes of the screens (ControlClass). Each Qt widget
// class stands for one of them:
//   QLineEdit               TEdit            QPushButton            TButton
//   TNumEdit, QSpinBox,     TCustomEdit      QToolButton            TSpeedButton
//     QDoubleSpinBox                         QCheckBox              TCheckBox
//   QPlainTextEdit,         TMemo            QAbstractItemView      TcxGrid
//     QTextEdit                              TDBGrid                TDBGrid
//   QDateEdit, QDateTimeEdit TcxDateEdit     QWidget, QFrame (exactly), QGroupBox, QTabWidget,
//   QComboBox, QRadioButton, QLabel: none      QStackedWidget, QScrollArea, QSplitter: containers
// A widget class of our own (the data-aware editors, a radio group) declares its stand-in with
// registerControlClass; a subclass counts as its nearest registered base, so the rules that accept
// descendants accept it, while configuraEdicaoControle, which acts on exact classes only, leaves
// unregistered subclasses alone. Read-only is set through the widget's "readOnly" property.
#include <QString>

class QMetaObject;
class QObject;
class QPushButton;
class QWidget;

namespace kavro::framework {

enum class ControlClass {
    Unknown,      // not a control of the screens (a part of a Qt composite widget)
    Container,    // panel, group box, page control, tab sheet
    None,         // a control that no rule names (labels, plain combo boxes, radio buttons)
    TEdit,
    TDBEdit,
    TCustomEdit,  // any other single-line edit
    TMemo,
    TDBMemo,
    TcxDBMemo,
    TButton,
    TSpeedButton,
    TCustomRadioGroup,
    TCheckBox,
    TDBCheckBox,
    TcxRadioGroup,
    TcxDBRadioGroup,
    TcxDateEdit,
    TcxDBDateEdit,
    TDBDateEdit,
    TDBLookupComboBox,
    TDBComboBox,
    TcxDBCurrencyEdit,
    TcxDBCalcEdit,
    TcxDBSpinEdit,
    TcxDBCheckBox,
    TcxGrid,
    TDBGrid,
};

// Declares the control class a widget class stands for; with appliesToSubclasses false only the
// class itself (not its subclasses) takes it.
void registerControlClass(const QMetaObject& widgetClass, ControlClass controlClass, bool appliesToSubclasses = true);
// The class a widget counts as (its own class or the nearest registered base).
ControlClass controlClassOf(const QWidget* widget);
// The class registered for exactly the widget's own class; Unknown otherwise.
ControlClass exactControlClassOf(const QWidget* widget);

// First generation: every child control, in child order; containers are entered first.
void habilitaControles(QWidget* container, bool habilita);
// Second generation: modo 1 editable, 0 read-only; containers with more than one child are entered.
void habilitaEdicaoControles(QWidget* container, int modo);
// One control of the exact classes TEdit, TDBEdit, TMemo, TDBMemo, TcxDateEdit, TcxDBDateEdit,
// TDBLookupComboBox, TDBDateEdit, TcxDBCalcEdit, TDBComboBox, TcxDBMemo; modo non-zero = editable.
void configuraEdicaoControle(QWidget* control, int modo);
void habilitaEdicaoControle(QWidget* control, bool editavel);

// The "Tag" of a control (a dynamic property; 0 when unset).
int tagOf(const QObject* control);
void setTag(QObject* control, int tag);

// Lays out the tool bar's controls from the left in the order of their tags 0 to n - 1 (n the number
// of controls). Without a layout each control is moved to its place; in a box layout the placed
// controls go to the front, in tag order, and the others follow in their previous order.
void organizaBotoesToolBar(QWidget* toolbar);

// The width a push button needs to show its caption whole: the text, the style's margins and frame
// and the icon, in the button's own font (its style sheet applied).
int larguraDaLegenda(const QPushButton* botao);

// Push buttons placed by hand in `painel` (no layout), in rows by their top: each button grows to
// its caption when narrower, and the buttons to its right in the same row move right by as much, so
// the order and the gaps stay. The panel's minimum width grows to hold the widest row.
void alargaBotoesPelaLegenda(QWidget* painel);

// Makes a control reachable and focused: from the outermost of its parents (below the window) down
// to the control, a tab page becomes its tab widget's current page and whatever can take the focus
// takes it.
void focaControle(QWidget* control);

} // namespace kavro::framework
