/*
 * Builds the slip data of bank 409, whose number carries two chained check digits: a modulo 11
 * digit over the ten-digit number, then segundoDigito over "1", that number and the first digit.
 * The free field and the slip both hand segundoDigito the number followed by its digit, so the
 * first digit must be in place before the second is taken.
 */
#include "banking/gbCob409.h"

#include "banking/RegrasComuns.h"

#include <cstdlib>

namespace kavro::banking {

using namespace regras;

namespace {

// The second digit of the slip: over "1", the number and its check digit.
int segundoDigito(std::string_view numeroDigito)
{
    Montagem base;
    base.bruto("1").bruto(numeroDigito);
    return Modulo11Digito(base.texto(), 9);
}

} // namespace

QString TgbBanco409::GetNomeBanco() const
{
    return QStringLiteral("UNIBANCO");
}

void TgbBanco409::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 10);
    ADigito.digito(Modulo11Digito(numero.texto(), 9));
}

void TgbBanco409::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    ACampo.bruto("04");
    // The due date goes in as two-digit year, month and day: 7 March 2025 becomes "250307". An
    // invalid date adds nothing, which leaves the field six positions shorter.
    const QDate vencimento = t.DataVencimento;
    if (vencimento.isValid())
        ACampo.numero(static_cast<std::uint64_t>(std::abs(vencimento.year()) % 100), 2)
            .numero(static_cast<std::uint64_t>(vencimento.month()), 2)
            .numero(static_cast<std::uint64_t>(vencimento.day()), 2);
    ACampo.zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(conta(t).DigitoAgenciaUtf8(), 1);
    // The start is kept so that the substr below covers just the number and its digit, eleven
    // characters, and not the prefix written before them.
    const std::size_t inicio = ACampo.tamanho();
    ACampo.zeros(t.NossoNumeroUtf8(), 10);
    MontarDigitoNossoNumero(t, ACampo);
    ACampo.digito(segundoDigito(ACampo.texto().substr(inicio)));
}

void TgbBanco409::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbContaBancaria& c = conta(t);
    const QString numeroDigito = z(t.NossoNumero(), 10) + CalcularDigitoNossoNumero(t);
    AAgenciaCodigoCedente = direitaBrancos(c.CodigoAgencia(), 4) + QLatin1Char('-') + z(c.DigitoAgencia(), 1)
        + QLatin1Char('/') + z(cedente(t).CodigoCedente(), 6) + QLatin1Char('-')
        + z(cedente(t).DigitoCodigoCedente(), 1);
    ANossoNumero = QStringLiteral("1/") + numeroDigito + QLatin1Char('/')
        + QString::number(segundoDigito(numeroDigito.toStdString()));
    ACarteira = esquerdaBrancos(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(c.UsoBanco());
}

} // namespace kavro::banking
