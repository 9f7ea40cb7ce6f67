// The item editor's tabs "Importação" (declaration, values, intermediary, additions) and "IVA", and
// the additions dialog "Adição".
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/editoritem/U_NotaEntradaDetalheItemAdicao_Novo.h"

#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/TitulosGrade.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/itens/ImportacaoItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

// ---- the additions dialog ----

TF_NotaEntradaDetalheItemAdicao_Novo::TF_NotaEntradaDetalheItemAdicao_Novo(QWidget* parent) : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("TF_NotaEntradaDetalheItemAdicao_Novo"));
    setWindowTitle(QStringLiteral("Adição"));
    auto* g = new QGridLayout(clientArea());
    g->addWidget(new QLabel(QStringLiteral("Número Adição"), clientArea()), 0, 0);
    DBEdit1 = new framework::TDBEdit(clientArea());
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    // Typing stops at three characters, so the highest addition number that can be entered here is
    // 999.
    DBEdit1->setMaxLength(3);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Código Fabricante"), clientArea()), 1, 0);
    DBEdtCodFabricante = new framework::TcxDBCalcEdit(clientArea());
    DBEdtCodFabricante->setObjectName(QStringLiteral("DBEdtCodFabricante"));
    g->addWidget(DBEdtCodFabricante, 1, 1);
    B_CodFabricante = new QToolButton(clientArea());
    B_CodFabricante->setObjectName(QStringLiteral("B_CodFabricante"));
    B_CodFabricante->setText(QStringLiteral("..."));
    g->addWidget(B_CodFabricante, 1, 2);
    DBTxtEsportador = new framework::TDBText(clientArea());
    DBTxtEsportador->setObjectName(QStringLiteral("DBTxtEsportador"));
    g->addWidget(DBTxtEsportador, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Desconto"), clientArea()), 2, 0);
    DBEdit3 = new framework::TcxDBCurrencyEdit(clientArea());
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    g->addWidget(DBEdit3, 2, 1);
    FirstTabField = DBEdit1;
    ui::connectGuarded(B_CodFabricante, &QToolButton::clicked, this, [this] { B_CodFabricanteClick(B_CodFabricante); });
    // Leaving the code field and picking a code with the button both end in
    // DBEdtCodFabricanteExit, so a typed and a searched code go through the same rule.
    DBEdtCodFabricante->OnExit = [this](QObject* s) { DBEdtCodFabricanteExit(s); };
    new framework::TeclaPesquisa(DBEdtCodFabricante, B_CodFabricante, false);
}

// Binds the four controls to one source through their common DataAware base. The item editor calls
// this before each of its three ways into the dialog (new, change, delete); a further field of the
// dialog needs a control and a row in this table.
void TF_NotaEntradaDetalheItemAdicao_Novo::setDataSource(db::DataSource* fonte)
{
    const std::pair<framework::DataAware*, const char*> campos[] = {{DBEdit1, "NUMERO_ADICAO"},
                                                                    {DBEdtCodFabricante, "CODIGO_FORNECEDOR"},
                                                                    {DBTxtEsportador, "RAZAO_SOCIAL_FABRICANTE"},
                                                                    {DBEdit3, "DESCONTO"}};
    for (const auto& [controle, campo] : campos) {
        controle->setDataSource(fonte);
        controle->setDataField(QString::fromLatin1(campo));
    }
}

// The search has two possible providers: the pesquisaFabricante callback wins when it is set,
// otherwise the global search form is used. With neither, an Error is raised rather than the click
// being silently ignored.
void TF_NotaEntradaDetalheItemAdicao_Novo::B_CodFabricanteClick(QObject*)
{
    DBEdtCodFabricante->setFocus();
    const QString sql = ImportacaoItemSql::pesquisaFornecedorAtivo();
    QVariant escolhido;
    if (pesquisaFabricante)
        escolhido = pesquisaFabricante(sql);
    else if (framework::F_PesquisaGlobal2)
        escolhido = framework::F_PesquisaGlobal2->Open(sql, 1, 1, 1, framework::pgWordSearch, [](db::Query&) {});
    else
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    // A null result means nothing was chosen. Returning before campos::edita leaves the record as
    // it was, without putting it into edit mode for a cancelled search.
    if (escolhido.isNull() || !MainTable)
        return;
    // The record must be in edit mode before the code is written, and DBEdtCodFabricanteExit below
    // also does nothing unless MainTable is editing.
    campos::edita(*MainTable);
    campos::grava(*MainTable, "CODIGO_FORNECEDOR", escolhido);
    DBEdtCodFabricanteExit(DBEdtCodFabricante);
}

