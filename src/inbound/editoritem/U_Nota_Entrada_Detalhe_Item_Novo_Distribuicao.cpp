// The item editor's tab "Distribuição Financeira": the item pre-save every child that needs the item
// stored runs first, the rows' buttons over the detail dialog, the trip expenses, the allocation
// table, and the lower page control's change. The rules are DistribuicaoItemEntrada's.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/widgets/DBGrid.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/custos/DistribuicaoItemEntrada.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

namespace {

// Gives the callers a reference, so none of them tests the pointer. The beforePost event of the
// rows also comes through here, so a row cannot be posted through that event without the dialog
// once there is an item and a note.
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& dialogoDistribuicaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& e)
{
    if (!e.F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo)
        throw Error(QStringLiteral("O formulário TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo não está disponível."));
    return *e.F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;
}

// A button that does not exist counts as disabled, so the handlers that ask here simply return.
bool botaoHabilitadoDistItem(const TF_Nota_Entrada_Detalhe_Item_Novo& e, const char* nome)
{
    const QWidget* b = e.findChild<QWidget*>(QString::fromLatin1(nome));
    return b && b->isEnabled();
}

// The grid's footer: the sum of VALOR of the rows.
void somaRodapeDistItem(TF_Nota_Entrada_Detalhe_Item_Novo& e)
{
    auto* rodape = e.findChild<QLabel*>(QStringLiteral("lblTotalDistribuicao"));
    if (!rodape)
        return;
    db::Query& q = e.Q_Objeto_Custo_Empenho_;
    // A closed query leaves the sum at zero and the footer shows "0,00". Rows of 1000.5 and 234
    // show as "1.234,50", in the Brazilian format whatever the system's locale.
    double soma = 0;
    if (q.active())
        for (int r = 0; r < q.recordCount(); ++r)
            q.readRow(r, [&] { soma += campos::numero(q, "VALOR"); });
    rodape->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(soma, 'f', 2));
}

} // namespace

