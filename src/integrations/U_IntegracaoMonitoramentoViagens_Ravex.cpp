// The operations of Ravex ("X"): the billed trip, its deliveries and invoices, and the route planner's registers, orders and routes.
// Each runs through executaOperacaoRest; until the provider's operations are written, each one sends
// nothing and lets the action go on.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"

namespace kavro::integrations {

void TF_IntegracaoMonitoramentoViagens::preparaConsultasRavex() {}

bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::obterRotas(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::cancelarRota(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::ObterEstado(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::ObterCidade(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarPedido(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(double, const QString&) { return true; }

} // namespace kavro::integrations
