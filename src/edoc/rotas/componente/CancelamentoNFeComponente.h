#pragma once
// What the NF-e and NFC-e components' road reads and writes of a cancellation: the consult after the
// event (or the event's own answer), the NFC-e's coupon cancelled, and that road as the cancellation
// walk (CancelamentoNFe) takes it.
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "platform/db/Database.h"
#include "platform/ui/Progress.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace kavro::edoc {

// The NFC-e's coupon cancelled (on the point-of-sale connection, "Data_Base" when none is given, inside
// the caller's unit of work); its receipts marked unsent when an active payment form of code 05 paid it.
void setarCupomCancelado(double id_cupom, const QDateTime& data, const QString& motivo, const QString& usuario,
                         const db::Database& conexaoCupom = {});

// The consult of an NF-e after its event: the consult normalised, or, when it fails and the event's
// reply says 135, the event's infEvento; empty otherwise.
core::TRetornoManager retornoConsultaCancelamentoNFe(const std::function<QString()>& consultar, const QString& respostaEvento);

// The cancellations asked through the NF-e component (the NFC-e's for `isNFCe`), a road made for each call.
std::function<std::unique_ptr<IRotaNFe>()> rotaCancelamentoNFeComponente(TspdNFe* spdNFe, TspdNFCe* spdNFCe, bool isNFCe, ui::Progress log);

} // namespace kavro::edoc
