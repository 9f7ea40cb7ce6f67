#pragma once
// The print-parameter dialogs of both generations: PrintFormOf<G> under TF_Print_Form and
// TF_Print_Form5. The user sets the report's parameters and presses Visualiza or Imprime; the
// descendant does the work in its B_VisualizaClick / B_ImprimeClick, and the base makes sure that a
// click while a report is being produced is ignored (the click guard, installed by FormCreate).
// The generation G (GeracaoImpressao2, GeracaoImpressao5) names the plain form it stands on, the
// form's name, the buttons' hints, the hidden export buttons, the print right and the Enter rule.
#include "core/U_KAVRO_Verificacoes.h"
#include "framework/widgets/FramedForm.h"
#include "platform/ui/EventGuard.h"

#include <QCoreApplication>
#include <QStyle>
#include <QToolButton>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;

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

template <class G>
class PrintFormOf : public G::Plain {
public:
    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;   // second generation only, invisible
    QToolButton* B_Envia = nullptr;      // second generation only, invisible
    QToolButton* B_Sair = nullptr;
    QPrintDialog* PrintDialog1() { return printerSetup_.dialog(); }
    QPrinter* printer() { return printerSetup_.printer(); }

    // A report action of this form is running.
    bool botaoClicado() const { return BotaoClicado; }

    void FormCreate(QObject* Sender) override
    {
        G::Plain::FormCreate(Sender);
        QCoreApplication::processEvents();
        if (!EventoVisualizaFilho)
            EventoVisualizaFilho = [this](QObject* s) { B_VisualizaClick(s); };
        if (!EventoImprimeFilho)
            EventoImprimeFilho = [this](QObject* s) { B_ImprimeClick(s); };
        ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this,
                           [this] { executaAcaoRelatorio(this, BotaoClicado, B_Visualiza, EventoVisualizaFilho); });
        ui::connectGuarded(B_Imprime, &QToolButton::clicked, this,
                           [this] { executaAcaoRelatorio(this, BotaoClicado, B_Imprime, EventoImprimeFilho); });
    }
    void FormShow(QObject* Sender) override
    {
        G::Plain::FormShow(Sender);
        if (!G::direitoImpressao)
            return;
        const bool permitido = core::permiteAcao(QStringLiteral("print"), this->objectName());
        B_Imprime->setEnabled(permitido);
        B_Visualiza->setEnabled(permitido);
    }
    void FormKeyPress(QObject* Sender, QChar& key) override
    {
        G::Plain::FormKeyPress(Sender, key);
        this->applyEnterRule(key, G::enter);
    }
    // Nothing in the base: the descendant's handlers do the work and call these as inherited.
    virtual void B_VisualizaClick(QObject* /*Sender*/) {}
    virtual void B_ImprimeClick(QObject* /*Sender*/) {}
    virtual void B_ConfiguraClick(QObject* /*Sender*/) { printerSetup_.show(); }
    virtual void B_SairClick(QObject* /*Sender*/) { this->close(); }

protected:
    explicit PrintFormOf(QWidget* parent) : G::Plain(parent), printerSetup_(this)
    {
        this->setObjectName(QString::fromUtf8(G::objectName));
        this->setWindowTitle(QStringLiteral("Relatorio"));
        this->setBorderStyle(FormBorder::Single);
        if (G::semBotoesMoldura)
            this->setBorderIcons(false, false);
        this->setKeyPreview(true);
        this->setCentredOnScreen(true);

        B_Visualiza = this->addToolButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                          QString::fromUtf8(G::dicaVisualiza));
        B_Visualiza->setIcon(this->style()->standardIcon(QStyle::SP_FileDialogContentsView));
        B_Imprime = this->addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                        QString::fromUtf8(G::dicaImprime));
        if (G::botoesExportacao) {
            B_Exportar = this->addToolButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                             QStringLiteral("Exportar"));
            B_Exportar->setVisible(false);
            B_Envia = this->addToolButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"), QStringLiteral("Enviar E-mail"));
            B_Envia->setVisible(false);
        }
        B_Sair = this->addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QString::fromUtf8(G::dicaSair));
        B_Sair->setIcon(this->style()->standardIcon(QStyle::SP_DialogCloseButton));
        ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    }

    // The descendant's handlers of the two buttons, run by the click guard; FormCreate fills the
    // empty ones with B_VisualizaClick / B_ImprimeClick.
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;

private:
    bool BotaoClicado = false;
    PrinterSetup printerSetup_;
};

} // namespace kavro::framework
