#pragma once
// The reclassification client of the webhook integration (TReclassificacao): reports a closed or
// reopened document to the resource "Reclassificacao" of the integration API "QuorvaneWebhooks".
// The caller makes one per post through criaReclassificacao() and frees it. The client itself comes
// with the outside-service integrations; until one is installed the installed default posts nothing
// and answers that the integration is not available, so a configured webhook is never taken for
// posted. Tests install a fake. The header stands alone.
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace kavro::integrations {

class IReclassificacao {
public:
    virtual ~IReclassificacao() = default;
    // Posts document AId_Reclassificacao of type ATipoReclassificacao ("NF": an inbound invoice) with
    // operation AOperacao ("I" closed, "D" reopened). AJsonRetorno "N": a reply that is not a JSON
    // status "OK" is an error. Answers "OK" on success (also when the resource is disabled or the
    // document does not exist), the error's message otherwise; raises nothing itself.
    virtual QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                         const QString& ATipoReclassificacao, const QString& AJsonRetorno) = 0;
};

// What answers while no client is installed.
class ReclassificacaoIndisponivel : public IReclassificacao {
public:
    static QString mensagem()
    {
        return QStringLiteral("A integração de webhooks (reclassificação) não está disponível nesta instalação: "
                              "nada foi enviado.");
    }
    QString Post_Reclassificacao(const QString&, const QString&, const QString&, const QString&) override
    {
        return mensagem();
    }
};

using FabricaReclassificacao = std::function<std::unique_ptr<IReclassificacao>()>;

inline FabricaReclassificacao& fabricaReclassificacao()
{
    static FabricaReclassificacao fabrica;
    return fabrica;
}

// Installs the client (an empty function puts the default back).
inline void instalaReclassificacao(FabricaReclassificacao fabrica) { fabricaReclassificacao() = std::move(fabrica); }

// A client from the one installed, or the default.
inline std::unique_ptr<IReclassificacao> criaReclassificacao()
{
    if (const FabricaReclassificacao& f = fabricaReclassificacao())
        if (auto cliente = f())
            return cliente;
    return std::make_unique<ReclassificacaoIndisponivel>();
}

// Installs a client while it lives and puts the previous one back (tests).
class ReclassificacaoInstalada {
public:
    explicit ReclassificacaoInstalada(FabricaReclassificacao fabrica) : anterior_(fabricaReclassificacao())
    {
        instalaReclassificacao(std::move(fabrica));
    }
    ~ReclassificacaoInstalada() { instalaReclassificacao(std::move(anterior_)); }
    ReclassificacaoInstalada(const ReclassificacaoInstalada&) = delete;
    ReclassificacaoInstalada& operator=(const ReclassificacaoInstalada&) = delete;

private:
    FabricaReclassificacao anterior_;
};

} // namespace kavro::integrations
