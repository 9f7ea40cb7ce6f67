/*
 * Runs the bank detail screen: it binds the widgets to the bank row shared with the browse and
 * keeps three child lists open for that bank's code. The constructor does the wiring, FormCreate
 * builds the two edit dialogs over the child data sources, and FormShow reopens the lists and
 * decides the lock. From then on a click, menu item or shortcut ends in one handler per action.
 * Handlers that add or modify a child row first call gravaBancoAntes, then hand the list to a
 * dialog or, for products, insert the row themselves. Product rows are written to the database as
 * soon as they are posted or deleted, through aplicaAgora.
 */
#include "banking/register/U_Banco_Detalhe.h"

#include "banking/register/ControlesCadastro.h"
#include "banking/register/GradesCadastro.h"
#include "banking/register/RegrasBanco.h"
#include "banking/register/RegrasExtrato.h"
#include "banking/register/RegrasTipoCodBar.h"
#include "banking/register/U_Banco_Detalhe_Extrato_Bancario.h"
#include "banking/register/UpdateCadastro.h"
#include "banking/register/U_Copia_Config_Boleto.h"
#include "banking/register/U_Detalhe_Banco_Cheque.h"
#include "banking/register/U_TipoCodBar.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/forms/C_EntryGrid2.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/DBGrid.h"
#include "platform/ui/EventGuard.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include "ui_U_Banco_Detalhe.h"

#include <QAbstractButton>
#include <QAction>
#include <QColor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::banking::cadastro {

// Set by the constructor and cleared by the destructor, so it is null while no detail form exists.
TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;

namespace {

// A button acts while it is enabled and not hidden; its menu item follows it.
bool botaoAtivo(const QAbstractButton* b) { return b->isEnabled() && !b->isHidden(); }

// Binds one editor to one column. The column name is read as Latin-1, so it has to stay a plain
// ASCII literal.
void liga(framework::DataAware* editor, db::DataSource* fonte, const char* campo)
{
    editor->setDataSource(fonte);
    editor->setDataField(QString::fromLatin1(campo));
}

// A grid over a list of the form: read-only, its current row following the list, its title clicks
// sorting the list.
void configuraGrade(framework::TDBGrid* grade, db::DatasetModel* modelo, std::vector<db::DatasetColumn> colunas,
                    bool ordenaPorTitulo)
{
    // The order matters here: setModel gives the view a new selection model, so selectionModel()
    // may be handed to the list model only after it. Taken earlier, the current row would follow a
    // selection the grid no longer uses.
    modelo->setColumns(std::move(colunas));
    modelo->setReadOnly(true);
    grade->setModel(modelo);
    grade->setReadOnly(true);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    modelo->setSelectionModel(grade->selectionModel());
    modelo->connectHeader(grade->horizontalHeader());
    if (ordenaPorTitulo)
        ui::connectGuarded(modelo, &db::DatasetModel::titleClicked, grade, [modelo](int coluna) {
            // A column without a field behind it yields null, and a click on its title then sorts
            // nothing.
            if (db::Field* f = modelo->fieldAt(coluna))
                framework::ordenaPorTitulo(*f);
        });
}

// The cached change of a list written and committed at once, as one unit of work; a change the
// database refuses is dropped from the list and the error passes on.
void aplicaAgora(db::Query& lista)
{
    // The steps run from the database to the cache: write, commit, and then let the list forget
    // its pending changes. While the commit has not succeeded the changes are still pending, which
    // is what lets the catch block below cancel them.
    try {
        {
            // The inner block ends the transaction object's life before commitUpdates touches the
            // cached list.
            db::Transaction unidade(lista.database());
            lista.applyUpdates();
            unidade.commit();
        }
        lista.commitUpdates();
    } catch (...) {
        // A second failure while cancelling is swallowed on purpose: the throw below then still
        // passes on the first error, the one that tells why the write was refused.
        try {
            lista.cancelUpdates();
        } catch (...) {
        }
        throw;
    }
}

// Builds one menu entry and, when it has a shortcut, also attaches it to the grid. The menu owns
// the action, so the grid's copy of the pointer goes away with the menu.
QAction* itemMenu(QMenu* menu, const QString& nome, const QString& texto, const QKeySequence& atalho, QWidget* grade)
{
    auto* a = new QAction(texto, menu);
    a->setObjectName(nome);
    // The type and statement grids use the same keys, Insert, Alt+Return and Ctrl+Delete. Limiting
    // the shortcut to the grid and its children lets the focused grid decide which action runs;
    // with window scope the two would be ambiguous. An entry with an empty sequence is reachable
    // from the menu alone.
    if (!atalho.isEmpty()) {
        a->setShortcut(atalho);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grade->addAction(a);
    }
    menu->addAction(a);
    return a;
}

// Opens the menu on a context request of the grid. popup returns at once, so the choice arrives
// later through the item's triggered signal and not as a result here.
void ligaMenu(QWidget* grade, QMenu* menu)
{
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, menu,
                     [grade, menu](const QPoint& p) { menu->popup(grade->mapToGlobal(p)); });
}

} // namespace

