// The financial tab of the invoice editor (the payable titles and the contract instalment) and the
// accounting tab: the controls they lack, the datasets' statements and events, and the handlers,
// each reading its controls, calling its rule (inbound/InclusaoTitulosPagar.h,
// AlteracaoTitulosPagar.h, ContratoDespesaNota.h, ContabilNota.h) and showing the result.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/custos/DistribuicaoCusto.h"
#include "inbound/editor/DialogosTitulosNota.h"
#include "inbound/custos/HistoricoEquipamento.h"
#include "inbound/custos/RateioCustoItens.h"
#include "inbound/financeiro/AlteracaoTitulosPagar.h"
#include "inbound/financeiro/ContabilNota.h"
#include "inbound/financeiro/ContratoDespesaNota.h"
#include "inbound/editor/FormularioTituloPagar.h"
#include "inbound/financeiro/InclusaoTitulosPagar.h"
#include "inbound/financeiro/SqlTitulosNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// The searches of the accounting tab and of the contract instalment.
PesquisaContabil pesquisaGlobalContabil()
{
    // The returned function reaches the search form through a shared global pointer, read at each
    // search and not when the function is built. A search asked for before the form exists
    // therefore ends in an error message, not in a null access.
    return [](const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula) {
        if (!framework::F_PesquisaGlobal)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        framework::TF_PesquisaGlobal& f = *framework::F_PesquisaGlobal;
        // The form's query is shared between searches, so it is closed before its statement is
        // replaced, and the parameters are bound only once the new SQL is in place. The binder may
        // be empty, for a statement without parameters.
        f.Query.close();
        f.Query.sql() = QStringList{sql};
        if (vincula)
            vincula(f.Query);
        // Column and word search are members of the shared form and would otherwise keep what an
        // earlier search left there, so both are set before opening.
        f.ResultField = coluna;
        f.WordSearch = false;
        return f.Open();
    };
}

// Unlike the accounting search, this one sets nothing on the form beforehand: statement, result
// column and binder all travel as arguments of one call, so the binding is left to the form.
PesquisaContrato pesquisaGlobalContrato()
{
    return [](const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula) {
        if (!framework::F_PesquisaGlobal5)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        return framework::F_PesquisaGlobal5->Open(sql, coluna, 1, 1, framework::pgSingle, QString(), vincula);
    };
}

// What the titles rules read and write of the editor, over the editor itself: the titles' own
// state lives in its estadoTitulos, the category's switches are copied in from its fields for each
// operation and what a rule changes of them is written back when the operation ends.
class EditorTitulosFinanceiro final : public IEditorTitulosPagar {
public:
    // Takes the snapshot a rule works on. The state is the editor's own estadoTitulos, not a copy,
    // so members not assigned here keep their value from one click to the next, while those
    // assigned here are overwritten each time an adapter is built.
    explicit EditorTitulosFinanceiro(TF_Nota_Entrada_Detalhe_Novo& e) : e_(e)
    {
        EstadoTitulosPagar& s = e_.estadoTitulos;
        s.v_credito_icms_ativo_permanente = e_.v_credito_icms_ativo_permanente;
        s.vObrigatorioTituloPagar = e_.vObrigatorioTituloPagar;
        s.contrato_despesa = e_.contrato_despesa;
        s.nao_gravou_detalhe = e_.nao_gravou_detalhe;
        s.vNotaGeradaImportacaoXML = vNotaGeradaImportacaoXML;
        // Zeroed before the lookup, so that with no open invoice the value found for an earlier
        // one does not linger in the state. A category whose lookup gives null also counts as 0.
        s.NFE_transferenciaICMS = 0;
        if (e_.MainTable && e_.MainTable->active()) {
            const QVariant categoria = e_.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value();
            const QVariant transferencia = core::buscaCampo("KAVRO_MAT.CATEGORIA_NOTA_ENTRADA", "NOTA_TRANSFERENCIA_ICMS",
                                                            "SEQUENCIAL_CATEGORIA_ENTRADA", "", categoria);
            s.NFE_transferenciaICMS = transferencia.isNull() ? 0 : int(db::convert::toFloat(transferencia));
        }
    }
    ~EditorTitulosFinanceiro() override
    {
        // Only these two flags go back to the editor. A change a rule makes to another copied
        // switch, such as contrato_despesa, stays in estadoTitulos and is overwritten by the next
        // adapter. Being in the destructor, the write-back also happens when a rule leaves by a
        // caught exception.
        e_.nao_gravou_detalhe = e_.estadoTitulos.nao_gravou_detalhe;
        vNotaGeradaImportacaoXML = e_.estadoTitulos.vNotaGeradaImportacaoXML;
    }
    // A copy would run the write-back a second time, at the end of its own life, and could put old
    // flags over newer ones.
    EditorTitulosFinanceiro(const EditorTitulosFinanceiro&) = delete;
    EditorTitulosFinanceiro& operator=(const EditorTitulosFinanceiro&) = delete;

