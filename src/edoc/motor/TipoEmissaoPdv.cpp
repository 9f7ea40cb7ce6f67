/*
 * Switches the emission type of a company's active PDVs, logs the change for those integrated
 * online, and reads the database's clock. The update and the log are separate transactions, so one
 * can be stored without the other. The log takes its date from CONTINGENCIA_DATA, which the update
 * writes, so it must run after the update to record the new date.
 */
#include "edoc/motor/TipoEmissaoPdv.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"

namespace kavro::edoc {

// Reaches every active PDV of the company, whatever its integration mode, while the log covers
// only the 'ONLINE' ones.
void atualizarTipoEmissaoPDVs(const db::Database& banco, const QString& tipoEmissao, double codigoEmpresa, const QString& motivo,
                              const QDateTime& data)
{
    db::Transaction unidade(banco);
    db::Query q(banco);
    q.sql() << "UPDATE KAVRO_PDV.PDV SET TIPO_EMISSAO = :TIPO_EMISSAO, CONTINGENCIA_DATA = :CONTINGENCIA_DATA,"
            << "       CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO"
            << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1";
    q.paramByName(QStringLiteral("TIPO_EMISSAO")).setAsString(tipoEmissao);
    // The type is set before the value so that the parameter is still declared as a date-time when
    // an invalid data clears it to null.
    db::Param& quando = q.paramByName(QStringLiteral("CONTINGENCIA_DATA"));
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

// The PDV that made the change keeps the plain reason; the others get a prefix naming it. With PDV
// 3 as origin the prefix takes 33 + 1 + 9 = 43 characters, leaving 213 of the 256 for the reason.
// The cut comes last, so a long reason loses its end, not the prefix.
QString motivoLogTipoEmissao(const LogTipoEmissao& log, double pdv)
{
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
    // Read once, so all rows without a contingency date share the same time. It is this machine's
    // clock, not the database's.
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
    // One commit after the loop: a failure at any PDV leaves before it, with none of the rows
    // committed.
    unidade.commit();
}

QDateTime ServerDate(const db::Database& banco)
{
    db::Query q(banco);
    // The quoted alias keeps its mixed case, matching the name read below.
    q.sql() << "SELECT SYSDATE \"Data\" FROM DUAL";
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

// Any standard exception becomes one fixed message, so the database's own text does not reach the
// caller.
QDateTime fDataServidor(const db::Database& banco)
{
    try {
        return ServerDate(banco);
    } catch (const std::exception&) {
        throw Error(QStringLiteral("Erro ao buscar a Data Servidor"));
    }
}

} // namespace kavro::edoc
