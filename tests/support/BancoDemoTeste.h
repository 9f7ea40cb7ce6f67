#pragma once
// The demo database as `--init` leaves it, the demo user signed in behind "Data_Base" on the demo
// company of the test (1 unless it names another).
#include "TestDatabase.h"

#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"

namespace kavro::test {

// Migrates the test's database to the demo as `--init` leaves it and signs the demo user in behind
// "Data_Base" on the company given.
inline void entraNoBancoDemo(const db::Database& banco, int empresa)
{
    db::migrate(banco, db::embeddedMigrations(true));
    db::Database::setAlias(QStringLiteral("Data_Base"), banco);
    banco.session().userName = QStringLiteral("DEMO");
    banco.session().company = empresa;
}

class BancoDemoDb : public DbTest {
protected:
    Contents contents() const override { return Contents::Demo; }
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        entraNoBancoDemo(db(), empresaDemo());
    }
    void TearDown() override
    {
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
    virtual int empresaDemo() const { return 1; }
};

// The demo database of company 1 with the dialog service scripted.
class BancoDemoTeste : public BancoDemoDb {
protected:
    ui::ScopedScriptedDialogs dialogos;
};

} // namespace kavro::test
