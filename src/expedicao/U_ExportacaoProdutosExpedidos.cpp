/*
 * Moves shipped boxes between an origin and a destination order, with a grid for each side and the
 * move buttons between them. Leaving an order field looks the order up and records its database;
 * leaving an item field checks the product code and opens that side's grid, so the order must come
 * first. A move turns grid rows into a list of boxes, hands it to TransferenciaEtiquetas and reads
 * the grids again. A failed check shows its message and throws Abort, which ends the whole chain
 * of calls. Closing the window works out whether the origin order has been emptied.
 */
#include "expedicao/U_ExportacaoProdutosExpedidos.h"

#include "framework/widgets/NumEdit.h"
#include "framework/search/PesquisaCampo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::edoc {
namespace {
// Shows the message, puts the focus on the field to correct (null when there is none) and throws
// Abort. It does not return, so callers need no return or else after it and may use the checked
// value on the next line.
[[noreturn]] void recusaTransferencia(QWidget* foco, const QString& texto)
{
    ui::dialogs().error(texto);
    if (foco)
        foco->setFocus();
    throw Abort();
}

// Builds the grid of one side over a query owned by the form. The model is a child of the grid and
// goes with it; the query must outlive both.
QTableView* gradeCaixas(QWidget* pai, const QString& nome, db::Query* dados)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(nome);
    auto* modelo = new db::DatasetModel(dados, grade);
    // These columns are only a part of what the query holds. caixaDaGrade reads the query and not
    // the grid, so hiding or reordering columns here does not change what a transfer receives.
    modelo->setColumns({{QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número Caixa")},
                        {QStringLiteral("PRODUTO"), QStringLiteral("Produto")},
                        {QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção")},
                        {QStringLiteral("PESO"), QStringLiteral("Peso")},
                        {QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde")},
                        {QStringLiteral("CODIGO_SIF"), QStringLiteral("SIF")},
                        {QStringLiteral("ID_ITEM_PEDIDO_LOTE"), QStringLiteral("Seq Item Lote")}});
    modelo->setReadOnly(true);
    grade->setModel(modelo);
    modelo->connectHeader(grade->horizontalHeader());
    // Whole-row selection is needed by caixasSelecionadas: selectedRows() reports a row only when
    // all its columns are selected. The extended mode below lets Ctrl and Shift pick several
    // boxes.
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grade;
}

// Field for an order key or a product code. Both travel as double and are compared with ==, which
// is exact for whole numbers up to 2^53, hence no decimals.
framework::TNumEdit* campoNumerico(QWidget* pai, const QString& nome)
{
    auto* e = new framework::TNumEdit(pai);
    e->setObjectName(nome);
    e->setDecimals(0);
    return e;
}

QToolButton* botaoPesquisa(QWidget* pai, const QString& nome)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    return b;
}
} // namespace

// Builds both sides with the same lambda and connects the handlers. No order is looked up here;
// that waits for the entry operations, the show or the user.
TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(QWidget* parent)
    : TF_Single_Form(parent), Q_Origem(QStringLiteral("Data_Base")), Q_Destino(QStringLiteral("Data_Base"))
{
    setObjectName(QStringLiteral("F_ExportacaoProdutosExpedidos"));
    setWindowTitle(QStringLiteral("Exportação de Produtos Expedidos"));
    setWindowState(Qt::WindowMaximized);
    // Each GradeCaixas keeps a reference to its query. The queries are declared before these
    // pointers in the class, so they are destroyed after them.
    gradeOrigem_ = std::make_unique<GradeCaixas>(Q_Origem);
    gradeDestino_ = std::make_unique<GradeCaixas>(Q_Destino);

    auto* principal = new QHBoxLayout(clientArea());
    // Builds one side and stores the new widgets in the form's members through the reference
    // parameters. The suffix completes the object names, which then match the members: "nedtPed"
    // with "Origem" gives "nedtPedOrigem". The side is added to the row at once, so the order of
    // the calls is the order on screen: origin, buttons, destination.
    auto montaLado = [this, principal](const QString& titulo, framework::TNumEdit*& pedido, QToolButton*& pesqPedido,
                                       QLabel*& cliente, framework::TNumEdit*& item, QToolButton*& pesqItem,
                                       QLabel*& rotuloItem, QTableView*& grade, db::Query* dados, const QString& sufixo) {
        auto* grupo = new QGroupBox(titulo, clientArea());
        grupo->setObjectName("grp" + sufixo);
        auto* l = new QGridLayout(grupo);
        l->addWidget(new QLabel(QStringLiteral("Pedido"), grupo), 0, 0);
        pedido = campoNumerico(grupo, "nedtPed" + sufixo);
        l->addWidget(pedido, 0, 1);
        pesqPedido = botaoPesquisa(grupo, "btnPesqPed" + sufixo);
        l->addWidget(pesqPedido, 0, 2);
        cliente = new QLabel(QStringLiteral("-"), grupo);
        cliente->setObjectName("lblCliente" + sufixo);
        l->addWidget(cliente, 0, 3);
        l->addWidget(new QLabel(QStringLiteral("Item"), grupo), 1, 0);
        item = campoNumerico(grupo, "Edt_Item" + sufixo);
        l->addWidget(item, 1, 1);
        pesqItem = botaoPesquisa(grupo, "btnPesqItem" + sufixo);
        l->addWidget(pesqItem, 1, 2);
        rotuloItem = new QLabel(QStringLiteral("<Todos>"), grupo);
        rotuloItem->setObjectName("lblItem" + sufixo);
        l->addWidget(rotuloItem, 1, 3);
        grade = gradeCaixas(grupo, "grd" + sufixo, dados);
        l->addWidget(grade, 2, 0, 1, 4);
        l->setColumnStretch(3, 1);
        principal->addWidget(grupo, 1);
        return grupo;
    };
    grpOrigem = montaLado(QStringLiteral(" Origem "), nedtPedOrigem, btnPesqPedOrigem, lblClienteOrigem, Edt_ItemOrigem,
                          btnPesqItemOrigem, lblItemOrigem, grdOrigem, &Q_Origem, QStringLiteral("Origem"));
    pnlBotoes = new QWidget(clientArea());
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    auto* botoes = new QVBoxLayout(pnlBotoes);
    auto botao = [this, botoes](const QString& nome, const QString& texto, const QString& dica) {
        auto* b = new QToolButton(pnlBotoes);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        botoes->addWidget(b);
        return b;
    };
    botoes->addStretch();
    btnInsereSelecionado = botao(QStringLiteral("btnInsereSelecionado"), QStringLiteral(">"), QStringLiteral("Insere o registro selecionado"));
    btnInsereTodos = botao(QStringLiteral("btnInsereTodos"), QStringLiteral(">>"), QStringLiteral("Insere todos registros"));
    btnRetornaSelecionado = botao(QStringLiteral("btnRetornaSelecionado"), QStringLiteral("<"), QStringLiteral("Retorna o registro selecionado"));
    btnRetornaTodos = botao(QStringLiteral("btnRetornaTodos"), QStringLiteral("<<"), QStringLiteral("Retorna todos registros"));
    botoes->addStretch();
    principal->addWidget(pnlBotoes);
    grpDestino = montaLado(QStringLiteral(" Destino "), nedtPedDestino, btnPesqPedDestino, lblClienteDestino, Edt_ItemDestino,
                           btnPesqItemDestino, lblItemDestino, grdDestino, &Q_Destino, QStringLiteral("Destino"));

    ui::connectGuarded(nedtPedOrigem, &QLineEdit::editingFinished, this, [this] { nedtPedOrigemExit(); });
    ui::connectGuarded(nedtPedDestino, &QLineEdit::editingFinished, this, [this] { nedtPedDestinoExit(); });
    ui::connectGuarded(Edt_ItemOrigem, &QLineEdit::editingFinished, this, [this] { Edt_ItemOrigemExit(); });
    ui::connectGuarded(Edt_ItemDestino, &QLineEdit::editingFinished, this, [this] { Edt_ItemDestinoExit(); });
    ui::connectGuarded(btnInsereSelecionado, &QToolButton::clicked, this, [this] { btnInsereSelecionadoClick(); });
    ui::connectGuarded(btnInsereTodos, &QToolButton::clicked, this, [this] { btnInsereTodosClick(); });
    ui::connectGuarded(btnRetornaSelecionado, &QToolButton::clicked, this, [this] { btnRetornaSelecionadoClick(); });
    ui::connectGuarded(btnRetornaTodos, &QToolButton::clicked, this, [this] { btnRetornaTodosClick(); });
    ui::connectGuarded(btnPesqPedOrigem, &QToolButton::clicked, this, [this] { btnPesqPedOrigemClick(); });
    ui::connectGuarded(btnPesqPedDestino, &QToolButton::clicked, this, [this] { btnPesqPedDestinoClick(); });
    ui::connectGuarded(btnPesqItemOrigem, &QToolButton::clicked, this, [this] { btnPesqItemOrigemClick(); });
    ui::connectGuarded(btnPesqItemDestino, &QToolButton::clicked, this, [this] { btnPesqItemDestinoClick(); });
    // F3 in an order or item field presses its search button
    new framework::TeclaPesquisa(nedtPedOrigem, btnPesqPedOrigem);
    new framework::TeclaPesquisa(nedtPedDestino, btnPesqPedDestino);
    new framework::TeclaPesquisa(Edt_ItemOrigem, btnPesqItemOrigem);
    new framework::TeclaPesquisa(Edt_ItemDestino, btnPesqItemDestino);
    // The selection model exists only once the grid has its model, so this connection has to
    // follow montaLado. Giving a grid another model later would replace its selection model and
    // lose the connection.
    for (QTableView* g : {grdOrigem, grdDestino})
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { HabilitarBotoesTransferencia(); });

