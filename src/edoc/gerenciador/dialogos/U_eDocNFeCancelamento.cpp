/*
 * Runs the cancellation dialog over the caller's query of selected notes: it asks for a
 * justification and, for billing notes, a motive with its physical reception or destination order.
 * FormShow clears old choices, counts the notes with reader items and picks the panels; these
 * decide between one pair of edits and a grid with values per row. Shipments moved to a
 * destination order are undone when the choice changes or the dialog closes unconfirmed.
 * B_SairClick validates, fills the result fields and calls the callback, and vConfirma then stops
 * the closing from undoing the transfers.
 */
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"

#include "ui_U_eDocNFeCancelamento.h"

#include "expedicao/U_ExportacaoProdutosExpedidos.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::edoc {
namespace {

// The event filter passes this value and the KeyDown handlers compare against it, so both sides
// must use the same constant and not Qt's own key code.
constexpr int kTeclaF3Cancelamento = 114;

const QString kTransferenciaPendenteCancelamento = QStringLiteral(
    "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o Pedido de "
    "Destino! Por favor, clique novamente em \"Transferência Expedição\"");

// Empty text, text that is not a whole number and values beyond the int range all give 0, which
// the callers read as "nothing informed". " 4711 " gives 4711, while "3000000000" gives 0.
int numeroEdicaoCancelamento(const QLineEdit* e)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Does not return: the Abort leaves the calling validation and whatever called it, so code after a
// call runs only when the check passed.
[[noreturn]] void avisoCancelamento(const QString& texto)
{
    ui::dialogs().warning(texto);
    throw Abort();
}

// F3 on an edit clicks its search button.
class TeclaF3Cancelamento : public QObject {
public:
    TeclaF3Cancelamento(QObject* pai, std::function<void(int)> tecla) : QObject(pai), tecla_(std::move(tecla)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3) {
            tecla_(kTeclaF3Cancelamento);
            // Returning true consumes the key, so the edit itself does not receive F3.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void(int)> tecla_;
};

} // namespace

// Both queries belong to the caller and are only pointed to. They must outlive the dialog, because
// closing and destroying it still read the selection.
TF_eDocNFeCancelamento::TF_eDocNFeCancelamento(QWidget* AOwner, db::Query* Q_NFeSelecionada, db::Query* Q_ParametrosVendas,
                                               bool pTabRomaneioVisible, Retorno pProcedure)
    : framework::TF_Single_Form5(AOwner), ui_(std::make_unique<Ui::TF_eDocNFeCancelamento>()), vQ_NFeSelecionada(Q_NFeSelecionada), vQ_ParametrosVendas(Q_ParametrosVendas),
      vTabRomaneioVisible(pTabRomaneioVisible), retorno_(std::move(pProcedure))
{
    setObjectName(QStringLiteral("F_eDocNFeCancelamento"));
    setWindowTitle(QStringLiteral("Cancelamento"));
    resize(543, 450);
    setCentredOnScreen(true);

    // the confirmation carries the confirmation's icon, the exit the close icon
    B_Sair->setText(QStringLiteral("&OK"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    B_Sair->setToolTip(QStringLiteral("Confirma os dados"));
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("&Sair"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    SpeedButton3->setToolTip(QStringLiteral("Fecha a tela"));
    addToolBarWidget(SpeedButton3);
    ui::connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });

    ui_->setupUi(clientArea());
    pnlJustificativa = ui_->pnlJustificativa;
    MemoJustificativaCancelamento = ui_->MemoJustificativaCancelamento;
    pnlMotivoCancelamento = ui_->pnlMotivoCancelamento;
    rdbDesistenciaVenda = ui_->rdbDesistenciaVenda;
    rdbNovoFaturamento = ui_->rdbNovoFaturamento;
    pnlRecepcaoFisica = ui_->pnlRecepcaoFisica;
    edtRecepcaoFisica = ui_->edtRecepcaoFisica;
    spBtnPesquisaRecepFisica = ui_->spBtnPesquisaRecepFisica;
    pnlPedidoDestino = ui_->pnlPedidoDestino;
    edtPedidoDestino = ui_->edtPedidoDestino;
    spBtnPesquisaPedidoDestino = ui_->spBtnPesquisaPedidoDestino;
    btnTranferenciaExpedicao = ui_->btnTranferenciaExpedicao;
    pnlRealizouTransferencia = ui_->pnlRealizouTransferencia;
    ckbRealizaTransferencia = ui_->ckbRealizaTransferencia;
    pnlDocumentosItensLeitor = ui_->pnlDocumentosItensLeitor;
    grpDocumentosItensLeitor = ui_->grpDocumentosItensLeitor;
    cxGrid2Level1NotasFat = ui_->cxGrid2Level1NotasFat;

    ui::connectGuarded(rdbDesistenciaVenda, &QRadioButton::clicked, this, [this] { rdbDesistenciaVendaClick(); });
    ui::connectGuarded(rdbNovoFaturamento, &QRadioButton::clicked, this, [this] { rdbNovoFaturamentoClick(); });
    ui::connectGuarded(edtRecepcaoFisica, &QLineEdit::editingFinished, this, [this] { edtRecepcaoFisicaExit(); });
    ui::connectGuarded(spBtnPesquisaRecepFisica, &QToolButton::clicked, this, [this] { spBtnPesquisaRecepFisicaClick(); });
    edtRecepcaoFisica->installEventFilter(new TeclaF3Cancelamento(this, [this](int k) { edtRecepcaoFisicaKeyDown(k); }));
    ui::connectGuarded(edtPedidoDestino, &QLineEdit::editingFinished, this, [this] { edtPedidoDestinoExit(); });
    ui::connectGuarded(spBtnPesquisaPedidoDestino, &QToolButton::clicked, this, [this] { spBtnPesquisaPedidoDestinoClick(); });
    ui::connectGuarded(btnTranferenciaExpedicao, &QPushButton::clicked, this, [this] { btnTranferenciaExpedicaoClick(); });
    edtPedidoDestino->installEventFilter(new TeclaF3Cancelamento(this, [this](int k) { edtPedidoDestinoKeyDown(k); }));

    // The two shipment operations are held in function members, so the rest of the dialog depends
    // only on their true or false result. In each one the result is copied out before Release
    // gives the form up.
    transferirExpedicao = [this](double origem, double destino) {
        auto* f = new TF_ExportacaoProdutosExpedidos(this);
        f->SetarPedidoOrigemDestino(origem, destino);
        const bool finalizada = f->vFinalizadaTransferencia;
        f->Release();
        return finalizada;
    };
    desfazerExpedicao = [this](double origem, double destino) {
        auto* f = new TF_ExportacaoProdutosExpedidos(this);
        const bool desfeita = f->DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
        f->Release();
        return desfeita;
    };
}

TF_eDocNFeCancelamento::~TF_eDocNFeCancelamento() = default;

void TF_eDocNFeCancelamento::FormCreate(QObject* Sender)
{
    framework::TF_Single_Form5::FormCreate(Sender);
    // Until B_SairClick sets it, an unconfirmed dialog undoes its transfers on closing.
    vConfirma = false;
}

bool TF_eDocNFeCancelamento::modoUnico() const { return !vVariosDocumentosComLeitor; }

// Gives 0 for a closed query, a position past the end, an absent field and a null alike, so
// callers can test for "> 0" without checking the query first. A stored 0 cannot be told from a
// null here.
double TF_eDocNFeCancelamento::campoLinha(const char* nome) const
{
    if (!vQ_NFeSelecionada || !vQ_NFeSelecionada->active() || vQ_NFeSelecionada->eof())
        return 0;
    const db::Field* f = vQ_NFeSelecionada->findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Writes to the current row and posts at once, so the caller must already stand on the right note.
// A null QVariant empties the field.
void TF_eDocNFeCancelamento::gravaCampoLinha(const char* nome, const QVariant& valor)
{
    if (!vQ_NFeSelecionada || !vQ_NFeSelecionada->active())
        return;
    vQ_NFeSelecionada->edit();
    vQ_NFeSelecionada->fieldByName(QLatin1String(nome)).setValue(valor);
    vQ_NFeSelecionada->post();
}

// Copies the present state for the panel rules. The members it reads must be loaded beforehand,
// which is why carregaParametrosCancelamento fills them before calling it.
SelecaoDialogoCancelamento TF_eDocNFeCancelamento::selecaoDialogo() const
{
    SelecaoDialogoCancelamento s;
    s.notaFaturamento = vNotaFaturamento;
    s.existeItensLeitor = vExistePedidoItensLeitor;
    s.qtdComLeitor = vQtdNfeSelecComLeitor;
    s.parametros.exigeRecepcao = vExigeRecepcaoFisicaDesistencia;
    s.parametros.recepcaoAutomatica = vRecepcaoAutomatica;
    return s;
}

void TF_eDocNFeCancelamento::FormShow(QObject* Sender)
{
    framework::TF_Single_Form5::FormShow(Sender);
    oldPedido = newPedido = 0;
    edtRecepcaoFisica->clear();
    edtPedidoDestino->clear();
    ckbRealizaTransferencia->setChecked(false);
    // the per-row values are edited in memory only
    if (vQ_NFeSelecionada && vQ_NFeSelecionada->active() && !vQ_NFeSelecionada->cachedUpdates())
        vQ_NFeSelecionada->setCachedUpdates(true);
    // The steps depend on each other: the first two go through all the selected notes, the
    // parameters need their counts, and the motive needs the parameters. The filter comes later
    // because it hides the notes without reader items, which the counting and clearing must still
    // see.
    verificaItensLeitor();
    limpaDocumentosComLeitor();
    carregaParametrosCancelamento();
    atualizaControlesMotivo();
    if (vQ_NFeSelecionada && vQ_NFeSelecionada->active()) {
        vQ_NFeSelecionada->setFilter(QStringLiteral("qtd_itens_leitor >= 1"));
        vQ_NFeSelecionada->setFiltered(true);
        vQ_NFeSelecionada->first();
        modelo_ = std::make_unique<db::DatasetModel>(vQ_NFeSelecionada);
        cxGrid2Level1NotasFat->setModel(modelo_.get());
        aplicaColunas();
    }
    atualizaControlesTransferencia();
}

// Stops at the first note with a reader item and leaves the query there; limpaDocumentosComLeitor
// rewinds it afterwards.
void TF_eDocNFeCancelamento::verificaItensLeitor()
{
    vExistePedidoItensLeitor = false;
    if (!vQ_NFeSelecionada || !vQ_NFeSelecionada->active())
        return;
    for (vQ_NFeSelecionada->first(); !vQ_NFeSelecionada->eof(); vQ_NFeSelecionada->next())
        if (vQ_NFeSelecionada->fieldByName(QStringLiteral("qtd_itens_leitor")).asInteger() >= 1) {
            vExistePedidoItensLeitor = true;
            break;
        }
}

// Empties reception and destination on every note, so choices from an earlier showing do not
// return, and counts the notes that have reader items. With quantities 0, 2 and 5 the count is 2.
// It ends on the first row, whose company carregaParametrosCancelamento then reads.
void TF_eDocNFeCancelamento::limpaDocumentosComLeitor()
{
    vQtdNfeSelecComLeitor = 0;
    if (!vQ_NFeSelecionada || !vQ_NFeSelecionada->active())
        return;
    for (vQ_NFeSelecionada->first(); !vQ_NFeSelecionada->eof(); vQ_NFeSelecionada->next()) {
        vQ_NFeSelecionada->edit();
        vQ_NFeSelecionada->fieldByName(QStringLiteral("id_recepcao_produto")).clear();
        vQ_NFeSelecionada->fieldByName(QStringLiteral("sequencial_pedido_destino")).clear();
        vQ_NFeSelecionada->post();
        if (vQ_NFeSelecionada->fieldByName(QStringLiteral("qtd_itens_leitor")).asInteger() > 0)
            ++vQtdNfeSelecComLeitor;
    }
    vQ_NFeSelecionada->first();
}

// With no open selection the panels fall back to their default state. Otherwise the company comes
// from the current row, and one set of parameters serves the whole selection.
void TF_eDocNFeCancelamento::carregaParametrosCancelamento()
{
    if (!vQ_NFeSelecionada || !vQ_NFeSelecionada->active()) {
        paineis_ = {};
    } else {
        const ParametrosCancelamentoVendas p =
            parametrosCancelamentoVendas(vQ_NFeSelecionada->fieldByName(QStringLiteral("codigo_empresa")).asFloat());
        // Asked through a virtual method, so a derived dialog can decide by its own manager
        // whether the motive applies.
        vNotaFaturamento = notaFaturamento();
        vExigeRecepcaoFisicaDesistencia = p.exigeRecepcao;
        vRecepcaoAutomatica = p.recepcaoAutomatica;
        paineis_ = paineisAoMostrar(selecaoDialogo());
    }
    pnlMotivoCancelamento->setVisible(paineis_.motivo);
    pnlRecepcaoFisica->setVisible(paineis_.recepcao);
    pnlRecepcaoFisica->setEnabled(paineis_.recepcao);
    pnlPedidoDestino->setVisible(paineis_.pedidoDestino);
    pnlDocumentosItensLeitor->setVisible(paineis_.grade);
    // the grid's flag follows the grid's visibility, so its destinations reach the database per row
    vVariosDocumentosComLeitor = paineis_.grade;
}

// Disables both edits and their buttons, then enables again only those that fit the motive. Edits
// are used only for a billing note when exactly one selected note has reader items; in other cases
// the panel rules decide whether the grid takes over.
void TF_eDocNFeCancelamento::atualizaControlesMotivo()
{
    edtRecepcaoFisica->setEnabled(false);
    edtPedidoDestino->setEnabled(false);
    spBtnPesquisaRecepFisica->setEnabled(false);
    spBtnPesquisaPedidoDestino->setEnabled(false);
    const bool desistencia = rdbDesistenciaVenda->isChecked();
    const bool novo = rdbNovoFaturamento->isChecked();
    if (vNotaFaturamento && vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1) {
        // Changing the motive drops the value that belonged to the other one, and the transfer
        // mark goes with the destination. Clearing from code does not emit editingFinished, so no
        // validation starts here.
        if (desistencia && !edtPedidoDestino->text().isEmpty()) {
            edtPedidoDestino->clear();
            ckbRealizaTransferencia->setChecked(false);
        }
        if (novo && !edtRecepcaoFisica->text().isEmpty())
            edtRecepcaoFisica->clear();
    }
    // Receives the previous panel state as well as the selection, so the result builds on what
    // carregaParametrosCancelamento or the last change left.
    paineis_ = paineisDoMotivo(selecaoDialogo(), paineis_, desistencia, novo);
    if (vNotaFaturamento && vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1) {
        if (desistencia) {
            pnlRecepcaoFisica->setVisible(true);
            edtRecepcaoFisica->setEnabled(paineis_.recepcaoHabilitada);
            spBtnPesquisaRecepFisica->setEnabled(paineis_.recepcaoHabilitada);
        } else if (novo) {
            edtPedidoDestino->setEnabled(true);
            spBtnPesquisaPedidoDestino->setEnabled(true);
        }
    }
    pnlDocumentosItensLeitor->setVisible(paineis_.grade);
    vVariosDocumentosComLeitor = paineis_.grade;
    colunaRecepcaoVisivel = paineis_.colunaRecepcao;
    colunaRecepcaoEditavel = paineis_.colunaRecepcaoEditavel;
    colunaDestinoVisivel = paineis_.colunaDestino;
    aplicaColunas();
}

// Must run after atualizaControlesMotivo, which sets the grid panel's visibility read here. The
// transfer is offered either by the button and check box or by the grid column, not by both, and
// only under "novo faturamento".
void TF_eDocNFeCancelamento::atualizaControlesTransferencia()
{
    const bool novo = rdbNovoFaturamento->isChecked();
    // isVisibleTo answers for the panel within the dialog, so the result holds even while the
    // dialog itself is not on screen yet.
    const bool grade = pnlDocumentosItensLeitor->isVisibleTo(this);
    btnTranferenciaExpedicao->setVisible(!grade && novo);
    pnlRealizouTransferencia->setVisible(!grade && novo);
    colunasTransferenciaVisiveis = grade && novo;
    aplicaColunas();
}

// Hides every column and then shows those the flags allow, so a field newly added to the query
// stays hidden until it is named here. Before FormShow builds the model there is nothing to
// arrange.
void TF_eDocNFeCancelamento::aplicaColunas()
{
    if (!modelo_)
        return;
    const auto mostra = [this](const char* campo, bool visivel) {
        const int c = modelo_->columnOfField(QLatin1String(campo));
        // A field missing from the model gives a negative column, which is skipped.
        if (c >= 0)
            cxGrid2Level1NotasFat->setColumnHidden(c, !visivel);
    };
    for (int c = 0; c < modelo_->columnCount(); ++c)
        cxGrid2Level1NotasFat->setColumnHidden(c, true);
    mostra("numero_documento", true);
    mostra("id_recepcao_produto", colunaRecepcaoVisivel);
    mostra("sequencial_pedido_destino", colunaDestinoVisivel);
    mostra("finalizada_tranferencia_pedido", colunasTransferenciaVisiveis);
}

// Leaving "novo faturamento" first needs the transfers undone. If that fails, the other button is
// checked again and the Abort keeps the controls as they were; checking it from code emits no
// clicked signal, so its handler does not run.
void TF_eDocNFeCancelamento::rdbDesistenciaVendaClick()
{
    if (!desfazTransferencias()) {
        rdbNovoFaturamento->setChecked(true);
        throw Abort();
    }
    atualizaControlesMotivo();
    atualizaControlesTransferencia();
}

void TF_eDocNFeCancelamento::rdbNovoFaturamentoClick()
{
    atualizaControlesMotivo();
    atualizaControlesTransferencia();
}

// Only the value of the chosen motive is carried. Under "desistência" with reception 123 the
// result is "D", 123 and order 0; under "novo faturamento" with order 700 it is "N", 0 and 700.
// With no motive chosen it is "N" with both at 0.
void TF_eDocNFeCancelamento::atualizaDadosCancelamento()
{
    const bool desistencia = rdbDesistenciaVenda->isChecked();
    vMotivoCancelamento = desistencia ? QStringLiteral("D") : QStringLiteral("N");
    vRecepcaoFisica = desistencia ? numeroEdicaoCancelamento(edtRecepcaoFisica) : 0;
    vPedidoDestino = rdbNovoFaturamento->isChecked() ? numeroEdicaoCancelamento(edtPedidoDestino) : 0;
}

void TF_eDocNFeCancelamento::validaJustificativa(const QString& justificativa)
{
    if (!justificativaCancelamentoValida(justificativa)) {
        ui::dialogs().error(kJustificativaCurtaCancelamento);
        throw Abort();
    }
}

// Checks that the reception is closed for the current note and company. In single mode the typed
// number comes first and the row's value serves when the edit is empty; in grid mode only the row
// counts, and the message then names the document.
void TF_eDocNFeCancelamento::ValidarRecepcaoFisica()
{
    if (!vQ_NFeSelecionada || !vQ_NFeSelecionada->active() || vQ_NFeSelecionada->eof())
        return;
    const double recepcao =
        modoUnico() && !edtRecepcaoFisica->text().trimmed().isEmpty() ? numeroEdicaoCancelamento(edtRecepcaoFisica) : campoLinha("id_recepcao_produto");
    // No reception means nothing to check here; whether one is mandatory is decided on
    // confirmation.
    if (recepcao == 0)
        return;
    if (recepcoesEncerradasCancelamento(recepcao, campoLinha("codigo_empresa"), campoLinha("sequencial_nota")) > 0)
        return;
    if (!modoUnico())
        avisoCancelamento(QStringLiteral("Documento Nº ") + vQ_NFeSelecionada->fieldByName(QStringLiteral("numero_documento")).asString()
                          + QStringLiteral(", não será possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, verifique!"));
    avisoCancelamento(QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, verifique!"));
}

// Tells whether the shipment already went to the destination: by the check box in single mode, by
// the current row's flag in the grid. When it did, ValidaPedidoDestino no longer tests the order's
// situation.
bool TF_eDocNFeCancelamento::transferenciaFeita()
{
    if (!rdbNovoFaturamento->isVisibleTo(this) || !rdbNovoFaturamento->isChecked())
        return false;
    if (pnlRealizouTransferencia->isVisibleTo(this) && ckbRealizaTransferencia->isChecked())
        return true;
    return pnlDocumentosItensLeitor->isVisibleTo(this) && vQ_NFeSelecionada && vQ_NFeSelecionada->active()
           && campoLinha("finalizada_tranferencia_pedido") > 0;
}

// Removes the refused destination from the edit when that is in use, otherwise from the current
// row. The first case throws Abort and the second returns, so the callers throw Abort themselves
// afterwards.
void TF_eDocNFeCancelamento::desfazEntradaDestino(bool editaAntes)
{
    if (edtPedidoDestino->isVisibleTo(this) && edtPedidoDestino->isEnabled() && !edtPedidoDestino->text().isEmpty()) {
        edtPedidoDestino->clear();
        ckbRealizaTransferencia->setChecked(false);
        throw Abort();
    }
    if (vQ_NFeSelecionada && vQ_NFeSelecionada->active() && campoLinha("sequencial_pedido_destino") != 0) {
        if (editaAntes)
            vQ_NFeSelecionada->edit();
        gravaCampoLinha("sequencial_pedido_destino", QVariant());
    }
}

// The checks go from existence to detail: the order must be found, must have no shipment of its
// own, and must have no product groups or compositions, which call for a manual transfer. The
// first failure warns and aborts, so one message is shown at a time.
void TF_eDocNFeCancelamento::ValidaPedidoDestino()
{
    const double destino = modoUnico() && !edtPedidoDestino->text().trimmed().isEmpty() ? numeroEdicaoCancelamento(edtPedidoDestino)
                                                                                          : campoLinha("sequencial_pedido_destino");
    if (destino == 0 || transferenciaFeita())
        return;
    const PedidoDestinoCancelamento p = pedidoDestinoCancelamento(destino, campoLinha("codigo_empresa"));
    if (p.total == 0)
        avisoCancelamento(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não "
                                         "está na situação de Aprovado! Por favor, verifique!"));
    if (p.expedido == 1 && p.expedidoPedido > 0) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!"));
        desfazEntradaDestino(false);
        throw Abort();
    }
    if (p.expedido == 1 && p.expedidoPedidoAtual > 0) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, verifique!"));
        desfazEntradaDestino(true);
        throw Abort();
    }
    if (pedidoComGrupoProduto(destino))
        avisoCancelamento(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
                                         "transferência de produtos Expedidos manualmente! "));
    if (pedidoComComposicao(destino))
        avisoCancelamento(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
                                         "transferência de produtos Expedidos manualmente!"));
}

