#pragma once
// Slip rules of bank 237 (Bradesco).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco237 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("237"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    // No file exchange with this bank: nothing is written or read.
    using TgbRegraBanco::GerarRemessa;
    using TgbRegraBanco::LerRetorno;
    bool GerarRemessa(TgbCobranca&, LinhasArquivo&) const override { return false; }
    bool LerRetorno(TgbCobranca&, const LinhasArquivo&) const override { return false; }
};

// Bradesco's nosso-número digit of a base text: Modulo11 remainder with base 7; remainder 0 gives
// "0", 1 gives "P", any other r gives 11 - r. Shared by the banks that follow Bradesco's rule.
QString DigitoBradesco(const QString& ABase);
void MontarDigitoBradesco(std::string_view ABase, Montagem& ADigito);
// That digit over Carteira/2 + NossoNumero/ALarguraNumero.
void MontarDigitoBradescoCarteira(const TgbTitulo& ATitulo, int ALarguraNumero, Montagem& ADigito);
// The free field of a title without correspondent: CodigoAgencia/4, Carteira/2, NossoNumero/11,
// NumeroConta/7, "0".
void MontarCampoLivreBradesco(const TgbTitulo& ATitulo, Montagem& ACampo);

} // namespace kavro::banking
