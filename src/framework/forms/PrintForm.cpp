/*
 * Runs report actions one at a time per form and keeps a print set-up dialog for it. PrinterSetup
 * creates its printer and dialog on first use and hands back the same ones afterwards; show()
 * passes an accepted choice on to the report library.
 */
#include "framework/forms/PrintForm.h"

#include "platform/core/Exceptions.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"

#include <QPrintDialog>
#include <QPrinter>

namespace kavro::framework {

void executaAcaoRelatorio(QWidget* form, bool& busy, QObject* sender, const std::function<void(QObject*)>& action)
{
    if (QWidget* focused = form ? form->focusWidget() : nullptr)
        focused->clearFocus();
    if (busy)
        throw Abort();
    busy = true;
    // Declared after the busy test, so an aborted second click leaves the running action's flag
    // set. The destructor resets it on return and on exception alike.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{busy};
    if (action)
        action(sender);
}

PrinterSetup::PrinterSetup(QWidget* parent) : parent_(parent) {}

PrinterSetup::~PrinterSetup() = default;

QPrinter* PrinterSetup::printer()
{
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        report::CurrentPrinter::applyTo(*printer_);
    }
    return printer_.get();
}

QPrintDialog* PrinterSetup::dialog()
{
    if (!dialog_) {
        // The dialog works on this object's own printer, which is why show() can read the accepted
        // name from printer().
        dialog_ = new QPrintDialog(printer(), parent_);
        dialog_->setObjectName(QStringLiteral("PrintDialog1"));
        dialog_->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return dialog_;
}

void PrinterSetup::show()
{
    // the printer chosen becomes the library's current one, as the system's did
    if (ui::dialogs().exec(*dialog()) == QDialog::Accepted)
        report::CurrentPrinter::setPrinterName(printer()->printerName());
}

} // namespace kavro::framework