// Compares the destination with its origin and its previous value. With origin 500, destination
// 500 is refused; destination 620 when the old one was 620 passes without a lookup; destination
// 700 in its place is looked up and refused if already shipped.
bool TF_eDocNFeCancelamento::ValidaPedido(double vOrigem, double vDestino, double vOldDestino)
{
    if (vOrigem == vDestino) {
        ui::dialogs().warning(QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "));
        return false;
    }
    if (vDestino != vOldDestino && pedidoDestinoCancelamento(vDestino, campoLinha("codigo_empresa")).expedidoPedidoAtual > 0) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!"));
        return false;
    }
    return true;
}

void TF_eDocNFeCancelamento::edtRecepcaoFisicaExit() { ValidarRecepcaoFisica(); }

void TF_eDocNFeCancelamento::edtPedidoDestinoExit()
{
    ValidaPedidoDestino();
    newPedido = numeroEdicaoCancelamento(edtPedidoDestino);
    if (newPedido > 0 && !ValidaPedido(campoLinha("sequencial_pedido"), newPedido, oldPedido))
        newPedido = oldPedido;
    // oldPedido is the last destination accepted. Going from 620 to 700 first undoes the transfer
    // to 620; if that fails, 620 is put back in the edit and stays the accepted one. On the first
    // entry oldPedido is 0 and there is nothing to undo.
    if (oldPedido > 0 && oldPedido != newPedido && !desfazTransferencias()) {
        edtPedidoDestino->setText(QString::number(qlonglong(oldPedido)));
        newPedido = oldPedido;
    }
    oldPedido = newPedido;
}

