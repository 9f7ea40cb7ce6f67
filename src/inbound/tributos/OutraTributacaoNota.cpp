/*
 * Builds the SQL of two searches and runs the two lookups that check a typed tax type or retention
 * code. The type search and the type lookup share one freight condition, so both leave out the
 * same codes for the same flag. The search texts carry named parameters that must be bound before
 * they are opened, while the lookups bind their own and return nullopt when no row matches.
 * Nothing here writes to the database or keeps state between calls.
 */
#include "inbound/tributos/OutraTributacaoNota.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

// the types left out by the freight flag, as one condition on t.codigo_tipo_imposto
const char* const exclusaoFreteOutra =
    "   and ((:eh_frete <> 0 and t.codigo_tipo_imposto not in (1, 2))"
    "     or (:eh_frete = 0 and t.codigo_tipo_imposto not in (1, 2, 3, 4, 8, 11)))";

// Reads a numeric column of the current row, with seNulo standing in for Null, so the query must
// be open and on a row.
double numeroOutra(db::Query& q, const char* campo, double seNulo)
{
    const db::Field& f = q.fieldByName(QLatin1String(campo));
    return f.isNull() ? seNulo : f.asFloat();
}

} // namespace

// The code is the first column, which is what "order by 1" sorts on; distinct keeps a type from
// repeating when the country joins match it more than once.
QStringList sqlPesquisaTipoImpostoOutra()
{
    return {
        QStringLiteral("select distinct t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\""),
        QStringLiteral("  from KAVRO_FIS.tipo_imposto t"),
        QStringLiteral("  join KAVRO_FIS.pais_tipo_imposto pt on pt.codigo_tipo_imposto = t.codigo_tipo_imposto"),
        QStringLiteral("  join KAVRO_FIS.pais pa on pa.id_pais = pt.id_pais"),
        QStringLiteral(" where t.entrada = 1"),
        QStringLiteral("   and (nvl(t.permitir_todas_categorias, 1) = 1"),
        QStringLiteral("        or exists (select 1 from KAVRO_FIS.tipo_imposto_categoria_entrada tc"),
        QStringLiteral("                    where tc.codigo_tipo_imposto = t.codigo_tipo_imposto"),
        QStringLiteral("                      and tc.sequencial_categoria_entrada = :sequencial_categoria_entrada))"),
        QLatin1String(exclusaoFreteOutra),
        QStringLiteral("   and pa.codigo_pais = :codigo_pais"),
        QStringLiteral(" order by 1"),
    };
}

// A type barred for the category still returns a row: the category test is a selected column, not
// a condition, so foraDaCategoria can tell it from a code that was not found. With
// permitir_todas_categorias 0 and no listing for the category, possui_categoria is 0 and
// foraDaCategoria is true.
std::optional<TipoImpostoOutra> buscaTipoImpostoOutra(const db::Database& db, double codigoTipo, double categoria, double ehFrete)
{
    db::Query q(db);
    q.sql() = QStringList{
        QStringLiteral("select t.descricao, t.retencao_fonte, t.incluir_dirf, t.tipo_aliquota_imp_retencao,"),
        QStringLiteral("       t.aliquota_fixa_imp_retencao, nvl(t.permitir_todas_categorias, 1) permitir_todas_categorias,"),
        QStringLiteral("       case when exists (select 1 from KAVRO_FIS.tipo_imposto_categoria_entrada tc"),
        QStringLiteral("                          where tc.codigo_tipo_imposto = t.codigo_tipo_imposto"),
        QStringLiteral("                            and tc.sequencial_categoria_entrada = :sequencial_categoria_entrada)"),
        QStringLiteral("            then 1 else 0 end possui_categoria"),
        QStringLiteral("  from KAVRO_FIS.tipo_imposto t"),
        QStringLiteral(" where t.codigo_tipo_imposto = :codigo_tipo_imposto"),
        QLatin1String(exclusaoFreteOutra),
    };
    q.paramByName(QStringLiteral("codigo_tipo_imposto")).setAsFloat(codigoTipo);
    q.paramByName(QStringLiteral("sequencial_categoria_entrada")).setAsFloat(categoria);
    // The flag picks one of the two exclusion lists: with 1, type 3 can be found; with 0, the same
    // code gives no row and the result is nullopt.
    q.paramByName(QStringLiteral("eh_frete")).setAsFloat(ehFrete);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TipoImpostoOutra t;
    t.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    t.retencaoFonte = numeroOutra(q, "RETENCAO_FONTE", 0);
    t.incluirDirf = numeroOutra(q, "INCLUIR_DIRF", 0);
    t.tipoAliquota = q.fieldByName(QStringLiteral("TIPO_ALIQUOTA_IMP_RETENCAO")).asString();
    t.aliquotaFixa = numeroOutra(q, "ALIQUOTA_FIXA_IMP_RETENCAO", 0);
    // The nvl in the query already turns Null into 1; the fallback here keeps the same rule,
    // unlike the other columns, which fall back to 0.
    t.permitirTodasCategorias = numeroOutra(q, "PERMITIR_TODAS_CATEGORIAS", 1);
    t.possuiCategoria = numeroOutra(q, "POSSUI_CATEGORIA", 0);
    return t;
}

QStringList sqlPesquisaCodigoRetencao()
{
    return {
        QStringLiteral("select tri.codigo_retencao \"Código Retenção\", tri.descricao \"Descrição\""),
        QStringLiteral("  from KAVRO_FIS.tipo_retencao_irrf tri"),
        QStringLiteral("  join KAVRO_FIS.tipo_imposto_ret_permitido tirp on tirp.id_tipo_retencao_irrf = tri.id_tipo_retencao_irrf"),
        QStringLiteral(" where tirp.codigo_tipo_imposto = :codigo_tipo_imposto"),
        QStringLiteral(" order by tri.codigo_retencao"),
    };
}

// The join and both conditions must hold, so nullopt covers a code that does not exist as well as
// one not linked to this type; the result alone does not tell the two apart.
std::optional<QString> descricaoCodigoRetencao(const db::Database& db, const QString& codigo, double codigoTipo)
{
    db::Query q(db);
    q.sql() = QStringList{
        QStringLiteral("select tri.descricao"),
        QStringLiteral("  from KAVRO_FIS.tipo_retencao_irrf tri"),
        QStringLiteral("  join KAVRO_FIS.tipo_imposto_ret_permitido tirp on tirp.id_tipo_retencao_irrf = tri.id_tipo_retencao_irrf"),
        QStringLiteral(" where tri.codigo_retencao = :codigo_retencao"),
        QStringLiteral("   and tirp.codigo_tipo_imposto = :codigo_tipo_imposto"),
    };
    // Blanks around the typed code are dropped before it is compared.
    q.paramByName(QStringLiteral("codigo_retencao")).setAsString(codigo.trimmed());
    q.paramByName(QStringLiteral("codigo_tipo_imposto")).setAsFloat(codigoTipo);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.fieldByName(QStringLiteral("DESCRICAO")).asString();
}

QString msgTipoImpostoForaCategoria()
{
    return QStringLiteral("Atenção! Este tipo de imposto não é permitido para esta operação de entrada! Verifique o cadastro de Tipo Imposto!");
}
QString msgCodigoRetencaoNaoLocalizado() { return QStringLiteral("Atenção! Código Retenção não localizado. Por favor verifique."); }
QString msgCodigoRetencaoNaoPermitido()
{
    return QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!");
}

} // namespace kavro::inbound
