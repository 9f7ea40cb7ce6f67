/*
 * Chooses and builds the manager for a company from its fiscal parameters. The service branch
 * delegates to a maker kept in a function-local static, so that maker has to be installed before a
 * service company is opened. The native branch builds the components first, then the form, and
 * publishes the form in its global pointer last.
 */
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"

#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/Exceptions.h"

namespace kavro::edoc {

namespace {

FabricaGerenciadorServico& fabricaServicoControle()
{
    // Created on first use, so it exists whenever the installer runs; it stays an empty function
    // until then.
    static FabricaGerenciadorServico fabrica;
    return fabrica;
}

} // namespace

const QString kGerenciadorServicoAusente =
    QStringLiteral("Atenção! A empresa %1 emite seus documentos pelo Manager eDoc (mensageiro \"M\"), mas o gerenciador do Manager eDoc"
                   " não está instalado. Nenhum documento foi aberto.");

void instalaFabricaGerenciadorServico(FabricaGerenciadorServico fabrica) { fabricaServicoControle() = std::move(fabrica); }

GerenciadorEdoc criarGerenciadorEdocEmpresa(bool, double codigo_empresa)
{
    const ParametrosFiscaisEmpresa parametros = carregarParametrosEmpresa(codigo_empresa);
    if (parametros.mensageiro == QLatin1String("M")) {
        // An empty std::function would throw a bare bad_function_call; this test gives the user a
        // message with the company instead.
        if (!fabricaServicoControle())
            throw Error(kGerenciadorServicoAusente.arg(qint64(codigo_empresa)));
        return fabricaServicoControle()(codigo_empresa);
    }
    // Cleared before anything is built: if a component or the form raises an error, the global
    // stays null instead of pointing at an earlier manager.
    F_eDoc_Nativo = nullptr;
    auto spdNFe = criarSpdNFe(parametros);
    auto spdCTe = criarSpdCTe(parametros);
    auto spdMDFe = criarSpdMDFe(parametros);
    TF_eDoc_Nativo* form = framework::makeForm<TF_eDoc_Nativo>();
    form->spdNFe = std::move(spdNFe);
    form->spdCTe = std::move(spdCTe);
    form->spdMDFe = std::move(spdMDFe);
    // The roads work over the form's components, so the components are moved in first.
    form->instalaRotas(form->rotasComponentes());
    F_eDoc_Nativo = form;
    return std::make_unique<GerenciadorEdocNativo>(form);
}

void instalaGerenciadoresEdoc() { instalaFabricaGerenciadorEdoc(&criarGerenciadorEdocEmpresa); }

void instalaGerenciadorEdocServico()
{
    instalaFabricaGerenciadorServico([](double) -> GerenciadorEdoc {
        F_eDoc = nullptr;
        TF_eDoc* form = framework::makeForm<TF_eDoc>();
        form->instalaRotas(form->rotasServico());
        F_eDoc = form;
        return std::make_unique<GerenciadorEdocServico>(form);
    });
}

} // namespace kavro::edoc
