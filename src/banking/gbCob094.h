#pragma once
// Slip rules of bank 094 (Banco Finaxis).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco094 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("094"); }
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

} // namespace kavro::banking
