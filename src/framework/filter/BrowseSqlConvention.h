#pragma once
// The browse-form SQL convention: the comment markers that filters, sorts and search dialogs put
// into a query's text and find again, quoted column names, and the list texts they keep.
//
// Only names taken from a query's own field list (or a column list of the program) are written
// into SQL by these helpers, always as quoted identifiers; values are bound.
#include "platform/db/Backend.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kavro::db {
class Query;
}

namespace kavro::framework {

// "/* Clausula WHERE */": the filter's part of a query's text begins here.
QString whereMarker();
// "/* Clausula ORDER BY */": the sort's part begins here and runs to the end.
QString orderByMarker();

// The name between double quotes, an inner double quote doubled.
QString quotedIdentifier(const QString& name);

// A query text as lines (line feeds split, carriage returns dropped).
QStringList splitSqlLines(const QString& text);
// Index of the last line that contains the text, -1 when none does.
int lastLineContaining(const QStringList& lines, const QString& text);

// A column of a list offered to a filter: its field name, its title and the type of its values.
struct ColunaLista {
    QString nome;
    QString titulo;
    db::FieldType tipo = db::FieldType::Unknown;
};
// The column whose name is `name` (compared without regard to case), nullptr when there is none.
const ColunaLista* findColumn(const QList<ColunaLista>& columns, const QString& name);
// The query's fields as the columns of a list, in their order, titled by their captions.
QList<ColunaLista> colunasDaConsulta(const db::Query& query);

// List texts kept between filters: entries separated by commas; an entry holding a blank, a comma
// or a double quote is written between double quotes, inner quotes doubled.
QStringList fromCommaText(const QString& text);
QString toCommaText(const QStringList& entries);

} // namespace kavro::framework