    conexoes_ = conexoesTransferencia();
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos() = default;

// Entry for a transfer: fills both orders with item 0 (every product), decides between the
// automatic and the item-by-item mode, and shows the form. In an undo it only prepares these
// values, because the caller runs the remaining steps itself. A zero key on either side makes it
// do nothing.
void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return;
    vSimilarComposicao = false;
    nedtPedOrigem->setValue(AOrigem);
    nedtPedDestino->setValue(ADestino);
    Edt_ItemOrigem->setValue(0);
    Edt_ItemDestino->setValue(0);
    // Must be known before the form is shown, since FormShow reads it to decide whether to move
    // the whole order at once.
    vSimilarComposicao = restricaoPedido(conexoes_.local, AOrigem) != RestricaoPedido::Nenhuma;
    if (!vDesfazerTransferenciaPedido)
        ShowModal();
}

// Takes the boxes of the destination order back to the origin without opening the window. False
// means that boxes remain which must be moved by hand; a zero key or nothing to return gives True.
// A refused lookup is not reported as False: it leaves as Abort.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return true;
    // Set before the call below so that it does not show the form. It stays set for the life of
    // the instance, and also makes FormShow stop after the order lookups and TransferirEtiquetas
    // accept an empty source in silence.
    vDesfazerTransferenciaPedido = true;
    vSimilarComposicao = false;
    SetarPedidoOrigemDestino(AOrigem, ADestino);
    nedtPedOrigem->setEnabled(true);
    nedtPedDestino->setEnabled(true);
    nedtPedOrigem->setValue(AOrigem);
    nedtPedDestino->setValue(ADestino);
    Edt_ItemOrigem->setValue(0);
    Edt_ItemDestino->setValue(0);
    // Called directly, as the window is not shown: it looks both orders up, which fills the links
    // that the transfer needs.
    FormShow(this);
    // An origin with composed or similar products cannot be returned as a whole, because buscaItem
    // refuses code 0 for it. The undo then only checks that the destination has no local boxes
    // left.
    if (vSimilarComposicao) {
        if (pedidoTemCaixasLocais(conexoes_.local, ADestino)) {
            ui::dialogs().error(QStringLiteral(
                "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o "
                "Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" de todos os Pedidos de Destino"));
            return false;
        }
        return true;
    }
    // Both grids are opened with code 0, which also sets both item keys to 0, so the return below
    // covers each product of the destination order.
    Edt_ItemOrigemExit();
    Edt_ItemDestinoExit();
    btnRetornaTodos->setEnabled(true);
    btnRetornaTodosClick();
    return true;
}

// Looks up and locks the orders already filled in. Without composed or similar products it then
// moves the whole origin order and leaves the controls disabled; otherwise it leaves them free for
// moves by hand. An undo needs just the lookups and returns before either.
void TF_ExportacaoProdutosExpedidos::FormShow(QObject* Sender)
{
    if (!vDesfazerTransferenciaPedido)
        TF_Single_Form::FormShow(Sender);
    for (QToolButton* b : {btnInsereSelecionado, btnInsereTodos, btnRetornaSelecionado, btnRetornaTodos})
        b->setEnabled(false);
    if (nedtPedOrigem->Value() != 0) {
        nedtPedOrigemExit();
        nedtPedOrigem->setEnabled(false);
    }
    if (nedtPedDestino->Value() != 0) {
        nedtPedDestinoExit();
        nedtPedDestino->setEnabled(false);
    }
    if (vDesfazerTransferenciaPedido)
        return;
    if (!vSimilarComposicao) {
        Edt_ItemOrigem->setEnabled(true);
        Edt_ItemOrigemExit();
        btnInsereTodos->setEnabled(true);
        // The destination grid is not open yet at this point. The transfer needs only the
        // destination's order and link, found above, and item key 0; opening that grid afterwards
        // shows the boxes already moved.
        if (Q_Origem.active() && !Q_Origem.isEmpty()) {
            nTodos = 1;
            TransferirEtiquetas(true, 1);
        }
        Edt_ItemDestino->setEnabled(true);
        Edt_ItemDestinoExit();
    }
    // One flag sets the state of the whole screen: False after an automatic move, when nothing is
    // left to choose, True when the user works item by item. This also unlocks the order fields
    // locked above, while their search buttons stay off in both modes.
    const bool livre = vSimilarComposicao;
    for (QWidget* w : std::initializer_list<QWidget*>{nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem, Edt_ItemDestino, grpOrigem,
                                                      grpDestino, pnlBotoes, btnRetornaTodos, btnRetornaSelecionado,
                                                      btnInsereTodos, btnPesqItemOrigem, btnPesqItemDestino})
        w->setEnabled(livre);
    btnPesqPedOrigem->setEnabled(false);
    btnPesqPedDestino->setEnabled(false);
}

// Looks up the order typed on one side, shows its customer and records where it lives. An
// unchanged number is not looked up again: with 501 already found, leaving the field with 501
// skips the query and keeps the open grid.
void TF_ExportacaoProdutosExpedidos::buscaPedido(bool destino)
{
    framework::TNumEdit* campo = destino ? nedtPedDestino : nedtPedOrigem;
    QLabel* rotulo = destino ? lblClienteDestino : lblClienteOrigem;
    double& antigo = destino ? pedidoDestinoAntigo : pedidoOrigemAntigo;
    QString& link = destino ? link_PedidoDestino : link_PedidoOrigem;
    const double pedido = campo->Value();
    if (pedido == 0) {
        rotulo->setText(QStringLiteral("-"));
    } else if (pedido != antigo) {
        (destino ? Q_Destino : Q_Origem).close();
        // The old grid is closed and the link emptied before the lookup, so a refused number does
        // not leave the previous order's boxes on screen.
        link.clear();
        const auto achado = buscaPedidoTransferencia(conexoes_, pedido, destino);
        if (!achado) {
            rotulo->clear();
            recusaTransferencia(campo, destino ? QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!")
                                               : QStringLiteral("Pedido Inexistente ou já Faturado!"));
        }
        rotulo->setText(achado->razaoSocial);
        link = achado->link;
        // Remembered only after a successful lookup, so leaving the field again with a refused
        // number repeats the lookup and the message.
        antigo = pedido;
    }
    // Stands outside the branches above because the origin may have changed since the destination
    // was found; an unchanged destination is compared as well.
    if (destino && nedtPedOrigem->Value() == nedtPedDestino->Value())
        recusaTransferencia(campo, QStringLiteral("Pedido de Origem e Destino iguais, verifique!"));
}

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit() { buscaPedido(false); }

void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit() { buscaPedido(true); }

// Checks the product code of one side and opens its grid; code 0 stands for every product. The
// refusals come before the item key and the grid are touched, so a refused code leaves the
// previous ones in place. Without an order it does nothing.
void TF_ExportacaoProdutosExpedidos::buscaItem(bool destino)
{
    framework::TNumEdit* pedidoCampo = destino ? nedtPedDestino : nedtPedOrigem;
    framework::TNumEdit* campo = destino ? Edt_ItemDestino : Edt_ItemOrigem;
    QLabel* rotulo = destino ? lblItemDestino : lblItemOrigem;
    double& chaveItem = destino ? nSeqItemPedidoDestino : nSeqItemPedidoOrigem;
    GradeCaixas& grade = destino ? *gradeDestino_ : *gradeOrigem_;
    const double pedido = pedidoCampo->Value();
    if (pedido == 0)
        return;
    const double codigo = campo->Value();
    const auto achado = buscaItemPedidoTransferencia(conexoes_, pedido, codigo, destino);
    if (!achado) {
        rotulo->clear();
        recusaTransferencia(campo, QStringLiteral("Item Pedido inexistente!"));
    }
    if (codigo != 0) {
        rotulo->setText(achado->descricao);
        chaveItem = achado->sequencialItemPedido;
    } else {
        // Only the origin is restricted, and only for code 0. The check runs on the database where
        // the order was found; a single product code passes without it.
        if (!destino) {
            const QString recusa = mensagemRestricaoPedido(restricaoPedido(conexoes_.de(achado->link), pedido));
            if (!recusa.isEmpty()) {
                rotulo->clear();
                recusaTransferencia(campo, recusa);
            }
        }
        rotulo->setText(QStringLiteral("<Todos>"));
        // Key 0 tells the transfer that no particular item was chosen on this side.
        chaveItem = 0;
    }
    // The grid must know its database before it can be opened, and the lookup may have found the
    // order in another one than before.
    grade.prepara(conexoes_, achado->link);
    grade.abre(pedido, codigo);
    (destino ? codigoItemDestinoAberto_ : codigoItemOrigemAberto_) = codigo;
    HabilitarBotoesTransferencia();
    // Leads the user on to the destination once the origin is open. During an undo the window is
    // hidden and the focus stays where it is.
    if (!destino && isVisible())
        nedtPedDestino->setFocus();
}

void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit() { buscaItem(false); }

void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit() { buscaItem(true); }

// A direction is enabled when its source grid has boxes and the other grid is open, even if empty.
// With three boxes in the origin and an open, empty destination, ">" and ">>" are enabled and "<"
// and "<<" are not.
void TF_ExportacaoProdutosExpedidos::HabilitarBotoesTransferencia()
{
    const bool origemAberta = Q_Origem.active();
    const bool destinoAberta = Q_Destino.active();
    const bool paraDestino = origemAberta && !Q_Origem.isEmpty() && destinoAberta;
    const bool paraOrigem = destinoAberta && !Q_Destino.isEmpty() && origemAberta;
    btnInsereSelecionado->setEnabled(paraDestino);
    btnInsereTodos->setEnabled(paraDestino);
    btnRetornaSelecionado->setEnabled(paraOrigem);
    btnRetornaTodos->setEnabled(paraOrigem);
}

namespace {
// Asked only for moves of selected rows; the buttons that move everything start at once. Any
// answer other than Yes cancels.
bool confirmaTransferenciaSelecionadas()
{
    return ui::dialogs().confirm(
               QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?"),
               {ui::Button::Yes, ui::Button::No}, QStringLiteral(".:: Confirmação ::."))
        == ui::Button::Yes;
}
} // namespace

void TF_ExportacaoProdutosExpedidos::btnInsereSelecionadoClick()
{
    nTodos = 0;
    if (confirmaTransferenciaSelecionadas())
        TransferirEtiquetas(true, 0);
}

void TF_ExportacaoProdutosExpedidos::btnInsereTodosClick()
{
    nTodos = 1;
    TransferirEtiquetas(true, 1);
}

void TF_ExportacaoProdutosExpedidos::btnRetornaSelecionadoClick()
{
    nTodos = 0;
    if (confirmaTransferenciaSelecionadas())
        TransferirEtiquetas(false, 0);
}

void TF_ExportacaoProdutosExpedidos::btnRetornaTodosClick()
{
    nTodos = 2;
    TransferirEtiquetas(false, 2);
}

// Copies the chosen rows out of the query, or all of them when todas is set. The list holds
// values, so it stays valid when the grids are closed and read again. The query is left on the
// last row visited.
std::vector<CaixaTransferencia> TF_ExportacaoProdutosExpedidos::caixasSelecionadas(QTableView* grade, db::Query& dados, bool todas)
{
    std::vector<int> linhas;
    if (todas) {
        for (int i = 0; i < dados.recordCount(); ++i)
            linhas.push_back(i);
    } else {
        // A row number of the grid is used directly as a record position: rows 2 and 5 become
        // moveTo(2) and moveTo(5).
        for (const QModelIndex& i : grade->selectionModel()->selectedRows())
            linhas.push_back(i.row());
    }
    std::vector<CaixaTransferencia> caixas;
    caixas.reserve(linhas.size());
    for (int linha : linhas) {
        dados.moveTo(linha);
        caixas.push_back(caixaDaGrade(dados));
    }
    return caixas;
}

void TF_ExportacaoProdutosExpedidos::TransferirEtiquetas(bool deOrigem, int todos)
{
    db::Query& fonte = deOrigem ? Q_Origem : Q_Destino;
    QTableView* gradeFonte = deOrigem ? grdOrigem : grdDestino;
    if (!fonte.active() || fonte.isEmpty()) {
        // An undo with nothing to return has already reached its goal, so it ends quietly instead
        // of raising Abort in its caller.
        if (vDesfazerTransferenciaPedido)
            return;
        recusaTransferencia(nullptr, QStringLiteral("Nenhum Registro encontrado para transferir !"));
    }
    // Boxes of one chosen origin product need a named destination item. The check reads the two
    // fields, not the direction, so it applies to returns too.
    if (Edt_ItemOrigem->Value() != 0 && Edt_ItemDestino->Value() == 0)
        recusaTransferencia(nullptr, QStringLiteral("Selecione o item de destino!"));
    std::vector<CaixaTransferencia> caixas = caixasSelecionadas(gradeFonte, fonte, todos != 0);
    if (caixas.empty())
        recusaTransferencia(nullptr, QStringLiteral("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"));
    // Both sides are first described as they stand on screen, then given their roles. With origin
    // 501 and destination 733, a return makes 733 the source and 501 the target.
    LadoTransferencia origem{nedtPedOrigem->Value(), link_PedidoOrigem, nSeqItemPedidoOrigem};
    LadoTransferencia destino{nedtPedDestino->Value(), link_PedidoDestino, nSeqItemPedidoDestino};
    const LadoTransferencia& ladoFonte = deOrigem ? origem : destino;
    const LadoTransferencia& ladoAlvo = deOrigem ? destino : origem;
    if (ladoFonte.pedido == 0)
        recusaTransferencia(nullptr, QStringLiteral("É necessário selecionar o pedido onde se encontram as etiquetas !"));
    if (ladoAlvo.pedido == 0)
        recusaTransferencia(nullptr, QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !"));

    // the grids are read again in every case, after an error too
    db::ScopeExit reabre{[this] { reabreGrades(); }};
    // Declared after the scope guard, so it is destroyed before the grids are read again. The
    // guard runs on leaving the method, which puts the new reading after the message below has
    // been closed.
    TransferenciaEtiquetas transferencia(conexoes_);
    transferencia.aoPassarEtapa = aoPassarEtapaTransferencia;
    const ResultadoTransferencia r = transferencia.transfere(caixas, ladoFonte, ladoAlvo);
    if (!r.mensagemProdutosFaltantes.isEmpty())
        ui::dialogs().information(r.mensagemProdutosFaltantes);
}

// Reads both grids again with the product codes they were opened with, not the ones now in the
// fields, which may have been edited without leaving them. A side not yet prepared is skipped, as
// the destination is during the automatic move in FormShow.
void TF_ExportacaoProdutosExpedidos::reabreGrades()
{
    gradeOrigem_->preparada() ? gradeOrigem_->abre(nedtPedOrigem->Value(), codigoItemOrigemAberto_) : void();
    gradeDestino_->preparada() ? gradeDestino_->abre(nedtPedDestino->Value(), codigoItemDestinoAberto_) : void();
    // After the new reading a row number may belong to another box, so an old selection must not
    // survive.
    grdOrigem->clearSelection();
    grdDestino->clearSelection();
    HabilitarBotoesTransferencia();
}

// Works out vFinalizadaTransferencia by opening the origin grid again and looking for boxes that
// stayed. The result is computed once per instance, and the mark is set before the work so that a
// second close does not repeat it.
void TF_ExportacaoProdutosExpedidos::concluiTransferencia()
{
    if (concluida_)
        return;
    concluida_ = true;
    vFinalizadaTransferencia = false;
    const double origem = nedtPedOrigem->Value();
    if (origem <= 0)
        return;
    // Without composed or similar products one reading with code 0 covers the order. The other
    // case has to go product by product, because buscaItem refuses code 0 there.
    if (!vSimilarComposicao) {
        Edt_ItemOrigem->setValue(0);
        Edt_ItemOrigemExit();
        vFinalizadaTransferencia = Q_Origem.isEmpty();
        return;
    }
    db::Query produtos(conexoes_.local);
    // DISTINCT keeps a product that appears in several items from being checked more than once.
    produtos.sql() << QStringLiteral("SELECT DISTINCT PR.CODIGO_PRODUTO, PR.DESCRICAO"
                                     "  FROM KAVRO_VEN.ITEM_PEDIDO I"
                                     "  JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                                     " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
                                     " ORDER BY PR.CODIGO_PRODUTO");
    produtos.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(origem);
    produtos.open();
    vFinalizadaTransferencia = !produtos.isEmpty();
    // Stops at the first product that still has boxes. With products 10, 20 and 30 and one box
    // left under 20, the result is False and 30 is not read. An order without products gives False
    // as well.
    for (produtos.first(); !produtos.eof() && vFinalizadaTransferencia; produtos.next()) {
        Edt_ItemOrigem->setValue(produtos.fieldByName(QStringLiteral("CODIGO_PRODUTO")).asFloat());
        Edt_ItemOrigemExit();
        vFinalizadaTransferencia = Q_Origem.isEmpty();
    }
}

// The window closes whatever the final check does. Abort is swallowed because its message has
// already been shown, an Error is shown here, and neither may escape into Qt's event handling.
void TF_ExportacaoProdutosExpedidos::closeEvent(QCloseEvent* event)
{
    try {
        concluiTransferencia();
    } catch (const Abort&) {
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
    }
    TF_Single_Form::closeEvent(event);
}

// Puts the chosen order in the field and then calls the exit handler itself, since setting a value
// from code does not emit editingFinished. A null result means nothing was chosen and leaves the
// field alone.
void TF_ExportacaoProdutosExpedidos::btnPesqPedOrigemClick()
{
    if (isVisible())
        nedtPedOrigem->setFocus();
    const QVariant v = framework::abrePesquisa(framework::PesquisaCampo{
        framework::PesquisaCampo::Dialogo::Global2,
        QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.NUMERO_PEDIDO \"Nr. Pedido\", P.DATA_EMISSAO \"Data Emissão\","
                       "       C.RAZAO_SOCIAL \"Cliente\""
                       "  FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"),
        1, false, 0, nullptr, 1, 4, true, {}});
    if (v.isNull())
        return;
    nedtPedOrigem->setValue(v.toDouble());
    nedtPedOrigemExit();
}

// Same steps as the origin's search, but invoiced orders are left out of the list; so are orders
// whose SITUACAO is null, as a comparison with null is not true in SQL. The exit handler still
// checks the choice.
void TF_ExportacaoProdutosExpedidos::btnPesqPedDestinoClick()
{
    if (isVisible())
        nedtPedDestino->setFocus();
    const QVariant v = framework::abrePesquisa(framework::PesquisaCampo{
        framework::PesquisaCampo::Dialogo::Global2,
        QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.DATA_EMISSAO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\""
                       "  FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
                       " WHERE P.SITUACAO <> 'F'"),
        1, false, 0, nullptr, 1, 4, true, {}});
    if (v.isNull())
        return;
    nedtPedDestino->setValue(v.toDouble());
    nedtPedDestinoExit();
}

