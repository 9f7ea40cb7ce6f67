#pragma once
// The schema of the system, written once in db/schema/ and made into each backend's DDL.
//
// Source files are numbered ("0001_core.sql") and hold, in a small portable dialect:
//   CREATE TABLE SCHEMA.NAME ( COLUMN TYPE [DEFAULT value] [NOT NULL] [PRIMARY KEY], ...,
//                              PRIMARY KEY (A, B), UNIQUE (C) );
//   CREATE [UNIQUE] INDEX NAME ON SCHEMA.TABLE (COLUMNS);
//   CREATE GLOBAL TEMPORARY TABLE SCHEMA.NAME (...);   rows private to each connection (a temporary
//                                   table made when the connection opens)
//   ALTER TABLE SCHEMA.NAME ADD COLUMN TYPE [DEFAULT value] [NOT NULL];
//   CREATE SEQUENCE SCHEMA.NAME [START WITH n];
//   INSERT INTO ... (reference rows, in the system's SQL; translated like any statement)
// Types: NUMBER[(p[,s])] (read as double), INTEGER, VARCHAR2(n) / VARCHAR(n) / CHAR(n), CLOB,
// DATE (a day), TIMESTAMP (day and time), BLOB. DEFAULT takes a number, a quoted text or SYSDATE.
#include "platform/db/Backend.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::db {

struct ColumnDef {
    QString name;          // upper case
    FieldType type = FieldType::Unknown;
    QString sourceType;    // as written, e.g. NUMBER(15,2)
    int length = 0;        // texts
    int precision = 0, scale = 0;
    QString rest;          // DEFAULT / NOT NULL / PRIMARY KEY, as written
};

struct TableDef {
    QString schema, name;  // upper case
    std::vector<ColumnDef> columns;
    QStringList constraints;
    bool sessionScoped = false;   // GLOBAL TEMPORARY
};

struct SchemaStatement {
    enum Kind { CreateTable, AlterTableAdd, CreateIndex, CreateSequence, Other } kind = Other;
    QString text;          // as written
    TableDef table;        // CreateTable; AlterTableAdd (one column)
    QString schema, name;  // CreateSequence / CreateIndex target
    qint64 start = 1;
};

// Splits a script into statements on ';' outside quotes and comments.
QStringList splitSqlScript(const QString& script);

// Parses one source file.
std::vector<SchemaStatement> parseSchemaScript(const QString& script);

// The backend's statements for one parsed statement.
QStringList ddlFor(const SchemaStatement& st, Backend backend);

// Column types of every table of the schema, for reading SQLite's text values.
class Catalog {
public:
    static const Catalog& shared();          // built from the embedded schema files
    void add(const TableDef& t);
    FieldType columnType(const QString& column) const;                       // Unknown if ambiguous
    FieldType columnType(const QString& table, const QString& column) const; // physical or logical name
    // Physical SQLite type name that carries the column's type (see ddlFor).
    static FieldType fromSqliteDeclaredType(const QString& declared);
    // Tables whose rows are private to each connection.
    const std::vector<TableDef>& sessionTables() const { return sessionTables_; }

private:
    QHash<QString, FieldType> byColumn_;
    QHash<QString, FieldType> byTableColumn_;
    std::vector<TableDef> sessionTables_;
};

// Creates the connection's own copies of the session-scoped tables.
void createSessionTables(const Database& db);

struct Migration {
    int version = 0;
    QString name;          // file name
    QString script;
    bool demo = false;
};

// Schema and demo files embedded in the platform library (":/db/schema", ":/db/demo").
std::vector<Migration> embeddedMigrations(bool includeDemo);

enum class MigrationResult { UpToDate, Applied };

// Applies, in order and once each, the migrations not yet recorded; each in a transaction of its own.
// Throws, before applying anything, when two migrations of a kind share a number, and when the
// database records a version newer than the program knows.
MigrationResult migrate(const Database& db, const std::vector<Migration>& migrations);
// The newest schema version the database records; 0 for a database never migrated (left untouched).
int appliedSchemaVersion(const Database& db);
// The newest schema version among the migrations (demo data left out).
int knownSchemaVersion(const std::vector<Migration>& migrations);

} // namespace kavro::db
