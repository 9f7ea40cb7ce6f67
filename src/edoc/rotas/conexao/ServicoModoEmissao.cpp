/*
 * Reads and changes the service's emission modes and reads its NF-e status and numbering setting,
 * all by GET through the connection it is handed. Mode changes go through pedidoModo, which shows
 * a failure in a box and answers false, while the queries let failures reach the caller.
 * Configuration replies are read as name and value lines by valorConfiguracaoServico.
 */
#include "edoc/rotas/conexao/ServicoModoEmissao.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {

namespace {

// A mode change at the service: a failed request or an exception reply in the error box, never raised.
bool pedidoModo(const ConexaoServicoEdoc& servico, const QString& caminho)
{
    try {
        // Two kinds of failure end in the one catch: get raises for transport and HTTP errors,
        // validaException for an exception reply that came with a good status.
        validaException(servico.get(caminho), servico.delimitador);
        return true;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo!\r") + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

QString consultaFormaEmissaoServico(const ConexaoServicoEdoc& servico, const QString& tipo)
{
    return servico.get(QStringLiteral("/ManagerAPIWeb/%1/modo?GetConfig=1").arg(tipo));
}

QString modoServicoNFCe(const QString& modo)
{
    if (modo == QLatin1String("1"))
        return QStringLiteral("1");
    if (modo == QLatin1String("5"))
        return QStringLiteral("FSDA");
    if (modo == QLatin1String("9"))
        return QStringLiteral("10");
    return QString();
}

void setarModoManagerNFCe(const ConexaoServicoEdoc& servico, const QString& modo)
{
    // The result is dropped because pedidoModo has already shown the error.
    pedidoModo(servico, QStringLiteral("/ManagerAPIWeb/nfce/modo?modo=") + codificaValorServico(modoServicoNFCe(modo)));
}

bool verificarManagerAtivoNFCe(const ConexaoServicoEdoc& servico)
{
    return !validaExceptionSemRetornarExcecao(servico.get(QStringLiteral("/ManagerAPIWeb/nfce/modo")));
}

QString modoServicoNFe(const QString& modo) { return modo == QLatin1String("FS-DA") ? QStringLiteral("FSDA") : modo; }

void alterarModoNFeParametros(const ConexaoServicoEdoc& servico, const QString& modo)
{
    if (modo.isEmpty())
        return;
    // The service receives the translated name, but the boxes below show the mode as the caller
    // gave it: "FSDA" is sent and "FS-DA" shown.
    if (!pedidoModo(servico, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=") + codificaValorServico(modoServicoNFe(modo))))
        return;
    if (modo.toUpper() != QLatin1String("NORMAL"))
        ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + QStringLiteral("\r"));
    else
        ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo);
}

QString consultarStatusNFeParametros(const ConexaoServicoEdoc& servico, const std::function<bool(const QString&)>& certificadoVencido)
{
    try {
        const QString retorno = servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        // Runs before validaException, so that an expired certificate ends in its own warning and
        // an empty text even when the reply is also an exception. An empty function skips the
        // check.
        if (certificadoVencido && certificadoVencido(retorno))
            return QString();
        validaException(retorno, servico.delimitador);
        return retorno;
    } catch (const std::exception& e) {
        // Keeps only the message: an HttpError leaves here as a plain Error, so callers cannot
        // tell the kinds of failure apart by type.
        throw Error(QString::fromUtf8(e.what()));
    }
}

QString consultarNumeracaoAutomatica(const ConexaoServicoEdoc& servico, const QString& tipo)
{
    static const char* const kTipos[] = {"NFCE", "NFE", "MDFE", "CTE"};
    // The comparison is case-sensitive, so "nfe" gives an empty text without a request; the lower
    // case that the path uses is made only afterwards.
    if (std::none_of(std::begin(kTipos), std::end(kTipos), [&](const char* t) { return tipo == QLatin1String(t); }))
        return QString();
    return valorConfiguracaoServico(consultaFormaEmissaoServico(servico, tipo.toLower()), QStringLiteral("NumeroAutomatico"));
}

QString valorConfiguracaoServico(const QString& resposta, const QString& nome)
{
    for (const QString& linha : linhasRespostaServico(resposta)) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // The first matching line wins, and its value runs from the first "=" to the end:
        // "Nome=a=b" gives "a=b". A line that starts with "=" has no name and is passed over.
        if (igual > 0 && linha.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1).trimmed();
    }
    return QString();
}

} // namespace kavro::edoc
