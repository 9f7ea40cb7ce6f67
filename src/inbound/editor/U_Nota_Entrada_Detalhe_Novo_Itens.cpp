// The items tab of the invoice editor: the item rows of the invoice in Q_Item_Entrada, added and
// changed through the item editor, which saves them through the item's save (GravacaoItemEntrada:
// the checks, the write, then what follows here: the invoice's taxes regenerated and its totals
// refreshed), deleted by marks with their dependent rows, and the purchase-order history of the
// current item.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "framework/widgets/TitulosGrade.h"

#include "core/VersaoRegistro.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/itens/ItensNotaEntrada.h"
#include "inbound/itens/GravacaoItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/editoritem/INota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "xmlimport/IImportacaoXml.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace kavro::inbound {
namespace {

// The tab's own statements and its transactions all take the connection from here, so they name
// the same database.
db::Database baseItensNota() { return db::Database::named(QStringLiteral("Data_Base")); }

// A statement of the tab, run at once with its values bound.
void executaItensNota(const QStringList& linhas, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    // The statement comes as a list of lines, and nothing is returned; a failure leaves as
    // whatever execSql throws.
    db::Query q(baseItensNota());
    q.sql() << linhas;
    // Values are matched by name, not by position: the DIFAL delete uses :sequencial_nota_entrada
    // twice and passes it once.
    for (const auto& [nome, v] : valores)
        q.paramByName(QString::fromLatin1(nome)).setValue(v);
    q.execSql();
}

// Tells whether a query finds at least one row. No column is read, which is why its callers select
// a bare 1.
bool existeLinhaItensNota(const QStringList& linhas, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    db::Query q(baseItensNota());
    q.sql() << linhas;
    for (const auto& [nome, v] : valores)
        q.paramByName(QString::fromLatin1(nome)).setValue(v);
    q.open();
    return !q.isEmpty();
}

} // namespace

