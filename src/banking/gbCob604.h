#pragma once
// Slip rules of bank 604 (Banco Industrial do Brasil).
#include "banking/gbCobGrupoConvenio.h"

namespace kavro::banking {

class TgbBanco604 final : public TgbRegraConvenioAgenciaDigito {
public:
    QString Codigo() const override { return QStringLiteral("604"); }
    QString GetNomeBanco() const override;

protected:
    // CodigoAgencia/4 + DigitoAgencia/1 + "/" + CodigoCedente/8 + DigitoCodigoCedente/1.
    QString AgenciaCodigoCedente(const TgbTitulo& ATitulo) const override;
};

} // namespace kavro::banking
