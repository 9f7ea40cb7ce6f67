/*
 * Declares the rules of bank 347 as a class that adds no data of its own: the digit and the free
 * field are appended to a Montagem, while FormatarBoleto returns the slip texts through its
 * reference parameters.
 */
#pragma once
// Slip rules of bank 347 (Sudameris).
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbBanco347 final : public TgbRegraBancoMontada {
public:
    QString Codigo() const override { return QStringLiteral("347"); }
    QString GetNomeBanco() const override;
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;
};

} // namespace kavro::banking
