#pragma once
// The filter text of a dataset: comparisons of fields with literals joined by AND, OR and NOT.
//
//   CODIGO = 12 AND (NOME = 'CARNE*' OR NOME LIKE '%BOI%') AND DATA_BAIXA IS NOT NULL
//
// Operators = <> != < > <= >= LIKE, IS [NOT] NULL; texts in single quotes ('' for a quote), numbers
// with a dot, field names as words or in brackets ([NOME DO CAMPO]). A literal is read as the type of
// the field it is compared with ('31/12/2026' against a date field); a comparison with a Null value
// is false. A text ending in "*" compared with "=" matches by its beginning (unless the dataset's
// filter options say NoPartialCompare).
#include "platform/db/Query.h"

#include <QString>
#include <memory>

namespace kavro::db {

class FilterExpression {
public:
    virtual ~FilterExpression();
    // Null for a blank text; throws kavro::Error for a text that does not parse.
    static std::shared_ptr<FilterExpression> parse(const QString& text);
    // Whether the dataset's current record (the one being filtered) passes.
    virtual bool evaluate(Query& dataSet, FilterOptions options) const = 0;
};

} // namespace kavro::db
