/*
 * Recomputes the unit cost of the entry item being edited and writes it into the item's row. The
 * main function walks the note's chain of complements and origins, costs the same material in each
 * note, adds the costs up and divides by a quantity. The DIFAL is refreshed in the item before
 * each cost is added, and the depreciation base is adjusted last, since it depends on the new
 * cost. Results travel through the dataset fields, so the order of writes and reads matters.
 */
#include "xmlimport/CustoUnitarioLegado.h"

#include "platform/core/Arredondamento.h"
#include "inbound/tributos/DifalItem.h"

namespace kavro::xmlimport {

namespace {

db::Database baseCustoLegado() { return db::Database::named(QStringLiteral("Data_Base")); }

// A column the query lacks reads as an empty QVariant instead of raising.
QVariant valorLegado(const db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QLatin1String(campo));
    return f ? f->value() : QVariant();
}
double numeroLegado(const db::Query& q, const char* campo) { return db::convert::toFloat(valorLegado(q, campo)); }
QString textoLegado(const db::Query& q, const char* campo) { return db::convert::toString(valorLegado(q, campo)); }

// A column the query lacks is skipped silently, so a caller cannot assume that the value was
// stored.
void gravaLegado(db::Query& q, const char* campo, const QVariant& v)
{
    if (db::Field* f = q.findField(QLatin1String(campo)))
        f->setValue(v);
}

// The DIFAL of the item being edited: its form (the item's own when the editor keeps it), then, for
// goods above 0, its value and base.
void difalItemLegado(const db::Query& nota, db::Query& item, const ChavesCustoLegado& chaves)
{
    const db::Database db = baseCustoLegado();
    QString forma = textoLegado(item, "FORMA_CALCULO_DIFAL");
    if (!chaves.mantemFormaDifal) {
        forma = inbound::BuscaFormaCalculoDifal(db, textoLegado(item, "CODIGO_SITUACAO_TRIBUTARIA"), textoLegado(nota, "UF_CLIENTE_FORNECEDOR"),
                                              textoLegado(nota, "UF_EMPRESA"), numeroLegado(nota, "CODIGO_FORNECEDOR"),
                                              numeroLegado(item, "CODIGO_MATERIAL"), numeroLegado(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"),
                                              numeroLegado(nota, "NATUREZA_ESTABELECIMENTO"), numeroLegado(nota, "ENQUADRAMENTO"),
                                              numeroLegado(item, "ID_CLASSIFICACAO_FISCAL"), numeroLegado(item, "CODIGO_NATUREZA_OPERACAO"),
                                              db::convert::toDate(valorLegado(nota, "DATA_ENTRADA")));
        gravaLegado(item, "FORMA_CALCULO_DIFAL", forma);
    }
    // Goods at or below 0 stop here: the form written above stays, but the old DIFAL value and
    // base are left untouched.
    if (numeroLegado(item, "VALOR_MERCADORIA") <= 0)
        return;
    double valor = 0, base = 0;
    // The item's current base goes in as an argument and is overwritten just below, so a second
    // call in the same walk starts from the base the first one wrote.
    inbound::CalculaDifal(db, forma, valor, base, numeroLegado(item, "BASE_CALCULO_ICMS"), numeroLegado(item, "DIFERENCIAL_ALIQUOTA"),
                        numeroLegado(item, "ALIQUOTA_ESTADO_ORIGEM"), numeroLegado(item, "ALIQUOTA_ICMS_INTERNO"), chaves.liberaBaseDifal ? 1 : 0,
                        numeroLegado(item, "BASE_DIFERENCIAL_ALIQUOTA"));
    gravaLegado(item, "VALOR_DIFERENCIAL_ALIQUOTA", valor);
    gravaLegado(item, "BASE_DIFERENCIAL_ALIQUOTA", base);
}

// The asset's depreciation base follows the new cost unless nothing it rests on changed.
void baseDepreciacaoLegado(db::Query& item, const ChavesCustoLegado& chaves)
{
    if (!chaves.controleBem)
        return;
    const QVariant base = valorLegado(item, "VALOR_BASE_DEPRECIACAO_BEM");
    // Exact comparisons against values the caller captured before the edit. VALOR_UNITARIO must
    // already hold the new cost here, or a changed cost would pass as unchanged.
    const bool inalterado = numeroLegado(item, "VALOR_UNITARIO_ITEM") == chaves.valorUnitarioAntes
                         && numeroLegado(item, "QUANTIDADE_UND") == chaves.quantidadeAntes
                         && numeroLegado(item, "VALOR_BASE_CIAP_BEM") == chaves.baseCiapAntes
                         && numeroLegado(item, "VALOR_UNITARIO") == chaves.custoAntes;
    // A null or zero base is computed even when nothing changed.
    if (!base.isNull() && db::convert::toFloat(base) != 0 && inalterado)
        return;
    // For example, a unit cost of 120 with a CIAP base of 20 gives 100.
    gravaLegado(item, "VALOR_BASE_DEPRECIACAO_BEM", numeroLegado(item, "VALOR_UNITARIO") - numeroLegado(item, "VALOR_BASE_CIAP_BEM"));
}

} // namespace

// Cost of one row: gross goods plus taxes and charges, less the taxes credited and the row's share
// of the note's discounts. Leaving rounding aside, goods 90, item discount 10, IPI 5 not credited,
// a discount share of 10 and an ICMS credit of 14.58 give 100 + 5 - 10 - 14.58 = 80.42.
double custoLinhaLegado(const LinhaCustoLegado& l)
{
    const double g0 = l.valorMercadoria + l.valorDescontoItem;
    // The row's percentage of the note: 100 in a note of 400 is 25, so note discounts of 40 charge
    // it 10. A note total of 0 gives share 0, and the row then takes no discounts or expenses.
    const double parte = l.totalProdutosNota != 0 ? T2(g0 * 100 / l.totalProdutosNota) : 0;
    const double desconto = R2(l.descontosNota * parte / 100);
    const double despesas = R2(l.despesasAcessoriasNota * parte / 100);
    // Freight is the row's own value, not a share of the note's.
    const double frete = R2(l.valorFrete);
    const double ipi = l.creditaIpi == 1 ? R2(l.valorMercadoria * l.ipi / 100) : 0;
    double icms = 0;
    if (l.creditaIcms == 1) {
        const double g = R2(g0) - desconto;
        // With g = 90, a reduction of 10 gives base 81, and a rate of 18 gives 14.58. When the
        // base comes out 0, as with a reduction of 100, the rate applies to the whole g.
        const double base = R2(g - R2(l.reducaoIcms) * g / 100);
        icms = base != 0 ? R2(R2(l.icms) * base / 100) : R2(R2(l.icms) * g / 100);
    }
    const double pis = l.creditaPis == 1 ? R2(l.valorPisNfe) : 0;
    const double cofins = l.creditaCofins == 1 ? R2(l.valorCofinsNfe) : 0;
    double st = 0, stRetido = 0;
    if (l.creditaIcmsSt == 1) {
        // The withheld ST counts only when the ordinary ST is exactly 0, so the two are never
        // added together.
        st = R2(l.valorIcmsSt);
        if (l.valorIcmsStRetido > 0 && l.valorIcmsSt == 0)
            stRetido = R2(l.valorIcmsStRetido);
    }
    const double difal = R2(l.valorDiferencialAliquota);
    return R2(R2(g0) + R2(l.valorIpi) - ipi - icms - pis - cofins - desconto + despesas + frete + st + stRetido + difal);
}

ConsultasCustoLegado::ConsultasCustoLegado()
    : Q_NF_Complementar(baseCustoLegado()), Q_NF_Origem(baseCustoLegado()), Q_NF_Item(baseCustoLegado())
{
    core::montaConsultasCadeiaComplemento(Q_NF_Complementar, Q_NF_Origem, Q_NF_Item);
}

ResultadoCustoLegado Valor_Unitario_Legado(core::IFonteCustoCadeia& fonte, const db::Query& nota, db::Query& item, const ChavesCustoLegado& chaves)
{
    ResultadoCustoLegado r;
    // Writing needs an open row in edit mode; otherwise nothing is touched and the default result
    // is returned.
    if (!item.active() || !item.editing())
        return r;
    r.calculou = true;
    const double k0 = numeroLegado(nota, "SEQUENCIAL_NOTA_ENTRADA");
    core::EloNotaComplemento elo{k0, numeroLegado(nota, "CODIGO_EMPRESA"), 0, 0};
    // A note with key 0 skips the category lookup, so devolucao stays 0 and the supplier is used
    // below.
    if (k0 != 0)
        elo.devolucao = fonte.devolucaoCategoria(numeroLegado(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    elo.cliFor = elo.devolucao != 0 ? numeroLegado(nota, "CODIGO_CLIENTE") : numeroLegado(nota, "CODIGO_FORNECEDOR");

    const double material = numeroLegado(item, "CODIGO_MATERIAL");
    double total = 0, quantidade = 0;
    // Each cost recomputes the item's DIFAL first, whichever row it costs.
    auto soma = [&](const LinhaCustoLegado& linha) {
        total = R2(custoLinhaLegado(linha) + total);
        // The quantity is replaced, not summed: the divisor is that of the last row costed. Rows
        // costing 1000 and 50, the last with quantity 10, give 105.
        quantidade = linha.quantidadeUnd;
    };
    core::percorreOrigens(fonte, core::ultimoComplemento(fonte, elo), [&](const core::EloNotaComplemento& visitada) {
        if (visitada.sequencialNota != k0) {
            // A note of the chain without this material adds nothing and leaves the quantity as it
            // was.
            if (const auto linha = fonte.itemDaNota(visitada.sequencialNota, material)) {
                difalItemLegado(nota, item, chaves);
                soma(*linha);
            }
            return;
        }
        gravaLegado(item, "CODIGO_EMPRESA", valorLegado(nota, "CODIGO_EMPRESA"));
        gravaLegado(item, "TOTAL_PRODUTOS_NOTA", valorLegado(nota, "TOTAL_PRODUTOS"));
        gravaLegado(item, "DESCONTOS_NOTA", valorLegado(nota, "DESCONTOS"));
        gravaLegado(item, "DESPESAS_ACESSORIAS_NOTA", valorLegado(nota, "DESPESAS_ACESSORIAS"));
        gravaLegado(item, "FRETE_NOTA", valorLegado(nota, "FRETE"));
        // Must run before the row is read from the item, so that the cost includes the fresh
        // DIFAL.
        difalItemLegado(nota, item, chaves);
        LinhaCustoLegado linha = core::linhaCustoNotaDe(item);
        // Taken from the note directly, because the copies written above are skipped when the item
        // lacks those columns.
        linha.totalProdutosNota = numeroLegado(nota, "TOTAL_PRODUTOS");
        linha.descontosNota = numeroLegado(nota, "DESCONTOS");
        linha.despesasAcessoriasNota = numeroLegado(nota, "DESPESAS_ACESSORIAS");
        soma(linha);
    });
    // Avoids dividing by zero: the unit cost becomes the whole total, or 0 if no row was costed.
    if (quantidade == 0)
        quantidade = 1;
    r.anterior = numeroLegado(item, "VALOR_UNITARIO");
    gravaLegado(item, "VALOR_UNITARIO", total / quantidade);
    // Read back from the field, so it reports what the row now holds. A cost of 0 or less leaves
    // the depreciation base alone.
    r.novo = numeroLegado(item, "VALOR_UNITARIO");
    if (r.novo > 0)
        baseDepreciacaoLegado(item, chaves);
    return r;
}

} // namespace kavro::xmlimport
