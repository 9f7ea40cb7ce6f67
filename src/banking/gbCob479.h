/*
 * Declares the rules of bank 479 directly on TgbRegraBanco, with the digit and the free field
 * returned as QString values and the printed texts written to the caller's strings by
 * FormatarBoleto.
 */
#pragma once
// Slip rules of bank 479 (BankBoston).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco479 final : public TgbRegraBanco {
public:
    QString Codigo() const override { return QStringLiteral("479"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
