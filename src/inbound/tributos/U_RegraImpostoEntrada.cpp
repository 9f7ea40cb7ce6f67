/*
 * Reads the switch of the automatic entry taxes and finds the ICMS, IPI or PIS/Cofins rule that
 * best fits an entry. Each look-up builds a ladder of select levels over one rule table, from the
 * most specific match to the most general, and joins them with union all into a single statement.
 * buscaRegra then sorts by level and rule id, keeps the first row and copies its columns by
 * position. That position is a contract with the callers: the rule id has to stay first, because
 * regraEncontrada judges a result by it alone.
 */
#include "inbound/tributos/U_RegraImpostoEntrada.h"

#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace kavro::inbound {
namespace {
namespace regraimposto {

db::Database baseDados() { return db::Database::named(QStringLiteral("Data_Base")); }

// One level of a ladder: every column of the rule plus its level number, restricted to the category
// and to the validity of the entry day.
QStringList nivelRegra(const char* tabela, int nivel, const char* comentario, const QStringList& predicados)
{
    QStringList l;
    // Level 1 opens the inner statement and each later level is chained to the one before it, so
    // the levels must be appended starting with 1. With union all a rule that fits two levels
    // appears twice, and the sort in buscaRegra settles it in favour of the lower level.
    if (nivel > 1)
        l << QStringLiteral("union all ");
    l << QStringLiteral("select p.*, %1 prioridade ").arg(nivel)
      << QStringLiteral("  from kavro_fis.%1 p ").arg(QLatin1String(tabela))
      << QStringLiteral(" where p.sequencial_categoria_entrada = :sequencial_categoria_entrada ");
    for (const QString& p : predicados)
        l << QStringLiteral("   and ") + p + QLatin1Char(' ');
    // Both limits are inclusive and a Null limit is open: a rule from 01/03 to 31/03 still holds
    // on 31/03, and one without data_final holds from its first day on.
    l << QStringLiteral("   and (p.data_inicial <= :Data_entrada or p.data_inicial is null) ")
      << QStringLiteral("   and (p.data_final >= :Data_entrada or p.data_final is null) ");
    // An SQL comment opened by two hyphens runs to the end of its line, so the text must remain a
    // list element of its own and never be joined to a predicate.
    if (comentario)
        l << QString::fromUtf8(comentario);
    return l;
}

// Takes a column that is Null or 0 as not informed. A general level needs this test to leave out
// rules written for some other specific value, which would otherwise pass as general ones.
QStringList naoInformado(const char* coluna) { return {QStringLiteral("nvl(p.%1, 0) = 0").arg(QLatin1String(coluna))}; }

// The outer part: the element list over the best row (lowest level, then lowest id).
TRetornaRegra buscaRegra(const QStringList& colunas, const QStringList& niveis, const char* chave,
                         const std::function<void(db::Query&)>& vincula)
{
    // The columns come with the prefix of the derived table regra, so the list can also hold
    // expressions over it, as the ICMS look-up does.
    db::Query q(baseDados());
    q.sql() << QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) << QStringLiteral("  from ( ");
    for (const QString& l : niveis)
        q.sql() << l;
    // The level weighs more than the id: rule 90 at level 2 beats rule 10 at level 3, and the id
    // decides only between rules of the same level. This makes the choice repeatable when two
    // rules overlap.
    q.sql() << QStringLiteral(" ) regra ")
            << QStringLiteral(" order by regra.prioridade, regra.%1 ").arg(QLatin1String(chave))
            << QStringLiteral(" limit 1 ");
    // The parameters exist only once the whole text is in place, so the binding comes after the
    // last line and before the opening.
    vincula(q);
    q.open();
    if (q.eof())
        return semRegra();
    TRetornaRegra regra;
    regra.reserve(size_t(q.fieldCount()));
    // A Null column becomes an empty QVariant instead of being skipped, which keeps each later
    // column at its expected position.
    for (int i = 0; i < q.fieldCount(); ++i)
        regra.push_back(q.field(i).isNull() ? QVariant() : q.field(i).value());
    return regra;
}

QStringList colunasRegra(std::initializer_list<const char*> nomes)
{
    QStringList l;
    for (const char* n : nomes)
        l << QStringLiteral("regra.") + QLatin1String(n);
    return l;
}

} // namespace regraimposto
} // namespace