// Needs a non-null data source, since its dataset is read at once. The form keeps the pointer
// without owning it, so the source must outlive the form. setupUi has to run before the widget
// pointers are copied, and the copies before any binding.
TF_Banco_Detalhe::TF_Banco_Detalhe(db::DataSource* banco, QWidget* parent)
    : framework::TF_DetailGrid2(parent), ui_(std::make_unique<Ui::TF_Banco_Detalhe>()), banco_(banco)
{
    F_Banco_Detalhe = this;
    setObjectName(QStringLiteral("F_Banco_Detalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Banco"));
    ui_->setupUi(clientArea());
    resize(660, 520);
    // The inherited form works on this dataset, the same one the header editors write to; a save
    // by the base class therefore stores what was typed here.
    MainTable = banco->dataSet();

    DBEdit_Codigo = ui_->DBEdit_Codigo;
    DBEdit_Nome = ui_->DBEdit_Nome;
    DBEdit_HomePage = ui_->DBEdit_HomePage;
    DBCheckBox_Correspondente = ui_->DBCheckBox_Correspondente;
    PageControl1 = ui_->PageControl1;
    DBEdit_Remessa = ui_->DBEdit_Remessa;
    DBEdit_Retorno = ui_->DBEdit_Retorno;
    DBComboBox_Leiaute = ui_->DBComboBox_Leiaute;
    DBEdit_Ispb = ui_->DBEdit_Ispb;
    DBEdit_VersaoLayout = ui_->DBEdit_VersaoLayout;
    DBEdit_Densidade = ui_->DBEdit_Densidade;
    DBEdit_NumeroInicial = ui_->DBEdit_NumeroInicial;
    DBEdit_QuantidadeLinhas = ui_->DBEdit_QuantidadeLinhas;
    DBEdit_Largura = ui_->DBEdit_Largura;
    DBEdit_DigitoImpressora = ui_->DBEdit_DigitoImpressora;
    DBEdit_QuantidadeCheques = ui_->DBEdit_QuantidadeCheques;
    b_valor = ui_->b_valor;
    b_extenso1 = ui_->b_extenso1;
    b_extenso2 = ui_->b_extenso2;
    b_nominal = ui_->b_nominal;
    b_cidade = ui_->b_cidade;
    b_ano = ui_->b_ano;
    btVencimento = ui_->btVencimento;
    DBGrid_TipoCodBar = ui_->DBGrid_TipoCodBar;
    B_Adiciona_TipoCodBar = ui_->B_Adiciona_TipoCodBar;
    B_Modifica_TipoCodBar = ui_->B_Modifica_TipoCodBar;
    B_Exclui_TipoCodBar = ui_->B_Exclui_TipoCodBar;
    B_Copia_TipoCodBar = ui_->B_Copia_TipoCodBar;
    Shape_Padrao = ui_->Shape_Padrao;
    DBGrid_Extrato = ui_->DBGrid_Extrato;
    B_Adiciona_Extrato = ui_->B_Adiciona_Extrato;
    B_Modifica_Extrato = ui_->B_Modifica_Extrato;
    B_Exclui_Extrato = ui_->B_Exclui_Extrato;
    DBGrid_Produto = ui_->DBGrid_Produto;
    B_Adiciona_Produto = ui_->B_Adiciona_Produto;
    B_Exclui_Produto = ui_->B_Exclui_Produto;
    FirstTabField = DBEdit_Codigo;

    // The bank's fields, on the browse's data source.
    liga(DBEdit_Codigo, banco, "CODIGO_BANCO");
    liga(DBEdit_Nome, banco, "NOME");
    liga(DBEdit_HomePage, banco, "HOME_PAGE");
    liga(DBCheckBox_Correspondente, banco, "BANCO_CORRESPONDENTE");
    // The column holds text flags: a ticked box stores "1" and an unticked one "0".
    DBCheckBox_Correspondente->ValueChecked = QStringLiteral("1");
    DBCheckBox_Correspondente->ValueUnchecked = QStringLiteral("0");
    liga(DBEdit_Remessa, banco, "REMESSA_PAGAMENTO_ELETRONICO");
    liga(DBEdit_Retorno, banco, "RETORNO_PAGAMENTO_ELETRONICO");
    DBComboBox_Leiaute->setItems(leiautesPagfor());
    liga(DBComboBox_Leiaute, banco, "LEIAUTE_PAGFOR");
    liga(DBEdit_Ispb, banco, "CODIGO_ISPB");
    // The validator matches the whole text: empty or up to eight digits is accepted, so "1234"
    // stays as typed, while a letter or a ninth digit is refused. It limits the length but does
    // not demand all eight digits.
    DBEdit_Ispb->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), DBEdit_Ispb));
    liga(DBEdit_VersaoLayout, banco, "VERSAO_LEIAUTE_ARQUIVO_PAGFOR");
    DBEdit_VersaoLayout->setMaxLength(3);
    liga(DBEdit_Densidade, banco, "DENSIDADE_GRAVACAO_PAGFOR");
    DBEdit_Densidade->setMaxLength(5);
    liga(DBEdit_NumeroInicial, banco, "NUMERO_INICIAL_REMESSA_PAGFOR");
    DBEdit_NumeroInicial->setMaxLength(5);
    liga(DBEdit_QuantidadeLinhas, banco, "QUANTIDADE_LINHAS");
    liga(DBEdit_Largura, banco, "LARGURA");
    liga(DBEdit_DigitoImpressora, banco, "DIGITO_IMPRESSORA_CHEQUE");
    liga(DBEdit_QuantidadeCheques, banco, "QUANTIDADE_CHEQUES");
    // Leaving the code field is what fills in the name and the home page.
    DBEdit_Codigo->OnExit = [this](QObject* s) { DBEdit_CodigoExit(s); };

    // The child lists, with cached updates.
    preparaLista(Q_TipoCodBar, QStringLiteral("Q_TipoCodBar"), sqlTiposCodBar(), Upd_TipoCodBar, &preencheUpdateTipoCodBar);
    // The bank code is read when the row is inserted, not when this hook is set, so a new type
    // gets the code of the bank that is current at that moment.
    Q_TipoCodBar.afterInsert = [this](db::Query& q) { valoresNovoTipo(q, codigoBanco()); };
    // Runs before the row enters the cache; an exception thrown by the rule would therefore keep
    // the row from being posted.
    Q_TipoCodBar.beforePost = [](db::Query& q) { regraAntesGravarTipo(q); };

    preparaLista(Q_Extrato_Bancario, QStringLiteral("Q_Extrato_Bancario"), sqlExtratoBanco(), Upd_Extrato_Bancario, &preencheUpdateExtrato);
    Q_Extrato_Bancario.afterInsert = [this](db::Query& q) { valoresNovoExtrato(q, codigoBanco()); };
    Q_Extrato_Bancario.beforePost = [](db::Query& q) { regraAntesGravarExtrato(q); };

    preparaLista(Q_Produto_Financeiro, QStringLiteral("Q_Produto_Financeiro"), sqlProdutosBanco(), Upd_Produto_Financeiro, &preencheUpdateProduto);
    // Products have no edit dialog on this form, so nothing later would write their cached rows.
    // Each post and each delete is therefore applied and committed on the spot.
    Q_Produto_Financeiro.afterPost = [](db::Query& q) { aplicaAgora(q); };
    Q_Produto_Financeiro.afterDelete = [](db::Query& q) { aplicaAgora(q); };

    // Grids
    modeloTipos_ = new ModeloDestaque(&DS_TipoCodBar, QStringLiteral("CODIGO_BARRA_PADRAO"), this);
    // The model was given the CODIGO_BARRA_PADRAO column besides the two shown here; that column
    // is not displayed as text in the grid.
    configuraGrade(DBGrid_TipoCodBar, modeloTipos_,
                   {{QStringLiteral("ID_TIPO_CODBAR"), QStringLiteral("Código"), 70},
                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360}},
                   true);
    QPalette marinho = Shape_Padrao->palette();
    // Works on a copy of the frame's palette, so the roles other than Window keep their colours.
    marinho.setColor(QPalette::Window, QColor(0, 0, 128));
    Shape_Padrao->setPalette(marinho);

    modeloExtrato_ = new db::DatasetModel(&DS_Extrato_Bancario, this);
    // Built apart from the list below because its checkBox flag has to be set after construction.
    // The grid is read-only, so the box shows the value and the edit dialog changes it.
    db::DatasetColumn atualiza(QStringLiteral("ATUALIZA_EXTRATO"), QStringLiteral("Atualiza Extrato"), 100);
    atualiza.checkBox = true;
    configuraGrade(DBGrid_Extrato, modeloExtrato_,
                   {{QStringLiteral("HISTORICO_CORRESPONDENTE"), QStringLiteral("Descrição Extrato"), 180},
                    {QStringLiteral("CODIGO_HISTORICO_BANCARIO"), QStringLiteral("Histórico Crédito"), 115},
                    {QStringLiteral("DESC_HIST_CRE"), QStringLiteral("Descrição"), 150},
                    {QStringLiteral("CODIGO_HISTORICO_BANCARIO_DEB"), QStringLiteral("Histórico Débito"), 115},
                    {QStringLiteral("DESC_HIST_DEB"), QStringLiteral("Descrição"), 150},
                    {QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"), QStringLiteral("Forma Busca"), 110},
                    atualiza},
                   true);

    modeloProdutos_ = new db::DatasetModel(&DS_Produto_Financeiro, this);
    // The last argument is false: a title click does not sort the products, unlike the other two
    // grids.
    configuraGrade(DBGrid_Produto, modeloProdutos_,
                   {{QStringLiteral("ID_PRODUTO_FINANCEIRO"), QStringLiteral("Código"), 70},
                    {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360}},
                   false);

    // Pop-up menus of the lists
    PopupMenu_TipoCodBar = new QMenu(this);
    PopupMenu_TipoCodBar->setObjectName(QStringLiteral("PopupMenu_TipoCodBar"));
    Adiciona_TipoCodBar1 = itemMenu(PopupMenu_TipoCodBar, QStringLiteral("Adiciona_TipoCodBar1"), QStringLiteral("&Adiciona"),
                                    QKeySequence(Qt::Key_Insert), DBGrid_TipoCodBar);
    Modifica_TipoCodBar1 = itemMenu(PopupMenu_TipoCodBar, QStringLiteral("Modifica_TipoCodBar1"), QStringLiteral("&Modifica"),
                                    QKeySequence(Qt::ALT | Qt::Key_Return), DBGrid_TipoCodBar);
    Exclui_TipoCodBar1 = itemMenu(PopupMenu_TipoCodBar, QStringLiteral("Exclui_TipoCodBar1"), QStringLiteral("&Exclui"),
                                  QKeySequence(Qt::CTRL | Qt::Key_Delete), DBGrid_TipoCodBar);
    // The empty key sequence leaves the copy without a shortcut, so itemMenu does not attach this
    // action to the grid.
    Copia_TipoCodBar1 = itemMenu(PopupMenu_TipoCodBar, QStringLiteral("Copia_TipoCodBar1"), QStringLiteral("Cópia"),
                                 QKeySequence(), DBGrid_TipoCodBar);
    ligaMenu(DBGrid_TipoCodBar, PopupMenu_TipoCodBar);
    PopupMenu_Extrato = new QMenu(this);
    PopupMenu_Extrato->setObjectName(QStringLiteral("PopupMenu_Extrato"));
    Adiciona_Extrato1 = itemMenu(PopupMenu_Extrato, QStringLiteral("Adiciona_Extrato1"), QStringLiteral("&Adiciona"),
                                 QKeySequence(Qt::Key_Insert), DBGrid_Extrato);
    Modifica_Extrato1 = itemMenu(PopupMenu_Extrato, QStringLiteral("Modifica_Extrato1"), QStringLiteral("&Modifica"),
                                 QKeySequence(Qt::ALT | Qt::Key_Return), DBGrid_Extrato);
    Exclui_Extrato1 = itemMenu(PopupMenu_Extrato, QStringLiteral("Exclui_Extrato1"), QStringLiteral("&Exclui"),
                               QKeySequence(Qt::CTRL | Qt::Key_Delete), DBGrid_Extrato);
    ligaMenu(DBGrid_Extrato, PopupMenu_Extrato);

    // Buttons, menu items and double clicks
    using ui::connectGuarded;
    // One row per action: the button, the handler and the menu item that repeats it, or null when
    // there is none. A new button is added here; a new menu item must already have been created
    // above, because the table copies the pointer's present value.
    const struct {
        QAbstractButton* botao;
        void (TF_Banco_Detalhe::*acao)(QObject*);
        QAction* item;
    } acoes[] = {
        {B_Adiciona_Produto, &TF_Banco_Detalhe::B_Adiciona_ProdutoClick, nullptr},
        {B_Exclui_Produto, &TF_Banco_Detalhe::B_Exclui_ProdutoClick, nullptr},
        {b_valor, &TF_Banco_Detalhe::b_valorClick, nullptr},
        {b_extenso1, &TF_Banco_Detalhe::b_extenso1Click, nullptr},
        {b_extenso2, &TF_Banco_Detalhe::b_extenso2Click, nullptr},
        {b_nominal, &TF_Banco_Detalhe::b_nominalClick, nullptr},
        {b_cidade, &TF_Banco_Detalhe::b_cidadeClick, nullptr},
        {b_ano, &TF_Banco_Detalhe::b_anoClick, nullptr},
        {btVencimento, &TF_Banco_Detalhe::btVencimentoClick, nullptr},
        {B_Adiciona_TipoCodBar, &TF_Banco_Detalhe::B_Adiciona_TipoCodBarClick, Adiciona_TipoCodBar1},
        {B_Modifica_TipoCodBar, &TF_Banco_Detalhe::B_Modifica_TipoCodBarClick, Modifica_TipoCodBar1},
        {B_Exclui_TipoCodBar, &TF_Banco_Detalhe::B_Exclui_TipoCodBarClick, Exclui_TipoCodBar1},
        {B_Copia_TipoCodBar, &TF_Banco_Detalhe::B_Copia_TipoCodBarClick, Copia_TipoCodBar1},
        {B_Adiciona_Extrato, &TF_Banco_Detalhe::B_Adiciona_ExtratoClick, Adiciona_Extrato1},
        {B_Modifica_Extrato, &TF_Banco_Detalhe::B_Modifica_ExtratoClick, Modifica_Extrato1},
        {B_Exclui_Extrato, &TF_Banco_Detalhe::B_Exclui_ExtratoClick, Exclui_Extrato1},
    };
    // The table is local to the constructor, so the lambdas copy the button and the handler
    // pointer. A reference to the row would dangle by the time of the first click.
    for (const auto& a : acoes) {
        QAbstractButton* botao = a.botao;
        const auto acao = a.acao;
        connectGuarded(botao, &QAbstractButton::clicked, this, [this, botao, acao] { (this->*acao)(botao); });
        // A disabled button emits no click, but its menu item and shortcut stay enabled. The test
        // at trigger time makes Ctrl+Delete do nothing while the matching delete button is
        // disabled or hidden.
        if (a.item)
            connectGuarded(a.item, &QAction::triggered, this, [this, botao, acao] {
                if (botaoAtivo(botao))
                    (this->*acao)(botao);
            });
    }
    // A double click does not pass through the button, so B_Modifica_TipoCodBarClick tests the
    // button's state itself.
    connectGuarded(DBGrid_TipoCodBar, &QAbstractItemView::doubleClicked, this,
                   [this] { B_Modifica_TipoCodBarClick(DBGrid_TipoCodBar); });
    connectGuarded(DBGrid_Extrato, &QAbstractItemView::doubleClicked, this,
                   [this] { B_Modifica_ExtratoClick(DBGrid_Extrato); });
}

