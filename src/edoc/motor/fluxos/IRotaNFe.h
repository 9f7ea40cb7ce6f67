#pragma once
// The road of NF-e (and of the NFS-e the service cancels alike): how a cancellation is asked, through
// the NF-e or NFC-e component or through the fiscal-document service. A road holds only that
// transport; the workflow over it is FluxoNFe's.
#include "edoc/motor/U_KAVRO_Retornos.h"

#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

struct DadosCancelamentoNFe;
struct LinhaCancelamentoNFe;

// The judged answer of a cancellation request: the consult (situacao "C" when cancelled, with its
// protocol and date) and the line the user is told.
struct RespostaCancelamentoNFe {
    core::TRetornoManager consulta;
    QString mensagem;
};

class IRotaNFe {
public:
    virtual ~IRotaNFe() = default;

    // The NF-e is committed in P before its cancellation is asked (the NFC-e's coupon keeps its state).
    virtual bool processamentoAntesDoCancelamento() const = 0;
    // The request of one cancellation inside the open unit of work (`nota` the NF-e as
    // abreNotaCancelamentoNFe reads it), with the database side the road runs before asking.
    virtual RespostaCancelamentoNFe pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados, const LinhaCancelamentoNFe& linha) = 0;
    // The writes of an answered cancellation inside that unit, before its commit.
    virtual void gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta, DadosCancelamentoNFe& dados,
                                       const LinhaCancelamentoNFe& linha) = 0;
    // A recorded cancellation also cancels the invoicing (Supplier Pay).
    virtual bool cancelaFaturamento() const = 0;
};

} // namespace kavro::edoc
