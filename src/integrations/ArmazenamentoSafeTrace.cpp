/*
 * Keeps the Safe Trace documents of a shipment in the database and sends an order's stored
 * documents to the service. gravarXMLSafeTrace writes the shipment row and the order rows in one
 * transaction, while the functions that touch just the shipment row each run a single statement on
 * the same named base. enviarXMLSafeTrace stands apart: it reads on a session built from the host
 * and hands each stored text to the library call. It finds something to send once the order's text
 * has been written and is visible to that second session.
 */
#include "integrations/ArmazenamentoSafeTrace.h"

#include "core/U_KAVRO_Sessao.h"
#include "integrations/ChamadaDLLSafeTrace.h"
#include "integrations/SessaoIntegracao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace kavro::integrations {

namespace {

const QString kBaseArmazenamentoSafeTrace = QStringLiteral("Data_Base");

// One stored text: the row of `tabela` whose `chave` column is `valor` updated, or inserted with a
// new id of `sequencia`. Table, key, id and sequence are names of this file's own.
void gravaTextoSafeTrace(const db::Database& base, const QString& tabela, const QString& colunaId, const QString& sequencia,
                         const QString& chave, double valor, const QString& texto)
{
    // The lookup decides between update and insert, so it has to run on the same base, and inside
    // the same transaction, as the write that follows it.
    db::Query existe(base);
    existe.sql() << "SELECT " + colunaId + " ID FROM " + tabela + " WHERE " + chave + " = :CHAVE";
    existe.paramByName(QStringLiteral("CHAVE")).setAsFloat(valor);
    existe.open();
    db::Query q(base);
    // The id comes from the first row returned, so one row is rewritten even if several shared the
    // key. An update renews the text, date and user but leaves SITUACAO and ENVIADO_MANUAL as they
    // were; the insert alone sets them to 'E' and 0.
    if (!existe.isEmpty()) {
        q.sql() << "UPDATE " + tabela + " SET XML_REMESSA = :XML_REMESSA, DATA_GERACAO = SYSDATE, USUARIO_GERACAO = USER"
                << " WHERE " + colunaId + " = :ID";
        q.paramByName(QStringLiteral("ID")).setAsFloat(existe.fieldByName(QStringLiteral("ID")).asFloat());
    } else {
        q.sql() << "INSERT INTO " + tabela + " (" + colunaId + ", " + chave
                       + ", XML_REMESSA, DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL)"
                << " VALUES (:ID, :CHAVE, :XML_REMESSA, SYSDATE, USER, 'E', 0)";
        // The sequence is advanced on this branch alone, so rewriting an existing document uses up
        // no number.
        q.paramByName(QStringLiteral("ID")).setAsFloat(core::proximoValorSequencia(sequencia));
        q.paramByName(QStringLiteral("CHAVE")).setAsFloat(valor);
    }
    // Bound after the branches because both statements carry this parameter.
    q.paramByName(QStringLiteral("XML_REMESSA")).setAsString(texto);
    q.execSql();
}

} // namespace

void gravarXMLSafeTrace(double sequencialRomaneio, const QString& xmlRomaneio,
                        const std::vector<std::pair<double, QString>>& xmlPedidos)
{
    // The same handle goes to the transaction and to each write, which is what makes the shipment
    // and its orders one unit.
    const db::Database base = db::Database::named(kBaseArmazenamentoSafeTrace);
    try {
        db::inTransaction(base, [&] {
            gravaTextoSafeTrace(base, QStringLiteral("KAVRO_VEN.SAFETRACE"), QStringLiteral("ID_SAFETRACE"),
                                QStringLiteral("KAVRO_VEN.SQ_SAFETRACE"), QStringLiteral("SEQUENCIAL_ROMANEIO"),
                                sequencialRomaneio, xmlRomaneio);
            for (const auto& [pedido, texto] : xmlPedidos)
                gravaTextoSafeTrace(base, QStringLiteral("KAVRO_VEN.SAFETRACE_PEDIDO"), QStringLiteral("ID_SAFETRACE_PEDIDO"),
                                    QStringLiteral("KAVRO_VEN.SQ_SAFETRACE_PEDIDO"), QStringLiteral("SEQUENCIAL_PEDIDO"), pedido,
                                    texto);
        });
    } catch (const Error& e) {
        // Caught outside the transaction block, so the failure has already left the unit of work
        // when the prefix is put before its message.
        throw Error(QStringLiteral("Erro na gravação do XML de Integração Safe Trace ") + e.message());
    }
}