// Only the presence of the date counts, so a start day still to come already answers true; a
// caller that needs the day itself compares it with InicioImpostoEntradaAutomatico.
bool ImpostoEntradaAutomaticoAtivo()
{
    db::Query q(regraimposto::baseDados());
    q.sql() << "select case when (inicio_imposto_entrada_auto is not null) then "
            << "         1 else 0 end imposto_entrada_automatico "
            << "from KAVRO.CONFIG_KAVRO ";
    q.open();
    return !q.eof() && q.fieldByName("imposto_entrada_automatico").asInteger() == 1;
}

QVariant InicioImpostoEntradaAutomatico()
{
    db::Query q(regraimposto::baseDados());
    q.sql() << "select inicio_imposto_entrada_auto from KAVRO.CONFIG_KAVRO ";
    q.open();
    if (q.eof())
        return {};
    const db::Field& f = q.fieldByName("inicio_imposto_entrada_auto");
    // An unset date is turned into day 0 so that Null keeps a single meaning here, that of a
    // missing configuration row.
    if (f.isNull())
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return f.asDateTime();
}

// Tells a rule from the answer of semRegra: {0} gives false, a first element of 37 gives true. An
// empty list, a Null id and an id that is not a number count as no rule.
bool regraEncontrada(const TRetornaRegra& regra)
{
    if (regra.empty() || regra.front().isNull())
        return false;
    bool ok = false;
    const double id = regra.front().toDouble(&ok);
    return ok && id > 0;
}

