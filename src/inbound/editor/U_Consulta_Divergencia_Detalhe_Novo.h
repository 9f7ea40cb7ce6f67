#pragma once
// "Detalhes Divergências": the open divergences of the invoice, red where obligatory ("O").
#include "framework/forms/C_Form.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/workspace/DelegateLinhaColorida.h"
#include "platform/db/Query.h"

#include <memory>

class QTableView;

namespace kavro::inbound {

// The colour of a cell: white on the focused row, red for an obligatory divergence, else black.
EstiloCelula estiloCelulaDivergencia(const QString& tipo, bool focada);

class TF_Consulta_Divergencia_Detalhe_Novo : public framework::TF_Single_Form, public IConsulta_Divergencia_Detalhe_Novo {
public:
    explicit TF_Consulta_Divergencia_Detalhe_Novo(QWidget* parent = nullptr);

    QTableView* grdDivergencias = nullptr;

    void FormShow(QObject* Sender) override;
    db::Query& Q_Compra() override { return compra_; }
    QDialog& form() override { return *this; }
    int ShowModal() override;

private:
    db::Query compra_;
};

std::unique_ptr<IConsulta_Divergencia_Detalhe_Novo> criaConsulta_Divergencia_Detalhe_Novo(QWidget* parent);

} // namespace kavro::inbound
