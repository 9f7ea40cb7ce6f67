#pragma once
// Slip rules of bank 021 (Banestes).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco021 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("021"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

// The two-digit key of the Banestes free field (ASBACE key) over its first 23 digits.
QString DuploDigitoAsbace(const QString& T);
// First key digit: weights 2,1 from the rightmost digit, a product above 9 less 9; 0 when the
// sum is a multiple of 10, else 10 - sum mod 10.
int Modulo10Asbace(const QString& T);
// Second key digit for T and the first digit k1, which is raised (9 to 0) while the remainder is 1.
int SegundoDigitoAsbace(const QString& T, int& k1);

} // namespace kavro::banking