// Both states must match at every level; only the nature, the tax framework and the fiscal
// classification of the rule may be left open. A rule with a Null state is therefore never chosen.
TRetornaRegra BuscaRegraICMSEntrada(int sequencialCategoriaEntrada, const QString& ufOrigem, const QString& ufDestino,
                                    int naturezaEstabelecimento, int enquadramentoEstabelecimento, int idClassificacaoFiscal,
                                    const QDate& dataEntrada)
{
    QStringList colunas = regraimposto::colunasRegra(
        {"id_parametro_imp_ent_icms", "sequencial_categoria_entrada", "uf_origem", "uf_destino", "natureza_estabelecimento",
         "enquadramento_estabelecimento", "data_inicial", "data_final", "codigo_natureza_operacao", "codigo_situacao_tributaria",
         "aliquota", "aliquota_reducao", "perc_st_interno", "perc_st_mva", "perc_st_reducao", "aliquota_diferimento", "usuario_criacao",
         "data_criacao", "usuario_alteracao", "data_alteracao", "id_classificacao_fiscal", "aliquota_diferencial", "credita_icms",
         "credita_icms_st", "credita_diferencial_aliquota", "formato_icms_st_retido", "aliquota_origem", "aliquota_icms_interno"});
    // These four follow the 28 plain columns and complete the 32 of kElementosRegraIcms, so a new
    // column changes that constant and the positions the callers read. ADREMICMSRETEN repeats the
    // rate for situation 015 only: a rate of 1.5 gives 1.5 there and 0 under any other code.
    colunas << QStringLiteral("regra.MOTIVO_REDUCAO_AD_REM MOTREDADREM")
            << QStringLiteral("case when regra.CODIGO_SITUACAO_TRIBUTARIA = '015' then regra.ALIQUOTA else 0 end ADREMICMSRETEN")
            << QStringLiteral("regra.ALIQUOTA_AD_REM_ICMS_RET_ANT ADREMICMSRET") << QStringLiteral("regra.ALIQUOTA_DESTINO PERCENTUAL_DESTINO");

    // a, b and c demand the value passed, while semA, semB and semC demand that the rule leaves
    // that column open. Each level takes one of the two for each column, so a rule with a nonzero
    // value in all three can only fit level 1.
    const QString a = QStringLiteral("p.natureza_estabelecimento = :natureza_estabelecimento");
    const QString b = QStringLiteral("p.enquadramento_estabelecimento = :enquadramento_estabelecimento");
    const QString c = QStringLiteral("p.id_classificacao_fiscal = :id_classificacao_fiscal");
    const QStringList ufs{QStringLiteral("p.uf_origem = :uf_origem"), QStringLiteral("p.uf_destino = :uf_destino")};
    const QStringList semA = regraimposto::naoInformado("natureza_estabelecimento");
    const QStringList semB = regraimposto::naoInformado("enquadramento_estabelecimento");
    const QStringList semC = regraimposto::naoInformado("id_classificacao_fiscal");
    QStringList niveis;
    // With one column open, a rule lacking the classification (2) comes before one lacking the
    // framework (3), and that before one lacking the nature (4). Two open columns follow in 5 to
    // 7, and the rule open in all three is the last resort.
    niveis << regraimposto::nivelRegra("parametro_imp_ent_icms", 1, "-- preferência para todos os campos encontrados ", ufs + QStringList{a, b, c})
           << regraimposto::nivelRegra("parametro_imp_ent_icms", 2, "-- id_classificacao_fiscal não informado ", ufs + QStringList{a, b} + semC)
           << regraimposto::nivelRegra("parametro_imp_ent_icms", 3, "-- enquadramento_estabelecimento não informado ", ufs + QStringList{a} + semB + QStringList{c})
           << regraimposto::nivelRegra("parametro_imp_ent_icms", 4, "-- natureza_estabelecimento não informada ", ufs + semA + QStringList{b, c})
           << regraimposto::nivelRegra("parametro_imp_ent_icms", 5, "-- id_classificacao_fiscal e enquadramento_estabelecimento não informados ",
                         ufs + QStringList{a} + semB + semC)
           << regraimposto::nivelRegra("parametro_imp_ent_icms", 6, "-- natureza_estabelecimento e enquadramento_estabelecimento não informados ",
                         ufs + semA + semB + QStringList{c})
           << regraimposto::nivelRegra("parametro_imp_ent_icms", 7, "-- natureza_estabelecimento e id_classificacao_fiscal não informados ",
                         ufs + semA + QStringList{b} + semC)
           << regraimposto::nivelRegra("parametro_imp_ent_icms", 8,
                         "-- id_classificacao_fiscal, natureza_estabelecimento e enquadramento_estabelecimento não informados ",
                         ufs + semA + semB + semC);
    // The names recur in all eight levels but are bound once each. An argument of 0 equals a
    // stored 0 at level 1, whereas a rule with Null there is reached through the levels that test
    // for not informed.
    return regraimposto::buscaRegra(colunas, niveis, "id_parametro_imp_ent_icms", [&](db::Query& q) {
        q.paramByName("sequencial_categoria_entrada").setAsInteger(sequencialCategoriaEntrada);
        q.paramByName("uf_origem").setAsString(ufOrigem);
        q.paramByName("uf_destino").setAsString(ufDestino);
        q.paramByName("natureza_estabelecimento").setAsInteger(naturezaEstabelecimento);
        q.paramByName("enquadramento_estabelecimento").setAsInteger(enquadramentoEstabelecimento);
        q.paramByName("id_classificacao_fiscal").setAsInteger(idClassificacaoFiscal);
        q.paramByName("Data_entrada").setAsDate(dataEntrada);
    });
}