// Opens the global search for the current row's company and note, and gives a null value when
// there is no search form. Callers must test for null before using the result.
QVariant TF_eDocNFeCancelamento::pesquisa(const QString& sql, int campoPadrao)
{
    if (!framework::F_PesquisaGlobal5)
        return {};
    const double empresa = campoLinha("codigo_empresa");
    const double nota = campoLinha("sequencial_nota");
    return framework::F_PesquisaGlobal5->Open(sql, 1, campoPadrao, 3, framework::pgWordSearch, QString(), [empresa, nota](db::Query& q) {
        // Each parameter is set only if the statement has it: the reception search uses both, the
        // destination search only the company.
        if (q.findParam(QStringLiteral("CODIGO_EMPRESA")))
            q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
        if (q.findParam(QStringLiteral("SEQUENCIAL_NOTA")))
            q.paramByName("SEQUENCIAL_NOTA").setAsFloat(nota);
    });
}

namespace {
// Offers closed receptions of type 'N' in the company that contain an item of this note, provided
// the note's order has an item with boarding mode 'L'. Highest id first.
const QString kSqlPesquisaRecepcaoFisica = QStringLiteral(
    "SELECT RP.ID_RECEPCAO_PRODUTO AS \"Nº Recepção Física\", RP.DATA_RECEPCAO AS \"Data Recepção\""
    "  FROM KAVRO_VEN.RECEPCAO_PRODUTO RP"
    " WHERE RP.TIPO_RECEPCAO = 'N' AND RP.DATA_ENCERRAMENTO IS NOT NULL AND RP.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_RECEPCAO_PRODUTO IRP"
    "                 JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = IRP.SEQUENCIAL_NOTA_SAIDA"
    "                WHERE IRP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND IRP.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA"
    "                  AND EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_PEDIDO IP"
    "                               WHERE IP.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO AND IP.MODO_EMBARQUE = 'L'))"
    " ORDER BY RP.ID_RECEPCAO_PRODUTO DESC");
// Offers the company's orders in situation 'A' that have a romaneio and no ITEM_PEDIDO_LOTE row
// for any of their items.
const QString kSqlPesquisaPedidoDestino = QStringLiteral(
    "SELECT P.SEQUENCIAL_PEDIDO AS \"Nº Pedido Destino\", P.CODIGO_CLIENTE AS \"Cliente\", E.FANTASIA AS \"Nome Fantasia\","
    "       P.DATA_EMISSAO AS \"Data Emissao\""
    "  FROM KAVRO_VEN.PEDIDO P"
    "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.CODIGO_ENTIDADE = P.CODIGO_CLIENTE"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.SITUACAO = 'A' AND P.SEQUENCIAL_ROMANEIO IS NOT NULL"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.ITEM_PEDIDO_LOTE L"
    "                     JOIN KAVRO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
    "                    WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"
    " ORDER BY P.SEQUENCIAL_PEDIDO DESC");
} // namespace