// The two dialogs work on this form's data sources and lists. Releasing them in the body means
// they go before the members and the base class are torn down. After FormDestroy both pointers are
// already empty and the resets do nothing.
TF_Banco_Detalhe::~TF_Banco_Detalhe()
{
    tipoCodBar_.reset();
    extrato_.reset();
    // Another instance may have taken over the global pointer in the meantime; then it must be
    // left alone.
    if (F_Banco_Detalhe == this)
        F_Banco_Detalhe = nullptr;
}

// The dialogs are built once and reused for each add or change. The handlers use them without a
// null test, so FormCreate has to run before any of those handlers.
void TF_Banco_Detalhe::FormCreate(QObject* Sender)
{
    framework::TF_DetailGrid2::FormCreate(Sender);
    tipoCodBar_.reset(framework::makeForm<TF_TipoCodBar>(&DS_TipoCodBar, this));
    extrato_.reset(framework::makeForm<TF_Banco_Detalhe_Extrato_Bancario>(&DS_Extrato_Bancario, this));
}

// Mirrors FormCreate: the dialogs go first, and the base class finishes last.
void TF_Banco_Detalhe::FormDestroy(QObject* Sender)
{
    tipoCodBar_.reset();
    extrato_.reset();
    framework::TF_DetailGrid2::FormDestroy(Sender);
}

