/*
 * Edits one record of a browse form's dataset in a modal window. Each entry operation stores the
 * dataset in MainTable; inserting, changing and deleting also read the user's rights, and the
 * first two put the dataset into insert or edit state before the form is shown. The buttons lead
 * to Grava, which flushes the focused edit, checks the rights and saves in a transaction, while
 * FormClose asks about changes not yet saved. A user barred from updating is handled by a flag
 * that AlteraRegistro sets and FormActivate consumes, and the locked controls are released at the
 * start of the next insert or change.
 */
#include "framework/C_DetailGrid2.h"

#include "core/U_KAVRO_Datasets.h"
#include "framework/DireitosUsuario.h"
#include "platform/ui/EventGuard.h"
#include "framework/StringTable.h"
#include "framework/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

namespace {

const QString kComponenteIdioma = QStringLiteral("siLang_F_DetailGrid2");

// Owned by the menu and added to it alone. PopupMenu2 can therefore use Insert although Novo1 has
// the same shortcut.
QAction* itemMenuLocal(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

} // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent) : FramedForm(FrameGeneration::First, parent)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setBorderIcons(true, false);
    setKeyPreview(true);

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                           QStringLiteral("Grava e insere um novo registro"));
    B_Grava = addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava e fecha a tela"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = addMenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);

    PopupMenu2 = addMenu(QStringLiteral("PopupMenu2"));
    Adiciona1 = itemMenuLocal(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                              QKeySequence(Qt::Key_Insert));
    Modifica1 = itemMenuLocal(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                              QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = itemMenuLocal(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                            QKeySequence(Qt::CTRL | Qt::Key_Delete));

    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(B_Novo); });
    ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(B_Grava); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Novo1, &QAction::triggered, this, [this] { Novo1Click(Novo1); });
    ui::connectGuarded(Grava1, &QAction::triggered, this, [this] { Grava1Click(Grava1); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });

    // Run once here for the current language and again at every language change, since the
    // captions set above are fixed text.
    traduzMenus();
    connect(&LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, [this] { traduzMenus(); });
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

void TF_DetailGrid2::traduzMenus()
{
    Adiciona1->setText(translatedText(kComponenteIdioma, u"Adiciona1.Caption"));
    Exclui1->setText(translatedText(kComponenteIdioma, u"Exclui1.Caption"));
    Novo1->setText(translatedText(kComponenteIdioma, u"Novo1.Caption"));
    Sair1->setText(translatedText(kComponenteIdioma, u"Sair1.Caption"));
}

void TF_DetailGrid2::FormCreate(QObject* Sender)
{
    FramedForm::FormCreate(Sender);
    // Empty hooks let the save and delete paths pass OnCommit on without testing it. A descendant
    // must install its own after this handler has run, or it is overwritten here.
    OnCommit = [](bool) {};
    OnCancel = [](bool) {};
    SavedObjectsCount = 0;
}

void TF_DetailGrid2::FormShow(QObject* Sender)
{
    FramedForm::FormShow(Sender);
    // Focus is a convenience: a first field that is disabled, hidden or takes no focus is skipped,
    // and an exception must not stop the form from showing.
    try {
        if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->isVisibleTo(this)
            && FirstTabField->focusPolicy() != Qt::NoFocus)
            FirstTabField->setFocus();
    } catch (...) {
    }
}

void TF_DetailGrid2::FormActivate(QObject* Sender)
{
    FramedForm::FormActivate(Sender);
    // Set only by AlteraRegistro for a user who may not update, and cleared below so that later
    // activations do not save the already locked states as if they were the original ones.
    if (!SaveObjectsNow)
        return;
    raise();
    // onShowAssigned_ is handed over before it is cleared, so restauraEstados can bring it back.
    // While it is false, B_NovoClick does not run FormShow again.
    salvaEstadosSomenteLeitura(this, {B_Sair, Sair1}, onShowAssigned_, SavedObjects, SavedObjectsCount);
    onShowAssigned_ = false;
    SaveObjectsNow = false;
}

void TF_DetailGrid2::FormClose(QObject* Sender, CloseAction& action)
{
    FramedForm::FormClose(Sender, action);
    // Without a dataset, the right to update or cached updates there is nothing to ask, and the
    // form closes.
    if (!MainTable || NO_Update || !MainTable->cachedUpdates())
        return;
    // what is being typed counts as a change
    bool digitado = false;
    // Text still in the focused editor has not reached its field, so the dataset alone would not
    // show it as a change. The guard keeps a refused value from breaking off the close; isModified
    // then still reports the text as pending and the question is asked.
    if (auto* editor = dynamic_cast<DataAware*>(focusWidget())) {
        ui::guard([&] { editor->dataLink().updateRecord(); });
        digitado = editor->dataLink().isModified();
    }
    if (!digitado && !MainTable->updatesPending() && !core::registroAlterado(MainTable))
        return;
    const ui::Button resposta = ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                                      {ui::Button::Yes, ui::Button::No, ui::Button::Cancel});
    respondeGravarAoFechar(resposta, action, [this] { Grava(); }, [this] { Cancela(); });
}

void TF_DetailGrid2::FormKeyPress(QObject* Sender, QChar& key)
{
    FramedForm::FormKeyPress(Sender, key);
    applyEnterRule(key, EnterVariant::B);
}

