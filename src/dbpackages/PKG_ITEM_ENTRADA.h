#pragma once
// KAVRO_MAT.PKG_ITEM_ENTRADA: the inbound invoice's items made from purchase orders, their fixed
// assets and their cost distribution. No routine commits (the screens' blocks end with COMMIT).
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace kavro::dbpackages::PKG_ITEM_ENTRADA {

// GERA_ITEM_ENTRADA(sequencial_nota [, ano_ordem, numero_ordem]): writes an item
// (KAVRO_MAT.ITEM_ENTRADA, key from KAVRO_MAT.SQ_ITEM_ENTRADA) for each item of the invoice's delivered
// orders (KAVRO_MAT.ORDEM_COMPRA_ENTREGUE; only the order given, when given) that still has an open
// quantity: the order item's QUANTIDADE less what the items of every invoice not cancelled (this one
// too) already deliver of it. The item takes the open quantity, the order item's material with its
// stock unit, the order item's unit price (its VALOR_TOTAL over its QUANTIDADE), VALOR_TOTAL the
// quantity times that price to the cent, and the link
// (SEQUENCIAL_ITEM_COMPRA, the order's year and number). Run again, it writes nothing for what is
// already delivered. Answers the number of items written. An invoice that does not exist: none.
int GERA_ITEM_ENTRADA(const db::Database& db, double sequencialNota, std::optional<double> anoOrdem = std::nullopt,
                      std::optional<double> numeroOrdem = std::nullopt);

// GERA_ITEM_ENTRADA_BEM(sequencial_item, quantidade): the item's fixed assets
// (KAVRO_MAT.ITEM_ENTRADA_BEM): one per whole unit of `quantidade`, NUMERO 1 … n, each valued at
// the item's VALOR_TOTAL over n and described by the material's name; assets of a NUMERO above n are
// removed, those at or below keep their CODIGO_BEM. Nothing for an item that does not exist or a
// quantity below 1.
void GERA_ITEM_ENTRADA_BEM(const db::Database& db, double sequencialItem, double quantidade);
// EXCLUIR_BEM(sequencial_item): removes the item's fixed assets.
void EXCLUIR_BEM(const db::Database& db, double sequencialItem);

// The asset data INCLUIR_BEM takes, in the order of its parameters.
struct DadosInclusaoBem {
    double sequencialNota = 0;
    double quantidade = 0;
    double sequencialItem = 0;
    QVariant descricao, complemento, idCategoria, idMarca, idModelo;
    double valorTotal = 0;   // the item's unit price: each asset's acquisition value
    QVariant valorBaseDepreciacao, vidaUtil, taxaDepreciacao, valorDepreciacaoAcumulada;
    QVariant codigoObjetoCusto, idLocal, responsavel, idBem, observacaoLocal;
    double codigoBemInicial = 0;
    QVariant valorBaseCiap, creditaPis, aliquotaPis, creditaCofins, aliquotaCofins, idAgregado, numeroParcelaCiap,
        valorOriginalCiap;
};
// INCLUIR_BEM(sequencial_nota, quantidade, sequencial_item, descricao, complemento, id_categoria,
// id_marca, id_modelo, valor_total, valor_base_depreciacao, vida_util, taxa_depreciacao,
// valor_depreciacao_acumulada, codigo_objeto_custo, id_local, responsavel, id_bem, observacao_local,
// codigo_bem_inicial, valor_base_ciap, credita_pis, aliquota_pis, credita_cofins, aliquota_cofins,
// id_agregado, numero_parcela_ciap, valor_original_ciap): the item's fixed assets made anew. The
// item's assets in KAVRO_FIS.BEM and its rows of KAVRO_MAT.ITEM_ENTRADA_BEM are removed; then one
// asset per whole unit of `quantidade` (keys from KAVRO_FIS.SQ_BEM), of the invoice's company, coded
// codigo_bem_inicial, codigo_bem_inicial + 1, …, with the data given (VALOR_AQUISICAO the
// valor_total), each with its ITEM_ENTRADA_BEM row (NUMERO 1 … n, the material's name as DESCRICAO,
// the asset's code). An `id_bem` given ties the item to that existing asset instead: only its
// ITEM_ENTRADA_BEM row is made. Nothing for a quantity below 1 or an invoice that does not exist.
void INCLUIR_BEM(const db::Database& db, const DadosInclusaoBem& dados);

// ATUALIZAR_DISTRIBUICAO_FINANC(sequencial_item, old_desconto, old_despesas, new_desconto,
// new_despesas): the item's cost distribution (KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA) follows the
// change of the item's share of the invoice's discount and expenses: (new expenses − old expenses) −
// (new discount − old discount) is spread over the item's rows in proportion to their VALOR, to the
// cent, the rounding left to the largest row (a single row takes it all). A Null value counts 0.
void ATUALIZAR_DISTRIBUICAO_FINANC(const db::Database& db, double sequencialItem, double descontoAntigo,
                                   double despesasAntigas, double descontoNovo, double despesasNovas);

// CALCULA_DIFAL_CTE(sequencial_nota): 1 when the state of the invoice's issuer (the supplier's UF of
// KAVRO_MAT.FORNECEDOR) differs from the company's (KAVRO_FIS.EMPRESA) and neither is "EX"; 0
// otherwise, also for an invoice that does not exist or a state left empty. Reads only.
int CALCULA_DIFAL_CTE(const db::Database& db, double sequencialNota);

// CALCULA_BASE_DIF_ALIQUOTA(p_forma_calculo_difal, p_valor_mercadoria, p_diferencial_aliquota,
// p_aliquota_estado_origem, p_aliquota_icms_interno, p_libera_base_dif_aliquota,
// p_base_diferencial_aliquota): the DIFAL base. The typed base when it is released (flag 1); else
// form "U" (one base) takes the goods value, any other form (double base) (goods - goods x origin /
// 100) / (1 - internal / 100). Rounded to 2 places as ROUND does (halves away from zero on the
// decimal value). An internal rate of 100 or more with the double base raises kavro::Error. Reads
// nothing.
double CALCULA_BASE_DIF_ALIQUOTA(const QString& formaCalculoDifal, double valorMercadoria, double diferencialAliquota,
                                 double aliquotaEstadoOrigem, double aliquotaIcmsInterno, double liberaBaseDifAliquota,
                                 double baseDiferencialAliquota);
// CALCULA_VALOR_DIF_ALIQUOTA(p_forma_calculo_difal, p_valor_mercadoria, p_base_diferencial_aliquota,
// p_diferencial_aliquota, p_aliquota_icms_interno, p_aliquota_estado_origem): the DIFAL value. Form
// "U": base x difference / 100; any other: base x internal / 100 - goods x origin / 100. Rounded to 2
// places as ROUND does. Reads nothing.
double CALCULA_VALOR_DIF_ALIQUOTA(const QString& formaCalculoDifal, double valorMercadoria, double baseDiferencialAliquota,
                                  double diferencialAliquota, double aliquotaIcmsInterno, double aliquotaEstadoOrigem);

// CALCULAR_IMPOSTOS_PREVIDENCIA(p_prev_base_calculo, p_prev_aliquota, p_valor_principal,
// p_prev_base_15_anos, p_prev_aliquota_15_anos, p_prev_base_20_anos, p_prev_aliquota_20_anos,
// p_prev_base_25_anos, p_prev_aliquota_25_anos, p_valor_adicional): the social-security retention of
// a service item. Answers in p_valor_principal ROUND(base x rate / 100, 2) and in p_valor_adicional
// the sum of the three classes (15, 20, 25 years), each rounded the same way. Reads nothing.
struct RetencaoPrevidencia {
    double principal = 0;
    double adicional = 0;
};
RetencaoPrevidencia CALCULAR_IMPOSTOS_PREVIDENCIA(double baseCalculo, double aliquota, double base15, double aliquota15,
                                                  double base20, double aliquota20, double base25, double aliquota25);

} // namespace kavro::dbpackages::PKG_ITEM_ENTRADA
