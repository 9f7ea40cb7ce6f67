/*
 * Creates and fills a small table, supplies the statements that write it back by key, and turns
 * rows and events into short text that one assertion can compare. createTestTable has to run
 * first, since the update statements and tableRows name its table. tableRows asks the database
 * while datasetRows reads what a dataset holds, so comparing them tells a change still in memory
 * from one already written. EventLog takes over a dataset's event handlers and gathers their calls
 * in order until take empties it.
 */
#pragma once
// Small fixtures of the dataset tests: a table of our own, its update object, and a log of the
// dataset's events.
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/UpdateSQL.h"

#include <QStringList>
#include <ostream>

// GoogleTest finds PrintTo by the namespace of the argument's type, so these overloads must sit in
// Qt's own, which the macro opens when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }
QT_END_NAMESPACE

namespace kavro::test {

// Insert reads "N", as "I" stands for Inactive.
inline QString stateLetter(db::DatasetState s)
{
    switch (s) {
    case db::DatasetState::Inactive: return "I";
    case db::DatasetState::Browse: return "B";
    case db::DatasetState::Edit: return "E";
    case db::DatasetState::Insert: return "N";
    case db::DatasetState::CalcFields: return "C";
    case db::DatasetState::Filter: return "F";
    }
    return "?";
}

// Records every event of a dataset as "name(state)".
struct EventLog {
    QStringList events;

    void attach(db::Query& q)
    {
        // Each handler writes through a pointer to this log, so the log must stay in place while
        // events can arrive. The state is read when the event fires, not when the handler is
        // attached. Handlers already set for these events are replaced.
        auto rec = [this](const char* name) {
            return [this, name](db::Query& d) { events << QString("%1(%2)").arg(name, stateLetter(d.state())); };
        };
        q.beforeOpen = rec("beforeOpen");
        q.afterOpen = rec("afterOpen");
        q.beforeClose = rec("beforeClose");
        q.afterClose = rec("afterClose");
        q.beforeInsert = rec("beforeInsert");
        q.afterInsert = rec("afterInsert");
        q.beforeEdit = rec("beforeEdit");
        q.afterEdit = rec("afterEdit");
        q.beforePost = rec("beforePost");
        q.afterPost = rec("afterPost");
        q.beforeCancel = rec("beforeCancel");
        q.afterCancel = rec("afterCancel");
        q.beforeDelete = rec("beforeDelete");
        q.afterDelete = rec("afterDelete");
        q.beforeScroll = rec("beforeScroll");
        q.afterScroll = rec("afterScroll");
        q.onNewRecord = rec("onNewRecord");
    }
    // Leaves the log empty, so the next call returns only what happened since this one.
    QStringList take() { return std::exchange(events, {}); }
};

// KAVRO.TESTE_DATASET (ID key, NOME, VALOR, DATA, FOTO) with rows 1 "Um" 10, 2 "Dois" 20, 3 "Tres" 30.
inline void createTestTable(const db::Database& db, db::Backend backend, bool withRows = true)
{
    // One script serves both backends: ddlFor turns each parsed statement into the DDL of the
    // given one, possibly several statements, run in order.
    for (const auto& st : db::parseSchemaScript("CREATE TABLE KAVRO.TESTE_DATASET (ID NUMBER(10) PRIMARY KEY, "
                                                "NOME VARCHAR2(40), VALOR NUMBER(15,2), DATA DATE, FOTO BLOB);"))
        for (const auto& ddl : db::ddlFor(st, backend))
            db.execNative(ddl);
    if (!withRows)
        return;
    db::Query ins(db);
    ins.sql() << "INSERT INTO KAVRO.TESTE_DATASET (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)";
    const QStringList names{"Um", "Dois", "Tres"};
    // For i = 0 this writes ID 1, "Um", 10 and 1 January 2026. FOTO is left Null.
    for (int i = 0; i < 3; ++i) {
        ins.paramByName("ID").setAsFloat(i + 1);
        ins.paramByName("NOME").setAsString(names[i]);
        ins.paramByName("VALOR").setAsFloat(10.0 * (i + 1));
        ins.paramByName("DATA").setAsDate(QDate(2026, 1, i + 1));
        ins.execSql();
    }
}

// The WHERE clauses use :OLD_ID, the key as it was read, so an edit that changes ID still finds
// its row.
inline void fillUpdateObject(db::UpdateSQL& upd)
{
    upd.insertSQL() << "INSERT INTO KAVRO.TESTE_DATASET (ID, NOME, VALOR, DATA)"
                    << " VALUES (:ID, :NOME, :VALOR, :DATA)";
    upd.modifySQL() << "UPDATE KAVRO.TESTE_DATASET SET ID = :ID, NOME = :NOME, VALOR = :VALOR, DATA = :DATA"
                    << " WHERE ID = :OLD_ID";
    upd.deleteSQL() << "DELETE FROM KAVRO.TESTE_DATASET WHERE ID = :OLD_ID";
}

// "1:Um|2:Dois" for the rows of the table in key order, as the database holds them.
inline QString tableRows(const db::Database& db)
{
    db::Query q(db);
    q.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATASET ORDER BY ID";
    q.open();
    QStringList out;
    for (; !q.eof(); q.next())
        out << QString("%1:%2").arg(q.fieldByName("ID").asInteger()).arg(q.fieldByName("NOME").asString());
    return out.join('|');
}

// The same for the records a dataset shows, in its order.
inline QString datasetRows(db::Query& q)
{
    // Goes by row number through valueAt, so the dataset's current record does not move and no
    // scroll event is added to a log.
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r)
        out << QString("%1:%2")
                   .arg(db::convert::toLargeInt(q.valueAt(r, q.fieldByName("ID").index())))
                   .arg(db::convert::toString(q.valueAt(r, q.fieldByName("NOME").index())));
    return out.join('|');
}

} // namespace kavro::test