// Called by the insert, change and delete operations, so a change of rights takes effect at the
// next one. ConsultaRegistro does not call it and leaves the flags as they were.
void TF_DetailGrid2::leDireitos()
{
    const DireitosUsuario d = leDireitosUsuario();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

// Undoes the read-only lock of an earlier showing, since the same form object can be reused. A
// count of 0 means nothing was locked.
void TF_DetailGrid2::restauraEstadosSalvos()
{
    if (SavedObjectsCount > 0)
        restauraEstados(SavedObjects, SavedObjectsCount, onShowAssigned_);
}

void TF_DetailGrid2::NovoRegistro(db::Query& MTable)
{
    leDireitos();
    restauraEstadosSalvos();
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    ShowModal();
    // A record still in insert or edit state after the form closes was not saved; it is cancelled
    // so that the browse form does not get its dataset back in the middle of an edit.
    if (MainTable && MainTable->editing())
        MainTable->cancel();
}

void TF_DetailGrid2::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    restauraEstadosSalvos();
    // The dataset goes into edit state even for a user who may not update. The lock that
    // FormActivate applies is what makes the record read-only, and the cancel after ShowModal ends
    // that edit.
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    if (MainTable && MainTable->editing())
        MainTable->cancel();
}

void TF_DetailGrid2::ExcluiRegistro(db::Query& MTable)
{
    // Asked before MainTable or the rights are touched, so a No leaves the form's state as it was.
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?"), {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    MainTable = &MTable;
    leDireitos();
    verificaDireitoExclusao({NO_Insert, NO_Update, NO_Delete});
    excluiEmTransacao(MTable, OnCommit, [this] { Cancela(); });
}

void TF_DetailGrid2::ConsultaRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    auto habilita = [&](bool on) {
        B_Grava->setEnabled(on);
        B_Novo->setEnabled(on);
        Grava1->setEnabled(on);
        Novo1->setEnabled(on);
    };
    habilita(false);
    // The destructor enables the buttons and menu items again even when ShowModal throws;
    // otherwise the next insert or change would find them disabled.
    struct Reabilita {
        std::function<void(bool)> f;
        ~Reabilita() { f(true); }
    } reabilita{habilita};
    ShowModal();
}

void TF_DetailGrid2::Novo()
{
    if (MainTable)
        MainTable->insert();
}

void TF_DetailGrid2::Altera()
{
    if (MainTable)
        MainTable->edit();
}

// Drops the dataset's cached changes, whereas the cancel after ShowModal ends only the edit in
// progress.
void TF_DetailGrid2::Cancela()
{
    if (MainTable)
        MainTable->cancelUpdates();
}

void TF_DetailGrid2::Grava()
{
    // Comes first so that the text being typed is in its field before the rights are checked and
    // the record is posted. If the field refuses it, Abort leaves here and nothing is saved.
    ExecutaOnExit();
    if (!MainTable)
        throw Error(QStringLiteral("Nenhum registro em edição."));
    verificaDireitoGravacao(*MainTable, {NO_Insert, NO_Update, NO_Delete});
    gravaEmTransacao(*MainTable, OnCommit, [this] { Altera(); });
}

void TF_DetailGrid2::ExecutaOnExit()
{
    auto* edit = qobject_cast<TDBEdit*>(focusWidget());
    if (!edit)
        return;
    QPointer<TDBEdit> alvo(edit);
    // The handler is detached while the focus is taken away, so that losing the focus does not run
    // it; it is called once below, after the text has reached the field.
    NotifyEvent handler = std::exchange(edit->OnExit, NotifyEvent());
    struct Restaura {
        QPointer<TDBEdit>& alvo;
        NotifyEvent& handler;
        // Runs on success and on a throw alike: the handler goes back and the focus returns to the
        // edit. The QPointer covers an edit destroyed in the meantime, by its own exit handler for
        // instance.
        ~Restaura()
        {
            if (!alvo)
                return;
            alvo->OnExit = handler;
            if (alvo->isEnabled() && alvo->isVisible() && alvo->focusPolicy() != Qt::NoFocus)
                alvo->setFocus();
        }
    } restaura{alvo, handler};
    // focusWidget() also names an edit in a window that is not active. Such an edit has no real
    // focus to lose, clearFocus sends it no focus-out event, and its text has to be written
    // explicitly.
    const bool tinhaFoco = edit->hasFocus();
    edit->clearFocus();
    if (!tinhaFoco)
        edit->dataLink().updateRecord();
    // a text its field refuses has been reported; the save stops here
    if (edit->dataLink().isModified())
        throw Abort();
    if (handler)
        handler(edit);
}

void TF_DetailGrid2::B_NovoClick(QObject* Sender)
{
    // When Grava throws, Novo is not reached and the user stays on the record. After a good save
    // FormShow runs again, which puts the focus back on the first field.
    Grava();
    Novo();
    if (onShowAssigned_)
        FormShow(Sender);
}

void TF_DetailGrid2::B_GravaClick(QObject* /*Sender*/)
{
    // close is reached only when Grava returns normally, so a refused save keeps the form open.
    Grava();
    close();
}

void TF_DetailGrid2::B_SairClick(QObject* /*Sender*/) { close(); }

// The menu items go through the button's click(), which does nothing on a disabled button, so the
// two cannot differ in what they allow.
void TF_DetailGrid2::Novo1Click(QObject* /*Sender*/) { B_Novo->click(); }
void TF_DetailGrid2::Grava1Click(QObject* /*Sender*/) { B_Grava->click(); }
void TF_DetailGrid2::Sair1Click(QObject* /*Sender*/) { B_Sair->click(); }

} // namespace kavro::framework
