// The SMP actions of ApisulLog ("A"): the hidden buttons' handlers, which the dispatchers click for
// the send, the look-up and the cancellation. Until they are written each one does nothing.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"

namespace kavro::integrations {

void TF_IntegracaoMonitoramentoViagens::preparaConsultasApisul() {}

void TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick(QObject*) {}
void TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick(QObject*) {}
void TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick(QObject*) {}

} // namespace kavro::integrations
