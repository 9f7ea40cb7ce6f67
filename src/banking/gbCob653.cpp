/*
 * Builds the slip data of bank 653 and hands its CNAB 400 files to the shared Itau routines.
 * Neither the free field nor the slip shows the digit from MontarDigitoNossoNumero; both carry the
 * eight-digit number alone.
 */
#include "banking/gbCob653.h"

#include "banking/Cnab400Itau.h"
#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

QString TgbBanco653::GetNomeBanco() const
{
    return QStringLiteral("Banco Indusval S. A. - Voiter");
}

void TgbBanco653::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 8);
    ADigito.digito(Modulo10Digito(numero.texto()));
}

void TgbBanco653::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    // 5 + 8 + 8 + 4 make 25 positions. The code used here is CodigoEmpresaBanco, not the
    // CodigoCedente that the slip prints.
    ACampo.bruto("30000").zeros(t.NossoNumeroUtf8(), 8).zeros(cedente(t).CodigoEmpresaBancoUtf8(), 8).bruto("0000");
}

void TgbBanco653::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('/') + z(cedente(t).CodigoCedente(), 9)
        + QLatin1Char('-') + cedente(t).DigitoCodigoCedente();
    ANossoNumero = z(t.NossoNumero(), 8);
    ACarteira = z(t.Carteira(), 3);
    AEspecieDocumento = QStringLiteral("DM");
    AUsoBanco = Aparar(conta(t).UsoBanco());
}

bool TgbBanco653::GerarRemessa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa) const
{
    // Passing *this lets the shared writer work with this bank's rule object; its result is
    // returned unchanged.
    return GerarRemessaCnab400Itau(*this, ACobranca, ARemessa);
}

bool TgbBanco653::LerRetorno(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno) const
{
    return LerRetornoCnab400Itau(*this, ACobranca, ARetorno);
}

} // namespace kavro::banking
