// The item editor's tab "Lote Validade": the item's batches, each written at once apart from the
// item's save, their total in the stock unit, the page change onto the tab and the close's check.
// The rules are LoteValidadeItem's.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/DBGrid.h"
#include "inbound/itens/LoteValidadeItem.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

namespace {

// Shows and edits an item's batches in a grid whose rows are written to the database as soon as
// they are posted or deleted. montaAbaLotes builds the controls and ligaEventosLotes then finds
// them by name and sets the events, so that order must be kept. The handlers of Q_LoteValidade
// guard inserts, check a row before its post, write it and compare the total in Q_TotalLote_ with
// the item's quantity. abreAbaLotes loads or generates the batches, and verificaLotesFechamento
// has the last word when the editor closes. ClickAdiciona and the query's Tag property carry state
// from the buttons to those handlers.
framework::TDBGrid* gradeLotes(const TF_Nota_Entrada_Detalhe_Item_Novo& e) { return e.findChild<framework::TDBGrid*>(QStringLiteral("DBGrid2")); }

void selecionaColunaLote(const TF_Nota_Entrada_Detalhe_Item_Novo& e, int coluna)
{
    // A negative column means there is none to point at, and the selection stays where it is.
    // Unlike focaGradeLotes, this does not take the focus.
    if (framework::TDBGrid* g = gradeLotes(e); g && coluna >= 0)
        g->setSelectedIndex(coluna);
}

void focaGradeLotes(const TF_Nota_Entrada_Detalhe_Item_Novo& e, int coluna)
{
    if (framework::TDBGrid* g = gradeLotes(e)) {
        g->setFocus();
        g->setSelectedIndex(coluna);
    }
}

// Adding and deleting are switched together, while modifying has its own flag, because a return
// invoice may still modify its batches.
void habilitaBotoesLote(const TF_Nota_Entrada_Detalhe_Item_Novo& e, bool adicionaExclui, bool modifica)
{
    for (const char* nome : {"b_AdicionaLote", "b_ExcluiLote"})
        if (auto* b = e.findChild<QAbstractButton*>(QString::fromLatin1(nome)))
            b->setEnabled(adicionaExclui);
    if (auto* b = e.findChild<QAbstractButton*>(QStringLiteral("b_ModificaLote")))
        b->setEnabled(modifica);
}

// A write of the cached rows at once: applied and committed in the cache.
void gravaLotesJa(db::Query& lotes)
{
    // The order matters: the changes are sent before the cache is told to forget them. If
    // applyUpdates throws, commitUpdates is not reached.
    lotes.applyUpdates();
    lotes.commitUpdates();
}

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::montaAbaLotes(QWidget* pagina)
{
    auto* l = new QHBoxLayout(pagina);
    auto* esquerda = new QVBoxLayout;
    auto* grade = new framework::TDBGrid(pagina);
    grade->setObjectName(QStringLiteral("DBGrid2"));
    auto* modelo = new db::DatasetModel(&Q_LoteValidade, grade);
    // The positions are part of the contract. DBGrid2ColExit and bloqueiaColunasLote address
    // columns by zero-based index, from 0 for the batch number to 9 for the last one, so moving a
    // column means adjusting them too.
    std::vector<db::DatasetColumn> colunas{{QStringLiteral("ID_LOTE_VALIDADE"), QStringLiteral("Nº Lote")},
                                           {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código")},
                                           {QStringLiteral("DESCRICAO"), QStringLiteral("Produto")},
                                           {QStringLiteral("DESCRICAO_UNIDADE_MEDIDA"), QStringLiteral("Unidade")},
                                           {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde")},
                                           {QStringLiteral("DATA_VALIDADE"), QStringLiteral("Validade")},
                                           {QStringLiteral("NUMERO_LOTE_FABRICA"), QStringLiteral("N° Lote Fábrica")},
                                           {QStringLiteral("DOCUMENTO"), QStringLiteral("At./Cert.")},
                                           {QStringLiteral("REFERENCIA"), QStringLiteral("Pureza")},
                                           {QStringLiteral("REFERENCIA2"), QStringLiteral("Germinação")}};
    // The batch number comes from a sequence and the code and description from the chosen product,
    // so none of the three is typed in.
    for (int c = 0; c <= 2; ++c)
        colunas[size_t(c)].readOnly = true;
    modelo->setColumns(std::move(colunas));
    // The model has to be set here, before ligaEventosLotes: Qt creates a view's selection model
    // in setModel, and the column-change event hangs on that object.
    grade->setModel(modelo);
    esquerda->addWidget(grade, 1);
    auto* rodape = new QHBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("Total do Lote"), pagina);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold"));
    rodape->addWidget(titulo);
    auto* total = new QLabel(pagina);
    // The label starts empty; the afterOpen handler of Q_TotalLote_ finds it by this name and
    // fills it.
    total->setObjectName(QStringLiteral("lblTotalLote"));
    total->setStyleSheet(QStringLiteral("font-weight: bold; color: navy"));
    rodape->addWidget(total);
    auto* unidade = new QLabel(pagina);
    unidade->setObjectName(QStringLiteral("lblUnidadeLote"));
    rodape->addWidget(unidade);
    rodape->addStretch(1);
    esquerda->addLayout(rodape);
    l->addLayout(esquerda, 1);

    auto* botoes = new QVBoxLayout;
    for (const auto& [nome, texto, dica] : {std::tuple{"b_AdicionaLote", "Adiciona", "Adiciona um novo registro"},
                                            std::tuple{"b_ModificaLote", "Modifica", "Edita o registro corrente"},
                                            std::tuple{"b_ExcluiLote", "Exclui   ", "Exclui o registro corrente"}}) {
        auto* b = new QToolButton(pagina);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QString::fromUtf8(texto));
        b->setToolTip(QString::fromUtf8(dica));
        b->setAutoRaise(true);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    l->addLayout(botoes);

    auto* menu = new QMenu(grade);
    menu->setObjectName(QStringLiteral("PopupMenu3"));
    for (const auto& [nome, texto] : {std::pair{"AdicionaLote1", "Adiciona"}, std::pair{"ExcluiLote1", "Exclui"}}) {
        QAction* a = menu->addAction(QString::fromLatin1(texto));
        a->setObjectName(QString::fromLatin1(nome));
    }
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates. Mapping it through the grid
    // itself would shift the menu by the size of the headers.
    connect(grade, &QWidget::customContextMenuRequested, menu, [menu, grade](const QPoint& p) { menu->popup(grade->viewport()->mapToGlobal(p)); });
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosLotes()
{
    const auto clique = [this](const char* nome, void (TF_Nota_Entrada_Detalhe_Item_Novo::*h)(QObject*)) {
        if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(nome)))
            ui::connectGuarded(b, &QAbstractButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    clique("b_AdicionaLote", &TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaLoteClick);
    clique("b_ModificaLote", &TF_Nota_Entrada_Detalhe_Item_Novo::b_ModificaLoteClick);
    clique("b_ExcluiLote", &TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiLoteClick);
    // the pop-up's items run only while their button is enabled
    for (const auto& [acao, botao] : {std::pair{"AdicionaLote1", "b_AdicionaLote"}, std::pair{"ExcluiLote1", "b_ExcluiLote"}})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(acao)))
            if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(botao)))
                connect(a, &QAction::triggered, b, [b] {
                    // The action clicks the button instead of calling the handler, so both ways go
                    // through the same guarded connection.
                    if (b->isEnabled())
                        b->click();
                });
    if (framework::TDBGrid* grade = gradeLotes(*this); grade && grade->selectionModel())
        ui::connectGuarded(grade->selectionModel(), &QItemSelectionModel::currentChanged, this,
                           [this](const QModelIndex& atual, const QModelIndex& anterior) {
                               // Only a change of column counts as leaving one: moving from row 2
                               // to row 3 within column 4 does nothing, while moving from column 4
                               // to 5 passes 4 to DBGrid2ColExit. The first selection has no valid
                               // previous index and is ignored.
                               if (anterior.isValid() && atual.column() != anterior.column())
                                   DBGrid2ColExit(anterior.column());
                           });

    // With Tag at 0 beforeInsert aborts each insert. b_AdicionaLoteClick sets it to 1 before
    // appending, so a batch cannot start without going through that button.
    Q_LoteValidade.setProperty("Tag", 0);
    Q_LoteValidade.beforeInsert = [](db::Query& q) {
        if (q.property("Tag").toInt() == 0)
            throw Abort();
    };
    Q_LoteValidade.afterOpen = [](db::Query& q) { formataLoteValidade(q); };
    Q_LoteValidade.afterInsert = [](db::Query& q) { formataLoteValidade(q); };
    // recusaPostLote judges the row using the add or modify mode and the server's date. On a
    // refusal the message is shown, the offending column selected and the post stopped by the
    // Abort.
    Q_LoteValidade.beforePost = [this](db::Query& q) {
        if (const auto recusa = recusaPostLote(q, ClickAdiciona, core::dataServidor())) {
            ui::dialogs().error(recusa->mensagem);
            selecionaColunaLote(*this, recusa->coluna);
            throw Abort();
        }
    };
    Q_LoteValidade.afterPost = [this](db::Query& q) {
        // A row without a product is removed rather than kept; its deletion runs afterDelete,
        // which writes the cache. The Abort then skips the total check.
        if (campos::nulo(q, "CODIGO_PRODUTO")) {
            q.deleteRecord();
            throw Abort();
        }
        // The row is written before the total is reopened, so that the total includes it. The
        // Abort further down therefore stops what would follow the post, not the write itself.
        gravaLotesJa(q);
        if (!MainTable)
            return;
        abreTotalLote(Q_TotalLote_, campos::valor(*MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
        const QString excesso = excessoTotalLote(Q_TotalLote_, campos::numero(*MainTable, "QUANTIDADE_UND"));
        if (!excesso.isEmpty()) {
            ui::dialogs().error(excesso);
            throw Abort();
        }
    };
    Q_LoteValidade.afterDelete = [](db::Query& q) { gravaLotesJa(q); };
    // The handler already in place is kept by value and called first; assigning without it would
    // discard that behaviour.
    const auto afterOpenTotal = Q_TotalLote_.afterOpen;
    Q_TotalLote_.afterOpen = [this, afterOpenTotal](db::Query& q) {
        if (afterOpenTotal)
            afterOpenTotal(q);
        if (auto* total = findChild<QLabel*>(QStringLiteral("lblTotalLote")))
            total->setText(q.fieldByName(QStringLiteral("QUANTIDADE")).displayText());
        // The unit shown is the item's, not the batch's, and is blank when there is no item.
        if (auto* unidade = findChild<QLabel*>(QStringLiteral("lblUnidadeLote")))
            unidade->setText(MainTable ? campos::texto(*MainTable, "CODIGO_UNIDADE_MEDIDA") : QString());
    };
}

double TF_Nota_Entrada_Detalhe_Item_Novo::contaProdutosUnidadeBase()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() = LoteValidadeSql::contaProdutosUnidadeBase();
    // Without an item the material is bound as 0, so the query still has a value for its
    // parameter.
    q.paramByName(QStringLiteral("MATERIAL")).setAsFloat(MainTable ? campos::numero(*MainTable, "CODIGO_MATERIAL") : 0);
    q.open();
    return q.field(0).asFloat();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaLoteClick(QObject* /*Sender*/)
{
    ClickAdiciona = true;
    db::Query* item = MainTable;
    // A batch can be added only while the item itself is being edited.
    if (!item || !item->editing())
        return;
    // The batch goes to the database at once and carries the item's key, so the item is saved
    // first and then put back into edit for the user to continue.
    Grava();
    campos::edita(*item);
    Q_LoteValidade.setProperty("Tag", 1);
    PedidoPesquisaItem pedido;
    pedido.dialogo = PedidoPesquisaItem::Dialogo::Global;
    // The count picks the variant of the search: 1 product in the base unit passes false, 2 or
    // more pass true.
    pedido.sql = LoteValidadeSql::pesquisaProdutos(contaProdutosUnidadeBase() > 1);
    pedido.coluna = 1;
    const double material = campos::numero(*item, "CODIGO_MATERIAL");
    pedido.vincula = [material](db::Query& q) { q.paramByName(QStringLiteral("material")).setAsFloat(material); };
    const QVariant escolhido = pesquisa(pedido);
    if (!escolhido.isNull()) {
        db::Query produto(QStringLiteral("Data_Base"));
        produto.sql() = LoteValidadeSql::produtoEscolhido();
        produto.paramByName(QStringLiteral("CODIGO_PRODUTO")).setValue(escolhido);
        produto.paramByName(QStringLiteral("MATERIAL")).setAsFloat(material);
        produto.open();
        // The chosen code is read again together with the material; if no product matches both, no
        // batch is created.
        if (!produto.isEmpty()) {
            const QVariant chave = campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA");
            reabre(Q_LoteValidade, "SEQUENCIAL_ITEM_ENTRADA", chave);
            Q_LoteValidade.last();
            Q_LoteValidade.append();
            campos::grava(Q_LoteValidade, "SEQUENCIAL_ITEM_ENTRADA", chave);
            // The number is drawn before the post, so a refused row leaves a gap in the sequence.
            campos::grava(Q_LoteValidade, "ID_LOTE_VALIDADE", core::proximoValorSequencia(QStringLiteral("kavro_mat.sq_lote_validade")));
            campos::grava(Q_LoteValidade, "SEQUENCIAL_PRODUTO", campos::valor(produto, "SEQUENCIAL_PRODUTO"));
            campos::grava(Q_LoteValidade, "CODIGO_PRODUTO", campos::valor(produto, "CODIGO_PRODUTO"));
            campos::grava(Q_LoteValidade, "DESCRICAO", campos::valor(produto, "DESCRICAO"));
            campos::grava(Q_LoteValidade, "DESCRICAO_UNIDADE_MEDIDA", campos::valor(produto, "Unidade Medida"));
            // The quantity starts at 0 and not null. The new row adds nothing to the total until
            // the user types the amount, in the column focused at the end.
            campos::grava(Q_LoteValidade, "QUANTIDADE", 0);
            // The post runs beforePost and afterPost, so the row is checked and written here. An
            // Abort from either leaves the method before the reopening below.
            Q_LoteValidade.post();
            reabre(Q_LoteValidade, "SEQUENCIAL_ITEM_ENTRADA", chave);
            Q_LoteValidade.last();
        }
    }
    // This also runs when the search was cancelled, taking the user to the existing batches.
    if (Q_LoteValidade.active() && !Q_LoteValidade.isEmpty())
        focaGradeLotes(*this, kColunaQtdeLote);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ModificaLoteClick(QObject* /*Sender*/)
{
    // The flag keeps its value between clicks, so it must be reset here or beforePost would judge
    // the edit as an addition.
    ClickAdiciona = false;
    if (Q_LoteValidade.active() && !Q_LoteValidade.isEmpty())
        Q_LoteValidade.edit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiLoteClick(QObject* /*Sender*/)
{
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?"), {ui::Button::Yes, ui::Button::No}) != ui::Button::Yes)
        return;
    if (Q_LoteValidade.active() && !Q_LoteValidade.isEmpty())
        Q_LoteValidade.deleteRecord();
    // afterDelete only writes the deletion; the total and its label are refreshed here.
    if (MainTable)
        abreTotalLote(Q_TotalLote_, campos::valor(*MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
}

// Receives the column being left. Two columns end the row and post it; quantity and validity post
// only a row that is already complete.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBGrid2ColExit(int coluna)
{
    db::Query& q = Q_LoteValidade;
    if (!q.active() || q.isEmpty())
        throw Abort();
    // Leaving the factory batch number or the last column, 9, posts a pending row, with the
    // beforePost checks. A row without a product is deleted instead.
    if (coluna == kColunaLoteFabrica || coluna == 9) {
        if (campos::nulo(q, "CODIGO_PRODUTO")) {
            q.deleteRecord();
            throw Abort();
        }
        if (q.editing())
            q.post();
        return;
    }
    // Only an existing row under edit is posted early, and only once date, quantity and factory
    // number are filled. A new quantity on a row still lacking its date stays pending; a quantity
    // of 0 counts as filled, since the test is for null.
    if ((coluna == kColunaQtdeLote || coluna == kColunaValidadeLote) && q.state() == db::DatasetState::Edit
        && !campos::nulo(q, "DATA_VALIDADE") && !campos::nulo(q, "QUANTIDADE") && !campos::texto(q, "NUMERO_LOTE_FABRICA").isEmpty())
        q.post();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::bloqueiaColunasLote(bool bloqueia)
{
    // The method only locks. Passing false leaves the columns as they are and does not undo an
    // earlier lock.
    if (!bloqueia)
        return;
    framework::TDBGrid* grade = gradeLotes(*this);
    auto* modelo = grade ? qobject_cast<db::DatasetModel*>(grade->model()) : nullptr;
    if (!modelo)
        return;
    std::vector<db::DatasetColumn> colunas = modelo->columns();
    // Only the validity column remains editable. The list is changed as a copy and takes effect
    // through setColumns.
    for (size_t c = 0; c < colunas.size(); ++c)
        colunas[c].readOnly = int(c) != kColunaValidadeLote;
    modelo->setColumns(std::move(colunas));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::configuraEdicaoLotes(bool retorno)
{
    // Buttons, columns and update statement must agree on retorno: a return keeps only the modify
    // button and the validity column, and its update statement is built for the same case.
    habilitaBotoesLote(*this, !retorno, true);
    bloqueiaColunasLote(retorno);
    LoteValidadeSql::montaUpdLoteValidade(Upd_LoteValidade, retorno);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::abreAbaLotes()
{
    db::Query* item = MainTable;
    // For an item whose batches are not controlled, the tab opens nothing and generates nothing.
    if (!item
        || !lotesControlados(campos::texto(*item, "UTILIZA_LOTE_VALIDADE"), db::convert::toFloat(valorNota("TRANSFERENCIA")),
                             situacaoNota()))
        return;
    if (framework::TDBGrid* g = gradeLotes(*this))
        g->setEnabled(true);
    const bool retorno = db::convert::toString(valorNota("ORIGEM")) == QLatin1String("R");
    if (!retorno)
        habilitaBotoesLote(*this, true, true);
    const QVariant chave = campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA");
    reabre(Q_LoteValidade, "SEQUENCIAL_ITEM_ENTRADA", chave);
    // Generation runs only when the item has no batches, so coming back to the tab does not create
    // them twice.
    if (!Q_LoteValidade.isEmpty())
        return;
    db::Query bloco(QStringLiteral("Data_Base"));
    bloco.sql() = LoteValidadeSql::geraLoteValidade();
    bloco.paramByName(QStringLiteral("sequencial_item")).setValue(chave);
    bloco.paramByName(QStringLiteral("codigo_material")).setAsFloat(campos::numero(*item, "CODIGO_MATERIAL"));
    bloco.execSql();
    // The rows were made by the database block, not through this query, so it has to be reopened
    // to show them; the insert handlers did not run for them.
    reabre(Q_LoteValidade, "SEQUENCIAL_ITEM_ENTRADA", chave);
    abreTotalLote(Q_TotalLote_, chave);
    if (!Q_LoteValidade.isEmpty())
        focaGradeLotes(*this, 0);
}

// True lets the close go on. An item without controlled batches passes straight away.
bool TF_Nota_Entrada_Detalhe_Item_Novo::verificaLotesFechamento()
{
    db::Query* item = MainTable;
    if (!item
        || !lotesControlados(campos::texto(*item, "UTILIZA_LOTE_VALIDADE"), db::convert::toFloat(valorNota("TRANSFERENCIA")),
                             situacaoNota()))
        return true;
    const QVariant chave = campos::valor(*item, "SEQUENCIAL_ITEM_ENTRADA");
    // The total is read again from the database, because the last one opened may be older than the
    // batches.
    abreTotalLote(Q_TotalLote_, chave);
    if (!totalLoteConfere(Q_TotalLote_, campos::numero(*item, "QUANTIDADE_UND"))) {
        ui::dialogs().error(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
        // On a mismatch the item is put back into edit so the user can correct it, and false holds
        // the close.
        campos::edita(*item);
        return false;
    }
    // A row still being edited is posted through the usual handlers, so it can be refused here;
    // the Abort then leaves before the empty batches are deleted.
    if (Q_LoteValidade.editing())
        Q_LoteValidade.post();
    db::Query vazios(QStringLiteral("Data_Base"));
    vazios.sql() = LoteValidadeSql::excluiLotesVazios();
    vazios.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(chave);
    // The deletion goes straight to the database for this item only. It bypasses Q_LoteValidade,
    // so afterDelete does not run and the open query does not reflect it until reopened.
    vazios.execSql();
    return true;
}

} // namespace kavro::inbound
