#pragma once
// The company-level checks and writes around an NF-e send: whether a load list of remittance on behalf
// of a buyer may go to the tax authority, a point-of-sale coupon back to not transmitted, and the
// audit row of a return.
#include "platform/ui/Progress.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// True when the load list holds back its NF-e: an order of it (state not C or R) of a category that
// demands the buyer's sale-invoice key lacks that key, or such a load list's remittance is not closed.
// The red line of the refusal goes to `log`. A database error while checking holds it back too,
// with the error's user text in red: an unchecked remittance never reaches the tax authority.
bool romaneioSemChaveAdquirente(int romaneio, const ui::Progress& log);

// True when the company monitors its trips with one of the integration layouts (its own sales
// parameters; the native manager "T", the service manager "T" or "A"): the trip-monitoring integration
// follows its NF-e send.
bool integraMonitoramentoViagensEnvio(double codigo_empresa, const QStringList& layouts = {QStringLiteral("T")});

// The purchase-order tab's refusal: an inbound NF-e and a return in one selection; the error box
// "Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!" and true.
bool entradaEDevolucaoNaSelecao(db::Query& selecao);

// KAVRO_PDV.CUPOM.SITUACAO 'B' for the coupon, committed; a failure raises "Problemas ao setar a
// situação da NFCe para Não Transmitido" + CR + its message.
void marcarCupomNaoTransmitido(double id_cupom);

// One audit row of a return (the database user, the server's time and the three texts), committed,
// whatever the audit switch says; never raises.
void Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs);

} // namespace kavro::edoc
