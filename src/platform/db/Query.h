#pragma once
// The dataset: a statement with named parameters whose result rows are held in memory.
//
//   Query q(db);
//   q.sql() << "SELECT NOME FROM KAVRO_FIS.EMPRESA" << " WHERE CODIGO_EMPRESA = :EMPRESA";
//   q.paramByName("EMPRESA").setValue(1);
//   q.open();
//   QString nome = q.fieldByName("NOME").asString();
//
// The text kept is the system's own SQL; the connection's translator makes what is sent.
// Field and parameter names ignore case.
#include "platform/db/Database.h"
#include "platform/db/Field.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace kavro::db {

struct ProcedureArgs;

enum class DatasetState { Inactive, Browse, Edit, Insert };

class Query {
public:
    explicit Query(Database db);
    // On the connection that the shared database name stands for ("Data_Base").
    explicit Query(const QString& databaseName = QStringLiteral("Data_Base"));
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    const Database& database() const { return db_; }

    // SQL as lines; changing them re-reads the parameter list (values of kept names stay).
    QStringList& sql() { return sql_; }
    const QStringList& sql() const { return sql_; }
    QString sqlText() const { return sql_.join('\n'); }

    // Parameters
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);
    int paramCount();
    Param& param(int i);

    // Runs a SELECT and holds its rows; the first row is current.
    void open();
    void close();
    bool active() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    // Runs a statement that returns no rows; answers the rows affected.
    int execSql();
    int rowsAffected() const { return rowsAffected_; }

    // Fields
    int fieldCount() const { return int(fields_.size()); }
    Field& field(int i) { return *fields_.at(size_t(i)); }
    Field& fieldByName(const QString& name);
    Field* findField(const QString& name);
    QStringList fieldNames() const;

    // Navigation
    bool isEmpty() const { return rows_.empty(); }
    int recordCount() const { return int(rows_.size()); }
    int recNo() const { return cur_ + 1; }   // 1-based, 0 when empty
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int index);                  // 0-based row

    // Value of a field at the current row (fields call this).
    QVariant currentValue(int fieldIndex) const;

protected:
    std::vector<std::vector<QVariant>>& rows() { return rows_; }
    int currentIndex() const { return cur_; }

private:
    void syncParams();
    ProcedureArgs argumentsOf(const QStringList& arguments);
    void runStatement(bool select);

    Database db_;
    QStringList sql_;
    QString parsedText_;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::vector<QVariant>> rows_;
    DatasetState state_ = DatasetState::Inactive;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    int rowsAffected_ = 0;
};

} // namespace kavro::db
