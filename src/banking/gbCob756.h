#pragma once
// Slip rules of bank 756 (Sicoob).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco756 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("756"); }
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

// Sicoob's nosso-número digit over 21 digits: weights 3, 1, 9, 7 cycling from the leftmost digit,
// 11 - sum mod 11, remainders 0 and 1 giving 0.
QString ModuloSicoob(const QString& Valor);

} // namespace kavro::banking
