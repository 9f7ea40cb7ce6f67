#pragma once
// A database test whose connection is the shared "Data_Base" while it runs.
#include "TestDatabase.h"

namespace kavro::test {

class DataBaseDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (!IsSkipped())
            db::Database::setAlias(QStringLiteral("Data_Base"), db());
    }
    void TearDown() override
    {
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
};

} // namespace kavro::test