// Runs on each showing, because the browse may have moved to another bank since the last one.
void TF_Banco_Detalhe::FormShow(QObject* Sender)
{
    framework::TF_DetailGrid2::FormShow(Sender);
    reabreListas();
    db::Query* banco = banco_->dataSet();
    // The tests stop at the first false one: with no dataset, or with a bank still being inserted,
    // bancoHomologado is not called and the header stays open for typing. A stored bank is locked
    // when it returns true.
    aplicaBloqueio(banco && banco->state() != db::DatasetState::Insert && bancoHomologado(codigoBanco()));
}

// The case is settled before the base class receives the key, so it works with the converted
// character. Keys typed in the other fields pass through untouched.
void TF_Banco_Detalhe::FormKeyPress(QObject* Sender, QChar& key)
{
    if (Sender == DBEdit_Remessa || Sender == DBEdit_Retorno)
        aplicaCaixa(key, Caixa::Minusculas);
    framework::TF_DetailGrid2::FormKeyPress(Sender, key);
}

// The code as it stands in the row, including one typed but not yet saved. With no dataset or a
// closed one the result is an invalid QVariant, which isNull() reports as null.
QVariant TF_Banco_Detalhe::codigoBanco() const
{
    db::Query* banco = banco_->dataSet();
    return banco && banco->active() ? banco->fieldByName(QStringLiteral("CODIGO_BANCO")).value() : QVariant();
}

