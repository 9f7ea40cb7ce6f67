#pragma once
// An item's storeroom against its material: one reading of the material's stock row in the storeroom
// (KAVRO_MAT.ESTOQUE) with the storeroom's company and name (KAVRO_MAT.V_ALMOXARIFADO), and the two
// refusals that read it: the item's save (the storeroom must be the invoice company's and active for
// the material) and the XML import's save (the material must have a stock row there).
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace kavro::inbound {

struct EstoqueAlmoxarifado {
    bool existe = false;   // the material has a stock row in the storeroom
    QVariant empresa;      // the storeroom's company; Null when the view has no such storeroom
    QVariant ativo;        // the stock row's ATIVO
    QString nome;          // the storeroom's name
};

EstoqueAlmoxarifado leEstoqueAlmoxarifado(const db::Database& db, double almoxarifado, double material);

// The item's save: empty when the storeroom is the company's and active for the material (its name is
// then `nome`), else the error the save shows.
QString recusaAlmoxarifadoItem(const EstoqueAlmoxarifado& estoque, double almoxarifado, double empresa, double material);

// The import's save: empty when the material has a stock row in the storeroom, else the text it shows
// (or raises during the batch CT-e import).
QString recusaAlmoxarifadoImportacao(const EstoqueAlmoxarifado& estoque, double almoxarifado, double material);

} // namespace kavro::inbound
