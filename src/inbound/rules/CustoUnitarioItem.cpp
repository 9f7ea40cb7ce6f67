/*
 * Works out an item's unit cost by adding up what each invoice of a complement chain contributes
 * for the same material. Valor_Unitario first walks forward through `complementar` to the last
 * complement, then back through `origem`, costing each invoice with custoLinhaItem as it goes.
 * Stored invoices are read through itemDaNota, while the invoice being edited is costed from the
 * editor's own rows. FonteCustoItemBanco serves both walks from three queries owned by the caller,
 * which need their statements from montaConsultasCustoItem before the first call.
 */
#include "inbound/rules/CustoUnitarioItem.h"

#include "core/Arredondamento.h"
#include "inbound/rules/CamposLinha.h"

#include <QSet>

namespace kavro::inbound {


LinhaCustoItem linhaCustoDe(const db::Query& q)
{
    // The three invoice totals are read under aliases that the stored-item statement supplies; on
    // the editor's row Valor_Unitario fills those same names before calling this.
    LinhaCustoItem l;
    l.valorMercadoria = campos::numero(q, "VALOR_MERCADORIA");
    l.totalProdutosNota = campos::numero(q, "TOTAL_PRODUTOS_NOTA");
    l.descontosNota = campos::numero(q, "DESCONTOS_NOTA");
    l.despesasAcessoriasNota = campos::numero(q, "DESPESAS_ACESSORIAS_NOTA");
    l.valorFrete = campos::numero(q, "VALOR_FRETE");
    l.ipi = campos::numero(q, "IPI");
    l.valorIpi = campos::numero(q, "VALOR_IPI");
    l.creditaIpi = campos::numero(q, "CREDITA_IPI");
    l.creditaIcms = campos::numero(q, "CREDITA_ICMS");
    l.icms = campos::numero(q, "ICMS");
    l.reducaoIcms = campos::numero(q, "REDUCAO_ICMS");
    l.creditaPis = campos::numero(q, "CREDITA_PIS");
    l.valorPisNfe = campos::numero(q, "VALOR_PIS_NFE");
    l.creditaCofins = campos::numero(q, "CREDITA_COFINS");
    l.valorCofinsNfe = campos::numero(q, "VALOR_COFINS_NFE");
    l.creditaIcmsSt = campos::numero(q, "CREDITA_ICMS_ST");
    l.valorIcmsSt = campos::numero(q, "VALOR_ICMS_ST");
    l.valorIcmsStRetido = campos::numero(q, "VALOR_ICMS_ST_RETIDO");
    l.valorDiferencialAliquota = campos::numero(q, "VALOR_DIFERENCIAL_ALIQUOTA");
    l.quantidadeUnd = campos::numero(q, "QUANTIDADE_UND");
    return l;
}

// Example: goods 200 of an invoice total of 1000, discount 50, expenses 30, IPI 20 credited at 10
// %, ICMS 18 % credited with a 20 % reduction, the rest zero: 200 + 20 - 20 - 27.36 - 10 + 6 =
// 168.64.
double custoLinhaItem(const LinhaCustoItem& l)
{
    const double vm = l.valorMercadoria;
    // The row's percentage of the invoice's goods, 200 of 1000 being 20, so a discount of 50 gives
    // 10.00. A zero invoice total gives a share of 0 instead of a division by zero.
    const double parte = l.totalProdutosNota != 0 ? vm * 100 / l.totalProdutosNota : 0;
    const double desc = core::R2(l.descontosNota * parte / 100);
    const double desp = core::R2(l.despesasAcessoriasNota * parte / 100);
    const double frete = core::R2(l.valorFrete);
    // The credit is worked from the rate on the goods value, whereas the sum below adds the stored
    // VALOR_IPI.
    const double ipi = l.creditaIpi == 1 ? core::R2(l.ipi * vm / 100) : 0;
    double icms = 0;
    if (l.creditaIcms == 1) {
        // The discount share comes off before the reduction: 200 - 10 = 190, less 20 % is 152, and
        // 18 % of that is 27.36. With a 100 % reduction the base is 0 and the credit becomes 18 %
        // of 190, 34.20.
        const double liquido = core::R2(vm) - desc;
        const double base = core::R2(liquido - liquido * core::R2(l.reducaoIcms) / 100);
        // a 100 % reduction credits on the unreduced value
        icms = base != 0 ? core::R2(core::R2(l.icms) * base / 100) : core::R2(liquido * core::R2(l.icms) / 100);
    }
    const double pis = l.creditaPis == 1 ? core::R2(l.valorPisNfe) : 0;
    const double cofins = l.creditaCofins == 1 ? core::R2(l.valorCofinsNfe) : 0;
    double st = 0;
    double stRetido = 0;
    if (l.creditaIcmsSt == 1) {
        // The retained ST enters only when the ordinary ST is exactly 0, so at most one of the two
        // terms is nonzero.
        st = core::R2(l.valorIcmsSt);
        if (l.valorIcmsStRetido > 0 && l.valorIcmsSt == 0)
            stRetido = core::R2(l.valorIcmsStRetido);
    }
    // "DIF (+)" is stored but the DIFAL is always part of the cost
    const double difal = core::R2(l.valorDiferencialAliquota);
    return core::R2(core::R2(vm) + core::R2(l.valorIpi) - ipi - icms - pis - cofins - desc + desp + frete + st + stRetido + difal);
}

// ---- the editor's queries ----

void montaConsultasCustoItem(db::Query& complementar, db::Query& origem, db::Query& item)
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
    // If the material is on several rows of the invoice, itemDaNota reads just the first; the
    // ORDER BY makes that the one with the lowest key.
    item.sql() = QStringList{
        QStringLiteral("SELECT I.*, N.CODIGO_INDICE, N.DATA_EMISSAO, N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA,"),
        QStringLiteral("       N.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA, N.FRETE FRETE_NOTA"),
        QStringLiteral("  FROM KAVRO_MAT.ITEM_ENTRADA I"),
        QStringLiteral("  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral(" WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        QStringLiteral(" ORDER BY I.SEQUENCIAL_ITEM_ENTRADA")};
}

// A category that is not found counts as 0, which makes the supplier the party of the chain. A
// query of its own leaves the three shared ones undisturbed.
double FonteCustoItemBanco::devolucaoCategoria(double sequencialCategoria)
{
    db::Query q(complementar_.database());
    q.sql() << "SELECT COALESCE(DEVOLUCAO, 0) DEVOLUCAO FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
            << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(sequencialCategoria);
    q.open();
    return q.isEmpty() ? 0 : campos::numero(q, "DEVOLUCAO");
}

// One body serves both directions because the two statements take the same parameters and return
// the same columns. Only the first row is followed, the lowest invoice key. The party and return
// flag of the invoice found become the parameters of the next step.
std::optional<EloNotaCusto> FonteCustoItemBanco::elo(db::Query& q, const EloNotaCusto& n)
{
    q.close();
    q.paramByName("EMPRESA").setAsFloat(n.empresa);
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(n.sequencialNota);
    q.paramByName("DEVOLUCAO").setAsFloat(n.devolucao);
    q.paramByName("CLI_FOR").setAsFloat(n.cliFor);
    q.open();
    std::optional<EloNotaCusto> r;
    if (!q.isEmpty())
        r = EloNotaCusto{campos::numero(q, "SEQUENCIAL_NOTA_ENTRADA"), campos::numero(q, "CODIGO_EMPRESA"), campos::numero(q, "DEVOLUCAO"), campos::numero(q, "COD_CLI_FOR")};
    q.close();
    return r;
}

std::optional<EloNotaCusto> FonteCustoItemBanco::complementar(const EloNotaCusto& nota) { return elo(complementar_, nota); }
std::optional<EloNotaCusto> FonteCustoItemBanco::origem(const EloNotaCusto& nota) { return elo(origem_, nota); }

// An empty answer means the invoice has no row of this material; Valor_Unitario then adds nothing
// for it and keeps the quantity it already had.
std::optional<LinhaCustoItem> FonteCustoItemBanco::itemDaNota(double sequencialNota, double codigoMaterial)
{
    item_.close();
    item_.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
    item_.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    item_.open();
    std::optional<LinhaCustoItem> r;
    if (!item_.isEmpty())
        r = linhaCustoDe(item_);
    item_.close();
    return r;
}

// ---- the unit cost ----

ResultadoCustoItem Valor_Unitario(IFonteCustoItem& fonte, db::Query& nota, db::Query& item, const GanchosCustoItem& ganchos)
{
    ResultadoCustoItem r;
    if (!item.active() || !item.editing())
        return r;
    r.calculou = true;
    const double k0 = campos::numero(nota, "SEQUENCIAL_NOTA_ENTRADA");
    EloNotaCusto elo{k0, campos::numero(nota, "CODIGO_EMPRESA"), 0, 0};
    // With key 0 the category is not looked up, so the flag stays 0 and the supplier is used.
    if (k0 != 0)
        elo.devolucao = fonte.devolucaoCategoria(campos::numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    elo.cliFor = elo.devolucao != 0 ? campos::numero(nota, "CODIGO_CLIENTE") : campos::numero(nota, "CODIGO_FORNECEDOR");

    // forward to the last complement
    QSet<double> adiante{elo.sequencialNota};
    // This walk adds no cost, it just finds the end. From 10, complemented by 11 and that by 12,
    // it stops with `elo` at 12.
    while (const auto proximo = fonte.complementar(elo)) {
        if (adiante.contains(proximo->sequencialNota))
            break;
        adiante.insert(proximo->sequencialNota);
        elo = *proximo;
    }

    // back to the first invoice, each contributing its cost of the material
    const double material = campos::numero(item, "CODIGO_MATERIAL");
    double total = 0;
    std::optional<double> quantidade;
    // A set apart from `adiante`, since the way back must pass through the invoices already seen
    // going forward.
    QSet<double> atras;
    // Continuing the example, 12, 11 and 10 are costed, then whatever 10 complements. `quantidade`
    // is overwritten at each invoice that has the material, so the last one reached decides the
    // divisor.
    for (;;) {
        atras.insert(elo.sequencialNota);
        if (elo.sequencialNota != k0) {
            if (const auto linha = fonte.itemDaNota(elo.sequencialNota, material)) {
                total = core::R2(total + custoLinhaItem(*linha));
                quantidade = linha->quantidadeUnd;
            }
        } else {
            // The invoice totals go onto the item row before the DIFAL hook runs, and the row is
            // read after it, so that a DIFAL the hook stores enters the cost.
            campos::grava(item, "CODIGO_EMPRESA", campos::valor(nota, "CODIGO_EMPRESA"));
            campos::grava(item, "TOTAL_PRODUTOS_NOTA", campos::valor(nota, "TOTAL_PRODUTOS"));
            campos::grava(item, "DESCONTOS_NOTA", campos::valor(nota, "DESCONTOS"));
            campos::grava(item, "DESPESAS_ACESSORIAS_NOTA", campos::valor(nota, "DESPESAS_ACESSORIAS"));
            campos::grava(item, "FRETE_NOTA", campos::valor(nota, "FRETE"));
            if (ganchos.calculaDifalItem)
                ganchos.calculaDifalItem();
            LinhaCustoItem linha = linhaCustoDe(item);
            // Taken again from the invoice row, so the shares do not depend on what the item row
            // holds by now.
            linha.totalProdutosNota = campos::numero(nota, "TOTAL_PRODUTOS");
            linha.descontosNota = campos::numero(nota, "DESCONTOS");
            linha.despesasAcessoriasNota = campos::numero(nota, "DESPESAS_ACESSORIAS");
            total = core::R2(total + custoLinhaItem(linha));
            quantidade = linha.quantidadeUnd;
        }
        const auto anterior = fonte.origem(elo);
        if (!anterior || atras.contains(anterior->sequencialNota))
            break;
        elo = *anterior;
    }

    // A missing or zero quantity divides by 1. A total of 168.64 over 10 units gives 16.864; the
    // quotient is not rounded here.
    const double q = quantidade && *quantidade != 0 ? *quantidade : 1;
    r.anterior = campos::numero(item, "VALOR_UNITARIO");
    campos::grava(item, "VALOR_UNITARIO", total / q);
    // Read back from the row, so `novo` is the value the field holds, not the raw quotient.
    r.novo = campos::numero(item, "VALOR_UNITARIO");
    if (r.novo > 0 && ganchos.Base_Depreciacao_Bem)
        ganchos.Base_Depreciacao_Bem();
    return r;
}

} // namespace kavro::inbound
