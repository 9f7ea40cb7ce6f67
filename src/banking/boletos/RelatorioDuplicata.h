#pragma once
// The duplicata report of the slip form (Q_Duplicata, ppRpDuplicata): for every note under IN-list
// key 8 of the session's permitted companies, its receivable titles, one A4 page a title with two
// identical copies ("1ª Via", "2ª Via") of the mercantile duplicata.
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include <QStringList>
#include <memory>

namespace kavro::banking::boletos {

// Two unions: the titles related to the note itself (the title's value), and those related to the
// note's sales order by a relation without note (the note's total); by sacado, numero_fatura and
// data_vencimento.
QStringList sqlDuplicata();
// The calculated fields cnpj (the client's, formatted) and valor_extenso ("**" + the amount in
// words + "**").
void preparaConsultaDuplicata(db::Query& Q_Duplicata);

class RelatorioDuplicata {
public:
    // The report over the query's rows (the query must outlive it); opens the query when closed.
    explicit RelatorioDuplicata(db::Query& Q_Duplicata);
    ~RelatorioDuplicata();
    report::Report& ppRpDuplicata() { return *relatorio_; }

private:
    std::unique_ptr<report::DataSource> fonte_;
    std::unique_ptr<report::Report> relatorio_;
};

} // namespace kavro::banking::boletos
