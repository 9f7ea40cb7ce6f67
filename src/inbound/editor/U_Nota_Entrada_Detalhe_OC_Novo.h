#pragma once
// "Notas de Entrada vinculadas ao Item da Ordem de Compra": the inbound invoices that received a
// purchase-order item (Q_Notas, set and opened by the editor), beside the editor's current order
// item (its Q_ItensOrdemCompra). It changes no data.
#include "framework/forms/C_DetailGrid5.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <memory>

class QLabel;
class QTableView;

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_OC_Novo : public framework::TF_DetailGrid5, public INota_Entrada_Detalhe_OC_Novo {
public:
    explicit TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* parent = nullptr);

    db::Query& Q_Notas() override { return Q_Notas_; }
    QDialog& form() override { return *this; }
    // The order item's labels are read afresh: the editor sets its display formats after making the form.
    int ShowModal() override;

    QLabel* DBText3 = nullptr;          // the material's code and name, set by the editor
    QTableView* grdNotas = nullptr;

private:
    db::Query Q_Notas_{QStringLiteral("Data_Base")};
    db::DataSource DS_Notas{&Q_Notas_};
    db::DataSource DS_ItensOrdemCompra;
};

std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> criaNota_Entrada_Detalhe_OC_Novo(QWidget* parent);

} // namespace kavro::inbound