void TF_eDocNFeCancelamento::spBtnPesquisaRecepFisicaClick()
{
    if (edtRecepcaoFisica->isVisibleTo(this) && edtRecepcaoFisica->isEnabled())
        edtRecepcaoFisica->setFocus();
    const QVariant v = pesquisa(kSqlPesquisaRecepcaoFisica, 1);
    if (!v.isNull()) {
        edtRecepcaoFisica->setText(v.toString());
        // setText does not emit editingFinished, so the check that normally follows typing is
        // called directly.
        edtRecepcaoFisicaExit();
    }
}

void TF_eDocNFeCancelamento::spBtnPesquisaPedidoDestinoClick()
{
    if (edtPedidoDestino->isVisibleTo(this) && edtPedidoDestino->isEnabled())
        edtPedidoDestino->setFocus();
    const QVariant v = pesquisa(kSqlPesquisaPedidoDestino, 2);
    if (!v.isNull()) {
        edtPedidoDestino->setText(v.toString());
        // Called by hand for the same reason, so a destination picked in the search passes the
        // same checks and undo as a typed one.
        edtPedidoDestinoExit();
    }
}

void TF_eDocNFeCancelamento::cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick()
{
    const QVariant v = pesquisa(kSqlPesquisaRecepcaoFisica, 1);
    if (!v.isNull())
        gravaCampoLinha("id_recepcao_produto", v);
}

