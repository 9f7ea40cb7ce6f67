#pragma once
// Slip rules of bank 104 (Caixa Econômica Federal).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco104 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("104"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    using TgbRegraBanco::GerarRemessa;
    using TgbRegraBanco::LerRetorno;
    // CNAB 240 or CNAB 400: by the batch's LayoutArquivo to write, by the first line's length to read.
    bool GerarRemessa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa) const override;
    bool LerRetorno(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno) const override;
};

} // namespace kavro::banking