// Wires the items tab. The dataset is built first, then its events, then the model and the grid
// that show it, then the buttons and the menu, whose actions press those same buttons.
void TF_Nota_Entrada_Detalhe_Novo::montaAbaItens()
{
    montaItensNotaEntrada(Q_Item_Entrada, Upd_Item_Entrada);
    Q_Item_Entrada.afterOpen = [this](db::Query&) { Q_Item_EntradaAfterOpen(); };
    // Starting an insert or an edit clears vSelecao, so a mark has to set it after the edit
    // begins. marcaItens follows that order, and so does a click on the box, through
    // recordChanged.
    Q_Item_Entrada.beforeInsert = [this](db::Query&) { vSelecao = false; };
    Q_Item_Entrada.beforeEdit = [this](db::Query&) { vSelecao = false; };
    // A click on a row's box, or the marking walk, posts the row by itself: such a post only marks
    // it. Every other post of an item is the item's save, which its caller runs.
    Q_Item_Entrada.beforePost = [this](db::Query&) { Q_Item_EntradaBeforePost(); };
    Q_Item_Entrada.afterPost = [this](db::Query&) { Q_Item_EntradaAfterPost(); };
    Q_Item_Entrada.beforeDelete = [this](db::Query&) { Q_Item_EntradaBeforeDelete(); };
    Q_Item_Entrada.afterDelete = [this](db::Query&) { Q_Item_EntradaAfterDelete(); };
    // Each move to another row refreshes what depends on the current item: the supplier's code in
    // the item editor and the history button.
    Q_Item_Entrada.afterScroll = [this](db::Query&) { Q_Item_EntradaAfterScroll(); };
    // a click on a row's box only marks it
    connect(&Q_Item_Entrada, &db::Query::recordChanged, this, [this](int, db::Field* campo) {
        // The field may be null, and only a change of SELECIONADO while the row is in edit counts
        // as a mark. A change to another column leaves vSelecao as it is.
        if (campo && campo->fieldName() == QLatin1String("SELECIONADO") && Q_Item_Entrada.editing())
            marcaSelecaoItem();
    });

    auto* modelo = new db::DatasetModel(&Q_Item_Entrada, view_ItensEntrada);
    modelo->setColumns(colunasModeloItens());
    view_ItensEntrada->setModel(modelo);
    // setModel gives the view a new selection model, so this line has to come after it; taken
    // earlier, it would pass on one the view no longer uses.
    modelo->setSelectionModel(view_ItensEntrada->selectionModel());
    view_ItensEntrada->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    framework::mantemTitulosInteiros(view_ItensEntrada);
    // A double click presses the button instead of calling the handler, so it does nothing while
    // the button is disabled. The menu actions below work the same way.
    ui::connectGuarded(view_ItensEntrada, &QAbstractItemView::doubleClicked, this, [this] { b_modifica_item->click(); });

    ui::connectGuarded(b_add_item, &QToolButton::clicked, this, [this] { b_add_itemClick(b_add_item); });
    ui::connectGuarded(b_modifica_item, &QToolButton::clicked, this, [this] { b_modifica_itemClick(b_modifica_item); });
    ui::connectGuarded(b_exclui_item, &QToolButton::clicked, this, [this] { b_exclui_itemClick(b_exclui_item); });
    ui::connectGuarded(b_MarcarTodos, &QToolButton::clicked, this, [this] { b_MarcarTodosClick(b_MarcarTodos); });
    ui::connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(b_DesmarcarTodos); });
    // Hidden until atualizaBotaoHistoricoOC finds a purchase order for the current item.
    b_Historico_OC->setVisible(false);

    QAction* adiciona = PopupMenuItens->addAction(QStringLiteral("Adiciona"));
    adiciona->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(adiciona, &QAction::triggered, b_add_item, &QToolButton::click);
    QAction* modifica = PopupMenuItens->addAction(QStringLiteral("Modifica"));
    modifica->setShortcut(QKeySequence(Qt::Key_Return));
    connect(modifica, &QAction::triggered, b_modifica_item, &QToolButton::click);
    QAction* exclui = PopupMenuItens->addAction(QStringLiteral("Exclui"));
    exclui->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    connect(exclui, &QAction::triggered, b_exclui_item, &QToolButton::click);
    PopupMenuItens->addAction(QStringLiteral("Seleciona"));
    // Qt emits customContextMenuRequested only under this policy. For a scrolling view the point
    // is relative to the viewport, hence the viewport's mapToGlobal below.
    view_ItensEntrada->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_ItensEntrada, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenuItens->popup(view_ItensEntrada->viewport()->mapToGlobal(p)); });

    montaValoresNota();
}

// Reads the item rows of the current invoice again. The query is closed first so that the open
// runs with the newly bound invoice number, and afterOpen then formats the fields again.
db::Query* TF_Nota_Entrada_Detalhe_Novo::reabreItens()
{
    Q_Item_Entrada.close();
    Q_Item_Entrada.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    Q_Item_Entrada.open();
    return &Q_Item_Entrada;
}

