#pragma once
// What the coupon unit's sources share: the tape's dashes and green, the words and paths of a coupon kind,
// and one committed block on the coupon connection.
#include "edoc/motor/IImplementsEdoc.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::edoc::cupom {

inline const QString kTracosCupom = QStringLiteral("----------------------------------------");
inline const QColor kVerdeCupom{0, 128, 0};
// The longest line of the tape and of the coupon's log (a line that quotes a service's reply is cut).
inline constexpr int kLinhaFitaMaxima = 600;
// The step after a coupon's commit that writes the tape's lines to its log.
inline const QString kEtapaRegistroCupom = QStringLiteral("registro do andamento no log do cupom");

inline QString palavraCupom(TTipoEnvioNFCe tipo) { return tipo == TTipoEnvioNFCe::teNFCE ? QStringLiteral("NFCe") : QStringLiteral("NFe"); }
inline QString rotaCupom(TTipoEnvioNFCe tipo) { return tipo == TTipoEnvioNFCe::teNFCE ? QStringLiteral("nfce") : QStringLiteral("nfe"); }
inline QString visaoCupom(TTipoEnvioNFCe tipo) { return tipo == TTipoEnvioNFCe::teNFCE ? QStringLiteral("TspdNFCe") : QStringLiteral("TspdNFe"); }

// A block of one statement on the coupon connection, committed; a failure raised as `mensagem` + its text.
void blocoCupom(const db::Database& banco, const QString& mensagem, const QString& sql, const std::function<void(db::Query&)>& parametros);

} // namespace kavro::edoc::cupom
