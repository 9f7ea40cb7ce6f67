#pragma once
// The check digit and free field that banks 707, 246, 212, 643, 224 and 604 share:
// agency, carteira, agreement code and a ten-digit nosso número.
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbRegraAgenciaCarteiraConvenio : public TgbRegraBancoMontada {
public:
    // Modulo10 of CodigoAgencia/4 + Carteira/3 + NossoNumero/10.
    void MontarDigitoNossoNumero(const TgbTitulo& ATitulo, Montagem& ADigito) const override;
    // CodigoAgencia/4, Carteira/3, CodigoConvenio/7, NossoNumero/10, check digit.
    void MontarCampoLivre(const TgbTitulo& ATitulo, Montagem& ACampo) const override;
};

// The slip boxes of banks 212, 246 and 604: nosso número as CodigoAgencia/4 + DigitoAgencia/1 + "/" +
// Carteira/3 + "/" + NossoNumero/10 + "-" + DV, carteira Carteira/3, kind "DM", bank use trimmed.
// The agency/beneficiary box is CodigoAgencia/5 + "/" + CodigoCedente/8 + DigitoCodigoCedente unless
// the bank shows it otherwise.
class TgbRegraConvenioAgenciaDigito : public TgbRegraAgenciaCarteiraConvenio {
public:
    void FormatarBoleto(const TgbTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                        QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const override;

protected:
    virtual QString AgenciaCodigoCedente(const TgbTitulo& ATitulo) const;
};

} // namespace kavro::banking
