#pragma once
// The road of NF-e (and of the NFS-e the service cancels alike): how an NF-e is sent, consulted,
// resolved and cancelled, through the NF-e or NFC-e component or through the
// fiscal-document service. A road holds only that transport; what is committed before it is asked and
// what of its answer is applied is the workflow's (FluxoNFe).
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/IImplementsEdoc.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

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

// The reply of one NF-e sent alone: `recebida` false when the road did not take the request (the
// result is then only shown, never applied).
struct RespostaEnvioNFe {
    core::TRetornoManager resultado;
    bool recebida = true;
};

class IRotaNFe {
public:
    virtual ~IRotaNFe() = default;

    // --- Send
    // The road's own refusals of a batch over the selection: a refusal raises its text; false ends
    // the send in silence (the box was shown).
    virtual bool lotePermitidoNFe(db::Query& selecao) = 0;
    // A new batch is begun (the service numbers it).
    virtual void iniciarLoteNFe() = 0;
    // What the road does to an NF-e it has put in P (the service checks the carrier rule).
    virtual void emProcessamentoNFe(int id_nota) = 0;
    // The NF-e of the selection's current row, committed in P with its document, added to the batch.
    virtual void incluirNoLoteNFe(const TNFe& nfe, db::Query& selecao) = 0;
    // The batch sent: each answer read from the reply, with its NF-e's id, handed to `aplicar` in the
    // order read; none when the authority has not processed it yet (the NF-e stay in P).
    virtual void pedirLoteNFe(db::Query& selecao, const std::function<void(const core::TRetornoManager&)>& aplicar) = 0;
    // Whether `falha`, raised by the last pedirLoteNFe, came before anything of the batch left the
    // workstation (the batch not converted or not signed, the connection refused): the NF-e are then
    // put back as they were. False when in doubt: the NF-e stay in P for the resolve.
    virtual bool loteNaoTransmitidoNFe(const std::exception& falha) const
    {
        (void)falha;
        return false;
    }
    // One NF-e committed in P with its document sent alone ignoring the emission mode.
    virtual RespostaEnvioNFe pedirNFeIgnorandoModo(const TNFe& nfe, const QString& chave) = 0;

    // --- Consult and resolve
    // The consult of a key, normalised for the NF-e `id_nota`.
    virtual core::TRetornoManager consultarNFe(const QString& chave, double id_nota) = 0;
    // The request that resolves an open NF-e whose consult is `consultado`; the answer to apply. A
    // request answered with a failure is the road's to undo (the service's discard and D).
    virtual core::TRetornoManager pedirResolucaoNFe(int id_nota, const QString& chave, const core::TRetornoManager& consultado) = 0;
    // The authorised XML of a resolved NF-e the record lacks, where the road keeps it.
    virtual void completarXmlNFe(double id_nota, const QString& chave) = 0;
    // The answers of the whole batch of the current row's receipt, for each of its NF-e still in P,
    // when the road can tell them at once (the component, for a receipt of more than one NF-e); nullopt
    // otherwise. A failure leaves the resolve to each row.
    virtual std::optional<std::vector<core::TRetornoManager>> consultarReciboNFe(db::Query& selecao) = 0;

    // --- The answer applied
    // A with what the road keeps of it (the service: its XML, fetched first, in the same unit).
    virtual void aplicarAutorizadaNFe(const core::TRetornoManager& resultado) = 0;
    // C reported by the authority that the database has not seen.
    virtual void aplicarCanceladaNFe(const core::TRetornoManager& resultado) = 0;
    // The road forgets the NF-e before it goes back to typing (the service's discard; a failed discard
    // raises and leaves the NF-e as it was).
    virtual void descartarNFe(const QString& chave) = 0;

    // --- Cancellation
    // The NF-e is committed in P before its cancellation is asked (the NFC-e's coupon keeps its state).
    virtual bool processamentoAntesDoCancelamento() const = 0;
    // The request of one cancellation inside the open unit of work (`nota` the NF-e as
    // abreNotaCancelamentoNFe reads it), with the database side the road runs before asking.
    virtual RespostaCancelamentoNFe pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados,
                                                         const LinhaCancelamentoNFe& linha) = 0;
    // The writes of an answered cancellation inside that unit, before its commit.
    virtual void gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta,
                                       DadosCancelamentoNFe& dados, const LinhaCancelamentoNFe& linha) = 0;
    // A recorded cancellation also cancels the invoicing (Supplier Pay).
    virtual bool cancelaFaturamento() const = 0;
};

} // namespace kavro::edoc
