#pragma once
// Database tests of the global routines: the test database stands behind "Data_Base", as the library's
// data module makes it stand in production.
#include "TestDatabase.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

namespace kavro::test {

class CoreDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        db().session().userName = QStringLiteral("JOAO");
        db().session().company = 1;
    }
    void TearDown() override
    {
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }

    // The first column of the first row of a statement of the system's SQL (Null without row).
    static QVariant valor(const db::Database& d, const QString& sql)
    {
        db::Query q(d);
        q.sql() << sql;
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
    QVariant valor(const QString& sql) const { return valor(db(), sql); }
    static int contagem(const db::Database& d, const QString& sql) { return int(db::convert::toLargeInt(valor(d, sql))); }
    int contagem(const QString& sql) const { return contagem(db(), sql); }
};

} // namespace kavro::test
