/*
 * Builds a read-only dialog that shows the notes received against a purchase-order item, with the
 * fields of that item above the grid. The constructor prepares the notes query without opening it
 * and binds the widgets to two data sources, one per dataset. Captions and number formats are put
 * on the fields when the query opens, and the grid model reads them from there. The item's source
 * has no dataset until ShowModal takes it from the shared editor context, so that context must
 * hold the item query before the dialog is shown.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_OC_Novo.h"

#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/vinculos/HistoricoOrdemCompra.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_Nota_Entrada_Detalhe_OC_Novo::TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* parent) : TF_DetailGrid5(parent)
{
    setObjectName(QLatin1String(nomeFormulario));
    setWindowTitle(QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
    Q_Notas_.setObjectName(QStringLiteral("Q_Notas"));
    montaNotasItemOrdemCompra(Q_Notas_);
    // Runs after each open, when the result's fields can be looked up. Every lookup is checked for
    // null, so a column missing from the query is skipped instead of failing.
    Q_Notas_.afterOpen = [](db::Query& q) {
        const std::pair<const char*, const char*> colunas[] = {
            {"CODIGO_MODELO_DOCUMENTO", "Modelo"}, {"ESPECIE", "Esp."}, {"SERIE", "Série"}, {"NOTA_ENTRADA", "Nota Entrada"},
            {"DATA_EMISSAO", "Emissão"}, {"DATA_ENTRADA", "Entrada"}, {"DESCRICAO_SITUACAO", "Situação"},
            {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social"}, {"QUANTIDADE", "Quantidade"},
            {"CODIGO_UNIDADE_MEDIDA", "Unidade"}, {"VALOR_UNITARIO", "Valor Unitário"}, {"VALOR_TOTAL", "Valor Total"},
        };
        for (const auto& [campo, legenda] : colunas)
            if (db::Field* f = q.findField(QString::fromLatin1(campo)))
                f->displayLabel = QString::fromUtf8(legenda);
        // The note's key stays in the result but is kept out of the grid.
        if (db::Field* f = q.findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")))
            f->visible = false;
        for (const char* campo : {"VALOR_UNITARIO", "VALOR_TOTAL"})
            if (db::Field* f = q.findField(QString::fromLatin1(campo)))
                f->displayFormat = QStringLiteral("#,###,###,##0.00");
        // Quantities keep four decimals against two for the values: 2.5 shows as 2.5000 here and
        // as 2.50 in VALOR_UNITARIO.
        if (db::Field* f = q.findField(QStringLiteral("QUANTIDADE")))
            f->displayFormat = QStringLiteral("#,###,###,##0.0000");
    };

    auto* l = new QVBoxLayout(clientArea());
    DBText3 = new QLabel;
    DBText3->setObjectName(QStringLiteral("DBText3"));
    l->addWidget(DBText3);
    // the editor's current order item
    auto* item = new QFormLayout;
    const std::pair<const char*, const char*> campos[] = {
        {"ANO_NUMERO_ORDEM_COMPRA", "Ordem Compra"}, {"QUANTIDADE", "Quantidade"}, {"QUANTIDADE_RECEBIDA", "Recebida"},
        {"QUANTIDADE_SALDO", "Saldo"}, {"VALOR_UNITARIO", "Valor Unitário"}, {"VALOR_TOTAL", "Valor Total"},
    };
    for (const auto& [campo, legenda] : campos) {
        auto* t = new framework::TDBText;
        t->setObjectName(QStringLiteral("DBText_") + QLatin1String(campo));
        t->setDataSource(&DS_ItensOrdemCompra);
        t->setDataField(QLatin1String(campo));
        item->addRow(QString::fromUtf8(legenda), t);
    }
    l->addLayout(item);
    grdNotas = new QTableView;
    grdNotas->setObjectName(QStringLiteral("grdNotas"));
    // The grid is the model's parent and so deletes it; setModel alone would not take ownership.
    auto* modelo = new db::DatasetModel(&DS_Notas, grdNotas);
    modelo->setReadOnly(true);
    grdNotas->setModel(modelo);
    grdNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdNotas->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grdNotas);
}

int TF_Nota_Entrada_Detalhe_OC_Novo::ShowModal()
{
    // Detaching first makes the next call a real change of dataset even when the source already
    // holds the same query from an earlier showing, so the labels reload with the current formats.
    DS_ItensOrdemCompra.setDataSet(nullptr);
    DS_ItensOrdemCompra.setDataSet(contextoEditorNota().Q_ItensOrdemCompra);
    return FramedForm::ShowModal();
}

std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> criaNota_Entrada_Detalhe_OC_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_OC_Novo>(parent);
}

} // namespace kavro::inbound
