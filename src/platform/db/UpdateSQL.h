#pragma once
// The update object of a dataset: the insert, modify and delete statements that write one cached
// (or posted) record. In their text ":FIELD" is the record's value of FIELD and ":OLD_FIELD" the
// value it had in the database; other parameters keep what the caller binds through query(kind).
//
//   UpdateSQL upd;
//   upd.modifySQL() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACAO = :OBSERVACAO"
//                   << " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA";
//   q.setUpdateObject(&upd);
//
// A statement must affect exactly one row (a record changed or removed by someone else fails the
// write); a statement made only of comments writes nothing.
#include "platform/db/Query.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

namespace kavro::db {

class UpdateSQL : public QObject {
    Q_OBJECT

public:
    explicit UpdateSQL(QObject* owner = nullptr);
    ~UpdateSQL() override;

    QStringList& insertSQL() { return sql(UpdateKind::Insert); }
    QStringList& modifySQL() { return sql(UpdateKind::Modify); }
    QStringList& deleteSQL() { return sql(UpdateKind::Delete); }
    QStringList& sql(UpdateKind kind);

    // The dataset whose records are written (set by Query::setUpdateObject).
    Query* dataSet() const { return dataSet_; }
    void setDataSet(Query* q) { dataSet_ = q; }

    // The statement of a kind, on the dataset's connection.
    Query& query(UpdateKind kind);
    // Binds the statement's parameters from the dataset's current record.
    void setParams(UpdateKind kind);
    // Runs the statement (with the parameters as they are).
    void execSQL(UpdateKind kind);
    // setParams, then execSQL.
    void apply(UpdateKind kind);

    bool checkRowsAffected = true;

private:
    std::array<QStringList, 3> sql_;
    std::array<std::unique_ptr<Query>, 3> queries_;
    QPointer<Query> dataSet_;
};

// Whether a statement holds nothing but comments and blanks.
bool isCommentOnly(const QString& sql);

} // namespace kavro::db
