// The operations of PathFind ("P"): the loading confirmation, the release, its query and its reversal.
// Each runs through executaOperacaoRest; until the provider's operations are written, each one sends
// nothing and lets the action go on.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"

namespace kavro::integrations {

void TF_IntegracaoMonitoramentoViagens::preparaConsultasPathFind() {}

bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(double, const QString&) { return true; }
bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(double, const QString&) { return true; }

} // namespace kavro::integrations
