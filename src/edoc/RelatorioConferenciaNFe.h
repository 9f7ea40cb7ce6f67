#pragma once
// The NF-e conference print: the NF-e rows of the invoices under IN-list key 2 laid out like a
// simplified DANFE (emitter, recipient, taxes, carrier and volumes, instalments, items, additional
// information), one note per page group, read through the views KAVRO_NFE.VW_NFE2, VW_ITEM_NFE2 and
// VW_FATURA2.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"

#include <QImage>
#include <QStringList>
#include <QTime>
#include <optional>

namespace kavro::edoc {

// The datasets' texts: the main one (Q_Relatorio), the items and the instalments of :nota.
QStringList sqlRelatorioConferenciaNFe();
QStringList sqlItensConferenciaNFe();
QStringList sqlFaturaConferenciaNFe();

// The datasets with their computed columns; horaSaida is the server's time when the main one runs.
void preparaRelatorioConferenciaNFe(db::Query& Q_Relatorio, const QTime& horaSaida);
void preparaItensConferenciaNFe(db::Query& Q_RelatorioItens);
void preparaFaturaConferenciaNFe(db::Query& Q_RelatorioFatura);

struct ConferenciaNFe {
    report::Document documento;
    int notas = 0;                 // rows of the main dataset
};
// Opens the main dataset again, then the instalments and the items of each note, and lays the report
// out (A4, margins 6.35 mm), the logo in the page header when there is one.
ConferenciaNFe documentoConferenciaNFe(const db::Database& db, const std::optional<QImage>& logotipo, const QTime& horaSaida);

} // namespace kavro::edoc
