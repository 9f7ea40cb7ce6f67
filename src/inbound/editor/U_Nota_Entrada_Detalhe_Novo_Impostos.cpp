// The invoice editor's taxes tab (the main-tax and other-tax grids, "Processar"), its CFOP picker,
// the item search above the items grid and the apportionment-table panel of the financial tab. The
// rules are TributacaoNota, CfopNota, PesquisaItensNota and TabelaRateioNota; here the controls are
// read, the rules asked and their answers shown.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/custos/TabelaRateioNota.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/itens/PesquisaItensNota.h"
#include "inbound/tributos/CfopNota.h"
#include "inbound/tributos/TributacaoNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// The connection is looked up by name, so rules can be called even when no invoice dataset is at
// hand.
db::Database baseImpostos() { return db::Database::named(QStringLiteral("Data_Base")); }

// In Qt a control on a page that is not the current tab is not visible, so this also answers
// whether its tab is in front. Edit1Exit relies on that when it refuses a CFOP.
bool podeFocarImpostos(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// The button's own enabled state (a locked panel locks its buttons one by one).
bool habilitadoImpostos(const QWidget* w) { return w && !w->testAttribute(Qt::WA_ForceDisabled); }

// A null pointer, a closed dataset, a missing column and a null value all give 0, so callers may
// pass MainTable without checking it. The result cannot tell any of these from a stored zero.
double numeroImpostos(const db::Query* q, const char* campo)
{
    if (!q || !q->active())
        return 0.0;
    const db::Field* f = q->findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// The text counterpart of numeroImpostos: whatever cannot be read gives an empty string, here also
// when the dataset has no rows.
QString textoImpostos(const db::Query* q, const char* campo)
{
    if (!q || !q->active() || q->isEmpty())
        return {};
    const db::Field* f = q->findField(QString::fromLatin1(campo));
    return f ? f->asString() : QString();
}

// A statement without this parameter is left as it is. The value counts from the next opening, so
// callers set it before they reopen.
void defineParametroImpostos(db::Query& q, const char* nome, const QVariant& valor)
{
    if (db::Param* p = q.findParam(QString::fromLatin1(nome)))
        p->setValue(valor);
}

// Runs a handler on a key or focus event of a control, through the event guard.
class FiltroEventosImpostos : public QObject {
public:
    using Tratador = std::function<bool(QEvent*)>;
    // The form passed as owner is the QObject parent, so the filter is destroyed with the form
    // whose pointer its handler captures, and not with the control it watches.
    FiltroEventosImpostos(QObject* dono, Tratador t) : QObject(dono), tratador_(std::move(t)) {}
    // True stops the event before the control sees it. If the handler throws before giving its
    // answer, consumido is still false, and the event goes on when the guard absorbs the
    // exception.
    bool eventFilter(QObject*, QEvent* e) override
    {
        bool consumido = false;
        ui::guard([&] { consumido = tratador_(e); });
        return consumido;
    }

private:
    Tratador tratador_;
};

} // namespace

// ---- building ----

void TF_Nota_Entrada_Detalhe_Novo::montaAbaImpostos()
{
    // This button is created in code, as a child of Panel13, and must exist before it is connected
    // below and before the menu item that stands for it is wired.
    b_adiciona_tributacao = new QToolButton(Panel13);
    b_adiciona_tributacao->setObjectName(QStringLiteral("b_adiciona_tributacao"));
    b_adiciona_tributacao->setText(QStringLiteral("+"));
    if (Panel13->layout())
        Panel13->layout()->addWidget(b_adiciona_tributacao);
    MenuItemAdicionaTributacao = new QAction(QStringLiteral("Adiciona"), this);
    MenuItemAdicionaTributacao->setObjectName(QStringLiteral("MenuItemAdicionaTributacao"));
    MenuItemAdicionaTributacao->setShortcut(QKeySequence(Qt::Key_Insert));
    // insertAction puts the new action in front of MenuItem11, so "Adiciona" comes before the
    // removal.
    PopupMenuTributacao->insertAction(MenuItem11, MenuItemAdicionaTributacao);
    MenuItem11->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

    PopupMenuOutraTributacao = new QMenu(this);
    PopupMenuOutraTributacao->setObjectName(QStringLiteral("PopupMenuOutraTributacao"));
    // Builds one action, owned by the form, appends it to the new menu and returns it for the
    // member that keeps it. The order of the calls is the order in the menu.
    const auto itemOutra = [this](const char* nome, const QString& texto, const QKeySequence& atalho) {
        auto* a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(atalho);
        PopupMenuOutraTributacao->addAction(a);
        return a;
    };
    MenuItemAdicionaOutraTributacao = itemOutra("MenuItemAdicionaOutraTributacao", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert));
    MenuItemModificaOutraTributacao = itemOutra("MenuItemModificaOutraTributacao", QStringLiteral("Modifica"), QKeySequence(Qt::Key_Return));
    MenuItemExcluiOutraTributacao =
        itemOutra("MenuItemExcluiOutraTributacao", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    // the grids and their columns
    auto* modeloPrincipal = new db::DatasetModel(&Q_Grid_Tributacao, view_Tributacao);
    // The captions and the column order of the grid are fixed here. The model belongs to its view
    // and is read-only, so lines are changed through the dialogs and not by typing in the grid.
    modeloPrincipal->setColumns({{QStringLiteral("TIPO_IMPOSTO"), QStringLiteral("Tipo Imposto")},
                                 {QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("Natureza")},
                                 {QStringLiteral("DESCRICAO_NATUREZA_OPERACAO"), QStringLiteral("Descrição")},
                                 {QStringLiteral("TRIBUTACAO"), QStringLiteral("Tipo")},
                                 {QStringLiteral("BASE_CALCULO"), QStringLiteral("Base Cálculo")},
                                 {QStringLiteral("ALIQUOTA"), QStringLiteral("Alíquota")},
                                 {QStringLiteral("IMPOSTO_CREDITADO"), QStringLiteral("Valor Imposto")},
                                 {QStringLiteral("OBSERVACOES"), QStringLiteral("Observações")}});
    modeloPrincipal->setReadOnly(true);
    view_Tributacao->setModel(modeloPrincipal);
    auto* modeloOutra = new db::DatasetModel(&Q_Outra_Tributacao, view_OutraTributacao);
    modeloOutra->setColumns({{QStringLiteral("NOME_IMPOSTO"), QStringLiteral("Imposto")},
                             {QStringLiteral("BASE_CALCULO"), QStringLiteral("Base Cálculo")},
                             {QStringLiteral("ALIQUOTA"), QStringLiteral("Alíquota")},
                             {QStringLiteral("IMPOSTO_CREDITADO"), QStringLiteral("Valor")}});
    modeloOutra->setReadOnly(true);
    view_OutraTributacao->setModel(modeloOutra);

    // Connects a button to a handler and passes the button itself as Sender. The guarded
    // connection runs the handler through the event guard.
    const auto clique = [this](QToolButton* b, void (TF_Nota_Entrada_Detalhe_Novo::*m)(QObject*)) {
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, m] { (this->*m)(b); });
    };
    clique(b_gera_tributacao, &TF_Nota_Entrada_Detalhe_Novo::b_gera_tributacaoClick);
    clique(b_adiciona_tributacao, &TF_Nota_Entrada_Detalhe_Novo::b_adiciona_tributacaoClick);
    clique(b_exclui_tributacao, &TF_Nota_Entrada_Detalhe_Novo::b_exclui_tributacaoClick);
    clique(b_add_tributacao, &TF_Nota_Entrada_Detalhe_Novo::b_add_tributacaoClick);
    clique(b_modifica_tributacao, &TF_Nota_Entrada_Detalhe_Novo::b_modifica_tributacaoClick);
    clique(b_del_tributacao, &TF_Nota_Entrada_Detalhe_Novo::b_del_tributacaoClick);
    clique(SpeedButton1, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click);
    clique(SpeedButton2, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton2Click);
    clique(SpeedButton3, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton3Click);
    // the menus click the buttons whatever their state; each button decides
    const auto menu = [this](QAction* a, void (TF_Nota_Entrada_Detalhe_Novo::*m)(QObject*), QObject* botao) {
        // The action passes the button, not itself, as Sender. The handlers test
        // habilitadoImpostos first, so a shortcut does nothing while the button it stands for is
        // locked.
        ui::connectGuarded(a, &QAction::triggered, this, [this, m, botao] { (this->*m)(botao); });
    };
    menu(MenuItemAdicionaTributacao, &TF_Nota_Entrada_Detalhe_Novo::b_adiciona_tributacaoClick, b_adiciona_tributacao);
    menu(MenuItem11, &TF_Nota_Entrada_Detalhe_Novo::b_exclui_tributacaoClick, b_exclui_tributacao);
    menu(MenuItemAdicionaOutraTributacao, &TF_Nota_Entrada_Detalhe_Novo::b_add_tributacaoClick, b_add_tributacao);
    menu(MenuItemModificaOutraTributacao, &TF_Nota_Entrada_Detalhe_Novo::b_modifica_tributacaoClick, b_modifica_tributacao);
    menu(MenuItemExcluiOutraTributacao, &TF_Nota_Entrada_Detalhe_Novo::b_del_tributacaoClick, b_del_tributacao);
    ui::connectGuarded(view_OutraTributacao, &QAbstractItemView::doubleClicked, this, [this] {
        if (habilitadoImpostos(b_modifica_tributacao))
            b_modifica_tributacaoClick(b_modifica_tributacao);
    });
    // Bound to the mouse click and not to the change of line, so moving through the grid with the
    // keyboard leaves the CFOP selector alone.
    ui::connectGuarded(view_Tributacao, &QAbstractItemView::clicked, this, [this] { view_TributacaoCellClick(); });

    // the main grid's buttons follow its data
    for (auto sinal : {&db::Query::reset, &db::Query::scrolled, &db::Query::stateChanged})
        ui::connectGuarded(&Q_Grid_Tributacao, sinal, this, [this] { ds_grid_tributacaoDataChange(); });
    ui::connectGuarded(&Q_Grid_Tributacao, &db::Query::recordChanged, this, [this] { ds_grid_tributacaoDataChange(); });

    // the CFOP: its exit checks it, F3 searches
    Edit1->installEventFilter(new FiltroEventosImpostos(this, [this](QEvent* e) {
        // The exit is only observed: false lets the combo handle its own focus event. F3 is
        // consumed once the search has run; while SpeedButton1 is locked the key goes on to the
        // control.
        if (e->type() == QEvent::FocusOut)
            Edit1Exit(Edit1);
        else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 && habilitadoImpostos(SpeedButton1)) {
            SpeedButton1Click(SpeedButton1);
            return true;
        }
        return false;
    }));

    // the item search: the field combo takes no keys but Tab, which goes on; a choice clears and
    // focuses the text
    cbCampoPesq->installEventFilter(new FiltroEventosImpostos(this, [](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        // True swallows the key, so the field cannot be changed by letters or arrows, only picked
        // with the mouse. Qt reports Shift+Tab as Key_Backtab, hence the second test.
        return tecla != Qt::Key_Tab && tecla != Qt::Key_Backtab;
    }));
    // activated comes from a choice by the user, also when the same entry is picked again, and not
    // from a change made in code.
    ui::connectGuarded(cbCampoPesq, &QComboBox::activated, this, [this] { cbCampoPesqClick(cbCampoPesq); });
    // textChanged also fires when code alters the text, so cbCampoPesqClick and edtPesqChange have
    // to reckon with it when they clear the field.
    ui::connectGuarded(edtPesq, &QLineEdit::textChanged, this, [this] { edtPesqChange(edtPesq); });

    // the apportionment table
    ui::connectGuarded(Edit2, &QLineEdit::editingFinished, this, [this] { Edit2Exit(Edit2); });
    Edit2->installEventFilter(new FiltroEventosImpostos(this, [this](QEvent* e) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3 && habilitadoImpostos(SpeedButton2)) {
            SpeedButton2Click(SpeedButton2);
            return true;
        }
        return false;
    }));
}

