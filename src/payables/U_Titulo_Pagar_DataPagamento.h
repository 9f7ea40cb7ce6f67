#pragma once
// TF_Titulo_Pagar_DataPagamento ("Informe a data"): the payment date of the dated receipts, and the
// receipt button of the title list over the titles selected in its grid.
#include "framework/filter/C_Filter.h"

#include <QDate>

class QAbstractItemView;
class QLineEdit;

namespace kavro::db {
class Query;
}

namespace kavro::payables {

class TF_Titulo_Pagar_DataPagamento : public framework::TFilter {
public:
    explicit TF_Titulo_Pagar_DataPagamento(QWidget* parent = nullptr);

    QLineEdit* data_pagamento = nullptr;     // dd/mm/yyyy, typed by mask
    // "S": net values and payments of the listed transactions; no screen sets it.
    QString v_lista_valor_liquidado = QStringLiteral("N");
    double v_valor_titulo = 0;

    QDate data() const;
    void setData(const QDate& d);
    // An empty date: "Informe uma data válida !", the focus stays on the date.
    void B_OKClick(QObject* Sender) override;
};

// B_ReciboClick of the list: the selection checked and listed under key 0 of the IN-list table,
// the layout of IMPRIME_RECIBO_PAGAR, the date of a dated layout asked in `dialogo`, the receipts
// previewed. `grade` is the list's grid over `titulos`.
void imprimeRecibosTitulos(db::Query& titulos, QAbstractItemView& grade, TF_Titulo_Pagar_DataPagamento& dialogo, QWidget* dono);

} // namespace kavro::payables
