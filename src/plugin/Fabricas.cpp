#include "plugin/Fabricas.h"

#include "plugin/SaidaBoletoPadrao.h"

#include "edoc/GerenciadorEdocProvisorio.h"
#include "edoc/IImplementsEdoc.h"
#include "framework/FramedForm.h"
#include "integrations/IReclassificacao.h"
#include "integrations/Webhooks.API.Reclassificacao.h"
#include "xmlimport/IDadosXml.h"
#include "xmlimport/U_Dados_XML_Novo.h"

namespace kavro::plugin {

void instalaFabricas()
{
    static SaidaBoletoPadrao saidaBoleto;
    banking::definirSaidaBoleto(&saidaBoleto);
    // until the fiscal-document managers come: the stand-in manager
    edoc::instalaFabricaGerenciadorEdoc([](bool, double codigoEmpresa) -> edoc::GerenciadorEdoc {
        return std::make_unique<edoc::GerenciadorEdocProvisorio>(codigoEmpresa);
    });
    // the reclassification webhook: one client a post, on its own database session
    integrations::instalaReclassificacao(
        []() -> std::unique_ptr<integrations::IReclassificacao> { return std::make_unique<integrations::TReclassificacao>(); });
    xmlimport::instalaFabricaDadosXml(
        [](QWidget* owner) -> QDialog* { return framework::makeForm<xmlimport::TF_Dados_XML_Novo>(owner); });
}

} // namespace kavro::plugin