// The manufacturer rule is applied just while the record is being edited, so tabbing through the
// field of a record that is merely displayed changes nothing.
void TF_NotaEntradaDetalheItemAdicao_Novo::DBEdtCodFabricanteExit(QObject*)
{
    if (MainTable && MainTable->editing())
        aplicaFabricante(MainTable->database(), *MainTable);
}

// ---- the tab's controls and events ----

void TF_Nota_Entrada_Detalhe_Item_Novo::montaAbaAdicao(QWidget* pagina)
{
    // Builds the grid of additions, its buttons and its context menu, then hangs the three record
    // events on Q_Adicao. The grid is for display; inserting, changing and deleting go through the
    // dialog.
    auto* l = new QVBoxLayout(pagina);
    auto* grade = new QTableView(pagina);
    grade->setObjectName(QStringLiteral("cxGrid2DBTableView1"));
    // The model is a child of the grid and goes away with it, while DS_Adicao belongs to the
    // editor and is merely pointed to.
    auto* modelo = new db::DatasetModel(&DS_Adicao, grade);
    std::vector<db::DatasetColumn> colunas;
    for (const auto& [campo, titulo] : {std::pair{"NUMERO_ADICAO", "Número Adição"}, std::pair{"CODIGO_FABRICANTE", "Código Fabricante"},
                                        std::pair{"DESCONTO", "Desconto"}}) {
        // The titles carry accents and are therefore read as UTF-8; the field names are plain
        // ASCII, for which Latin-1 gives the same result.
        db::DatasetColumn c(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        c.readOnly = true;
        colunas.push_back(c);
    }
    modelo->setColumns(colunas);
    grade->setModel(modelo);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    framework::mantemTitulosInteiros(grade);
    l->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    auto* menu = new QMenu(pagina);
    menu->setObjectName(QStringLiteral("PopupMenuAdicao"));
    // One row describes a button and its menu twin, which share text and handler: the first row
    // creates SpeedButton12 and Adiciona4, both ending in SpeedButton12Click. The texts are
    // converted with fromLatin1 further down, so an accented text added here would come out
    // garbled unless that conversion changes too.
    const struct {
        const char* botao;
        const char* acao;
        const char* texto;
        void (TF_Nota_Entrada_Detalhe_Item_Novo::*clique)(QObject*);
    } itens[] = {{"SpeedButton12", "Adiciona4", "Adiciona", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton12Click},
                 {"SpeedButton13", "Modifica4", "Modifica", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton13Click},
                 {"SpeedButton14", "Exclui4", "Exclui", &TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton14Click}};
    for (const auto& i : itens) {
        auto* b = new QToolButton(pagina);
        b->setObjectName(QString::fromLatin1(i.botao));
        b->setText(QString::fromLatin1(i.texto));
        botoes->addWidget(b);
        // The handler pointer is copied into the lambda as h because the table is local to this
        // method and no longer exists when the click arrives. The button pointer is captured by
        // value for the same reason.
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, h = i.clique] { (this->*h)(b); });
        QAction* a = menu->addAction(QString::fromLatin1(i.texto));
        a->setObjectName(QString::fromLatin1(i.acao));
        ui::connectGuarded(a, &QAction::triggered, this, [this, a, h = i.clique] { (this->*h)(a); });
    }
    botoes->addStretch(1);
    l->addLayout(botoes);
    // Without this policy Qt does not emit customContextMenuRequested, and the popup menu would
    // never open on the grid.
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, menu, [menu, grade](const QPoint& p) { menu->popup(grade->mapToGlobal(p)); });
    // A double click is the same as "Modifica". The handler ignores its sender, so passing the
    // editor instead of a button makes no difference.
    ui::connectGuarded(grade, &QTableView::doubleClicked, this, [this] { SpeedButton13Click(this); });
    // These events sit on the query and not on the buttons, so they also cover an open, insert or
    // post started from the dialog or from other code using Q_Adicao.
    Q_Adicao.afterOpen = [this](db::Query&) { Q_AdicaoAfterOpen(); };
    Q_Adicao.afterInsert = [this](db::Query&) { Q_AdicaoAfterInsert(); };
    Q_Adicao.beforePost = [this](db::Query&) { Q_AdicaoBeforePost(); };
}

