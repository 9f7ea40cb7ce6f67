/*
 * Works out an inbound item's unit cost by adding the net cost of its material over a chain of
 * complementing invoices and dividing by a quantity. Valor_Unitario walks forward to the last
 * complement, then back through the origins, and has custoLinhaItem cost each row on the way.
 * Other invoices are read through the source, while the invoice being edited is costed from the
 * item row in memory. The result goes into VALOR_UNITARIO, so the row must be in edit or insert.
 */
#include "inbound/itens/CustoUnitarioItem.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/CamposLinha.h"


namespace kavro::inbound {


double custoLinhaItem(const LinhaCustoItem& l)
{
    const double vm = l.valorMercadoria;
    // The row's percentage of the invoice's products, left unrounded; only the amounts taken from
    // it are rounded. Goods of 200 in a total of 1000 give 20, so an invoice discount of 50 puts
    // 10.00 on this row. A zero total gives no share.
    const double parte = l.totalProdutosNota != 0 ? vm * 100 / l.totalProdutosNota : 0;
    const double desc = R2(l.descontosNota * parte / 100);
    const double desp = R2(l.despesasAcessoriasNota * parte / 100);
    const double frete = R2(l.valorFrete);
    const double ipi = l.creditaIpi == 1 ? R2(l.ipi * vm / 100) : 0;
    double icms = 0;
    if (l.creditaIcms == 1) {
        const double liquido = R2(vm) - desc;
        // Goods of 200 less a discount of 10 leave 190; a 40 % reduction makes the base 114, and a
        // rate of 18 credits 20.52.
        const double base = R2(liquido - liquido * R2(l.reducaoIcms) / 100);
        // a 100 % reduction credits on the unreduced value
        icms = base != 0 ? R2(R2(l.icms) * base / 100) : R2(liquido * R2(l.icms) / 100);
    }
    const double pis = l.creditaPis == 1 ? R2(l.valorPisNfe) : 0;
    const double cofins = l.creditaCofins == 1 ? R2(l.valorCofinsNfe) : 0;
    double st = 0;
    double stRetido = 0;
    if (l.creditaIcmsSt == 1) {
        st = R2(l.valorIcmsSt);
        // Retained ST counts only when the row has no ST of its own, so the two are never added
        // together.
        if (l.valorIcmsStRetido > 0 && l.valorIcmsSt == 0)
            stRetido = R2(l.valorIcmsStRetido);
    }
    // "DIF (+)" is stored but the DIFAL is always part of the cost
    const double difal = R2(l.valorDiferencialAliquota);
    return R2(R2(vm) + R2(l.valorIpi) - ipi - icms - pis - cofins - desc + desp + frete + st + stRetido + difal);
}

// ---- the editor's queries ----

void montaConsultasCustoItem(db::Query& complementar, db::Query& origem, db::Query& item)
{
    core::montaConsultasCadeiaComplemento(complementar, origem, item);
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
    if (k0 != 0)
        elo.devolucao = fonte.devolucaoCategoria(campos::numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    // A return category makes the client the other party of the chain; otherwise it is the
    // supplier.
    elo.cliFor = elo.devolucao != 0 ? campos::numero(nota, "CODIGO_CLIENTE") : campos::numero(nota, "CODIGO_FORNECEDOR");

    // forward to the last complement
    elo = core::ultimoComplemento(fonte, elo);

    // back to the first invoice, each contributing its cost of the material
    const double material = campos::numero(item, "CODIGO_MATERIAL");
    double total = 0;
    // Each visited invoice that has the material overwrites this, so the divisor is the quantity
    // of the last one reached, the chain's origin, and not a sum.
    std::optional<double> quantidade;
    core::percorreOrigens(fonte, elo, [&](const EloNotaCusto& visitada) {
        if (visitada.sequencialNota != k0) {
            if (const auto linha = fonte.itemDaNota(visitada.sequencialNota, material)) {
                total = R2(total + custoLinhaItem(*linha));
                quantidade = linha->quantidadeUnd;
            }
        } else {
            // The invoice totals are written to the item before the DIFAL hook runs, and the row
            // is read only after it, so the cost includes the DIFAL just calculated.
            campos::grava(item, "CODIGO_EMPRESA", campos::valor(nota, "CODIGO_EMPRESA"));
            campos::grava(item, "TOTAL_PRODUTOS_NOTA", campos::valor(nota, "TOTAL_PRODUTOS"));
            campos::grava(item, "DESCONTOS_NOTA", campos::valor(nota, "DESCONTOS"));
            campos::grava(item, "DESPESAS_ACESSORIAS_NOTA", campos::valor(nota, "DESPESAS_ACESSORIAS"));
            campos::grava(item, "FRETE_NOTA", campos::valor(nota, "FRETE"));
            if (ganchos.calculaDifalItem)
                ganchos.calculaDifalItem();
            LinhaCustoItem linha = linhaCustoDe(item);
            linha.totalProdutosNota = campos::numero(nota, "TOTAL_PRODUTOS");
            linha.descontosNota = campos::numero(nota, "DESCONTOS");
            linha.despesasAcessoriasNota = campos::numero(nota, "DESPESAS_ACESSORIAS");
            total = R2(total + custoLinhaItem(linha));
            quantidade = linha.quantidadeUnd;
        }
    });

    // A missing or zero quantity divides by 1, leaving the total as the unit cost; a total of 200
    // over 10 units gives 20.
    const double q = quantidade && *quantidade != 0 ? *quantidade : 1;
    r.anterior = campos::numero(item, "VALOR_UNITARIO");
    campos::grava(item, "VALOR_UNITARIO", total / q);
    r.novo = campos::numero(item, "VALOR_UNITARIO");
    if (r.novo > 0 && ganchos.Base_Depreciacao_Bem)
        ganchos.Base_Depreciacao_Bem();
    return r;
}

} // namespace kavro::inbound
