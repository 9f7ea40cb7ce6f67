#pragma once
// The header of the item editor as plain rules: the searches' SELECTs (column aliases are the
// captions), the look-ups its exits make, the direct-application block and the copy of a purchase
// order's size grid. The item editor reads its controls, calls these and shows the result.
#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace kavro::inbound {

// The material search, result column 2 ("Código"). With the supplier's codes (configuration
// utiliza_material_fornecedor 1 and an invoice with a supplier) the parameter CODIGO_FORNECEDOR is
// the invoice's supplier; with `soBoletim` only materials of an occurrence-report item are listed.
QString sqlPesquisaMaterialItem(bool codigoFornecedor, bool soBoletim);
// The warehouse search (parameters empresa, codigo_material), result column 2.
QString sqlPesquisaAlmoxarifadoItem();
// The CFOP's lowest PIS/COFINS credit base and type with their descriptions (parameter
// CODIGO_NATUREZA_OPERACAO): one row, the codes Null when the CFOP has none.
QString sqlBaseCreditoCfopItem();
// The units the material converts from (parameter material), by code.
QString sqlUnidadesMaterialItem();
// The storage shipments of the invoice's supplier with a product of the material (parameters
// CODIGO_FORNECEDOR, CODIGO_MATERIAL), result column 1 ("Nota Saída").
QString sqlPesquisaNotaRemessaItem();

// SITUACAO of the material ('D' unblocked, 'B' blocked) by its code as typed; empty when it does not exist.
QString situacaoMaterial(const db::Database& db, const QString& codigoMaterial);
// An approved item of the material on a purchase order delivered with the invoice.
bool possuiOrdemCompraAprovada(const db::Database& db, double codigo_material, double sequencial_nota_entrada);

struct MaterialItem {
    double codigo = 0;
    QString nome;
    QString tipo;             // TIPO_MATERIAL: 'P' product, 'M' material, 'S' service
    int aplicacaoDireta = 0;  // 0 when Null
    QVariant almoxarifado;    // CODIGO_ALMOXARIFADO
    QString unidade;          // CODIGO_UNIDADE_MEDIDA
};
std::optional<MaterialItem> leMaterialItem(const db::Database& db, double codigoMaterial);
// The material the supplier codes so (KAVRO_MAT.MATERIAL_FORNECEDOR).
std::optional<MaterialItem> materialDoCodigoFornecedor(const db::Database& db, double fornecedor, const QString& codigo);
// DESCRICAO of the unit; empty when it does not exist.
QString descricaoUnidade(const db::Database& db, const QString& unidade);
// The key of the storage shipment numbered so (same conditions as the search).
std::optional<double> sequencialNotaRemessa(const db::Database& db, const QString& numero, double fornecedor, double material);

// "Aplicação Direta" unticked: the item's cost distribution deleted in one block that commits.
void excluiDistribuicaoAplicacaoDireta(const db::Database& db, double sequencialNota, double codigoMaterial,
                                       double codigoAlmoxarifado);

// The sizes of the order items of the material on the orders linked to the invoice copied to the item
// (KAVRO_MAT.ITEM_ENTRADA_GRADE), each with a key of KAVRO_MAT.SQ_ITEM_ENTRADA_GRADE, as one unit of
// work. Answers the rows written.
int copiaGradeOrdemCompra(const db::Database& db, double sequencialItem, double codigoMaterial, double sequencialNota);

} // namespace kavro::inbound
