#include "framework/C_DetailGrid5.h"

#include "core/U_KAVRO_Datasets.h"
#include "framework/DireitosUsuario.h"
#include "platform/ui/EventGuard.h"
#include "framework/StringTable.h"
#include "framework/TitleSort.h"
#include "framework/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

namespace {

const QString kComponenteIdiomaGrid5 = QStringLiteral("siLang_F_DetailGrid5");

QAction* itemMenuGrid5(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

bool podeReceberFoco(const QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent) : FramedForm(FrameGeneration::Second, parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowTitle(QStringLiteral("F_DetailGrid5"));
    setBorderStyle(FormBorder::Single);
    setBorderIcons(true, false);
    setKeyPreview(true);

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Gravar e inserir um registro"));
    B_Grava = addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"));
    Template_Separator1 = addToolBarSeparator(QStringLiteral("Template_Separator1"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Template_Separator2 = addToolBarSeparator(QStringLiteral("Template_Separator2"));

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = addMenuItem(PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);

    PopupMenu2 = addMenu(QStringLiteral("PopupMenu2"));
    Adiciona1 = itemMenuGrid5(PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                              QKeySequence(Qt::Key_Insert));
    Modifica1 = itemMenuGrid5(PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                              QKeySequence(Qt::Key_Return));
    Exclui1 = itemMenuGrid5(PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                            QKeySequence(Qt::CTRL | Qt::Key_Delete));

    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(B_Novo); });
    ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(B_Grava); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Novo1, &QAction::triggered, this, [this] { Novo1Click(Novo1); });
    ui::connectGuarded(Grava1, &QAction::triggered, this, [this] { Grava1Click(Grava1); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::FormCreate(QObject* Sender)
{
    FramedForm::FormCreate(Sender);
    OnCommit = [](bool) {};
    OnCancel = [](bool) {};
    if (!FirstTabField)
        FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow(QObject* Sender)
{
    FramedForm::FormShow(Sender);
    if (FirstTabField && FirstTabField->isVisibleTo(this) && FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus();
}

void TF_DetailGrid5::FormActivate(QObject* Sender)
{
    FramedForm::FormActivate(Sender);
    if (!SaveObjectsNow)
        return;
    raise();
    salvaEstadosSomenteLeitura(this, {B_Sair, Sair1}, onShowAssigned_, SavedObjects, SavedObjectsCount);
    onShowAssigned_ = false;
    SaveObjectsNow = false;
}

void TF_DetailGrid5::FormClose(QObject* Sender, CloseAction& action)
{
    FramedForm::FormClose(Sender, action);
    if (!MainTable || NO_Update)
        return;
    if (MainTable->editing())
        ExecutaOnExit();
    if (!MainTable->cachedUpdates() || (!MainTable->updatesPending() && !core::registroAlterado(MainTable)))
        return;
    const ui::Button resposta = ui::dialogs().confirm(translatedText(kComponenteIdiomaGrid5, u"IDS_1"),
                                                      {ui::Button::Yes, ui::Button::No, ui::Button::Cancel});
    respondeGravarAoFechar(resposta, action, [this] { Grava(); }, [this] { Cancela(); });
}

void TF_DetailGrid5::FormKeyPress(QObject* Sender, QChar& key)
{
    FramedForm::FormKeyPress(Sender, key);
    applyEnterRule(key, EnterVariant::B);
}

void TF_DetailGrid5::leDireitos()
{
    const DireitosUsuario d = leDireitosUsuario();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGrid5::restauraEstadosSalvos()
{
    if (SavedObjectsCount > 0)
        restauraEstados(SavedObjects, SavedObjectsCount, onShowAssigned_);
}

void TF_DetailGrid5::NovoRegistro(db::Query& MTable)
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

void TF_DetailGrid5::AlteraRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    restauraEstadosSalvos();
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    if (MainTable && MainTable->editing())
        MainTable->cancel();
}

void TF_DetailGrid5::ExcluiRegistro(db::Query& MTable, bool Pergunta, int Retorno)
{
    int resposta = Retorno;
    if (Pergunta)
        resposta = ui::dialogs().confirm(translatedText(kComponenteIdiomaGrid5, u"IDS_0"), {ui::Button::Yes, ui::Button::No})
                           == ui::Button::Yes
                       ? mrYes
                       : 0;
    if (resposta != mrYes)
        return;
    MainTable = &MTable;
    leDireitos();
    verificaDireitoExclusao({NO_Insert, NO_Update, NO_Delete});
    excluiEmTransacao(MTable, OnCommit, [this] { Cancela(); });
}

void TF_DetailGrid5::ConsultaRegistro(db::Query& MTable)
{
    MainTable = &MTable;
    const bool grava = Grava1->isEnabled();
    const bool novo = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    struct Reabilita {
        TF_DetailGrid5& f;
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

void TF_DetailGrid5::Novo()
{
    if (MainTable)
        MainTable->insert();
}

void TF_DetailGrid5::Altera()
{
    if (MainTable)
        MainTable->edit();
}

void TF_DetailGrid5::Cancela()
{
    if (MainTable)
        MainTable->cancelUpdates();
}

void TF_DetailGrid5::Grava()
{
    if (!MainTable)
        throw Error(QStringLiteral("Nenhum registro em edição."));
    verificaDireitoGravacao(*MainTable, {NO_Insert, NO_Update, NO_Delete});
    gravaEmTransacao(*MainTable, OnCommit, [this] { Altera(); });
}

void TF_DetailGrid5::ExecutaOnExit()
{
    QPointer<QWidget> focado(focusWidget());
    if (!focado)
        return;
    QPointer<TDBEdit> edit(qobject_cast<TDBEdit*>(focado.data()));
    NotifyEvent handler;
    if (edit)
        handler = std::exchange(edit->OnExit, NotifyEvent());
    struct Restaura {
        QPointer<QWidget>& focado;
        QPointer<TDBEdit>& edit;
        NotifyEvent& handler;
        ~Restaura()
        {
            if (edit)
                edit->OnExit = handler;
            if (podeReceberFoco(focado))
                focado->setFocus();
        }
    } restaura{focado, edit, handler};
    const bool tinhaFoco = focado->hasFocus();
    focado->clearFocus();
    if (!edit)
        return;
    if (!tinhaFoco)
        edit->dataLink().updateRecord();
    if (edit->dataLink().isModified())
        throw Abort();
    if (handler)
        handler(edit);
}

void TF_DetailGrid5::B_NovoClick(QObject* Sender)
{
    ExecutaOnExit();
    Grava();
    Novo();
    if (onShowAssigned_)
        FormShow(Sender);
}

void TF_DetailGrid5::B_GravaClick(QObject* /*Sender*/)
{
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick(QObject* /*Sender*/) { close(); }

void TF_DetailGrid5::Novo1Click(QObject* /*Sender*/) { B_Novo->click(); }
void TF_DetailGrid5::Grava1Click(QObject* /*Sender*/) { B_Grava->click(); }
void TF_DetailGrid5::Sair1Click(QObject* /*Sender*/) { B_Sair->click(); }

void TF_DetailGrid5::CliqueTitulo(db::Field& Column)
{
    db::Query& q = Column.dataSet();
    aplicaOrdenacao(q, ordenaLinhasSegundaGeracao(q.sql(), Column.fieldName(), RegraMarcaWhere::PrimeiraOrdenacao));
}

void TF_DetailGrid5::ligaCliqueTitulo(db::DatasetModel* model)
{
    if (!model)
        return;
    ui::connectGuarded(model, &db::DatasetModel::titleClicked, this, [this, model](int column) {
        if (db::Field* f = model->fieldAt(column))
            CliqueTitulo(*f);
    });
}

} // namespace kavro::framework
