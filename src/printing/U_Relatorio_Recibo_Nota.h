#pragma once
// TF_Relatorio_Recibo_Nota: the materials receipt of an inbound invoice ("Recibo Materiais", A4
// landscape), which the receiving user signs: the invoice, its supplier and entry date, its purchase
// orders, the users who approved and bought them and the receiving user, then the items with the
// quantity of the invoice and the quantity counted. Its queries take the invoice key in the integer
// parameter sequencial_nota.
#include "framework/report/U_Relatorio_Default.h"
#include "platform/db/Query.h"

namespace kavro::printing {

class TF_Relatorio_Recibo_Nota : public framework::TF_Relatorio_Default {
public:
    TF_Relatorio_Recibo_Nota();
    ~TF_Relatorio_Recibo_Nota() override;

    // The invoice with its items, by the material's name.
    db::Query Q_Recibo{QStringLiteral("Data_Base")};
    // The purchase orders delivered on the invoice (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA).
    db::Query Q_Ordem_Compra{QStringLiteral("Data_Base")};
    // The users who approve those orders (USERNAME).
    db::Query Q_Autorizante{QStringLiteral("Data_Base")};
    // The users who bought the orders' items (USUARIO).
    db::Query Q_Executor{QStringLiteral("Data_Base")};

    report::Band* ColumnHeaderBand1 = nullptr;
    report::TextElement* QRLabel9 = nullptr;    // the orders
    report::TextElement* QRLabel20 = nullptr;   // the approvers
    report::TextElement* QRLabel21 = nullptr;   // the buyers
    report::TextElement* QRLabel22 = nullptr;   // the receiving user
    report::Band* DetailBand1 = nullptr;

    // Opens the four queries for the invoice.
    void abreConsultas(double sequencialNota);

    // Before the column header prints (every page): the three lists, each entry followed by "; ".
    void ColumnHeaderBand1BeforePrint();
    const QString& ordensCompra() const { return ordensCompra_; }
    const QString& autorizantes() const { return autorizantes_; }
    const QString& executores() const { return executores_; }

private:
    QString ordensCompra_;
    QString autorizantes_;
    QString executores_;
};

} // namespace kavro::printing
