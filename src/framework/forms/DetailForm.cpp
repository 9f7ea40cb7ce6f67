/*
 * Builds the modal edit form and runs insert, change, delete and read-only display over the
 * caller's query. The entry operations for inserting and changing bind MainTable, read the user's
 * rights and undo an earlier read-only lock before they set the dataset's state and call
 * ShowModal; a record still in edit when the form returns is cancelled. Saves meet in Grava, which
 * checks the rights and passes PostaRegistro to the unit of work, with the focused control's exit
 * run before it. FormActivate applies the read-only lock that AlteraRegistro asks for through
 * SaveObjectsNow, and FormClose decides whether unsaved changes need a question.
 */
#include "framework/forms/DetailForm.h"

#include "core/U_KAVRO_Datasets.h"
#include "framework/forms/DireitosUsuario.h"
#include "framework/widgets/StringTable.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

// The two generations split translation the other way round: here the menus follow the language
// and the questions stay in Portuguese, while kDetalhe5 translates the questions and leaves the
// menu captions as built.
const DetailGeneration kDetalhe2{
    .frame = FrameGeneration::First,
    .objectName = "F_DetailGrid2",
    .title = "<Inserir um Título>",
    .singleBorder = false,
    .hintNovo = "Grava e insere um novo registro",
    .hintGrava = "Grava e fecha a tela",
    .hintSair = "Fechar a tela",
    .separators = false,
    .modifica = Qt::ALT | Qt::Key_Return,
    .menuLanguage = "siLang_F_DetailGrid2",
    .questionLanguage = nullptr,
    .firstTabFromFocus = false,
    .firstTabMustBeEnabled = true,
    .exitInButtons = false,
    .consultaKeepsStates = false,
};

const DetailGeneration kDetalhe5{
    .frame = FrameGeneration::Second,
    .objectName = "F_DetailGrid5",
    .title = "F_DetailGrid5",
    .singleBorder = true,
    .hintNovo = "Gravar e inserir um registro",
    .hintGrava = "Gravar e fechar a tela",
    .hintSair = "Fechar a janela",
    .separators = true,
    .modifica = QKeyCombination(Qt::Key_Return),
    .menuLanguage = nullptr,
    .questionLanguage = "siLang_F_DetailGrid5",
    .firstTabFromFocus = true,
    .firstTabMustBeEnabled = false,
    .exitInButtons = true,
    .consultaKeepsStates = true,
};

namespace {

QAction* itemMenuDetalhe(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

// Accepts null, which is what a QPointer yields once its control has been destroyed.
bool podeReceberFocoDetalhe(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

// generation_ keeps a reference, so the DetailGeneration passed in must outlive the form; the two
// constants at namespace scope do.
DetailForm::DetailForm(const DetailGeneration& generation, QWidget* parent)
    : FramedForm(generation.frame, parent), generation_(generation)
{
    setObjectName(QString::fromUtf8(generation.objectName));
    setWindowTitle(QString::fromUtf8(generation.title));
    if (generation.singleBorder)
        setBorderStyle(FormBorder::Single);
    setBorderIcons(true, false);
    setKeyPreview(true);

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QString::fromUtf8(generation.hintNovo));
    B_Grava = addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QString::fromUtf8(generation.hintGrava));
    if (generation.separators)
        Template_Separator1 = addToolBarSeparator(QStringLiteral("Template_Separator1"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QString::fromUtf8(generation.hintSair));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    if (generation.separators)
        Template_Separator2 = addToolBarSeparator(QStringLiteral("Template_Separator2"));

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = addMenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);

    PopupMenu2 = addMenu(QStringLiteral("PopupMenu2"));
    Adiciona1 = itemMenuDetalhe(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                                QKeySequence(Qt::Key_Insert));
    Modifica1 = itemMenuDetalhe(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                                QKeySequence(generation.modifica));
    Exclui1 = itemMenuDetalhe(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                              QKeySequence(Qt::CTRL | Qt::Key_Delete));

    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(B_Novo); });
    ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(B_Grava); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Novo1, &QAction::triggered, this, [this] { Novo1Click(Novo1); });
    ui::connectGuarded(Grava1, &QAction::triggered, this, [this] { Grava1Click(Grava1); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });

    // The form is the context object of the connection, so Qt drops it when the form is destroyed
    // and a later change of language cannot reach a dead form.
    if (generation.menuLanguage) {
        traduzMenus();
        connect(&LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { traduzMenus(); });
    }
}

