#pragma once
// Slip rules of bank 212 (Banco Original).
#include "banking/gbCobGrupoConvenio.h"

namespace kavro::banking {

class TgbBanco212 final : public TgbRegraConvenioAgenciaDigito {
public:
    QString Codigo() const override { return QStringLiteral("212"); }
    QString GetNomeBanco() const override { return QStringLiteral(" Banco Original S/A"); }
};

} // namespace kavro::banking
