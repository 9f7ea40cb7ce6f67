/*
 * Binds the insurer's SOAP interface to a client that carries out a single operation.
 * obterProxyAverbacao settles address and transport, from its arguments or from the settings, and
 * hands back a ClienteATM holding both; averbaCTe20 then sends through chamaSoap, while the other
 * operations raise an Error. The settings are read when the proxy is made, so a later change
 * reaches only proxies made after it.
 */
#include "integrations/U_AverbacaoSeguroATM.h"

#include "platform/core/Settings.h"

namespace kavro::edoc {
namespace {

class ClienteATM : public ATMWebSvrPortType {
public:
    ClienteATM(QString endereco, TransporteSoap transporte) : endereco_(std::move(endereco)), transporte_(std::move(transporte)) {}

    QString averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe) override
    {
        return chamaSoap(endereco_, kNamespaceATM, QStringLiteral("averbaCTe20"),
                         {{QStringLiteral("usuario"), usuario},
                          {QStringLiteral("senha"), senha},
                          {QStringLiteral("codatm"), codatm},
                          {QStringLiteral("xmlCTe"), xmlCTe}},
                         transporte_);
    }

    // Declared by the service, not used by the system.
    QString averbaCTe(const QString&, const QString&, const QString&, const QString&) override { return naoUsada("averbaCTe"); }
    QString averbaNFe(const QString&, const QString&, const QString&, const QString&) override { return naoUsada("averbaNFe"); }
    QString averbaNFe20(const QString&, const QString&, const QString&, const QString&) override { return naoUsada("averbaNFe20"); }
    QString averbaATM(const ParametrosSoap&) override { return naoUsada("averbaATM"); }
    QString listaErros(const QString&, const QString&, const QString&) override { return naoUsada("listaErros"); }
    QString AddBackMail(const QString&, const QString&, const QString&, const QString&, const QString&, const QString&,
                        const QString&, const QString&, const QString&, const QString&) override
    {
        return naoUsada("AddBackMail");
    }

private:
    static QString naoUsada(const char* operacao)
    {
        // Raises instead of answering an empty text, which lerRetornoAverbacao would take for an
        // error reply of the insurer.
        throw Error(QStringLiteral("A operação %1 do serviço de averbação não é usada pelo sistema.").arg(QLatin1String(operacao)));
    }

    QString endereco_;
    TransporteSoap transporte_;
};

} // namespace

QString enderecoAverbacao()
{
    QString s = setting(QStringLiteral("averbacao/endereco")).toString().trimmed();
    // The slashes go before the empty test, so a setting of just "/" counts as not configured.
    // "host/ws//" becomes "host/ws", to which obterProxyAverbacao adds "/index.soap".
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    if (s.isEmpty())
        throw Error(QStringLiteral("O endereço do serviço de averbação da seguradora não está configurado (averbacao/endereco)."));
    return s;
}

std::unique_ptr<ATMWebSvrPortType> obterProxyAverbacao(bool useWsdl, const QString& address, const TransporteSoap* transport)
{
    if (useWsdl)
        throw Error(QStringLiteral("A descrição do serviço de averbação não é lida: use o endereço do serviço."));
    // A transport given by the caller is used as it stands: averbacao/arquivo_ca is then not read.
    TransporteSoap t = transport ? *transport : TransporteSoap{};
    if (!transport)
        t.caFile = setting(QStringLiteral("averbacao/arquivo_ca")).toString();
    // A given address is taken whole, without "/index.soap", and the endpoint setting is then not
    // needed at all.
    const QString endereco = address.trimmed().isEmpty() ? enderecoAverbacao() + QStringLiteral("/index.soap") : address.trimmed();
    return std::make_unique<ClienteATM>(endereco, t);
}

} // namespace kavro::edoc
