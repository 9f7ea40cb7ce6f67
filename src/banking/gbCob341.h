/*
 * Declares how bank 341 builds its nosso-número digit, bar code free field and slip texts, and
 * that it also writes and reads CNAB files. The two using lines keep the base overloads of
 * GerarRemessa and LerRetorno visible, since the overrides declared here would otherwise hide them
 * by name.
 */
#pragma once
// Slip rules of bank 341 (Itaú).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco341 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("341"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
    using TgbRegraBanco::GerarRemessa;
    using TgbRegraBanco::LerRetorno;
    // CNAB 400, the layout this bank shares with 653.
    bool GerarRemessa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa) const override;
    bool LerRetorno(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno) const override;
};

} // namespace kavro::banking
