// The operations of Trafegus ("T"): the vehicle, driver, assistant and carrier registers and the trip.
// Each runs through executaOperacaoRest; until the provider's operations are written, each one sends
// nothing and lets the action go on.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"

namespace kavro::integrations {

void TF_IntegracaoMonitoramentoViagens::preparaConsultasTrafegus() {}

bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::InserirViagem(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(double, const QString&) { return true; }

} // namespace kavro::integrations
