#pragma once
// "Titulo Adiantamento": the supplier's advance titles with an open value; "Adiciona no Vencimento"
// ties the settled ones chosen in the grid to the invoice the editor is editing, all or none.
#include "framework/forms/C_Form.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "platform/db/Query.h"

#include <memory>

class QTableView;
class QToolButton;

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento : public framework::TF_Single_Form,
                                                     public INota_Entrada_Detalhe_Titulo_Adiantamento {
public:
    explicit TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* parent = nullptr);

    QTableView* DBGrid1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;

    void FormShow(QObject* Sender) override;
    void SpeedButton1Click(QObject* Sender);
    void DBGrid1TitleClick(const QString& fieldName);

    db::Query& Q_Titulo_Adiantamento() override { return lista_; }
    QDialog& form() override { return *this; }
    int ShowModal() override;

private:
    // "Ordem Compra" only when some row has a purchase order.
    void mostraOrdemCompra();

    db::Query lista_;
};

std::unique_ptr<INota_Entrada_Detalhe_Titulo_Adiantamento> criaNota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* parent);

} // namespace kavro::inbound
