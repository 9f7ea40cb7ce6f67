#pragma once
// Slip rules of bank 653 (Banco Indusval).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco653 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("653"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    using TgbRegraBanco::GerarRemessa;
    using TgbRegraBanco::LerRetorno;
    // CNAB 400, the layout of bank 341 under this bank's code and name.
    bool GerarRemessa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa) const override;
    bool LerRetorno(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno) const override;
};

} // namespace kavro::banking
