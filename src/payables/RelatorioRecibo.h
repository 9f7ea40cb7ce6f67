#pragma once
// The six payment-receipt reports (A4) over one row a receipt: the texts of each receipt are made
// beforehand (ReciboImpressao) and the layout places them, two copies "1ª Via" and "2ª Via" on the
// page except in layout D. Amounts print as "#,0.00;-#,0.00"; the words are TExtenso's of the
// printed amount rounded to the cent.
#include "payables/ReciboPagamento.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>

namespace kavro::payables {

// One receipt as printed.
struct ReciboImpressao {
    EmpresaRecibo empresa;
    ParteRecibo parte;                 // layouts B to F
    TituloRecibo titulo;               // layout A
    EncargosRecibo encargos;           // layout A
    double valorPago = 0;              // the amount received
    double valorPorExtenso = 0;        // the amount in words
    QString referencia = QStringLiteral("referente ao pagamento do(s):");
    std::vector<PagamentoRecibo> pagamentos;   // F: the payment events; C and D: those of the day
    QString dataVencimentoDesc, recebemosDe;   // layout A
};

// The rows of the receipts, one per receipt, and the report of the layout over them (`fonte` must
// outlive the report). `logo` is the company's, loaded once (none: the image is left out).
report::MemoryDataSource fonteRecibos(LayoutRecibo layout, const std::vector<ReciboImpressao>& recibos);
std::unique_ptr<report::Report> relatorioRecibo(LayoutRecibo layout, const report::DataSource& fonte, const std::optional<QImage>& logo);

// The receipts of the titles listed under key 0 of the IN-list table, as the receipt button makes
// them: one per party and settled state (layouts B to F; the dated ones over the payments of
// `data`), one per title in layout A. A party-layout whose first party has no paid value warns
// "Não existe pagamento para o título " + `numeroAtual` + "!" and aborts. `transacao`: transaction
// mode (see ReciboPagamento.h).
std::vector<ReciboImpressao> recibosImpressao(LayoutRecibo layout, const EmpresaRecibo& empresa, const QDate& data,
                                              const QString& numeroAtual, const QDate& hoje, bool transacao = false);

// The amount as the receipts print it.
QString valorRecibo(double valor);
// The words of an amount in parentheses, of the amount rounded to the cent.
QString extensoRecibo(double valor);

} // namespace kavro::payables
