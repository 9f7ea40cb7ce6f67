#pragma once
// The listing of the payable-title list ("Listagem de Títulos a Pagar", A4): the status boxes as
// check marks, the company box's company, one line a title with its four values and their totals,
// and a footer with the system's name, the print date-time, the page and the user.
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QString>
#include <memory>

class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::payables {

struct EstadoRelatorioTitulos {
    bool abertos = false, liquidados = false, vencidos = false, pagFor = false;
    QString empresa;     // the company box's RAZAO_SOCIAL
    QString usuario;     // the current user
};

// The system's name in the footer.
inline constexpr const char* kNomeSistemaRelatorio = "Kavro";

// The report over the list's titles (`titulos` must outlive it).
std::unique_ptr<report::Report> relatorioTitulosPagar(const report::DataSource& titulos, const EstadoRelatorioTitulos& estado);

// Previews a report over a dataset in TF_Preview, the dataset's controls detached meanwhile.
void previewSobreConsulta(db::Query& consulta, report::Report& relatorio, QWidget* dono);
// Previews the listing of the list in TF_Preview, the list's controls detached meanwhile.
void imprimeRelatorioTitulos(db::Query& lista, EstadoRelatorioTitulos estado, QWidget* dono);

} // namespace kavro::payables
