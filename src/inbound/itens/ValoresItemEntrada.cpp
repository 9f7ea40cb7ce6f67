/*
 * Derives an item row's amounts from its other fields and writes them back to the same row, which
 * is the state the functions share. Valor_Total adds up the goods value that Valor_Total_Item
 * writes, so it has to run after it to be current. Valor_Unitario_Item works the other way, from
 * goods value to unit value, while quantidadeEstoqueItem only reads the row.
 */
#include "inbound/itens/ValoresItemEntrada.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/CamposLinha.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {


bool Valor_Total_Item(db::Query& item)
{
    const double total = Redonda(campos::numero(item, "VALOR_UNITARIO_ITEM") * campos::numero(item, "QUANTIDADE_CONVERSAO"), 2);
    bool foco = false;
    if (campos::numero(item, "VALOR_DESCONTO_ITEM") > total) {
        ui::dialogs().warning(QStringLiteral("O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."));
        campos::edita(item);
        campos::grava(item, "VALOR_DESCONTO_ITEM", 0.0);
        foco = true;
    }
    const double percentual = campos::numero(item, "PERCENTUAL_DESCONTO_ITEM");
    // A percentage other than 0 wins over the amount: a total of 200 at 10 % gives a discount of
    // 20 and a goods value of 180.
    const double desconto = percentual != 0 ? total * percentual / 100 : campos::numero(item, "VALOR_DESCONTO_ITEM");
    if (total != 0) {
        campos::edita(item);
        campos::grava(item, "VALOR_MERCADORIA", total - desconto);
    }
    return foco;
}

void Valor_Total(db::Query& item)
{
    campos::edita(item);
    campos::grava(item, "VALOR_TOTAL", campos::numero(item, "VALOR_MERCADORIA") + campos::numero(item, "VALOR_IPI") + campos::numero(item, "VALOR_ICMS_ST"));
}

void Valor_Unitario_Item(db::Query& item)
{
    const double mercadoria = campos::numero(item, "VALOR_MERCADORIA");
    const double quantidade = campos::numero(item, "QUANTIDADE_CONVERSAO");
    // Leaving on a quantity of 0 keeps the division below defined.
    if (!(mercadoria > 0) || campos::numero(item, "VALOR_UNITARIO_ITEM") > 0 || quantidade == 0)
        return;
    const double percentual = campos::numero(item, "PERCENTUAL_DESCONTO_ITEM");
    // Undoes the discount first: 180 at 10 % is 180 / 0.9 = 200, so a quantity of 4 gives a unit
    // value of 50.
    const double bruto = percentual > 0 ? mercadoria / ((100 - percentual) / 100) : mercadoria + campos::numero(item, "VALOR_DESCONTO_ITEM");
    campos::edita(item);
    campos::grava(item, "VALOR_UNITARIO_ITEM", bruto / quantidade);
}

double quantidadeEstoqueItem(const db::Database& base, const db::Query& item)
{
    db::Query q(base);
    q.sql() << "/*PRG #1757*/ SELECT KAVRO_MAT.F_FATOR_CONVERSAO_COMPRA(:CODIGO_MATERIAL, :CODIGO_UNIDADE_MEDIDA) FATOR_CONVERSAO"
            << "  FROM KAVRO.DUAL";
    q.paramByName("CODIGO_MATERIAL").setAsInteger(qlonglong(campos::numero(item, "CODIGO_MATERIAL")));
    q.paramByName("CODIGO_UNIDADE_MEDIDA").setAsString(campos::texto(item, "CODIGO_UNIDADE_MEDIDA"));
    q.open();
    return campos::numero(item, "QUANTIDADE_CONVERSAO") * campos::numero(q, "FATOR_CONVERSAO");
}

} // namespace kavro::inbound
