#pragma once
// The workflow of an NF-e's cancellation, once for both roads (IRotaNFe): the NF-e opened and checked,
// committed in P, then one unit of work in which the road runs the database side and asks; only a
// cancelled answer is recorded and committed, anything else rolls back and a failure anywhere leaves
// the NF-e in P for the resolve. Also the data and checks of a cancellation both roads read.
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

class FluxoNFe {
public:
    FluxoNFe(IRotaNFe& rota, PassosFluxoNFe passos);

    // One NF-e cancelled: the checks (a refusal warns and changes nothing), P, and without the dialog's
    // confirmation nothing more; then the unit of work over the road. A failure shows the error box,
    // rolls back and is raised again.
    void cancelar(double id_nota_fiscal, db::Query* selecao);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;

    IRotaNFe& rota_;
    PassosFluxoNFe p_;
};

} // namespace kavro::edoc
