/*
 * Derives the check digits, free field and printed texts of an Itaú slip and passes file exchange
 * on to the CNAB 400 routines. The free field holds two modulo 10 digits: one for the number, one
 * for agency and account. The printed agency line uses the cedente code, whereas both digits and
 * the field use the account number.
 */
#include "banking/gbCob341.h"

#include "banking/Cnab400Itau.h"
#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco341::GetNomeBanco() const
{
    return QStringLiteral("Banco Itaú S.A.");
}

void TgbBanco341::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem base;
    // Twenty places, 4 + 5 + 3 + 8; the carteira is part of the base, so changing it can change
    // the digit.
    base.zeros(conta(t).CodigoAgenciaUtf8(), 4)
        .zeros(conta(t).NumeroContaUtf8(), 5)
        .zeros(t.CarteiraUtf8(), 3)
        .zeros(t.NossoNumeroUtf8(), 8);
    ADigito.digito(Modulo10Digito(base.texto()));
}

void TgbBanco341::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    ACampo.zeros(t.CarteiraUtf8(), 3).zeros(t.NossoNumeroUtf8(), 8);
    MontarDigitoNossoNumero(t, ACampo);
    // Marks where agency and account begin, so the second digit covers those nine places and not
    // the number before them.
    const std::size_t inicio = ACampo.tamanho();
    ACampo.zeros(conta(t).CodigoAgenciaUtf8(), 4).zeros(conta(t).NumeroContaUtf8(), 5);
    // The digit and three zeros complete the field: 12 + 9 + 1 + 3 = 25.
    ACampo.digito(Modulo10Digito(ACampo.texto().substr(inicio))).bruto("000");
}

void TgbBanco341::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('/') + z(cedente(t).CodigoCedente(), 5)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    ANossoNumero = z(t.Carteira(), 3) + QLatin1Char('/') + z(t.NossoNumero(), 8) + QLatin1Char('-')
        + CalcularDigitoNossoNumero(t);
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco());
}

bool TgbBanco341::GerarRemessa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa) const
{
    // Passes this object along, so the routine has the bank's rules at hand while it works on the
    // batch.
    return GerarRemessaCnab400Itau(*this, ACobranca, ARemessa);
}

bool TgbBanco341::LerRetorno(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno) const
{
    return LerRetornoCnab400Itau(*this, ACobranca, ARetorno);
}

} // namespace kavro::banking
