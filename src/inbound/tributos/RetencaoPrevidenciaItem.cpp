/*
 * Works out the social security retention of an inbound item and supplies the SQL behind its
 * searches. leTipoImpostoRetencao reads a retention type with its rates, aplicaTipoImpostoRetencao
 * copies them into the item row, and calculaRetencaoPrevidencia sends bases and rates to a
 * database procedure and stores the amounts. totalizaRetencaoPrevidencia then takes subcontracted
 * and suspended amounts off. The order matters, since each step reads columns the one before has
 * written. The SQL builders share condition fragments that rely on fixed table aliases and
 * parameter names.
 */
#include "inbound/tributos/RetencaoPrevidenciaItem.h"

#include "inbound/nota/CamposLinha.h"

namespace kavro::inbound {

namespace RetencaoPrevidenciaSql {
namespace {
// The category rule of a retention type (alias T).
const char* const kCategoriaRetencao =
    "   AND T.ENTRADA = 1 AND T.REINF_RETENCAO_PREVIDENCIARIA = 1"
    "   AND (NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1"
    "        OR (T.PERMITIR_TODAS_CATEGORIAS = 0 AND EXISTS (SELECT 1 FROM KAVRO_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C"
    "             WHERE C.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
    "               AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA)))";
// Needs the process table under the alias R. A code other than 1 or 2 gives NULL.
const char* const kTipoProcesso = "CASE R.CODIGO_TIPO_PROCESSO WHEN 1 THEN 'Administrativo' WHEN 2 THEN 'Judicial' END";
} // namespace

// WHERE 1 = 1 is there because the shared category rule starts with AND. The caller must bind
// SEQUENCIAL_CATEGORIA_ENTRADA; a type whose PERMITIR_TODAS_CATEGORIAS is NULL counts as open to
// all categories.
QStringList pesquisaTipoImposto()
{
    return {QStringLiteral("SELECT T.CODIGO_TIPO_IMPOSTO \"Código\", T.DESCRICAO \"Nome\""),
            QStringLiteral("  FROM KAVRO_FIS.TIPO_IMPOSTO T WHERE 1 = 1"), QString::fromLatin1(kCategoriaRetencao)};
}

// The category rule applies to the read as well as to the search, so a code typed by hand that the
// category does not allow gives no row.
QStringList leTipoImposto()
{
    return {QStringLiteral("SELECT T.CODIGO_TIPO_IMPOSTO, T.DESCRICAO, T.REINF_ALIQUOTA_PRINCIPAL, T.REINF_ALIQUOTA_CPRB,"),
            QStringLiteral("       T.REINF_ALIQUOTA_15_ANOS, T.REINF_ALIQUOTA_20_ANOS, T.REINF_ALIQUOTA_25_ANOS, T.PERMITIR_ALIQUOTAS_DIVERSAS"),
            QStringLiteral("  FROM KAVRO_FIS.TIPO_IMPOSTO T WHERE T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO"),
            QString::fromLatin1(kCategoriaRetencao)};
}

QString pesquisaTipoServico()
{
    return QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM KAVRO_FIS.V_REINF_CLASSIFICACAO_SERVICOS");
}

// Limits processes, under the alias R, to the companies that answer for the current one. If
// company 10 has a FILIAL row pointing to company 1, not COLIGADA, the first half gives 1 and NOT
// EXISTS drops 10 itself. With no such row, or with just a row pointing to itself, the answer is
// 10, and UNION removes the duplicate. A NULL in COLIGADA counts as 0.
QString condicaoEmpresasProcesso()
{
    return QStringLiteral(
        "R.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL F"
        "                      WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA AND NVL(F.COLIGADA, 0) = 0"
        "                     UNION"
        "                     SELECT E.CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA E"
        "                      WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "                        AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.FILIAL F2"
        "                                         WHERE F2.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA"
        "                                           AND F2.CODIGO_EMPRESA <> F2.CODIGO_EMPRESA_FILIAL"
        "                                           AND NVL(F2.COLIGADA, 0) = 0))");
}

// Processes attached to one item for one TIPO. The type description comes by LEFT JOIN, so a
// process without a matching type still shows; one without its suspension, process or indicator
// row does not. Needs SEQUENCIAL_ITEM_ENTRADA, TIPO and CODIGO_EMPRESA bound. Ordering by the
// link's key keeps the list stable between reads.
QStringList processosItem()
{
    return {QStringLiteral("SELECT R.NUMERO_PROCESSO, R.CODIGO_TIPO_PROCESSO, T.DESCRICAO DESCRICAO_TIPO_PROCESSO, A.CODIGO_SUSPENSAO,"),
            QStringLiteral("       A.CODIGO_INDICATIVO_SUSPENSAO, S.DESCRICAO DESCRICAO_INDICATIVO_SUSPENSAO, A.DATA_DECISAO, P.VALOR,"),
            QStringLiteral("       P.ID_ITEM_ENTRADA_PROCESSO, P.ID_REINF_PROCESSO_SUSPENSAO, P.TIPO, P.SEQUENCIAL_ITEM_ENTRADA"),
            QStringLiteral("  FROM KAVRO_MAT.ITEM_ENTRADA_PROCESSO P"),
            QStringLiteral("  JOIN KAVRO_FIS.REINF_PROCESSO_SUSPENSAO A ON A.ID_REINF_PROCESSO_SUSPENSAO = P.ID_REINF_PROCESSO_SUSPENSAO"),
            QStringLiteral("  JOIN KAVRO_FIS.REINF_PROCESSO R ON R.ID_REINF_PROCESSO = A.ID_REINF_PROCESSO"),
            QStringLiteral("  JOIN KAVRO_FIS.V_REINF_INDICATIVO_SUSPENSAO S ON S.CODIGO = A.CODIGO_INDICATIVO_SUSPENSAO"),
            QStringLiteral("  LEFT JOIN KAVRO_FIS.V_REINF_TIPO_PROCESSO T ON T.CODIGO = R.CODIGO_TIPO_PROCESSO"),
            QStringLiteral(" WHERE P.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND P.TIPO = :TIPO"),
            QStringLiteral("   AND ") + condicaoEmpresasProcesso(),
            QStringLiteral(" ORDER BY P.ID_ITEM_ENTRADA_PROCESSO")};
}

// Takes the type text from the CASE, so no join to the type view is needed. CODIGO_EMPRESA is its
// sole parameter.
QStringList pesquisaProcessos()
{
    return {QStringLiteral("SELECT A.ID_REINF_PROCESSO_SUSPENSAO \"ID\", R.NUMERO_PROCESSO \"Numero Processo\","),
            QStringLiteral("       I.DESCRICAO \"Indicativo Suspensão\", ") + QLatin1String(kTipoProcesso) + QStringLiteral(" \"Tipo Processo\","),
            QStringLiteral("       R.INICIO_VALIDADE \"Inicio Validade\", R.FIM_VALIDADE \"Fim Validade\""),
            QStringLiteral("  FROM KAVRO_FIS.REINF_PROCESSO R"),
            QStringLiteral("  JOIN KAVRO_FIS.REINF_PROCESSO_SUSPENSAO A ON A.ID_REINF_PROCESSO = R.ID_REINF_PROCESSO"),
            QStringLiteral("  JOIN KAVRO_FIS.V_REINF_INDICATIVO_SUSPENSAO I ON I.CODIGO = A.CODIGO_INDICATIVO_SUSPENSAO"),
            QStringLiteral(" WHERE ") + condicaoEmpresasProcesso()};
}

// The company condition stays even though the key picks a single suspension: one that belongs to a
// company outside the group gives no row.
QStringList suspensaoEscolhida()
{
    return {QStringLiteral("SELECT R.NUMERO_PROCESSO, ") + QLatin1String(kTipoProcesso) + QStringLiteral(" DESCRICAO_TIPO_PROCESSO,"),
            QStringLiteral("       A.CODIGO_SUSPENSAO, I.DESCRICAO DESCRICAO_INDICATIVO_SUSPENSAO, A.DATA_DECISAO"),
            QStringLiteral("  FROM KAVRO_FIS.REINF_PROCESSO R"),
            QStringLiteral("  JOIN KAVRO_FIS.REINF_PROCESSO_SUSPENSAO A ON A.ID_REINF_PROCESSO = R.ID_REINF_PROCESSO"),
            QStringLiteral("  JOIN KAVRO_FIS.V_REINF_INDICATIVO_SUSPENSAO I ON I.CODIGO = A.CODIGO_INDICATIVO_SUSPENSAO"),
            QStringLiteral(" WHERE A.ID_REINF_PROCESSO_SUSPENSAO = :ID_REINF_PROCESSO_SUSPENSAO"),
            QStringLiteral("   AND ") + condicaoEmpresasProcesso()};
}
} // namespace RetencaoPrevidenciaSql

std::optional<TipoImpostoRetencao> leTipoImpostoRetencao(const db::Database& db, const QVariant& codigo,
                                                         const QVariant& sequencialCategoria)
{
    db::Query q(db);
    q.sql() = RetencaoPrevidenciaSql::leTipoImposto();
    // An empty code becomes 0 and is looked up like any other.
    q.paramByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(db::convert::toFloat(codigo));
    q.paramByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsFloat(db::convert::toFloat(sequencialCategoria));
    q.open();
    // Covers both an unknown code and a type that is not open to this category; the caller cannot
    // tell them apart.
    if (q.isEmpty())
        return std::nullopt;
    const auto n = [&q](const char* c) { return q.fieldByName(QString::fromLatin1(c)).asFloat(); };
    // The values fill the struct by position, so their order must follow its declaration. Two
    // rates swapped here would still compile.
    return TipoImpostoRetencao{q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                               n("REINF_ALIQUOTA_PRINCIPAL"),
                               n("REINF_ALIQUOTA_CPRB"),
                               n("REINF_ALIQUOTA_15_ANOS"),
                               n("REINF_ALIQUOTA_20_ANOS"),
                               n("REINF_ALIQUOTA_25_ANOS"),
                               n("PERMITIR_ALIQUOTAS_DIVERSAS") != 0};
}

// Exactly 1 selects the CPRB rate. With aliquotaPrincipal 11 and aliquotaCprb 3.5, a flag of 1
// gives 3.5, while 0, 2 or Null gives 11.
double aliquotaRetencaoPrincipal(const TipoImpostoRetencao& tipo, const QVariant& previdenciaSobreReceitaBruta)
{
    return !previdenciaSobreReceitaBruta.isNull() && db::convert::toFloat(previdenciaSobreReceitaBruta) == 1 ? tipo.aliquotaCprb
                                                                                                            : tipo.aliquotaPrincipal;
}

// Overwrites the type's description and rates, but computes no amount: calculaRetencaoPrevidencia
// has to run afterwards for the retention to follow the new rates.
void aplicaTipoImpostoRetencao(db::Query& item, const TipoImpostoRetencao& tipo, const QVariant& previdenciaSobreReceitaBruta)
{
    campos::grava(item, "DESCRICAO_TIPO_IMPOSTO", tipo.descricao);
    campos::grava(item, "PERMITIR_ALIQUOTAS_DIVERSAS", tipo.permiteAliquotasDiversas ? 1 : 0);
    campos::grava(item, "PREV_ALIQUOTA", aliquotaRetencaoPrincipal(tipo, previdenciaSobreReceitaBruta));
    campos::grava(item, "PREV_ALIQUOTA_15_ANOS", tipo.aliquota15);
    campos::grava(item, "PREV_ALIQUOTA_20_ANOS", tipo.aliquota20);
    campos::grava(item, "PREV_ALIQUOTA_25_ANOS", tipo.aliquota25);
    // Bases and amounts already entered survive a change of type; just the Null ones become 0.
    for (const char* c : {"PREV_BASE_CALCULO", "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS",
                          "PREV_BASE_25_ANOS", "PREV_RETENCAO_ADICIONAL"})
        if (campos::nulo(item, c))
            campos::grava(item, c, 0.0);
}

void calculaRetencaoPrevidencia(const db::Database& db, db::Query& item, bool liberaPrincipal, bool liberaAdicional)
{
    db::Query proc(db);
    proc.sql() << "BEGIN KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA(:p_prev_base_calculo, :p_prev_aliquota,"
               << " :p_valor_principal, :p_prev_base_15_anos, :p_prev_aliquota_15_anos, :p_prev_base_20_anos,"
               << " :p_prev_aliquota_20_anos, :p_prev_base_25_anos, :p_prev_aliquota_25_anos, :p_valor_adicional); END;";
    // Entries with a nullptr campo are the procedure's results. They have no source column and
    // start at 0, but still need binding, because the block names all ten parameters.
    const struct {
        const char* parametro;
        const char* campo;
    } entradas[] = {{"p_prev_base_calculo", "PREV_BASE_CALCULO"},     {"p_prev_aliquota", "PREV_ALIQUOTA"},
                    {"p_valor_principal", nullptr},                   {"p_prev_base_15_anos", "PREV_BASE_15_ANOS"},
                    {"p_prev_aliquota_15_anos", "PREV_ALIQUOTA_15_ANOS"}, {"p_prev_base_20_anos", "PREV_BASE_20_ANOS"},
                    {"p_prev_aliquota_20_anos", "PREV_ALIQUOTA_20_ANOS"}, {"p_prev_base_25_anos", "PREV_BASE_25_ANOS"},
                    {"p_prev_aliquota_25_anos", "PREV_ALIQUOTA_25_ANOS"}, {"p_valor_adicional", nullptr}};
    for (const auto& e : entradas)
        proc.paramByName(QString::fromLatin1(e.parametro)).setAsFloat(e.campo ? campos::numero(item, e.campo) : 0.0);
    proc.execSql();
    // The procedure has run by now, but its results are dropped when the row is not being edited,
    // and the totals stay as they were.
    if (!item.editing())
        return;
    // A released amount keeps what the row holds instead of the computed one. The two flags are
    // independent, so one amount may be kept while the other is replaced.
    if (!liberaPrincipal)
        campos::grava(item, "PREV_RETENCAO_PRINCIPAL", db::convert::toFloat(proc.paramByName(QStringLiteral("p_valor_principal")).value()));
    if (!liberaAdicional)
        campos::grava(item, "PREV_RETENCAO_ADICIONAL", db::convert::toFloat(proc.paramByName(QStringLiteral("p_valor_adicional")).value()));
    // Must follow the writes above: the totals are built from the row, and so also take in an
    // amount that was kept.
    totalizaRetencaoPrevidencia(item);
}

// Can be called alone after a deduction changes, as it needs no database. With a principal of
// 1100, 200 subcontracted and 100 in processes, the principal total is 800; an additional of 300
// less 50 in processes gives 250, and the general total is 1050. Subcontracted retention reduces
// the principal side alone.
void totalizaRetencaoPrevidencia(db::Query& item)
{
    const auto n = [&item](const char* c) { return campos::numero(item, c); };
    const double principal = n("PREV_RETENCAO_PRINCIPAL") - n("PREV_RETENCAO_SUBCONTRATADO") - n("PREV_VALOR_PROCESSO_PRINCIPAL");
    const double adicional = n("PREV_RETENCAO_ADICIONAL") - n("PREV_VALOR_PROCESSO_ADICIONAL");
    campos::grava(item, "PREV_TOTAL_PRINCIPAL", principal);
    campos::grava(item, "PREV_TOTAL_ADICIONAL", adicional);
    campos::grava(item, "PREV_TOTAL_GERAL", principal + adicional);
}

// Proposes a base without writing it. Goods of 1000, expenses of 50 and a discount of 30 give
// 1020, or 1050 when naoConsideraDesconto is set.
double baseRetencaoProposta(const db::Query& item, bool naoConsideraDesconto)
{
    const double base = campos::numero(item, "VALOR_MERCADORIA") + campos::numero(item, "DESPESAS_ACESSORIAS");
    return naoConsideraDesconto ? base : base - campos::numero(item, "DESCONTO_NOTA");
}

} // namespace kavro::inbound
