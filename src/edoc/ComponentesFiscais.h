#pragma once
// The implementations of the fiscal components: each registered under a name (the tax-authority
// simulator as "simulador"), the one the setting "edoc/componentes_fiscais" names chosen ("simulador"
// when unset), configured with the company's fiscal parameters.
#include "edoc/IFiscalComponents.h"

namespace kavro::edoc {

using FabricaSpdNFe = std::function<std::unique_ptr<TspdNFe>(const ParametrosFiscaisEmpresa&)>;
using FabricaSpdCTe = std::function<std::unique_ptr<TspdCTe>(const ParametrosFiscaisEmpresa&)>;

// Registers (or replaces) an implementation of the components under a name.
void registraComponentesFiscais(const QString& nome, FabricaSpdNFe nfe, FabricaSpdCTe cte);
// The name the setting chooses.
QString componentesFiscaisConfigurados();

// carregarParametrosEmpresa: the company's fiscal parameters (KAVRO_NFE.PARAMETROS with its company
// and state); empty values when the company has no parameters row.
ParametrosFiscaisEmpresa carregarParametrosEmpresa(double codigo_empresa);

// Components of the chosen implementation for these parameters; kavro::Error for a name that is not
// registered.
std::unique_ptr<TspdNFe> criarSpdNFe(const ParametrosFiscaisEmpresa& parametros);
std::unique_ptr<TspdCTe> criarSpdCTe(const ParametrosFiscaisEmpresa& parametros);

// Fills the factories of IFiscalComponents.h: the company's parameters, then the chosen implementation.
void instalaComponentesFiscais();

} // namespace kavro::edoc
