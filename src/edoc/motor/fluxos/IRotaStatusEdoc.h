#pragma once
// The status road of a company's emission mode: what the managers' group "Gerenciador e-Doc" asks of
// the back-end it reaches the authority through (the fiscal components or the fiscal-document
// service): the mode lists of the mode box, the emission form of the box's entry, whether the
// emission is in contingency, and the certificate's expiry notice. A road holds only that back-end's
// answers; the box, the labels and the error box are the manager's.
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/ModoEmissaoEdoc.h"

#include <QString>
#include <optional>

namespace kavro::edoc {

// A mode list as a road hands it to the mode box.
struct ModosEmissaoEdoc {
    ListaModosEmissao lista;
    // The box is filled with its change events running and its first entry left chosen (the
    // service's); otherwise none is chosen and the caller chooses (the components').
    bool primeiraEscolhida = false;
};

// The certificate's expiry notice as a road read it.
struct AvisoCertificadoEdoc {
    QString aviso;                       // lblInfoCertificado
    std::optional<QString> data;         // lblInfoDataCertificado; none: left as it was
    std::optional<bool> dataVermelha;    // the date in red; none: its colour left as it was
    QString falha;                       // not empty: the lookup failed, the error box's text
};

class IRotaStatusEdoc {
public:
    virtual ~IRotaStatusEdoc() = default;

    // The entries of the mode box on the NF-e pages and on the CT-e pages.
    virtual ModosEmissaoEdoc modosNFe() = 0;
    virtual ModosEmissaoEdoc modosCTe() = 0;
    // The emission form of the box's entry (`indice` its index, -1 for none; `texto` its text).
    virtual TFormaEmissao formaEmissaoNFe(int indice, const QString& texto) const = 0;
    // The CT-e's; nullopt leaves the caller's form as it was.
    virtual std::optional<TFormaEmissao> formaEmissaoCTe(int indice, const QString& texto) const = 0;
    // The emission is in a contingency mode (the reason group shows), the box on `indice`.
    virtual bool emContingenciaNFe(int indice) const = 0;
    virtual bool emContingenciaCTe(int indice) const = 0;
    // The expiry notice of the certificate of a kind ("nfe", "cte", "mdfe", "nfse"). A failure of the
    // lookup comes back in `falha`; only a silent abort is raised.
    virtual AvisoCertificadoEdoc avisoCertificado(const QString& tipo) = 0;
};

} // namespace kavro::edoc
