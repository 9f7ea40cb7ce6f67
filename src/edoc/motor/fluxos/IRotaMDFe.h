#pragma once
// The road of MDF-e: how a manifest is asked of the authority, through the MDF-e component or through
// the fiscal-document service. A road holds only that transport; the workflow over it is FluxoMDFe's.
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/U_KAVRO_Retornos.h"

#include <QString>
#include <exception>
#include <optional>
#include <vector>

namespace kavro::edoc {

// One manifest of a send, committed in P with its document: `chaveLinha` the key its row had, `numero`
// its NUMERO_MDFE.
struct MDFeDoLote {
    TMDFe mdfe;
    QString chaveLinha;
    QString numero;
};

// The answer to a cancellation as the road read it: the authority's code (135 cancels), the protocol,
// the message, and the event's date ("dd/MM/yyyy HH:mm:ss") when the reply carries one.
struct RespostaCancelamentoMDFe {
    QString protocolo;
    QString codigo;
    QString mensagem;
    std::optional<QString> data;
};

class IRotaMDFe {
public:
    virtual ~IRotaMDFe() = default;

    // The consult of a key, normalised for the manifest `id_mdfe`.
    virtual core::TRetornoManager consultarMDFe(const QString& chave, double id_mdfe) = 0;
    // The request that resolves an open manifest (`numero` its NUMERO_MDFE) whose consult is
    // `consultado`; the answer to apply. A request answered with a failure is the road's to undo.
    virtual core::TRetornoManager pedirResolucaoMDFe(double id_mdfe, const QString& chave, const QString& numero,
                                                     const core::TRetornoManager& consultado) = 0;
    // A manifest the consult finds resolved is told to be corrected and sent again.
    virtual bool pedeCorrecaoDoResolvido() const = 0;
    // The authorised XML of a resolved manifest the record lacks, where the road keeps it.
    virtual void completarXmlMDFe(double id_mdfe, const core::TRetornoManager& resultado) = 0;
    // The answer applied: its XML and its state (D only while resolving).
    virtual void aplicarRetornoMDFe(const core::TRetornoManager& resultado, bool resolvendo) = 0;

    // Before a send is built: a road that may not send now raises.
    virtual void verificarEnvioMDFe() = 0;
    // The road asks one manifest per request under the lot's number (else the whole lot in one).
    virtual bool umMDFePorPedido() const = 0;
    // The request of the manifests of `lote` (one of them on a road of one per request): the answers
    // read, each with the key it was written for (chaveAcesso) and, where the answer is a text line,
    // that line (retorno_completo). A failure here is before the reply.
    virtual std::vector<core::TRetornoManager> pedirEnvioMDFe(const std::vector<MDFeDoLote>& lote) = 0;
    // Whether `falha`, raised by the last pedirEnvioMDFe, came before anything of the request left the
    // workstation (not converted or not signed, the connection refused): its manifests are then put back
    // as they were. False when in doubt: they stay in P for the resolve.
    virtual bool envioNaoTransmitidoMDFe(const std::exception& falha) const
    {
        (void)falha;
        return false;
    }
    // An answer of a send made the result to apply for its manifest (its XML kept where the road has it).
    virtual core::TRetornoManager retornoEnvioMDFe(const MDFeDoLote& mdfe, const core::TRetornoManager& leitura) = 0;

    // The cancellation event of an authorised manifest, asked inside its unit of work; the answer read
    // (a reply that is no answer raises).
    virtual RespostaCancelamentoMDFe pedirCancelamentoMDFe(double id_mdfe, const QString& justificativa) = 0;
    // The closing event of an authorised manifest, in the issuer's own municipality; a reply that is no
    // answer raises. The consult that follows tells whether it is closed.
    virtual void pedirEncerramentoMDFe(double id_mdfe) = 0;
};

} // namespace kavro::edoc