// Creates the controls and leaves their events, apart from the opening of the pop-up menu, to
// ligaEventosDistribuicao. The object names are the link between the two and are also used by the
// click handlers, so a name changed here must change there too.
void TF_Nota_Entrada_Detalhe_Item_Novo::montaAbaDistribuicao(QWidget* pagina)
{
    auto* l = new QVBoxLayout(pagina);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(4);
    auto* botoes = new QHBoxLayout;
    const auto botao = [pagina, botoes](const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(QString::fromUtf8(texto), pagina);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromUtf8(dica));
        botoes->addWidget(b);
        return b;
    };
    botao("b_add_obj_custo_empenho", "Adiciona", "Adiciona um novo registro");
    botao("b_modify_obj_custo_empenho", "Modifica", "Edita o registro corrente");
    botao("b_exc_obj_custo_empenho", "Exclui   ", "Exclui o registro corrente");
    botao("btnDespesa", "Despesa", "Incluir despesas de viagem");
    auto* panel5 = new QFrame(pagina);
    panel5->setObjectName(QStringLiteral("Panel5"));
    auto* lp = new QHBoxLayout(panel5);
    lp->setContentsMargins(0, 0, 0, 0);
    lp->addWidget(new QLabel(QStringLiteral("Tabela"), panel5));
    auto* edit2 = new QLineEdit(panel5);
    edit2->setObjectName(QStringLiteral("Edit2"));
    lp->addWidget(edit2);
    auto* sb1 = new QToolButton(panel5);
    sb1->setObjectName(QStringLiteral("SpeedButton1"));
    sb1->setText(QStringLiteral("..."));
    lp->addWidget(sb1);
    auto* sb2 = new QToolButton(panel5);
    sb2->setObjectName(QStringLiteral("SpeedButton2"));
    sb2->setText(QStringLiteral("Aplicar"));
    lp->addWidget(sb2);
    auto* label29 = new QLabel(panel5);
    label29->setObjectName(QStringLiteral("Label29"));
    lp->addWidget(label29, 1);
    botoes->addWidget(panel5, 1);
    l->addLayout(botoes);

    auto* grade = new framework::TDBGrid(pagina);
    grade->setObjectName(QStringLiteral("cxGridDistribuicao"));
    // The grid does not edit: rows are added, changed and removed through the detail dialog, whose
    // posts pass through the rules wired to the query.
    grade->setReadOnly(true);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model reads the member query and belongs to the grid, so it goes away with it.
    // TabSheet2Show looks its columns up by field name, which leaves their order here free.
    auto* modelo = new db::DatasetModel(&Q_Objeto_Custo_Empenho_, grade);
    modelo->setObjectName(QStringLiteral("cxGridDistribuicaoDBTableView1"));
    modelo->setColumns({{QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo")},
                        {QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QStringLiteral("Descrição")},
                        {QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Empenho")},
                        {QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Descrição")},
                        {QStringLiteral("CODIGO_BEM"), QStringLiteral("Bem")},
                        {QStringLiteral("VALOR"), QStringLiteral("Valor")},
                        {QStringLiteral("QUANTIDADE_COMBUSTIVEL"), QStringLiteral("Qtde. Comb")},
                        {QStringLiteral("KM_ATUAL"), QStringLiteral("Km Atual")},
                        {QStringLiteral("NUM_OS_SERVICO"), QStringLiteral("OS")},
                        {QStringLiteral("QUANTIDADE_OS_MANUTENCAO"), QStringLiteral("Qtde. OS")}});
    grade->setModel(modelo);
    l->addWidget(grade, 1);
    // the distribution's total at the right of the buttons: the grid keeps the page's height
    auto* rodape = new QLabel(pagina);
    rodape->setObjectName(QStringLiteral("lblTotalDistribuicao"));
    rodape->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    botoes->addWidget(rodape);

    // the grid's pop-up menu clicks the four buttons
    auto* menu = new QMenu(grade);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    // Each pair is the object name, by which ligaEventosDistribuicao finds the action, and the
    // text shown.
    for (const auto& [nome, texto] : {std::pair{"Adiciona1", "Adiciona"}, std::pair{"Modifica1", "Modifica"},
                                      std::pair{"Exclui1", "Exclui"}, std::pair{"Despesa1", "Despesa"}}) {
        QAction* a = menu->addAction(QString::fromLatin1(texto));
        a->setObjectName(QString::fromLatin1(nome));
    }
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the grid the position comes in viewport coordinates, so it is the
    // viewport that maps it to the screen; the grid's own mapping would shift the menu by the
    // headers.
    connect(grade, &QWidget::customContextMenuRequested, menu, [menu, grade](const QPoint& p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
}

// Runs after montaAbaDistribuicao, since it finds the controls by name and skips those it does not
// find. It also installs the events of the rows' query, so it must come before the query is first
// opened for the footer and the expenses to follow it.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosDistribuicao()
{
    // Ties a button to a member handler and passes the button as the sender; the connection goes
    // through connectGuarded like the unit's other handlers.
    const auto clique = [this](const char* nome, void (TF_Nota_Entrada_Detalhe_Item_Novo::*h)(QObject*)) {
        if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(nome)))
            ui::connectGuarded(b, &QAbstractButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    clique("b_add_obj_custo_empenho", &TF_Nota_Entrada_Detalhe_Item_Novo::b_add_obj_custo_empenhoClick);
    clique("b_modify_obj_custo_empenho", &TF_Nota_Entrada_Detalhe_Item_Novo::b_modify_obj_custo_empenhoClick);
    clique("b_exc_obj_custo_empenho", &TF_Nota_Entrada_Detalhe_Item_Novo::b_exc_obj_custo_empenhoClick);
    clique("btnDespesa", &TF_Nota_Entrada_Detalhe_Item_Novo::btnDespesaClick);
    clique("SpeedButton1", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton1Click);
    clique("SpeedButton2", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton2Click);
    // The menu goes through click() of the button instead of calling the handler, so a disabled
    // button also disables its menu entry: click() does nothing then.
    for (const auto& [acao, botao] : {std::pair{"Adiciona1", "b_add_obj_custo_empenho"}, std::pair{"Modifica1", "b_modify_obj_custo_empenho"},
                                      std::pair{"Exclui1", "b_exc_obj_custo_empenho"}, std::pair{"Despesa1", "btnDespesa"}})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(acao)))
            if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(botao)))
                connect(a, &QAction::triggered, b, &QAbstractButton::click);
    // A double click on a row is the same as "Modifica", with the same tests.
    if (auto* grade = findChild<framework::TDBGrid*>(QStringLiteral("cxGridDistribuicao")))
        if (auto* b = findChild<QAbstractButton*>(QStringLiteral("b_modify_obj_custo_empenho")))
            connect(grade, &QAbstractItemView::doubleClicked, b, &QAbstractButton::click);
    if (auto* edit2 = findChild<QLineEdit*>(QStringLiteral("Edit2"))) {
        // Comes on Enter as well as on leaving the field, so the description appears in both
        // cases.
        ui::connectGuarded(edit2, &QLineEdit::editingFinished, this, [this, edit2] { Edit2Exit(edit2); });
        auto* tecla = new framework::TeclaPesquisa(edit2, findChild<QToolButton*>(QStringLiteral("SpeedButton1")));
        Q_UNUSED(tecla);
    }
    if (PageControl1)
        ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] {
            // The signal also comes when the pages change by code while the form is being
            // prepared. PageControl1Change may store a new item, so it must wait until the form is
            // visible and done showing.
            if (isVisible() && !mostrando_)
                PageControl1Change(PageControl1);
        });

    // the rows' events
    Q_Objeto_Custo_Empenho_.afterOpen = [this](db::Query& q) {
        formataObjetoCustoEmpenho(q);
        // Each reopening of the rows brings the footer up to date, so the callers of
        // reabreDistribuicao do not sum again.
        somaRodapeDistItem(*this);
    };
    // The new row's rules receive Q_Total_Custo, which is why b_add_obj_custo_empenhoClick reopens
    // the totals before it calls the dialog.
    Q_Objeto_Custo_Empenho_.afterInsert = [this](db::Query& q) {
        if (MainTable)
            RegrasDistribuicaoItem(q, *MainTable, *nota()).novaLinha(Q_Total_Custo);
    };
    Q_Objeto_Custo_Empenho_.beforePost = [this](db::Query& q) {
        if (!MainTable || !nota())
            return;
        TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& dialogo = dialogoDistribuicaoItem(*this);
        const auto& referencia = contextoEditorNota().notaReferenciada;
        // The referenced note comes from an optional callback of the note editor; 0 is passed when
        // there is none.
        RegrasDistribuicaoItem(q, *MainTable, *nota()).antesDeGravar(dialogo, referencia ? referencia() : 0);
        // Reached only if the rules let the row pass: an exception above keeps the earlier unit
        // value.
        ValorUnitarioAntigo = campos::numero(*MainTable, "VALOR_UNITARIO");
    };
    // The rules receive the expenses query, which afterScroll keeps on the current row.
    Q_Objeto_Custo_Empenho_.beforeDelete = [this](db::Query& q) {
        if (MainTable && nota())
            RegrasDistribuicaoItem(q, *MainTable, *nota()).antesDeExcluir(Q_Viagem_Despesa);
    };
    // Keeps the trip expenses on the current row by closing, changing the parameter and opening
    // again. With no row the id is 0, so the query is still opened and does not keep the expenses
    // of the previous row.
    Q_Objeto_Custo_Empenho_.afterScroll = [this](db::Query& q) {
        Q_Viagem_Despesa.close();
        Q_Viagem_Despesa.paramByName(QStringLiteral("id_objeto_custo_item_entrada"))
            .setAsFloat(q.active() && !q.isEmpty() ? campos::numero(q, "ID_OBJETO_CUSTO_ITEM_ENTRADA") : 0);
        Q_Viagem_Despesa.open();
    };
}

