#pragma once
// The clerk's walks on the demo database as `--init` leaves it: the demo user signed in on the demo
// plant (company 1) and the dialog service scripted; the invoice fixture's own rows are not made.
#include "BancoDemoTeste.h"
#include "NotaEntradaTestSupport.h"

#include <memory>

namespace kavro::test {

class EscriturarioDemoDb : public NotaEntradaDbTest {
protected:
    Contents contents() const override { return Contents::Demo; }
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        entraNoBancoDemo(db(), 1);
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
    }
};

} // namespace kavro::test