void TF_eDocNFeCancelamento::cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick()
{
    const QVariant v = pesquisa(kSqlPesquisaPedidoDestino, 1);
    if (!v.isNull())
        gravaCampoLinha("sequencial_pedido_destino", v);
}

void TF_eDocNFeCancelamento::edtRecepcaoFisicaKeyDown(int key)
{
    if (key == kTeclaF3Cancelamento && spBtnPesquisaRecepFisica->isEnabled())
        spBtnPesquisaRecepFisica->click();
}

void TF_eDocNFeCancelamento::edtPedidoDestinoKeyDown(int key)
{
    if (key == kTeclaF3Cancelamento && spBtnPesquisaPedidoDestino->isEnabled())
        spBtnPesquisaPedidoDestino->click();
}

void TF_eDocNFeCancelamento::btnTranferenciaExpedicaoClick()
{
    // Refreshes vPedidoDestino from the edit before the transfer. It is 0 unless "novo
    // faturamento" is chosen, and then no transfer is started.
    atualizaDadosCancelamento();
    if (vPedidoDestino > 0 && vQ_NFeSelecionada && vQ_NFeSelecionada->active()) {
        const bool finalizada = transferirExpedicao(campoLinha("sequencial_pedido"), vPedidoDestino);
        if (finalizada)
            ckbRealizaTransferencia->setChecked(true);
        // Recorded even when the transfer was not finished, so a later change of destination still
        // undoes what was moved to this one.
        oldPedido = vPedidoDestino;
    }
    if (ckbRealizaTransferencia->isChecked())
        ui::dialogs().information(QStringLiteral("Transferência Concluída"));
    else
        ui::dialogs().warning(kTransferenciaPendenteCancelamento);
}

