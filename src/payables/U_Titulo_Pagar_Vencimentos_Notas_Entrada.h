#pragma once
// TF_Titulo_Pagar_Vencimentos_Notas_Entrada ("Vencimentos da Nota de Entrada"): the read-only list of
// every payable title of one inbound invoice with its due date, open and paid amounts. The caller sets
// pb_Sequencial_Nota_Entrada and shows it modally.
#include "framework/forms/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

namespace kavro::framework {
class TDBGrid;
}

namespace kavro::payables {

// Q_VencimentosNotaEntrada (parameter SEQUENCIAL_NOTA_ENTRADA): the invoice's titles without due-date
// rows and those its due-date rows name, once each, by emission date and due date; VALOR_ABERTO and
// VALOR_LIQUIDADO (the paid value) calculated per title.
void montaVencimentosNotaEntrada(db::Query& q);
void abreVencimentosNotaEntrada(db::Query& q, double notaEntrada);

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public framework::TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* parent = nullptr);

    double pb_Sequencial_Nota_Entrada = 0;
    db::Query Q_VencimentosNotaEntrada{QStringLiteral("Data_Base"), this};
    db::DataSource DS_VencimentosNotaEntrada{&Q_VencimentosNotaEntrada, this};
    framework::TDBGrid* DBGrid1 = nullptr;

    void FormShow(QObject* Sender) override;
};

} // namespace kavro::payables
