#pragma once
// The items of the invoice editor's items tab: the dataset Q_Item_Entrada (the invoice's item rows
// with the columns the tab, its checks and its neighbours read), its update object and display
// formats, and the columns of the items grid.
//
// Columns worked out after a row is read: CUSTO_MEDIO (the KAVRO_MAT.CUSTO_MEDIO stand-in for the
// material, today and the invoice's company; read once a material each time the rows are read or
// refreshed and after the dataset writes a row, so others' entries show at the next reading), MATERIAL and ALMOXARIFADO (the code zero-padded to six
// and four digits, " - " and the name, cut to 200 and 50 characters) and DESC_BOLETIM.
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::inbound {

// The SELECT of Q_Item_Entrada (parameter SEQUENCIAL_NOTA_ENTRADA).
QStringList sqlItensNotaEntrada();

// SQL, calculated fields, cached updates through Upd_Item_Entrada and key of Q_Item_Entrada.
void montaItensNotaEntrada(db::Query& itens, db::UpdateSQL& atualizacao);

// The display formats of the open dataset; QUANTIDADE_CAIXA by the current row's composition.
void formataItensNotaEntrada(db::Query& itens);

// A column of the items grid: its band (empty: none), caption and field; hidden columns carry no
// caption of their own.
struct ColunaGradeItens {
    QString banda;
    QString legenda;
    QString campo;
    bool visivel = true;
};
const std::vector<ColunaGradeItens>& colunasGradeItens();
// The grid's columns: the band above the caption, the selection as a tick box.
std::vector<db::DatasetColumn> colunasModeloItens();

// MATERIAL / ALMOXARIFADO: the code with its mask, " - " and the name, cut to `tamanho`.
QString codigoComNome(double codigo, int digitos, const QString& nome, int tamanho);

} // namespace kavro::inbound
