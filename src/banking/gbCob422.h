/*
 * Declares the bank 422 rules without fields of their own: the title comes in as an argument, and
 * results go out through the Montagem or the QString references.
 */
#pragma once
// Slip rules of bank 422 (Banco Safra).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco422 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("422"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
