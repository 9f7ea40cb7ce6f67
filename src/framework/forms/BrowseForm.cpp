/*
 * Builds the tool bar, pop-up menu and signal connections of a browse form from a
 * BrowseGeneration, then routes user actions to virtual handlers. A menu item clicks its tool
 * button, the button calls its B_...Click method, and a descendant's override does the work.
 * Printing goes out through browseHooks(), and a title click comes back through ordenaPeloTitulo.
 * The descendant supplies MainTable and the grids, which stay null until it does.
 */
#include "framework/forms/BrowseForm.h"

#include "core/U_KAVRO_Auditoria.h"
#include "framework/forms/BrowseHooks.h"
#include "framework/forms/DireitosUsuario.h"
#include "framework/forms/TitleSort.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

// Designated initialisers must follow the field order of BrowseGeneration. A field left out is
// zero-initialised, so a bool added to the struct reads false here until it is set.
const BrowseGeneration kLista2{
    .frame = FrameGeneration::First,
    .objectName = "F_EntryGrid2",
    .title = "<Inserir um Título>",
    .sizeable = true,
    .searchButtons = false,
    .printStartsDisabled = true,
    .hintSair = "Fechar a tela",
    .permissionsMenu = true,
    .enter = EnterVariant::D,
    .listagem5 = false,
};

const BrowseGeneration kLista5{
    .frame = FrameGeneration::Second,
    .objectName = "F_EntryGrid5",
    .title = "EntryGrid5",
    .sizeable = false,
    .searchButtons = true,
    .printStartsDisabled = false,
    .hintSair = "Fechar a janela",
    .permissionsMenu = false,
    .enter = EnterVariant::A,
    .listagem5 = true,
};

// Only a reference to the generation is kept, for the Enter rule and the listing choice later, so
// it must outlive the form.
BrowseForm::BrowseForm(const BrowseGeneration& generation, QWidget* parent)
    : FramedForm(generation.frame, parent), generation_(generation)
{
    setObjectName(QString::fromUtf8(generation.objectName));
    setWindowTitle(QString::fromUtf8(generation.title));
    if (generation.sizeable) {
        setBorderStyle(FormBorder::Sizeable);
        setBorderIcons(true, true);
        setKeyPreview(true);
    } else {
        setBorderIcons(true, true);
        setCentredOnScreen(true);
    }

    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = addToolButton(QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                             QStringLiteral("Altera o registro corrente"));
    B_Exclui = addToolButton(QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                             QStringLiteral("Exclui o registro corrente"));
    // Without searchButtons the pointers to these buttons and separators stay null, so code that
    // serves both generations must test them before use.
    if (generation.searchButtons) {
        Template_Separator1 = addToolBarSeparator(QStringLiteral("Template_Separator1"));
        B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                   QStringLiteral("Localiza um registro"));
        B_Pesquisa_Principal = addToolButton(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"),
                                             QStringLiteral("Localiza um registro"));
        B_Pesquisa_Principal->setVisible(false);
    }
    B_Filtro = addToolButton(QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = addToolButton(QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprime relatório de conferência"));
    // Nothing in this class enables the button again; that is left to the descendant.
    if (generation.printStartsDisabled)
        B_Print->setEnabled(false);
    if (generation.searchButtons)
        Template_Separator2 = addToolBarSeparator(QStringLiteral("Template_Separator2"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QString::fromUtf8(generation.hintSair));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    if (generation.searchButtons)
        Template_Separator3 = addToolBarSeparator(QStringLiteral("Template_Separator3"));

    PopupMenu1 = addMenu(QStringLiteral("PopupMenu1"));
    Novo1 = addMenuItem(PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Altera1 = addMenuItem(PopupMenu1, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                          QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = addMenuItem(PopupMenu1, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Filtro1 = addMenuItem(PopupMenu1, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = addMenuSeparator(PopupMenu1, QStringLiteral("N2"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4));
    // N3 and Permisses1 stay null in a generation without this menu.
    if (generation.permissionsMenu) {
        N3 = addMenuSeparator(PopupMenu1, QStringLiteral("N3"));
        Permisses1 = addMenuItem(PopupMenu1, QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
    }
    setPopupMenu(PopupMenu1);

    // The lambdas call virtual methods when the click comes, not now, so a descendant's override
    // runs although the connection is made in the base constructor.
    ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(B_Novo); });
    ui::connectGuarded(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(B_Altera); });
    ui::connectGuarded(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(B_Exclui); });
    // B_Localiza is null unless the generation has the search buttons.
    if (B_Localiza)
        ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
    ui::connectGuarded(B_Filtro, &QToolButton::clicked, this, [this] { B_FiltroClick(B_Filtro); });
    ui::connectGuarded(B_Print, &QToolButton::clicked, this, [this] { B_PrintClick(B_Print); });
    ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });
    ui::connectGuarded(Novo1, &QAction::triggered, this, [this] { Novo1Click(Novo1); });
    ui::connectGuarded(Altera1, &QAction::triggered, this, [this] { Altera1Click(Altera1); });
    ui::connectGuarded(Exclui1, &QAction::triggered, this, [this] { Exclui1Click(Exclui1); });
    ui::connectGuarded(Filtro1, &QAction::triggered, this, [this] { Filtro1Click(Filtro1); });
    ui::connectGuarded(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(Imprime1); });
    ui::connectGuarded(Sair1, &QAction::triggered, this, [this] { Sair1Click(Sair1); });
}

