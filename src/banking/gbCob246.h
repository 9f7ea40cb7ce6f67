#pragma once
// Slip rules of bank 246 (Banco ABC do Brasil).
#include "banking/gbCobGrupoConvenio.h"

namespace kavro::banking {

class TgbBanco246 final : public TgbRegraConvenioAgenciaDigito {
public:
    QString Codigo() const override { return QStringLiteral("246"); }
    QString GetNomeBanco() const override { return QStringLiteral("ABC do Brasil"); }
};

} // namespace kavro::banking
