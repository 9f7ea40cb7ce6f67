#pragma once
// The card payment-link checkout client (TCieloCheckout): the eight operations on one sales order
// paid by a card link. Each takes the order's SEQUENCIAL_PEDIDO as text, hands the service's reply
// text back in AJsonRetorno and answers "OK" or the message of what went wrong; none raises. The
// caller makes one through criaCieloCheckout() and frees it. Until the client is installed the
// default answers that the checkout is not available, never "OK". The header stands alone.
#include <QString>
#include <functional>
#include <memory>
#include <utility>

namespace kavro::integrations {

class ICieloCheckout {
public:
    virtual ~ICieloCheckout() = default;
    virtual QString CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    virtual QString AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    virtual QString ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    virtual QString ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    virtual QString ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    virtual QString ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    virtual QString CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno) = 0;
    virtual QString CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno) = 0;
};

// What answers while no client is installed.
class CieloCheckoutIndisponivel : public ICieloCheckout {
public:
    static QString mensagem()
    {
        return QStringLiteral("O checkout de pagamento por cartão não está disponível nesta instalação: nada foi enviado.");
    }
    QString CriarLinkPagamento(const QString&, QString& r) override { return nada(r); }
    QString AtualizarLinkPagamento(const QString&, QString& r) override { return nada(r); }
    QString ConsultarLinkPagamento(const QString&, QString& r) override { return nada(r); }
    QString ExcluirLinkPagamento(const QString&, QString& r) override { return nada(r); }
    QString ConsultarPagamentoIDLink(const QString&, QString& r) override { return nada(r); }
    QString ConsultarPagamentoCheckoutOrderNumber(const QString&, QString& r) override { return nada(r); }
    QString CapturarTransacao(const QString&, QString& r) override { return nada(r); }
    QString CancelarTransacao(const QString&, QString& r) override { return nada(r); }

private:
    static QString nada(QString& retorno)
    {
        retorno.clear();
        return mensagem();
    }
};

using FabricaCieloCheckout = std::function<std::unique_ptr<ICieloCheckout>()>;

inline FabricaCieloCheckout& fabricaCieloCheckout()
{
    static FabricaCieloCheckout fabrica;
    return fabrica;
}

// Installs the client (an empty function puts the default back).
inline void instalaCieloCheckout(FabricaCieloCheckout fabrica) { fabricaCieloCheckout() = std::move(fabrica); }

// A client from the one installed, or the default.
inline std::unique_ptr<ICieloCheckout> criaCieloCheckout()
{
    if (const FabricaCieloCheckout& f = fabricaCieloCheckout())
        if (auto cliente = f())
            return cliente;
    return std::make_unique<CieloCheckoutIndisponivel>();
}

// Installs a client while it lives and puts the previous one back (tests).
class CieloCheckoutInstalado {
public:
    explicit CieloCheckoutInstalado(FabricaCieloCheckout fabrica) : anterior_(fabricaCieloCheckout())
    {
        instalaCieloCheckout(std::move(fabrica));
    }
    ~CieloCheckoutInstalado() { instalaCieloCheckout(std::move(anterior_)); }
    CieloCheckoutInstalado(const CieloCheckoutInstalado&) = delete;
    CieloCheckoutInstalado& operator=(const CieloCheckoutInstalado&) = delete;

private:
    FabricaCieloCheckout anterior_;
};

} // namespace kavro::integrations
