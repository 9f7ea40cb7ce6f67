#pragma once
// The binding of the SOAP trip-monitoring service (SiviraFull web service): the records of its trip
// and cancellation messages (Viagem, Entrega, NotaFiscal, Item, Retorno) as constant tables, the two
// operations the system calls, and the client bound to an address. Document style with literal parts,
// UTF-8; a transport error, an HTTP error or a SOAP fault raises with its own text, a refusal comes
// back as a Retorno whose Id is zero or negative.
#include "integrations/SoapDocumento.h"

#include <QString>
#include <memory>

namespace kavro::integrations {

extern const TipoRegistroSoap kTipoViagem;
extern const TipoRegistroSoap kTipoEntrega;
extern const TipoRegistroSoap kTipoNotaFiscal;
extern const TipoRegistroSoap kTipoItem;
extern const TipoRegistroSoap kTipoRetorno;

// The path of the service below the provider's host; the target namespace is the host and this path.
inline constexpr const char* kCaminhoSiviraFull = "/sivirafull/Service.asmx";

// The target namespace: the setting "ravex_soap/host" (scheme and host) or, when it is not set, the
// scheme and host of the address, followed by the service's path.
QString espacoNomesSiviraFull(const QString& endereco);

class SiviraFullWebServiceSoap {
public:
    explicit SiviraFullWebServiceSoap(const QString& endereco);

    // Registers the trip; the service's receipt.
    RegistroSoap ImportarViagem(const QString& Login, const QString& Senha, const RegistroSoap& Viagem);
    // Cancels the trip; the service's receipt.
    RegistroSoap CancelarViagem(const QString& Login, const QString& Senha, int IdViagem, const QString& Identificador,
                                const QString& Cnpj, const QString& Anomalia);

    const ServicoSoapDocumento& servico() const { return servico_; }

private:
    RegistroSoap retorno(const QString& operacao, const std::vector<ParteSoap>& partes);

    ServicoSoapDocumento servico_;
};

// A new client that posts to Endereco (which must not be empty), with the time-outs of the settings
// "ravex_soap/tempo_conexao_ms" and "ravex_soap/tempo_maximo_ms".
std::unique_ptr<SiviraFullWebServiceSoap> obterServicoViagem(const QString& Endereco);

} // namespace kavro::integrations
