#pragma once
// The demo database as `--init` leaves it, the demo user signed in on company 1 behind "Data_Base".
#include "TestDatabase.h"

#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"

namespace kavro::test {

class BancoDemoTeste : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        db().session().userName = QStringLiteral("DEMO");
        db().session().company = 1;
    }
    void TearDown() override
    {
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
    ui::ScopedScriptedDialogs dialogos;
};

} // namespace kavro::test
