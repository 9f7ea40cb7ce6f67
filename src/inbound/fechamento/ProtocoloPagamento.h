#pragma once
// "Protocolo de Pagamento": one block a payable title of a closed invoice, with the supplier, the
// invoice, the title and the signature boxes, the favoured supplier's seller and bank account when
// it has them. The titles come from Q_Protocolo (sqlProtocolo); the report is shown in TF_Preview.
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"

#include <QString>
#include <memory>

namespace kavro::inbound {

// Q_Protocolo: the invoice's payable titles other than advances, linked through its due dates or
// carrying its key without a due-date row, with the supplier's data and the favoured supplier's
// seller and bank account; ordered by due date. Parameter :SEQUENCIAL_NOTA_ENTRADA.
QString sqlProtocolo();

// The masks of the invoice and title numbers by CODIGO_PAIS_EMPRESA (5860 groups both).
struct MascarasProtocolo {
    QString notaEntrada;     // empty: the number as it is
    QString titulo;
};
MascarasProtocolo mascarasProtocolo(const QVariant& codigoPaisEmpresa);

// A document number through such a mask ("positive;negative;zero" of "0" always-printed digits, "#"
// significant digits and literals among them, as "000-###-#######"): the digits fill the positions from
// the right and every position from the leftmost "0" on prints. A text that is not a whole number,
// or an empty mask, prints as it is.
QString numeroProtocolo(const QString& mascara, const QVariant& valor);

// The report over the titles (`titulos` must outlive it); `codigoPaisEmpresa` Null when the
// configuration has no row.
std::unique_ptr<report::Report> protocoloPagamento(const report::DataSource& titulos, const QVariant& codigoPaisEmpresa);

} // namespace kavro::inbound
