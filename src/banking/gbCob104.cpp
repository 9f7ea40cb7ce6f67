#include "banking/gbCob104.h"

#include "banking/RegrasComuns.h"

namespace kavro::banking {

using namespace regras;

namespace {

QString numero(const TgbTitulo& t)
{
    return z(t.NossoNumero, 17);
}

QString especie(TEspecieDocumento especie)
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
    default: return {};
    }
}

} // namespace

QString TgbBanco104::GetNomeBanco() const
{
    return QStringLiteral("Caixa Econ. Federal");
}

QString TgbBanco104::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return Modulo11(numero(t), 9);
}

QString TgbBanco104::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const TgbCedente& c = cedente(t);
    const QString n = numero(t);
    const QString beneficiario = c.Cedente7posicoes ? z(c.CodigoCedente, 7)
                                                    : z(c.CodigoCedente, 6) + z(c.DigitoCodigoCedente, 1);
    const QString campo = beneficiario + n.mid(2, 3) + n.at(0) + n.mid(5, 3) + n.at(1) + n.mid(8, 9);
    return campo + Modulo11(campo, 9);
}

void TgbBanco104::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TgbCedente& c = cedente(t);
    AAgenciaCodigoCedente = z(conta(t).CodigoAgencia, 4) + QLatin1Char('/')
        + z(c.CodigoCedente, c.Cedente7posicoes ? 7 : 6) + QLatin1Char('-') + c.DigitoCodigoCedente;
    ANossoNumero = numero(t) + QLatin1Char('-') + CalcularDigitoNossoNumero(t);
    ACarteira = esquerdaBrancos(t.Carteira, 2);
    AUsoBanco = Aparar(conta(t).UsoBanco);
    AEspecieDocumento = especie(t.EspecieDocumento);
}

} // namespace kavro::banking