// Connects the controls of the import and IVA tabs by object name, so the tabs must be built
// first. A name that is not found, or that belongs to a control of another class, is skipped
// without an error: renaming a control silently disconnects its rule.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosImportacao()
{
    const auto clique = [this](const char* nome, void (TF_Nota_Entrada_Detalhe_Item_Novo::*h)(QObject*)) {
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(nome)))
            ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    // Fills OnExit by default and OnEnter when entrada is true. Fields whose exit rule depends on
    // a change need both calls: the enter handler remembers the value and the exit handler
    // compares with it.
    const auto saida = [this](const char* nome, void (TF_Nota_Entrada_Detalhe_Item_Novo::*h)(QObject*), bool entrada = false) {
        if (auto* e = findChild<framework::TDBEdit*>(QString::fromLatin1(nome))) {
            if (entrada)
                e->OnEnter = [this, h](QObject* s) { (this->*h)(s); };
            else
                e->OnExit = [this, h](QObject* s) { (this->*h)(s); };
        }
    };
    clique("B_UF_Desembaracao", &TF_Nota_Entrada_Detalhe_Item_Novo::B_UF_DesembaracaoClick);
    clique("B_exportador", &TF_Nota_Entrada_Detalhe_Item_Novo::B_exportadorClick);
    clique("b_Intermediador", &TF_Nota_Entrada_Detalhe_Item_Novo::b_IntermediadorClick);
    clique("B_Rubro", &TF_Nota_Entrada_Detalhe_Item_Novo::B_RubroClick);
    saida("DBEdit66", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit66Exit);
    saida("DBEdtExportador", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdtExportadorExit);
    saida("DBIntermediador", &TF_Nota_Entrada_Detalhe_Item_Novo::DBIntermediadorExit);
    saida("DBEditRubro", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroEnter, true);
    saida("DBEditRubro", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroExit);
    saida("DBEditBaseIVA", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBaseIVAEnter, true);
    saida("DBEditBaseIVA", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBaseIVAExit);
    saida("DBEditAliquotaIVA", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditAliquotaIVAEnter, true);
    saida("DBEditAliquotaIVA", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditAliquotaIVAExit);
    saida("DBEditImpostoIVA", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditImpostoIVAEnter, true);
    saida("DBEditImpostoIVA", &TF_Nota_Entrada_Detalhe_Item_Novo::DBEditImpostoIVAExit);
    // The inner loop walks the group's buttons until button(i) returns null, so options added to a
    // group are connected without a change here.
    for (const auto& [grupo, h] : {std::pair{"rgTipoIntermediador", &TF_Nota_Entrada_Detalhe_Item_Novo::rgTipoIntermediadorClick},
                                   std::pair{"rgViaTransporteIntermediador", &TF_Nota_Entrada_Detalhe_Item_Novo::rgViaTransporteIntermediadorClick}})
        if (auto* g = findChild<framework::TDBRadioGroup*>(QString::fromLatin1(grupo)))
            for (int i = 0; g->button(i); ++i)
                // queued: the group has written its field when the handler reads it
                connect(g->button(i), &QRadioButton::clicked, this, [this, g, h] { ui::guard([this, g, h] { (this->*h)(g); }); },
                        Qt::QueuedConnection);
}

// ---- declaration: clearance state, exporter, intermediary ----

namespace {
// A click of a radio group writes its value before the click's rule reads the field (the group
// itself writes it when it loses the focus).
void gravaGrupoImportacao(QObject* Sender, db::Query& item, const char* campo)
{
    // The stored value comes from the group's list of values, not from the position: with the
    // values 1, 2, 3, a click on the second button has index 1 and writes 2. Nothing is written
    // when the sender is no radio group, the item is not being edited, no option is selected or
    // the index has no matching value.
    auto* grupo = qobject_cast<framework::TDBRadioGroup*>(Sender);
    if (!grupo || !item.editing() || grupo->itemIndex() < 0 || grupo->itemIndex() >= grupo->values().size())
        return;
    campos::grava(item, campo, grupo->values().at(grupo->itemIndex()).toInt());
}
} // namespace

