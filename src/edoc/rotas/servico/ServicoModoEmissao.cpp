/*
 * Switches and reads the emission mode of the fiscal-document service and carries a change over to
 * the PDV tables. Requests are GETs answered in text: a mode change turns its failure into a
 * dialog, while the status query raises it as Error. The two functions that write to the database
 * commit a transaction of their own. inserirLogTipoEmissao copies CONTINGENCIA_DATA from the PDV
 * rows, so its log carries a new date only when atualizarTipoEmissaoPDVs ran before it.
 */
#include "edoc/motor/ServicoModoEmissao.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {

namespace {

// A mode change at the service: a failed request or an exception reply in the error box, never raised.
bool pedidoModo(const ConexaoServicoEdoc& servico, const QString& caminho)
{
    // The reply check sits inside the try so that a refusal by the service ends like a failed
    // request: dialog and false.
    try {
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

// The two sides code the modes differently: "5" becomes "FSDA" and "9" becomes "10"; any mode
// other than 1, 5 and 9 gives an empty text.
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
    pedidoModo(servico, QStringLiteral("/ManagerAPIWeb/nfce/modo?modo=") + codificaValorServico(modoServicoNFCe(modo)));
}

bool verificarManagerAtivoNFCe(const ConexaoServicoEdoc& servico)
{
    // There is no try here, so an error raised by the request itself reaches the caller instead of
    // counting as inactive.
    return !validaExceptionSemRetornarExcecao(servico.get(QStringLiteral("/ManagerAPIWeb/nfce/modo")));
}

QString modoServicoNFe(const QString& modo) { return modo == QLatin1String("FS-DA") ? QStringLiteral("FSDA") : modo; }

void alterarModoNFeParametros(const ConexaoServicoEdoc& servico, const QString& modo)
{
    if (modo.isEmpty())
        return;
    // pedidoModo has already shown the failure; returning here keeps the success message from
    // following it.
    if (!pedidoModo(servico, QStringLiteral("/ManagerAPIWeb/nfe/modo?Modo=") + codificaValorServico(modoServicoNFe(modo))))
        return;
    // The messages use the caller's spelling ("FS-DA"), not the one sent ("FSDA"); upper-casing
    // lets "Normal" match too.
    if (modo.toUpper() != QLatin1String("NORMAL"))
        ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + QStringLiteral("\r"));
    else
        ui::dialogs().information(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo);
}

QString consultarStatusNFeParametros(const ConexaoServicoEdoc& servico, const std::function<bool(const QString&)>& certificadoVencido)
{
    try {
        const QString retorno = servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        // The certificate test must see the reply before validaException: an expired certificate
        // gives an empty result, where the reverse order could raise an error first.
        if (certificadoVencido && certificadoVencido(retorno))
            return QString();
        validaException(retorno, servico.delimitador);
        return retorno;
    } catch (const std::exception& e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

QString consultarNumeracaoAutomatica(const ConexaoServicoEdoc& servico, const QString& tipo)
{
    // The match is exact: "NFE" passes and is lowered to "nfe" for the path, whereas "nfe" gives
    // an empty text and no request.
    static const char* const kTipos[] = {"NFCE", "NFE", "MDFE", "CTE"};
    if (std::none_of(std::begin(kTipos), std::end(kTipos), [&](const char* t) { return tipo == QLatin1String(t); }))
        return QString();
    return valorConfiguracaoServico(consultaFormaEmissaoServico(servico, tipo.toLower()), QStringLiteral("NumeroAutomatico"));
}

QString valorConfiguracaoServico(const QString& resposta, const QString& nome)
{
    // The first line bearing the name wins. "numeroautomatico = 1" gives "1", as case and outer
    // blanks are ignored; only the first "=" splits, so a value may contain others.
    for (const QString& linha : linhasRespostaServico(resposta)) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual > 0 && linha.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1).trimmed();
    }
    return QString();
}

void atualizarTipoEmissaoPDVs(const db::Database& banco, const QString& tipoEmissao, double codigoEmpresa, const QString& motivo,
                              const QDateTime& data)
{
    db::Transaction unidade(banco);
    db::Query q(banco);
    // This reaches all active PDVs of the company, whatever their MODO_INTEGRACAO, while the log
    // below covers just the ONLINE ones.
    q.sql() << "UPDATE KAVRO_PDV.PDV SET TIPO_EMISSAO = :TIPO_EMISSAO, CONTINGENCIA_DATA = :CONTINGENCIA_DATA,"
            << "       CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO"
            << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1";
    q.paramByName(QStringLiteral("TIPO_EMISSAO")).setAsString(tipoEmissao);
    db::Param& quando = q.paramByName(QStringLiteral("CONTINGENCIA_DATA"));
    // The type is set up front because an invalid date is written as null, which brings no type of
    // its own.
    quando.setDataType(db::FieldType::DateTime);
    if (data.isValid())
        quando.setAsDateTime(data);
    else
        quando.clear();
    q.paramByName(QStringLiteral("CONTINGENCIA_MOTIVO")).setAsString(motivo);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.execSql();
    unidade.commit();
}

QString motivoLogTipoEmissao(const LogTipoEmissao& log, double pdv)
{
    // With sequencialPDV 3 and motive "Queda", PDV 3 logs "Queda" and PDV 4 logs the prefix naming
    // PDV 3 before it. The cut to 256 characters comes after the prefix, so a long motive loses
    // its end.
    if (pdv == log.sequencialPDV)
        return log.motivo.left(256);
    return (QStringLiteral("Tipo Emissão Alterado pelo PDV:  ") + QString::number(log.sequencialPDV, 'f', 0) + QStringLiteral(" Motivo: ")
            + log.motivo)
        .left(256);
}

void inserirLogTipoEmissao(const db::Database& banco, const LogTipoEmissao& log)
{
    db::Transaction unidade(banco);
    db::Query pdvs(banco);
    pdvs.sql() << "SELECT SEQUENCIAL_PDV, CONTINGENCIA_DATA FROM KAVRO_PDV.PDV"
               << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1 AND MODO_INTEGRACAO = 'ONLINE'"
               << " ORDER BY SEQUENCIAL_PDV";
    pdvs.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(log.codigoEmpresa);
    pdvs.open();
    // Read once before the loop, so that the rows without a contingency date share one instant; it
    // is this machine's clock, not ServerDate.
    const QDateTime agora = QDateTime::currentDateTime();
    for (; !pdvs.eof(); pdvs.next()) {
        const double pdv = pdvs.fieldByName(QStringLiteral("SEQUENCIAL_PDV")).asFloat();
        const db::Field& contingencia = pdvs.fieldByName(QStringLiteral("CONTINGENCIA_DATA"));
        db::Query insere(banco);
        insere.sql() << "INSERT INTO KAVRO_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, TIPO_EMISSAO,"
                     << "  USUARIO, ID_USUARIO, CONTINGENCIA_FORMA)"
                     << " VALUES (:ID, :SEQUENCIAL_PDV, :DATA, :MOTIVO, :TIPO_EMISSAO, :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA)";
        insere.paramByName(QStringLiteral("ID")).setAsFloat(db::nextSequenceValue(banco, QStringLiteral("KAVRO_PDV.SQ_PDV_LOG_TIPO_EMISSAO")));
        insere.paramByName(QStringLiteral("SEQUENCIAL_PDV")).setAsFloat(pdv);
        insere.paramByName(QStringLiteral("DATA")).setAsDateTime(contingencia.isNull() ? agora : contingencia.asDateTime());
        insere.paramByName(QStringLiteral("MOTIVO")).setAsString(motivoLogTipoEmissao(log, pdv));
        insere.paramByName(QStringLiteral("TIPO_EMISSAO")).setAsFloat(log.tipoEmissao);
        insere.paramByName(QStringLiteral("USUARIO")).setAsString(log.usuario);
        insere.paramByName(QStringLiteral("ID_USUARIO")).setAsFloat(log.idUsuario);
        insere.paramByName(QStringLiteral("CONTINGENCIA_FORMA")).setAsString(log.contingenciaForma);
        insere.execSql();
    }
    unidade.commit();
}

QDateTime ServerDate(const db::Database& banco)
{
    db::Query q(banco);
    q.sql() << "SELECT SYSDATE \"Data\" FROM DUAL";
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

QDateTime fDataServidor(const db::Database& banco)
{
    try {
        // The database's own message is replaced by a fixed one, so callers see an Error without
        // the cause.
        return ServerDate(banco);
    } catch (const std::exception&) {
        throw Error(QStringLiteral("Erro ao buscar a Data Servidor"));
    }
}

} // namespace kavro::edoc
