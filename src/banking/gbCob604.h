#pragma once
// Slip rules of bank 604 (Banco Industrial do Brasil).
#include "banking/gbCobGrupoConvenio.h"

namespace kavro::banking {

class TgbBanco604 final : public TgbRegraAgenciaCarteiraConvenio {
public:
    QString Codigo() const override { return QStringLiteral("604"); }
    QString GetNomeBanco() const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
