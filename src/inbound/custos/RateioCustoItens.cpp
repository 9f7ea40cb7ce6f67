/*
 * Checks whether the cost rows stored for an invoice's items add up to what those items are worth,
 * and words the refusal when they do not. The walk over the item dataset picks the items
 * concerned, reads their amounts, runs one sum per item against the database and hands plain
 * numbers to the comparison functions. The codes it collects then feed the message. The walk moves
 * the item dataset's cursor, so a caller cannot count on its previous position.
 */
#include "inbound/custos/RateioCustoItens.h"

#include "inbound/itens/ComparacaoCustoItem.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"

namespace kavro::inbound {

namespace {

// A column the dataset lacks reads as 0, the same as a null one, so an item without freight simply
// adds nothing.
double numeroRateio(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// The category allocates the cost of every item of its invoices.
bool categoriaRateiaItens(const QVariant& categoria)
{
    db::Query q;
    q.sql() << QStringLiteral("select objeto_custo_item_nota_entrada from kavro_mat.categoria_nota_entrada")
            << QStringLiteral("where sequencial_categoria_entrada = :sequencial_categoria_entrada");
    q.paramByName(QStringLiteral("sequencial_categoria_entrada")).setValue(categoria);
    q.open();
    // No category row or a null flag counts as no, which leaves just the direct-application items
    // to be checked.
    return !q.isEmpty() && !q.field(0).isNull() && q.field(0).asFloat() == 1;
}

} // namespace

double valorEsperadoRateio(const ValoresItemRateio& item, bool descontaNota)
{
    // Value 100, discount share 10, freight 5 and expenses 2 give 97 when the invoice carries a
    // discount, and 107 when it does not.
    return item.valorTotal - (descontaNota ? item.descontoNota : 0.0) + item.valorFrete + item.despesasAcessorias;
}

bool itemDivergeRateio(const ValoresItemRateio& item, bool descontaNota, double distribuido)
{
    // Freight and expenses are left out for a zero item: value 0 with freight 5 is compared
    // against 0, not against 5.
    if (item.valorTotal == 0)
        return !custosItemConferem(0.0, distribuido);
    return !custosItemConferem(valorEsperadoRateio(item, descontaNota), distribuido);
}

QStringList itensDivergenciaRateio(db::Query& itens, db::Query& nota)
{
    QStringList codigos;
    if (!itens.active() || itens.isEmpty())
        return codigos;
    const bool rateiaTodos = categoriaRateiaItens(nota.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value());
    // The discount shares count only when there is a discount and a positive total to spread it
    // over; products 0 and services 0 switch them off even with DESCONTOS at 10.
    const bool descontaNota = numeroRateio(nota, "DESCONTOS") > 0 &&
                              numeroRateio(nota, "TOTAL_PRODUTOS") + numeroRateio(nota, "VALOR_SERVICO") > 0;
    db::Query distribuido;
    distribuido.sql() << QStringLiteral("SELECT NVL(SUM(VALOR),0) TOTAL FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA ")
                      << QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                      << QStringLiteral("   AND CODIGO_MATERIAL = :CODIGO_MATERIAL")
                      << QStringLiteral("   AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO");
    itens.disableControls();
    // Declared before the loop so that the controls come back on even when a query inside it
    // throws.
    const db::ScopeExit religa{[&itens] { itens.enableControls(); }};
    {
        for (itens.first(); !itens.eof(); itens.next()) {
            if (!rateiaTodos && numeroRateio(itens, "APLICACAO_DIRETA") != 1)
                continue;
            const ValoresItemRateio item{numeroRateio(itens, "VALOR_TOTAL"), numeroRateio(itens, "DESCONTO_NOTA"),
                                         numeroRateio(itens, "VALOR_FRETE"), numeroRateio(itens, "DESPESAS_ACESSORIAS")};
            // The same query serves each item, so it is closed first; opening it again makes it
            // run with the new parameters.
            distribuido.close();
            distribuido.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
                .setValue(nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
            distribuido.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(itens.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
            distribuido.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
                .setValue(itens.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
            distribuido.open();
            // The sum has no GROUP BY, so it returns one row even for an item without cost rows,
            // and NVL turns that into 0. A material diverging in two storerooms is listed twice.
            if (itemDivergeRateio(item, descontaNota, distribuido.field(0).asFloat()))
                codigos << QString::number(qint64(numeroRateio(itens, "CODIGO_MATERIAL")));
        }
        itens.first();
    }
    return codigos;
}

QString mensagemDivergenciaRateio(const QStringList& codigos)
{
    return QStringLiteral("Existem os itens (") + codigos.join(QStringLiteral(",")) +
           QStringLiteral(") com divergência de rateio de custo. Necessário ajustar antes de adicionar os títulos a pagar!");
}

} // namespace kavro::inbound