// Same mechanism as the ICMS look-up, without states and with an entity. The 14 columns match
// kElementosRegraIpi, in this order.
TRetornaRegra BuscaRegraIPIEntrada(int sequencialCategoriaEntrada, int idClassificacaoFiscal, int idEntidade, const QDate& dataEntrada)
{
    const QStringList colunas = regraimposto::colunasRegra({"id_parametro_imp_ent_ipi", "sequencial_categoria_entrada", "id_entidade", "data_inicial",
                                              "data_final", "codigo_situacao_tributaria", "aliquota", "usuario_criacao", "data_criacao",
                                              "usuario_alteracao", "data_alteracao", "id_classificacao_fiscal", "credita_ipi",
                                              "debita_ipi"});
    const QString c = QStringLiteral("p.id_classificacao_fiscal = :id_classificacao_fiscal");
    QStringList niveis;
    // The entity is compared with the bare column here, so a rule whose id_entidade is Null cannot
    // fit level 1.
    niveis << regraimposto::nivelRegra("parametro_imp_ent_ipi", 1, nullptr,
                         {c, QStringLiteral("p.id_entidade = :id_entidade")})
           << regraimposto::nivelRegra("parametro_imp_ent_ipi", 2, nullptr, {c})
           << regraimposto::nivelRegra("parametro_imp_ent_ipi", 3, nullptr, regraimposto::naoInformado("id_classificacao_fiscal"));
    return regraimposto::buscaRegra(colunas, niveis, "id_parametro_imp_ent_ipi", [&](db::Query& q) {
        q.paramByName("sequencial_categoria_entrada").setAsInteger(sequencialCategoriaEntrada);
        q.paramByName("id_classificacao_fiscal").setAsInteger(idClassificacaoFiscal);
        q.paramByName("id_entidade").setAsInteger(idEntidade);
        q.paramByName("Data_entrada").setAsDate(dataEntrada);
    });
}

// The 19 columns listed match kElementosRegraPisCofins, and their order is what the callers index
// by.
TRetornaRegra BuscaRegraPisCofinsEntrada(int sequencialCategoriaEntrada, int idClassificacaoFiscal, int enquadramentoEstabelecimento,
                                         int idEntidade, const QDate& dataEntrada)
{
    const QStringList colunas = regraimposto::colunasRegra(
        {"id_parametro_imp_ent_piscofins", "sequencial_categoria_entrada", "enquadramento_estabelecimento", "id_entidade", "data_inicial",
         "data_final", "codigo_base_credito", "codigo_tipo_credito", "codigo_situacao_tributaria", "aliquota_pis", "aliquota_cofins",
         "credito_presumido", "usuario_criacao", "data_criacao", "usuario_alteracao", "data_alteracao", "id_classificacao_fiscal",
         "credita_pis", "credita_cofins"});
    const QString c = QStringLiteral("p.id_classificacao_fiscal = :id_classificacao_fiscal");
    // Null and 0 are equal on both sides: a call with framework 0 finds a rule holding Null
    // already at the first level, while a call with 3 does not.
    const QString b = QStringLiteral("nvl(p.enquadramento_estabelecimento, 0) = nvl(:enquadramento_estabelecimento, 0)");
    // With idEntidade 0 this also accepts a rule without entity, since its Null is read as 0.
    // Level 3 compares the bare column instead, where Null never matches.
    const QString e = QStringLiteral("nvl(p.id_entidade, 0) = :id_entidade");
    QStringList niveis;
    niveis << regraimposto::nivelRegra("parametro_imp_ent_piscofins", 1, nullptr, {c, b, e})
           << regraimposto::nivelRegra("parametro_imp_ent_piscofins", 2, nullptr, QStringList{c, b} + regraimposto::naoInformado("id_entidade"))
           << regraimposto::nivelRegra("parametro_imp_ent_piscofins", 3, nullptr,
                         QStringList{c} + regraimposto::naoInformado("enquadramento_estabelecimento") + QStringList{QStringLiteral("p.id_entidade = :id_entidade")})
           << regraimposto::nivelRegra("parametro_imp_ent_piscofins", 4, nullptr, {c})
           << regraimposto::nivelRegra("parametro_imp_ent_piscofins", 5, nullptr, regraimposto::naoInformado("id_classificacao_fiscal"));
    return regraimposto::buscaRegra(colunas, niveis, "id_parametro_imp_ent_piscofins", [&](db::Query& q) {
        q.paramByName("sequencial_categoria_entrada").setAsInteger(sequencialCategoriaEntrada);
        q.paramByName("id_classificacao_fiscal").setAsInteger(idClassificacaoFiscal);
        q.paramByName("enquadramento_estabelecimento").setAsInteger(enquadramentoEstabelecimento);
        q.paramByName("id_entidade").setAsInteger(idEntidade);
        q.paramByName("Data_entrada").setAsDate(dataEntrada);
    });
}

} // namespace kavro::inbound