double idSafeTraceRomaneio(double sequencialRomaneio)
{
    db::Query q(kBaseArmazenamentoSafeTrace);
    q.sql() << "SELECT ID_SAFETRACE FROM KAVRO_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO";
    q.paramByName(QStringLiteral("ROMANEIO")).setAsFloat(sequencialRomaneio);
    q.open();
    // Zero stands for "no row", so callers can test the result without handling an exception.
    return q.isEmpty() ? 0 : q.fieldByName(QStringLiteral("ID_SAFETRACE")).asFloat();
}

void atualizarEnvioSafeTrace(double sequencialRomaneio)
{
    db::Query q(kBaseArmazenamentoSafeTrace);
    q.sql() << "UPDATE KAVRO_VEN.SAFETRACE SET SITUACAO = 'E', DATA_ENVIO = SYSDATE, USUARIO_ENVIO = USER"
            << " WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO";
    q.paramByName(QStringLiteral("ROMANEIO")).setAsFloat(sequencialRomaneio);
    q.execSql();
}

// Touches neither DATA_ENVIO nor USUARIO_ENVIO, unlike atualizarEnvioSafeTrace, which stamps both.
void atualizarSituacaoSafeTrace(double sequencialRomaneio, const QString& situacao)
{
    db::Query q(kBaseArmazenamentoSafeTrace);
    q.sql() << "UPDATE KAVRO_VEN.SAFETRACE SET SITUACAO = :SITUACAO WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO";
    q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    q.paramByName(QStringLiteral("ROMANEIO")).setAsFloat(sequencialRomaneio);
    q.execSql();
}

EnvioPedidoSafeTrace enviarXMLSafeTrace(const core::TDatabase& host, double sequencialRomaneio, double sequencialPedido,
                                        const QString& endereco, const QString& usuario, const QString& senha)
{
    // Declared before the query so that it is destroyed after it; the query depends on this
    // session's connection.
    SessaoIntegracao sessao(host);
    db::Query q(sessao.db());
    // The joins act as conditions: an order of another shipment, or one whose customer has
    // ATIVO_SAFE_TRACE other than 1, gives no rows and nothing is sent.
    q.sql() << "SELECT SP.XML_REMESSA"
            << "  FROM KAVRO_VEN.SAFETRACE_PEDIDO SP"
            << "  JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = SP.SEQUENCIAL_PEDIDO"
            << "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
            << " WHERE SP.SEQUENCIAL_PEDIDO = :PEDIDO"
            << "   AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO"
            << "   AND C.ATIVO_SAFE_TRACE = 1"
            << "   AND SP.XML_REMESSA IS NOT NULL"
            << " ORDER BY SP.ID_SAFETRACE_PEDIDO";
    q.paramByName(QStringLiteral("PEDIDO")).setAsFloat(sequencialPedido);
    q.paramByName(QStringLiteral("ROMANEIO")).setAsFloat(sequencialRomaneio);
    q.open();
    EnvioPedidoSafeTrace envio;
    QStringList respostas;
    // An exception from a send leaves the function at once, so the caller receives a count and
    // replies when each document found got its answer.
    for (; !q.eof(); q.next()) {
        respostas << enviarDocumentoSafeTrace(endereco, q.fieldByName(QStringLiteral("XML_REMESSA")).asString(), usuario, senha);
        ++envio.documentos;
    }
    // Two documents answered "A" and "B" give "A, B" with documentos 2; no rows give an empty text
    // with documentos 0, so the count is what tells "nothing sent" from an empty reply.
    envio.resposta = respostas.join(QStringLiteral(", "));
    return envio;
}

} // namespace kavro::integrations