// ---- the item pre-save ----

void TF_Nota_Entrada_Detalhe_Item_Novo::preGravaItem(bool editaAntes, bool semAfterPost)
{
    // Stores the item in a reduced mode so that the children have a stored row to refer to, then
    // returns it to editing. It throws without an item, so the callers need not test the result.
    if (!MainTable)
        throw Error(QStringLiteral("Nenhum item em edição."));
    if (editaAntes)
        editaItem();
    // Grava runs under this mode, so it must be set before the call: SoPost when the caller asks
    // for no after-post work, SemChecagens otherwise.
    modoGravacao_ = semAfterPost ? ModoGravacaoItem::SoPost : ModoGravacaoItem::SemChecagens;
    // Runs on every way out, including an exception from the rules or from Grava. Without it the
    // next ordinary save would still run in the reduced mode, and the item would be left out of
    // edit.
    const db::ScopeExit restaura{[this] {
        modoGravacao_ = ModoGravacaoItem::Completa;
        editaItem();
    }};
    // The note editor's own rules are optional and come before Grava, so an exception raised from
    // their result leaves the item unsaved.
    if (const auto& regras = contextoEditorNota().BeforePostItemEntrada) {
        antesDasChecagens();
        recusaGravacao(regras());
    }
    Grava();
}