DetailForm::~DetailForm() = default;

// Needs a generation with menuLanguage set; both calls stand under that check in the constructor.
void DetailForm::traduzMenus()
{
    const QString componente = QString::fromUtf8(generation_.menuLanguage);
    Adiciona1->setText(translatedText(componente, u"Adiciona1.Caption"));
    Exclui1->setText(translatedText(componente, u"Exclui1.Caption"));
    Novo1->setText(translatedText(componente, u"Novo1.Caption"));
    Sair1->setText(translatedText(componente, u"Sair1.Caption"));
}

// With a question language the text is looked up by id alone and texto is not used.
QString DetailForm::pergunta(const char16_t* id, const QString& texto) const
{
    if (!generation_.questionLanguage)
        return texto;
    return translatedText(QString::fromUtf8(generation_.questionLanguage), id);
}

// Replaces both hooks with empty ones, so a caller must assign OnCommit and OnCancel after this
// has run. A FirstTabField set earlier is kept, and it may stay null when nothing has the focus.
void DetailForm::FormCreate(QObject* Sender)
{
    FramedForm::FormCreate(Sender);
    OnCommit = [](bool) {};
    OnCancel = [](bool) {};
    SavedObjectsCount = 0;
    if (generation_.firstTabFromFocus && !FirstTabField)
        FirstTabField = focusWidget();
}

void DetailForm::FormShow(QObject* Sender)
{
    FramedForm::FormShow(Sender);
    try {
        // isVisibleTo(this) asks whether the field would show once the form does, so the test also
        // holds while the form itself is still hidden.
        if (FirstTabField && (!generation_.firstTabMustBeEnabled || FirstTabField->isEnabled())
            && FirstTabField->isVisibleTo(this) && FirstTabField->focusPolicy() != Qt::NoFocus)
            FirstTabField->setFocus();
    } catch (...) {
        // the first generation shows the form even when the field cannot take the focus
        if (!generation_.firstTabMustBeEnabled)
            throw;
    }
}

void DetailForm::FormActivate(QObject* Sender)
{
    FramedForm::FormActivate(Sender);
    if (!SaveObjectsNow)
        return;
    raise();
    // The lock is taken once per request. Running it again would record the controls already
    // disabled here as their original state. The Sair button and menu item are left out so that
    // the user can still leave. The show handler's flag goes in before it is cleared, because
    // entry 0 has to give the old value back.
    salvaEstadosSomenteLeitura(this, {B_Sair, Sair1}, onShowAssigned_, SavedObjects, SavedObjectsCount);
    onShowAssigned_ = false;
    SaveObjectsNow = false;
}

