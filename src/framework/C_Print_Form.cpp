/*
 * Builds the base print-parameter dialog and the guard that its two report buttons run through. A
 * click on either button goes to executaAcaoRelatorio, which runs the stored handler while
 * BotaoClicado is set. Both buttons share that flag, so a print cannot start inside a running
 * preview. FormCreate has to run before the buttons do anything, because it fills the empty
 * handlers and makes the connections. PrinterSetup creates its printer and its dialog on first use
 * and keeps them for the life of the form.
 */
#include "framework/C_Print_Form.h"

#include "core/U_KAVRO_Verificacoes.h"
#include "platform/ui/EventGuard.h"
#include "platform/core/Exceptions.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

void executaAcaoRelatorio(QWidget* form, bool& busy, QObject* sender, const std::function<void(QObject*)>& action)
{
    // Done before the busy test, so even a click that is then dropped ends the edit in the focused
    // field.
    if (QWidget* focused = form ? form->focusWidget() : nullptr)
        focused->clearFocus();
    // Reachable when the running action processes events and lets a second click in. The throw
    // comes before the flag is touched, so the outer action still owns it.
    if (busy)
        throw Abort();
    busy = true;
    // The destructor resets the flag on a normal return and on an exception alike. Declared above
    // the busy test, it would let an aborted click clear the flag of the action still running.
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
    // The current settings are read just once, so a later change of the library's current printer
    // does not reach a printer already created here.
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        report::CurrentPrinter::applyTo(*printer_);
    }
    return printer_.get();
}

QPrintDialog* PrinterSetup::dialog()
{
    // The dialog works on the same QPrinter that printer() returns, so an accepted choice is found
    // there afterwards.
    if (!dialog_) {
        dialog_ = new QPrintDialog(printer(), parent_);
        dialog_->setObjectName(QStringLiteral("PrintDialog1"));
        dialog_->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return dialog_;
}

// Only the printer's name is passed on; other choices, such as the page range, stay with this
// form's printer. A cancelled dialog leaves the current printer as it was.
void PrinterSetup::show()
{
    // the printer chosen becomes the library's current one, as the system's did
    if (ui::dialogs().exec(*dialog()) == QDialog::Accepted)
        report::CurrentPrinter::setPrinterName(printer()->printerName());
}

TF_Print_Form::TF_Print_Form(QWidget* parent) : TF_Global_Form(parent), printerSetup_(this)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setBorderStyle(FormBorder::Single);
    setBorderIcons(false, false);
    setKeyPreview(true);
    setCentredOnScreen(true);

    B_Visualiza = addToolButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibe o relatório no vídeo"));
    B_Visualiza->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprime o relatório"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Visualiza1 = addMenuItem(PopupMenu1, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"),
                             QKeySequence(QStringLiteral("Ctrl+L")));
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                           QKeySequence(QStringLiteral("Ctrl+P")));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);

    // Connected already in the constructor and without executaAcaoRelatorio, so Sair does not look
    // at BotaoClicado.
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
}

TF_Print_Form::~TF_Print_Form() = default;

QPrintDialog* TF_Print_Form::PrintDialog1() { return printerSetup_.dialog(); }
QPrinter* TF_Print_Form::printer() { return printerSetup_.printer(); }

void TF_Print_Form::FormCreate(QObject* Sender)
{
    TF_Global_Form::FormCreate(Sender);
    QCoreApplication::processEvents();
    // A handler that the descendant set before calling this is kept. The default goes through the
    // virtual method, so an override is reached without setting the handler.
    if (!EventoVisualizaFilho)
        EventoVisualizaFilho = [this](QObject* s) { B_VisualizaClick(s); };
    if (!EventoImprimeFilho)
        EventoImprimeFilho = [this](QObject* s) { B_ImprimeClick(s); };
    // The handler is read at the moment of the click, so one assigned after FormCreate still takes
    // effect. Running FormCreate twice would connect the buttons twice and run the action twice
    // for one click.
    ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this,
                   [this] { executaAcaoRelatorio(this, BotaoClicado, B_Visualiza, EventoVisualizaFilho); });
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this,
                   [this] { executaAcaoRelatorio(this, BotaoClicado, B_Imprime, EventoImprimeFilho); });
}

void TF_Print_Form::FormShow(QObject* Sender)
{
    TF_Global_Form::FormShow(Sender);
    // Asked again at each show, under the object name the form has by then; a descendant with its
    // own permission must have replaced F_Print_Form before this. One answer governs both buttons.
    const bool permitido = core::permiteAcao(QStringLiteral("print"), objectName());
    B_Imprime->setEnabled(permitido);
    B_Visualiza->setEnabled(permitido);
}

void TF_Print_Form::FormKeyPress(QObject* Sender, QChar& key)
{
    TF_Global_Form::FormKeyPress(Sender, key);
    // The key is passed by reference, so the Enter rule works on whatever the base form left in
    // it.
    applyEnterRule(key, EnterVariant::A);
}

void TF_Print_Form::B_VisualizaClick(QObject* /*Sender*/) {}

void TF_Print_Form::B_ImprimeClick(QObject* /*Sender*/) {}

void TF_Print_Form::B_ConfiguraClick(QObject* /*Sender*/)
{
    printerSetup_.show();
}

void TF_Print_Form::B_SairClick(QObject* Sender)
{
    TF_Global_Form::B_SairClick(Sender);
}

} // namespace kavro::framework
