/*
 * Finds the supplier's bank of a modality row in one round trip: a COALESCE in the statement tries
 * the sources in order, and the caller gets the first that is not Null. Looking up the bank's name
 * is a separate step that takes the code found.
 */
#include "payables/BancoFornecedorModalidade.h"

#include "core/U_KAVRO_Consultas.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::payables {

QString sqlBancoFornecedorModalidade(bool comEtiqueta)
{
    // The tag is the one difference between the two forms of the text; both take the same two
    // parameters.
    return QStringLiteral("SELECT") + (comEtiqueta ? QStringLiteral(" /*PRG #6018 */") : QString()) + QStringLiteral(
        " COALESCE((SELECT M.CODIGO_BANCO_FORNECEDOR FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE M"
        "                                 WHERE M.ID_TITULO_PAGAR_MODALIDADE = CAST(:titulo_modalidade AS NUMERIC)"
        "                                 ORDER BY M.ID_TITULO_PAGAR_MODALIDADE LIMIT 1),"
        "                                F.CODIGO_BANCO, CCE.CODIGO_BANCO) AS CODIGO_BANCO_FORNECEDOR"
        "  FROM KAVRO_FIN.TITULO_PAGAR PAG"
        " INNER JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = PAG.CODIGO_FORNECEDOR"
        "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CCE"
        "    ON CCE.ID_CONTA_CORRENTE_ENTIDADE = (SELECT CC.ID_CONTA_CORRENTE_ENTIDADE FROM KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CC"
        "                                          WHERE CC.ID_ENTIDADE = F.ID_ENTIDADE AND CC.ATIVA = 1"
        "                                          ORDER BY CC.ID_CONTA_CORRENTE_ENTIDADE LIMIT 1)"
        " WHERE PAG.SEQUENCIAL_TITULO_PAGAR = CAST(:titulo AS NUMERIC)");
}

std::optional<QVariant> bancoFornecedorModalidade(const QVariant& titulo, const QVariant& tituloModalidade, bool comEtiqueta)
{
    db::Query q;
    q.sql() << sqlBancoFornecedorModalidade(comEtiqueta);
    q.paramByName(QStringLiteral("titulo")).setAsString(db::convert::toString(titulo));
    q.paramByName(QStringLiteral("titulo_modalidade")).setAsString(db::convert::toString(tituloModalidade));
    q.open();
    // No row and a Null bank are different answers. The inner join with FORNECEDOR drops a title
    // whose supplier is missing, while the LEFT JOIN keeps the row when the entity has no active
    // account.
    if (q.isEmpty())
        return std::nullopt;
    return q.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).value();
}

QVariant nomeBancoModalidade(const QVariant& codigoBanco)
{
    return core::buscaCampo("KAVRO_FIN.BANCO", "NOME", "CODIGO_BANCO", "", codigoBanco);
}

} // namespace kavro::payables