void TF_eDocNFeCancelamento::cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick()
{
    // Here the destination comes from the current grid row, not from the edit, as each note may go
    // to a different order.
    const double destino = rdbNovoFaturamento->isChecked() ? campoLinha("sequencial_pedido_destino") : 0;
    vPedidoDestino = int(destino);
    if (destino > 0 && vQ_NFeSelecionada && vQ_NFeSelecionada->active()) {
        const bool finalizada = transferirExpedicao(campoLinha("sequencial_pedido"), destino);
        if (finalizada)
            ui::dialogs().information(QStringLiteral("Transferência Concluída"));
        // The result is kept on the row as 1 or 0; validaTransferenciaConcluida accepts nothing
        // but 1.
        gravaCampoLinha("finalizada_tranferencia_pedido", finalizada ? 1 : 0);
    }
}

void TF_eDocNFeCancelamento::cxGrid2Level1NotasFatEditKeyDown(bool colunaDestino, const QVariant& valorAntigo, const QVariant& valorNovo)
{
    const bool ativa = vQ_NFeSelecionada && vQ_NFeSelecionada->active();
    if (ativa && colunaDestino) {
        const double antigo = db::convert::toFloat(valorAntigo);
        const double novo = db::convert::toFloat(valorNovo);
        const double atual = campoLinha("sequencial_pedido_destino");
        double transferido = 0;
        // Replacing a destination concerns the old order: with 620 before and 700 now, the
        // transfer to 620 is undone. If that is refused, 620 is written back to the row.
        if (antigo > 0 && antigo != novo)
            transferido = antigo;
        else if (novo > 0 && atual != novo)
            transferido = novo;
        if (transferido > 0 && !desfazTransferencia(campoLinha("sequencial_pedido"), transferido))
            gravaCampoLinha("sequencial_pedido_destino", transferido);
    }
    // Validates before moving on: a refused destination aborts here, and the query stays on the
    // same row for correction.
    if (ativa)
        ValidaPedidoDestino();
    if (ativa && !vQ_NFeSelecionada->eof())
        vQ_NFeSelecionada->next();
}

