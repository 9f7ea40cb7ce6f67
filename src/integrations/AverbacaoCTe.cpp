/*
 * Sends CT-e insurance registrations or cancellations to the insurer and records each answer.
 * averbarSeguroCTe drives the run: averbarCTes walks the caller's selection, then the pending
 * cancelled CT-e found by ctePendentesAverbacao, and the caller's rows are marked again at the
 * end. For each answer that must be kept, gravarRetornoAverbacao opens a transaction and updates
 * the CT-e's insurance rows, the trip order's insurance and the MDF-e insurance together. The
 * insurer is called before that transaction opens, so each CT-e is committed on its own and a
 * later failure does not undo earlier ones.
 */
#include "integrations/AverbacaoCTe.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

namespace kavro::edoc {
namespace {

const QString kBaseAverbacaoCTe = QStringLiteral("Data_Base");
// Used both to write the server's date as text and to read it back, so the fallback passes through
// the same parsing as a reply's date.
const QString kFormatoDataAverbacao = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// The registration's date: the reply's date and time, or the server's when the reply has no date; an
// unreadable one fails the recording.
QDateTime dataAverbacaoCTe(const TXMLAverbacao& r)
{
    // A reply with "05/03/2024" and "14:30:00" becomes "05/03/2024 14:30:00". When the date is
    // blank the reply's time is ignored too, and the server's date and time are taken as a pair. A
    // date with a blank time matches neither format and ends in the error below.
    const QString texto = r.DataAverbacao.trimmed().isEmpty() ? core::dataServidor().toString(kFormatoDataAverbacao)
                                                               : r.DataAverbacao.trimmed() + QLatin1Char(' ') + r.HoraAverbacao.trimmed();
    // the insurer writes its date as "dd/MM/yyyy" or as "yyyy-MM-dd"
    QDateTime d = QDateTime::fromString(texto, kFormatoDataAverbacao);
    // The second format is tried just when the first fails; the separators differ, so a text
    // cannot match both.
    if (!d.isValid())
        d = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Raising here keeps an invalid date out of the database; callers run inside the transaction,
    // before their update executes.
    if (!d.isValid())
        throw Error(QStringLiteral("Data de averbação inválida: '%1'.").arg(texto));
    return d;
}

// The callback runs after the SQL text is set and before execution, so it must bind each parameter
// the statement names. Every call uses its own query on the shared base, which lets the statements
// join the transaction opened by gravarRetornoAverbacao.
void executaAverbacaoCTe(const QString& sql, const std::function<void(db::Query&)>& parametros)
{
    db::Query q(kBaseAverbacaoCTe);
    q.sql() << sql;
    parametros(q);
    q.execSql();
}

// The registrations of the number on the insurances of the MDF-e that carry the CT-e.
QStringList sqlAverbacoesMDFeCTe()
{
    // Reaches the registrations from the CT-e through its MDF-e documents and their insurances;
    // the ordering makes the first row the one with the lowest id.
    return {QStringLiteral("SELECT A.ID_MDFE_SEGURO_AVERBACAO"),
            QStringLiteral("  FROM KAVRO_FIS.MDFE_DOCUMENTO D"),
            QStringLiteral("  JOIN KAVRO_FIS.MDFE_SEGURO S ON S.ID_MDFE = D.ID_MDFE"),
            QStringLiteral("  JOIN KAVRO_FIS.MDFE_SEGURO_AVERBACAO A ON A.ID_MDFE_SEGURO = S.ID_MDFE_SEGURO"),
            QStringLiteral(" WHERE D.ID_CTE = :id_cte AND A.NUMERO_AVERBACAO = :numero"),
            QStringLiteral(" ORDER BY A.ID_MDFE_SEGURO_AVERBACAO")};
}

// Marks the CT-e's insurance rows as cancelled, then removes the number from the MDF-e side. The
// registration's own reply, user and date columns are left in place, so the row keeps both halves
// of its history.
void gravaCancelamentoAverbacao(const TXMLAverbacao& r, double id_cte)
{
    executaAverbacaoCTe(QStringLiteral("UPDATE KAVRO_FIS.CTE_SEGURO SET XML_RETORNO_CANCELAMENTO = :xml, PROTOCOLO_AVERBACAO = :numero,"
                                       " USUARIO_CANCELAMENTO = USER, DATA_CANCELAMENTO = :data, SITUACAO_AVERBACAO = 'C'"
                                       " WHERE ID_CTE = :id_cte"),
                        [&](db::Query& q) {
                            q.paramByName("xml").setAsString(r.XML);
                            // The number is the one in the cancellation's reply; the search below
                            // uses the same value to find the MDF-e registration to delete.
                            q.paramByName("numero").setAsString(r.ProtocoloAverbacao);
                            q.paramByName("data").setAsDateTime(dataAverbacaoCTe(r));
                            q.paramByName("id_cte").setAsFloat(id_cte);
                        });
    db::Query achada(kBaseAverbacaoCTe);
    achada.sql() << sqlAverbacoesMDFeCTe();
    achada.paramByName("id_cte").setAsFloat(id_cte);
    achada.paramByName("numero").setAsString(r.ProtocoloAverbacao);
    achada.open();
    // A CT-e that is on no MDF-e, or whose number was not copied there, has nothing to remove, and
    // the cancellation still stands. Otherwise the first row found, the lowest id, is deleted.
    if (achada.eof())
        return;
    // Q_ExcluiAverbacao
    executaAverbacaoCTe(QStringLiteral("DELETE FROM KAVRO_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO_AVERBACAO = :id"),
                        [&](db::Query& q) { q.paramByName("id").setAsFloat(achada.field(0).asFloat()); });
}

// Writes the registration in three places: the CT-e's insurance rows, the trip order's insurance
// and, if one still lacks the number, an MDF-e insurance. It relies on the caller's transaction to
// keep the three in step.
void gravaRegistroAverbacao(const TXMLAverbacao& r, double id_cte)
{
    executaAverbacaoCTe(QStringLiteral("UPDATE KAVRO_FIS.CTE_SEGURO SET ORIGEM_AVERBACAO = 'A', XML_RETORNO_AVERBACAO = :xml,"
                                       " PROTOCOLO_AVERBACAO = :numero, USUARIO_AVERBACAO = USER, DATA_AVERBACAO = :data,"
                                       " SITUACAO_AVERBACAO = 'A' WHERE ID_CTE = :id_cte"),
                        [&](db::Query& q) {
                            q.paramByName("xml").setAsString(r.XML);
                            q.paramByName("numero").setAsString(r.ProtocoloAverbacao);
                            q.paramByName("data").setAsDateTime(dataAverbacaoCTe(r));
                            q.paramByName("id_cte").setAsFloat(id_cte);
                        });
    // The CT-e and its trip order may be linked from either side, by the CT-e's
    // ID_CTE_VIAGEM_PEDIDO or by the trip order's ID_CTE, so the join accepts both. The insurer
    // condition keeps the number off trip order rows of insurers that do not cover this CT-e.
    executaAverbacaoCTe(
        QStringLiteral("UPDATE KAVRO_FIS.CTE_VIAGEM_PEDIDO_SEGURO SET NUMERO_AVERBACAO = :numero"
                       " WHERE ID_CTE_VIAGEM_PEDIDO IN (SELECT VP.ID_CTE_VIAGEM_PEDIDO FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO VP"
                       "   JOIN KAVRO_FIS.CTE C ON C.ID_CTE_VIAGEM_PEDIDO = VP.ID_CTE_VIAGEM_PEDIDO OR VP.ID_CTE = C.ID_CTE"
                       "  WHERE C.ID_CTE = :id_cte)"
                       "   AND ID_SEGURADORA IN (SELECT S.ID_SEGURADORA FROM KAVRO_FIS.CTE_SEGURO S WHERE S.ID_CTE = :id_cte)"),
        [&](db::Query& q) {
            q.paramByName("numero").setAsString(r.ProtocoloAverbacao);
            q.paramByName("id_cte").setAsFloat(id_cte);
        });
    // Looks for MDF-e insurances carrying the CT-e that do not yet hold this number, in id order.
    // With insurances 7 and 9 both lacking it, the insert below goes to 7.
    db::Query livre(kBaseAverbacaoCTe);
    livre.sql() << "SELECT S.ID_MDFE_SEGURO"
                << "  FROM KAVRO_FIS.MDFE_DOCUMENTO D"
                << "  JOIN KAVRO_FIS.MDFE_SEGURO S ON S.ID_MDFE = D.ID_MDFE"
                << " WHERE D.ID_CTE = :id_cte"
                << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.MDFE_SEGURO_AVERBACAO A"
                << "                    WHERE A.ID_MDFE_SEGURO = S.ID_MDFE_SEGURO AND A.NUMERO_AVERBACAO = :numero)"
                << " ORDER BY S.ID_MDFE_SEGURO";
    livre.paramByName("id_cte").setAsFloat(id_cte);
    livre.paramByName("numero").setAsString(r.ProtocoloAverbacao);
    livre.open();
    // No row means either that no MDF-e insurance carries the CT-e yet or that each one already
    // has the number. Returning here also avoids drawing a sequence value for nothing.
    if (livre.eof())
        return;
    // Q_insereAverbacao
    const double id = core::proximoValorSequencia(QStringLiteral("kavro_fis.sq_mdfe_seguro_averbacao"));
    executaAverbacaoCTe(QStringLiteral("INSERT INTO KAVRO_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)"
                                       " VALUES (:id, :id_mdfe_seguro, :numero)"),
                        [&](db::Query& q) {
                            q.paramByName("id").setAsFloat(id);
                            q.paramByName("id_mdfe_seguro").setAsFloat(livre.field(0).asFloat());
                            q.paramByName("numero").setAsString(r.ProtocoloAverbacao);
                        });
}

QString rotuloAverbacao(bool cancelamento) { return cancelamento ? QStringLiteral("Cancelamento Averbação") : QStringLiteral("Averbado"); }

} // namespace

void gravarRetornoAverbacao(const TXMLAverbacao& resultado, bool cancelamento, double id_cte)
{
    // A test answer counts as accepted, so it is recorded through the same updates as a real
    // registration.
    const bool aceito = resultado.tipoRetorno == TTipoRetorno::trAverbado || resultado.tipoRetorno == TTipoRetorno::trTeste;
    // Opened before the first statement and committed after the last. An exception, such as an
    // unreadable date, skips the commit, so a half-recorded result is not confirmed.
    db::Transaction unidade(db::Database::named(kBaseAverbacaoCTe));
    // A refusal changes just the situation; the earlier reply and number stay. That matters
    // because ctePendentesAverbacao requires both 'P' and a stored registration reply.
    if (!aceito)
        executaAverbacaoCTe(QStringLiteral("UPDATE KAVRO_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = :id_cte"),
                            [&](db::Query& q) { q.paramByName("id_cte").setAsFloat(id_cte); });
    else if (cancelamento)
        gravaCancelamentoAverbacao(resultado, id_cte);
    else
        gravaRegistroAverbacao(resultado, id_cte);
    unidade.commit();
}

// Finds the cancelled CT-e to send again. The SQL filters by situation and insurer, and the day
// window is applied in the loop.
QVariantList ctePendentesAverbacao()
{
    db::Query q(kBaseAverbacaoCTe);
    // The MIN subquery ties each CT-e to a single insurance row, the lowest id that meets the
    // conditions, so a CT-e with several pending rows is listed once. A null
    // BO_ENVIAR_AVERBACAO_PENDENTE counts as 0 and leaves the insurer out.
    q.sql() << "SELECT C.ID_CTE, C.DATA_EMISSAO, G.NUMERO_DIA_ENVIO"
            << "  FROM KAVRO_FIS.CTE C"
            << "  JOIN KAVRO_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM KAVRO_FIS.CTE_SEGURO S2"
            << "                                                    WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4"
            << "                                                      AND S2.SITUACAO_AVERBACAO = 'P'"
            << "                                                      AND S2.XML_RETORNO_AVERBACAO IS NOT NULL)"
            << "  JOIN KAVRO_FIS.SEGURADORA G ON G.ID_SEGURADORA = S.ID_SEGURADORA"
            << " WHERE C.SITUACAO = 'C'"
            << "   AND COALESCE(G.BO_ENVIAR_AVERBACAO_PENDENTE, 0) = 1"
            << " ORDER BY C.ID_CTE";
    q.open();
    // the insurer's window in whole days of the server's calendar, on every backend alike
    const QDate hoje = core::dataServidor().date();
    QVariantList ids;
    for (; !q.eof(); q.next()) {
        const db::Field& emissao = q.fieldByName(QStringLiteral("DATA_EMISSAO"));
        // Without an issue date or a number of days there is no window to measure, so the CT-e is
        // left out.
        if (emissao.isNull() || q.fieldByName(QStringLiteral("NUMERO_DIA_ENVIO")).isNull())
            continue;
        // Both ends are included and the time of day is ignored. With a limit of 5 and an issue
        // date of the 10th, the 15th gives a distance of 5 and is accepted, while the 16th gives 6
        // and is not.
        if (qAbs(emissao.asDateTime().date().daysTo(hoje)) <= q.fieldByName(QStringLiteral("NUMERO_DIA_ENVIO")).asInteger())
            ids << q.fieldByName(QStringLiteral("ID_CTE")).value();
    }
    return ids;
}

AverbacaoCTe::AverbacaoCTe(ContextoAverbacaoCTe contexto) : c_(std::move(contexto)) {}

void AverbacaoCTe::log(const QString& texto, const QColor& cor) const
{
    // The log callback is optional; without it the run goes on silently.
    if (c_.log)
        c_.log(texto, cor);
}

// The pending CT-e are looked up after the caller's selection has been processed, so a
// cancellation just refused in the first pass can qualify for the second.
void AverbacaoCTe::averbarSeguroCTe(db::Query& selecao)
{
    const auto reselecionar = [&] {
        if (c_.reselecionar)
            c_.reselecionar(selecao);
    };
    executaOuReselecionaEdoc(
        [&] {
            averbarCTes(selecao);
            // Null means the selection could not be reopened, and the second pass is skipped.
            if (db::Query* pendentes = selecionarCTeAverbacaoPendente())
                averbarCTes(*pendentes);
            reselecionar();
        },
        reselecionar, c_.log);
}

void AverbacaoCTe::averbarCTes(db::Query& selecao)
{
    // Starts from the first row wherever the query's cursor was left.
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        // The row's situation decides the operation: 'C' asks the insurer to cancel, anything else
        // to register. The same flag later selects how the answer is stored.
        const bool cancelamento = selecao.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C");
        const double id = selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat();
        const TXMLAverbacao r = c_.enviar(cancelamento, id);
        const QString inicio = QStringLiteral("Averbação Seguro. CTe ");
        switch (r.tipoRetorno) {
        case TTipoRetorno::trAverbado:
            log(QString(), Qt::darkGreen);
            // Recorded before the success line is written, so the log reports success after the
            // commit has gone through.
            gravarRetornoAverbacao(r, cancelamento, id);
            log(inicio + r.NumDoc + QLatin1Char(' ') + rotuloAverbacao(cancelamento) + QStringLiteral(" com Sucesso! Protocolo Averbação: ")
                    + r.ProtocoloAverbacao,
                Qt::darkGreen);
            break;
        case TTipoRetorno::trErroAverbacao:
            log(QString(), Qt::red);
            // Code "001" is logged but not stored, so the insurance rows keep their previous
            // situation instead of turning to 'P'. The break leaves the switch and the walk goes
            // on to the next CT-e.
            if (r.CodigoErro == QLatin1String("001")) {
                log(inicio + r.NumDoc + QStringLiteral(". Erro: ") + r.CodigoErro + QStringLiteral(" | ") + r.DescCompletaErro, Qt::red);
                break;
            }
            gravarRetornoAverbacao(r, cancelamento, id);
            // The number comes from the selected row here, not from the reply as in the other
            // messages.
            log(inicio + selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString() + QStringLiteral(". Erro: ") + r.CodigoErro
                    + QStringLiteral(" | ") + r.DescCompletaErro,
                Qt::red);
            break;
        case TTipoRetorno::trTeste:
            log(QString(), Qt::darkGreen);
            gravarRetornoAverbacao(r, cancelamento, id);
            log(inicio + r.NumDoc + QStringLiteral(" Averbado com Sucesso! Protocolo Averbação: ") + r.ProtocoloAverbacao, Qt::darkGreen);
            break;
        // Neither outcome is logged or recorded; the CT-e's rows stay untouched.
        case TTipoRetorno::trNaoUtilizaWebService:
        case TTipoRetorno::trNaoPossuiSeguradora:
            break;
        }
    }
}

// The ids are read first, then the old selection is cleared before the new one goes in, otherwise
// the reopened query would also bring back the CT-e already processed. The stored selection is
// replaced even when no CT-e is pending.
db::Query* AverbacaoCTe::selecionarCTeAverbacaoPendente()
{
    const QVariantList ids = ctePendentesAverbacao();
    limpaSelecaoEdoc();
    insereSelecaoEdoc(ids);
    return c_.reabrirSelecao ? c_.reabrirSelecao() : nullptr;
}

} // namespace kavro::edoc
