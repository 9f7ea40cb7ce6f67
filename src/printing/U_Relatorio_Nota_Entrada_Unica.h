#pragma once
// TF_Relatorio_Nota_Entrada_Unica: the single-invoice report ("Nota de Entrada", A4 portrait) of an
// inbound invoice transferred from its company to a destination company: the invoice's boxes
// (number, companies, dates, totals), then "M A T E R I A I S" with the invoice's items that have a
// material and a warehouse, each with its average cost in the invoice's company. The invoice comes
// from the row it is handed (NOTA_ENTRADA, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, DATA_ENTRADA,
// DATA_EMISSAO, TOTAL_PRODUTOS, VALOR_TOTAL), read when the report is produced.
#include "framework/report/U_Relatorio_Default.h"
#include "platform/db/Query.h"

#include <QDateTime>

namespace kavro::printing {

class TF_Relatorio_Nota_Entrada_Unica : public framework::TF_Relatorio_Default {
public:
    // The row must outlive the report.
    explicit TF_Relatorio_Nota_Entrada_Unica(const db::Query& notaEntrada);
    ~TF_Relatorio_Nota_Entrada_Unica() override;

    const QString& EmpresaDestino() const { return FEmpresaDestinoID; }
    void setEmpresaDestino(const QString& codigo) { FEmpresaDestinoID = codigo; }

    // The invoice's items with their average cost (parameter SEQUENCIAL_NOTA_ENTRADA).
    db::Query Q_Item_Entrada{QStringLiteral("Data_Base")};

    // The invoice's boxes and the list's headings.
    report::Band* DetailBand1 = nullptr;
    report::TextElement* NotaEntradaID = nullptr;
    report::TextElement* EmpresaOrigemID = nullptr;
    report::TextElement* EmpresaDestinoID = nullptr;
    report::TextElement* DataEntrada = nullptr;
    report::TextElement* DataEmissao = nullptr;
    report::TextElement* TotalItens = nullptr;
    report::TextElement* TotalGeral = nullptr;
    // One line an item.
    report::Band* SubDetailBand1 = nullptr;

    // Before the report prints: opens the items, fills the boxes, hides the logo.
    void QuickRepBeforePrint();
    // The report's pages, its before-print step run first.
    report::Document documento();

private:
    const db::Query& notaEntrada_;
    QString FEmpresaDestinoID;
    QDateTime dataCusto_;   // the server's date the average costs are computed at
};

} // namespace kavro::printing