    EstadoTitulosPagar& estado() override { return e_.estadoTitulos; }
    db::Query& notaEntrada() override
    {
        // The rules get a reference and so cannot test for a missing invoice themselves; the error
        // stops the operation here. The members below that need the invoice's key go through this
        // method and share the check.
        if (!e_.MainTable)
            throw Error(QStringLiteral("Nenhuma nota de entrada aberta no editor."));
        return *e_.MainTable;
    }
    db::Query& ordensCompraEntregues() override { return aberto(e_.Q_Ordem_Compra_Entregue); }
    db::Query& titulosPagar() override { return aberto(e_.Q_Titulo_Pagar); }
    db::Query* titulosCompensacao() override
    {
        // Gives null, without opening the list, when the compensation tab is absent or hidden. Two
        // tests are needed: one for the tab's own visibility, one for the whole tab control being
        // hidden inside the editor. isVisibleTo answers relative to the editor, so the result does
        // not depend on the editor itself being on screen.
        const int i = e_.pgcTitulos->indexOf(e_.tbsTituloReceber);
        if (i < 0 || !e_.pgcTitulos->isTabVisible(i) || !e_.pgcTitulos->isVisibleTo(&e_))
            return nullptr;
        return &aberto(e_.Q_Titulo_Compensacao);
    }
    bool adicionaHabilitado() const override { return e_.b_add_vencimento->isEnabled(); }
    bool modificaHabilitado() const override { return e_.b_modifica_vencimento->isEnabled(); }
    bool excluiHabilitado() const override { return e_.b_exclui_vencimento->isEnabled(); }
    void habilitaExclui(bool habilitado) override
    {
        // Button and menu item change together: the item's action looks only at the button, so an
        // item left enabled on its own would do nothing when chosen.
        e_.b_exclui_vencimento->setEnabled(habilitado);
        e_.Exclui2->setEnabled(habilitado);
    }
    QString textoCodigoFornecedor() const override { return e_.DBEdit1->text(); }
    void grava() override { e_.Grava(); }
    QStringList itensDivergenciaRateio() override { return e_.itensDivergenciaRateio(); }
    double valorNotaTransferenciaICMS() override
    {
        return e_.ValorNotaTransferenciaICMS(notaEntrada().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    }
    void habilitaDesabilitaCampos() override { e_.habilitaDesabilitaCampos(); }
    void restauraTabelaPrincipal() override
    {
        // MainTable is pointed back at the browse form's query; without a browse form it stays as
        // it is. A rule that took notaEntrada() before this call may hold a reference to a
        // different dataset, so it should ask again afterwards.
        if (TF_Nota_Entrada_Novo* browse = e_.formNotaEntrada())
            e_.MainTable = &browse->Q_Nota_Entrada;
    }
    std::unique_ptr<IDialogoListaTitulos> dialogoAdiantamentos() override { return std::make_unique<DialogoAdiantamentosNota>(); }
    std::unique_ptr<IDialogoCompensacaoTitulos> dialogoCompensacao(double sequencialNota) override
    {
        return std::make_unique<DialogoCompensacaoNota>(sequencialNota);
    }
    std::unique_ptr<IFormularioTituloNota> formularioTitulo(double chave) override
    {
        // The form is handed this adapter, which lives only as long as the click handler's local
        // variable, so a form must not be kept and used beyond that handler.
        return std::make_unique<FormularioTituloNota>(chave, *this);
    }

private:
    // A child list of the invoice, opened on it when it is closed.
    db::Query& aberto(db::Query& q)
    {
        // An open list is returned untouched, which keeps its current row and pending edits. A
        // closed one is found by address among the editor's child datasets and opened with the
        // invoice's key; a query not listed there comes back still closed.
        if (!q.active())
            for (const DatasetFilhoNota& f : e_.datasetsFilhos())
                if (f.dataset == &q)
                    TF_Nota_Entrada_Detalhe_Novo::reabreDatasetFilho(
                        f, notaEntrada().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
        return q;
    }

    // Held by reference, so the editor has to outlive the adapter; the destructor still writes to
    // it.
    TF_Nota_Entrada_Detalhe_Novo& e_;
};

// The grid shows these columns of its dataset, those the dataset has.
void colunasGradeFinanceiro(QAbstractItemView* grade, db::Query& q,
                            std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    // Has to run after the dataset is open, which is why the afterOpen events call it: a closed
    // query is left alone, and a column whose field is not in the result is dropped. It also
    // relies on ligaGradeFinanceiro having given the grid its DatasetModel, and does nothing with
    // another model.
    auto* modelo = qobject_cast<db::DatasetModel*>(grade->model());
    if (!modelo || !q.active())
        return;
    std::vector<db::DatasetColumn> c;
    for (const auto& [campo, titulo] : colunas)
        if (q.findField(QString::fromLatin1(campo)))
            c.emplace_back(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    modelo->setColumns(std::move(c));
}

void ligaGradeFinanceiro(framework::TDBGrid* grade, db::DataSource* fonte)
{
    // The grid is the model's parent and so deletes it. The data source is only pointed to and
    // belongs to the editor.
    grade->setModel(new db::DatasetModel(fonte, grade));
}

// F3 in the edit clicks the button when it is enabled.
void f3ClicaFinanceiro(QWidget* edit, QToolButton* botao)
{
    auto* atalho = new QShortcut(QKeySequence(Qt::Key_F3), edit);
    // The shortcut answers only while this edit has the focus. With Qt's default, window-wide
    // context the several edits that use F3 in this window would make the key ambiguous, and none
    // of them would fire.
    atalho->setContext(Qt::WidgetShortcut);
    QObject::connect(atalho, &QShortcut::activated, botao, [botao] {
        if (botao->isEnabled())
            botao->click();
    });
}

// A grid's add, modify and delete: a click of a button, or of its menu item while the button is
// enabled, runs its handler; a double click on the grid clicks modify when it is enabled.
struct BotaoGradeFinanceiro {
    // The item may be null for a button without a menu entry. The handler receives the button as
    // its sender even when the menu or a double click started it.
    QToolButton* botao;
    QAction* item;
    std::function<void(QObject*)> handler;
};
void ligaBotoesGradeFinanceiro(QObject* contexto, QAbstractItemView* grade, std::initializer_list<BotaoGradeFinanceiro> botoes)
{
    // Everything the connections need is copied into the lambdas, because the initializer list's
    // entries are gone once the call ends. Menu items click the button rather than run the
    // handler, so the button's enabled state is the one gate for both ways in.
    for (const BotaoGradeFinanceiro& b : botoes) {
        ui::connectGuarded(b.botao, &QToolButton::clicked, contexto, [h = b.handler, botao = b.botao] { h(botao); });
        if (b.item)
            ui::connectGuarded(b.item, &QAction::triggered, contexto, [botao = b.botao] {
                if (botao->isEnabled())
                    botao->click();
            });
    }
    // Position carries meaning here: callers list add, modify, delete in that order, and the
    // second entry is what a double click runs. A list with fewer than two entries would be read
    // past its end.
    QToolButton* modifica = botoes.begin()[1].botao;
    ui::connectGuarded(grade, &QAbstractItemView::doubleClicked, contexto, [modifica] {
        if (modifica->isEnabled())
            modifica->click();
    });
}

// The three title buttons and their menu items as the rules decide them.
void aplicaBotoesTitulosFinanceiro(TF_Nota_Entrada_Detalhe_Novo& e, const BotoesTitulos& b)
{
    // Each menu item gets the same value as its button, so the menu shows what the button will
    // accept. Rule results that set all three go through here rather than to single controls.
    e.b_add_vencimento->setEnabled(b.adiciona);
    e.Adiciona2->setEnabled(b.adiciona);
    e.b_modifica_vencimento->setEnabled(b.modifica);
    e.Modifica2->setEnabled(b.modifica);
    e.b_exclui_vencimento->setEnabled(b.exclui);
    e.Exclui2->setEnabled(b.exclui);
}

BotoesTitulos botoesTitulosFinanceiro(const TF_Nota_Entrada_Detalhe_Novo& e)
{
    // The current state is read from the buttons alone, since the items mirror them. Rules take it
    // as their starting point, so the result of one gate can depend on what an earlier one left.
    return {e.b_add_vencimento->isEnabled(), e.b_modifica_vencimento->isEnabled(), e.b_exclui_vencimento->isEnabled()};
}

} // namespace

// ---- controls and datasets ----

void TF_Nota_Entrada_Detalhe_Novo::montaControlesFinanceiro()
{
    // the accounting tab's ledger account, before the cost object
    auto* contabil = qobject_cast<QBoxLayout*>(PnlOBjCustoEmpenho->layout());
    auto* rotuloConta = new QLabel(QStringLiteral("Conta Contábil"), PnlOBjCustoEmpenho);
    rotuloConta->setObjectName(QStringLiteral("LabelContaContabil"));
    DBEdit23 = new framework::TDBEdit(PnlOBjCustoEmpenho);
    DBEdit23->setObjectName(QStringLiteral("DBEdit23"));
    DBEdit23->setMaximumWidth(90);
    b_empenho = new QToolButton(PnlOBjCustoEmpenho);
    b_empenho->setObjectName(QStringLiteral("b_empenho"));
    b_empenho->setText(QStringLiteral("..."));
    // The three widgets go in at positions 0 to 2, which pushes the cost object's controls already
    // in the layout to the right. The panel's layout must be a QBoxLayout, as the cast above is
    // used unchecked.
    contabil->insertWidget(0, rotuloConta);
    contabil->insertWidget(1, DBEdit23);
    contabil->insertWidget(2, b_empenho);

    // the contract instalment's value
    txtValor = new QLabel(grbContratoDespesas);
    // Starts out blank; edtParcelaExit fills it when the instalment's rule returns a value.
    txtValor->setObjectName(QStringLiteral("txtValor"));
    grbContratoDespesas->layout()->addWidget(txtValor);

    // the distribution grid's menu: "Adiciona" and "Modifica" before "Exclui"
    MenuItem3 = new QAction(QStringLiteral("Adiciona"), this);
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
    MenuItem3->setShortcut(QKeySequence(Qt::Key_Insert));
    MenuItem4 = new QAction(QStringLiteral("Modifica"), this);
    MenuItem4->setObjectName(QStringLiteral("MenuItem4"));
    // Both are inserted before the same item, so the order of these calls gives the order in the
    // menu: Adiciona, Modifica, Exclui.
    PopupMenuCusto->insertAction(MenuItem5, MenuItem3);
    PopupMenuCusto->insertAction(MenuItem5, MenuItem4);
    MenuItem5->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // the titles' menu shortcuts
    Adiciona2->setShortcut(QKeySequence(Qt::Key_Insert));
    Exclui2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    b_add_vencimento->setToolTip(QStringLiteral("Adiciona um novo registro"));
    b_modifica_vencimento->setToolTip(QStringLiteral("Edita o registro corrente"));

    // the equipment history's modify button and menu
    auto* botoesHistorico = TabSheetEquipamento->findChild<QWidget*>(QStringLiteral("PanelBotoesHistorico"));
    // The panel is looked up by object name and must exist, with a box layout, before this runs.
    // Index 1 places the new button straight after the panel's first widget.
    b_ModificaHist = new QToolButton(botoesHistorico);
    b_ModificaHist->setObjectName(QStringLiteral("b_ModificaHist"));
    b_ModificaHist->setText(QStringLiteral("M"));
    b_ModificaHist->setToolTip(QStringLiteral("Modifica registro "));
    qobject_cast<QBoxLayout*>(botoesHistorico->layout())->insertWidget(1, b_ModificaHist);
    b_AdicionaHistorico->setToolTip(QStringLiteral("Adiciona registro "));
    b_ExcluiHistorico->setToolTip(QStringLiteral("Exclui registro "));
    PopupMenuHistorico = addMenu(QStringLiteral("PopupMenuHistorico"));
    AdicionaHist1 = addMenuItem(PopupMenuHistorico, QStringLiteral("AdicionaHist1"), QStringLiteral("Adiciona"));
    ModificaHist1 = addMenuItem(PopupMenuHistorico, QStringLiteral("ModificaHist1"), QStringLiteral("Modifica"));
    ExcluiHist1 = addMenuItem(PopupMenuHistorico, QStringLiteral("ExcluiHist1"), QStringLiteral("Exclui"));
    b_AdicionaCusto->setToolTip(QStringLiteral("Adiciona registro "));
    b_ModificaCusto->setToolTip(QStringLiteral("Modifica registro "));
    b_ExcluiCusto->setToolTip(QStringLiteral("Exclui registro "));

    // grids
    ligaGradeFinanceiro(view_Titulo_Pagar, &DS_Titulo_Pagar);
    ligaGradeFinanceiro(view_Titulo_Compensacao, &DS_Titulo_Compensacao);
    ligaGradeFinanceiro(view_DistribuicaoCusto, &DS_DistribuicaoCusto);
    ligaGradeFinanceiro(view_HistoricoEquip, &DS_HistoricoEquip);
    // Cells are not edited in place: changes go through the button handlers, and so through the
    // rules they call.
    for (framework::TDBGrid* g : {view_Titulo_Pagar, view_Titulo_Compensacao, view_DistribuicaoCusto, view_HistoricoEquip})
        g->setReadOnly(true);

    // the titles
    ligaBotoesGradeFinanceiro(this, view_Titulo_Pagar,
                              {{b_add_vencimento, Adiciona2, [this](QObject* s) { b_add_vencimentoClick(s); }},
                               {b_modifica_vencimento, Modifica2, [this](QObject* s) { b_modifica_vencimentoClick(s); }},
                               {b_exclui_vencimento, Exclui2, [this](QObject* s) { b_exclui_vencimentoClick(s); }}});

    // the contract instalment
    ui::connectGuarded(btnContrato, &QToolButton::clicked, this, [this] { btnContratoClick(btnContrato); });
    ui::connectGuarded(btnParcela, &QToolButton::clicked, this, [this] { btnParcelaClick(btnParcela); });
    // The contract's controls are declared as plain QLineEdit, so the exit event is reached
    // through a cast; one that is not a TDBEdit simply gets no exit handler. DBEdit23 and DBEdit24
    // are declared as TDBEdit and need no cast.
    if (auto* e = dynamic_cast<framework::TDBEdit*>(edtContrato))
        e->OnExit = [this](QObject* s) { edtContratoExit(s); };
    if (auto* e = dynamic_cast<framework::TDBEdit*>(edtParcela))
        e->OnExit = [this](QObject* s) { edtParcelaExit(s); };
    if (auto* e = dynamic_cast<framework::TDBEdit*>(edtDataVencimento))
        e->OnExit = [this](QObject* s) { edtDataVencimentoExit(s); };
    f3ClicaFinanceiro(edtContrato, btnContrato);
    f3ClicaFinanceiro(edtParcela, btnParcela);

    // the cost distribution
    ligaBotoesGradeFinanceiro(this, view_DistribuicaoCusto,
                              {{b_AdicionaCusto, MenuItem3, [this](QObject* s) { b_AdicionaCustoClick(s); }},
                               {b_ModificaCusto, MenuItem4, [this](QObject* s) { b_ModificaCustoClick(s); }},
                               {b_ExcluiCusto, MenuItem5, [this](QObject* s) { b_ExcluiCustoClick(s); }}});

    // the accounting tab
    DBEdit23->OnExit = [this](QObject* s) { DBEdit23Exit(s); };
    DBEdit24->OnExit = [this](QObject* s) { DBEdit24Exit(s); };
    ui::connectGuarded(b_empenho, &QToolButton::clicked, this, [this] { b_empenhoClick(b_empenho); });
    ui::connectGuarded(b_objeto_custo, &QToolButton::clicked, this, [this] { b_objeto_custoClick(b_objeto_custo); });
    f3ClicaFinanceiro(DBEdit23, b_empenho);
    f3ClicaFinanceiro(DBEdit24, b_objeto_custo);

    // the equipment history
    ligaBotoesGradeFinanceiro(this, view_HistoricoEquip,
                              {{b_AdicionaHistorico, AdicionaHist1, [this](QObject* s) { b_AdicionaHistoricoClick(s); }},
                               {b_ModificaHist, ModificaHist1, [this](QObject* s) { b_ModificaHistClick(s); }},
                               {b_ExcluiHistorico, ExcluiHist1, [this](QObject* s) { b_ExcluiHistoricoClick(s); }}});
}

void TF_Nota_Entrada_Detalhe_Novo::montaDatasetsFinanceiro()
{
    // Statements and update objects are set up before the events below. For the titles the order
    // matters: the afterOpen handler already on the query is picked up further down and wrapped,
    // so whatever installs it has to run first.
    SqlTitulosNota::preparaTitulosPagar(Q_Titulo_Pagar, Upd_Titulo_Pagar);
    SqlTitulosNota::preparaTitulosCompensacao(Q_Titulo_Compensacao);
    Q_DistribuicaoCusto.sql() = DistribuicaoCustoSql::distribuicaoCusto();
    DistribuicaoCustoSql::preparaUpdDistribuicaoCusto(Upd_DistribuicaoCusto);
    Q_Total_Custo.sql() = DistribuicaoCustoSql::totalCusto();
    Q_validaAlteracaoDistribuicao.sql() = DistribuicaoCustoSql::validaAlteracaoDistribuicao();
    Q_HistoricoEquip.sql() = sqlHistoricoEquip();
    preparaUpdHistoricoEquip(Upd_HistoricoEquip);

    // the titles: the display formats (the list's own) and its columns, then the buttons per row
    const db::Query::Event formatosTitulos = Q_Titulo_Pagar.afterOpen;
    // The earlier handler is captured by value, so replacing the event does not lose it. It runs
    // first, then the columns are set.
    Q_Titulo_Pagar.afterOpen = [this, formatosTitulos](db::Query& q) {
        if (formatosTitulos)
            formatosTitulos(q);
        colunasGradeFinanceiro(view_Titulo_Pagar, q,
                               {{"DATA_VENCIMENTO", "Vencimento"}, {"NUMERO_TITULO", "Título"}, {"CIFRA", "Moeda"},
                                {"MORA_DIARIA", "Mora Diária"}, {"MULTA", "Multa"}, {"VALOR_TITULO", "Valor"}});
    };
    // Runs as the current row changes, so the buttons follow the row and not just the list.
    // Without an open invoice there is no SITUACAO to decide by, and they stay as they were.
    Q_Titulo_Pagar.afterScroll = [this](db::Query& q) {
        if (!MainTable || !MainTable->active())
            return;
        const BotoesTitulos atual = botoesTitulosFinanceiro(*this);
        // The field is sought with findField, since the result may lack it. An empty list, a
        // missing field and a null value all end up as false in the last argument.
        const db::Field* retido = q.isEmpty() ? nullptr : q.findField(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"));
        const BotoesTitulos b = botoesAposRolagem(atual, MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(), !q.isEmpty(),
                                                  v_credito_icms_ativo_permanente, retido && !retido->isNull());
        aplicaBotoesTitulosFinanceiro(*this, b);
    };

    // the cost distribution
    Q_DistribuicaoCusto.afterOpen = [this](db::Query& q) {
        // The display format must be set before it is copied to the edit format below; the other
        // way round the box would take over the format from before this opening.
        SqlTitulosNota::formataValores(q, {QStringLiteral("VALOR")});
        // the dialog's value box reads as the grid does, also while the clerk is in it
        if (db::Field* valor = q.findField(QStringLiteral("VALOR")))
            valor->editFormat = valor->displayFormat;
        colunasGradeFinanceiro(view_DistribuicaoCusto, q,
                               {{"CODIGO_EMPENHO", "Cód."}, {"DESCRICAO_EMPENHO", "Emprenho"}, {"CODIGO_OBJETO_CUSTO", "Cód."},
                                {"DESCRICAO_OBJETO_CUSTO", "Objeto Custo"}, {"CONTA", "Cód."},
                                {"DESCRICAO_CONTA_CONTABIL", "Conta Contábil"}, {"VALOR", "Valor"}});
        // Comes last because the height depends on the number of rows just read.
        ajustaAlturaDistribuicao();
    };
    Q_DistribuicaoCusto.onNewRecord = [this](db::Query& q) {
        if (MainTable)
            novaLinhaDistribuicao(q, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    };
    Q_DistribuicaoCusto.beforePost = [this](db::Query& q) {
        // The row is checked only while the cost dialog exists, as the check asks the dialog for
        // its account and puts the focus into its controls. A post made without the dialog goes on
        // without this check.
        if (!MainTable || !F_Nota_Entrada_Detalhe_Custo_Novo)
            return;
        LinhaCusto contexto;
        contexto.sequencialNota = MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
        contexto.empresa = MainTable->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
        contexto.planoContasUnificado = plano_contas_unificado;
        // The header account's switch is read only from an open, non-empty account query that has
        // the field; otherwise the context keeps its initial value.
        if (Q_ContaContabil.active() && !Q_ContaContabil.isEmpty())
            if (const db::Field* f = Q_ContaContabil.findField(QStringLiteral("POSSUI_OBJETO_CUSTO")))
                contexto.possuiObjetoCustoCabecalho = f->asInteger();
        INota_Entrada_Detalhe_Custo_Novo& dialogo = *F_Nota_Entrada_Detalhe_Custo_Novo;
        contexto.planoContasUnificadoDialogo = dialogo.plano_contas_unificado;
        // The order inside matters: the dialog first looks the account up for the given code, and
        // only then is its query read, or the result would belong to an earlier code. The dialog
        // is captured by reference, for use during the check below.
        contexto.contaDialogo = [&dialogo](double codigoEmpenho) {
            dialogo.verifica_conta_contabil(codigoEmpenho);
            return contaDialogoCusto(dialogo.Q_ContaContabil());
        };
        // The check names the field at fault and this turns it into a control: Conta goes to
        // DBEdit3, every other value to DBEdit1. A control the dialog does not have is skipped.
        verificaLinhaDistribuicao(q, contexto, [&dialogo](CampoCusto campo) {
            if (QWidget* w = dialogo.controle(campo == CampoCusto::Conta ? QStringLiteral("DBEdit3") : QStringLiteral("DBEdit1")))
                w->setFocus();
        });
    };
    Q_DistribuicaoCusto.afterScroll = [this](db::Query& q) {
        // For an invoice in situation F neither the totals nor the delete button are touched, so
        // the title buttons are not gated again from here either.
        if (!MainTable || !MainTable->active() || MainTable->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("F"))
            return;
        // Closed first so that the parameter can change and the sums are read anew. Opening it
        // fires its afterOpen, so moving through the distribution's rows also decides the title
        // buttons.
        Q_Total_Custo.close();
        Q_Total_Custo.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
        Q_Total_Custo.open();
        // The empty list is tested first, so ORIGEM is never read without a row; with no rows the
        // delete button stays enabled.
        const bool exclui = q.isEmpty() || excluiHabilitadoCusto(q.fieldByName(QStringLiteral("ORIGEM")).asString());
        b_ExcluiCusto->setEnabled(exclui);
        MenuItem5->setEnabled(exclui);
    };
    // the titles gate: titles are added only once the whole value is distributed
    Q_Total_Custo.afterOpen = [this](db::Query& q) {
        SqlTitulosNota::formataValores(q, {QStringLiteral("VALOR_DISTRIBUIDO"), QStringLiteral("A_DISTRIBUIR")});
        if (!MainTable || !MainTable->active() || q.isEmpty())
            return;
        // The gate starts from the buttons' present state and returns the new one, so a total
        // without rows, or no open invoice, changes nothing. A_DISTRIBUIR is the part of the value
        // not yet distributed.
        const BotoesTitulos b = portaoTitulosCusto(botoesTitulosFinanceiro(*this), core::valorConfiguracao("DATA_SISTEMA_CUSTO_NE").toDate(),
                                                   MainTable->fieldByName(QStringLiteral("DATA_ENTRADA")).asDate(),
                                                   q.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat(),
                                                   MainTable->fieldByName(QStringLiteral("SITUACAO")).asString(), vObrigatorioTituloPagar,
                                                   v_credito_icms_ativo_permanente);
        aplicaBotoesTitulosFinanceiro(*this, b);
    };

    // the equipment history
    Q_HistoricoEquip.afterOpen = [this](db::Query& q) {
        colunasGradeFinanceiro(view_HistoricoEquip, q, {{"CODIGO_BEM", "Bem"}, {"DESCRICAO", "Descrição"}, {"OBSERVACAO", "Observação"}});
    };
    Q_HistoricoEquip.onNewRecord = [this](db::Query& q) {
        if (MainTable)
            novoHistoricoEquip(q, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    };
    Q_HistoricoEquip.beforePost = [this](db::Query& q) {
        if (!MainTable)
            return;
        // In contrast to the distribution's check, this one runs even without its dialog; only
        // moving the focus to DBEdit4 depends on the dialog being there.
        verificaHistoricoEquip(q, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), [this] {
            if (F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo)
                if (QWidget* w = F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->controle(QStringLiteral("DBEdit4")))
                    w->setFocus();
        });
    };
}

// ---- the item cost check ----

QStringList TF_Nota_Entrada_Detalhe_Novo::itensDivergenciaRateio()
{
    if (!MainTable || !MainTable->active())
        return {};
    // The items are loaded on demand, so the check also works when nothing has opened them yet.
    // Items already open are compared as they stand, without being read again.
    if (!Q_Item_Entrada.active())
        for (const DatasetFilhoNota& f : datasetsFilhos())
            if (f.dataset == &Q_Item_Entrada)
                reabreDatasetFilho(f, MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    // The namespace is spelled out because the member of the same name hides the free function.
    // The other handlers that share a name with their rule do it for the same reason.
    return inbound::itensDivergenciaRateio(Q_Item_Entrada, *MainTable);
}

void TF_Nota_Entrada_Detalhe_Novo::verificaDivergenciaRateioItem()
{
    // Returns quietly when no item diverges. Otherwise the clerk is told the item codes and Abort
    // is thrown, so the caller's remaining steps do not run; Abort carries no text because the
    // message has already been shown.
    const QStringList codigos = itensDivergenciaRateio();
    if (codigos.isEmpty())
        return;
    ui::dialogs().information(mensagemDivergenciaRateio(codigos));
    throw Abort();
}

// ---- the payable titles ----

void TF_Nota_Entrada_Detalhe_Novo::b_add_vencimentoClick(QObject* /*Sender*/)
{
    // The adapter is a named local so that it outlives the rule: its constructor copies the
    // switches in, and its destructor writes the changed flags back once the rule has ended. The
    // modify and delete handlers follow the same pattern.
    EditorTitulosFinanceiro editor(*this);
    InclusaoTitulosPagar(editor).executa();
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_vencimentoClick(QObject* /*Sender*/)
{
    EditorTitulosFinanceiro editor(*this);
    modificaTituloPagar(editor);
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_vencimentoClick(QObject* /*Sender*/)
{
    EditorTitulosFinanceiro editor(*this);
    excluiTituloPagar(editor);
}

void TF_Nota_Entrada_Detalhe_Novo::controlaBotoesTitulosPagar()
{
    // A closed list counts as having no titles, and is not opened just to find out.
    const bool temTitulos = Q_Titulo_Pagar.active() && !Q_Titulo_Pagar.isEmpty();
    const BotoesTitulos b = inbound::controlaBotoesTitulosPagar(botoesTitulosFinanceiro(*this), vObrigatorioTituloPagar, contrato_despesa, temTitulos,
                                                                v_credito_icms_ativo_permanente);
    aplicaBotoesTitulosFinanceiro(*this, b);
}

// ---- the contract instalment: its edits show the invoice row's fields ----

void TF_Nota_Entrada_Detalhe_Novo::ligaDataSourceFinanceiro(db::DataSource* ds)
{
    // Each edit is tied to a field of the invoice row, so the contract rules can work on the
    // dataset alone and the edits show the outcome. An edit that is not a TDBEdit is passed over.
    const std::pair<QLineEdit*, const char*> contrato[] = {
        {edtContrato, "ID_CONTRATO"}, {edtParcela, "NUMERO_TITULO"}, {edtDataVencimento, "VENCIMENTO_PARCELA"}};
    for (const auto& [controle, campo] : contrato)
        if (auto* edit = dynamic_cast<framework::TDBEdit*>(controle)) {
            edit->setDataSource(ds);
            edit->setDataField(QString::fromLatin1(campo));
        }
}

void TF_Nota_Entrada_Detalhe_Novo::btnContratoClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // Focus moves before the search opens, so an edit being left gets its exit event first and its
    // rule has run by the time the search reads the row.
    edtContrato->setFocus();
    inbound::btnContratoClick(*MainTable, pesquisaGlobalContrato());
}

void TF_Nota_Entrada_Detalhe_Novo::edtContratoExit(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // The rule comes before the change of focus; if it throws, the clerk is not carried on to the
    // instalment. The instalment takes the focus only when it is visible and enabled.
    inbound::edtContratoExit(*MainTable);
    if (edtParcela->isVisible() && edtParcela->isEnabled())
        edtParcela->setFocus();
}

void TF_Nota_Entrada_Detalhe_Novo::btnParcelaClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    inbound::btnParcelaClick(*MainTable, pesquisaGlobalContrato());
}

void TF_Nota_Entrada_Detalhe_Novo::edtParcelaExit(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // A null result leaves the label showing its previous text. The mask groups thousands and
    // keeps two decimals, so 1234.5 gains a group separator and a final zero.
    const QVariant valor = inbound::edtParcelaExit(*MainTable);
    if (!valor.isNull())
        txtValor->setText(format::formatFloat(QStringLiteral(",0.00"), db::convert::toFloat(valor)));
}

void TF_Nota_Entrada_Detalhe_Novo::edtDataVencimentoExit(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    inbound::edtDataVencimentoExit(*MainTable, contrato_despesa);
}

// ---- the accounting tab ----

void TF_Nota_Entrada_Detalhe_Novo::DBEdit23Exit(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // The rule gets the text as typed together with the row, and a callback it can use to send the
    // clerk back to this edit.
    const std::optional<ContaContabilNota> conta =
        inbound::DBEdit23Exit(*MainTable, plano_contas_unificado, DBEdit23->text(), [this] { DBEdit23->setFocus(); });
    // The cost object's button and edit change only when the rule returned an account and that
    // account carries control settings; in the other cases they keep their present state.
    if (conta && conta->controles) {
        b_objeto_custo->setEnabled(conta->controles->botaoHabilitado);
        DBEdit24->setReadOnly(conta->controles->somenteLeitura);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit24Exit(QObject* /*Sender*/)
{
    // Nothing is returned here: the outcome is in the invoice row, or in the focus going back to
    // the edit through the callback.
    if (MainTable)
        inbound::DBEdit24Exit(*MainTable, DBEdit24->text(), [this] { DBEdit24->setFocus(); });
}

void TF_Nota_Entrada_Detalhe_Novo::b_empenhoClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // As with the contract, the focus goes to the edit before the search, so the exit of the edit
    // left behind is dealt with first. The callback lets the rule return the focus there
    // afterwards.
    DBEdit23->setFocus();
    inbound::b_empenhoClick(*MainTable, plano_contas_unificado, pesquisaGlobalContabil(), [this] { DBEdit23->setFocus(); });
}

void TF_Nota_Entrada_Detalhe_Novo::b_objeto_custoClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    DBEdit24->setFocus();
    inbound::b_objeto_custoClick(*MainTable, plano_contas_unificado, pesquisaGlobalContabil(), [this] { DBEdit24->setFocus(); });
}

// The distribution's group as high as its rows ask (up to ten), its title, panels and the grid's
// titles included; without rows half of the tab.
void TF_Nota_Entrada_Detalhe_Novo::ajustaAlturaDistribuicao()
{
    // isVisibleTo tells whether the top panel is hidden within the group, even while another tab
    // is in front; isVisible would be false then and the group would come out too low.
    const int paineis = (pnDistribuicaoFinanceiraTopo->isVisibleTo(GrCusto) ? pnDistribuicaoFinanceiraTopo->sizeHint().height() : 0) +
                        Panel16->sizeHint().height();
    // The height around the rows: box margins, one line of title text, layout margins, two
    // spacings and the grid's frame above and below. With 20 of box margins, a 16 pixel font, 18
    // of layout margins, spacing 6 and frame 1 this gives 20 + 16 + 18 + 12 + 2 = 68.
    const int titulo = GrCusto->contentsMargins().top() + GrCusto->contentsMargins().bottom() + GrCusto->fontMetrics().height() +
                       GrCusto->layout()->contentsMargins().top() + GrCusto->layout()->contentsMargins().bottom() +
                       2 * GrCusto->layout()->spacing() + 2 * view_DistribuicaoCusto->frameWidth();
    // A closed distribution counts as zero rows, and so takes the same height as an empty one.
    const int linhas = Q_DistribuicaoCusto.active() ? Q_DistribuicaoCusto.recordCount() : 0;
    // A tab page not yet laid out can report a height that is too small, so the larger of its own
    // height and the page control's height less its tab bar is used: a page of 30 in a control of
    // 400 with a bar of 25 counts as 375.
    GrCusto->setFixedHeight(alturaGrupoCusto(std::max(TabSheetCusto->height(), PageControl1->height() - PageControl1->tabBar()->height()),
                                             linhas, view_DistribuicaoCusto->horizontalHeader()->sizeHint().height(), paineis, titulo,
                                             view_DistribuicaoCusto->verticalHeader()->defaultSectionSize()));
}

} // namespace kavro::inbound