// ---- the rows ----

void TF_Nota_Entrada_Detalhe_Item_Novo::reabreDistribuicao()
{
    // Both lists are closed before the item is tested, so without an item they stay closed instead
    // of showing the rows of the previous one.
    Q_Objeto_Custo_Empenho_.close();
    Q_Viagem_Despesa.close();
    if (!MainTable)
        return;
    // Material, warehouse and note together select the item's rows; all three must be set before
    // the open.
    Q_Objeto_Custo_Empenho_.paramByName(QStringLiteral("MATERIAL")).setAsFloat(campos::numero(*MainTable, "CODIGO_MATERIAL"));
    Q_Objeto_Custo_Empenho_.paramByName(QStringLiteral("ALMOXARIFADO")).setAsFloat(campos::numero(*MainTable, "CODIGO_ALMOXARIFADO"));
    Q_Objeto_Custo_Empenho_.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setAsFloat(campos::numero(*MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    Q_Objeto_Custo_Empenho_.open();
    // Opening the rows may already have opened the expenses through afterScroll; this covers the
    // case in which it did not.
    if (!Q_Viagem_Despesa.active()) {
        Q_Viagem_Despesa.paramByName(QStringLiteral("id_objeto_custo_item_entrada"))
            .setAsFloat(Q_Objeto_Custo_Empenho_.isEmpty() ? 0 : campos::numero(Q_Objeto_Custo_Empenho_, "ID_OBJETO_CUSTO_ITEM_ENTRADA"));
        Q_Viagem_Despesa.open();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::reabreTotalCusto()
{
    if (MainTable)
        abreTotalCusto(Q_Total_Custo, *MainTable);
}

// The rows are found by the item's material, so changing it while rows exist would leave them out
// of the item's list. The field and its button are therefore free only while there are no rows; a
// closed query counts as none.
void TF_Nota_Entrada_Detalhe_Item_Novo::travaMaterialDistribuicao()
{
    const bool semLinhas = !Q_Objeto_Custo_Empenho_.active() || Q_Objeto_Custo_Empenho_.isEmpty();
    DBEdit1->setEnabled(semLinhas);
    b_fornecedor->setEnabled(semLinhas);
}

// Without an item the answer is false and the free function is not called; the inbound:: prefix is
// what reaches it from a member of the same name.
bool TF_Nota_Entrada_Detalhe_Item_Novo::MaterialFamiliaCombustivel()
{
    return MainTable && inbound::MaterialFamiliaCombustivel(campos::numero(*MainTable, "CODIGO_MATERIAL"),
                                                            db::convert::toFloat(valorNota("CODIGO_EMPRESA")));
}

// Without an item or a note there is nothing to check and the answer is true. The text of DBText3
// goes as empty if the control does not exist.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaNotaAlmoxarifado()
{
    if (!MainTable || !nota())
        return true;
    return inbound::ValidaNotaAlmoxarifado(*MainTable, *nota(), DBEdit11->text(), DBText3 ? DBText3->text() : QString());
}

// The order matters: the warehouse check, the item's pre-save, the totals and the balance, and
// only then the dialog. An exception at any step keeps the dialog from opening.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_add_obj_custo_empenhoClick(QObject* /*Sender*/)
{
    if (!botaoHabilitadoDistItem(*this, "b_add_obj_custo_empenho") || !MainTable)
        return;
    db::Query& item = *MainTable;
    // An item without a warehouse skips this check, as does a note editor that gives no
    // ValidaAlmoxarifado.
    if (campos::numero(item, "CODIGO_ALMOXARIFADO") > 0) {
        const auto& valida = contextoEditorNota().ValidaAlmoxarifado;
        // The item's own company is used when it is not zero, the note's otherwise: 0 on the item
        // and 3 on the note validates with 3. An empty answer refuses the warehouse.
        if (valida
            && valida(campos::numero(item, "CODIGO_ALMOXARIFADO"), campos::numero(item, "codigo_empresa") != 0
                                                                        ? campos::numero(item, "codigo_empresa")
                                                                        : db::convert::toFloat(valorNota("CODIGO_EMPRESA")),
                      campos::numero(item, "CODIGO_MATERIAL"))
                   .isEmpty()) {
            if (DBEdit1->isEnabled() && DBEdit1->isVisible())
                DBEdit1->setFocus();
            // On refusal the direct application is undone in both the box and the row, so the two
            // stay in agreement, and the abort ends the click before anything is stored.
            cbTipoAplicacao->setChecked(false);
            campos::edita(item);
            campos::grava(item, "APLICACAO_DIRETA", 0);
            throw Abort();
        }
    }
    preGravaItem();
    reabreTotalCusto();
    // The balance is checked over totals read after the pre-save, so they reflect the item as
    // stored and not an earlier amount.
    verificaSaldoDistribuicao(Q_Total_Custo);
    ValidaNotaAlmoxarifado();
    dialogoDistribuicaoItem(*this).NovoRegistro(Q_Objeto_Custo_Empenho_);
    // The dialog may have added a row, which changes the totals and may lock the material.
    reabreTotalCusto();
    travaMaterialDistribuicao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_modify_obj_custo_empenhoClick(QObject* /*Sender*/)
{
    if (!botaoHabilitadoDistItem(*this, "b_modify_obj_custo_empenho"))
        return;
    preGravaItem();
    // Asked again because the pre-save may have changed the button's state or the rows; the first
    // test only avoids a needless save.
    if (!botaoHabilitadoDistItem(*this, "b_modify_obj_custo_empenho") || Q_Objeto_Custo_Empenho_.isEmpty())
        return;
    dialogoDistribuicaoItem(*this).AlteraRegistro(Q_Objeto_Custo_Empenho_);
    // Changing a row does not alter whether rows exist, so the lock on the material is not
    // reviewed here.
    reabreTotalCusto();
}

// Works on rows already stored, so there is no item pre-save.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_exc_obj_custo_empenhoClick(QObject* /*Sender*/)
{
    if (!botaoHabilitadoDistItem(*this, "b_exc_obj_custo_empenho") || Q_Objeto_Custo_Empenho_.isEmpty())
        return;
    dialogoDistribuicaoItem(*this).ExcluiRegistro(Q_Objeto_Custo_Empenho_);
    // The rows are not reopened here, so afterOpen does not run and the footer has to be summed by
    // hand.
    somaRodapeDistItem(*this);
    reabreTotalCusto();
    travaMaterialDistribuicao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnDespesaClick(QObject* /*Sender*/)
{
    if (!botaoHabilitadoDistItem(*this, "btnDespesa"))
        return;
    // With false the item is not put in edit before the save, though preGravaItem still puts it in
    // edit on the way out.
    preGravaItem(false);
    // both lists are read again whatever happens with the form
    const db::ScopeExit reabre{[this] {
        reabreDistribuicao();
        reabreTotalCusto();
        travaMaterialDistribuicao();
    }};
    // When this callback is set it takes the place of the form; the lists are still read again on
    // return.
    if (mostraDespesas) {
        mostraDespesas(*this);
        return;
    }
    // The form lives on the stack and is declared after the guard, so it is destroyed before the
    // lists are read again. The item and the two parameters from the note must be set before its
    // query opens.
    TF_Nota_Entrada_Detalhe_Item_Despesa_Novo form(this);
    form.FormCreate(&form);
    form.setItem(MainTable);
    form.Q_ViagemDespesa.paramByName(QStringLiteral("codigo_empresa")).setValue(valorNota("CODIGO_EMPRESA"));
    form.Q_ViagemDespesa.paramByName(QStringLiteral("codigo_fornecedor")).setValue(valorNota("CODIGO_FORNECEDOR"));
    form.Q_ViagemDespesa.open();
    form.ShowModal();
}

// ---- the tab shown ----

void TF_Nota_Entrada_Detalhe_Item_Novo::TabSheet2Show()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT /*PRG #1757*/ INFORMAR_EQUIPAMENTO_ITEM FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
            << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :sequencial_categoria_entrada";
    q.paramByName(QStringLiteral("sequencial_categoria_entrada")).setValue(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA"));
    q.open();
    // A category that is not found counts as one that does not ask for the equipment.
    const bool equipamento = !q.isEmpty() && q.field(0).asInteger() == 1;
    // The fuel columns need both the category's flag and a fuel material; without the flag the
    // material is not looked up. The service order columns depend on the note alone.
    const bool combustivel = equipamento && MaterialFamiliaCombustivel();
    const bool os = db::convert::toFloat(valorNota("EXIGE_OS_MNT_APLICACAO_DIRETA")) == 1;
    auto* grade = findChild<framework::TDBGrid*>(QStringLiteral("cxGridDistribuicao"));
    auto* modelo = grade ? qobject_cast<db::DatasetModel*>(grade->model()) : nullptr;
    if (!modelo)
        return;
    const auto mostra = [&](const char* campo, bool visivel) {
        const int c = modelo->columnOfField(QString::fromLatin1(campo));
        // A field the model does not have gives a negative index and is ignored.
        if (c >= 0)
            grade->setColumnHidden(c, !visivel);
    };
    mostra("QUANTIDADE_COMBUSTIVEL", combustivel);
    mostra("KM_ATUAL", combustivel);
    mostra("NUM_OS_SERVICO", os);
    mostra("QUANTIDADE_OS_MANUTENCAO", os);
    // The same column is shown under another title when plano_contas_unificado_ is 1; the field
    // behind it does not change.
    const int conta = modelo->columnOfField(QStringLiteral("CODIGO_EMPENHO"));
    if (conta >= 0)
        modelo->setHeaderData(conta, Qt::Horizontal, plano_contas_unificado_ == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
}

// ---- the allocation table ----

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton1Click(QObject* /*Sender*/)
{
    auto* edit2 = findChild<QLineEdit*>(QStringLiteral("Edit2"));
    if (!edit2)
        return;
    edit2->setFocus();
    PedidoPesquisaItem pedido;
    pedido.sql = QStringLiteral("SELECT /*PRG #1757*/ t.id_tabela_rateio \"Tabela\", t.descricao \"Descrição\" FROM kavro_ger.tabela_rateio t");
    pedido.coluna = 1;
    pedido.campoPadrao = 2;
    const QVariant escolha = pesquisa(pedido);
    // Nothing chosen leaves the field and its description as they were.
    if (escolha.isNull())
        return;
    edit2->setText(db::convert::toString(escolha));
    // setText does not raise editingFinished, so the description is looked up by a direct call.
    Edit2Exit(edit2);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edit2Exit(QObject* /*Sender*/)
{
    auto* edit2 = findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* label29 = findChild<QLabel*>(QStringLiteral("Label29"));
    // An empty field leaves the label as it is.
    if (!edit2 || !label29 || edit2->text().trimmed().isEmpty())
        return;
    bool ok = false;
    const double tabela = edit2->text().trimmed().toDouble(&ok);
    label29->setText(ok ? db::convert::toString(core::buscaCampo(db::SqlFragment("KAVRO_GER.TABELA_RATEIO"), db::SqlFragment("DESCRICAO"),
                                                                 db::SqlFragment("ID_TABELA_RATEIO"), db::SqlFragment(""), tabela))
                        : QString());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton2Click(QObject* /*Sender*/)
{
    auto* edit2 = findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* label29 = findChild<QLabel*>(QStringLiteral("Label29"));
    if (!edit2 || !MainTable)
        return;
    // The pre-save comes before the test of the field, so "Aplicar" stores the item even with no
    // table given, or with the question answered by No.
    preGravaItem();
    if (edit2->text().trimmed().isEmpty())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + (label29 ? label29->text() : QString())
                                  + QStringLiteral("?"),
                              {ui::Button::Yes, ui::Button::No})
        != ui::Button::Yes)
        return;
    // The block creates the rows in the database, out of sight of the open queries. It finds the
    // item by the same warehouse, material and note that reabreDistribuicao uses.
    db::Query bloco(QStringLiteral("Data_Base"));
    bloco.sql() = DistribuicaoItemSql::incluirDistribuicaoEntrada();
    bloco.paramByName(QStringLiteral("p_id_tabela_rateio")).setAsFloat(edit2->text().trimmed().toDouble());
    bloco.paramByName(QStringLiteral("p_codigo_almoxarifado")).setAsFloat(campos::numero(*MainTable, "CODIGO_ALMOXARIFADO"));
    bloco.paramByName(QStringLiteral("p_codigo_material")).setAsFloat(campos::numero(*MainTable, "CODIGO_MATERIAL"));
    bloco.paramByName(QStringLiteral("p_sequencial_nota_entrada")).setAsFloat(campos::numero(*MainTable, "SEQUENCIAL_NOTA_ENTRADA"));
    bloco.execSql();
    // Reading the rows again shows what the block created and renews the footer; the totals and
    // the material's lock follow from the new rows, so they come after.
    reabreDistribuicao();
    reabreTotalCusto();
    travaMaterialDistribuicao();
}

// ---- the lower page control ----

void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl1Change(QObject* /*Sender*/)
{
    // An item still being inserted is stored on the change of page, so that the pages that depend
    // on it find it in the database; it then goes back to edit for the user to continue. An item
    // already stored is not saved here.
    if (MainTable && MainTable->state() == db::DatasetState::Insert) {
        Grava();
        campos::edita(*MainTable);
        Q_LoteValidade.setProperty("Tag", 1);
    }
    // Comes after the save, so the lots page opens over a stored item.
    if (PageControl1 && PageControl1->currentWidget() == tab("TabLoteValidade"))
        abreAbaLotes();
}

} // namespace kavro::inbound
