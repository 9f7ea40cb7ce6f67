#pragma once
// Slip rules of bank 274 (Banco BMP).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

// Bank 457 follows the same rules.
class TgbBanco274 : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("274"); }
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
