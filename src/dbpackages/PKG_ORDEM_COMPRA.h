#pragma once
// KAVRO_MAT.PKG_ORDEM_COMPRA: the purchase-order package. Reads only.
#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <functional>
#include <utility>

namespace kavro::db {
class Query;
}

namespace kavro::dbpackages::PKG_ORDEM_COMPRA {

// CONCATENA_FORMA_PAGAMENTO(numero_ordem, ano_ordem): the payment forms agreed in the order's purchase
// process with the order's supplier (KAVRO_MAT.PAGAMENTO_COMPRA of the order's ANO_PROCESSO,
// NUMERO_PROCESSO and CODIGO_FORNECEDOR, each with the DESCRICAO of its KAVRO_MAT.FORMA_PAGAMENTO), by
// due date (then as recorded), joined by " / ". An empty text for an order that does not exist, has no
// process or no payment forms; a form without a description counts as an empty text.
QString CONCATENA_FORMA_PAGAMENTO(const db::Database& db, double numeroOrdem, double anoOrdem);

// The same text for every order a condition of our own selects, in one statement: `condicao` is a
// WHERE condition on the order O (KAVRO_MAT.ORDEM_COMPRA) whose parameters `vincula` binds. Keyed by
// (year, number); every order selected has its entry, an empty text when it has no forms.
using ChaveOrdem = std::pair<double, double>;
using FormasPagamentoOrdens = QHash<ChaveOrdem, QString>;
FormasPagamentoOrdens formasPagamentoOrdens(const db::Database& db, const QString& condicao,
                                            const std::function<void(db::Query&)>& vincula);

} // namespace kavro::dbpackages::PKG_ORDEM_COMPRA