// Common path of the search buttons on these tabs: focus the edit, search, then write the choice
// into the item. It returns true just when a value was written, and the caller then runs the
// field's exit rule itself, as writing the field is not the same as leaving the control.
bool TF_Nota_Entrada_Detalhe_Item_Novo::pesquisaCampoItem(const PedidoPesquisaItem& pedido, const char* edit, const char* campo)
{
    // The focus moves before the search so that an enter handler such as DBEditRubroEnter can
    // remember the old value while the field still holds it. After the write below, the comparison
    // on exit would have nothing to compare with.
    if (QWidget* e = controle(QString::fromLatin1(edit)))
        e->setFocus();
    const QVariant escolhido = pesquisa(pedido);
    if (escolhido.isNull() || !MainTable)
        return false;
    campos::edita(*MainTable);
    campos::grava(*MainTable, campo, escolhido);
    return true;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_UF_DesembaracaoClick(QObject*)
{
    PedidoPesquisaItem p;
    p.sql = ImportacaoItemSql::pesquisaUf();
    p.campoPadrao = 2;
    if (pesquisaCampoItem(p, "DBEdit66", "UF_DESEMBARACO"))
        DBEdit66Exit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit66Exit(QObject*)
{
    // The rule runs on typed codes as well as on those picked by B_UF_DesembaracaoClick, but not
    // while the item is just being viewed. The exporter and intermediary exits below follow the
    // same pattern.
    if (MainTable && MainTable->editing())
        aplicaUfDesembaraco(MainTable->database(), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_exportadorClick(QObject*)
{
    PedidoPesquisaItem p;
    p.sql = ImportacaoItemSql::pesquisaFornecedorAtivo();
    if (pesquisaCampoItem(p, "DBEdtExportador", "CODIGO_FORNECEDOR_EXPORTADOR"))
        DBEdtExportadorExit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdtExportadorExit(QObject*)
{
    if (MainTable && MainTable->editing())
        aplicaExportador(MainTable->database(), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_IntermediadorClick(QObject*)
{
    PedidoPesquisaItem p;
    p.sql = ImportacaoItemSql::pesquisaEntidade();
    if (pesquisaCampoItem(p, "DBIntermediador", "IMPORT_ID_ENTIDADE_INTER"))
        DBIntermediadorExit(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBIntermediadorExit(QObject*)
{
    if (MainTable && MainTable->editing())
        aplicaIntermediador(MainTable->database(), *MainTable);
}

// Stores the clicked type, then shows or hides the intermediary's controls. While editing,
// aplicaTipoIntermediador applies the rule to the item and returns the visibility; otherwise the
// visibility is worked out from the stored value and the item stays untouched.
void TF_Nota_Entrada_Detalhe_Item_Novo::rgTipoIntermediadorClick(QObject* Sender)
{
    if (!MainTable)
        return;
    gravaGrupoImportacao(Sender, *MainTable, "IMPORT_TIPO_INTERMEDIADOR");
    const bool mostra = MainTable->editing() ? aplicaTipoIntermediador(*MainTable)
                                             : mostraIntermediador(campos::valor(*MainTable, "IMPORT_TIPO_INTERMEDIADOR"));
    // Label, edit, search button and name text are switched together; names that are not found are
    // passed over.
    for (const char* n : {"lbIntermediador", "DBIntermediador", "b_Intermediador", "DBTxtIntermediador"})
        if (QWidget* w = controle(QString::fromLatin1(n)))
            w->setVisible(mostra);
}

// Same scheme as the intermediary type: write the group's value first, since the rule reads the
// field, then set the visibility. Outside edit mode the renewal surcharge is shown when the stored
// transport code equals kViaTransporteMaritima.
void TF_Nota_Entrada_Detalhe_Item_Novo::rgViaTransporteIntermediadorClick(QObject* Sender)
{
    if (!MainTable)
        return;
    gravaGrupoImportacao(Sender, *MainTable, "TPVIA_TRANSPORTE_INTERMEDIARIO");
    const bool mostra = MainTable->editing()
                            ? aplicaViaTransporte(*MainTable)
                            : int(campos::numero(*MainTable, "TPVIA_TRANSPORTE_INTERMEDIARIO")) == kViaTransporteMaritima;
    for (const char* n : {"lbValorAdicionalRenovacao", "DBEValorAdicionalRenovacao"})
        if (QWidget* w = controle(QString::fromLatin1(n)))
            w->setVisible(mostra);
}

// ---- additions ----

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton12Click(QObject*)
{
    // the item is stored before its additions
    if (MainTable && MainTable->editing())
        preGravaItem(false);
    // The enabled state is tested here because the menu action reaches this handler too and is not
    // disabled along with the button. It is read after the item has been stored, so it is the
    // state that step leaves behind.
    auto* botao = controle(QStringLiteral("SpeedButton12"));
    if (!F_NotaEntradaDetalheItemAdicao_Novo || (botao && !botao->isEnabled()))
        return;
    // The additions are opened on demand with the item's own key. This has to follow the storing
    // above, so that the key read is that of the stored item.
    if (!Q_Adicao.active())
        reabre(Q_Adicao, "SEQUENCIAL_ITEM_ENTRADA", valorItem("SEQUENCIAL_ITEM_ENTRADA"));
    F_NotaEntradaDetalheItemAdicao_Novo->setDataSource(&DS_Adicao);
    F_NotaEntradaDetalheItemAdicao_Novo->NovoRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton13Click(QObject*)
{
    // The menu and the double click also lead here, so the button's state is checked by hand. A
    // closed or empty query has no current addition to change.
    auto* botao = controle(QStringLiteral("SpeedButton13"));
    if (!F_NotaEntradaDetalheItemAdicao_Novo || (botao && !botao->isEnabled()) || !Q_Adicao.active() || Q_Adicao.isEmpty())
        return;
    F_NotaEntradaDetalheItemAdicao_Novo->setDataSource(&DS_Adicao);
    F_NotaEntradaDetalheItemAdicao_Novo->AlteraRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton14Click(QObject*)
{
    // Same conditions as for changing: the dialog exists, the button is not disabled and there is
    // an addition to delete.
    auto* botao = controle(QStringLiteral("SpeedButton14"));
    if (!F_NotaEntradaDetalheItemAdicao_Novo || (botao && !botao->isEnabled()) || !Q_Adicao.active() || Q_Adicao.isEmpty())
        return;
    F_NotaEntradaDetalheItemAdicao_Novo->setDataSource(&DS_Adicao);
    F_NotaEntradaDetalheItemAdicao_Novo->ExcluiRegistro(Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Q_AdicaoAfterOpen()
{
    if (db::Field* f = Q_Adicao.findField(QStringLiteral("DESCONTO")))
        f->displayFormat = QStringLiteral("###,###,##0.00");
}

// Ties the new addition to the item by handing novaAdicao the item's key, which is why
// SpeedButton12Click stores an item under edit beforehand.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_AdicaoAfterInsert() { novaAdicao(Q_Adicao, valorItem("SEQUENCIAL_ITEM_ENTRADA")); }

// Last check before an addition is stored: recusaAdicao returns a text when the row is refused and
// nothing when it may go on. The text is shown, the dialog gets the focus back and the post is
// stopped.
void TF_Nota_Entrada_Detalhe_Item_Novo::Q_AdicaoBeforePost()
{
    if (const auto recusa = recusaAdicao(Q_Adicao)) {
        ui::dialogs().warning(*recusa);
        if (F_NotaEntradaDetalheItemAdicao_Novo)
            F_NotaEntradaDetalheItemAdicao_Novo->setFocus();
        // The exception is what keeps the row from being posted; returning normally would let it
        // through. The reason has already been shown, so Abort carries no message.
        throw Abort();
    }
}

// ---- IVA ----

void TF_Nota_Entrada_Detalhe_Item_Novo::B_RubroClick(QObject*)
{
    PedidoPesquisaItem p;
    p.sql = ImportacaoItemSql::pesquisaRubro();
    p.coluna = 2;
    if (pesquisaCampoItem(p, "DBEditRubro", "CODIGO_SITUACAO_TRIBUTARIA"))
        DBEditRubroExit(this);
}

// Remembers the code under the key "sit_trib"; DBEditRubroExit must use the same key to find the
// old value. The base, rate and tax fields work alike with keys of their own.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroEnter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("sit_trib"), *MainTable, "CODIGO_SITUACAO_TRIBUTARIA");
}

// Fills in the description of the code, adjusts the books checkbox to the old and new codes, then
// has the taxation checked again and the unit value recalculated. B_RubroClick runs it as well
// after a choice.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditRubroExit(QObject*)
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    const QString rubro = campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA").trimmed();
    // A code of blanks counts as empty because of the trim. The description is cleared and Abort
    // ends the exit here, so neither the checkbox nor the taxation is touched without a code.
    if (rubro.isEmpty()) {
        campos::grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", QVariant());
        throw Abort();
    }
    const db::Database& base = item.database();
    db::Query descricao(base);
    descricao.sql() << "SELECT DESCRICAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO";
    descricao.paramByName(QStringLiteral("CODIGO")).setAsString(rubro);
    descricao.open();
    // A code missing from the table does not stop the exit: the description is blanked and the
    // remaining steps still run.
    campos::grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", descricao.isEmpty() ? QString() : descricao.field(0).asString());
    const QString antigo = db::convert::toString(pares.antigo(QStringLiteral("sit_trib")));
    const bool mudou = pares.mudou(QStringLiteral("sit_trib"), item, "CODIGO_SITUACAO_TRIBUTARIA");
    auto* livros = findChild<QCheckBox*>(QStringLiteral("ckImprimeObsLivros"));
    QWidget* aliquota = controle(QStringLiteral("DBEditAliquotaIVA"));
    // True just when the rate edit exists and is disabled. If the control is not found, the rate
    // counts as open.
    const bool aliquotaFechada = aliquota && !aliquota->isEnabled();
    // Unless the note's status is F, the books checkbox can be used while the rate edit is
    // disabled and is locked while it is enabled. With status F it is locked in either case and
    // its check mark is left alone.
    if (situacaoNota() != QLatin1String("F")) {
        if (livros)
            livros->setEnabled(aliquotaFechada);
        if (mudou && livros) {
            // The old and new codes and their taxation types decide the outcome. Clique calls the
            // checkbox's click handler without changing the mark itself; Marca sets the mark from
            // the rate's state, and setChecked does not emit clicked, so a handler on that signal
            // does not run.
            switch (obsLivrosTrocaRubro(antigo, tipoTributacaoSituacao(base, antigo), tipoTributacaoSituacao(base, rubro))) {
            case ObsLivrosRubro::Clique: ckImprimeObsLivrosClick(livros); break;
            case ObsLivrosRubro::Marca: livros->setChecked(aliquotaFechada); break;
            case ObsLivrosRubro::Nada: break;
            }
        }
    } else if (livros) {
        livros->setEnabled(false);
    }
    QWidget* inciso = controle(QStringLiteral("DBEditInciso"));
    FlagsVerificaSituacao f;
    // Base and tax are recalculated after a change of code, and also without one while
    // DBEditInciso is usable. isVisibleTo(this) judges the edit relative to the editor, so the
    // answer does not depend on the editor itself being on screen.
    if (mudou || (inciso && inciso->isEnabled() && inciso->isVisibleTo(this))) {
        f.atualiza_base = true;
        f.atualiza_valor_imposto = true;
    }
    verificaSituacao(f);
    Valor_Unitario(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBaseIVAEnter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("base"), *MainTable, "BASE_CALCULO_ICMS");
}

// A typed base leads to a new tax value but, unlike a changed rate, does not request a new base,
// which could overwrite what was just typed. The taxation is checked even when nothing changed.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBaseIVAExit(QObject*)
{
    if (!MainTable)
        return;
    FlagsVerificaSituacao f;
    // The comparison is made once, before verificaSituacao runs, so that the request for a new tax
    // and the manual mark below rest on the same answer about the user's own input.
    const bool mudou = pares.mudou(QStringLiteral("base"), *MainTable, "BASE_CALCULO_ICMS");
    f.atualiza_valor_imposto = mudou;
    verificaSituacao(f);
    if (mudou)
        campos::grava(*MainTable, "TRIBUTACAO_ALTERADA_MANUAL", 1);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditAliquotaIVAEnter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("aliq"), *MainTable, "ICMS");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditAliquotaIVAExit(QObject*)
{
    if (!MainTable)
        return;
    // Here the unit value is recalculated before the taxation is checked, the reverse of the order
    // in DBEditRubroExit, and this happens whether or not the rate changed.
    Valor_Unitario(this);
    FlagsVerificaSituacao f;
    // A changed rate asks for both base and tax anew. No manual mark is written here, in contrast
    // to the exits of the base and tax fields.
    if (pares.mudou(QStringLiteral("aliq"), *MainTable, "ICMS")) {
        f.atualiza_base = true;
        f.atualiza_valor_imposto = true;
    }
    verificaSituacao(f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditImpostoIVAEnter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("valor_icms"), *MainTable, "VALOR_ICMS_NFE");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditImpostoIVAExit(QObject*)
{
    // A typed tax value is just marked as altered by hand. No recalculation is started from here,
    // so the amount entered stands; leaving the field unchanged writes nothing.
    if (MainTable && pares.mudou(QStringLiteral("valor_icms"), *MainTable, "VALOR_ICMS_NFE"))
        campos::grava(*MainTable, "TRIBUTACAO_ALTERADA_MANUAL", 1);
}

} // namespace kavro::inbound
