/*
 * Binds the native cancellation dialog to the service manager that is shown. The public
 * constructor obtains the manager through the installed function and hands its queries to the base
 * dialog, which does the validation. "&OK" comes back through the callback given to the base, and
 * "&Sair" through SpeedButton3Click; both end in responde.
 */
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"

#include "platform/core/Exceptions.h"

#include <QPlainTextEdit>

namespace kavro::edoc {
namespace {

GerenciadorCancelamentoAberto& gerenciadorCancelamentoAberto()
{
    static GerenciadorCancelamentoAberto gerenciador;
    return gerenciador;
}

std::unique_ptr<IGerenciadorCancelamento> gerenciadorDoDialogoCancelamento()
{
    // The installed function is tested before it is called, since calling an empty std::function
    // throws. It may also return null, which ends in the same error.
    std::unique_ptr<IGerenciadorCancelamento> g = gerenciadorCancelamentoAberto() ? gerenciadorCancelamentoAberto()() : nullptr;
    if (!g)
        throw Error(QStringLiteral("O Gerenciador e-Doc não está aberto."));
    return g;
}

} // namespace

void instalaGerenciadorCancelamento(GerenciadorCancelamentoAberto gerenciador) { gerenciadorCancelamentoAberto() = std::move(gerenciador); }

TF_eDocCancelamento::TF_eDocCancelamento(QWidget* AOwner) : TF_eDocCancelamento(AOwner, gerenciadorDoDialogoCancelamento()) {}

// The base is initialised before gerenciador_, so its arguments are read while the parameter still
// owns the manager; the move comes after.
TF_eDocCancelamento::TF_eDocCancelamento(QWidget* AOwner, std::unique_ptr<IGerenciadorCancelamento> gerenciador)
    : TF_eDocNFeCancelamento(AOwner, gerenciador->selecaoCancelamento(), gerenciador->parametrosVendasCancelamento(), false,
                             [](QObject* sender) {
                                 // "&OK": the values the confirmation set
                                 auto* d = static_cast<TF_eDocCancelamento*>(sender);
                                 d->responde(d->vReimprime, true);
                             }),
      gerenciador_(std::move(gerenciador))
{
    setObjectName(QStringLiteral("F_eDocCancelamento"));
    // Makes the base's FormDestroy return before it calls the callback, so destroying the dialog
    // sends the manager no answer.
    retornoAoDestruir_ = false;
}

bool TF_eDocCancelamento::notaFaturamento() const { return gerenciador_->abaRomaneioVisivel(); }

void TF_eDocCancelamento::responde(int reimprime, bool cancelamento_nota)
{
    gerenciador_->dadosCancelamento(MemoJustificativaCancelamento->toPlainText(), vMotivoCancelamento, reimprime, vRecepcaoFisica, vPedidoDestino,
                                    cancelamento_nota);
}

void TF_eDocCancelamento::SpeedButton3Click()
{
    atualizaDadosCancelamento();
    // Motive, reception and order still travel with the answer; the false flag marks it as no
    // cancellation.
    responde(0, false);
    removeFiltroSelecao();
    close();
}

} // namespace kavro::edoc
