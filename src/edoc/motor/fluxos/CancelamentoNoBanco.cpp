/*
 * Writes a cancellation to the database, for an NF-e or a CT-e, by running PL/SQL blocks on one
 * named connection. Both package calls first settle the justification and store it back in the
 * caller's data, then set the session's user and call the package with the document's id.
 * Recording the authority's answer on an NF-e is a separate step, and the last function chains the
 * two: package first, state C after. Exceptions other than Abort are turned into an Error whose
 * text can be shown to the user.
 */
#include "edoc/motor/fluxos/CancelamentoNoBanco.h"

#include "core/U_KAVRO_Erros.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kavro::edoc {
namespace {

// The queries and the transaction of setarSituacaoNFeCancelada must name the same connection, or
// the statements would run outside the unit of work that is meant to hold them.
const QString kBaseCancelamento = QStringLiteral("Data_Base");
const QString kJustificativaPadraoCancelamento = QStringLiteral("Erro na Digitação da Nota Fiscal");

void abreNotaCancelamento(db::Query& q, double id_nota_fiscal) { abreNotaCancelamentoNFe(q, id_nota_fiscal); }

// A reception or destination order of the dialog: Null when neither the data nor the row name one;
// the row's value in grid mode, the data's otherwise.
QVariant valorLinhaCancelamento(int dado, const QVariant& daLinha, bool variosDocumentos)
{
    // Below 1 counts as no order, for the data and for the row. With 0 in the data and an empty
    // row the result is a null QVariant, which cancelarNFeBanco sends as NULL instead of 0.
    if (dado < 1 && db::convert::toFloat(daLinha) < 1)
        return {};
    // In grid mode the row wins even when the data holds a value: data 12 and row 7 give 7.
    // Outside the grid the same pair gives 12.
    if (variosDocumentos)
        return daLinha;
    return dado;
}

// The user text of a database error: the package's message of it.
template <class Corpo>
void executaPacoteCancelamento(Corpo corpo)
{
    try {
        corpo();
    } catch (const Abort&) {
        // Abort is caught ahead of the general handler so that a deliberate stop keeps its type
        // and is not reworded into an Error.
        throw;
    } catch (const std::exception& e) {
        throw Error(core::mensagemErroPacote(exceptionMessage(e)));
    }
}

} // namespace

QString justificativaCancelamentoNFe(const QString& digitada, const QVariant& guardada)
{
    // The trimmed text serves the test alone; what is returned is the text as typed, outer spaces
    // included. A typed text of three spaces with "Valor errado" stored gives "Valor errado".
    if (!digitada.trimmed().isEmpty())
        return digitada;
    if (!guardada.isNull() && !guardada.toString().isEmpty())
        return guardada.toString();
    return kJustificativaPadraoCancelamento;
}

