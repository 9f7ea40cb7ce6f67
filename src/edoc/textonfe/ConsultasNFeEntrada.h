#pragma once
// The two queries of the NF-e text of inbound invoices: the note query (one row per invoice listed
// under IN-list key 1) and the item query (the items of one invoice). Their fields carry the names
// of the layout's fields; what portable SQL cannot say (number formats, initial capitals, the
// database functions) is computed as calculated fields after each row is read.
#include "platform/db/Query.h"

#include <QStringList>

namespace kavro::edoc {

// The SQL texts.
QStringList sqlNotasNFeEntrada();   // Q_NF_EntradaSuprimento
QStringList sqlItensNFeEntrada();   // Q_NFItem_EntradaSuprimento, parameter SEQUENCIAL_NOTA

// The field that holds, after a row is read, why the row cannot be written (a value that exceeds the
// digits of its format); empty when it can.
inline constexpr const char* kErroCampoNFe = "ERRO_NFE";
// The invoice's ICMS base as a number (the item query's vBC rule reads it).
inline constexpr const char* kBaseIcmsNotaNFe = "BASE_ICMS_NOTA";

// Gives a query the note query's text and its calculated fields (closed query only).
void preparaConsultaNotasNFe(db::Query& Q_NF);
// Gives a query the item query's text and its calculated fields; before each open, set the invoice
// with defineNotaConsultaItensNFe.
void preparaConsultaItensNFe(db::Query& Q_NFItem);
void defineNotaConsultaItensNFe(db::Query& Q_NFItem, const db::Query& Q_NF);

} // namespace kavro::edoc
