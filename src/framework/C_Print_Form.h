#pragma once
// TF_Print_Form: the base of the first generation's print-parameter dialogs. The user sets the
// report's parameters and presses Visualiza or Imprime; the descendant does the work in its
// B_VisualizaClick / B_ImprimeClick, and the base makes sure that a click while a report is being
// produced is ignored (the click guard, installed by FormCreate).
#include "framework/C_Global_Form.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPrintDialog;
class QPrinter;
class QToolButton;

namespace kavro::framework {

// The click guard of the report buttons: the form's focused control is cleared (so that the field
// being typed finishes its exit), a click while another report action runs is silently aborted, and
// the action runs with `busy` set, cleared again also when the action fails.
void executaAcaoRelatorio(QWidget* form, bool& busy, QObject* sender, const std::function<void(QObject*)>& action);

// The printer set-up dialog of the print forms (page numbers enabled), over a printer of its own
// that starts from the library's current printer settings (platform/report/PrinterSettings.h).
class PrinterSetup {
public:
    explicit PrinterSetup(QWidget* parent);
    ~PrinterSetup();
    QPrinter* printer();
    QPrintDialog* dialog();
    // Shows the dialog through the dialog service; the printer chosen becomes the current one.
    void show();

private:
    QWidget* parent_;
    std::unique_ptr<QPrinter> printer_;
    QPrintDialog* dialog_ = nullptr;
};

class TF_Print_Form : public TF_Global_Form {
    Q_OBJECT

public:
    explicit TF_Print_Form(QWidget* parent = nullptr);
    ~TF_Print_Form() override;

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Visualiza1 = nullptr;   // Ctrl+L
    QAction* Imprime1 = nullptr;     // Ctrl+P
    QAction* N1 = nullptr;
    QAction* Sair1 = nullptr;        // Esc
    QPrintDialog* PrintDialog1();
    QPrinter* printer();

    // A report action of this form is running.
    bool botaoClicado() const { return BotaoClicado; }

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;
    // Nothing in the base: the descendant's handlers do the work and call these as inherited.
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_ConfiguraClick(QObject* Sender);
    void B_SairClick(QObject* Sender) override;

protected:
    // The descendant's handlers of the two buttons, run by the click guard; FormCreate fills the
    // empty ones with B_VisualizaClick / B_ImprimeClick.
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;

private:
    bool BotaoClicado = false;
    PrinterSetup printerSetup_;
};

} // namespace kavro::framework
