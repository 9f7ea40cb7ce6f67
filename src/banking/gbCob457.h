#pragma once
// Slip rules of bank 457 (UY3): those of bank 274 under its own code and name.
#include "banking/gbCob274.h"

namespace kavro::banking {

class TgbBanco457 final : public TgbBanco274 {
public:
    QString Codigo() const override { return QStringLiteral("457"); }
    QString GetNomeBanco() const override;
};

} // namespace kavro::banking
