#pragma once
// The cost-distribution divergence of an invoice's items: an item whose cost must be allocated
// (the category allocates every item's cost, or the item is a direct application) diverges when
// its cost distribution does not carry its value. Adding payable titles and the close refuse such
// an invoice.
#include <QString>
#include <QStringList>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

struct ValoresItemRateio {
    double valorTotal = 0;          // VALOR_TOTAL
    double descontoNota = 0;        // DESCONTO_NOTA: its share of the invoice's discount
    double valorFrete = 0;          // VALOR_FRETE
    double despesasAcessorias = 0;  // DESPESAS_ACESSORIAS
};

// What the item's distribution should carry: its value, less its share of the discount when the
// invoice carries one (`descontaNota`), plus its freight and expenses.
double valorEsperadoRateio(const ValoresItemRateio& item, bool descontaNota);

// Divergent when the distribution and the expected amount differ to the cent. An item of value 0
// has nothing to distribute: it diverges only when something was distributed to it.
bool itemDivergeRateio(const ValoresItemRateio& item, bool descontaNota, double distribuido);

// The material codes of the divergent items of the dataset (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,
// APLICACAO_DIRETA and the values above), in the dataset's order; an item's distribution is that of
// its material and storeroom in the invoice; `nota` is the invoice row (SEQUENCIAL_NOTA_ENTRADA,
// SEQUENCIAL_CATEGORIA_ENTRADA, DESCONTOS, TOTAL_PRODUTOS, VALOR_SERVICO). The walk ends on the first
// item.
QStringList itensDivergenciaRateio(db::Query& itens, db::Query& nota);

// "Existem os itens (…) com divergência de rateio de custo. …" for the codes.
QString mensagemDivergenciaRateio(const QStringList& codigos);

} // namespace kavro::inbound
