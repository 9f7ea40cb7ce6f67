/*
 * Implements the database side of the item ICMS calculation as four read-only look-ups handed out
 * together in one FonteCalculoIcms. Each call runs its own statement with bound keys, and nothing
 * is kept between calls. Absence is reported as Null or as an empty optional, so the calculation
 * can tell it from a stored 0.
 */
#include "inbound/tributos/U_KAVRO_IcmsBancoDados.h"

#include "core/U_KAVRO_Consultas.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::core {
namespace {
const QString kDataBaseIcms = QStringLiteral("Data_Base");

QVariant configuracaoIcms(const QString& coluna)
{
    // Only the columns the calculation names reach the statement.
    if (coluna.compare(QLatin1String("codigo_pais_empresa"), Qt::CaseInsensitive) == 0)
        return valorConfiguracao("codigo_pais_empresa");
    if (coluna.compare(QLatin1String("moeda_nacional"), Qt::CaseInsensitive) == 0)
        return valorConfiguracao("moeda_nacional");
    // Any other name throws instead of answering Null, because Null already tells the calculation
    // that the configuration has no value.
    throw Error(QStringLiteral("Coluna de configuração não prevista no cálculo do ICMS: %1").arg(coluna));
}

QVariant codigoIndiceNota(double sequencialNotaEntrada)
{
    db::Query q(kDataBaseIcms);
    q.sql() << "select n.codigo_indice" << "  from kavro_mat.nota_entrada n"
            << " where n.sequencial_nota_entrada = :p_sequencial_nota_entrada";
    q.paramByName("p_sequencial_nota_entrada").setAsFloat(sequencialNotaEntrada);
    q.open();
    return q.isEmpty() ? QVariant() : q.fieldByName("codigo_indice").value();
}

std::optional<TRateioOutrosItens> rateioOutrosItens(double sequencialNotaEntrada, double sequencialItemEntrada)
{
    db::Query q(kDataBaseIcms);
    q.sql() << "select count(*) quantidade_itens,"
            << "       coalesce(sum(i.desconto_nota), 0) desconto_nota,"
            << "       coalesce(sum(i.despesas_acessorias), 0) despesas_acessorias"
            << "  from kavro_mat.item_entrada i"
            << " where i.sequencial_nota_entrada = :p_sequencial_nota_entrada"
            << "   and i.sequencial_item_entrada <> :p_sequencial_item_entrada";
    q.paramByName("p_sequencial_nota_entrada").setAsFloat(sequencialNotaEntrada);
    q.paramByName("p_sequencial_item_entrada").setAsFloat(sequencialItemEntrada);
    q.open();
    // A sum without group by answers a row even when no item matches, so the count is what tells
    // "no other item" from items whose shares add up to 0.
    if (q.isEmpty() || q.fieldByName("quantidade_itens").asLargeInt() == 0)
        return std::nullopt;
    return TRateioOutrosItens{q.fieldByName("desconto_nota").asFloat(), q.fieldByName("despesas_acessorias").asFloat()};
}

QVariant itemMaiorValor(double sequencialNotaEntrada)
{
    db::Query q(kDataBaseIcms);
    // An item without total counts as 0; equal totals go to the first item stored.
    q.sql() << "select i.sequencial_item_entrada" << "  from kavro_mat.item_entrada i"
            << " where i.sequencial_nota_entrada = :p_sequencial_nota_entrada"
            << " order by coalesce(i.valor_total, 0) desc, i.sequencial_item_entrada";
    q.paramByName("p_sequencial_nota_entrada").setAsFloat(sequencialNotaEntrada);
    q.open();
    // Only the first row is read, so the order by decides: totals 50, 80 and 80 under keys 1, 2
    // and 3 give key 2.
    return q.isEmpty() ? QVariant() : QVariant(q.fieldByName("sequencial_item_entrada").asFloat());
}

} // namespace

FonteCalculoIcms fonteCalculoIcmsBancoDados()
{
    // Every member has to be set, as calling an empty std::function throws.
    FonteCalculoIcms f;
    f.valorConfiguracao = configuracaoIcms;
    f.codigoIndiceNota = codigoIndiceNota;
    f.rateioOutrosItens = rateioOutrosItens;
    f.itemMaiorValor = itemMaiorValor;
    return f;
}

} // namespace kavro::core
