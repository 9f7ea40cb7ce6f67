/*
 * Builds the nosso número check digit, the bar code's free field and the slip's texts from a
 * title, its account and its beneficiary; the free field takes its last digit from the same
 * routine that yields the digit alone.
 */
#include "banking/gbCobGrupoConvenio.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

void TgbRegraAgenciaCarteiraConvenio::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    // A separate buffer, since ADigito may already hold the free field's first 24 characters,
    // which must stay out of the sum over these 17.
    Montagem base;
    base.zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(t.CarteiraUtf8(), 3).zeros(t.NossoNumeroUtf8(), 10);
    ADigito.digito(Modulo10Digito(base.texto()));
}

void TgbRegraAgenciaCarteiraConvenio::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    ACampo.zeros(conta(t).CodigoAgenciaUtf8(), 4)
        .zeros(t.CarteiraUtf8(), 3)
        .zeros(cedente(t).CodigoConvenioUtf8(), 7)
        .zeros(t.NossoNumeroUtf8(), 10);
    // Appends the 25th character (4 + 3 + 7 + 10 + 1); TgbTitulo::CodigoBarra refuses any other
    // length.
    MontarDigitoNossoNumero(t, ACampo);
}

QString TgbRegraConvenioAgenciaDigito::AgenciaCodigoCedente(const TgbTitulo& t) const
{
    return z(conta(t).CodigoAgencia(), 5) + QLatin1Char('/') + z(cedente(t).CodigoCedente(), 8)
        + cedente(t).DigitoCodigoCedente();
}

void TgbRegraConvenioAgenciaDigito::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente,
                                                   QString& ANossoNumero, QString& ACarteira,
                                                   QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    // Virtual, so a derived rule can change this box alone.
    AAgenciaCodigoCedente = AgenciaCodigoCedente(t);
    ANossoNumero = z(c.CodigoAgencia(), 4) + z(c.DigitoAgencia(), 1) + QLatin1Char('/') + z(t.Carteira(), 3)
        + QLatin1Char('/') + z(t.NossoNumero(), 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    AUsoBanco = Aparar(c.UsoBanco());
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
}

} // namespace kavro::banking
