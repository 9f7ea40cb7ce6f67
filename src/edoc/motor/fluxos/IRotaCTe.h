#pragma once
// The road of the plant's own CT-e: how a CT-e is asked of the authority, through the CT-e component
// or through the fiscal-document service. A road holds only that transport; what is committed before
// it is asked and what of its answer is applied is the workflow's (FluxoCTe).
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/IImplementsEdoc.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

namespace kavro::edoc {

struct DadosCancelamentoNFe;

// One CT-e's cancellation as a road asks it.
struct PedidoCancelamentoCTe {
    double id_cte = 0;
    QString chave;
    QString protocolo;   // the authorisation's
    QString justificativa;
    QString fuso;        // the zone of the company's state
    QString cnpj;        // the CT-e issuer's
};

// The answer to a cancellation as the road read it: the authority's code (101 or 135 cancel), the
// protocol, the message, and the event's date and XML where the reply carries them. `situacao` is the
// component's event status (219 is judged by its code alone).
struct RespostaCancelamentoCTe {
    QString protocolo;
    QString codigo;
    QString mensagem;
    QString situacao;
    QString descricaoSituacao;
    QString dataCancelamento;
    QStringList xml;
};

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

    // Before a send is built: a road that may not send now raises.
    virtual void verificarEnvioCTe() {}
    // The road asks the CT-e of a send in one batch (pedirEnvioLoteCTe), else one per request.
    virtual bool loteCTe() const { return false; }

    // The request of several CT-e committed in P with their documents in one request (a batch): the lines
    // of its answer, each with the key it was written for (chaveAcesso) and its text (retorno_completo).
    // A failure here is before the reply. A road that asks one CT-e per request refuses it.
    virtual std::vector<core::TRetornoManager> pedirEnvioLoteCTe(const std::vector<TCTe>& lote) = 0;
    // Whether `falha`, raised by the last pedirEnvioCTe or pedirEnvioLoteCTe, came before anything of the
    // request left the workstation (not converted or not signed, the connection refused): its CT-e are
    // then put back as they were. False when in doubt: they stay in P for the resolve.
    virtual bool envioNaoTransmitidoCTe(const std::exception& falha) const
    {
        (void)falha;
        return false;
    }
    // One line of a batch's answer made the result to apply for its CT-e.
    virtual core::TRetornoManager retornoLoteCTe(const TCTe& cte, const core::TRetornoManager& linha) = 0;

    // The database side of a cancellation inside its unit of work, before the authority is asked.
    virtual void cancelarCTeNoBanco(double id_cte, const QString& dataCancelamento, DadosCancelamentoNFe& dados) = 0;
    // The request of one cancellation inside that unit of work; the answer read (a reply that is no
    // answer raises).
    virtual RespostaCancelamentoCTe pedirCancelamentoCTe(const PedidoCancelamentoCTe& pedido) = 0;
    // The event's date and XML of a cancelled answer where the road keeps them apart from the reply.
    virtual void completarCancelamentoCTe(const PedidoCancelamentoCTe& pedido, RespostaCancelamentoCTe& resposta) = 0;
};

} // namespace kavro::edoc
