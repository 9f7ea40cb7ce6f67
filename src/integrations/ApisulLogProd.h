#pragma once
// The binding of ApisulLog's SMP risk-management service (ISMP): its records as constant tables in
// their data contracts, the table of its twelve operations with their parameters, results and
// namespaces, and the client of the three the system calls (InsereSMP, BuscaSMP, CancelaSMP).
// Document/literal SOAP 1.1, UTF-8; an element goes into a request only when it was assigned. The
// wrapper and `token` lie in the service namespace, each record in its contract's namespace; the
// SOAPAction is the service namespace, "ISMP/" and the operation. A transport failure, a SOAP fault
// or an unreadable reply raises; a refusal is a reply whose TransacaoOk is false.
//
// Settings (no built-in value): "apisul/endereco" the endpoint, "apisul/espaco_nomes" the service
// namespace, "apisul/raiz_contratos" the data contracts' root URI; "apisul/tempo_conexao_ms" and
// "apisul/tempo_maximo_ms" the time-outs.
#include "integrations/SoapDocumento.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <span>

namespace kavro::integrations {

// The data contracts of the binding.
inline constexpr const char* kContratoModeloSmp = "ApisulLog.Integracao.Modelo";
inline constexpr const char* kContratoChamadaSmp = "ApisulLog.Integracao.Modelo.Chamada";
inline constexpr const char* kContratoRetornoIntegracaoSmp = "ApisulLog.Integracao.Modelo.Retorno";
inline constexpr const char* kContratoRetornoSmp = "ApisulLog.Modelo.Retorno";
inline constexpr const char* kContratoFiltroPlanoViagemSmp = "ApisulLog.Modelo.Filtro.SMPPlanoViagem";
inline constexpr const char* kContratoPreSmp = "ApisulLog.Negocio.Integracao.Modelo.REST.PreSMP";
inline constexpr const char* kContratoRetornoPreSmp = "ApisulLog.Negocio.Integracao.Modelo.Retorno";

extern const TipoRegistroSoap kTipoBaseModeloIntegracao;
extern const TipoRegistroSoap kTipoSMPModeloIntegracao;
extern const TipoRegistroSoap kTipoMotoristaModeloIntegracao;
extern const TipoRegistroSoap kTipoVeiculoModeloIntegracao;
extern const TipoRegistroSoap kTipoRastreadorModeloIntegracao;
extern const TipoRegistroSoap kTipoSMPPontoModeloIntegracao;
extern const TipoRegistroSoap kTipoSMPPontoCargaModeloIntegracao;
extern const TipoRegistroSoap kTipoSMPPontoDocumentoSMPModeloIntegracao;
extern const TipoRegistroSoap kTipoCoordenada;
extern const TipoRegistroSoap kTipoBuscaSMPModeloIntegracao;
extern const TipoRegistroSoap kTipoCancelaSMPModeloIntegracao;
extern const TipoRegistroSoap kTipoRetornoMensagem;
extern const TipoRegistroSoap kTipoRetornoModelo;
extern const TipoRegistroSoap kTipoRetornoMensagemModelo;
extern const TipoRegistroSoap kTipoRetornoInsereSMP;
extern const TipoRegistroSoap kTipoRetornoBuscaSMP;
extern const TipoRegistroSoap kTipoRetornoCancelaSMP;

// A type the binding names: a record or a list ("ArrayOf" and its item's record), with its contract.
struct TipoNomeadoSmp {
    const char* nome;
    const char* contrato;
    const char* item = nullptr;   // the entries' element name of a list
};
std::span<const TipoNomeadoSmp> tiposNomeadosSmp();

// One operation of ISMP, in the interface's order: its parameters ("token" int first, then the record
// or list, as "name:Type"), its result, and the contracts of the parameter record and of the result.
struct OperacaoSmp {
    const char* nome;
    const char* parametros[3];
    const char* resultado;
    const char* contratoParametro;   // none when the operation takes only the token
    const char* contratoResultado;
};
std::span<const OperacaoSmp> operacoesSmp();

// The service's settings; a missing one makes the service unusable.
struct ConfiguracaoSmp {
    QString endereco, espacoNomes, raizContratos;
    // The text of the first missing setting; empty when none is missing.
    QString falta() const;
};
ConfiguracaoSmp configuracaoSmp();

// The SOAP client component: where it sends, or the service description it binds through, and the
// hook that sees every outgoing request.
struct ComponenteSoap {
    QString URL;
    QString WSDLLocation, Service, Port;
    std::function<void(const QString& MethodName, const QByteArray& SOAPRequest)> OnBeforeExecute;
};

class ISMP {
public:
    virtual ~ISMP() = default;
    virtual RegistroSoap InsereSMP(int token, const RegistroSoap& smp) = 0;                            // RetornoInsereSMP
    virtual RegistroSoap BuscaSMP(int token, const RegistroSoap& buscaSMPModeloIntegracao) = 0;        // RetornoBuscaSMP
    virtual RegistroSoap CancelaSMP(int token, const RegistroSoap& cancelaSMPModeloIntegracao) = 0;    // RetornoCancelaSMP
};

// ISMP bound to the service: Addr, or when it is empty the endpoint of the settings (with UseWSDL its
// description, the endpoint and "?singleWsdl", read for service "SMP", port "BasicHttpBinding_ISMP").
// Without a component the interface makes its own. Error when a setting is missing.
std::unique_ptr<ISMP> ObterClienteSMP(bool UseWSDL = false, const QString& Addr = {}, ComponenteSoap* HTTPRIO = nullptr);

} // namespace kavro::integrations