void TF_Nota_Entrada_Detalhe_Novo::GravaLogErroMultiCTE(const QString& mensagem)
{
    if (TF_Nota_Entrada_Novo* browse = formNotaEntrada()) {
        db::Query& lote = browse->Q_MultiCTE;
        // The protocol is 0 when the batch query is closed, empty or has no such field; the
        // message is still passed on with that 0.
        const int protocolo = lote.active() && !lote.isEmpty() && lote.findField(QStringLiteral("PROTOCOLO_INTEGRACAO"))
                                  ? lote.fieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO")).asInteger()
                                  : 0;
        browse->GravaLogErroMultiCTE(protocolo, mensagem);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::focaTotalProdutos()
{
    // isVisible is also false when a parent, such as the tab page, is hidden, so focus moves only
    // when the user can see the field.
    if (DBEdit7->isEnabled() && DBEdit7->isVisible())
        DBEdit7->setFocus();
}

// While the flag is set, Q_Item_EntradaAfterScroll does nothing; the next insert, edit or delete
// clears it.
void TF_Nota_Entrada_Detalhe_Novo::marcaSelecaoItem() { vSelecao = true; }

// ---- add, change ----

void TF_Nota_Entrada_Detalhe_Novo::b_add_itemClick(QObject* /*Sender*/)
{
    // The handler tests the button itself because it can also be called directly, without a click
    // that Qt would block. MainTable is dereferenced below and must exist.
    if (!b_add_item->isEnabled() || !MainTable)
        return;
    // a new invoice gets its row before any item refers to it
    if (!MainTable->editing())
        MainTable->edit();
    // Saves the invoice first, so that its sequence number exists for the items. This happens
    // before the item editor is looked up, so the invoice stays saved even when the error below is
    // thrown.
    Grava();
    // Grava may leave the invoice out of edit, so edit is resumed before the item editor works on
    // it.
    if (!MainTable->editing())
        MainTable->edit();
    INota_Entrada_Detalhe_Item_Novo* ie = itemNota();
    if (!ie)
        throw Error(QStringLiteral("O editor de itens da nota não está disponível."));
    // Opened only after Grava, because reabreItens filters by the invoice's sequence number.
    if (!Q_Item_Entrada.active())
        reabreItens();
    ie->NovoRegistro(Q_Item_Entrada);
    // The fields are enabled or disabled again now that the invoice may have gained an item, and
    // the rows are reread to show what was saved.
    habilitaDesabilitaCampos();
    reabreItens();
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_itemClick(QObject* /*Sender*/)
{
    // Needs a current row: with the list closed or empty there is nothing to change.
    if (!b_modifica_item->isEnabled() || !Q_Item_Entrada.active() || Q_Item_Entrada.isEmpty())
        return;
    INota_Entrada_Detalhe_Item_Novo* ie = itemNota();
    if (!ie)
        throw Error(QStringLiteral("O editor de itens da nota não está disponível."));
    // The item editor's controls are looked up by name; one it does not have is skipped.
    for (const char* nome : {"b_almoxarifado", "DBEdit11"})
        if (QWidget* w = ie->controle(QString::fromLatin1(nome)))
            w->setEnabled(true);
    if (QWidget* w = ie->controle(QStringLiteral("b_fornecedor")))
        w->setEnabled(false);
    // the material of a saved item does not change
    if (db::Field* material = Q_Item_Entrada.findField(QStringLiteral("CODIGO_MATERIAL")))
        material->readOnly = true;
    // Turned off before the editor opens, and not put back here afterwards.
    vNotaGeradaImportacaoXML = false;
    ie->AlteraRegistro(Q_Item_Entrada);
    reabreItens();
}

// ---- the row's events ----

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterOpen() { formataItensNotaEntrada(Q_Item_Entrada); }

// Acts only on a post that marks the row, and ignores what confere returns. Any other post passes
// untouched, since its checks belong to gravaItem; running them here would repeat them.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforePost()
{
    // the box's own post: only the row's usage default, nothing checked
    if (MainTable && soSelecaoItem(Q_Item_Entrada, *this))
        (void)GravacaoItemEntrada(Q_Item_Entrada, *MainTable, *this).confere();
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterPost()
{
    // the box's own post: the mark is kept, nothing is written or regenerated
    if (soSelecaoItem(Q_Item_Entrada, *this) && Q_Item_Entrada.findField(QStringLiteral("SELECIONADO")))
        Q_Item_Entrada.acceptCachedField(QStringLiteral("SELECIONADO"));
}

// Points the item editor at the given rows before asking for its context, since the rows need not
// be Q_Item_Entrada: gravaCustoItens passes in its own. The editor stays pointed at them
// afterwards. Without an editor the context is a default one.
ContextoGravacaoItem TF_Nota_Entrada_Detalhe_Novo::contextoGravacaoItem(db::Query& itens)
{
    INota_Entrada_Detalhe_Item_Novo* ie = itemNota();
    if (!ie)
        return {};
    ie->setMainTable(&itens);
    return ie->contextoGravacao();
}

// Saves one row whose cost values are changed by the callback, along the same path as an edit by
// hand: context, edit, starting values, change, preparation by the editor, save.
void TF_Nota_Entrada_Detalhe_Novo::gravaCustoItem(db::Query& itens, const std::function<void()>& custo)
{
    ContextoGravacaoItem contexto = contextoGravacaoItem(itens);
    itens.edit();
    // Has to run between edit and the callback, so that the values it works from are those the row
    // had before the cost changed.
    if (MainTable)
        GravacaoItemEntrada(itens, *MainTable, *this, contexto).valoresAoEditar();
    if (custo)
        custo();
    antesDeGravarItem();
    // gravaItem returns a refusal instead of throwing. The user sees it here, and the Abort then
    // leaves gravaCustoItens through its transaction, so the remaining rows are not reached.
    if (const auto recusa = gravaItem(itens, contexto)) {
        mostraRecusaItem(*recusa);
        throw Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::gravaCustoItens(db::Query& itens, db::Query* tabela, const std::function<void()>& custo)
{
    // Kept in the member because gravaCustoItem reads MainTable from there. A null table passes
    // the work to the base implementation.
    MainTable = tabela;
    if (!MainTable) {
        IEditorNotaImportacao::gravaCustoItens(itens, tabela, custo);
        return;
    }
    // the rows and what follows them on the invoice, once, as one unit of work
    db::inTransaction(baseItensNota(), [&] {
        // Created before the first row and concluded after the last. If a row aborts, conclui is
        // not reached.
        LoteGravacaoItens lote(*this, *MainTable);
        for (itens.first(); !itens.eof(); itens.next()) {
            // Set again for each row, so that gravaCustoItem gets the given table whatever the
            // previous save left in the member.
            MainTable = tabela;
            gravaCustoItem(itens, custo);
        }
        lote.conclui();
    });
}

void TF_Nota_Entrada_Detalhe_Novo::antesDeGravarItem()
{
    if (INota_Entrada_Detalhe_Item_Novo* ie = itemNota())
        ie->antesDeGravarItem();
}

// Runs once the item is written. The discount is settled first, then the invoice's value and
// totals are refreshed, and only then is the item editor told.
void TF_Nota_Entrada_Detalhe_Novo::aposEscreverItem(db::Query& item)
{
    INota_Entrada_Detalhe_Item_Novo* ie = itemNota();
    // With DBEdit8 disabled the invoice's discount follows its items. The second argument is a
    // correction: 0 here, since the item stays, and the item's discount negated when it is being
    // deleted.
    if (!DBEdit8->isEnabled() && ie)
        ie->configurarCampoDesconto(0, 0, QStringLiteral("S"));
    AtualizaValorNota();
    Valor_Total(nullptr);
    if (ie)
        ie->itemEscrito(db::convert::toFloat(configuracao(QStringLiteral("COMPRA_GRADE"))) == 1, campos::valor(item, "SEQUENCIAL_ITEM_ENTRADA"));
    const QDate custo = db::convert::toDate(configuracao(QStringLiteral("DATA_SISTEMA_CUSTO_NE")));
    const QDate entrada = db::convert::toDate(valorNota(QStringLiteral("DATA_ENTRADA")));
    // The entry date is locked only when both dates are valid and the cost date is later. With a
    // cost date on the 20th, an entry on the 15th locks it, while one on the 20th leaves it open.
    DBDateEdit1->setEnabled(!(custo.isValid() && entrada.isValid() && custo > entrada));
}

void TF_Nota_Entrada_Detalhe_Novo::gravaNota() { Grava(); }

void TF_Nota_Entrada_Detalhe_Novo::aposRegenerarTributacao() { atualizaGradesTributacao(); }

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterScroll()
{
    // In the marking walk the flag is already set when next() moves on, which spares an order
    // query for each row. A closed dataset has no row to read.
    if (vSelecao || !Q_Item_Entrada.active())
        return;
    if (INota_Entrada_Detalhe_Item_Novo* ie = itemNota())
        if (auto* codigo = qobject_cast<QLineEdit*>(ie->controle(QStringLiteral("Edit1"))))
            codigo->setText(campos::texto(Q_Item_Entrada, "CODIGO_MATERIAL_FORNECEDOR"));
    // Runs a query on each move to another row when the invoice has purchase orders.
    atualizaBotaoHistoricoOC();
}

// ---- deletion ----

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforeDelete()
{
    // A deletion is not a mark, so a flag left by an earlier click must not carry over to the
    // moves that follow.
    vSelecao = false;
    // Read while the row is still current; the question, the dependent rows and the item editor's
    // clean-up below all use this key.
    const QVariant item = campos::valor(Q_Item_Entrada, "SEQUENCIAL_ITEM_ENTRADA");
    // both questions before anything is removed
    if (existeLinhaItensNota({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KAVRO_MAT.LOTE_VALIDADE"),
                              QStringLiteral(" WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND ETIQUETA_IMPRESSA = 1")},
                             {{"SEQUENCIAL_ITEM_ENTRADA", item}})
        && !ui::dialogs().ask(QStringLiteral("Atenção!Existem etiquetas impressas para o lote de validade!Se confirmar a exclusão as "
                                             "etiquetas deverão ser substituídas!Deseja continuar?")))
        throw Abort();
    // The user is asked only if an adjustment exists for this material on this invoice. A No
    // throws Abort, which stops the deletion with the dependent rows still in place.
    if (existeLinhaItensNota({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KAVRO_MAT.conta_corrente_estoque_ajuste"),
                              QStringLiteral(" WHERE codigo_material = :codigo_material AND sequencial_nota_entrada = :sequencial_nota_entrada")},
                             {{"codigo_material", campos::valor(Q_Item_Entrada, "CODIGO_MATERIAL")},
                              {"sequencial_nota_entrada", valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))}})
        && !ui::dialogs().ask(QStringLiteral("Atenção! Este item possui ajuste de recepção física, e caso seja excluído o ajuste será "
                                             "excluído também. Deseja Continuar?")))
        throw Abort();
    // A table name cannot be bound as a parameter, so it is put into the text from this fixed
    // list, and only the key is bound. These rows go before the item's own row, which
    // b_exclui_itemClick applies later.
    for (const char* tabela : {"KAVRO_MAT.ITEM_ENTRADA_ADICAO", "KAVRO_MAT.ITEM_ENTRADA_BEM", "KAVRO_FIS.LOCALIZACAO_BEM"})
        executaItensNota({QStringLiteral("BEGIN"),
                          QStringLiteral(" DELETE FROM %1 WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA;").arg(QLatin1String(tabela)),
                          QStringLiteral(" COMMIT;"), QStringLiteral("END;")},
                         {{"SEQUENCIAL_ITEM_ENTRADA", item}});
    INota_Entrada_Detalhe_Item_Novo* ie = itemNota();
    // The item still counts in the invoice's discount at this point, so its old value is passed as
    // a negative correction: an item with a discount of 12.50 passes -12.50.
    if (ie) {
        ie->excluirCiapItem(db::convert::toFloat(item));
        // the invoice's discount no longer counts the item's own
        if (!DBEdit8->isEnabled())
            ie->configurarCampoDesconto(0, -db::convert::toFloat(campos::antigo(Q_Item_Entrada, "VALOR_DESCONTO_ITEM")), QStringLiteral("S"));
    }
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterDelete()
{
    // Only the deletion that empties the list goes on; while items remain, the titles stay.
    if (!Q_Item_Entrada.isEmpty())
        return;
    const QVariant empresa = valorNota(QStringLiteral("CODIGO_EMPRESA"));
    db::Query parametro(baseItensNota());
    parametro.sql() << QStringLiteral("SELECT /*PRG #1754*/ NVL(gerar_titulo_pagar_difal, 0) GERAR FROM KAVRO_MAT.parametro_materiais")
                    << QStringLiteral(" WHERE codigo_empresa = :codigo_empresa");
    parametro.paramByName(QStringLiteral("codigo_empresa")).setValue(empresa);
    parametro.open();
    // Stops when the company has no parameter row or the value is not 1. A null arrives as 0
    // through NVL, so it counts as off.
    if (parametro.isEmpty() || parametro.field(0).asFloat() != 1)
        return;
    // the DIFAL titles of the invoice go with its last item: those of its ICMS difference lines
    executaItensNota({QStringLiteral("DELETE /*PRG #1754*/ FROM KAVRO_FIN.titulo_pagar"),
                      QStringLiteral(" WHERE sequencial_nota_entrada = :sequencial_nota_entrada"),
                      QStringLiteral("   AND sequencial_tributacao_entrada IN (SELECT t.sequencial_tributacao_entrada"),
                      QStringLiteral("                                           FROM KAVRO_MAT.tributacao_entrada t"),
                      QStringLiteral("                                          WHERE t.sequencial_nota_entrada = :sequencial_nota_entrada"),
                      QStringLiteral("                                            AND t.codigo_tipo_tributacao = 4"),
                      QStringLiteral("                                            AND t.codigo_tipo_imposto = 1)")},
                     {{"sequencial_nota_entrada", valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))}});
}

// Deletes the marked items in two passes: the first counts the marks so that the rules can be
// checked and the user asked, the second deletes.
void TF_Nota_Entrada_Detalhe_Novo::b_exclui_itemClick(QObject* /*Sender*/)
{
    if (!b_exclui_item->isEnabled() || !Q_Item_Entrada.active() || Q_Item_Entrada.isEmpty())
        return;
    // A row still in edit is settled first, so that the walk does not start in the middle of a
    // change.
    Q_Item_Entrada.checkBrowseMode();
    int marcados = 0;
    {
        // This inner block ends before the messages, so the user's row is current again and the
        // grid is live while a dialog is open.
        const db::Bookmark atual = Q_Item_Entrada.bookmark();
        Q_Item_Entrada.disableControls();
        db::ScopeExit volta{[this, atual] {
            if (Q_Item_Entrada.bookmarkValid(atual))
                Q_Item_Entrada.gotoBookmark(atual);
            Q_Item_Entrada.enableControls();
        }};
        for (Q_Item_Entrada.first(); !Q_Item_Entrada.eof(); Q_Item_Entrada.next())
            if (campos::numero(Q_Item_Entrada, "SELECIONADO") == 1)
                ++marcados;
    }
    // An imported invoice loses all its items or none. With 5 rows, 3 marks are refused and 5 go
    // on; 0 marks also end here, with this warning, because this test comes before the one for no
    // marks.
    if (db::convert::toFloat(valorNota(QStringLiteral("IMPORTADA"))) == 1 && marcados != Q_Item_Entrada.recordCount()) {
        ui::dialogs().warning(QStringLiteral("Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir "
                                             "itens individuais quando a Nota Fiscal for importada por XML"));
        return;
    }
    if (marcados == 0) {
        ui::dialogs().information(QStringLiteral("Não há ítens selecionados!"));
        return;
    }
    if (!ui::dialogs().ask(QStringLiteral("Deseja excluir todos os registros selecionados?")))
        return;
    // Controls go off again for the second pass. No bookmark is kept this time, since the row it
    // names may be deleted.
    Q_Item_Entrada.disableControls();
    db::ScopeExit habilita{[this] { Q_Item_Entrada.enableControls(); }};
    Q_Item_Entrada.first();
    // next() is called only for rows that stay. After a deletion the following row becomes current
    // by itself: with A and B marked, deleting A makes B current, and a next() there would skip
    // it.
    while (!Q_Item_Entrada.eof()) {
        if (campos::numero(Q_Item_Entrada, "SELECIONADO") != 1) {
            Q_Item_Entrada.next();
            continue;
        }
        // each deletion reaches the table before the next row is looked at; a No ends the walk
        Q_Item_Entrada.deleteRecord();
        // Each row has its own transaction, so rows already deleted stay deleted if a later one is
        // answered No. commitUpdates comes after it, so the cached deletion is dropped only once
        // the table has it.
        db::inTransaction(baseItensNota(), [this] { Q_Item_Entrada.applyUpdates(); });
        Q_Item_Entrada.commitUpdates();
    }
}

// ---- marking ----

void TF_Nota_Entrada_Detalhe_Novo::marcaItens(int valor)
{
    if (!Q_Item_Entrada.active() || Q_Item_Entrada.isEmpty())
        return;
    Q_Item_Entrada.checkBrowseMode();
    Q_Item_Entrada.disableControls();
    // A row number is enough to return by, since marking neither adds nor removes rows.
    const int linha = Q_Item_Entrada.recNo();
    // Runs on an exception too. The flag is cleared last, so the move back is still ignored by
    // Q_Item_EntradaAfterScroll; left set, it would silence the user's later moves as well.
    db::ScopeExit volta{[this, linha] {
        Q_Item_Entrada.setRecNo(linha);
        Q_Item_Entrada.enableControls();
        vSelecao = false;
    }};
    for (Q_Item_Entrada.first(); !Q_Item_Entrada.eof(); Q_Item_Entrada.next()) {
        Q_Item_Entrada.edit();
        Q_Item_Entrada.fieldByName(QStringLiteral("SELECIONADO")).setValue(valor);
        // Must stand between edit, whose beforeEdit clears the flag, and post, whose events need
        // to know that this is only a mark.
        vSelecao = true;
        Q_Item_Entrada.post();
    }
}

// 1 is the value b_exclui_itemClick counts as marked; 0 removes the mark.
void TF_Nota_Entrada_Detalhe_Novo::b_MarcarTodosClick(QObject* /*Sender*/) { marcaItens(1); }
void TF_Nota_Entrada_Detalhe_Novo::b_DesmarcarTodosClick(QObject* /*Sender*/) { marcaItens(0); }

// ---- purchase-order history ----

namespace {

// The first of the invoice's orders that holds the item's material: year and number.
std::pair<QVariant, QVariant> ordemDoItemNota(const QVariant& nota, const QVariant& material)
{
    // The ordering decides which order is first: between number 15 of 2022 and number 4 of 2023,
    // the one of 2022 is returned.
    db::Query q(baseItensNota());
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ IC.CODIGO_MATERIAL, OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA")
            << QStringLiteral("  FROM KAVRO_MAT.ordem_compra_entregue OCE")
            << QStringLiteral("  JOIN KAVRO_MAT.item_compra IC ON IC.ANO_ORDEM_COMPRA = OCE.ANO_ORDEM_COMPRA")
            << QStringLiteral("   AND IC.NUMERO_ORDEM_COMPRA = OCE.NUMERO_ORDEM_COMPRA")
            << QStringLiteral(" WHERE OCE.sequencial_nota_entrada = :sequencial_nota_entrada")
            << QStringLiteral("   AND IC.codigo_material = :codigo_material")
            << QStringLiteral(" ORDER BY OCE.ANO_ORDEM_COMPRA, OCE.NUMERO_ORDEM_COMPRA");
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setValue(nota);
    q.paramByName(QStringLiteral("codigo_material")).setValue(material);
    q.open();
    // With no matching order both values come back null, which the caller reads as none. A null
    // material also ends here, since SQL equality matches no row for it.
    if (q.isEmpty() || q.field(0).asString() != db::convert::toString(material))
        return {};
    // Read by position in the select list: 1 is the year, 2 the number.
    return {q.field(1).value(), q.field(2).value()};
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::atualizaBotaoHistoricoOC()
{
    bool visivel = false;
    // The tests in memory come first, so an invoice without orders or items costs no query.
    if (Q_Ordem_Compra_Entregue.active() && !Q_Ordem_Compra_Entregue.isEmpty() && Q_Item_Entrada.active() && !Q_Item_Entrada.isEmpty()) {
        const QVariant material = campos::valor(Q_Item_Entrada, "CODIGO_MATERIAL");
        // A null year means that no order of this invoice holds the material, so the button stays
        // hidden.
        visivel = !material.isNull() && !ordemDoItemNota(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")), material).first.isNull();
    }
    b_Historico_OC->setVisible(visivel);
}

} // namespace kavro::inbound
