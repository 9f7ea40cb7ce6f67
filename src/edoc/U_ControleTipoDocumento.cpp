/*
 * Chooses the manager for a company from its fiscal parameters. With mensageiro "M" it comes from
 * the installed service factory, or is provisional while none is installed; otherwise a native
 * form is built and wrapped. instalaGerenciadoresEdoc plugs this choice into criarGerenciadorEdoc,
 * so it must run before managers are requested.
 */
#include "edoc/U_ControleTipoDocumento.h"

#include "edoc/ComponentesFiscais.h"
#include "edoc/GerenciadorEdocProvisorio.h"
#include "edoc/U_eDoc_Nativo.h"
#include "framework/FramedForm.h"

namespace kavro::edoc {

namespace {

FabricaGerenciadorServico& fabricaServicoControle()
{
    static FabricaGerenciadorServico fabrica;
    return fabrica;
}

} // namespace

void instalaFabricaGerenciadorServico(FabricaGerenciadorServico fabrica) { fabricaServicoControle() = std::move(fabrica); }

GerenciadorEdoc criarGerenciadorEdocEmpresa(bool, double codigo_empresa)
{
    const ParametrosFiscaisEmpresa parametros = carregarParametrosEmpresa(codigo_empresa);
    if (parametros.mensageiro == QLatin1String("M")) {
        if (fabricaServicoControle())
            return fabricaServicoControle()(codigo_empresa);
        return std::make_unique<GerenciadorEdocProvisorio>(codigo_empresa);
    }
    // The components are created before the form, so a failure in one of them leaves no form
    // behind and the global stays null.
    F_eDoc_Nativo = nullptr;
    auto spdNFe = criarSpdNFe(parametros);
    auto spdCTe = criarSpdCTe(parametros);
    auto spdMDFe = criarSpdMDFe(parametros);
    TF_eDoc_Nativo* form = framework::makeForm<TF_eDoc_Nativo>();
    form->spdNFe = std::move(spdNFe);
    form->spdCTe = std::move(spdCTe);
    form->spdMDFe = std::move(spdMDFe);
    F_eDoc_Nativo = form;
    return std::make_unique<GerenciadorEdocNativo>(form);
}

void instalaGerenciadoresEdoc() { instalaFabricaGerenciadorEdoc(&criarGerenciadorEdocEmpresa); }

} // namespace kavro::edoc
