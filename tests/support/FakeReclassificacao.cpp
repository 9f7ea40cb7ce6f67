/*
 * Gives a test a scripted client in place of the real reclassification service. The fake and the
 * clients its factory makes share one Estado through a shared_ptr, so posts, script and count
 * outlive a freed client.
 */
#include "FakeReclassificacao.h"

#include "platform/core/Exceptions.h"

namespace kavro::test {
namespace {

class ClienteReclassificacaoFalso : public integrations::IReclassificacao {
public:
    explicit ClienteReclassificacaoFalso(std::shared_ptr<FakeReclassificacao::Estado> estado) : estado_(std::move(estado))
    {
        ++estado_->vivos;
    }
    ~ClienteReclassificacaoFalso() override { --estado_->vivos; }

    QString Post_Reclassificacao(const QString& id, const QString& operacao, const QString& tipo,
                                 const QString& jsonRetorno) override
    {
        // Recorded before the script is read, so a post answered by an error is listed too.
        estado_->posts.push_back({id, operacao, tipo, jsonRetorno});
        if (estado_->roteiro.empty())
            return QStringLiteral("OK");
        const FakeReclassificacao::Resposta r = estado_->roteiro.front();
        // Popped before the throw, so one scripted error is spent by one post; r is a copy and
        // outlives the entry.
        estado_->roteiro.pop_front();
        if (r.levanta)
            throw Error(r.texto);
        return r.texto;
    }

private:
    std::shared_ptr<FakeReclassificacao::Estado> estado_;
};

} // namespace

FakeReclassificacao::FakeReclassificacao() : estado_(std::make_shared<Estado>())
{
    instalada_ = std::make_unique<integrations::ReclassificacaoInstalada>(
        [estado = estado_]() -> std::unique_ptr<integrations::IReclassificacao> {
            return std::make_unique<ClienteReclassificacaoFalso>(estado);
        });
}

FakeReclassificacao::~FakeReclassificacao() = default;

} // namespace kavro::test
