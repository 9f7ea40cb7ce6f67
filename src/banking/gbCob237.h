#pragma once
// Slip rules of bank 237 (Bradesco).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco237 final : public TgbRegraBanco {
public:
    QString Codigo() const override { return QStringLiteral("237"); }
    QString GetNomeBanco() const override;
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // No file exchange with this bank: nothing is written or read.
    bool GerarRemessa(TgbCobranca&, QStringList&) const override { return false; }
    bool LerRetorno(TgbCobranca&, const QStringList&) const override { return false; }
};

// Bradesco's nosso-número digit of a base text: Modulo11 remainder with base 7; remainder 0 gives
// "0", 1 gives "P", any other r gives 11 - r. Shared by the banks that follow Bradesco's rule.
QString DigitoBradesco(const QString& ABase);

} // namespace kavro::banking