void TF_eDocNFeCancelamento::dtsDocumentosComLeitorDataChange()
{
    if (rdbDesistenciaVenda->isChecked())
        ValidarRecepcaoFisica();
}

// True means that nothing stands in the way, either because there was nothing to undo or because
// the undo worked. After confirmation, or without both order numbers, the undo is not attempted.
bool TF_eDocNFeCancelamento::desfazTransferencia(double vOrigem, double vDestino)
{
    if (!vNotaFaturamento || !vQ_NFeSelecionada || !vQ_NFeSelecionada->active() || vConfirma || vOrigem <= 0 || vDestino <= 0)
        return true;
    return desfazerExpedicao(vOrigem, vDestino);
}

bool TF_eDocNFeCancelamento::desfazTransferencias()
{
    if (!vNotaFaturamento || !vQ_NFeSelecionada || !vQ_NFeSelecionada->active() || vConfirma)
        return true;
    if (modoUnico() && edtPedidoDestino->isVisibleTo(this) && edtPedidoDestino->isEnabled()) {
        // Uses vPedidoDestino, the order last taken from the edit, and not the text now showing.
        // When the user has typed 700 over a transfer made to 620, 620 is the one to undo.
        if (vPedidoDestino > 0)
            return desfazerExpedicao(campoLinha("sequencial_pedido"), vPedidoDestino);
        return true;
    }
    bool todas = true;
    for (vQ_NFeSelecionada->first(); !vQ_NFeSelecionada->eof() && todas; vQ_NFeSelecionada->next()) {
        const double destino = rdbNovoFaturamento->isChecked() ? campoLinha("sequencial_pedido_destino") : 0;
        if (destino <= 0)
            continue;
        // The walk ends at the first undo that fails. Rows already undone have their flag back at
        // 0, so they count as pending again.
        todas = desfazerExpedicao(campoLinha("sequencial_pedido"), destino);
        if (todas)
            gravaCampoLinha("finalizada_tranferencia_pedido", 0);
    }
    return todas;
}

bool TF_eDocNFeCancelamento::validaTransferenciaConcluida()
{
    // In single mode the check box alone answers. In the grid under "novo faturamento" every row
    // must be finished, and in the remaining cases no transfer is required.
    if (pnlRealizouTransferencia->isVisibleTo(this))
        return ckbRealizaTransferencia->isChecked();
    if (vVariosDocumentosComLeitor && rdbNovoFaturamento->isChecked()) {
        for (vQ_NFeSelecionada->first(); !vQ_NFeSelecionada->eof(); vQ_NFeSelecionada->next())
            if (campoLinha("finalizada_tranferencia_pedido") != 1)
                return false;
    }
    return true;
}

