#pragma once
// The road of MDF-e: how a manifest is asked of the authority, through the MDF-e component or through
// the fiscal-document service. A road holds only that transport; the workflow over it is FluxoMDFe's.
#include "edoc/motor/U_KAVRO_Retornos.h"

#include <QString>

namespace kavro::edoc {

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
};

} // namespace kavro::edoc
