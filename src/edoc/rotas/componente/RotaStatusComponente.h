#pragma once
// The status road through the fiscal components (IRotaStatusEdoc): the mode lists by the state of
// each component, the emission form read from the box's text, the contingency by the component's own
// mode and the certificate's expiry date as the component reads it.
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/fluxos/IRotaStatusEdoc.h"

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// What the road reads of the manager: its components and its parameter row (qtd_dias_notificacao).
struct ContextoStatusComponente {
    TspdNFe* spdNFe = nullptr;
    TspdCTe* spdCTe = nullptr;
    TspdMDFe* spdMDFe = nullptr;
    db::Query* parametros = nullptr;
};

class RotaStatusComponente : public IRotaStatusEdoc {
public:
    explicit RotaStatusComponente(ContextoStatusComponente contexto) : c_(contexto) {}

    ModosEmissaoEdoc modosNFe() override;
    ModosEmissaoEdoc modosCTe() override;
    TFormaEmissao formaEmissaoNFe(int indice, const QString& texto) const override;
    // None while the box has no entry chosen or for a text no CT-e form has.
    std::optional<TFormaEmissao> formaEmissaoCTe(int indice, const QString& texto) const override;
    bool emContingenciaNFe(int indice) const override;
    bool emContingenciaCTe(int indice) const override;
    // The component of the kind's date against the server's date, 50 days of notice without a
    // parameter row; any failure is the notice's `falha`.
    AvisoCertificadoEdoc avisoCertificado(const QString& tipo) override;

private:
    ContextoStatusComponente c_;
};

} // namespace kavro::edoc
