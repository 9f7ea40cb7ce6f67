#pragma once
// TReclassificacao: reads one reclassification document ("OP" reclassification production order,
// "NF" inbound invoice, "FAT" the orders of a romaneio, "EP" deboning production order) and its
// items from the host session and posts it through the webhook connection to the resource
// "Reclassificacao" of the service "QuorvaneWebhooks".
#include "integrations/IReclassificacao.h"
#include "integrations/JsonIntegracao.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kavro::core {
class TDatabase;
}

namespace kavro::integrations {

class TConexao;

class TReclassificacao : public IReclassificacao {
public:
    // The webhook connection is made by each post; the default makes it from the library's
    // database component.
    using FabricaConexao = std::function<std::unique_ptr<TConexao>()>;
    TReclassificacao();
    explicit TReclassificacao(FabricaConexao fabrica);
    ~TReclassificacao() override;

    // "OK" when the document was accepted or there was nothing to send, else the message. Raises
    // only when the webhook connection cannot be made or the resource check fails.
    QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                 const QString& ATipoReclassificacao, const QString& AJsonRetorno) override;

    static QString mensagemSemItens();

    // The document of one reclassification (dados with its itens), or nothing when there is no
    // qualifying document; raises the message of the missing items.
    static std::optional<Json> documento(const QString& AId_Reclassificacao, const QString& ATipoReclassificacao);

private:
    FabricaConexao fabrica_;
};

} // namespace kavro::integrations
