/*
 * Builds the payment-form text of purchase orders in one pass over a sorted join. The single-order
 * function is the many-order one with a condition that selects one key.
 */
#include "dbpackages/PKG_ORDEM_COMPRA.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace kavro::dbpackages::PKG_ORDEM_COMPRA {

FormasPagamentoOrdens formasPagamentoOrdens(const db::Database& db, const QString& condicao,
                                            const std::function<void(db::Query&)>& vincula)
{
    // every order of the condition, with its payments; a payment whose form is not recorded counts
    // no form
    db::Query q(db);
    // The LEFT JOINs keep orders without payments in the result. The loop below groups by change
    // of key, so year and number must stay first in the ORDER BY.
    q.sql() << "SELECT O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, FP.CODIGO_FORMA_PAGAMENTO, FP.DESCRICAO"
            << "  FROM KAVRO_MAT.ORDEM_COMPRA O"
            << "  LEFT JOIN KAVRO_MAT.PAGAMENTO_COMPRA PC ON PC.ANO_PROCESSO = O.ANO_PROCESSO AND PC.NUMERO_PROCESSO = O.NUMERO_PROCESSO"
            << "        AND PC.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"
            << "  LEFT JOIN KAVRO_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = PC.CODIGO_FORMA_PAGAMENTO"
            << " WHERE " + condicao
            << " ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, PC.DATA_VENCIMENTO, PC.ID_PAGAMENTO_COMPRA";
    if (vincula)
        vincula(q);
    q.open();
    FormasPagamentoOrdens formas;
    QStringList daOrdem;
    // No order has been read yet: the negative year keeps the first call of fecha from storing an
    // entry.
    ChaveOrdem chave{-1, -1};
    const auto fecha = [&] {
        if (chave.first >= 0)
            formas.insert(chave, daOrdem.join(QStringLiteral(" / ")));
        daOrdem.clear();
    };
    for (q.first(); !q.eof(); q.next()) {
        const ChaveOrdem esta{q.field(0).asFloat(), q.field(1).asFloat()};
        if (esta != chave) {
            fecha();
            chave = esta;
        }
        // The form's code is tested, not its description, so a recorded form with a null
        // description still adds an empty text.
        if (!q.field(2).isNull())
            daOrdem << q.field(3).asString();
    }
    // The last order has no change of key after it, so it is stored here; with no rows the -1 key
    // stores nothing.
    fecha();
    return formas;
}

QString CONCATENA_FORMA_PAGAMENTO(const db::Database& db, double numeroOrdem, double anoOrdem)
{
    const FormasPagamentoOrdens formas =
        formasPagamentoOrdens(db, QStringLiteral("O.NUMERO_ORDEM_COMPRA = :NUMERO AND O.ANO_ORDEM_COMPRA = :ANO"), [&](db::Query& q) {
            q.paramByName(QStringLiteral("NUMERO")).setAsFloat(numeroOrdem);
            q.paramByName(QStringLiteral("ANO")).setAsFloat(anoOrdem);
        });
    // The key is year first, the reverse of this function's parameters. An order not found yields
    // an empty text.
    return formas.value({anoOrdem, numeroOrdem});
}

} // namespace kavro::dbpackages::PKG_ORDEM_COMPRA
