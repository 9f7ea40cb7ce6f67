/*
 * Supplies the two halves of tying a goods reception to an inbound invoice: the query text for
 * picking one from a list, and a yes-or-no check of the one chosen. Both reach the supplier
 * through ID_ENTIDADE, and both treat an invoice with the same number and series as having taken
 * the reception. The check also leaves the invoice's own row out, so an invoice that is already
 * stored does not block itself.
 */
#include "inbound/nota/RecepcaoProduto.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

QString sqlPesquisaRecepcoes()
{
    // A reception whose document number or series is null equals no invoice in the first NOT
    // EXISTS, so that test keeps it in the list.
    return QStringLiteral(
        "SELECT R.ID_RECEPCAO_PRODUTO \"Código Recepção\", R.DATA_RECEPCAO \"Data\", R.NUMERO_ROMANEIO \"Nº Romaneio\""
        "  FROM KAVRO_VEN.RECEPCAO_PRODUTO R"
        "  JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = R.ID_ENTIDADE"
        " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA N"
        "                    WHERE N.NOTA_ENTRADA = R.NUMERO_DOCUMENTO AND N.SERIE = R.SERIE_DOCUMENTO)"
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA N"
        "                    WHERE N.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)"
        " ORDER BY R.ID_RECEPCAO_PRODUTO");
}

bool recepcaoAceita(const db::Database& db, const NotaRecepcao& n)
{
    if (n.recepcao.isNull() || n.recepcao.toString().trimmed().isEmpty())
        return true;
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ R.ID_RECEPCAO_PRODUTO"
            << "  FROM KAVRO_VEN.RECEPCAO_PRODUTO R"
            << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = R.ID_ENTIDADE"
            << " WHERE R.ID_RECEPCAO_PRODUTO = :RECEPCAO"
            << "   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA N"
            << "                    WHERE N.NOTA_ENTRADA = R.NUMERO_DOCUMENTO AND N.SERIE = R.SERIE_DOCUMENTO"
            << "                      AND N.SEQUENCIAL_NOTA_ENTRADA <> :CHAVE)";
    // With reception 77 held by invoice 500, CHAVE 500 skips that row and this test passes; CHAVE
    // 501 finds it, and the query returns nothing.
    if (n.verificaUso)
        q.sql() << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA N"
                << "                    WHERE N.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO"
                << "                      AND N.SEQUENCIAL_NOTA_ENTRADA <> :CHAVE)";
    q.paramByName(QStringLiteral("RECEPCAO")).setAsFloat(db::convert::toFloat(n.recepcao));
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(n.empresa);
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(n.fornecedor);
    q.paramByName(QStringLiteral("CHAVE")).setAsFloat(n.chaveNota);
    q.open();
    return !q.isEmpty();
}

} // namespace kavro::inbound
