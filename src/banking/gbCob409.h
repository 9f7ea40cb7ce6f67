/*
 * Declares bank 409 as a set of const overrides; those that build slip data work from the
 * TgbTitulo passed in. Bar code parts are appended to a Montagem, and the printed texts go out
 * through QString references.
 */
#pragma once
// Slip rules of bank 409 (Unibanco).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco409 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("409"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
