#pragma once
// The workflow of the plant's own NF-e, once for both roads (IRotaNFe):
// - the send of a batch: the road's refusals, each NF-e committed in P with its document before
//   anything is sent, the road asked, only the answers it read applied (never D from a send);
// - the EPEC re-send ignoring the mode, at most once per registration;
// - the resolve: the consult, the road asked while the NF-e is open, the answer applied (D allowed),
//   failures in red and the next NF-e follows; the follow-ups once after the selection;
// - the cancellation: the NF-e opened and checked, committed in P, then one unit of work in which the
//   road runs the database side and asks; only a cancelled answer is recorded and committed, anything
//   else rolls back and a failure anywhere leaves the NF-e in P for the resolve.
// Also the data and checks of a cancellation both roads read.
#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/U_KAVRO_Retornos.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IRotaNFe;

// What the cancellation dialogs hand to the manager (dadosCancelamento).
struct DadosCancelamentoNFe {
    QString justificativa;
    QString motivo = QStringLiteral("D");   // "D" Desistência da Venda, "N" Novo Faturamento
    int reimprime = 0;
    int id_recepcao_produto = 0;
    int sequencial_pedido_destino = 0;
    bool cancelamento_nota = false;
};

// The dialog's per-row values of the selection's current row, and whether the grid of several
// documents was shown (the dialog's vVariosDocumentosComLeitor).
struct LinhaCancelamentoNFe {
    QVariant id_recepcao_produto;
    QVariant sequencial_pedido_destino;
    bool variosDocumentosComLeitor = false;
};
LinhaCancelamentoNFe linhaCancelamentoNFe(const db::Query* selecao, bool variosDocumentosComLeitor);

// Q_cancelamento: the NF-e with what its cancellation needs (CHAVE_ACESSO, SITUACAO, SERIE,
// NUMERO_DOCUMENTO, JUSTIFICATIVA_CANCELAMENTO, DATA_CANCELAMENTO_NFE, the protocol, the time zone and
// the coupon).
void abreNotaCancelamentoNFe(db::Query& q, double id_nota_fiscal);
// Q_cancelamento's NF-e may be cancelled: in A and on no open MDF-e; otherwise the warning and false.
bool notaCancelavelNFe(db::Query& nota, double id_nota_fiscal);
// The error box of a failed cancellation by the company's UTILIZA_NFE: the pointer to the red line, or
// (0) the message itself.
void mostraErroCancelamentoNFe(int utilizaNFe, const QString& mensagem);

// An MDF-e neither in D nor C lists the document; `descricao` gets that MDF-e's state caption.
bool mdfeBloqueiaDocumento(double id_cte, double id_nota_fiscal, QString* descricao = nullptr);
// An outbound invoice of the NF-e has an order with return-occurrence items (the NF-e is not cancelled).
bool VerificaBO(int id_nota_fiscal);

// What the workflow asks of the manager around the road.
struct PassosFluxoNFe {
    std::function<void(const QString&, const QColor&)> log;
    // The company's UTILIZA_NFE (the error box of a failure).
    std::function<int()> utilizaNFe;
    // The dialog's grid of several documents is shown (the per-row reception and destination).
    std::function<bool()> variosDocumentosComLeitor;
    // Supplier Pay after a recorded cancellation.
    std::function<void(double id_nota)> cancelarFaturamentoSupplierPay;
    DadosCancelamentoNFe* dados = nullptr;
};

// The steps a road's context gives alike.
template <class Contexto>
PassosFluxoNFe passosFluxoNFeDe(const Contexto& c)
{
    PassosFluxoNFe p;
    p.log = c.log;
    p.utilizaNFe = c.utilizaNFe;
    p.variosDocumentosComLeitor = c.variosDocumentosComLeitor;
    p.cancelarFaturamentoSupplierPay = c.cancelarFaturamentoSupplierPay;
    p.dados = c.dados;
    return p;
}

// A consulted state the resolve still asks the road about.
bool nfeAbertaParaResolver(const QString& situacao);

class FluxoNFe {
public:
    // The cancellation's steps.
    FluxoNFe(IRotaNFe& rota, PassosFluxoNFe passos);
    // The send's and resolve's steps (the manager's context the road was given).
    FluxoNFe(IRotaNFe& rota, const ContextoEnvioNFeComum& envio);

    // The batch over the selection (checked before): the road's refusals, P for each NF-e with its
    // document, the request, each answer applied (a P of an EPEC registration re-sent alone) and its
    // line, the e-mail. The last result; an error ends the batch, raised with its message.
    core::TRetornoManager enviarLote(db::Query& selecao);
    // An NF-e sent alone ignoring the mode (the EPEC re-send): P and its document, the request, the
    // answer applied when the road took it (never re-sent again), its line.
    core::TRetornoManager enviarIgnorandoModo(double id_nota, const QString& chave);
    // Writes the result's state: A and C as the road keeps them, G, P (an EPEC registration re-sent
    // alone once when `reenvio`), D after the road has forgotten it.
    void aplicarSituacao(const core::TRetornoManager& resultado, bool reenvio);
    // The resolve of one NF-e: consult, the road asked while open, the answer applied with D allowed,
    // its line, the XML the record lacks; failures in red.
    core::TRetornoManager resolver(int id_nota, const QString& chave);
    // A resolve's answer already read (the consult's or the receipt's) applied and shown; failures in red.
    core::TRetornoManager aplicarResolucao(double id_nota, const core::TRetornoManager& resultado);
    // The resolve of the selection from its current row (Normal and SCAN only): the receipt's batch at
    // once when the road can tell it and the user wants it, else the precondition and each row (by
    // key, or back to typing without one); then the follow-ups once.
    void resolverSelecao(db::Query& Q_Notas);
    void exibirResultado(const core::TRetornoManager& resultado) const;

    // One NF-e cancelled: the checks (a refusal warns and changes nothing), P, and without the dialog's
    // confirmation nothing more; then the unit of work over the road. A failure shows the error box,
    // rolls back and is raised again.
    void cancelar(double id_nota_fiscal, db::Query* selecao);
    // The walk over the selection from its first row once the dialog has answered: nothing without its
    // confirmation; each NF-e without a return occurrence cancelled over the one road, which reads the
    // key from the NF-e itself. An exception ends the walk.
    void cancelarSelecao(db::Query& selecao);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    TFormaEmissao forma() const;

    IRotaNFe& rota_;
    PassosFluxoNFe p_;
    ContextoEnvioNFeComum e_;
    bool reenviando_ = false;
};

} // namespace kavro::edoc
