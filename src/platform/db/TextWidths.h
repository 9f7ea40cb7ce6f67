#pragma once
// Texts wider than their column, refused before a write reaches the database: SQLite would keep
// them whole and PostgreSQL fail the statement with a message of its own, so both backends refuse
// them here alike, with the column's width from the schema files.
#include <QString>
#include <vector>

namespace kavro::db {

class Query;

// One column an INSERT or UPDATE statement writes straight from a parameter (":NAME").
struct ColumnParam {
    QString table;    // SCHEMA.TABLE as written, in capitals
    QString column;   // in capitals
    QString param;    // the parameter's name as written
};

// The columns of the INSERT INTO T (...) VALUES (...) and UPDATE T [alias] SET ... statements of a
// text (a block may hold several) whose value is a parameter alone. Other values (expressions,
// sub-queries) are not listed.
std::vector<ColumnParam> columnsWrittenFromParams(const QString& sql);

// The characters of a text as both backends count them (PostgreSQL's VARCHAR(n), SQLite's length()):
// code points, a character outside the Basic Multilingual Plane one, not two UTF-16 units.
qsizetype textCharacters(QStringView text);

// A column's name as a clerk reads it, for a message that has no caption: "VALOR_ICMS_ST" is
// "Valor icms st", and the endings written without their accents get them back ("OBSERVACOES" is
// "Observações", "DATA_EMISSAO" "Data emissão").
QString readableColumnName(const QString& column);

// Throws kavro::Error, before anything is written, when a text parameter of `statement` is longer
// than the column it goes into: "O campo <caption> aceita no máximo N caracteres ...". The caption
// is the display label of the field of `dataSet` the parameter takes its value from (a data-aware
// control gives its field the text of the label that names it), else the column's readable name.
void refuseTextsWiderThanColumns(Query& statement, const Query* dataSet);

} // namespace kavro::db