// Sets the statements, keys and hooks of the two tax datasets. It has to run before
// reabreGridTributacao or atualizaGradesTributacao, which only bind the parameters and reopen.
void TF_Nota_Entrada_Detalhe_Novo::montaDatasetsImpostos()
{
    Q_Grid_Tributacao.sql() = sqlGridTributacao();
    Q_Grid_Tributacao.keyFields = {QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA")};
    preencheUpdGridTributacao(UpdateSQL1);
    Q_Outra_Tributacao.sql() = sqlOutraTributacao();
    Q_Outra_Tributacao.keyFields = {QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA")};
    preencheUpdOutraTributacao(Upd_Outra_Tributacao);
    // Neutral values, so that an opening before the invoice is known finds the parameters bound.
    // atualizaGradesTributacao replaces them with the invoice's freight flag and the country of
    // its company.
    for (db::Query* q : {&Q_Grid_Tributacao, &Q_Outra_Tributacao}) {
        defineParametroImpostos(*q, "frete", 0);
        defineParametroImpostos(*q, "codigo_pais", 0);
    }

    // Ties the new line to the invoice in the editor; without a MainTable the key passed is 0.
    Q_Grid_Tributacao.afterInsert = [this](db::Query& q) {
        novaLinhaTributacao(q, MainTable ? MainTable->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() : 0.0);
    };
    // The CFOP and its name come from the selector and label of the tab, not from the dialog. The
    // observation is passed as a function, so it is looked up only if the rule calls it. Without a
    // dialog both types go in as 0.
    Q_Grid_Tributacao.beforePost = [this](db::Query& q) {
        const QString cfop = Edit1->currentText();
        antesGravarLinhaTributacao(q, {cfop, Label32->text()}, [this, cfop] {
            INota_Entrada_Detalhe_Tributacao_Novo* dialogo = F_Nota_Entrada_Detalhe_Tributacao_Novo;
            return Observacao_Imposto(cfop.trimmed().toDouble(), dialogo ? dialogo->tipoImpostoSelecionado() : 0,
                                      dialogo ? dialogo->tipoTributacaoSelecionado() : 0, numeroImpostos(MainTable, "CODIGO_EMPRESA"));
        });
    };

    Q_Outra_Tributacao.afterInsert = [this](db::Query& q) {
        novaLinhaOutraTributacao(q, numeroImpostos(MainTable, "SEQUENCIAL_NOTA_ENTRADA"), Edit1->currentText());
    };
    // The buttons are set again on each move of the line, since they depend on the origin of that
    // line as well as on the situation of the invoice.
    Q_Outra_Tributacao.afterScroll = [this](db::Query& q) {
        aplicaAcoesNaTela(botoesOutraTributacao(textoImpostos(&q, "ORIGEM"), textoImpostos(MainTable, "SITUACAO")));
    };
    // Collects what the rule needs from the invoice, the parameters and the dialog, then lets
    // verificaOutraTributacao judge the line. No refusal means the post goes on; otherwise the
    // message is shown, the focus is placed and the post is left by an exception.
    Q_Outra_Tributacao.beforePost = [this](db::Query& q) {
        ContextoOutraTributacao c;
        const db::Param* pais = q.findParam(QStringLiteral("codigo_pais"));
        // A missing or null country goes in as 0.
        c.codigoPais = pais && !pais->isNull() ? db::convert::toFloat(pais->value()) : 0.0;
        c.ehFrete = numeroImpostos(MainTable, "EH_FRETE");
        c.categoria = numeroImpostos(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA");
        c.valorTotalNota = numeroImpostos(MainTable, "VALOR_TOTAL");
        INota_Entrada_Detalhe_Outra_Tributacao_Novo* dialogo = F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;
        c.codigoRetencaoVisivel = dialogo && dialogo->codigoRetencaoVisivel();
        const std::optional<RecusaTributacao> recusa = verificaOutraTributacao(q.database(), q, c);
        if (!recusa)
            return;
        if (recusa->caixa == RecusaTributacao::Caixa::Erro)
            ui::dialogs().error(recusa->mensagem);
        else
            ui::dialogs().warning(recusa->mensagem);
        // The focus is set after the message box has closed, so the box does not take it away
        // again. A refusal may name no control, or one the dialog does not have.
        if (dialogo && !recusa->foco.isEmpty())
            if (QWidget* w = dialogo->controle(recusa->foco))
                w->setFocus();
        // The user has already been told the reason, so the post ends with Abort and not with an
        // error carrying another text.
        throw Abort();
    };
    Q_Outra_Tributacao.afterPost = [this](db::Query&) {
        if (MainTable) {
            const QVariant custo = core::valorConfiguracao("Data_Sistema_Custo_NE");
            const db::Field& entrada = MainTable->fieldByName(QStringLiteral("DATA_ENTRADA"));
            // A missing date goes in as a null QDate. The answer is negated: true from the rule
            // locks DBDateEdit1.
            DBDateEdit1->setEnabled(!entradaAntesSistemaCusto(custo.isNull() ? QDate() : db::convert::toDate(custo),
                                                              entrada.isNull() ? QDate() : entrada.asDate()));
        }
        // the same delete-then-generate as every caller: the automatic lines are not doubled
        regeraTributacaoNota(baseImpostos(), numeroImpostos(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    };
}

// Reopens the main-tax grid for the current invoice. The freight flag is bound first because the
// statement reads it on opening, and the formats are applied again once the dataset has been
// reopened.
void TF_Nota_Entrada_Detalhe_Novo::reabreGridTributacao()
{
    if (!MainTable)
        return;
    defineParametroImpostos(Q_Grid_Tributacao, "frete", numeroImpostos(MainTable, "EH_FRETE"));
    // The entry of datasetsFilhos is found by the address of its dataset, so the reopening goes by
    // the same description as for the other child datasets.
    for (const DatasetFilhoNota& filho : datasetsFilhos())
        if (filho.dataset == &Q_Grid_Tributacao)
            reabreDatasetFilho(filho, numeroImpostos(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    formataGridTributacao(Q_Grid_Tributacao);
}

// ---- regeneration and the grids ----

void TF_Nota_Entrada_Detalhe_Novo::b_gera_tributacaoClick(QObject* /*Sender*/)
{
    // For an invoice generated by the XML import the key comes from SequenceNotaEntradaImportacao,
    // not from the current row. The lines are regenerated before the grids are refreshed, so the
    // grids show the new ones.
    const double chave = vNotaGeradaImportacaoXML ? SequenceNotaEntradaImportacao : numeroImpostos(MainTable, "SEQUENCIAL_NOTA_ENTRADA");
    regeraTributacaoNota(baseImpostos(), chave);
    atualizaGradesTributacao();
}

// Refreshes both tax grids and then the CFOP selector. With an empty CFOP it does nothing, and the
// grids keep the rows they had.
void TF_Nota_Entrada_Detalhe_Novo::atualizaGradesTributacao()
{
    if (Edit1->currentText().trimmed().isEmpty() || !MainTable)
        return;
    reabreGridTributacao();
    const double empresa = numeroImpostos(MainTable, "CODIGO_EMPRESA");
    // Finds the country code through the company of the invoice, joining empresa to pais by
    // id_pais. It is bound before the reopening below and is also what the beforePost of the
    // other-tax lines reads.
    defineParametroImpostos(Q_Outra_Tributacao, "codigo_pais",
                            core::buscaCampo("kavro_fis.pais pais, kavro_fis.empresa empresa", "pais.codigo_pais",
                                             "empresa.codigo_empresa", "pais.id_pais = empresa.id_pais", empresa));
    defineParametroImpostos(Q_Outra_Tributacao, "frete", numeroImpostos(MainTable, "EH_FRETE"));
    for (const DatasetFilhoNota& filho : datasetsFilhos())
        if (filho.dataset == &Q_Outra_Tributacao)
            reabreDatasetFilho(filho, numeroImpostos(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    formataOutraTributacao(Q_Outra_Tributacao);
    b_gera_tributacao->setEnabled(processarHabilitadoCfop(Edit1->currentText()));
    // the selector follows the current line and is checked once
    if (!Q_Grid_Tributacao.isEmpty())
        Edit1->setEditText(Q_Grid_Tributacao.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).asString());
    // Changing the text in code causes no focus exit, so the check is called here. It is skipped
    // when the line itself had no CFOP.
    if (!Edit1->currentText().trimmed().isEmpty())
        Edit1Exit(Edit1);
}

double TF_Nota_Entrada_Detalhe_Novo::ValorNotaTransferenciaICMS(double SequencialNotaEntrada)
{
    return inbound::ValorNotaTransferenciaICMS(baseImpostos(), SequencialNotaEntrada);
}

// Forwards to the free function of the same name with the named connection; the beforePost of the
// main-tax lines gets its observation text through here.
QString TF_Nota_Entrada_Detalhe_Novo::Observacao_Imposto(double CFOP, double Tipo_Imposto, double Tipo_Tributacao, double Codigo_empresa)
{
    return inbound::Observacao_Imposto(baseImpostos(), CFOP, Tipo_Imposto, Tipo_Tributacao, Codigo_empresa);
}

// The inbound:: qualifier is essential. Inside the class the plain name means this method, which
// has the same parameters and would call itself without end.
double TF_Nota_Entrada_Detalhe_Novo::arredondaValor(int casas, double valor) { return inbound::arredondaValor(casas, valor); }

// ---- main-tax lines ----

void TF_Nota_Entrada_Detalhe_Novo::b_adiciona_tributacaoClick(QObject* /*Sender*/)
{
    // Tests the button itself because the menu and its shortcut also lead here, whatever state the
    // button is in.
    if (!habilitadoImpostos(b_adiciona_tributacao) || !MainTable)
        return;
    // The line takes its CFOP from this selector when it is posted, so an empty one is refused
    // before the invoice is saved or the dialog opened.
    if (Edit1->currentText().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Informe a Natureza de Operação!"));
        if (podeFocarImpostos(Edit1))
            Edit1->setFocus();
        return;
    }
    if (!MainTable->editing())
        MainTable->edit();
    // Saves the invoice first, so the new line refers to a stored one, and then returns to edit
    // state so the user can carry on. The edit() before it makes sure there is a row in edit state
    // to save.
    Grava();
    MainTable->edit();
    if (INota_Entrada_Detalhe_Tributacao_Novo* dialogo = F_Nota_Entrada_Detalhe_Tributacao_Novo) {
        // Both controls are set each time, so a state left by an earlier use of the dialog does
        // not carry over to a new line. A control the dialog does not have is skipped.
        if (QWidget* tipo = dialogo->controle(QStringLiteral("rtipoimposto")))
            tipo->setEnabled(true);
        if (QWidget* painel = dialogo->controle(QStringLiteral("PnlTributacao")))
            painel->setVisible(true);
        dialogo->NovoRegistro(Q_Grid_Tributacao);
    }
    // No tab has changed, so the page handler is called by hand to bring the page up to date after
    // the new line.
    PageControl1Change(PageControl1);
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_tributacaoClick(QObject* /*Sender*/)
{
    if (!habilitadoImpostos(b_exclui_tributacao))
        return;
    // A closed grid and an empty one get the same warning, and the dialog is not called without a
    // line to remove.
    if (!Q_Grid_Tributacao.active() || Q_Grid_Tributacao.isEmpty()) {
        ui::Message m;
        m.text = QStringLiteral("Não existe Tributação gerada para ser removida!");
        m.caption = QStringLiteral(".:: Advertência ::.");
        m.kind = ui::MessageKind::Warning;
        m.buttons = {ui::Button::Ok};
        ui::dialogs().show(m);
        return;
    }
    if (INota_Entrada_Detalhe_Tributacao_Novo* dialogo = F_Nota_Entrada_Detalhe_Tributacao_Novo)
        dialogo->ExcluiRegistro(Q_Grid_Tributacao);
    // Read again so that the grid shows the lines as stored after the removal, before the page
    // handler runs.
    reabreGridTributacao();
    PageControl1Change(PageControl1);
}

// Runs on each signal of the main grid. A closed dataset counts as having no lines, and its origin
// reads as empty text. The visibility of the items tab also goes into the choice; a page not found
// in PageControl1 counts as hidden.
void TF_Nota_Entrada_Detalhe_Novo::ds_grid_tributacaoDataChange()
{
    const bool temLinhas = Q_Grid_Tributacao.active() && !Q_Grid_Tributacao.isEmpty();
    aplicaAcoesNaTela(botoesGridTributacao(PageControl1->isTabVisible(PageControl1->indexOf(TabSheetItens)), temLinhas,
                                           textoImpostos(&Q_Grid_Tributacao, "ORIGEM")));
}

// Brings the CFOP selector and its description to the clicked line.
void TF_Nota_Entrada_Detalhe_Novo::view_TributacaoCellClick()
{
    if (!Q_Grid_Tributacao.active() || Q_Grid_Tributacao.isEmpty())
        return;
    const db::Field& cfop = Q_Grid_Tributacao.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
    if (cfop.isNull())
        return;
    // The comparison is by number, so spaces around the text do not matter, and an empty selector
    // counts as 0. With 1102 on both sides the method ends without querying the name; with 2102 on
    // the line the selector changes.
    const double selecionado = Edit1->currentText().trimmed().isEmpty() ? 0.0 : Edit1->currentText().trimmed().toDouble();
    if (cfop.asFloat() == selecionado)
        return;
    Edit1->setEditText(cfop.asString());
    // The name is read directly instead of through Edit1Exit, which would reopen the very grid
    // that has just been clicked.
    Label32->setText(core::buscaCampo("KAVRO_MAT.Natureza_Operacao", "Nome", "Codigo_Natureza_Operacao", "", cfop.asFloat()).toString());
}

// ---- other-tax lines ----

void TF_Nota_Entrada_Detalhe_Novo::b_add_tributacaoClick(QObject* /*Sender*/)
{
    // Unlike the main-tax line, this one can be started without a CFOP; whatever the selector
    // holds is passed on when the row is inserted.
    if (!habilitadoImpostos(b_add_tributacao) || !MainTable)
        return;
    if (!MainTable->editing())
        MainTable->edit();
    Grava();
    MainTable->edit();
    if (INota_Entrada_Detalhe_Outra_Tributacao_Novo* dialogo = F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo)
        dialogo->NovoRegistro(Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_tributacaoClick(QObject* /*Sender*/)
{
    if (!habilitadoImpostos(b_modifica_tributacao))
        return;
    // Ends the import mode for the editor, and it stays ended after the dialog closes. From then
    // on "Processar" takes the key of the current row, and the evaluation and the notices of the
    // save treat the invoice as not being imported.
    vNotaGeradaImportacaoXML = false;
    if (INota_Entrada_Detalhe_Outra_Tributacao_Novo* dialogo = F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo)
        dialogo->AlteraRegistro(Q_Outra_Tributacao);
}

void TF_Nota_Entrada_Detalhe_Novo::b_del_tributacaoClick(QObject* /*Sender*/)
{
    if (!habilitadoImpostos(b_del_tributacao))
        return;
    // Without a registered dialog the click has no effect; the same holds for the change of a line
    // above.
    if (INota_Entrada_Detalhe_Outra_Tributacao_Novo* dialogo = F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo)
        dialogo->ExcluiRegistro(Q_Outra_Tributacao);
}

// ---- the CFOP picker ----

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click(QObject* /*Sender*/)
{
    if (podeFocarImpostos(Edit1))
        Edit1->setFocus();
    if (!framework::F_PesquisaGlobal5 || !MainTable)
        return;
    // An invoice flagged as freight uses its own statement, opened without a hook. The other
    // statement needs TIPO_NATUREZA, which the hook fills in from the states of the company and of
    // the counterpart.
    const bool frete = numeroImpostos(MainTable, "EH_FRETE") == 1;
    const QString tipo = tipoNaturezaExigido(textoImpostos(MainTable, "UF_EMPRESA"), textoImpostos(MainTable, "UF_CLIENTE_FORNECEDOR"));
    const QVariant escolhido =
        frete ? framework::F_PesquisaGlobal5->Open(sqlPesquisaCfop(true), 2, 1, 1, framework::pgSingle)
              : framework::F_PesquisaGlobal5->Open(sqlPesquisaCfop(false), 2, 1, 1, framework::pgSingle, QString(),
                                                   [tipo](db::Query& q) { q.paramByName(QStringLiteral("TIPO_NATUREZA")).setAsString(tipo); });
    // Null means nothing was chosen, and the CFOP on screen stays.
    if (escolhido.isNull())
        return;
    // Setting the text does not make the focus leave the control, so the choice is checked by an
    // explicit call.
    Edit1->setEditText(db::convert::toString(escolhido));
    Edit1Exit(Edit1);
}

// Checks the CFOP typed, picked or taken from a grid line. When it passes, the description is
// shown and the main-tax grid reopened; when it is refused, the user is told and the focus goes
// back where possible.
void TF_Nota_Entrada_Detalhe_Novo::Edit1Exit(QObject* /*Sender*/)
{
    // the tab change the check makes runs no refresh of its own
    if (verificandoCfop_)
        return;
    // The message box of a refusal can itself take the focus from Edit1 and so raise this handler
    // again; with the flag set that second call returns at once.
    verificandoCfop_ = true;
    // Clears the flag on each way out, the Abort thrown by a refusal included. Left set, it would
    // silence all later checks.
    db::ScopeExit fim{[this] { verificandoCfop_ = false; }};

    const QString texto = Edit1->currentText().trimmed();
    // Done before the test for empty text, so that "Processar" also follows a CFOP that has just
    // been erased.
    b_gera_tributacao->setEnabled(processarHabilitadoCfop(texto));
    if (texto.isEmpty() || !MainTable)
        return;
    const double cfop = db::convert::fromText(texto, db::FieldType::Float).toDouble();

    // A refusal marks the divergence and keeps the focus in the CFOP; the exit ends there (the show
    // that runs the check goes on to its end). True when the exit ends.
    const auto recusa = [this](const QString& mensagem, bool ativaAbaImpostos) {
        ui::dialogs().error(mensagem);
        // Set before the focus is tried, so the mark stays even when the check goes on.
        encontrouDivergencia = true;
        // the CFOP of a hidden tab takes the focus once its tab is made active
        if (ativaAbaImpostos && isVisible() && Edit1->isEnabled()) {
            // The signals are blocked so that bringing the tab to the front does not run the
            // handler of the page change in the middle of this check.
            const QSignalBlocker semTroca(PageControl1);
            PageControl1->setCurrentWidget(TabSheetImpostos);
        }
        // Tested after the possible change of tab. If the CFOP still cannot take the focus, false
        // lets the caller go on to the description and the grid instead of holding the user at a
        // control that cannot be reached.
        if (!podeFocarImpostos(Edit1))
            return false;
        Edit1->setFocus();
        // Here the exception also stops the steps of whoever called the check, whereas true ends
        // just this method.
        if (V_Carrega_CPF_CNPJ)
            throw Abort();
        return true;
    };

    const std::optional<NaturezaCfop> natureza = leNaturezaCfop(baseImpostos(), cfop);
    if (!natureza) {
        // An unknown CFOP is refused without bringing the tab forward, so with the tab hidden the
        // check goes on and the description below is emptied.
        if (recusa(mensagemCfopInexistente(), false))
            return;
    } else {
        EntradaCfop nota;
        nota.ehFrete = int(numeroImpostos(MainTable, "EH_FRETE"));
        nota.ufEmpresa = textoImpostos(MainTable, "UF_EMPRESA");
        nota.ufContraparte = textoImpostos(MainTable, "UF_CLIENTE_FORNECEDOR");
        // The country comes from the configuration and not from the invoice; when it is not set, 0
        // goes to the rule.
        const QVariant pais = core::valorConfiguracao("CODIGO_PAIS_EMPRESA");
        nota.codigoPais = pais.isNull() ? 0.0 : db::convert::toFloat(pais);
        // The rule itself says whether its refusal calls for the taxes tab to be made active.
        if (const std::optional<RecusaCfop> r = verificaNaturezaCfop(nota, *natureza))
            if (recusa(r->mensagem, r->ativaAbaImpostos))
                return;
    }
    // Also reached after a refusal that could not take the focus, so natureza may be empty here.
    Label32->setText(natureza ? natureza->nome : QString());
    reabreGridTributacao();
}

// ---- the item search ----

void TF_Nota_Entrada_Detalhe_Novo::cbCampoPesqClick(QObject* /*Sender*/)
{
    // Clearing fires edtPesqChange, which returns at once on empty text, so no search is run for
    // it.
    edtPesq->clear();
    if (podeFocarImpostos(edtPesq))
        edtPesq->setFocus();
}

// Runs at each change of the text, so the search goes along with the typing. Nothing is searched
// while the text is empty or the items are closed.
void TF_Nota_Entrada_Detalhe_Novo::edtPesqChange(QObject* /*Sender*/)
{
    const QString texto = edtPesq->text();
    if (texto.isEmpty() || !Q_Item_Entrada.active())
        return;
    // The two flags of the result are handled separately: one asks for the notice on an invalid
    // code, the other for the text to be cleared. Both may come together, and then the notice is
    // shown first, with the text still on screen.
    const ResultadoPesquisaItens r =
        pesquisaItensNota(Q_Item_Entrada, numeroImpostos(MainTable, "SEQUENCIAL_NOTA_ENTRADA"), cbCampoPesq->currentText(), texto);
    if (r.codigoInvalido)
        ui::dialogs().information(mensagemCodigoPesquisaInvalido());
    if (r.limpaTexto) {
        // Clearing would emit textChanged and enter this handler again, so the signals are blocked
        // for the length of this block.
        const QSignalBlocker semPesquisa(edtPesq);
        edtPesq->clear();
    }
}

// ---- the apportionment table ----

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton2Click(QObject* /*Sender*/)
{
    // The focus goes to the code field first, so the user is back there after the search, whether
    // or not something was chosen.
    if (podeFocarImpostos(Edit2))
        Edit2->setFocus();
    if (!framework::F_PesquisaGlobal5)
        return;
    const QVariant escolhido = framework::F_PesquisaGlobal5->Open(sqlPesquisaTabelaRateio(), 1, 2, 1, framework::pgSingle);
    if (escolhido.isNull())
        return;
    // setText does not emit editingFinished, so the description is refreshed by the call below.
    Edit2->setText(db::convert::toString(escolhido));
    Edit2Exit(Edit2);
}

// The description always comes from the text in Edit2, and SpeedButton3Click passes the two on
// together.
void TF_Nota_Entrada_Detalhe_Novo::Edit2Exit(QObject* /*Sender*/) { Label39->setText(descricaoTabelaRateio(Edit2->text())); }

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton3Click(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    // When the start date of the cost system is not configured, a null QDate goes to the rule.
    const QVariant custo = core::valorConfiguracao("Data_Sistema_Custo_NE");
    // Applies the table named on screen to the invoice. The rule receives two functions and calls
    // them itself: the first saves the invoice and returns it to edit state, the second reopens
    // the cost distribution so that its grid shows the stored rows.
    aplicaTabelaRateio(
        baseImpostos(), *MainTable, Edit2->text(), Label39->text(), custo.isNull() ? QDate() : db::convert::toDate(custo),
        [this] {
            if (!MainTable->editing())
                MainTable->edit();
            Grava();
            MainTable->edit();
        },
        [this] {
            // Picks the child dataset by address, as reabreGridTributacao does, and reopens just
            // this one for the current invoice.
            for (const DatasetFilhoNota& filho : datasetsFilhos())
                if (filho.dataset == &Q_DistribuicaoCusto)
                    reabreDatasetFilho(filho, numeroImpostos(MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
        });
}

} // namespace kavro::inbound
