/*
 * Walks the complement links between inbound invoices and loads the item figures that unit costs
 * are computed from. The two walk functions hold the loop and its protection against cycles, and
 * get each step from an IFonteCadeiaComplemento. FonteCustoCadeiaBanco is the database-backed
 * source: it answers a step by running one of the shared queries, whose statements
 * montaConsultasCadeiaComplemento must have set beforehand. Links and category flags pass through
 * inbound::LeiturasCaminhada under a text key, while item rows are queried on each call.
 */
#include "inbound/itens/U_KAVRO_CadeiaComplemento.h"

#include "inbound/tributos/LeiturasCaminhada.h"

#include <QSet>

namespace kavro::core {

// With links 10 to 12 to 15 the result is 15; an invoice that nothing complements is its own
// result.
EloNotaComplemento ultimoComplemento(IFonteCadeiaComplemento& fonte, EloNotaComplemento nota)
{
    // The starting invoice counts as visited from the outset, so a stored cycle 10, 12, 15, 10
    // stops at 15 instead of coming back to 10.
    QSet<double> vistas{nota.sequencialNota};
    while (const auto proximo = fonte.complementar(nota)) {
        if (vistas.contains(proximo->sequencialNota))
            break;
        vistas.insert(proximo->sequencialNota);
        // The whole link is replaced, not just its key, because the next step is queried with the
        // company, return flag and client or supplier of the invoice just reached.
        nota = *proximo;
    }
    return nota;
}

// The starting invoice is visited too, even when it complements nothing. From 15, with origins 12
// and 10, visita receives 15, 12 and 10 in that order.
void percorreOrigens(IFonteCadeiaComplemento& fonte, EloNotaComplemento nota, const std::function<void(const EloNotaComplemento&)>& visita)
{
    QSet<double> vistas;
    for (;;) {
        vistas.insert(nota.sequencialNota);
        visita(nota);
        const auto anterior = fonte.origem(nota);
        // The test comes before the move, so an origin already in the set ends the walk without a
        // second visit, which would count its cost twice in a caller that adds up.
        if (!anterior || vistas.contains(anterior->sequencialNota))
            return;
        nota = *anterior;
    }
}

// Sets the SQL that the other functions rely on by column name. Both link statements match client
// or supplier according to :DEVOLUCAO, and return COD_CLI_FOR chosen by the found invoice's own
// category, ready to be the next step's :CLI_FOR. Their ORDER BY matters because a step reads just
// the first row.
void montaConsultasCadeiaComplemento(db::Query& complementar, db::Query& origem, db::Query& item)
{
    // ne: the invoice given; ne2: one that complements it, of the same supplier (client on a return)
    complementar.sql() = QStringList{
        QStringLiteral("SELECT NE2.SEQUENCIAL_NOTA_ENTRADA, NE2.CODIGO_EMPRESA, NE2.NOTA_ENTRADA, NE2.SERIE, NE2.CODIGO_FORNECEDOR,"),
        QStringLiteral("       NE2.CODIGO_CLIENTE,"),
        QStringLiteral("       CASE WHEN COALESCE(C.DEVOLUCAO, 0) <> 0 THEN NE2.CODIGO_CLIENTE ELSE NE2.CODIGO_FORNECEDOR END COD_CLI_FOR,"),
        QStringLiteral("       COALESCE(C.DEVOLUCAO, 0) DEVOLUCAO"),
        QStringLiteral("  FROM KAVRO_MAT.NOTA_ENTRADA NE"),
        QStringLiteral("  JOIN KAVRO_MAT.NOTA_ENTRADA NE2 ON NE2.NOTA_COMPLEMENTO = NE.NOTA_ENTRADA AND NE2.SERIE_COMPLEMENTO = NE.SERIE"),
        QStringLiteral("  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = NE2.SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral(" WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NE.CODIGO_EMPRESA = :EMPRESA"),
        QStringLiteral("   AND ((:DEVOLUCAO = 0 AND NE2.CODIGO_FORNECEDOR = :CLI_FOR) OR (:DEVOLUCAO <> 0 AND NE2.CODIGO_CLIENTE = :CLI_FOR))"),
        QStringLiteral(" ORDER BY NE2.SEQUENCIAL_NOTA_ENTRADA")};
    // the same join read the other way: the invoice ne that the given ne2 complements
    origem.sql() = QStringList{
        QStringLiteral("SELECT NE.SEQUENCIAL_NOTA_ENTRADA, NE.CODIGO_EMPRESA, NE.NOTA_ENTRADA, NE.SERIE,"),
        QStringLiteral("       CASE WHEN COALESCE(C.DEVOLUCAO, 0) <> 0 THEN NE.CODIGO_CLIENTE ELSE NE.CODIGO_FORNECEDOR END COD_CLI_FOR,"),
        QStringLiteral("       COALESCE(C.DEVOLUCAO, 0) DEVOLUCAO"),
        QStringLiteral("  FROM KAVRO_MAT.NOTA_ENTRADA NE2"),
        QStringLiteral("  JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE2.NOTA_COMPLEMENTO = NE.NOTA_ENTRADA AND NE2.SERIE_COMPLEMENTO = NE.SERIE"),
        QStringLiteral("  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral(" WHERE NE2.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NE2.CODIGO_EMPRESA = :EMPRESA"),
        QStringLiteral("   AND ((:DEVOLUCAO = 0 AND NE.CODIGO_FORNECEDOR = :CLI_FOR) OR (:DEVOLUCAO <> 0 AND NE.CODIGO_CLIENTE = :CLI_FOR))"),
        QStringLiteral(" ORDER BY NE.SEQUENCIAL_NOTA_ENTRADA")};
    // The invoice totals are given names ending in _NOTA because I.* already brings the item's own
    // DESPESAS_ACESSORIAS; linhaCustoNotaDe looks them up under these names.
    item.sql() = QStringList{
        QStringLiteral("SELECT I.*, N.CODIGO_INDICE, N.DATA_EMISSAO, N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA,"),
        QStringLiteral("       N.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA, N.FRETE FRETE_NOTA"),
        QStringLiteral("  FROM KAVRO_MAT.ITEM_ENTRADA I"),
        QStringLiteral("  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral(" WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral(" ORDER BY I.SEQUENCIAL_ITEM_ENTRADA")};
}

// Further rows are ignored: if invoices 12 and 14 both complement 10, the step from 10 gives 12.
std::optional<EloNotaComplemento> eloCadeiaComplemento(db::Query& q, const EloNotaComplemento& n)
{
    // The query is shared between steps, so it is closed before its parameters change and opened
    // again to run with the new ones.
    q.close();
    q.paramByName("EMPRESA").setAsFloat(n.empresa);
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(n.sequencialNota);
    q.paramByName("DEVOLUCAO").setAsFloat(n.devolucao);
    q.paramByName("CLI_FOR").setAsFloat(n.cliFor);
    q.open();
    std::optional<EloNotaComplemento> r;
    if (!q.isEmpty())
        r = EloNotaComplemento{q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                               q.fieldByName(QStringLiteral("DEVOLUCAO")).asFloat(), q.fieldByName(QStringLiteral("COD_CLI_FOR")).asFloat()};
    // The values have been copied into r by now, so closing the query does not affect the result.
    q.close();
    return r;
}

namespace {

// A column missing from the row gives 0 with no error, so a misspelt name here looks just like a
// zero value.
double numeroCadeia(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QLatin1String(campo));
    return f ? db::convert::toFloat(f->value()) : 0;
}

} // namespace

// Works on the item editor's row as well as on Q_NF_Item, provided the invoice totals carry their
// _NOTA names. The freight taken is the item's VALOR_FRETE; FRETE_NOTA is not read.
LinhaCustoNota linhaCustoNotaDe(const db::Query& q)
{
    LinhaCustoNota l;
    l.quantidadeUnd = numeroCadeia(q, "QUANTIDADE_UND");
    l.valorMercadoria = numeroCadeia(q, "VALOR_MERCADORIA");
    l.valorDescontoItem = numeroCadeia(q, "VALOR_DESCONTO_ITEM");
    l.totalProdutosNota = numeroCadeia(q, "TOTAL_PRODUTOS_NOTA");
    l.descontosNota = numeroCadeia(q, "DESCONTOS_NOTA");
    l.despesasAcessoriasNota = numeroCadeia(q, "DESPESAS_ACESSORIAS_NOTA");
    l.valorFrete = numeroCadeia(q, "VALOR_FRETE");
    l.valorIpi = numeroCadeia(q, "VALOR_IPI");
    l.ipi = numeroCadeia(q, "IPI");
    l.creditaIpi = numeroCadeia(q, "CREDITA_IPI");
    l.creditaIcms = numeroCadeia(q, "CREDITA_ICMS");
    l.icms = numeroCadeia(q, "ICMS");
    l.reducaoIcms = numeroCadeia(q, "REDUCAO_ICMS");
    l.creditaPis = numeroCadeia(q, "CREDITA_PIS");
    l.valorPisNfe = numeroCadeia(q, "VALOR_PIS_NFE");
    l.creditaCofins = numeroCadeia(q, "CREDITA_COFINS");
    l.valorCofinsNfe = numeroCadeia(q, "VALOR_COFINS_NFE");
    l.creditaIcmsSt = numeroCadeia(q, "CREDITA_ICMS_ST");
    l.valorIcmsSt = numeroCadeia(q, "VALOR_ICMS_ST");
    l.valorIcmsStRetido = numeroCadeia(q, "VALOR_ICMS_ST_RETIDO");
    l.valorDiferencialAliquota = numeroCadeia(q, "VALOR_DIFERENCIAL_ALIQUOTA");
    return l;
}

namespace {

// The invoice's link, once per walk over its items (inbound::LeiturasCaminhada): the walk writes no
// invoice header.
std::optional<EloNotaComplemento> eloLembrado(const char* sentido, db::Query& consulta, const EloNotaComplemento& n)
{
    // Fifteen digits keep large keys apart. With the default of six, 1234567 and 1234568 would
    // both become 1.23457e+06 and share one remembered link.
    const auto numero = [](double v) { return QString::number(v, 'g', 15); };
    // The key holds the direction and the four values bound to the query; leaving one out would
    // let one invoice's link answer for another.
    const QString chave = QLatin1String(sentido) + u'|' + numero(n.sequencialNota) + u'|' + numero(n.empresa) + u'|' + numero(n.devolucao)
                          + u'|' + numero(n.cliFor);
    return inbound::LeiturasCaminhada::lembra<std::optional<EloNotaComplemento>>(chave,
                                                                                [&] { return eloCadeiaComplemento(consulta, n); });
}

} // namespace

// A category that is not found counts as 0, that is, not a return. The key's prefix keeps these
// entries apart from the links.
double FonteCustoCadeiaBanco::devolucaoCategoria(double sequencialCategoria)
{
    return inbound::LeiturasCaminhada::lembra<double>(
        QStringLiteral("CATEGORIA_DEVOLUCAO|") + QString::number(sequencialCategoria, 'g', 15), [&] {
            // A query of its own on the same database leaves the three shared queries and their
            // parameters untouched.
            db::Query q(complementar_.database());
            q.sql() << "SELECT COALESCE(DEVOLUCAO, 0) DEVOLUCAO FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                    << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
            q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(sequencialCategoria);
            q.open();
            return q.isEmpty() ? 0.0 : numeroCadeia(q, "DEVOLUCAO");
        });
}

std::optional<EloNotaComplemento> FonteCustoCadeiaBanco::complementar(const EloNotaComplemento& nota)
{
    // The direction word must differ from the one in origem: for the same invoice the rest of the
    // key is identical.
    return eloLembrado("COMPLEMENTAR", complementar_, nota);
}

std::optional<EloNotaComplemento> FonteCustoCadeiaBanco::origem(const EloNotaComplemento& nota) { return eloLembrado("ORIGEM", origem_, nota); }

// Not remembered, unlike the links: the reason given for those, that a walk writes no invoice
// header, does not cover item rows. When the material appears on several items, the one with the
// lowest key is used.
std::optional<LinhaCustoNota> FonteCustoCadeiaBanco::itemDaNota(double sequencialNota, double codigoMaterial)
{
    item_.close();
    item_.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
    item_.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    item_.open();
    std::optional<LinhaCustoNota> r;
    if (!item_.isEmpty())
        r = linhaCustoNotaDe(item_);
    item_.close();
    return r;
}

} // namespace kavro::core
