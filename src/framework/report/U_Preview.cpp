/*
 * Previews a report in a modal window with page buttons, a page number field, a zoom list and a
 * popup menu. Execute() stores a function that produces the document and shows the form;
 * FormShow() focuses the number field, and that focus runs produce(), which lays the report out
 * once per showing and gives it to the viewer. Commands that turn pages or print call produce()
 * first, so they work whichever comes first. The viewer's signals bring the page and the status
 * back to the field and the label, and eventFilter() routes the field's keys and focus changes.
 */
#include "framework/report/U_Preview.h"

#include "platform/ui/EventGuard.h"
#include "framework/widgets/NumEdit.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::framework {

TF_Preview* F_Preview = nullptr;

namespace {

// With the viewer's single step of 20 pixels, a key moves 200.
constexpr int kPassosPagina = 10;   // Page Up / Page Down scroll this many steps

QLabel* rotulo(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setContentsMargins(8, 0, 4, 0);
    return label;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : FramedForm(FrameGeneration::First, parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setBorderStyle(FormBorder::Sizeable);
    setBorderIcons(true, true);
    setCentredOnScreen(true);
    setWindowState(Qt::WindowMaximized);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    addToolBarSeparator(QStringLiteral("ToolButton1"));
    SpeedButton3 = addToolButton(QStringLiteral("SpeedButton3"), QString(), QStringLiteral("Primeira página"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4 = addToolButton(QStringLiteral("SpeedButton4"), QString(), QStringLiteral("Página anterior"));
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    SpeedButton5 = addToolButton(QStringLiteral("SpeedButton5"), QString(), QStringLiteral("Próxima página"));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6 = addToolButton(QStringLiteral("SpeedButton6"), QString(), QStringLiteral("Última página"));
    SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        b->setMinimumWidth(28);

    Label2 = rotulo(ToolBar1, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    addToolBarWidget(Label2);
    NumEdit1 = new TNumEdit(ToolBar1);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setFixedWidth(60);
    addToolBarWidget(NumEdit1);
    Label3 = rotulo(ToolBar1, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    addToolBarWidget(Label3);
    AdrockComboBox1 = new QComboBox(ToolBar1);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    addToolBarWidget(AdrockComboBox1);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ppViewer1 = new ReportViewer(clientArea());
    ppViewer1->setDeadSpace(30);
    // Setting the percentage also switches the zoom to Percentage, so the page width has to be
    // chosen after it.
    ppViewer1->setZoomPercentage(100);
    ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    layout->addWidget(ppViewer1, 1);
    Label1 = rotulo(ppViewer1->viewport(), QStringLiteral("Label1"), QStringLiteral("Label1"));
    Label1->hide();   // lies under the pages
    Panel1 = new QFrame(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* status = new QHBoxLayout(Panel1);
    status->setContentsMargins(4, 2, 4, 2);
    L_Status = rotulo(Panel1, QStringLiteral("L_Status"), QStringLiteral("..."));
    status->addWidget(L_Status, 1);
    layout->addWidget(Panel1);

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(QStringLiteral("Ctrl+P")));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Irparapgina1 = addMenuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                               QKeySequence(QStringLiteral("Ctrl+G")));
    Zoom1 = addMenuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(QStringLiteral("Ctrl+Z")));
    N3 = addMenuSeparator(PopupMenu1, QStringLiteral("N3"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);

    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });
    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    ui::connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    ui::connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });
    ui::connectGuarded(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    ui::connectGuarded(Irparapgina1, &QAction::triggered, this, [this] { Irparapgina1Click(Irparapgina1); });
    ui::connectGuarded(Zoom1, &QAction::triggered, this, [this] { Zoom1Click(Zoom1); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
    // Connected after the list is filled: the first item moves the index from -1 to 0, and a
    // handler connected by then would use ppViewer1 before it is created.
    ui::connectGuarded(AdrockComboBox1, &QComboBox::currentIndexChanged, this,
                   [this] { AdrockComboBox1Change(AdrockComboBox1); });
    ui::connectGuarded(ppViewer1, &ReportViewer::pageChanged, this, [this] { ppViewer1PageChange(ppViewer1); });
    ui::connectGuarded(ppViewer1, &ReportViewer::statusChanged, this, [this] { ppViewer1StatusChange(ppViewer1); });

    // Both filters lead to eventFilter(): the field's for focus and keys, the label's for a click.
    NumEdit1->installEventFilter(this);
    L_Status->installEventFilter(this);
}

void TF_Preview::setReport(report::Report& report)
{
    // Only a reference is kept and the layout waits for produce(), so the report must outlive the
    // preview's use of it.
    producer_ = [&report] { return report.layout(); };
}

void TF_Preview::setDocument(report::Document document)
{
    // The function keeps the document and returns a copy on each call, so a later showing gets it
    // whole again.
    producer_ = [document = std::move(document)] { return document; };
}

void TF_Preview::setProducer(std::function<report::Document()> produce)
{
    producer_ = std::move(produce);
}

void TF_Preview::Execute(report::Report& Report)
{
    // The producer has to be in place before the form shows, since showing it already asks for the
    // document.
    setReport(Report);
    ShowModal();
}

void TF_Preview::Execute(report::Document document)
{
    setDocument(std::move(document));
    ShowModal();
}

void TF_Preview::Execute(std::function<report::Document()> produce)
{
    setProducer(std::move(produce));
    ShowModal();
}

void TF_Preview::produce()
{
    // Without a producer Executed stays false, so one set later is still picked up by the next
    // command.
    if (Executed || !producer_)
        return;
    ppViewer1->setDocument(producer_());
    // Set last: when the layout throws, the flag stays false and the next command tries again.
    Executed = true;
}

void TF_Preview::FormShow(QObject* Sender)
{
    FramedForm::FormShow(Sender);
    // A form shown again lays its report out anew; this must come before the focus below, which
    // leads to produce().
    Executed = false;
    {
        const QSignalBlocker quiet(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);
    }
    NumEdit1->setFocus();
}

void TF_Preview::NumEdit1Enter(QObject* /*Sender*/)
{
    produce();
}

void TF_Preview::NumEdit1Exit(QObject* /*Sender*/)
{
    produce();
    // The viewer limits the number and answers with pageChanged, which corrects the field: 0
    // becomes 1, and 99 in a report of five pages becomes 5.
    ppViewer1->GotoPage(int(NumEdit1->Value()));
}

// Handles the keys that scroll or turn pages while the focus stays in the number field. A key used
// here is set to 0, which tells eventFilter() to keep it from the field.
void TF_Preview::NumEdit1KeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift)
{
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    // Keys of the numeric pad carry a modifier of their own, which is masked out so that Ctrl+End
    // works there too; Ctrl with Shift does not count.
    const bool ctrlOnly = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes to the typed page just as leaving the field does, but the focus stays.
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        produce();
        if (vertical->value() != 0) {
            // The scroll bar limits the value, so from 150 this stops at 0 and the next press
            // turns the page.
            vertical->setValue(vertical->value() - kPassosPagina * vertical->singleStep());
        } else {
            ppViewer1->PriorPage();
            // Read after the page turn, because GotoPage() scrolls to the top and fits the range
            // to the new page; reading on upwards continues from its bottom.
            vertical->setValue(vertical->maximum());
        }
        break;
    case Qt::Key_PageDown:
        produce();
        // With a range of 254 the presses go to 200, then 254, and the third turns the page. A
        // page that fits the window has a maximum of 0 and turns at once.
        if (vertical->value() != vertical->maximum()) {
            vertical->setValue(vertical->value() + kPassosPagina * vertical->singleStep());
        } else {
            ppViewer1->NextPage();
            vertical->setValue(0);
        }
        break;
    case Qt::Key_End:
        produce();
        // With Ctrl the key moves through the document, without it within the page; Home mirrors
        // this.
        if (ctrlOnly)
            ppViewer1->LastPage();
        else
            vertical->setValue(vertical->maximum());
        break;
    case Qt::Key_Home:
        produce();
        if (ctrlOnly)
            ppViewer1->FirstPage();
        else
            vertical->setValue(0);
        break;
    case Qt::Key_Left:
        // The arrows move one step and touch only the scroll bars, so they do not ask for the
        // document.
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case Qt::Key_Right:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    case Qt::Key_Up:
        vertical->setValue(vertical->value() - vertical->singleStep());
        break;
    case Qt::Key_Down:
        vertical->setValue(vertical->value() + vertical->singleStep());
        break;
    default:
        // Returns before the key is cleared, so digits and editing keys still reach the field.
        return;   // left to the field
    }
    key = 0;
}

void TF_Preview::ppViewer1PageChange(QObject* /*Sender*/)
{
    // The field follows the page really shown, which is 0 for a document without pages.
    NumEdit1->setValue(ppViewer1->AbsolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject* /*Sender*/)
{
    L_Status->setText(ppViewer1->statusText());
}

void TF_Preview::SpeedButton3Click(QObject* /*Sender*/)
{
    produce();
    ppViewer1->FirstPage();
}

void TF_Preview::SpeedButton4Click(QObject* /*Sender*/)
{
    produce();
    ppViewer1->PriorPage();
}

void TF_Preview::SpeedButton5Click(QObject* /*Sender*/)
{
    produce();
    ppViewer1->NextPage();
}

void TF_Preview::SpeedButton6Click(QObject* /*Sender*/)
{
    produce();
    ppViewer1->LastPage();
}

void TF_Preview::B_ImprimeClick(QObject* /*Sender*/)
{
    // Lays the report out if that has not happened yet; the viewer then opens no dialog for a
    // document without pages.
    produce();
    ppViewer1->Print();
}

void TF_Preview::SpeedButton1Click(QObject* Sender)
{
    B_ImprimeClick(Sender);
}

void TF_Preview::B_SairClick(QObject* /*Sender*/)
{
    close();
}

void TF_Preview::SpeedButton2Click(QObject* Sender)
{
    B_SairClick(Sender);
}

void TF_Preview::Imprime1Click(QObject* /*Sender*/)
{
    // Goes through the button, so the menu item does nothing while the button is disabled.
    B_Imprime->click();
}

void TF_Preview::Sair1Click(QObject* /*Sender*/)
{
    B_Sair->click();
}

void TF_Preview::Irparapgina1Click(QObject* /*Sender*/)
{
    // The focus also runs NumEdit1Enter(), and leaving the field later goes to the number typed.
    NumEdit1->setFocus();
}

void TF_Preview::Zoom1Click(QObject* /*Sender*/)
{
    AdrockComboBox1->setFocus();
}

void TF_Preview::AdrockComboBox1Change(QObject* /*Sender*/)
{
    using Zoom = ReportViewer::ZoomSetting;
    // Chosen by text, not by position: these strings must match the items added in the
    // constructor, and a new percentage needs only a new item.
    const QString escolha = AdrockComboBox1->currentText();
    if (escolha == u"Largura da Página") {
        ppViewer1->setZoomSetting(Zoom::PageWidth);
    } else if (escolha == u"Página Inteira") {
        ppViewer1->setZoomSetting(Zoom::WholePage);
    } else if (escolha == u"Tamanho Normal") {
        ppViewer1->setZoomPercentage(100);
    } else if (escolha.endsWith(QLatin1Char('%'))) {
        bool ok = false;
        // Without its last character "75%" reads as 75; text that is no number leaves the zoom as
        // it was.
        const int percent = escolha.chopped(1).toInt(&ok);
        if (ok)
            ppViewer1->setZoomPercentage(percent);
    }
    // Back to the field, so that the arrow and page keys scroll the report again instead of
    // changing the zoom.
    NumEdit1->setFocus();
}

// Turns the raw events of the number field and the status label into handler calls. Focus changes
// are passed on afterwards, as the field needs them itself.
bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumEdit1) {
        switch (event->type()) {
        case QEvent::FocusIn:
            ui::guard([&] { NumEdit1Enter(NumEdit1); });
            break;
        case QEvent::FocusOut:
            ui::guard([&] { NumEdit1Exit(NumEdit1); });
            break;
        case QEvent::ShortcutOverride: {
            // the form's menu keys win over the field's own (Ctrl+Z is not the field's undo here)
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence typed(key->keyCombination());
            for (QAction* a : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
                if (a->shortcut() == typed) {
                    // An accepted override would reach the field as an ordinary key press. Ignored
                    // here and withheld from the field by the true, the key goes on to the menu
                    // item's shortcut.
                    event->ignore();
                    return true;
                }
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A copy the handler can set to 0; the event itself keeps its key for the field.
            int code = key->key();
            ui::guard([&] { NumEdit1KeyDown(NumEdit1, code, key->modifiers()); });
            if (code == 0)
                return true;
            break;
        }
        default:
            break;
        }
    } else if (watched == L_Status && event->type() == QEvent::MouseButtonRelease) {
        // A mouse release on the status label prints too, through the same handler as the print
        // button.
        ui::guard([&] { B_ImprimeClick(L_Status); });
        return true;
    }
    return FramedForm::eventFilter(watched, event);
}

} // namespace kavro::framework