BrowseForm::~BrowseForm() = default;

void BrowseForm::FormCreate(QObject* Sender)
{
    // The base class finishes its own creation before the form is marked as created.
    FramedForm::FormCreate(Sender);
    core::marcaFormBaseCriado();
}

void BrowseForm::FormDestroy(QObject* Sender)
{
    // The query is closed before the base class handles the destruction. A form whose descendant
    // set no MainTable skips this.
    if (MainTable)
        MainTable->close();
    FramedForm::FormDestroy(Sender);
}

void BrowseForm::FormKeyPress(QObject* Sender, QChar& key)
{
    // The base handler sees the key first and may change it through the reference; the Enter rule
    // then gets the result.
    FramedForm::FormKeyPress(Sender, key);
    applyEnterRule(key, generation_.enter);
}

void BrowseForm::leDireitos()
{
    // The rights are read once per call and copied, so a later change to them shows only after
    // another call. Until the first call all three flags are false.
    const DireitosUsuario d = leDireitosUsuario();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

// The three editing handlers do nothing by themselves; a descendant that does not override one
// leaves its button and menu item without effect.
void BrowseForm::B_NovoClick(QObject* /*Sender*/) {}
void BrowseForm::B_AlteraClick(QObject* /*Sender*/) {}
void BrowseForm::B_ExcluiClick(QObject* /*Sender*/) {}

void BrowseForm::B_LocalizaClick(QObject* /*Sender*/)
{
    // Takes the focus from the form's current child widget, if there is one. An override that
    // wants this must call the base method.
    if (QWidget* w = focusWidget())
        w->clearFocus();
}

void BrowseForm::B_FiltroClick(QObject* /*Sender*/) {}

void BrowseForm::sinalizaFiltro(bool ativo)
{
    if (!B_Filtro)
        return;
    // Qt ignores setChecked on a button that is not checkable, so this must come first. From then
    // on each click also toggles the button by itself, so the state must be set again after a
    // filter attempt, even a cancelled one.
    B_Filtro->setCheckable(true);
    B_Filtro->setChecked(ativo);
    B_Filtro->setToolTip(ativo ? QStringLiteral("Filtra os dados (filtro em uso)") : QStringLiteral("Filtra os dados"));
}

void BrowseForm::B_PrintClick(QObject* /*Sender*/)
{
    const bool listagem5 = generation_.listagem5;
    // imprimeListaDoForm picks the list and its view, and the lambda only chooses the listing. The
    // hooks and the window title are read at print time, so replaced hooks and a changed title
    // take effect.
    imprimeListaDoForm(Grid, cxGridTV, cxGridBandTV, [this, listagem5](QTableView* lista, VistaGrade vista) {
        if (listagem5)
            browseHooks().imprimeListagem5(lista, vista, windowTitle());
        else
            browseHooks().imprimeListagem(lista, vista, windowTitle());
    });
}

// close() sends a close event, which a handler may still refuse.
void BrowseForm::B_SairClick(QObject* /*Sender*/) { close(); }

// Clicking the button instead of calling the handler keeps menu and tool bar in step: click() does
// nothing on a disabled button. In kLista2, where B_Print starts disabled, Ctrl+P prints nothing
// until the button is enabled.
void BrowseForm::Novo1Click(QObject* /*Sender*/) { B_Novo->click(); }
void BrowseForm::Altera1Click(QObject* /*Sender*/) { B_Altera->click(); }
void BrowseForm::Exclui1Click(QObject* /*Sender*/) { B_Exclui->click(); }
void BrowseForm::Filtro1Click(QObject* /*Sender*/) { B_Filtro->click(); }
void BrowseForm::Imprime1Click(QObject* /*Sender*/) { B_Print->click(); }
void BrowseForm::Sair1Click(QObject* /*Sender*/) { B_Sair->click(); }

void BrowseForm::ligaCliqueTitulo(db::DatasetModel* model)
{
    // The lambda captures this form and calls the virtual ordenaPeloTitulo, so each generation's
    // own sort runs.
    ligaCliqueTituloGrade(this, model, [this](db::Field& f) { ordenaPeloTitulo(f); });
}

} // namespace kavro::framework
