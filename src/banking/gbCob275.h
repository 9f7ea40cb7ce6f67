/*
 * Declares the slip rules for bank code 275, which derive the check digit, the barcode free field
 * and the printed texts from a title passed in, without keeping any data between calls.
 */
#pragma once
// Slip rules of bank 275 (Banco Real).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco275 final : public TgbRegraBanco {
public:
    QString Codigo() const override { return QStringLiteral("275"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
