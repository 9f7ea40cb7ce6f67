/*
 * Declares bank 643 as a variant of TgbRegraAgenciaCarteiraConvenio that replaces the slip texts
 * and leaves the digit and the free field to its base.
 */
#pragma once
// Slip rules of bank 643 (Banco Pine).
#include "banking/gbCobGrupoConvenio.h"

namespace kavro::banking {

class TgbBanco643 final : public TgbRegraAgenciaCarteiraConvenio {
public:
    QString Codigo() const override { return QStringLiteral("643"); }
    QString GetNomeBanco() const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
