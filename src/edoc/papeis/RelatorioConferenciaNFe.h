#pragma once
// The NF-e conference print: the NF-e rows of the invoices under an IN-list key (2 for the inbound
// invoices' NF-e text, 5 for the fiscal-document manager's selection) laid out like a simplified DANFE (emitter, recipient, taxes, carrier and volumes, instalments, items, additional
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

// The datasets' texts: the main one (Q_Relatorio) over the invoices of IN-list key `chave`, the items
// and the instalments of :nota.
QStringList sqlRelatorioConferenciaNFe(int chave = 2);
QStringList sqlItensConferenciaNFe();
QStringList sqlFaturaConferenciaNFe();

// The datasets with their computed columns; horaSaida is the server's time when the main one runs.
void preparaRelatorioConferenciaNFe(db::Query& Q_Relatorio, const QTime& horaSaida, int chave = 2);
void preparaItensConferenciaNFe(db::Query& Q_RelatorioItens);
void preparaFaturaConferenciaNFe(db::Query& Q_RelatorioFatura);

struct ConferenciaNFe {
    report::Document documento;
    int notas = 0;                 // rows of the main dataset
};
// Which invoices, and the stamp of the copy: three lines across the page header, named ppLabel75,
// ppLabel76 and ppLabel77 ("Documento" / "para" / "Conferência" for a conference copy); none when empty.
struct OpcoesConferenciaNFe {
    int chave = 2;
    QStringList carimbo;
};
// Opens the main dataset again, then the instalments and the items of each note, and lays the report
// out (A4, margins 6.35 mm), the logo in the page header when there is one.
ConferenciaNFe documentoConferenciaNFe(const db::Database& db, const std::optional<QImage>& logotipo, const QTime& horaSaida,
                                       const OpcoesConferenciaNFe& opcoes = {});

} // namespace kavro::edoc