void cancelarNFeBanco(int id_nota_fiscal, const QDateTime& data_cancelamento, DadosCancelamentoNFe& dados, const LinhaCancelamentoNFe& linha)
{
    // The note is read just when nothing was typed. The text found is written back into `dados`,
    // so the caller sees the same justification that the package receives, for instance to put it
    // in the event.
    if (dados.justificativa.trimmed().isEmpty()) {
        db::Query guardada(kBaseCancelamento);
        abreNotaCancelamento(guardada, id_nota_fiscal);
        // A note that is not found passes a null QVariant, which leads to the default text instead
        // of a failure on the missing row.
        dados.justificativa = justificativaCancelamentoNFe(
            dados.justificativa, guardada.eof() ? QVariant() : guardada.fieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO")).value());
    }
    executaPacoteCancelamento([&] {
        db::Query q(kBaseCancelamento);
        q.sql() << "BEGIN"
                << "  KAVRO.PKG_KAVRO.SET_USUARIO(:usuario);"
                << "  KAVRO_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:id_nota_fiscal, :reimprime_nota, :justificativa, :data_cancelamento,"
                << "    :motivo_cancelamento, :id_recepcao_fisica, :sequencia_pedido_destino);"
                << "END;";
        // SET_USUARIO runs in the same block, ahead of CANCELAR_NFE, so the package finds the user
        // already set on the session it runs in.
        q.paramByName("usuario").setAsString(core::usuarioAtual());
        q.paramByName("id_nota_fiscal").setAsFloat(id_nota_fiscal);
        q.paramByName("reimprime_nota").setAsInteger(dados.reimprime);
        q.paramByName("justificativa").setAsString(dados.justificativa);
        q.paramByName("data_cancelamento").setAsDateTime(data_cancelamento);
        q.paramByName("motivo_cancelamento").setAsString(dados.motivo);
        // Both orders go through the same rule, each with its own pair of values, so one can be
        // NULL while the other is sent.
        const QVariant recepcao = valorLinhaCancelamento(dados.id_recepcao_produto, linha.id_recepcao_produto, linha.variosDocumentosComLeitor);
        const QVariant destino =
            valorLinhaCancelamento(dados.sequencial_pedido_destino, linha.sequencial_pedido_destino, linha.variosDocumentosComLeitor);
        if (recepcao.isNull())
            q.paramByName("id_recepcao_fisica").clear();
        else
            q.paramByName("id_recepcao_fisica").setAsFloat(db::convert::toFloat(recepcao));
        if (destino.isNull())
            q.paramByName("sequencia_pedido_destino").clear();
        else
            q.paramByName("sequencia_pedido_destino").setAsFloat(db::convert::toFloat(destino));
        // The block holds no COMMIT: the caller's transaction decides whether the package's work
        // stays, which lets a refusal by the authority undo it.
        q.execSql();
    });
}

void cancelarCTeBanco(int id_cte, const QString& data_cancelamento, DadosCancelamentoNFe& dados)
{
    if (dados.justificativa.trimmed().isEmpty()) {
        db::Query guardada(kBaseCancelamento);
        guardada.sql() << "SELECT JUSTIFICATIVA_CANCELAMENTO FROM KAVRO_FIS.CTE WHERE ID_CTE = :id_cte";
        guardada.paramByName("id_cte").setAsFloat(id_cte);
        QVariant texto;
        // Only the read of the stored text may fail quietly. `texto` then stays null and
        // justificativaCancelamentoNFe falls back to the typed or default text, while errors of
        // the package below are still raised.
        try {
            guardada.open();
            if (!guardada.eof())
                texto = guardada.fieldByName(QStringLiteral("JUSTIFICATIVA_CANCELAMENTO")).value();
        } catch (const DatabaseError&) {
            // a CT-e table without the column keeps the default text
        }
        dados.justificativa = justificativaCancelamentoNFe(dados.justificativa, texto);
    }
    try {
        db::Query q(kBaseCancelamento);
        q.sql() << "BEGIN"
                << "  KAVRO.PKG_KAVRO.SET_USUARIO(:usuario);"
                << "  KAVRO_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, :data_cancelamento, 'C');"
                << "END;";
        q.paramByName("usuario").setAsString(core::usuarioAtual());
        q.paramByName("id_cte").setAsFloat(id_cte);
        // The date is bound as text, so its format is part of the contract with the package.
        // FluxoCTe::cancelar passes "dd/MM/yyyy HH:mm:ss", for example "05/03/2024 14:07:09".
        q.paramByName("data_cancelamento").setAsString(data_cancelamento);
        q.execSql();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void gravarNFeCancelada(double id_nota_fiscal, const QString& protocoloCancelamento, const QString& dataCancelamento,
                        const QString& xmlDestinatario)
{
    try {
        // The text is parsed with a fixed format before any statement is built: "05/03/2024
        // 14:07:09" passes, "2024-03-05T14:07:09" does not, and the bad date stops the recording
        // with nothing written.
        const QDateTime data = QDateTime::fromString(dataCancelamento.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!data.isValid())
            throw Error(QStringLiteral("Data de cancelamento inválida: '%1'.").arg(dataCancelamento));
        db::Query q(kBaseCancelamento);
        q.sql() << "BEGIN"
                << "  KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE;"
                << "  UPDATE KAVRO_NFE.NOTA_FISCAL SET XML_CANCELAMENTO = :xml_cancelamento,"
                << "         NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo, SITUACAO = 'C', DATA_CANCELAMENTO = :data_cancelamento"
                << "   WHERE ID_NOTA_FISCAL = :id_nota_fiscal;"
                << "  KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE;"
                << "  COMMIT;"
                << "END;";
        // Without an event XML the column is set to NULL, so a value from before does not survive
        // next to the new protocol.
        if (xmlDestinatario.isEmpty())
            q.paramByName("xml_cancelamento").clear();
        else
            q.paramByName("xml_cancelamento").setAsString(xmlDestinatario);
        q.paramByName("protocolo").setAsString(protocoloCancelamento);
        q.paramByName("data_cancelamento").setAsDateTime(data);
        q.paramByName("id_nota_fiscal").setAsFloat(id_nota_fiscal);
        q.execSql();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao setar a NFe para Cancelada\r") + exceptionMessage(e));
    }
}

void setarSituacaoNFeCancelada(double id_nota_fiscal, const QString& protocoloCancelamento, const QString& dataCancelamento,
                               const QString& xmlDestinatario, DadosCancelamentoNFe& dados)
{
    db::Query nota(kBaseCancelamento);
    abreNotaCancelamento(nota, id_nota_fiscal);
    // An id without a note ends here quietly, before a transaction is opened; the caller gets no
    // sign of it.
    if (nota.eof())
        return;
    db::Transaction unidade(db::Database::named(kBaseCancelamento));
    // No row is passed, so the default LinhaCancelamentoNFe is used and grid mode depends on its
    // defaults. The package goes first because it works on a note not yet marked C by the
    // recording that follows.
    cancelarNFeBanco(int(id_nota_fiscal), nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO_NFE")).asDateTime(), dados);
    gravarNFeCancelada(id_nota_fiscal, protocoloCancelamento, dataCancelamento, xmlDestinatario);
    unidade.commit();
}

} // namespace kavro::edoc
