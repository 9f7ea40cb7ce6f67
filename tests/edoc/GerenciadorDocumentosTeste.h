#pragma once
// The fixture of the manager's document tests: the native manager's database start (company 1, the
// user JOAO, the simulator) and a statement runner for texts made in the test.
#include "GerenciadorNativoTeste.h"
#include "core/CoreDbTest.h"

#include <QCoreApplication>
#include <QEvent>

namespace kavro::test {

class GerenciadorDocumentosDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        preparaGerenciadorNativoTeste([this](const char* sql) { exec(sql); });
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoreDbTest::TearDown();
    }
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
};

} // namespace kavro::test
