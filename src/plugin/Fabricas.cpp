#include "plugin/Fabricas.h"

#include "plugin/SaidaBoletoPadrao.h"

#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "banking/register/ICadastroBancos.h"
#include "banking/register/U_Banco.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/papeis/FormularioPreImpressoEdoc.h"
#include "framework/forms/U_Erro.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/FramedForm.h"
#include "inbound/workspace/U_ProcessarContabilizacaoInconsistencia.h"
#include "integrations/Cielo.API.Checkout.h"
#include "integrations/ConstrutorSafeTrace.h"
#include "integrations/FilaNotificacao.h"
#include "integrations/IReclassificacao.h"
#include "integrations/U_IntegracaoMonitoramento.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/Webhooks.API.Reclassificacao.h"
#include "xmlimport/IDadosXml.h"
#include "xmlimport/U_Dados_XML_Novo.h"

namespace kavro::plugin {
namespace {

// The fiscal-document managers' invoice and item queries of the pre-printed invoices.
class ConsultasImpressaoGerenciador : public printing::IConsultasImpressaoNotaFiscal {
public:
    printing::ConsultaImpressao Q_NotaFiscal() override { return edoc::consultaNotaFiscalFormulario(); }
    printing::ConsultaImpressao Q_ItemNota() override { return edoc::consultaItemNotaFormulario(); }
};

} // namespace

void instalaFabricas()
{
    framework::instalaInconsistenciasContabeis([] { inbound::mostraInconsistenciasContabeis(); });
    static SaidaBoletoPadrao saidaBoleto;
    banking::definirSaidaBoleto(&saidaBoleto);
    // the slip form of invoiced documents, as the fiscal-document managers make it
    banking::boletos::instalaImpressaoBoletoFormulario();
    // the bank register the payment-modality form's "Cadastrar Bancos" opens
    banking::cadastro::instalaCadastroBancos([](QWidget* parent) { banking::cadastro::cadastrarBancos(parent); });
    // the fiscal-document managers: the native one, or the service back-end's for MENSAGEIRO "M"
    edoc::instalaGerenciadoresEdoc();
    edoc::instalaGerenciadorEdocServico();
    edoc::instalaAcompanhamentosEdocNativo();
    edoc::instalaAcompanhamentosEdocServico();
    // the managers' invoice-print queries, which the invoice layouts read
    framework::FormFactory<printing::IConsultasImpressaoNotaFiscal>::set(
        [](QWidget*) -> std::unique_ptr<printing::IConsultasImpressaoNotaFiscal> { return std::make_unique<ConsultasImpressaoGerenciador>(); });
    // the reclassification webhook: one client a post, on its own database session
    integrations::instalaReclassificacao(
        []() -> std::unique_ptr<integrations::IReclassificacao> { return std::make_unique<integrations::TReclassificacao>(); });
    // the card checkout: one client a batch of orders, a checkout connection an operation
    integrations::instalaCieloCheckout(
        []() -> std::unique_ptr<integrations::ICieloCheckout> { return std::make_unique<integrations::TCieloCheckout>(); });
    // the e-mail composer: the queue's one row writer behind INotificacao
    integrations::instalaComposicaoNotificacao();
    integrations::instalaIntegracaoMonitoramentoSoap();
    integrations::instalaIntegracaoSafeTraceBanco();
    // the trip-monitoring form of the REST providers and the SMP service, one a shipment
    integrations::instalaMonitoramentoViagensFormulario();
    xmlimport::instalaFabricaDadosXml(
        [](QWidget* owner) -> QDialog* { return framework::makeForm<xmlimport::TF_Dados_XML_Novo>(owner); });
}

} // namespace kavro::plugin
