#pragma once
// The printed payment history of a payable title ("Histórico Pagamento", A4 portrait): the title's
// header with the logo, one line a payment-history row, the summary of original, updated, settled and
// open amounts laid out as the screen's panels show them, and the footer.
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::payables {

struct CabecalhoHistorico {
    QString empresa, fornecedor, numeroTitulo;
    QDate vencimento;
    double valor = 0;
};

// The summary's amounts and what the screen shows of the two settled panels.
struct ResumoHistorico {
    double original = 0, atualizado = 0, liquidadoNacional = 0, liquidadoEstrangeiro = 0, emAberto = 0;
    bool nacionalVisivel = true, estrangeiraVisivel = true;
    QString legendaNacional = QStringLiteral("Liquidado"), legendaEstrangeira1 = QStringLiteral("Liquidado");
};
struct LinhaResumo {
    QString legenda;
    double valor = 0;
    bool operator==(const LinhaResumo&) const = default;
};
// The summary lines from the top: a hidden settled line leaves no gap.
std::vector<LinhaResumo> linhasResumoHistorico(const ResumoHistorico& r);

std::unique_ptr<report::Report> relatorioHistoricoPagamento(const report::DataSource& historico, const CabecalhoHistorico& c,
                                                           const ResumoHistorico& r);
// Previews the report in TF_Preview.
void imprimeHistoricoPagamento(db::Query& historico, const CabecalhoHistorico& c, const ResumoHistorico& r, QWidget* dono);

} // namespace kavro::payables
