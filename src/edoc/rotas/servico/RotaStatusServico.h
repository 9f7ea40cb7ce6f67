#pragma once
// The status road through the fiscal-document service (IRotaStatusEdoc): the service's mode lists
// (the NF-e's with the company's contingency server), the emission form by the box's entry, the
// contingency by the box's choice and the certificate's expiry date as the service reports it.
#include "edoc/motor/fluxos/IRotaStatusEdoc.h"

#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;

// What the road reads of the manager: its service connection, its parameter row (svc, edoc_grupo,
// CNPJ, cidade, qtd_dias_notificacao) and how that row is reopened for the current company.
struct ContextoStatusServico {
    const ConexaoServicoEdoc* servico = nullptr;
    db::Query* parametros = nullptr;
    std::function<void()> reabreParametros;
};

class RotaStatusServico : public IRotaStatusEdoc {
public:
    explicit RotaStatusServico(ContextoStatusServico contexto) : c_(std::move(contexto)) {}

    // "Normal", "FS-DA", the parameter row's svc when it has a row, "EPEC"; the parameters reopened first.
    ModosEmissaoEdoc modosNFe() override;
    // "Normal", "FS-DA", "SVC-RS", "SVC-SP".
    ModosEmissaoEdoc modosCTe() override;
    // The second entry FS-DA (5) whatever its text; "SVC-AN" 6, "SVC-RS" 7, "EPEC" 4; else Normal (1).
    TFormaEmissao formaEmissaoNFe(int indice, const QString& texto) const override;
    // By the entry: FS-DA 5, SVC-RS 7, SVC-SP 8; else Normal (1).
    std::optional<TFormaEmissao> formaEmissaoCTe(int indice, const QString& texto) const override;
    // Any entry past the first.
    bool emContingenciaNFe(int indice) const override { return indice > 0; }
    bool emContingenciaCTe(int indice) const override { return indice > 0; }
    // The service's date text of the kind's certificate (its colour cleared first); an empty reply has
    // no date ("Data de Validade do Certificado não encontrada!"); any failure but a silent abort is the
    // notice's `falha`.
    AvisoCertificadoEdoc avisoCertificado(const QString& tipo) override;

private:
    ContextoStatusServico c_;
};

} // namespace kavro::edoc
