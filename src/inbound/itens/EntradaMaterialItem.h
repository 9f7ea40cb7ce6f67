#pragma once
// The material data the item editor's material exit copies into an item: whether the code is a
// material, the counterpart's entity, the material's data (name, unit, NCM, composition, the name of a
// returned product, mixture index, ANP code), the IVA parameters, the default warehouse, the cost
// discount and the batch and direct-application flags. Plain look-ups on one database; the exit
// writes the item and shows the messages.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace kavro::inbound {

// A material of KAVRO_MAT.MATERIAL by its code as typed (a text that is no number is none).
bool materialCadastrado(const db::Database& db, const QString& codigo);

// ID_ENTIDADE of the invoice's supplier (when not 0) or else of its client; 0 when none.
int entidadeContraparteNota(const db::Database& db, double codigoFornecedor, double codigoCliente);

struct DadosMaterialItem {
    QString nome;
    QString unidade;                 // CODIGO_UNIDADE_MEDIDA
    QVariant destacaIpiBaseIcms;     // DESTACA_IPI_BASE_CALCULO_ICMS
    QVariant idClassificacaoFiscal;
    QVariant codigoNcm;              // CODIGO_NCM of the classification
    QVariant ncm;                    // its digits (KAVRO.SO_NUMERO)
    int possuiComposicao = 0;        // a product of the material has a composition
    QString descExportacao;          // of a returned product in a container of the report's order (first by key)
    QString descricaoFaturamento;    // of a returned product (first by key)
    double indiceMistura = 0;        // of the material's first product; 0 without
    QVariant codigoProdutoAnp;
    // The item's name: the returned product's export, else billing description while the invoice
    // editor has a current report, else the material's name.
    QString nomeItem(bool comBoletim) const;
};
std::optional<DadosMaterialItem> leDadosMaterialItem(const db::Database& db, double codigoMaterial, double sequencialNota);

// The IVA parameters of the material, when all five are set.
struct ParametrosIvaMaterial {
    QVariant cfop, rubro, inciso, caixa, aliquota;
};
std::optional<ParametrosIvaMaterial> parametrosIvaMaterial(const db::Database& db, double codigoMaterial);

// The default warehouse of a new item: the material's own when it belongs to the company; else the
// lowest active stock row's in a warehouse of the company (or of none); else the material's own.
// Nothing when the material has none.
std::optional<double> almoxarifadoPadraoItem(const db::Database& db, double codigoMaterial, double codigoEmpresa);

// The item's percentual_desconto of a new item when the company discounts the cost automatically: 0
// for a product with PIS/COFINS substitution, else the company's percentage. Nothing otherwise.
std::optional<double> descontoCustoItem(const db::Database& db, double codigoMaterial, double codigoEmpresa);

struct LoteAplicacaoMaterial {
    QString utilizaLoteValidade;   // 'S' shows "Lote Validade"
    QString tipoMaterial;          // 'S' a service: direct application
    QVariant aplicacaoDireta;
};
std::optional<LoteAplicacaoMaterial> loteAplicacaoMaterial(const db::Database& db, double codigoMaterial);

} // namespace kavro::inbound
