/*
 * Covers Caixa slips and their file exchange. For a slip, it derives the check digit over a
 * 17-digit number, scatters that number over the free field and formats the printed texts,
 * including a short code for the document kind. For files, it does no record work itself: it
 * chooses the CNAB 240 or CNAB 400 routine, by the batch's setting when writing and by the first
 * line's length when reading.
 */
#include "banking/gbCob104.h"

#include "banking/ArquivoBanco.h"
#include "banking/CnabCaixa.h"
#include "banking/Mensagens.h"
#include "banking/RegrasComuns.h"
#include "platform/core/Exceptions.h"

namespace kavro::banking {

using namespace regras;

namespace {

QString especie104(TEspecieDocumento especie)
{
    switch (especie) {
    case edApoliceSeguro: return QStringLiteral("AP");
    case edCheque: return QStringLiteral("CH");
    case edDuplicataMercantil: return QStringLiteral("DM");
    case edDuplicataMercantialIndicacao: return QStringLiteral("DMI");
    case edDuplicataRural: return QStringLiteral("DR");
    case edDuplicataServico: return QStringLiteral("DS");
    case edDuplicataServicoIndicacao: return QStringLiteral("DSI");
    case edFatura: return QStringLiteral("FAT");
    case edLetraCambio: return QStringLiteral("LC");
    case edMensalidadeEscolar: return QStringLiteral("ME");
    case edNotaCreditoComercial: return QStringLiteral("NCC");
    case edNotaCreditoExportacao: return QStringLiteral("NCE");
    case edNotaCreditoIndustrial: return QStringLiteral("NCI");
    case edNotaCreditoRural: return QStringLiteral("NCR");
    case edNotaDebito: return QStringLiteral("ND");
    case edNotaPromissoria: return QStringLiteral("NP");
    case edNotaPromissoriaRural: return QStringLiteral("NPR");
    case edNotaSeguro: return QStringLiteral("NS");
    case edParcelaConsorcio: return QStringLiteral("PC");
    case edRecibo: return QStringLiteral("RC");
    case edTriplicataMercantil: return QStringLiteral("TM");
    case edTriplicataServico: return QStringLiteral("TS");
    // Kinds not listed give an empty string, which leaves the document kind on the slip blank.
    default: return {};
    }
}

} // namespace

QString TgbBanco104::GetNomeBanco() const
{
    return QStringLiteral("Caixa Econ. Federal");
}

void TgbBanco104::MontarDigitoNossoNumero(const TgbTitulo& t, Montagem& ADigito) const
{
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 17);
    ADigito.digito(Modulo11Digito(numero.texto(), 9));
}

void TgbBanco104::MontarCampoLivre(const TgbTitulo& t, Montagem& ACampo) const
{
    const TgbCedente& c = cedente(t);
    Montagem numero;
    numero.zeros(t.NossoNumeroUtf8(), 17);
    // A view into the local buffer, which must stay unchanged while the pieces are taken. For
    // 12345678901234567 they are 345, 1, 678, 2 and 901234567.
    const std::string_view n = numero.texto();
    // The caller's buffer may already hold text; remembering the start keeps it out of the closing
    // digit.
    const std::size_t inicio = ACampo.tamanho();
    // Both branches fill seven places: a seven-digit code takes the place that otherwise holds the
    // cedente's check digit.
    if (c.Cedente7posicoes)
        ACampo.zeros(c.CodigoCedenteUtf8(), 7);
    else
        ACampo.zeros(c.CodigoCedenteUtf8(), 6).zeros(c.DigitoCodigoCedenteUtf8(), 1);
    // The number spread over the field: 3-5, 1, 6-8, 2, 9-17.
    ACampo.bruto(n.substr(2, 3)).caractere(n[0]).bruto(n.substr(5, 3)).caractere(n[1]).bruto(n.substr(8, 9));
    // Covers the 24 places written above, cedente and number together, and becomes the 25th; it is
    // separate from the number's own check digit.
    ACampo.digito(Modulo11Digito(ACampo.texto().substr(inicio), 9));
}

void TgbBanco104::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbCedente& c = cedente(t);
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia(), 4) + QLatin1Char('/')
        + z(c.CodigoCedente(), c.Cedente7posicoes ? 7 : 6) + QLatin1Char('-') + c.DigitoCodigoCedente();
    ANossoNumero = z(t.NossoNumero(), 17) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = esquerdaBrancos(t.Carteira(), 2);
    AUsoBanco = Aparar(conta(t).UsoBanco());
    AEspecieDocumento = especie104(t.EspecieDocumento);
}

bool TgbBanco104::GerarRemessa(TgbCobranca& ACobranca, LinhasArquivo& ARemessa) const
{
    // A layout other than the two CNAB forms returns false and leaves the output lines untouched.
    switch (ACobranca.LayoutArquivo) {
    case laCNAB240: return GerarRemessaCnab240Caixa(ACobranca, ARemessa);
    case laCNAB400: return GerarRemessaCnab400Caixa(ACobranca, ARemessa);
    case laOutro: break;
    }
    return false;
}

bool TgbBanco104::LerRetorno(TgbCobranca& ACobranca, const LinhasArquivo& ARetorno) const
{
    // The empty case is tested before the first line is read; length 0 then matches neither layout
    // and reaches the errors below.
    const std::size_t tamanho = ARetorno.isEmpty() ? 0 : ARetorno[0].size();
    if (tamanho == 240)
        return LerRetornoCnab240Caixa(ACobranca, ARetorno);
    if (tamanho == 400)
        return LerRetornoCnab400Caixa(ACobranca, ARetorno);
    // An empty file also discards the titles already in the batch before the error is thrown.
    if (ARetorno.isEmpty()) {
        ACobranca.Titulos.Clear();
        throw kavro::Error(mensagens::texto(mensagens::RetornoVazio));
    }
    // Reached for a first line of any other length, even a blank one. The titles stay as they
    // were, but the batch's layout is changed before the throw, so a caller that catches the error
    // finds laOutro there.
    ACobranca.LayoutArquivo = laOutro;
    throw kavro::Error(mensagens::texto(mensagens::TamanhoRegistroInvalido).arg(static_cast<qsizetype>(tamanho)));
}

} // namespace kavro::banking