// Points the three child lists at the current bank. Closing first, binding second and opening last
// is required, since the query runs on open with the value bound at that time. Rows fetched for
// the previous bank are discarded.
void TF_Banco_Detalhe::reabreListas()
{
    const QVariant codigo = codigoBanco();
    for (db::Query* lista : {&Q_TipoCodBar, &Q_Extrato_Bancario, &Q_Produto_Financeiro}) {
        lista->close();
        ligaNumero(*lista, QStringLiteral("CODIGO_BANCO"), codigo);
        lista->open();
    }
    // Shows the search mode as words while the stored value stays a number: the value is an index
    // into formasBusca(), so 0 shows its first entry. Null, a negative number or an index past the
    // end falls back to the field's own text, which keeps at() within its range.
    Q_Extrato_Bancario.fieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).onGetText = [](const db::Field& f, bool) {
        const int forma = f.asInteger();
        return f.isNull() || forma < 0 || forma >= formasBusca().size() ? f.asString() : formasBusca().at(forma);
    };
}

// Locks or frees the code, the name and the correspondent flag together, and keeps the state for
// bancoBloqueado(). The home page and the tabs stay as they are.
void TF_Banco_Detalhe::aplicaBloqueio(bool bloqueado)
{
    bloqueado_ = bloqueado;
    framework::habilitaEdicaoControle(DBEdit_Codigo, !bloqueado);
    framework::habilitaEdicaoControle(DBEdit_Nome, !bloqueado);
    DBCheckBox_Correspondente->setEnabled(!bloqueado);
}

