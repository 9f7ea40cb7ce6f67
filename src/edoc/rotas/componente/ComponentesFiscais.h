#pragma once
// The implementations of the fiscal components: each registered under a name, the one the setting
// "edoc/componentes_fiscais" names chosen. There is no default: unset, every operation that would reach
// the tax authority is refused with one message naming the setting. A name not registered in the
// process is looked for as a library beside the plug-in, "libkavro_componentes_<name>.so", whose entry
// point `kavro_componentes_fiscais` fills the implementation (the tax-authority simulator, "simulador",
// is such a library, outside the plug-in); and the preparation of a component for a company: the kind's defaults, its
// configuration file ("nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini" in the
// host's folder) and then the company's CNPJ, state, certificate and logo.
#include "edoc/motor/IFiscalComponents.h"

namespace kavro::edoc {

// Each makes a component with its implementation's own values; criarSpd* then prepares it.
struct ImplementacaoComponentesFiscais {
    std::function<std::unique_ptr<TspdNFe>()> nfe;
    std::function<std::unique_ptr<TspdCTe>()> cte;
    std::function<std::unique_ptr<TspdMDFe>()> mdfe;
    std::function<std::unique_ptr<TspdNFCe>()> nfce;
};

// The entry point of a library of components.
using EntradaComponentesFiscais = void (*)(ImplementacaoComponentesFiscais* implementacao);
inline constexpr const char* kEntradaComponentesFiscais = "kavro_componentes_fiscais";
inline constexpr const char* kNomeSimulador = "simulador";

// Registers (or replaces) an implementation of the components under a name.
void registraComponentesFiscais(const QString& nome, ImplementacaoComponentesFiscais implementacao);
// The name the setting chooses; empty when unset.
QString componentesFiscaisConfigurados();
// The refusal when no components are chosen.
QString mensagemSemComponentesFiscais();
// kavro::Error with that message when no components are chosen.
void exigeComponentesConfigurados();
// What the managers show of the components in use: "Simulador — sem valor fiscal" for the simulator,
// the setting's name otherwise, the refusal's short form when none is chosen.
QString descricaoComponentesFiscais();

// carregarParametrosEmpresa: the company's fiscal parameters (KAVRO_NFE.PARAMETROS with its company
// and state); empty values when the company has no parameters row. A database error passes on.
ParametrosFiscaisEmpresa carregarParametrosEmpresa(double codigo_empresa);

// The folder of the components' configuration files: the setting "edoc/pasta_configuracao_fiscal"
// when set, otherwise the folder of the host's executable.
QString pastaConfiguracaoFiscal();

// The defaults of each kind before its file is loaded.
ConfiguracaoSpd configuracaoPadraoNFe();
ConfiguracaoSpd configuracaoPadraoCTe();
ConfiguracaoSpd configuracaoPadraoMDFe();
ConfiguracaoSpd configuracaoPadraoNFCe();

// Loads the kind's file and then the company values: without the file nothing changes (defaults, no
// company values, no error); a file that cannot be read, or a line or value it cannot take, raises
// kavro::Error; CNPJ, UF, certificate path and password then come from the company and win over the
// file, and the logo too when the company has one.
void configurarSpdNFe(TspdNFe& componente, const ParametrosFiscaisEmpresa& parametros);
void configurarSpdCTe(TspdCTe& componente, const ParametrosFiscaisEmpresa& parametros);
void configurarSpdMDFe(TspdMDFe& componente, const ParametrosFiscaisEmpresa& parametros);
void configurarSpdNFCe(TspdNFCe& componente, const ParametrosFiscaisEmpresa& parametros);

// Components of the chosen implementation, with the kind's defaults, configured for these parameters;
// kavro::Error for a name that is not registered or a kind it does not offer.
std::unique_ptr<TspdNFe> criarSpdNFe(const ParametrosFiscaisEmpresa& parametros);
std::unique_ptr<TspdCTe> criarSpdCTe(const ParametrosFiscaisEmpresa& parametros);
std::unique_ptr<TspdMDFe> criarSpdMDFe(const ParametrosFiscaisEmpresa& parametros);
std::unique_ptr<TspdNFCe> criarSpdNFCe(const ParametrosFiscaisEmpresa& parametros);

// Fills the factories of IFiscalComponents.h: the company's parameters, then the chosen implementation.
void instalaComponentesFiscais();

} // namespace kavro::edoc
