#pragma once
// The rules of the NF-e cancellation dialog without its controls: the justification, which panels a
// selection and a reason show, and the database checks of a physical reception and a destination
// order (TF_eDocNFeCancelamento reads its controls, calls these and shows the result).
#include <QString>

namespace kavro::edoc {

// At least 15 characters once the blanks around it are dropped.
bool justificativaCancelamentoValida(const QString& justificativa);
inline const QString kJustificativaCurtaCancelamento = QStringLiteral("A justificativa deve conter mais de 15 caracteres!");

// The company's EXIGE_RECEPCAO_CANCELAMENTO and REALIZA_RECEPCAO_AUTO (KAVRO_VEN.PARAMETROS).
struct ParametrosCancelamentoVendas {
    bool exigeRecepcao = false;
    bool recepcaoAutomatica = false;
};
ParametrosCancelamentoVendas parametrosCancelamentoVendas(double codigo_empresa);

// The panels of the dialog: at show (carregaParametrosCancelamento) and after a reason
// (atualizaControlesMotivo, atualizaControlesTransferencia).
struct SelecaoDialogoCancelamento {
    bool notaFaturamento = false;        // from the romaneio tab
    bool existeItensLeitor = false;
    int qtdComLeitor = 0;
    ParametrosCancelamentoVendas parametros;
};
struct PaineisDialogoCancelamento {
    bool motivo = false;
    bool recepcao = false;
    bool recepcaoHabilitada = false;
    bool pedidoDestino = false;
    bool grade = false;
    // with a reason chosen
    bool colunaRecepcao = false;
    bool colunaRecepcaoEditavel = false;
    bool colunaDestino = false;
    bool botaoTransferencia = false;    // btnTranferenciaExpedicao and pnlRealizouTransferencia
    bool colunasTransferencia = false;  // the grid's transfer columns
};
PaineisDialogoCancelamento paineisAoMostrar(const SelecaoDialogoCancelamento& s);
// `desistencia` / `novoFaturamento`: the reason radio buttons.
PaineisDialogoCancelamento paineisDoMotivo(const SelecaoDialogoCancelamento& s, PaineisDialogoCancelamento p, bool desistencia,
                                           bool novoFaturamento);

// Closed normal receptions of that number of the company with items for the outbound invoice, whose
// order ships by reader.
int recepcoesEncerradasCancelamento(double recepcao, double codigo_empresa, double sequencial_nota);

// The destination order's row: approved orders with a romaneio of that number, the romaneio's shipping
// flag and the batch items of the romaneio's other orders and of the order itself.
struct PedidoDestinoCancelamento {
    int total = 0;
    int expedido = 0;
    int expedidoPedido = 0;
    int expedidoPedidoAtual = 0;
};
PedidoDestinoCancelamento pedidoDestinoCancelamento(double destino, double codigo_empresa);
// An item of the order is a product group or a substituted product (KAVRO_VEN.GRUPO_PRODUTO).
bool pedidoComGrupoProduto(double pedido);
// The first product of the order's items is composed (ROMANEIO_COMPOSICAO or COMPOSICAO_VIRTUAL).
bool pedidoComComposicao(double pedido);

} // namespace kavro::edoc
