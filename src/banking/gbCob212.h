#pragma once
// Slip rules of bank 212 (Banco Original).
#include "banking/gbCobGrupoConvenio.h"

namespace kavro::banking {

class TgbBanco212 final : public TgbRegraAgenciaCarteiraConvenio {
public:
    QString Codigo() const override { return QStringLiteral("212"); }
    QString GetNomeBanco() const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
