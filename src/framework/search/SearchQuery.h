#pragma once
// What the search dialogs do to their query: search, sort by a title, and read the chosen row.
#include "framework/search/SearchSql.h"

#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::framework {

// The SQL-wait cursor for the life of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool set_ = false;
};

// Replaces the query's filter line by a search over one of its own fields, binds ValorPesquisa
// and re-opens it. A value that does not convert for the field fails before the query changes.
// `lastLines` are appended after the sort part (the active filter of the multi-select dialog,
// which continues the WHERE clause).
void applySearch(db::Query& query, const QString& fieldName, const QString& operador, const QString& text,
                 CaseMode mode, const QStringList& lastLines = {});

// Replaces the query's sort part by an ascending order on one of its fields and re-opens it.
void applySearchOrder(db::Query& query, const QString& fieldName);

// The value of a field of the current row by its 1-based position; a position beyond the fields
// is the list-index error.
QVariant columnValue(db::Query& query, int position);

// The title sort of the first search dialog and of other query grids: sorts by the field, a
// second time in the other direction; when the new text fails, shows "Erro no filtro!", puts the
// previous text back, re-opens and aborts silently.
void ordenaGridPesquisa(db::Query& query, const QString& fieldName);

} // namespace kavro::framework
