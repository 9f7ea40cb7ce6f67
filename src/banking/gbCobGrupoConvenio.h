#pragma once
// The check digit and free field that banks 707, 246, 212, 643, 224 and 604 share:
// agency, carteira, agreement code and a ten-digit nosso número.
#include "banking/gbRegraBanco.h"

namespace kavro::banking {

class TgbRegraAgenciaCarteiraConvenio : public TgbRegraBanco {
public:
    // Modulo10 of CodigoAgencia/4 + Carteira/3 + NossoNumero/10.
    QString CalcularDigitoNossoNumero(const TgbTitulo& ATitulo) const override;
    // CodigoAgencia/4, Carteira/3, CodigoConvenio/7, NossoNumero/10, check digit.
    QString GetCampoLivreCodigoBarra(const TgbTitulo& ATitulo) const override;
};

} // namespace kavro::banking