void TF_Banco_Detalhe::DBEdit_CodigoExit(QObject* /*Sender*/)
{
    db::Query* banco = banco_->dataSet();
    // Passing through the field of a bank that is merely being viewed must not write to it, so
    // nothing happens outside insert or edit.
    if (!banco || !banco->editing())
        return;
    const DadosBanco dados = dadosBanco(codigoBanco());
    banco->fieldByName(QStringLiteral("NOME")).setValue(dados.nome);
    banco->fieldByName(QStringLiteral("HOME_PAGE")).setValue(dados.homePage);
}

// The state is read again after Grava because saving changes it. A new bank goes from Insert
// through Browse to Edit; a bank already in Browse skips the save and goes straight to Edit. If
// Grava throws, the calling handler ends before it touches its child list.
void TF_Banco_Detalhe::gravaBancoAntes()
{
    db::Query* banco = banco_->dataSet();
    if (banco->editing())
        Grava();
    if (banco->state() == db::DatasetState::Browse)
        banco->edit();
}

void TF_Banco_Detalhe::B_Adiciona_ProdutoClick(QObject* /*Sender*/)
{
    gravaBancoAntes();
    framework::TF_PesquisaGlobal5* pesquisa = framework::F_PesquisaGlobal5;
    if (!pesquisa)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    // the bank is bound on the dialog's query before it takes the text
    const QString sql = sqlProdutosNaoVinculados();
    // The search query is shared, so it is closed and given its new text before the parameter is
    // bound: the parameter has to exist in the statement. Open then receives the same text.
    pesquisa->Query.close();
    pesquisa->Query.sql() = QStringList{sql};
    ligaNumero(pesquisa->Query, QStringLiteral("CODIGO_BANCO"), codigoBanco());
    const QVariant produto = pesquisa->Open(sql, 1, 2, 3, framework::pgWordSearch);
    // Null means that no product was chosen. Testing it before the insert means that no row is
    // started and no sequence number is used up.
    if (produto.isNull()) {
        Q_Produto_Financeiro.cancel();
        return;
    }
    Q_Produto_Financeiro.insert();
    Q_Produto_Financeiro.fieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"))
        .setValue(core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_BANCO_PRODUTO_FINANCEIRO")));
    Q_Produto_Financeiro.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(codigoBanco());
    Q_Produto_Financeiro.fieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).setValue(produto);
    // Filled in by hand so that the grid shows the description at once, without reopening the
    // list.
    Q_Produto_Financeiro.fieldByName(QStringLiteral("DESCRICAO")).setValue(descricaoProduto(produto));
    // Posting fires afterPost, so the new link is already committed when this returns. If the
    // database refuses it, aplicaAgora drops the row from the list and the error leaves this
    // handler.
    Q_Produto_Financeiro.post();
}

