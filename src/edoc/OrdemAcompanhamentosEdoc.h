#pragma once
// The order of the follow-ups around an NF-e send, one for both managers: on the romaneio tab the
// Supplier Pay pre-authorisations and the card check before the transmission, Supplier Pay invoicing,
// its slips and the card capture after it; then a blank line, the slips by remittance type, the pallet
// voucher (never stopping the send), the documents marked again, trip monitoring, traceability and the
// trip-monitoring form. Any error ends the chain: the documents marked again, a blank red line and the
// error's text in red.
#include <QColor>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IAcompanhamentosEdoc;

struct PassosEnvioAcompanhado {
    bool romaneio = false;                          // the romaneio tab is the one shown
    bool monitoramento = false;                     // utilizaSistemaMonitoramento
    bool safeTrace = false;                         // utilizaIntegracaoSafeTrace
    std::function<bool()> integraMonitoramento;     // the company's layout goes through the trip-monitoring form
    std::function<void()> limparLog;
    std::function<void()> transmitir;
    std::function<db::Query&()> selecaoBoletos;     // the selection the slips read after the transmission
    std::function<void()> reselecionar;
    std::function<void(const QString&, const QColor&)> log;
};

void enviarComAcompanhamentos(IAcompanhamentosEdoc& a, db::Query& selecao, const PassosEnvioAcompanhado& p);

} // namespace kavro::edoc
