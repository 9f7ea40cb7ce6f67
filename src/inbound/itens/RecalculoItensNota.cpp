/*
 * Shares an invoice's header discount and accessory expenses among its items again after the
 * header changes, and rewrites the ICMS, cost and unit values that depend on them.
 * RecalculaImpostoItens compares the old_ and new_ totals kept in the editor and refuses, stops or
 * goes on to recalculaItens. That one calculates and writes item by item, lets
 * acertaDiferencaRateioNota place what rounding left over, has the taxes regenerated and only then
 * makes the new_ totals the old_ ones. atualizaDadosCustoMedioUnitario is a separate entry: it
 * saves the items again through the item saving rules when the first one credits taxes.
 */
#include "inbound/itens/RecalculoItensNota.h"

#include "platform/core/Arredondamento.h"
#include "inbound/itens/UpdItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/TributacaoNota.h"
#include "inbound/tributos/U_KAVRO_Icms.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <cmath>
#include <vector>

namespace kavro::inbound {
namespace {

db::Database rcBase() { return db::Database::named(QStringLiteral("Data_Base")); }

// Writes a header value, the row put in edit state first.
void rcGravaNota(db::Query& nota, const char* campo, const QVariant& v)
{
    campos::edita(nota);
    campos::grava(nota, campo, v);
}
// One item as the walk reads it.
struct ItemRecalculo {
    // despesas and desconto keep the shares the item had before the recalculation; recalculaItens
    // needs them as the OLD_ values once the row itself has been overwritten.
    double chave = 0, despesas = 0, desconto = 0, icms = 0, reducao = 0, base = 0, valorIcms = 0, valorIpiBase = 0;
    double naoConsideraDesconto = 0, tipoTributacao = 0, frete = 0, mercadoria = 0;
};

// Runs the items' units (each its own unit of work, "committed before the next item") inside one
// transaction when none is open, so that they take one commit, one sync of the disk, instead of one
// each. On a failure what the finished units wrote is committed before the error passes on, as their
// own commits would have left it; the failed unit has undone itself.
template <typename F>
void rcUnidadesDosItens(const db::Database& d, F&& trabalho)
{
    // With a transaction already open, the commit is left to whoever opened it.
    if (d.inTransaction()) {
        trabalho();
        return;
    }
    db::Transaction todas(d);
    try {
        trabalho();
    } catch (...) {
        try {
            todas.commit();
        } catch (...) {
            // the work's own error is the one that passes on
        }
        // The inner handler has ended by now, so this rethrows the error of the work and not that
        // of the commit.
        throw;
    }
    todas.commit();
}

// Reads all items into memory before the first write, so the walk does not depend on a cursor over
// rows it is changing. Items still lacking a material or a warehouse are left out and get no
// share. An item whose tax situation is not found is kept through the left join.
std::vector<ItemRecalculo> rcLeItens(double nota)
{
    db::Query q(rcBase());
    q.sql() << "SELECT /*PRG #1754*/ I.SEQUENCIAL_ITEM_ENTRADA, I.DESPESAS_ACESSORIAS, I.DESCONTO_NOTA, I.ICMS, I.REDUCAO_ICMS,"
            << "       I.BASE_CALCULO_ICMS, I.VALOR_ICMS_NFE, I.VALOR_IPI, I.DESTACA_IPI_BASE_CALCULO_ICMS, I.NAO_CONSIDERA_DESCONTO,"
            << "       I.VALOR_FRETE, I.VALOR_MERCADORIA, ST.CODIGO_TIPO_TRIBUTACAO"
            << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
            << "  LEFT JOIN KAVRO_FIS.SITUACAO_TRIBUTARIA ST ON ST.CODIGO_SITUACAO_TRIBUTARIA = I.CODIGO_SITUACAO_TRIBUTARIA"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND I.CODIGO_MATERIAL IS NOT NULL AND I.CODIGO_ALMOXARIFADO IS NOT NULL"
            << " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota);
    q.open();
    std::vector<ItemRecalculo> itens;
    for (q.first(); !q.eof(); q.next()) {
        ItemRecalculo i;
        i.chave = campos::numero(q, "SEQUENCIAL_ITEM_ENTRADA");
        i.despesas = campos::numero(q, "DESPESAS_ACESSORIAS");
        i.desconto = campos::numero(q, "DESCONTO_NOTA");
        i.icms = campos::numero(q, "ICMS");
        i.reducao = campos::numero(q, "REDUCAO_ICMS");
        i.base = campos::numero(q, "BASE_CALCULO_ICMS");
        i.valorIcms = campos::numero(q, "VALOR_ICMS_NFE");
        // The IPI counts only where the item says it belongs in the ICMS base: a VALOR_IPI of 50
        // gives 50 with the flag at 1 and 0 otherwise.
        i.valorIpiBase = campos::numero(q, "DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? campos::numero(q, "VALOR_IPI") : 0;
        i.naoConsideraDesconto = campos::numero(q, "NAO_CONSIDERA_DESCONTO");
        i.tipoTributacao = campos::numero(q, "CODIGO_TIPO_TRIBUTACAO");
        i.frete = campos::numero(q, "VALOR_FRETE");
        i.mercadoria = campos::numero(q, "VALOR_MERCADORIA");
        itens.push_back(i);
    }
    return itens;
}

// Runs one statement with its parameters bound by name. It takes numbers only, so a text, a date
// or a Null cannot be passed through it.
void rcExecuta(const QStringList& linhas, std::initializer_list<std::pair<const char*, double>> valores)
{
    db::Query q(rcBase());
    q.sql() << linhas;
    for (const auto& [nome, v] : valores)
        q.paramByName(QString::fromLatin1(nome)).setAsFloat(v);
    q.execSql();
}

} // namespace

IEditorRecalculoItens::~IEditorRecalculoItens() = default;


// Works as a series of gates before the costly part: refuse what cannot be shared, stop when
// nothing changed or nothing is to be shared, ask before manual changes are lost. Refusals show
// their message, set the focus and leave by Abort; the other exits return quietly.
void RecalculoItensNota::RecalculaImpostoItens()
{
    IEditorRecalculoItens& e = editor_;
    // Services count beside products because recalculaItens uses the sum of both as the invoice
    // total, so an invoice of services alone can still carry a discount or expenses.
    const double servico = campos::numero(nota_, "VALOR_SERVICO");
    if (e.new_despesas_acessorias > 0 && e.new_total_produtos == 0 && servico == 0) {
        ui::dialogs().error(QStringLiteral("Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"));
        e.focaTotalProdutos();
        throw Abort();
    }
    // A discount has nothing to be shared by either: refused before anything is divided or written.
    if (e.new_descontos > 0 && e.new_total_produtos == 0 && servico == 0) {
        ui::dialogs().error(QStringLiteral("Para informar descontos o campo Valor Produtos deve ser maior que zero!"));
        e.focaTotalProdutos();
        throw Abort();
    }
    // recalculaItens ends by setting the old_ totals to the new_ ones, so a second call without
    // another change stops here.
    if (e.new_total_produtos == e.old_total_produtos && e.new_descontos == e.old_descontos
        && e.new_despesas_acessorias == e.old_despesas_acessorias)
        return;
    // The old values are tested too: a discount that goes from 100 to 0 must still pass, so that
    // the shares already on the items are taken off.
    if (e.new_despesas_acessorias <= 0 && e.old_despesas_acessorias <= 0 && e.new_descontos <= 0 && e.old_descontos <= 0)
        return;

    // MAX tells whether any item was changed by hand, and COUNT of the column counts only the
    // items where the flag is not Null. Flags of Null, 0 and 1 give a maximum of 1 and a count of
    // 2.
    db::Query manual(rcBase());
    manual.sql() << " SELECT /*PRG #1754*/ MAX(nvl(tributacao_alterada_manual,0)) tributacao_alterada_manual, "
                 << "COUNT(tributacao_alterada_manual) qtd_itens"
                 << "  FROM KAVRO_MAT.item_entrada"
                 << " WHERE sequencial_nota_entrada = :sequencial_nota_entrada";
    manual.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(campos::numero(nota_, "SEQUENCIAL_NOTA_ENTRADA"));
    manual.open();
    // This ends the call for an invoice without items and also for one whose items all have a Null
    // flag.
    if (campos::numero(manual, "qtd_itens") <= 0)
        return;
    if (campos::numero(manual, "tributacao_alterada_manual") == 1
        && !ui::dialogs().ask(QStringLiteral("Existem tributações que foram alteradas manualmente, devido a essa alteração as "
                                             "tributações serão reprocessadas e as alterações manuais serão perdidas, deseja "
                                             "continuar?"))) {
        // On a no, the header gets its former totals back. The editor's new_ copies follow below,
        // otherwise the comparison above would still see a change and the question would come up
        // again on the next call.
        rcGravaNota(nota_, "TOTAL_PRODUTOS", e.old_total_produtos);
        rcGravaNota(nota_, "DESCONTOS", e.old_descontos);
        rcGravaNota(nota_, "DESPESAS_ACESSORIAS", e.old_despesas_acessorias);
        e.new_total_produtos = e.old_total_produtos;
        e.new_descontos = e.old_descontos;
        e.new_despesas_acessorias = e.old_despesas_acessorias;
        return;
    }
    recalculaItens();
}

// Takes the amounts from the header row, not from the editor's new_ copies, so the header must
// already hold the new values when this is called.
void RecalculoItensNota::recalculaItens()
{
    const double nota = campos::numero(nota_, "SEQUENCIAL_NOTA_ENTRADA");
    const double descontosNota = campos::numero(nota_, "DESCONTOS");
    const double despesasNota = campos::numero(nota_, "DESPESAS_ACESSORIAS");
    const double totalNota = campos::numero(nota_, "TOTAL_PRODUTOS") + campos::numero(nota_, "VALOR_SERVICO");

    editor_.reabreItens();
    db::Query descontoItens(rcBase());
    descontoItens.sql() << "select nvl(sum(valor_desconto_item),0) desc_item from kavro_mat.item_entrada"
                        << " where sequencial_nota_entrada = :sequencial_nota_entrada";
    descontoItens.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(nota);
    descontoItens.open();
    // Items with discounts of their own: the header discount is theirs, nothing more is spread.
    const double descontoARatear = campos::numero(descontoItens, "desc_item") == 0 ? descontosNota : 0;

    // The items and the settling of the leftover share one outer transaction, while each item
    // remains a unit that can fail alone.
    rcUnidadesDosItens(rcBase(), [&] {
        for (const ItemRecalculo& i : rcLeItens(nota)) {
            // The calculation returns the ICMS value and the two shares through pointers in d.
            // They are declared inside the loop, so nothing of one item is carried over to the
            // next, and they must live until the writes below.
            double aliquota = i.icms, reducao = i.reducao, base = i.base, valorIcms = i.valorIcms;
            double despesasItem = 0, descontoItem = 0;
            core::TDadosCalculoIcms d;
            d.naoConsideraDesconto = i.naoConsideraDesconto;
            d.sequencialItemEntrada = i.chave;
            d.sequencialNotaEntrada = nota;
            d.calculaValorIcms = 1;
            d.atualizaBase = 1;
            d.valorIcms = &valorIcms;
            d.despesasAcessoriasItem = &despesasItem;
            d.descontoNotaItem = &descontoItem;
            d.ajustaRateio = 0;
            d.codigoTipoTributacao = i.tipoTributacao;
            d.valorIpiBase = i.valorIpiBase;
            d.valorFrete = i.frete;
            d.despesasAcessoriasNota = despesasNota;
            d.totalNota = totalNota;
            d.valorMercadoria = i.mercadoria;
            d.descontosNota = descontoARatear;
            core::calculaIcmsItemEntrada(aliquota, reducao, base, d);

            // The item and its distribution are one unit, committed before the next item.
            db::inTransaction(rcBase(), [&] {
                // The manual flag goes back to 0 because the calculated values have now replaced
                // whatever was typed, as the question in RecalculaImpostoItens warned.
                rcExecuta({QStringLiteral("BEGIN"),
                           sqlRateioNotaItemEntrada(),
                           QStringLiteral(" COMMIT;"), QStringLiteral("END;")},
                          {{"despesas_acessorias", despesasItem},
                           {"icms", aliquota},
                           {"reducao_icms", reducao},
                           {"base_calculo_icms", base},
                           {"valor_icms_nfe", valorIcms},
                           {"tributacao_alterada_manual", 0},
                           {"desconto_nota", descontoItem},
                           {"sequencial_item_entrada", i.chave}});
                // The financial distribution is told both the former and the new shares. The
                // former ones come from the copy in memory; the item's row already holds the new
                // ones at this point.
                rcExecuta({QStringLiteral("BEGIN"),
                           QStringLiteral(" KAVRO_MAT.PKG_ITEM_ENTRADA.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA, :OLD_DESCONTO_NOTA, "
                                          ":OLD_DESPESAS_ACESSORIAS, :NEW_DESCONTO_NOTA, :NEW_DESPESAS_ACESSORIAS); "),
                           QStringLiteral(" COMMIT;"), QStringLiteral("END;")},
                          {{"SEQUENCIAL_ITEM_ENTRADA", i.chave},
                           {"OLD_DESCONTO_NOTA", i.desconto},
                           {"OLD_DESPESAS_ACESSORIAS", i.despesas},
                           {"NEW_DESCONTO_NOTA", descontoItem},
                           {"NEW_DESPESAS_ACESSORIAS", despesasItem}});
            });
        }

        // Has to follow the loop, since it compares the header with the sum of the shares just
        // written.
        acertaDiferencaRateioNota(descontosNota, despesasNota, nota);
    });
    // Reopened so that the regeneration of the taxes and the grid see the written shares and not
    // the rows read before the loop.
    editor_.reabreItens();
    regeraTributacaoItens(nota_, editor_);
    // Set last: if anything above throws, the old_ totals keep their values and the next call
    // still sees a change and recalculates.
    editor_.old_total_produtos = editor_.new_total_produtos;
    editor_.old_descontos = editor_.new_descontos;
    editor_.old_despesas_acessorias = editor_.new_despesas_acessorias;
}

// Works in three steps: the cents left over by rounding go to the item of greatest value, that
// item's cost rows are brought back in line, and with a header discount the unit value of the
// items is worked out again. For example, a discount of 100 shared as 33.33 on each of three equal
// items sums to 99.99, and the missing 0.01 goes to the one with the lowest key.
void RecalculoItensNota::acertaDiferencaRateioNota(double descontoNota, double despesasAcessoriasNota, double sequencialNotaEntrada)
{
    // The item of greatest value with the sums over all the invoice's items beside it; equal values
    // go by the item key, so that every database picks the same one.
    db::Query maior(rcBase());
    // The window sums do not collapse the rows, so the first row alone supplies both the chosen
    // item and the totals of the whole invoice.
    maior.sql() << "SELECT /*PRG #1754*/ I.SEQUENCIAL_ITEM_ENTRADA, I.SEQUENCIAL_NOTA_ENTRADA,"
                << "       SUM(NVL(I.ACRESCIMO_NOTA, 0)) OVER () ACRESCIMO_NOTA,"
                << "       SUM(NVL(I.DESCONTO_NOTA, 0)) OVER () DESCONTO_NOTA,"
                << "       SUM(NVL(I.VALOR_TOTAL, 0)) OVER () TOTAL_PRODUTOS_ITEM,"
                << "       NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0) TOTAL_PRODUTOS_NOTA"
                << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                << "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
                << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                << " ORDER BY I.VALOR_TOTAL DESC, I.SEQUENCIAL_ITEM_ENTRADA";
    maior.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    maior.open();

    // Stays 0 when no item is adjusted, and the cost step below is then skipped.
    double itemAjustado = 0;
    const bool algoARatear = descontoNota > 0 || despesasAcessoriasNota > 0;
    // The leftover is placed only when the items add up to the header to the cent. With a header
    // of 1000 and items of 600, the shares fall short because items are still to come, and the gap
    // must not be loaded onto one item.
    if (!maior.isEmpty() && algoARatear
        && arredondaCentavos(campos::numero(maior, "TOTAL_PRODUTOS_NOTA")) == arredondaCentavos(campos::numero(maior, "TOTAL_PRODUTOS_ITEM"))) {
        // The differences are signed: shares that sum to 100.01 against a discount of 100 give
        // -0.01, which lowers the item's share.
        const double diferencaDesconto = arredondaCentavos(descontoNota - campos::numero(maior, "DESCONTO_NOTA"));
        const double diferencaAcrescimo = arredondaCentavos(despesasAcessoriasNota - campos::numero(maior, "ACRESCIMO_NOTA"));
        if (diferencaDesconto != 0 || diferencaAcrescimo != 0) {
            itemAjustado = campos::numero(maior, "SEQUENCIAL_ITEM_ENTRADA");
            rcExecuta({QStringLiteral("BEGIN"),
                       sqlSobraRateioItemEntrada(),
                       QStringLiteral(" COMMIT;"), QStringLiteral("END;")},
                      {{"diferenca_desconto", diferencaDesconto},
                       {"diferenca_acrescimo", diferencaAcrescimo},
                       {"sequencial_item_entrada", itemAjustado},
                       {"sequencial_nota_entrada", sequencialNotaEntrada}});
        }
    }

    // Moving the cents changed what the item costs, so its cost objects no longer add up to it.
    // With a value of 600, expenses of 20, a discount of 10.01 and no retained ST, the cost is
    // 609.99; cost rows of 610 give a difference of -0.01. MAX picks a single row to take the
    // whole difference, so that it is not applied once per cost object.
    if (itemAjustado != 0) {
        db::Query custo(rcBase());
        custo.sql() << "SELECT (I.VALOR_TOTAL + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0) + NVL(I.VALOR_ICMS_ST_RETIDO, 0)) - SUM(O.VALOR) DIFERENCA, "
                    << "       MAX(O.ID_OBJETO_CUSTO_ITEM_ENTRADA) ID_OBJETO_CUSTO_ITEM_ENTRADA"
                    << "  FROM KAVRO_MAT.ITEM_ENTRADA I"
                    << "  JOIN KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O ON O.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
                    << "   AND O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                    << "   AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"
                    << " WHERE I.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
                    << " GROUP BY I.SEQUENCIAL_ITEM_ENTRADA, I.VALOR_TOTAL, I.DESPESAS_ACESSORIAS, I.DESCONTO_NOTA, I.VALOR_ICMS_ST_RETIDO"
                    << " HAVING(I.VALOR_TOTAL + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0)) <> SUM(O.VALOR)";
        custo.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(itemAjustado);
        custo.open();
        // The HAVING leaves no row when the costs already agree, which counts as no difference;
        // one that rounds to zero cents is ignored as well.
        const double diferenca = custo.isEmpty() ? 0 : arredondaCentavos(campos::numero(custo, "DIFERENCA"));
        if (diferenca != 0)
            rcExecuta({QStringLiteral("BEGIN"),
                       QStringLiteral(" UPDATE KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET valor = valor + :diferenca "
                                      " WHERE id_objeto_custo_item_entrada = :id_objeto_custo_item_entrada;"),
                       QStringLiteral(" COMMIT;"), QStringLiteral("END;")},
                      {{"diferenca", diferenca}, {"id_objeto_custo_item_entrada", campos::numero(custo, "ID_OBJETO_CUSTO_ITEM_ENTRADA")}});
    }

    // Without a header discount the unit values stay as they are.
    const double descontos = campos::numero(nota_, "DESCONTOS");
    if (descontos <= 0)
        return;
    db::Query itens(rcBase());
    itens.sql() << "SELECT SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND FROM KAVRO_MAT.ITEM_ENTRADA"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY SEQUENCIAL_ITEM_ENTRADA";
    itens.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    itens.open();
    // The unit values of every item, one unit of work.
    db::inTransaction(rcBase(), [&] {
    for (itens.first(); !itens.eof(); itens.next()) {
        db::Query valor(rcBase());
        valor.sql() << "SELECT KAVRO_MAT.CALCULA_VALOR_UNITARIO(:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL, :DESCONTO_NOTA, :TOTAL_PRODUTOS) VALOR FROM DUAL";
        valor.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
        valor.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(campos::numero(itens, "CODIGO_MATERIAL"));
        valor.paramByName(QStringLiteral("DESCONTO_NOTA")).setAsFloat(descontos);
        valor.paramByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(campos::numero(nota_, "TOTAL_PRODUTOS"));
        valor.open();
        const double quantidade = campos::numero(itens, "QUANTIDADE_UND");
        // A quantity of zero is replaced by 1 to avoid the division by zero: a value of 120 over
        // 12 units gives 10, and over 0 units stays 120.
        const double unitario = campos::numero(valor, "VALOR") / (quantidade == 0 ? 1 : quantidade);
        rcExecuta(sqlValorUnitarioItemEntrada(),
                  {{"VALOR_UNITARIO", unitario}, {"SEQUENCIAL_ITEM_ENTRADA", campos::numero(itens, "SEQUENCIAL_ITEM_ENTRADA")}});
    }
    });
}

// Reads the row the dataset stands on, so the caller must position it first. IPI, ICMS and PIS are
// tried in that order, and the first that credits ends the search without querying the rest. A
// situation code that is not found in its table counts as crediting.
bool RecalculoItensNota::primeiroItemCreditaImpostos(const db::Query& itens) const
{
    const auto linha = [](const char* sql, const char* parametro, const QString& codigo) {
        auto q = std::make_unique<db::Query>(rcBase());
        q->sql() << QString::fromUtf8(sql);
        q->paramByName(QString::fromLatin1(parametro)).setAsString(codigo);
        q->open();
        return q;
    };
    // A column the dataset does not have is looked up as an empty code instead of raising an
    // error.
    const auto texto = [&itens](const char* campo) {
        const db::Field* f = itens.findField(QString::fromLatin1(campo));
        return f ? f->asString() : QString();
    };
    auto ipi = linha("SELECT CODIGO_TIPO_TRIBUTACAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = :CODIGO_SITUACAO_IPI",
                     "CODIGO_SITUACAO_IPI", texto("SITUACAO_TRIBUTARIA_IPI"));
    if (ipi->isEmpty() || campos::numero(*ipi, "CODIGO_TIPO_TRIBUTACAO") == 1)
        return true;
    auto icms = linha("SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA"
                      " WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA",
                      "CODIGO_SITUACAO_TRIBUTARIA", texto("CODIGO_SITUACAO_TRIBUTARIA"));
    if (icms->isEmpty() || campos::numero(*icms, "CODIGO_TIPO_TRIBUTACAO") == 1 || campos::numero(*icms, "SUBSTITUICAO_TRIBUTARIA") == 1)
        return true;
    auto pis = linha("SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                     " WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS",
                     "CODIGO_SITUACAO_PIS_COFINS", texto("SITUACAO_TRIBUTARIA_PIS"));
    // Type 1 alone is not enough for PIS: a situation taxed at a zero rate has nothing to credit,
    // so type 1 with TRIBUTADO_ALIQUOTA_ZERO at 1 gives false.
    return pis->isEmpty() || (campos::numero(*pis, "CODIGO_TIPO_TRIBUTACAO") == 1 && campos::numero(*pis, "TRIBUTADO_ALIQUOTA_ZERO") != 1);
}

// Returns a refusal only when an item was refused by the saving rules. An empty result means that
// everything was saved or that there was nothing to do: no items, or a first item that credits no
// tax.
std::optional<RecusaItem> RecalculoItensNota::atualizaDadosCustoMedioUnitario()
{
    db::Query* itens = editor_.reabreItens();
    if (!itens || itens->isEmpty())
        return std::nullopt;
    // primeiroItemCreditaImpostos looks at the current row, so the dataset is put on the first one
    // before it is asked.
    itens->first();
    if (!primeiroItemCreditaImpostos(*itens))
        return std::nullopt;
    // The items as just read: nothing was written between, so reading them again would give the same rows.
    if (!itens->active() || itens->updatesPending())
        itens = editor_.reabreItens();
    if (!itens)
        return std::nullopt;
    editor_.solicita_boletim_ocorrencia = 0;
    // The controls on the items show the row the walk ends on, once, not each row it passes.
    itens->disableControls();
    // Runs on every way out, exceptions included; otherwise a failed save would leave the grid
    // frozen.
    db::ScopeExit mostra{[itens] { itens->enableControls(); }};
    // The items and what follows them on the invoice, once for all of them, as one unit of work.
    std::optional<RecusaItem> recusa;
    try {
        db::inTransaction(rcBase(), [&] {
            // Spans the whole walk, so that what follows the items is done once by conclui after
            // the last one and not after each. A refusal leaves before conclui is reached.
            LoteGravacaoItens lote(editor_, nota_);
            lote.percorreItensLidos(*itens);
            for (itens->first(); !itens->eof(); itens->next()) {
                // The context is taken while the row is still as read, before edit() and the
                // changes of valoresAoEditar.
                const ContextoGravacaoItem contexto = editor_.contextoGravacaoItem(*itens);
                itens->edit();
                GravacaoItemEntrada gravacao(*itens, nota_, editor_, contexto);
                gravacao.valoresAoEditar();
                editor_.antesDeGravarItem();
                // The refusal is kept outside the lambda and the unit is left by an exception on
                // purpose: a plain return would commit the items saved so far, while Abort undoes
                // them together with the refused one.
                if ((recusa = gravacao.grava()))
                    throw Abort();
            }
            lote.conclui();
        });
    } catch (const Abort&) {
        // Only an Abort raised for a refusal is turned into a result. One that came from elsewhere
        // passes on, as do all other errors, which are not caught here.
        if (!recusa)
            throw;
    }
    return recusa;
}

} // namespace kavro::inbound
