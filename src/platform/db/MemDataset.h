#pragma once
// An in-memory table: a dataset whose fields are declared in code and whose rows belong to no table
// of the database (filter criteria, multi-select ticks, the import's working tables).
//
//   MemDataset t;
//   t.addField("ProdutoDe", FieldType::String, 20);
//   t.addField("ProdutoQtde", FieldType::Float).displayFormat = "#,###,##0.00";
//   t.open();                       // an empty table
//   t.append(); t.fieldByName("ProdutoDe").setAsString("A1"); t.post();
//
// It has every operation and event of Query; posts and deletes stay in memory (no update object is
// needed). Closing drops the rows.
#include "platform/db/Query.h"

namespace kavro::db {

class MemDataset : public Query {
    Q_OBJECT

public:
    explicit MemDataset(QObject* owner = nullptr);
    ~MemDataset() override;

    // Removes every row (the table stays open).
    void emptyTable();
    // Declares the data fields of another dataset (closed table only).
    void copyStructure(const Query& source);
    // Appends the rows of another dataset, field by field by name, without events; the source is
    // read from its first record and left where it was.
    void loadFromDataSet(Query& source);

protected:
    void openCursor() override;
    bool writesToDatabase() const override { return false; }
};

} // namespace kavro::db
