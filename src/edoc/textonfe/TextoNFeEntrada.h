#pragma once
// The NF-e text layout of inbound invoices: the records of one note (identification, emitter,
// recipient, items with their taxes, totals, transport, additional information) and the text of a
// file (its header record and the notes of the invoices listed under IN-list key 1).
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QByteArray>
#include <QString>

namespace kavro::edoc {

// An error of a note's item query, told apart from the note's own refusals.
class ErroConsultaItensNFe : public Error {
public:
    using Error::Error;
};

// "NOTA FISCAL|" + quantidade + "|" and a carriage return.
QString registroCabecalhoNFe(int quantidade);

// The text of the note on the current row of the note query (prepared by preparaConsultaNotasNFe),
// its items read through the item query (prepared by preparaConsultaItensNFe), cleaned of accents.
// Throws kavro::Error naming the invoice, the field and the value when a value exceeds its format,
// ErroConsultaItensNFe when the item query fails.
QString textoNotaNFe(db::Query& Q_NF, db::Query& Q_NFItem);

// The notes of the invoices under IN-list key 1, in the note query's order.
struct TextoArquivoNFe {
    QString texto;        // the header record and the notes
    int quantidade = 0;   // notes written
};
TextoArquivoNFe textoArquivoNFe(const db::Database& db);

} // namespace kavro::edoc