namespace {
// The products of the order's items; the order is bound as a number, never the field's text.
QVariant pesquisaItemPedido(double pedido)
{
    // The function given last fills the SQL placeholder. It captures the order by value, so it
    // does not depend on this call's parameter still existing when it runs.
    return framework::abrePesquisa(framework::PesquisaCampo{
        framework::PesquisaCampo::Dialogo::Global2,
        QStringLiteral("SELECT P.CODIGO_PRODUTO \"Produto\", P.DESCRICAO \"Descrição\""
                       "  FROM KAVRO_VEN.ITEM_PEDIDO I JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                       " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
        1, false, 0, nullptr, 1, 4, true,
        [pedido](db::Query& q) { q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(pedido); }});
}
} // namespace

// Offers the products of the origin order now in the field. The chosen code goes through the same
// checks as a typed one and opens the grid.
void TF_ExportacaoProdutosExpedidos::btnPesqItemOrigemClick()
{
    if (isVisible())
        Edt_ItemOrigem->setFocus();
    const QVariant v = pesquisaItemPedido(nedtPedOrigem->Value());
    if (v.isNull())
        return;
    Edt_ItemOrigem->setValue(v.toDouble());
    Edt_ItemOrigemExit();
}

void TF_ExportacaoProdutosExpedidos::btnPesqItemDestinoClick()
{
    if (isVisible())
        Edt_ItemDestino->setFocus();
    // The order comes from the field, so with no order typed the search is bound to 0.
    const QVariant v = pesquisaItemPedido(nedtPedDestino->Value());
    if (v.isNull())
        return;
    Edt_ItemDestino->setValue(v.toDouble());
    Edt_ItemDestinoExit();
}

} // namespace kavro::edoc
