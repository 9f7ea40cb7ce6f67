/*
 * Writes the states of a manifest to KAVRO_FIS.MDFE and turns a result into the write its state
 * letter calls for. The setters hand PL/SQL lines and a parameter callback to executarBlocoMDFe;
 * each block ends its own work with COMMIT, so a caller's transaction cannot take the write back.
 * Failures leave through unidadeSituacaoEdoc with a title in front, except for the denial.
 * aplicarSituacaoMDFe chooses among the setters, and the reading functions at the end pass MDF-e
 * settings to shared helpers.
 */
#include "edoc/motor/SituacaoMDFe.h"

#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kavro::edoc {
namespace {

const QString kBaseSituacaoMDFe = QStringLiteral("Data_Base");

// Runs linhas as one anonymous block. The callback must set each placeholder the text names, and
// no others. An error in the UPDATE leaves the block before its COMMIT, while an UPDATE that
// matches no row is no error in PL/SQL, so an unknown id ends quietly.
void executarBlocoMDFe(const QStringList& linhas, const std::function<void(db::Query&)>& parametros)
{
    db::Query q(kBaseSituacaoMDFe);
    for (const QString& l : linhas)
        q.sql() << l;
    parametros(q);
    q.execSql();
}

} // namespace

void gravarFormaEmissaoMDFe(double id_mdfe, const TFormaEmissao& forma)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a forma de Emissão do MDFe! "), [&] {
        // The flag picks the SQL text and the parameters alike. With code 2 the block holds
        // :motivo; with code 1 both columns get a literal NULL, which wipes an earlier
        // contingency, and there is no :motivo to set.
        const bool contingencia = forma.codigo == 2;
        executarBlocoMDFe({QStringLiteral("BEGIN"),
                           QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET FORMA_EMISSAO = :forma,"),
                           contingencia ? QStringLiteral("         CONTINGENCIA_DATA = SYSDATE, CONTINGENCIA_JUSTIFICATIVA = :motivo")
                                        : QStringLiteral("         CONTINGENCIA_DATA = NULL, CONTINGENCIA_JUSTIFICATIVA = NULL"),
                           QStringLiteral("   WHERE ID_MDFE = :id_mdfe;"), QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                          [&](db::Query& q) {
                              q.paramByName("forma").setAsInteger(forma.codigo);
                              if (contingencia)
                                  q.paramByName("motivo").setAsString(forma.MotivoContingencia);
                              q.paramByName("id_mdfe").setAsFloat(id_mdfe);
                          });
    });
}

// USER is the login of the Oracle session, so the user recorded is the owner of the connection,
// not a name given by the caller.
void setarSituacaoMDFeProcessamento(double id_mdfe)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a MDFe em processamento"), [&] {
        executarBlocoMDFe({QStringLiteral("BEGIN"),
                           QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = TRIM(USER)"),
                           QStringLiteral("   WHERE ID_MDFE = :id_mdfe;"), QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                          [&](db::Query& q) { q.paramByName("id_mdfe").setAsFloat(id_mdfe); });
    });
}

void setarSituacaoMDFeAutorizada(double id_mdfe, const QString& data_autorizacao, const QString& numero_protocolo)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a MDFe para Autorizada"), [&] {
        // Both checks run before the block, so a reply without protocol or with an unreadable date
        // leaves the row as it was. Being inside the unit, their messages also get the title in
        // front.
        if (numero_protocolo.trimmed().isEmpty())
            throw Error(QStringLiteral("O retorno da SEFAZ não trouxe o protocolo de autorização."));
        const QDateTime data = dataHoraRetornoEdoc(data_autorizacao, QStringLiteral("autorização"));
        executarBlocoMDFe({QStringLiteral("BEGIN"),
                           QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'A', DATA_AUTORIZACAO = :data_autorizacao,"),
                           QStringLiteral("         NUMERO_PROTOCOLO = :numero_protocolo"),
                           QStringLiteral("   WHERE ID_MDFE = :id_mdfe;"), QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                          [&](db::Query& q) {
                              q.paramByName("data_autorizacao").setAsDateTime(data);
                              q.paramByName("numero_protocolo").setAsString(numero_protocolo);
                              q.paramByName("id_mdfe").setAsFloat(id_mdfe);
                          });
    });
}

void setarSituacaoMDFeDigitacao(double id_mdfe)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a MDFe em digitação"), [&] {
        executarBlocoMDFe({QStringLiteral("BEGIN"),
                           QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 1"),
                           QStringLiteral("   WHERE ID_MDFE = :id_mdfe;"), QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                          [&](db::Query& q) { q.paramByName("id_mdfe").setAsFloat(id_mdfe); });
    });
}

