/*
 * Changes CT-e rows with direct SQL and keeps, per session, a text log of the cancellation and
 * undo-invoicing calls. The log sits in the session's packageVariables under one key per kind of
 * call, and the two chamadas readers return it in call order. Both DESFATURAR routines only format
 * their call text and hand the work to one shared helper. The freight-letter routine stands apart:
 * it inserts an invoice row and leaves the log alone.
 */
#include "dbpackages/PKG_CTE.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"

#include <QDateTime>

namespace kavro::dbpackages::PKG_CTE {
namespace {
// Writer and reader must use the same key; separate keys keep the two call lists from mixing.
const QString kChamadasCancelamentoCTe = QStringLiteral("KAVRO_FIS.CANCELAR_CTE.CHAMADAS");
const QString kChamadasDesfaturamentoCTe = QStringLiteral("KAVRO_FIS.DESFATURAR_CTE.CHAMADAS");

// Logs the call before checking the CT-e, so a call that raises is still listed.
void desfaturaCTe(const db::Database& db, const QString& chamada, const QVariant& idCte)
{
    // Must stay a reference: the insert below has to reach the session's own hash. The list read
    // from it is a copy, empty on the first call, and so has to be stored back.
    QVariantHash& variaveis = db.session().packageVariables;
    QStringList chamadas = variaveis.value(kChamadasDesfaturamentoCTe).toStringList();
    chamadas << chamada;
    variaveis.insert(kChamadasDesfaturamentoCTe, chamadas);
    // The explicit look-up is what makes an unknown CT-e fail, since a DELETE or UPDATE that
    // matches no row is not an error in SQL.
    if (consulta(db, QStringLiteral("SELECT ID_CTE FROM KAVRO_FIS.CTE WHERE ID_CTE = :ID"), {{"ID", idCte}})->isEmpty())
        throw Error(QStringLiteral("ORA-20001: CTe %1 não encontrado para desfazer o faturamento.").arg(idCte.toString()));
    executa(db, QStringLiteral("DELETE FROM KAVRO_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = :ID"), {{"ID", idCte}});
    executa(db, QStringLiteral("UPDATE KAVRO_FIS.CTE SET SEQUENCIAL_NOTA_SAIDA = NULL WHERE ID_CTE = :ID"), {{"ID", idCte}});
}
} // namespace

void CANCELAR_CTE(const db::Database& db, const QVariant& idCte, const QVariant& dataCancelamento, const QVariant& situacao)
{
    QVariantHash& variaveis = db.session().packageVariables;
    QStringList chamadas = variaveis.value(kChamadasCancelamentoCTe).toStringList();
    chamadas << QStringLiteral("CANCELAR_CTE(%1, %2, %3)").arg(idCte.toString(), dataCancelamento.toString(), situacao.toString());
    variaveis.insert(kChamadasCancelamentoCTe, chamadas);

    // Needs text in exactly this mask: "05/03/2024 14:30:00" parses, while a date without its time
    // does not and is written as Null.
    const QDateTime data = QDateTime::fromString(dataCancelamento.toString().trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QString letra = situacao.toString().trimmed().toUpper();
    // The state is compared trimmed and in upper case, so " c " is stored as "C". Other states
    // change the date alone and leave SITUACAO as it was.
    if (letra == QLatin1String("C") || letra == QLatin1String("G"))
        executa(db, QStringLiteral("UPDATE KAVRO_FIS.CTE SET DATA_CANCELAMENTO = :DATA, SITUACAO = :SITUACAO WHERE ID_CTE = :ID"),
                {{"DATA", data.isValid() ? QVariant(data) : QVariant()}, {"SITUACAO", letra}, {"ID", idCte}});
    else
        executa(db, QStringLiteral("UPDATE KAVRO_FIS.CTE SET DATA_CANCELAMENTO = :DATA WHERE ID_CTE = :ID"),
                {{"DATA", data.isValid() ? QVariant(data) : QVariant()}, {"ID", idCte}});
}

QStringList chamadasCancelamento(const db::Database& db)
{
    return db.session().packageVariables.value(kChamadasCancelamentoCTe).toStringList();
}

void DESFATURAR_CTE(const db::Database& db, const QVariant& idViagem, const QVariant& idCte)
{
    // The trip id goes only into the logged text; the CT-e's id alone selects the rows.
    desfaturaCTe(db, QStringLiteral("DESFATURAR_CTE(%1, %2)").arg(idViagem.toString(), idCte.toString()), idCte);
}

void DESFATURAR_CTE_ROMANEIO(const db::Database& db, const QVariant& sequencialRomaneio, const QVariant& idCte)
{
    desfaturaCTe(db, QStringLiteral("DESFATURAR_CTE_ROMANEIO(%1, %2)").arg(sequencialRomaneio.toString(), idCte.toString()), idCte);
}

void GERAR_NOTA_ENTRADA_CARTA_FRETE(const db::Database& db, const QVariant& idCte)
{
    // The inner join gives no row when either the letter or the CT-e is missing, so both cases
    // raise the same error. The values are read by position below: 0 is the letter, 1 the company.
    const auto carta = consulta(db,
                                QStringLiteral("SELECT CF.SEQUENCIAL_CARTA_FRETE, C.CODIGO_EMPRESA FROM KAVRO_FIS.CTE_CARTA_FRETE CF"
                                               "  JOIN KAVRO_FIS.CTE C ON C.ID_CTE = CF.ID_CTE WHERE CF.ID_CTE = :ID"),
                                {{"ID", idCte}});
    if (carta->isEmpty())
        throw Error(QStringLiteral("ORA-20001: CTe %1 sem carta frete para gerar a nota de entrada.").arg(idCte.toString()));
    executa(db,
            QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, SEQUENCIAL_CARTA_FRETE)"
                           " VALUES (:SEQ, :EMPRESA, :CARTA)"),
            {{"SEQ", db::nextSequenceValue(db, "KAVRO_MAT.SQ_NOTA_ENTRADA")},
             {"EMPRESA", carta->field(1).value()},
             {"CARTA", carta->field(0).value()}});
}

QStringList chamadasDesfaturamento(const db::Database& db)
{
    return db.session().packageVariables.value(kChamadasDesfaturamentoCTe).toStringList();
}

} // namespace kavro::dbpackages::PKG_CTE