// Closes without a question when there is no dataset, when the user may not update, or when the
// dataset does not use cached updates. In the second generation the exit runs first and can throw
// Abort, so the question is not reached with a refused text.
void DetailForm::FormClose(QObject* Sender, CloseAction& action)
{
    FramedForm::FormClose(Sender, action);
    if (!MainTable || NO_Update)
        return;
    bool digitado = false;
    if (generation_.exitInButtons) {
        if (MainTable->editing())
            ExecutaOnExit();
        if (!MainTable->cachedUpdates())
            return;
    } else {
        if (!MainTable->cachedUpdates())
            return;
        // what is being typed counts as a change
        if (auto* editor = dynamic_cast<DataAware*>(focusWidget())) {
            // isModified is read after the attempt to write the text, so a text still marked as
            // modified raises the question even if the dataset itself reports no change.
            ui::guard([&] { editor->dataLink().updateRecord(); });
            digitado = editor->dataLink().isModified();
        }
    }
    if (!digitado && !MainTable->updatesPending() && !core::registroAlterado(MainTable))
        return;
    const ui::Button resposta = ui::dialogs().confirm(pergunta(u"IDS_1", QStringLiteral("Dados alterados. Deseja gravar o registro?")),
                                                      {ui::Button::Yes, ui::Button::No, ui::Button::Cancel});
    // The answer may change action: a failed save or a Cancel sets it to caNone and the form stays
    // open.
    respondeGravarAoFechar(resposta, action, [this] { Grava(); }, [this] { Cancela(); });
}

void DetailForm::FormKeyPress(QObject* Sender, QChar& key)
{
    FramedForm::FormKeyPress(Sender, key);
    applyEnterRule(key, EnterVariant::B);
}

void DetailForm::leDireitos()
{
    const DireitosUsuario d = leDireitosUsuario();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

// Does nothing unless a read-only display has left saved entries; otherwise it also brings back
// onShowAssigned_.
void DetailForm::restauraEstadosSalvos()
{
    if (SavedObjectsCount > 0)
        restauraEstados(SavedObjects, SavedObjectsCount, onShowAssigned_);
}

// SaveObjectsNow is cleared so that a request left from an earlier record cannot lock the new one.
// After the modal loop, a dataset still in edit means the insert was not saved, and it is
// cancelled.
void DetailForm::NovoRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    restauraEstadosSalvos();
    SaveObjectsNow = false;
    Novo();
    ShowModal();
    if (MainTable && MainTable->editing())
        MainTable->cancel();
}

void DetailForm::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    // Must come before the next lock. If two barred records are opened in turn without this step,
    // the second lock would record Enabled = false for each button the first one disabled, and
    // they would stay disabled for good.
    restauraEstadosSalvos();
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    if (MainTable && MainTable->editing())
        MainTable->cancel();
}

void DetailForm::ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno)
{
    // With Pergunta the incoming Retorno is overwritten: Yes gives mrYes (6), any other answer 0.
    // Without it, the default Retorno of 0 deletes nothing.
    int resposta = Retorno;
    if (Pergunta)
        resposta = ui::dialogs().confirm(pergunta(u"IDS_0", QStringLiteral("Deseja excluir registro?")),
                                         {ui::Button::Yes, ui::Button::No})
                           == ui::Button::Yes
                       ? mrYes
                       : 0;
    if (resposta != mrYes)
        return;
    MainTable = &MTable;
    leDireitos();
    // The rights check stands ahead of the unit of work, so an error it raises leaves the record
    // untouched. If the deletion itself fails, Cancela drops the cached changes.
    verificaDireitoExclusao({NO_Insert, NO_Update, NO_Delete});
    excluiEmTransacao(MTable, OnCommit, [this] { Cancela(); });
}

void DetailForm::ConsultaRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    // the first generation gives the buttons back enabled, the second as they were
    const bool grava = generation_.consultaKeepsStates ? Grava1->isEnabled() : true;
    const bool novo = generation_.consultaKeepsStates ? Novo1->isEnabled() : true;
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    // The destructor gives the buttons back however ShowModal ends, also by an exception. One
    // value serves each button and its menu item, and in the second generation it comes from the
    // menu item.
    struct Reabilita {
        DetailForm& f;
        bool grava, novo;
        ~Reabilita()
        {
            f.B_Grava->setEnabled(grava);
            f.Grava1->setEnabled(grava);
            f.B_Novo->setEnabled(novo);
            f.Novo1->setEnabled(novo);
        }
    } reabilita{*this, grava, novo};
    ShowModal();
}

