/*
 * Gives the code under test a checkout client whose operations all go through one recording and
 * answering method. The fake and the clients it hands out share one state object, so a test can
 * add replies and read calls while the code under test owns its client. Replies are used in the
 * order they were added, whichever operation asks.
 */
#include "FakeCieloCheckout.h"

namespace kavro::test {
namespace {

class ClienteCieloFalso : public integrations::ICieloCheckout {
public:
    explicit ClienteCieloFalso(std::shared_ptr<FakeCieloCheckout::Estado> estado) : estado_(std::move(estado)) {}

    QString CriarLinkPagamento(const QString& id, QString& r) override { return chamada("CriarLinkPagamento", id, r); }
    QString AtualizarLinkPagamento(const QString& id, QString& r) override { return chamada("AtualizarLinkPagamento", id, r); }
    QString ConsultarLinkPagamento(const QString& id, QString& r) override { return chamada("ConsultarLinkPagamento", id, r); }
    QString ExcluirLinkPagamento(const QString& id, QString& r) override { return chamada("ExcluirLinkPagamento", id, r); }
    QString ConsultarPagamentoIDLink(const QString& id, QString& r) override { return chamada("ConsultarPagamentoIDLink", id, r); }
    QString ConsultarPagamentoCheckoutOrderNumber(const QString& id, QString& r) override
    {
        return chamada("ConsultarPagamentoCheckoutOrderNumber", id, r);
    }
    QString CapturarTransacao(const QString& id, QString& r) override { return chamada("CapturarTransacao", id, r); }
    QString CancelarTransacao(const QString& id, QString& r) override { return chamada("CancelarTransacao", id, r); }

private:
    QString chamada(const char* operacao, const QString& id, QString& retorno)
    {
        // Recorded before the reply is chosen, so the list also holds calls made after the script
        // ran out.
        estado_->chamadas.push_back({QString::fromLatin1(operacao), id});
        FakeCieloCheckout::Resposta r;
        if (!estado_->roteiro.empty()) {
            r = estado_->roteiro.front();
            estado_->roteiro.pop_front();
        }
        // Assigned on every call, so text left in the caller's variable by an earlier one does not
        // survive.
        retorno = r.jsonRetorno;
        return r.resultado;
    }
    std::shared_ptr<FakeCieloCheckout::Estado> estado_;
};

} // namespace

FakeCieloCheckout::FakeCieloCheckout() : estado_(std::make_shared<Estado>())
{
    // The factory holds its own reference to the state, so a client that outlives the fake still
    // has valid state to write to.
    instalado_ = std::make_unique<integrations::CieloCheckoutInstalado>(
        [estado = estado_]() -> std::unique_ptr<integrations::ICieloCheckout> { return std::make_unique<ClienteCieloFalso>(estado); });
}

// Members go in reverse order: the installation ends first, then this object's hold on the state.
FakeCieloCheckout::~FakeCieloCheckout() = default;

} // namespace kavro::test
