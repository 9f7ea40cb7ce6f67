/*
 * Turns an exception into a modal message: Translate takes the exception's text, asks the database
 * for user wording, fills the memo and runs the dialog through ui::dialogs(). The raw text stays
 * in sMensagemTecnica, so that the copy command can join it with what the memo shows.
 * instalaTratamentoErros routes application errors to the global F_Erro and uses a plain error box
 * while that pointer is null. Accounting errors leave this path early, through a function kept in
 * a slot that is empty until instalaInconsistenciasContabeis fills it.
 */
#include "framework/forms/U_Erro.h"

#include "platform/ui/EventGuard.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::framework {

// The constructor does not set this. The installed handler tests it at each error, so the dialog
// may be assigned after the handler is installed.
TF_Erro* F_Erro = nullptr;

// A normal dialog frame, so that the clerk can move the message off the form it explains.
TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName("F_Erro");
    setWindowTitle("Mensagem");
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(460, 220);

    Image1 = new QLabel(this);  // background picture over the whole form
    Image1->setObjectName("Image1");
    // rect() is read after the resize above, so the label covers 460 by 220. It stays out of the
    // layout, which would otherwise give it a cell of its own.
    Image1->setGeometry(rect());
    Image1->lower();

    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    Image2->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Makes Qt emit customContextMenuRequested instead of opening the editor's own menu; the last
    // connection below answers it with PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key presses go first to the memo while it has the focus; the filter lets them close the
    // dialog from there.
    Memo1->installEventFilter(this);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("&OK");
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setMinimumWidth(90);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* copiar = PopupMenu1->addAction("Copiar informações técnicas");
    copiar->setObjectName("Copiarinformaestcnicas1");
    QAction* fechar = PopupMenu1->addAction("Fechar");
    fechar->setObjectName("Fechar1");
    fechar->setShortcut(QKeySequence(Qt::Key_Return));

    auto* top = new QHBoxLayout;
    top->addWidget(Image2);
    top->addWidget(Memo1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    ui::connectGuarded(copiar, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    ui::connectGuarded(fechar, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    ui::connectGuarded(Memo1, &QWidget::customContextMenuRequested, this,
                              [this](const QPoint& p) { PopupMenu1->popup(Memo1->mapToGlobal(p)); });
}

bool TF_Erro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key, Key_Enter the keypad one. Returning true stops the event
        // before the memo sees it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SpeedButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TF_Erro::traduzMensagem(const QString& mensagem)
{
    QString texto;
    // This runs while another error is being handled, so a failure must not escape and take the
    // place of the message to show.
    try {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << "select kavro.pkg_erro.mensagem_erro(:1) mensagem from dual";
        q.paramByName("1").setAsString(mensagem);
        q.open();
        texto = q.fieldByName("mensagem").asString();
    } catch (...) {
        // The database cannot translate (connection lost, no session yet): the raw text is shown.
    }
    return texto.trimmed().isEmpty() ? mensagem : texto;
}

void TF_Erro::Translate(const std::exception& e)
{
    const QString mensagem = exceptionMessage(e);
    // Tested before anything is stored: an accounting error opens no dialog and leaves the memo
    // and technical text of the previous message as they were.
    if (mensagem.contains("CTB_ONLINE")) {
        processaInconsistenciaContabil();
        return;
    }
    sMensagemTecnica = mensagem;
    Memo1->setPlainText(traduzMensagem(mensagem));
    ui::dialogs().exec(*this);
}

namespace {

std::function<void()>& inconsistenciasContabeis()
{
    // A function-local static is built on first use, so installing works even during the start-up
    // of other units.
    static std::function<void()> mostra;
    return mostra;
}

} // namespace

void instalaInconsistenciasContabeis(std::function<void()> mostra) { inconsistenciasContabeis() = std::move(mostra); }

void TF_Erro::processaInconsistenciaContabil()
{
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (const auto& mostra = inconsistenciasContabeis())
        mostra();
}

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

QString TF_Erro::informacoesTecnicas() const
{
    // With "A" in the memo and "B" as raw text this gives five lines: the first heading, A, a
    // blank line, the second heading, B.
    return QStringList{"****** Mensagem Exibida ******", Memo1->toPlainText(), QString(),
                       "****** Mensagem Técnica ******", sMensagemTecnica}
        .join('\n');
}

void TF_Erro::Copiarinformaestcnicas1Click() { QApplication::clipboard()->setText(informacoesTecnicas()); }

void instalaTratamentoErros()
{
    // One handler for the event guard, the grids and the editors.
    setApplicationErrorHandler([](const std::exception& e) {
        if (F_Erro)
            F_Erro->Translate(e);
        else
            ui::dialogs().error(exceptionMessage(e));
    });
}

} // namespace kavro::framework
