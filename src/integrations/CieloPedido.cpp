/*
 * Reads one order and its items from the database and turns them into the texts the checkout
 * sends. abrePedidoCheckout fetches the order row first and then the items, from which the weight
 * and both descriptions are computed in memory. The calculation functions work on the item alone
 * and need no database, so weight, value and description follow the same rules wherever they are
 * used. Amounts stay floating point until textoDigitos rounds them into digits.
 */
#include "integrations/CieloPedido.h"

#include "platform/core/Arredondamento.h"
#include "dbpackages/PKG_PEDIDO.h"
#include "platform/db/Query.h"

#include <QLocale>
#include <cmath>

namespace kavro::integrations {
namespace {

constexpr int kLimiteDescricao = 512;

// Keeps a null apart from zero: a null key gives an empty text, not "0".
QString textoInteiro(const db::Field& f) { return f.isNull() ? QString() : QString::number(f.asLargeInt()); }

// Parts "A|" and "B|" join as "A|,B|" and end as "A|B|". The cut comes first, so the commas count
// towards the limit: of 30 product-only parts of 21 characters, 23 fit whole with 6 characters of
// the next, and the final text has 489 characters. Replacing first would keep more text.
QString juntaDescricoes(QStringList partes)
{
    QString texto = partes.join(QLatin1Char(',')).left(kLimiteDescricao);
    texto.replace(QStringLiteral("|,"), QStringLiteral("|"));
    return texto;
}

// Cuts before padding, so the field is exactly 20 characters wide for long and short names alike.
QString descricaoPreenchida(const ItemPedidoCheckout& item) { return item.descricao.left(20).leftJustified(20, QLatin1Char(' ')); }

// The outer joins keep an item whose product or packaging is missing, with a blank description and
// zero weights, so it still counts in the totals. Ordering by the item key keeps the description
// in the same order from one call to the next.
std::vector<ItemPedidoCheckout> itensDoPedido(const db::Database& d, double sequencialPedido)
{
    db::Query q(d);
    q.sql() << "SELECT NVL(PR.DESCRICAO, ' ') DESCRICAO, NVL(I.QUANTIDADE, 0) QUANTIDADE,"
            << "       NVL(I.QUANTIDADE_PESO, 0) QUANTIDADE_PESO, NVL(I.VALOR_UNITARIO, 0) VALOR_UNITARIO,"
            << "       I.TIPO_UNIDADE, NVL(I.EMBARCADO, 0) EMBARCADO, NVL(I.PESO_MEDIO_ESTOQUE, 0) PESO_MEDIO_ESTOQUE,"
            << "       NVL(PR.PESO_LIQUIDO, 0) PESO_LIQUIDO, PR.UNIDADE_PESO, EM.TIPO_EMBALAGEM"
            << "  FROM KAVRO_VEN.ITEM_PEDIDO I"
            << "  LEFT JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
            << "  LEFT JOIN KAVRO_VEN.EMBALAGEM EM ON EM.ID_EMBALAGEM = PR.ID_EMBALAGEM"
            << " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
            << " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO";
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    std::vector<ItemPedidoCheckout> itens;
    for (q.first(); !q.eof(); q.next()) {
        ItemPedidoCheckout i;
        i.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
        i.quantidade = q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        i.quantidadePeso = q.fieldByName(QStringLiteral("QUANTIDADE_PESO")).asFloat();
        i.valorUnitario = q.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat();
        // Trimmed because the rules below compare it with a one-letter code; padding from the
        // column would make them fail silently.
        i.tipoUnidade = q.fieldByName(QStringLiteral("TIPO_UNIDADE")).asString().trimmed();
        i.embarcado = q.fieldByName(QStringLiteral("EMBARCADO")).asFloat() != 0;
        i.pesoMedioEstoque = q.fieldByName(QStringLiteral("PESO_MEDIO_ESTOQUE")).asFloat();
        i.pesoLiquidoProduto = q.fieldByName(QStringLiteral("PESO_LIQUIDO")).asFloat();
        i.unidadePesoProduto = q.fieldByName(QStringLiteral("UNIDADE_PESO")).asString().trimmed().toUpper();
        i.tipoEmbalagem = q.fieldByName(QStringLiteral("TIPO_EMBALAGEM")).asString().trimmed();
        itens.push_back(i);
    }
    return itens;
}

// Ten units averaging 2.5 in stock weigh 25; with no average and a net weight of 2.4 they weigh
// 24. For other unit types the quantity is itself taken as the weight.
double pesoPorQuantidade(const ItemPedidoCheckout& item)
{
    if (item.tipoUnidade == QLatin1String("U"))
        return item.quantidade * (item.pesoMedioEstoque != 0 ? item.pesoMedioEstoque : item.pesoLiquidoProduto);
    return item.quantidade;
}

double quantidadePesada(const ItemPedidoCheckout& item) { return item.quantidadePeso != 0 ? item.quantidadePeso : item.quantidade; }

} // namespace

// Rounding to a whole number after scaling matters: 1.15 times 100 is slightly below 115 in
// binary, and truncation would give "114".
QString textoDigitos(double valor, int casas)
{
    return QString::number(std::llround(Redonda(valor, casas) * std::pow(10.0, casas)));
}

// Accepts only whole digits with an optional sign, so "12,50" and an empty text both give 0.
qint64 numeroDigitos(const QString& digitos)
{
    bool ok = false;
    const qint64 n = digitos.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

double pesoItemPedido(const ItemPedidoCheckout& item) { return item.embarcado ? quantidadePesada(item) : pesoPorQuantidade(item); }

// Ten shipped units averaging 2 and weighed at 21.3 show 20 here unless the packaging is 'L',
// while pesoItemPedido gives 21.3 in both cases; the description may therefore not add up to the
// order's weight.
double pesoDescricaoItem(const ItemPedidoCheckout& item)
{
    return item.embarcado && item.tipoEmbalagem == QLatin1String("L") ? quantidadePesada(item) : pesoPorQuantidade(item);
}

double valorItemPedido(const ItemPedidoCheckout& item)
{
    // All three conditions must hold to charge by weight. At a price of 8.90, a shipped item of 10
    // units weighed at 21.3 is worth 189.57; if one condition fails it is worth 89.00.
    const bool porPeso = item.embarcado && item.tipoUnidade == QLatin1String("U") && item.unidadePesoProduto == QLatin1String("KG");
    return Redonda((porPeso ? quantidadePesada(item) : item.quantidade) * item.valorUnitario, 2);
}

QString descricaoProdutos(const std::vector<ItemPedidoCheckout>& itens)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QStringList partes;
    // A shipped item in packaging 'L' weighed at 21.3 and worth 189.57 ends in " - 21,300(KG) - R$
    // 189,57|"; the locale also groups thousands, as in "1.234,500".
    for (const ItemPedidoCheckout& i : itens)
        partes << descricaoPreenchida(i) + QStringLiteral(" - ") + br.toString(Redonda(pesoDescricaoItem(i), 3), 'f', 3)
                      + QStringLiteral("(KG) - R$ ") + br.toString(valorItemPedido(i), 'f', 2) + QLatin1Char('|');
    return juntaDescricoes(partes);
}

QString descricaoSomenteProduto(const std::vector<ItemPedidoCheckout>& itens)
{
    QStringList partes;
    for (const ItemPedidoCheckout& i : itens)
        partes << descricaoPreenchida(i) + QLatin1Char('|');
    return juntaDescricoes(partes);
}

std::optional<TPedido> abrePedidoCheckout(const db::Database& d, double sequencialPedido)
{
    db::Query q(d);
    // Amounts and instalments come from scalar subqueries rather than joins, so several titles or
    // history rows cannot multiply the order's row. The latest history row is the one with the
    // highest key, and without history the amount sent is 0.
    q.sql() << "SELECT P.NUMERO_PEDIDO, P.SEQUENCIAL_PEDIDO, P.ID_LINK, P.ORDER_NUMBER_LINK, P.SITUACAO, P.CARTAO_SITUACAO,"
            << "       E.TIPO_INTEGRACAO_API, E.ID_INTEGRACAO_API, E.ID_AUTO_TEXTO_INTEGRACAO, E.PREC_ACRESC_PRE_AUTORIZADO,"
            << "       NVL((SELECT H.VALOR FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO H"
            << "             WHERE H.ID_HISTORICO_TRANSACAO_CARTAO = (SELECT MAX(U.ID_HISTORICO_TRANSACAO_CARTAO)"
            << "                                                        FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO U"
            << "                                                       WHERE U.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)), 0) VALOR_ENVIADO,"
            << "       (SELECT SUM(T.VALOR) FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R"
            << "          JOIN KAVRO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
            << "         WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) VALOR_TITULOS,"
            << "       (SELECT COUNT(*) FROM KAVRO_VEN.PARCELA_CONDICAO C"
            << "         WHERE C.CODIGO_CONDICAO_PAGAMENTO = P.CODIGO_CONDICAO_PAGAMENTO) PARCELAS"
            << "  FROM KAVRO_VEN.PEDIDO P"
            << "  LEFT JOIN KAVRO_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
            << " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TPedido p;
    p.NUMERO_PEDIDO = textoInteiro(q.fieldByName(QStringLiteral("NUMERO_PEDIDO")));
    p.SEQUENCIAL_PEDIDO = textoInteiro(q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")));
    p.ID_LINK = q.fieldByName(QStringLiteral("ID_LINK")).asString();
    p.ORDER_NUMBER_LINK = q.fieldByName(QStringLiteral("ORDER_NUMBER_LINK")).asString();
    p.SITUACAO = q.fieldByName(QStringLiteral("SITUACAO")).asString();
    p.CARTAO_SITUACAO = q.fieldByName(QStringLiteral("CARTAO_SITUACAO")).asString();
    p.TIPO_INTEGRACAO_API = q.fieldByName(QStringLiteral("TIPO_INTEGRACAO_API")).asInteger();
    p.ID_INTEGRACAO_API = textoInteiro(q.fieldByName(QStringLiteral("ID_INTEGRACAO_API")));
    p.ID_AUTO_TEXTO_INTEGRACAO = textoInteiro(q.fieldByName(QStringLiteral("ID_AUTO_TEXTO_INTEGRACAO")));
    p.PREC_ACRESC_PRE_AUTORIZADO = q.fieldByName(QStringLiteral("PREC_ACRESC_PRE_AUTORIZADO")).asFloat();
    const double enviado = q.fieldByName(QStringLiteral("VALOR_ENVIADO")).asFloat();
    const db::Field& titulos = q.fieldByName(QStringLiteral("VALOR_TITULOS"));
    p.VALOR_TOTAL = textoDigitos(dbpackages::PKG_PEDIDO::BUSCA_VALOR_PRE_AUTORIZACAO(d, sequencialPedido), 2);
    p.VALOR_ENVIADO = textoDigitos(enviado, 2);
    // The sum is null only when there is no title amount to add, which differs from titles adding
    // up to 0. In the null case both amounts are the same text, so a capture or cancellation adds
    // no amount to its path.
    p.VALOR_TOTAL_NOTA = textoDigitos(titulos.isNull() ? enviado : titulos.asFloat(), 2);
    p.PARCELAS = q.fieldByName(QStringLiteral("PARCELAS")).asInteger();

    const std::vector<ItemPedidoCheckout> itens = itensDoPedido(d, sequencialPedido);
    double peso = 0;
    // Summed unrounded and rounded once afterwards, so per-item rounding does not build up. An
    // order without items gets weight "0" and empty descriptions.
    for (const ItemPedidoCheckout& i : itens)
        peso += pesoItemPedido(i);
    p.PESO = textoDigitos(peso, 3);
    p.DESCRICAO_PRODUTOS = descricaoProdutos(itens);
    p.DESCRICAO_SOMENTE_PRODUTO = descricaoSomenteProduto(itens);
    return p;
}

} // namespace kavro::integrations
