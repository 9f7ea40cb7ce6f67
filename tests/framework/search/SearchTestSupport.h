/*
 * Builds a five-row table before each test and gives tests a way to compare query results as plain
 * lists of ids. SetUp registers the connection under the alias, creates the table for the backend
 * given as test parameter and inserts the rows; TearDown drops the alias before the base class
 * finishes.
 */
#pragma once
// A small list for the search and filter tests, behind "Data_Base" as in production.
#include "TestDatabase.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QDate>
#include <QList>
#include <QVariant>

namespace kavro::framework::test {

class SearchDbTest : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so the derived one has to stop
        // by itself.
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        const QString ddl = QStringLiteral(
            "CREATE TABLE KAVRO.TESTE_P (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(60), VALOR NUMBER(15,2), "
            "DATA DATE, ATIVO NUMBER(1));");
        // One parsed statement may need several native ones on a backend, hence the inner loop.
        for (auto& st : db::parseSchemaScript(ddl))
            for (auto& native : db::ddlFor(st, GetParam()))
                db().execNative(native);
        // id, name, value, date, active
        insert(1, QStringLiteral("ALFA LTDA"), 10.5, QDate(2026, 1, 10), 1);
        insert(2, QStringLiteral("Beta d'Água"), 200, QDate(2026, 2, 15), 1);
        // ALFA begins row 1 and ends row 3, so a starts-with and a contains search give different
        // ids.
        insert(3, QStringLiteral("GAMA ALFA"), 3000.75, QDate(2026, 3, 20), 0);
        insert(4, QStringLiteral("delta"), 12, QDate(2025, 12, 31), 1);
        // Row 5 has only nulls besides its id and flag.
        insert(5, QVariant(), QVariant(), QVariant(), 0);
    }

    void TearDown() override
    {
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }

    void insert(int id, const QVariant& nome, const QVariant& valor, const QVariant& data, int ativo)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO.TESTE_P (ID, NOME, VALOR, DATA, ATIVO) VALUES (:ID, :NOME, :VALOR, :DATA, :ATIVO)";
        q.paramByName("ID").setAsInteger(id);
        // The type is set before the value because a null QVariant, as in row 5, carries none.
        q.paramByName("NOME").setDataType(db::FieldType::String);
        q.paramByName("NOME").setValue(nome);
        q.paramByName("VALOR").setDataType(db::FieldType::Float);
        q.paramByName("VALOR").setValue(valor);
        q.paramByName("DATA").setDataType(db::FieldType::Date);
        q.paramByName("DATA").setValue(data);
        q.paramByName("ATIVO").setAsInteger(ativo);
        q.execSql();
    }

public:
    // The ids of the rows of an open query, by its field named like `idField`, in row order.
    static QList<int> ids(db::Query& q, const QString& idField = QStringLiteral("ID"))
    {
        QList<int> out;
        db::Field& f = q.fieldByName(idField);
        // The record number counts from 1 and moveTo from 0. Without a current record this is -1
        // and the cursor is left alone.
        const int keep = q.recNo() - 1;
        for (int row = 0; row < q.recordCount(); ++row)
            out << int(db::convert::toLargeInt(q.valueAt(row, f.index())));
        if (keep >= 0)
            q.moveTo(keep);
        return out;
    }
};

} // namespace kavro::framework::test
