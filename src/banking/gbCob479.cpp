/*
 * Builds the slip data of bank 479. The digit is taken over the number fitted to eight digits,
 * while the free field and the slip both give that number fourteen positions.
 */
#include "banking/gbCob479.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco479::GetNomeBanco() const
{
    return QStringLiteral("Bank Boston");
}

void TgbBanco479::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 8);
    ADigito.digito(Modulo11Digito(numero.texto(), 9));
}

void TgbBanco479::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    // 9 + 14 + 1 + 1 make 25 positions; the digit has to be appended between the number and the
    // closing "8".
    ACampo.zeros(cedente(t).CodigoCedenteUtf8(), 9).zeros(t.NossoNumeroUtf8(), 14);
    MontarDigitoNossoNumero(t, ACampo);
    ACampo.bruto("8");
}

void TgbBanco479::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    // Agency and beneficiary code are printed as stored, without padding.
    AAgenciaCodigoCedente = conta(t).CodigoAgencia() + QLatin1Char('/') + cedente(t).CodigoCedente();
    ANossoNumero = direitaBrancos(t.NossoNumero(), 14) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = esquerdaBrancos(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco());
}

} // namespace kavro::banking
