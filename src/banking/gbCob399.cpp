/*
 * Builds the slip data of bank 399, with CobrancaRegistrada choosing between two free-field
 * layouts and two digit calculations. Correspondent 637 further changes how the account and its
 * digit are laid out, and contaSeisDigitos applies that choice to both the free field and the
 * slip.
 */
#include "banking/gbCob399.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

bool registrada(const TgbTitulo& t)
{
    return t.CobrancaRegistrada != 0;
}

// Accounts at the correspondent 637 with a one-character digit have six digits.
bool contaSeisDigitos(const TgbTitulo& t)
{
    return correspondenteUtf8(t) == "637" && unidadesUtf16(conta(t).DigitoContaUtf8()) == 1;
}

} // namespace

QString TgbBanco399::GetNomeBanco() const
{
    return QStringLiteral("HSBC");
}

void TgbBanco399::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    if (!registrada(t)) {
        ADigito.digito(Modulo11Digito(t.NossoNumeroUtf8(), 9)); // the number as stored
        return;
    }
    // A registered number is fitted to ten digits first, the same width that the free field and
    // the slip give it.
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 10);
    ADigito.digito(Modulo11Digito(numero.texto(), 7));
}

void TgbBanco399::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const TgbContaBancaria& c = conta(t);
    if (!registrada(t)) {
        // The number without its last three characters.
        const std::string_view numero = t.NossoNumeroUtf8();
        // Three or fewer units leave an empty prefix, which keeps the unsigned subtraction from
        // wrapping. "1234567" gives "1234", fitted to 13 as "0000000001234".
        const std::size_t unidades = unidadesUtf16(numero);
        ACampo.zeros(cedente(t).CodigoCedenteUtf8(), 7)
            .zeros(primeirasUnidades(numero, unidades > 3 ? unidades - 3 : 0), 13)
            .zeros(t.DataJulianaUtf8(), 4)
            .bruto("2");
        return;
    }
    // The registered layout is 10 + 1 + 4 + 7 + 3 = 25 positions. Account and digit share the
    // seven: 5 + 2, or 6 + 1 at correspondent 637 when the digit has one character.
    ACampo.zeros(t.NossoNumeroUtf8(), 10);
    MontarDigitoNossoNumero(t, ACampo);
    ACampo.zeros(c.CodigoAgenciaUtf8(), 4);
    if (correspondenteUtf8(t) != "637")
        ACampo.zeros(c.NumeroContaUtf8(), 5).zeros(c.DigitoContaUtf8(), 2);
    else
        ACampo.zeros(c.NumeroContaUtf8(), contaSeisDigitos(t) ? 6 : 5).bruto(c.DigitoContaUtf8());
    ACampo.bruto("001");
}

void TgbBanco399::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AEspecieDocumento.clear();
    // For values other than 1 the method ends here, with AEspecieDocumento cleared and the other
    // texts as the caller passed them.
    if (t.CobrancaRegistrada != 1)
        return;
    const TgbContaBancaria& c = conta(t);
    const QString numeroConta = contaSeisDigitos(t) ? z(c.NumeroConta(), 6) + QLatin1Char('-') + c.DigitoConta()
                                                    : z(c.NumeroConta(), 5) + QLatin1Char('-') + z(c.DigitoConta(), 2);
    AAgenciaCodigoCedente = z(c.CodigoAgencia(), 4) + QLatin1Char('/') + numeroConta;
    ANossoNumero = z(t.NossoNumero(), 10) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    AUsoBanco = Aparar(c.UsoBanco());
    Q_UNUSED(ACarteira);
}

} // namespace kavro::banking