void setarSituacaoMDFeDenegado(double id_mdfe)
{
    // Own handlers, because unidadeSituacaoEdoc would put a title before the text. The failure is
    // still rebuilt as Error, the type the other setters raise.
    try {
        executarBlocoMDFe({QStringLiteral("BEGIN"), QStringLiteral("  KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE;"),
                           QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :id_mdfe;"),
                           QStringLiteral("  COMMIT;"), QStringLiteral("  KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE;"),
                           QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                          [&](db::Query& q) { q.paramByName("id_mdfe").setAsFloat(id_mdfe); });
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void setarSituacaoMDFeCancelado(double id_mdfe, const QString& xml, const QString& data_cancelamento)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a MDFe Cancelado"), [&] {
        // Read first, so an unreadable date fails before the block switches the replication mode
        // on.
        const QDateTime data = dataHoraRetornoEdoc(data_cancelamento, QStringLiteral("cancelamento"));
        executarBlocoMDFe({QStringLiteral("BEGIN"), QStringLiteral("  KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE;"),
                           QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'C', USUARIO_CANCELAMENTO = USER,"),
                           QStringLiteral("         XML_CANCELAMENTO = COALESCE(:xml, XML_CANCELAMENTO), DATA_CANCELAMENTO = :data"),
                           QStringLiteral("   WHERE ID_MDFE = :id_mdfe;"), QStringLiteral("  COMMIT;"),
                           QStringLiteral("  KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE;"), QStringLiteral("END;")},
                          [&](db::Query& q) {
                              // An empty xml goes in as a cleared parameter, and COALESCE(NULL,
                              // XML_CANCELAMENTO) then yields the value the column already has;
                              // with "<x/>" the new text wins.
                              if (xml.isEmpty())
                                  q.paramByName("xml").clear();
                              else
                                  q.paramByName("xml").setAsString(xml);
                              q.paramByName("data").setAsDateTime(data);
                              q.paramByName("id_mdfe").setAsFloat(id_mdfe);
                          });
    });
}

void setarSituacaoMDFeEncerrada(double id_mdfe, const QString& data_encerramento, const QString& protocolo_encerramento)
{
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar a MDFe para Encerrada"), [&] {
        const QDateTime data = dataHoraRetornoEdoc(data_encerramento, QStringLiteral("encerramento"));
        executarBlocoMDFe({QStringLiteral("BEGIN"),
                           QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'E', DATA_ENCERRAMENTO = :data,"),
                           QStringLiteral("         NUMERO_PROTOCOLO_ENCERRAMENTO = :protocolo, USUARIO_ENCERRAMENTO = USER"),
                           QStringLiteral("   WHERE ID_MDFE = :id_mdfe;"), QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                          [&](db::Query& q) {
                              q.paramByName("data").setAsDateTime(data);
                              q.paramByName("protocolo").setAsString(protocolo_encerramento);
                              q.paramByName("id_mdfe").setAsFloat(id_mdfe);
                          });
    });
}

void gravarXmlMDFe(double id_mdfe, const QStringList& xml)
{
    // CRLF goes between the lines: {"<a>", "</a>"} becomes "<a>\r\n</a>". An empty list, or one
    // holding a single empty line, gives empty text and returns before the database is touched.
    const QString texto = xml.join(QStringLiteral("\r\n"));
    if (texto.isEmpty())
        return;
    unidadeSituacaoEdoc(QStringLiteral("Problemas ao setar o XML no MDFe!"), [&] {
        executarBlocoMDFe({QStringLiteral("BEGIN"), QStringLiteral("  UPDATE KAVRO_FIS.MDFE SET ARQUIVO_MDFE = :xml WHERE ID_MDFE = :id_mdfe;"),
                           QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
                          [&](db::Query& q) {
                              q.paramByName("xml").setAsString(texto);
                              q.paramByName("id_mdfe").setAsFloat(id_mdfe);
                          });
    });
}

void aplicarSituacaoMDFe(const core::TRetornoManager& r, bool resolvendo, const std::function<void(const core::TRetornoManager&)>& cancelado,
                         const std::function<void(const core::TRetornoManager&)>& digitacao)
{
    const double id = r.id_documento;
    const QString& s = r.situacao;
    // One letter leads to at most one branch; an unknown or empty letter writes nothing. The test
    // of C with a callback must stay ahead of the plain C, or cancelado would not be reached. The
    // plain C stores xmlDestinatario, which normalizarRetorno fills with the lines of the reading
    // joined by CRLF.
    if (s == QLatin1String("E"))
        setarSituacaoMDFeEncerrada(id, r.dataEncerramento, r.protocoloEncerramento);
    else if (s == QLatin1String("A"))
        setarSituacaoMDFeAutorizada(id, r.dataAutorizacao, r.protocolo);
    else if (s == QLatin1String("G"))
        setarSituacaoMDFeDenegado(id);
    else if (s == QLatin1String("C") && cancelado)
        cancelado(r);
    else if (s == QLatin1String("C"))
        setarSituacaoMDFeCancelado(id, r.xmlDestinatario, r.dataCancelamento);
    else if (s == QLatin1String("P"))
        setarSituacaoMDFeProcessamento(id);
    else if (s == QLatin1String("D") && resolvendo) {
        // D is already committed when digitacao runs, so the callback finds the new state and a
        // failure in it does not undo the write.
        setarSituacaoMDFeDigitacao(id);
        if (digitacao)
            digitacao(r);
    }
}

LinhaResultadoEdoc linhaResultadoMDFe(const core::TRetornoManager& r)
{
    // P turns green only when the form reads exactly CONTINGENCIA, the mode
    // ajustaRetornoContingenciaEdoc copies into the result. A and E are green too, but keep the
    // code in the line.
    return linhaResultadoDocumentoEdoc(r, QStringLiteral("MDFe"), QStringLiteral("CONTINGENCIA"), {QStringLiteral("A"), QStringLiteral("E")});
}

core::TRetornoManager lerConsultaMDFe(const QString& resposta, const QString& chave)
{
    // The third argument is the tag of the key. None is given, so a reply read by its markers
    // takes its key from chave.
    return lerConsultaEdoc(resposta, chave, QString());
}

std::optional<QStringList> xmlDestinatarioMDFe(const QString& pasta, const QString& chave)
{
    return xmlDestinatarioEdoc(pasta, chave, QStringLiteral("-mdfe.xml"));
}

} // namespace kavro::edoc
