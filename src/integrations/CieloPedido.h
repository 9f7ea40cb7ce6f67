#pragma once
// The sales order as the card checkout reads it (TPedido): the order's link columns, its charge kind
// with the checkout service, the three amounts and the weight as digit texts (1.234,50 → "123450",
// amounts in cents, the weight in grams), and the item descriptions sent with a payment link.
#include "platform/db/Database.h"

#include <QString>
#include <optional>
#include <vector>

namespace kavro::integrations {

struct TPedido {
    QString NUMERO_PEDIDO;
    QString SEQUENCIAL_PEDIDO;
    QString ID_LINK;
    QString ORDER_NUMBER_LINK;
    QString SITUACAO;
    QString CARTAO_SITUACAO;
    int TIPO_INTEGRACAO_API = 0;       // 1: card payment by link
    QString ID_INTEGRACAO_API;         // the checkout service's id as text
    QString ID_AUTO_TEXTO_INTEGRACAO;
    double PREC_ACRESC_PRE_AUTORIZADO = 0;
    QString VALOR_TOTAL;               // the amount to pre-authorise
    QString VALOR_ENVIADO;             // VALOR of the order's latest card history row
    QString VALOR_TOTAL_NOTA;          // the related receivable titles; VALOR_ENVIADO without any
    QString PESO;
    QString DESCRICAO_PRODUTOS;
    QString DESCRICAO_SOMENTE_PRODUTO;
    int PARCELAS = 0;
};

// The order by its key; nothing when there is no such order.
std::optional<TPedido> abrePedidoCheckout(const db::Database& d, double sequencialPedido);

// The value with `casas` decimals and no separator: (1234.5, 2) → "123450", (0, 2) → "0".
QString textoDigitos(double valor, int casas);
// A digit text read back as a whole number (cents); 0 when it is no number.
qint64 numeroDigitos(const QString& digitos);

// One item of the order, with what its weight, value and description are made of.
struct ItemPedidoCheckout {
    QString descricao;                 // the product's
    double quantidade = 0;             // ordered
    double quantidadePeso = 0;         // weighed at shipping
    double valorUnitario = 0;
    QString tipoUnidade;               // 'U': sold by unit
    bool embarcado = false;
    double pesoMedioEstoque = 0;       // of one unit
    double pesoLiquidoProduto = 0;     // of one unit
    QString unidadePesoProduto;        // "KG": weighed in kilograms
    QString tipoEmbalagem;             // 'L': the weighed quantity counts in the description
};

// The item's weight: a shipped item's weighed quantity (its quantity when that is 0); by unit, the
// quantity times the average stock weight (the product's net weight without one); else the quantity.
double pesoItemPedido(const ItemPedidoCheckout& item);
// The weight shown in the description: the same, the weighed quantity counting only for packaging 'L'.
double pesoDescricaoItem(const ItemPedidoCheckout& item);
// The item's value: the weighed quantity of a shipped item sold by unit of a product weighed in
// kilograms, otherwise the quantity, times the unit price, rounded to cents.
double valorItemPedido(const ItemPedidoCheckout& item);

// "<description padded to 20> - <weight 0,000>(KG) - R$ <value 0,00>|" per item, and "<description
// padded to 20>|" per item, joined as the database's list aggregation joins them (a comma between
// them), cut to 512 characters, every "|," made a lone "|".
QString descricaoProdutos(const std::vector<ItemPedidoCheckout>& itens);
QString descricaoSomenteProduto(const std::vector<ItemPedidoCheckout>& itens);

} // namespace kavro::integrations
