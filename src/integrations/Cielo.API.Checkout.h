#pragma once
// TCieloCheckout: the card payment-link checkout client. Each of the eight operations on one sales
// order runs on a checkout connection of its own (TQuorvaneCheckoutConn): it reads the order with its
// charge kind, checks what the operation needs, renews the bearer token when it has expired, calls
// the operation's resource of the order's checkout service and stores the reply in the order and its
// card history. None raises: the result is "OK" or the message of what went wrong.
#include "integrations/ICieloCheckout.h"

#include <QString>

namespace kavro::core {
class TDatabase;
}

namespace kavro::integrations {

class TQuorvaneCheckoutConn;
struct TPedido;

class TCieloCheckout : public ICieloCheckout {
public:
    // On the library's database component.
    TCieloCheckout();
    explicit TCieloCheckout(const core::TDatabase& host);

    QString CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno) override;
    QString CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno) override;

    // The calling system; with "MarendoCRM" a new link describes the order by its products only.
    // Nothing in this library sets it.
    QString sistemaChamador;

    struct Operacao;

private:
    QString executa(const Operacao& operacao, const QString& AIdPedido, QString& AJsonRetorno);
    const core::TDatabase* host() const;

    const core::TDatabase* host_ = nullptr;
};

// Whether the order's latest authorisation validity of its link (history operation 'A'; the order's
// DATA_ENTREGA when none has one) is not before the database's current date and time.
bool VerificaDataVigente(const TQuorvaneCheckoutConn& conexao, double sequencialPedido);

// The bearer token of the service, renewed through its "Token" resource when it has expired (the
// workstation's clock not before VALIDADE_TOKEN, or no validity); raises "Falha ao gerar novo token.".
void ValidaToken(TQuorvaneCheckoutConn& conexao, const core::TDatabase& host, const QString& AIdAPI, const QString& AIdPedido);

} // namespace kavro::integrations
