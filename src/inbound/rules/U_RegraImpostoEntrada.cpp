/*
 * Answers from the configuration table whether automatic entry taxes are on and since when. Each
 * call runs its own query, so it sees the table as it stands then.
 */
#include "inbound/rules/U_RegraImpostoEntrada.h"

#include "platform/db/Query.h"

#include <QDateTime>

namespace kavro::inbound {
namespace {

db::Database baseDados() { return db::Database::named(QStringLiteral("Data_Base")); }

} // namespace

bool ImpostoEntradaAutomaticoAtivo()
{
    db::Query q(baseDados());
    q.sql() << "select case when (inicio_imposto_entrada_auto is not null) then "
            << "         1 else 0 end imposto_entrada_automatico "
            << "from KAVRO.CONFIG_KAVRO ";
    q.open();
    return !q.eof() && q.fieldByName("imposto_entrada_automatico").asInteger() == 1;
}

QVariant InicioImpostoEntradaAutomatico()
{
    db::Query q(baseDados());
    q.sql() << "select inicio_imposto_entrada_auto from KAVRO.CONFIG_KAVRO ";
    q.open();
    if (q.eof())
        return {};
    const db::Field& f = q.fieldByName("inicio_imposto_entrada_auto");
    // A row without a date gives day zero, so callers can tell it from a missing row, which gives
    // an invalid QVariant.
    if (f.isNull())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return f.asDateTime();
}

} // namespace kavro::inbound