void DetailForm::Novo()
{
    if (MainTable)
        MainTable->insert();
}

void DetailForm::Altera()
{
    if (MainTable)
        MainTable->edit();
}

void DetailForm::Cancela()
{
    if (MainTable)
        MainTable->cancelUpdates();
}

// The first generation runs the exit here, so that typed text is in the record before the post. In
// the second, the buttons and the close have already dealt with it. When the save fails, Altera
// puts the dataset back in edit so that the user can correct the record, and the error still
// reaches the caller.
void DetailForm::Grava()
{
    if (!generation_.exitInButtons)
        ExecutaOnExit();
    if (!MainTable)
        throw Error(QStringLiteral("Nenhum registro em edição."));
    verificaDireitoGravacao(*MainTable, {NO_Insert, NO_Update, NO_Delete});
    gravaEmTransacao(*MainTable, [this] { PostaRegistro(); }, OnCommit, [this] { Altera(); });
}

// Runs inside the transaction, so an exception from an override rolls the whole save back.
void DetailForm::PostaRegistro()
{
    if (MainTable)
        MainTable->post();
}

// The first generation leaves only a focused TDBEdit, the second whatever control has the focus;
// the control is entered again afterwards.
void DetailForm::ExecutaOnExit()
{
    // Held by QPointer because an exit handler may destroy the control.
    QPointer<QWidget> focado(focusWidget());
    if (!focado)
        return;
    QPointer<TDBEdit> edit(qobject_cast<TDBEdit*>(focado.data()));
    if (!edit && !generation_.exitInButtons)
        return;
    NotifyEvent handler;
    // Taking the handler out keeps the loss of focus from running it; it is called below, once,
    // when the text is already in the field.
    if (edit)
        handler = std::exchange(edit->OnExit, NotifyEvent());
    // Runs on each way out, Abort included, so the handler is put back and the cursor returns to
    // the refused field. It refers to the locals above, which must stay declared before it.
    struct Restaura {
        QPointer<QWidget>& focado;
        QPointer<TDBEdit>& edit;
        NotifyEvent& handler;
        ~Restaura()
        {
            if (edit)
                edit->OnExit = handler;
            if (podeReceberFocoDetalhe(focado))
                focado->setFocus();
        }
    } restaura{focado, edit, handler};
    // focusWidget() also names a control whose window is not active. Such a control gets no
    // focus-out event from clearFocus, so its text is written explicitly below.
    const bool tinhaFoco = focado->hasFocus();
    focado->clearFocus();
    if (!edit)
        return;
    if (!tinhaFoco)
        edit->dataLink().updateRecord();
    // a text its field refuses has been reported; the save stops here
    if (edit->dataLink().isModified())
        throw Abort();
    // Last, so the handler sees the accepted value; an exception from it stops the save.
    if (handler)
        handler(edit);
}

void DetailForm::B_NovoClick(QObject* Sender)
{
    if (generation_.exitInButtons)
        ExecutaOnExit();
    // An exception here leaves Novo unreached and the user on the unsaved record. After a good
    // save, FormShow runs again to put the focus back on the first field.
    Grava();
    Novo();
    if (onShowAssigned_)
        FormShow(Sender);
}

void DetailForm::B_GravaClick(QObject* /*Sender*/)
{
    if (generation_.exitInButtons)
        ExecutaOnExit();
    // close() is reached only when the save succeeded; otherwise the form stays open.
    Grava();
    close();
}

void DetailForm::B_SairClick(QObject* /*Sender*/) { close(); }

// QToolButton's click() does nothing on a disabled button, so the menu items follow the buttons'
// state as well as their path.
void DetailForm::Novo1Click(QObject* /*Sender*/) { B_Novo->click(); }
void DetailForm::Grava1Click(QObject* /*Sender*/) { B_Grava->click(); }
void DetailForm::Sair1Click(QObject* /*Sender*/) { B_Sair->click(); }

} // namespace kavro::framework
