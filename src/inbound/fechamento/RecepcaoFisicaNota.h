#pragma once
// The physical-receipt comparison of the conference page as plain rules: the master grid's bands
// and columns in their order, which of them each layout shows, the display formats of both
// datasets and the columns of the detail rows (the products under each material).
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::inbound {

struct ColunaRecepcaoFisica {
    QString banda;    // "Produto", "Nota Fiscal", ...
    QString campo;
    QString titulo;   // "Pç" and "Kg" in every band but the first
};

// The master's columns, band by band, left to right (DESCONSIDERAR is hidden in both layouts).
const std::vector<ColunaRecepcaoFisica>& colunasRecepcaoFisica();
// The detail rows' columns in their order; the last one is empty.
const QStringList& colunasRecepcaoFisicaDet();

struct LayoutRecepcaoFisica {
    QStringList bandasVisiveis;
    QStringList ocultas;      // fields whose columns are hidden
    int larguraProduto = 0;
};
// The occurrence-report layout shows "NF Saída" and hides "NF Compl.", "NF Dev." and the tolerance
// (whose width goes to the product column); the normal layout the other way round.
LayoutRecepcaoFisica layoutRecepcaoFisica(bool layoutOcorrencia, int larguraBase, int larguraTolerancia = 60);

// Q_DivergenciaRecepcaoFisicaDet: the products under each material of the invoice, one row per product,
// unit, parent material (CODIGO_MATERIAL_PAI) and material, from the physical receipts by material and
// by product, the return reports' re-invoiced items, the return lots, the closed complement invoices,
// the emitted return invoices and the stock adjustments of composite items; weights only in "KG";
// rows without a parent material dropped; ordered by parent material and product. Parameter
// :p_sequencial_nota.
QString sqlDivergenciaRecepcaoFisicaDet();

// The display formats set when the datasets open (fields the dataset lacks are skipped).
void aplicaFormatosRecepcaoFisica(db::Query& q);
void aplicaFormatosRecepcaoFisicaDet(db::Query& q);

} // namespace kavro::inbound
