/*
 * Undoes the invoicing of one order within one romaneio by deleting its outbound invoices and the
 * rows tied to them. Each call is also listed in the session's package variables, where
 * chamadasDesfazerFaturamento reads it.
 */
#include "dbpackages/PKG_NOTA_SAIDA.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::dbpackages::PKG_NOTA_SAIDA {
namespace {
const QString kChamadasDesfazerNotaSaida = QStringLiteral("KAVRO_VEN.DESFAZER_FATURAMENTO.CHAMADAS");
} // namespace

void DESFAZER_FATURAMENTO(const db::Database& db, const QVariant& sequencialRomaneio, const QVariant& sequencialPedido)
{
    // Recorded before the lookup, so a call that ends in the error below is listed too.
    QVariantHash& variaveis = db.session().packageVariables;
    QStringList chamadas = variaveis.value(kChamadasDesfazerNotaSaida).toStringList();
    chamadas << QStringLiteral("DESFAZER_FATURAMENTO(%1, %2)").arg(sequencialRomaneio.toString(), sequencialPedido.toString());
    variaveis.insert(kChamadasDesfazerNotaSaida, chamadas);
    const Valores chave = {{"ROMANEIO", sequencialRomaneio}, {"PEDIDO", sequencialPedido}};
    const auto notas = consulta(db,
                                QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL FROM KAVRO_MAT.NOTA_SAIDA"
                                               " WHERE SEQUENCIAL_ROMANEIO = :ROMANEIO AND SEQUENCIAL_PEDIDO = :PEDIDO"),
                                chave);
    // Thrown before the first delete, so a pair without invoices changes no rows.
    if (notas->isEmpty())
        throw Error(QStringLiteral("ORA-20001: Pedido %1 sem nota de saída no romaneio %2 para desfazer o faturamento.")
                        .arg(sequencialPedido.toString(), sequencialRomaneio.toString()));
    for (notas->first(); !notas->eof(); notas->next()) {
        const QVariant nota = notas->field(0).value();
        // The rows that refer to the invoice go first and the invoice itself last.
        executa(db, QStringLiteral("DELETE FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA"), {{"NOTA", nota}});
        // Only an NF-e in state "D" is deleted; in any other state its row stays, although the
        // outbound invoice is still removed.
        executa(db, QStringLiteral("DELETE FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NF AND SITUACAO = 'D'"),
                {{"NF", notas->field(1).value()}});
        executa(db, QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA"), {{"NOTA", nota}});
    }
}

QStringList chamadasDesfazerFaturamento(const db::Database& db)
{
    return db.session().packageVariables.value(kChamadasDesfazerNotaSaida).toStringList();
}

} // namespace kavro::dbpackages::PKG_NOTA_SAIDA