void TF_Banco_Detalhe::B_Exclui_ProdutoClick(QObject* /*Sender*/)
{
    db::Query* banco = banco_->dataSet();
    if (banco->state() == db::DatasetState::Browse)
        banco->edit();
    if (Q_Produto_Financeiro.isEmpty())
        return;
    // Any answer other than Yes, closing the question included, keeps the product.
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir o registro ?")) != ui::Button::Yes)
        return;
    // Fires afterDelete, which writes and commits the removal at once.
    Q_Produto_Financeiro.deleteRecord();
}

// The dialog is created for one showing and released on return. It receives the bank's own data
// source, so positions edited there land in the bank row of this form and are stored with it. A
// type used here must accept a data source and a parent.
template <typename Dialogo>
void TF_Banco_Detalhe::mostraCheque()
{
    auto dialogo = framework::makeOwnedForm<Dialogo>(banco_, this);
    dialogo->ShowModal();
}

void TF_Banco_Detalhe::b_valorClick(QObject*) { mostraCheque<TF_Detalhe_Banco_Cheque_Valores>(); }
void TF_Banco_Detalhe::b_extenso1Click(QObject*) { mostraCheque<TF_Detalhe_Banco_Cheque_Extenso>(); }
void TF_Banco_Detalhe::b_extenso2Click(QObject*) { mostraCheque<TF_Detalhe_Banco_Cheque_Extenso2>(); }
void TF_Banco_Detalhe::b_nominalClick(QObject*) { mostraCheque<TF_Detalhe_Banco_Cheque_Nominal>(); }
// The button names and dialog types do not match word for word: b_cidade opens the Data dialog,
// while b_ano has its own.
void TF_Banco_Detalhe::b_cidadeClick(QObject*) { mostraCheque<TF_Detalhe_Banco_Cheque_Data>(); }
void TF_Banco_Detalhe::b_anoClick(QObject*) { mostraCheque<TF_Detalhe_Banco_Cheque_Ano>(); }
void TF_Banco_Detalhe::btVencimentoClick(QObject*) { mostraCheque<TF_Detalhe_Banco_Cheque_Vencimento>(); }

