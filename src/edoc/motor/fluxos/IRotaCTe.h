#pragma once
// The road of the plant's own CT-e: how a CT-e is asked of the authority, through the CT-e component
// or through the fiscal-document service. A road holds only that transport; what is committed before
// it is asked and what of its answer is applied is the workflow's (FluxoCTe).
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/IImplementsEdoc.h"

#include <QString>
#include <optional>

namespace kavro::edoc {

// The authority is stopped: the road has said why in the log and the operation ends in silence.
class AutoridadeParalisada : public Abort {};

class IRotaCTe {
public:
    virtual ~IRotaCTe() = default;

    // The consult of a key, normalised for the CT-e `id_cte`.
    virtual core::TRetornoManager consultarCTe(const QString& chave, double id_cte) = 0;
    // The request of one CT-e already committed in P with its document (`chaveLinha` the key its row had):
    // the answer read from the reply, or nullopt when the road leaves the CT-e to the resolve. A failure
    // here is before the reply.
    virtual std::optional<core::TRetornoManager> pedirEnvioCTe(const TCTe& cte, const QString& chaveLinha) = 0;
    // The answer of a send made the result to apply (its XML kept where the road has it).
    virtual core::TRetornoManager retornoEnvioCTe(const TCTe& cte, const QString& chaveLinha, const core::TRetornoManager& leitura) = 0;
    // The request that resolves an open CT-e whose consult is `consultado`; the answer to apply. A
    // request answered with a failure is the road's to undo (the service's discard and D).
    virtual core::TRetornoManager pedirResolucaoCTe(double id_cte, const QString& chave, const core::TRetornoManager& consultado) = 0;
    // The authorised XML of a resolved CT-e the record lacks, where the road keeps it.
    virtual void completarXmlCTe(double id_cte, const core::TRetornoManager& resultado) = 0;
    // The answer applied: its XML and its state (D only with `aplicaDigitacao`).
    virtual void aplicarSituacaoCTe(const core::TRetornoManager& resultado, bool aplicaDigitacao) = 0;
};

} // namespace kavro::edoc