// Confirms in two stages. Everything that can refuse comes first and changes no result field:
// justification, motive, required values and transfers. Then the filter is removed, the results
// are filled and the callback is called.
void TF_eDocNFeCancelamento::B_SairClick(QObject* /*Sender*/)
{
    validaJustificativa(MemoJustificativaCancelamento->toPlainText());
    if (vNotaFaturamento) {
        const bool desistencia = rdbDesistenciaVenda->isChecked();
        const bool novo = rdbNovoFaturamento->isChecked();
        if (!desistencia && !novo)
            avisoCancelamento(QStringLiteral("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!"));
        if (vVariosDocumentosComLeitor && vQ_NFeSelecionada && vQ_NFeSelecionada->active()) {
            // The filter from FormShow is still on, so only notes with reader items are required
            // to have a value. On a missing one the method returns with the query standing on that
            // note.
            for (vQ_NFeSelecionada->first(); !vQ_NFeSelecionada->eof(); vQ_NFeSelecionada->next()) {
                const QString numero = vQ_NFeSelecionada->fieldByName(QStringLiteral("numero_documento")).asString();
                if (desistencia && vExigeRecepcaoFisicaDesistencia && vQ_NFeSelecionada->fieldByName(QStringLiteral("id_recepcao_produto")).isNull()) {
                    ui::dialogs().warning(QStringLiteral("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção "
                                                         "Física encerrada para Documento Nº ")
                                          + numero + QStringLiteral(",\r e a mesma se encontra sem preenchimento! Por favor, verifique!"));
                    return;
                }
                if (novo && vQ_NFeSelecionada->fieldByName(QStringLiteral("sequencial_pedido_destino")).isNull()) {
                    ui::dialogs().warning(QStringLiteral("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de "
                                                         "Destino para Documento Nº ")
                                          + numero + QStringLiteral(",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!"));
                    return;
                }
            }
        } else {
            // A reception is demanded only when the parameter requires it and some note has reader
            // items.
            if (desistencia && vExistePedidoItensLeitor && vExigeRecepcaoFisicaDesistencia && edtRecepcaoFisica->text().trimmed().isEmpty()) {
                ui::dialogs().warning(QStringLiteral("ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção "
                                                     "Física encerrada e a mesma se encontra sem preenchimento! Por favor, verifique!"));
                edtRecepcaoFisica->setFocus();
                throw Abort();
            }
            if (novo && edtPedidoDestino->text().trimmed().isEmpty()) {
                ui::dialogs().warning(QStringLiteral("ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de "
                                                     "Destino e o mesmo se encontra sem preenchimento! Por favor, verifique!"));
                edtPedidoDestino->setFocus();
                throw Abort();
            }
        }
        bool concluida = false;
        // Abort passes through, as it already ended the operation on purpose. Any other exception
        // counts as a transfer not finished, so an error in the check blocks the cancellation.
        try {
            concluida = validaTransferenciaConcluida();
        } catch (const Abort&) {
            throw;
        } catch (const std::exception&) {
            concluida = false;
        }
        if (!concluida) {
            ui::dialogs().warning(QStringLiteral("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da expedição pra "
                                                 "serem transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição."));
            return;
        }
    }
    removeFiltroSelecao();
    // With UTILIZA_NFE at 1 the reprint value handed to the caller becomes 0; otherwise `imprime`
    // is passed on as it stands.
    if (vQ_ParametrosVendas && vQ_ParametrosVendas->active() && vQ_ParametrosVendas->fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1)
        imprime = 0;
    atualizaDadosCancelamento();
    vReimprime = imprime;
    vCancelar = true;
    if (retorno_)
        retorno_(this);
    // Set after the callback and before close: if the callback throws, the dialog is still
    // unconfirmed, and once it is set FormClose leaves the transfers in place.
    vConfirma = true;
    close();
}

void TF_eDocNFeCancelamento::SpeedButton3Click() { close(); }

// Turns the filter off and empties its text, so the caller's query shows again the notes without
// reader items that FormShow had hidden.
void TF_eDocNFeCancelamento::removeFiltroSelecao()
{
    if (vQ_NFeSelecionada) {
        vQ_NFeSelecionada->setFiltered(false);
        vQ_NFeSelecionada->setFilter(QString());
    }
}

void TF_eDocNFeCancelamento::FormClose(QObject* Sender, framework::CloseAction& action)
{
    framework::TF_Single_Form5::FormClose(Sender, action);
    // When a transfer cannot be undone, the dialog refuses to close, so the shipment is not left
    // on the destination order unnoticed.
    if (!desfazTransferencias())
        action = framework::CloseAction::caNone;
}

// Unless a derived dialog has switched it off, destroying the form also calls the callback, with
// the values reread from the controls, vReimprime at 0 and vCancelar false. The callback must
// therefore look at vCancelar before it acts.
void TF_eDocNFeCancelamento::FormDestroy(QObject* Sender)
{
    framework::TF_Single_Form5::FormDestroy(Sender);
    if (!retornoAoDestruir_)
        return;
    removeFiltroSelecao();
    atualizaDadosCancelamento();
    vReimprime = 0;
    vCancelar = false;
    if (retorno_)
        retorno_(this);
}

} // namespace kavro::edoc