void TF_Banco_Detalhe::B_Adiciona_TipoCodBarClick(QObject* /*Sender*/)
{
    // Repeats the button test for callers that do not come from a click on it.
    if (!botaoAtivo(B_Adiciona_TipoCodBar))
        return;
    // Saving the bank comes before the dialog, because the new row takes its bank code in
    // afterInsert and must refer to a stored bank.
    gravaBancoAntes();
    tipoCodBar_->NovoRegistro(Q_TipoCodBar);
}

void TF_Banco_Detalhe::B_Modifica_TipoCodBarClick(QObject* /*Sender*/)
{
    if (!botaoAtivo(B_Modifica_TipoCodBar))
        return;
    gravaBancoAntes();
    tipoCodBar_->AlteraRegistro(Q_TipoCodBar);
}

void TF_Banco_Detalhe::B_Exclui_TipoCodBarClick(QObject* /*Sender*/)
{
    if (!botaoAtivo(B_Exclui_TipoCodBar))
        return;
    // active() is tested first, so isEmpty() is not asked of a closed list.
    if (!Q_TipoCodBar.active() || Q_TipoCodBar.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"),
                              tituloAdvertencia());
        return;
    }
    const QVariant idTipo = Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    // With 0 lines the question is skipped. With 12, for example, the user is asked first, and any
    // answer but Yes leaves both the lines and the type in place.
    if (quantidadeLinhasTipo(idTipo) > 0) {
        ui::Message pergunta;
        pergunta.kind = ui::MessageKind::Confirmation;
        pergunta.text = QStringLiteral("Existem registros de campos para esse tipo de CodBar.\r\n"
                                       "Deseja excluir eles para poder continuar?");
        pergunta.caption = tituloConfirmacao();
        pergunta.buttons = {ui::Button::Yes, ui::Button::No};
        if (ui::dialogs().show(pergunta) != ui::Button::Yes)
            return;
        excluiLinhasTipo(idTipo);
    }
    tipoCodBar_->ExcluiRegistro(Q_TipoCodBar);
    db::Query* banco = banco_->dataSet();
    if (banco->state() == db::DatasetState::Browse)
        banco->edit();
}

void TF_Banco_Detalhe::B_Copia_TipoCodBarClick(QObject* /*Sender*/)
{
    if (!Q_TipoCodBar.active() || Q_TipoCodBar.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"),
                              tituloAdvertencia());
        return;
    }
    db::Query* banco = banco_->dataSet();
    // Kept before the dialog opens, because reopening the list below loses the current row.
    const QVariant idTipo = Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    {
        auto copia = framework::makeOwnedForm<TF_Copia_Config_Boleto>(this);
        copia->codigoBancoOrigem = db::convert::toFloat(codigoBanco());
        copia->idTipoCodBarOrigem = db::convert::toFloat(idTipo);
        // Both captions have the form "code - text": a bank with code 12 and name ABC reads "12 -
        // ABC".
        copia->setTextos(banco->fieldByName(QStringLiteral("CODIGO_BANCO")).asString() + QStringLiteral(" - ")
                             + banco->fieldByName(QStringLiteral("NOME")).asString(),
                         Q_TipoCodBar.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).asString() + QStringLiteral(" - ")
                             + Q_TipoCodBar.fieldByName(QStringLiteral("DESCRICAO")).asString());
        copia->ShowModal();
    }
    // Reopening fetches the types the copy may have added. The bank parameter is not bound again;
    // the value set by reabreListas is reused.
    Q_TipoCodBar.close();
    Q_TipoCodBar.open();
    // Returning to the row is a convenience: if it fails, the refreshed list stays where it opened
    // and the user sees no error.
    try {
        Q_TipoCodBar.locate(QStringLiteral("ID_TIPO_CODBAR"), idTipo);
    } catch (const std::exception&) {
    }
}

void TF_Banco_Detalhe::B_Adiciona_ExtratoClick(QObject* /*Sender*/)
{
    gravaBancoAntes();
    extrato_->NovoRegistro(Q_Extrato_Bancario);
}

void TF_Banco_Detalhe::B_Modifica_ExtratoClick(QObject* /*Sender*/)
{
    gravaBancoAntes();
    extrato_->AlteraRegistro(Q_Extrato_Bancario);
}

// Deleting also stores the bank first, so pending header edits are saved before the mapping is
// removed.
void TF_Banco_Detalhe::B_Exclui_ExtratoClick(QObject* /*Sender*/)
{
    gravaBancoAntes();
    extrato_->ExcluiRegistro(Q_Extrato_Bancario);
}

} // namespace kavro::banking::cadastro
