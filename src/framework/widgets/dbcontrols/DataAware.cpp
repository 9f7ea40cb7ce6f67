#include "framework/widgets/dbcontrols/DataAware.h"

#include "platform/ui/EventGuard.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <mutex>

namespace kavro::framework {

void registerDataAwareControlClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerControlClass(TDBEdit::staticMetaObject, ControlClass::TDBEdit);
        registerControlClass(TDBMemo::staticMetaObject, ControlClass::TDBMemo);
        registerControlClass(TcxDBMemo::staticMetaObject, ControlClass::TcxDBMemo);
        registerControlClass(TDBComboBox::staticMetaObject, ControlClass::TDBComboBox);
        registerControlClass(TDBLookupComboBox::staticMetaObject, ControlClass::TDBLookupComboBox);
        registerControlClass(TDBCheckBox::staticMetaObject, ControlClass::TDBCheckBox);
        registerControlClass(TcxDBCheckBox::staticMetaObject, ControlClass::TcxDBCheckBox);
        registerControlClass(TDBRadioGroup::staticMetaObject, ControlClass::TCustomRadioGroup);
        registerControlClass(TcxDBRadioGroup::staticMetaObject, ControlClass::TcxDBRadioGroup);
        registerControlClass(TDBDateEdit::staticMetaObject, ControlClass::TDBDateEdit);
        registerControlClass(TcxDBDateEdit::staticMetaObject, ControlClass::TcxDBDateEdit);
        registerControlClass(TcxDBCalcEdit::staticMetaObject, ControlClass::TcxDBCalcEdit);
        registerControlClass(TcxDBCurrencyEdit::staticMetaObject, ControlClass::TcxDBCurrencyEdit);
        registerControlClass(TcxDBSpinEdit::staticMetaObject, ControlClass::TcxDBSpinEdit);
        registerControlClass(TDBText::staticMetaObject, ControlClass::None);
    });
}

namespace {

// A caption as the clerk reads it: without the shortcut's "&" and a closing ":".
QString semAtalho(QString texto)
{
    texto.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    texto = texto.trimmed();
    if (texto.endsWith(QLatin1Char(':')))
        texto.chop(1);
    return texto.trimmed();
}

// The text that names `control`: the label whose buddy it is, else the tab it is the page of.
QString legendaDoControle(QWidget* control)
{
    const QWidget* janela = control->window();
    for (const QLabel* rotulo : janela->findChildren<QLabel*>())
        if (rotulo->buddy() == control)
            return semAtalho(rotulo->text());
    // a tab's page: QTabWidget keeps its pages in a stacked widget of its own
    if (QWidget* pilha = control->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget()))
            if (const int i = abas->indexOf(control); i >= 0)
                return semAtalho(abas->tabText(i));
    return {};
}

} // namespace

void DataAware::nameFieldByLabel(bool escrevendo)
{
    db::Field* f = link_->field();
    // once a field: a record shown again looks for no label
    if (f == named_)
        return;
    // the window's labels are looked through once a control, once it is on screen (its buddies are set
    // by then), or when it writes what was typed: a dataset opened again gives new fields, and a search
    // of every label at each opening cost a one-row search several times its statement
    if (!legendaProcurada_) {
        if (!escrevendo && !control_->isVisible())
            return;
        legenda_ = legendaDoControle(control_);
        legendaProcurada_ = control_->isVisible() || !legenda_.isEmpty();
    }
    named_ = f;
    if (f && f->displayLabel.isEmpty() && !legenda_.isEmpty())
        f->displayLabel = legenda_;
}

DataAware::DataAware(QWidget* control) : control_(control), link_(new db::FieldDataLink(control))
{
    link_->onDataChange = [this] {
        ui::guard([&] {
            loading_ = true;
            struct Done {
                bool& f;
                ~Done() { f = false; }
            } done{loading_};
            nameFieldByLabel();
            dataChange();
        });
    };
    link_->onActiveChange = [this] {
        ui::guard([&] {
            nameFieldByLabel();
            editingChange();
        });
    };
    link_->onEditingChange = [this] { ui::guard([&] { editingChange(); }); };
    link_->onUpdateData = [this] {
        nameFieldByLabel(true);   // what was typed may be refused by its caption
        updateData();
    };
}

DataAware::~DataAware() = default;

bool DataAware::beginEdit()
{
    if (link_->editing())
        return link_->canModify();
    bool ok = false;
    const QVariant typed = controlValue();
    ui::guard([&] { ok = link_->edit(); });
    if (!ok) {
        QApplication::beep();
        return false;
    }
    // Entering edit state shows the record again: keep what the control held.
    if (controlValue() != typed) {
        loading_ = true;
        setControlValue(typed);
        loading_ = false;
    }
    return true;
}

void DataAware::userChanged()
{
    if (loading_)
        return;
    if (!link_->editing()) {
        if (!beginEdit()) {
            link_->reset();
            return;
        }
    }
    link_->modified();
}

bool DataAware::writeBack()
{
    const bool ok = ui::guard([&] { link_->updateRecord(); });
    if (!ok) {
        QPointer<QWidget> c(control_);
        QTimer::singleShot(0, control_, [c] {
            if (c && c->isVisible())
                c->setFocus(Qt::OtherFocusReason);
        });
    }
    return ok;
}

void DataAware::entered()
{
    if (OnEnter)
        ui::guard([&] { OnEnter(control_); });
}

void DataAware::exited()
{
    if (OnExit)
        ui::guard([&] { OnExit(control_); });
}

void DataAware::changed()
{
    if (OnChange)
        ui::guard([&] { OnChange(control_); });
}

bool DataAware::isExit(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::MenuBarFocusReason;
}

} // namespace kavro::framework
