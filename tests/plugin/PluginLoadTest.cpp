// The built plug-in, loaded with dlopen and driven through its entry points as the host does;
// and the stand-in host itself.
#include "TestDatabase.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <dlfcn.h>

using namespace kavro;
using kavro::test::DbTest;

namespace {

struct Plugin {
    void* handle = nullptr;
    void (*dbSync)(void*, const char*, void*) = nullptr;
    void (*exNota)(void*, bool) = nullptr;
    void (*libExit)() = nullptr;

    Plugin()
    {
        handle = dlopen(KAVRO_PLUGIN_PATH, RTLD_NOW | RTLD_NODELETE);
        if (!handle)
            return;
        dbSync = reinterpret_cast<decltype(dbSync)>(dlsym(handle, "DBSync"));
        exNota = reinterpret_cast<decltype(exNota)>(dlsym(handle, "Ex_F_Nota_Entrada_Novo"));
        libExit = reinterpret_cast<decltype(libExit)>(dlsym(handle, "LibExit"));
    }
};

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QString run(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace

TEST(Plugin, ExportsOnlyTheEntryPoints)
{
    int rc = 0;
    const QString out = run("nm", {"-D", "--defined-only", KAVRO_PLUGIN_PATH}, &rc);
    ASSERT_EQ(rc, 0) << qPrintable(out);
    QStringList symbols;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        symbols << line.section(' ', -1);
    symbols.sort();
    // exactly the entry points and the print exports built so far
    const QStringList expected = {"DBSync", "Ex_F_Nota_Entrada_Novo", "LibExit", "ex_ImpressaoNotaEntradaCestavio",
                                  "ex_imprime_nota_entrada_norvesa_calmira", "ex_imprime_nota_entrada_norvesa_famelo"};
    EXPECT_EQ(symbols, expected) << qPrintable(out);
}

class PluginDriven : public DbTest {};

TEST_P(PluginDriven, HostDrivesTheLibraryThroughItsExports)
{
    Plugin plugin;
    ASSERT_NE(plugin.handle, nullptr) << dlerror();
    ASSERT_TRUE(plugin.dbSync && plugin.exNota && plugin.libExit);

    db::Query q(db());
    q.sql() << "INSERT INTO KAVRO.KAVRO_SESSION (SESSION_ID, NAME, N_VALUE, C_VALUE) VALUES (:S, '*BDE*LANGUAGE', 1, '2')";
    q.paramByName("S").setAsString(db().session().sessionId);
    q.execSql();

    plugin.dbSync(nullptr, database().connectionName().toUtf8().constData(), nullptr);
    db::Query left(db());
    left.sql() << "SELECT COUNT(*) N FROM KAVRO.KAVRO_SESSION";
    left.open();
    EXPECT_EQ(left.fieldByName("N").asInteger(), 0);

    {
        // A clock far from the server's: the warning, no workspace.
        ui::ScopedScriptedDialogs dialogs;
        ScopedWorkstationClock clock(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
        plugin.exNota(nullptr, true);
        EXPECT_EQ(dialogs.texts(), QStringList{"Data/hora do servidor é muito diferente do computador local."});
        EXPECT_EQ(topLevel("F_Nota_Entrada_Novo"), nullptr);
    }
    plugin.exNota(nullptr, false);
    QWidget* form = topLevel("F_Nota_Entrada_Novo");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    form->close();  // deletes itself
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(topLevel("F_Nota_Entrada_Novo"), nullptr);

    plugin.libExit();
}

TEST_P(PluginDriven, AnErrorOfTheLibraryReachesTheHostAsAPlatformException)
{
    Plugin plugin;
    ASSERT_NE(plugin.handle, nullptr);
    EXPECT_THROW(plugin.dbSync(nullptr, "no_such_connection", nullptr), kavro::Error);
    plugin.libExit();
}

KAVRO_DB_TEST_SUITE(PluginDriven);

TEST(Host, InitCreatesTheDatabaseOnceAndRefusesANewerSchema)
{
    QTemporaryDir dir;
    const QString url = "sqlite:" + dir.filePath("demo.sqlite");
    int rc = 0;
    QString out = run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains("schema and demo data applied")) << qPrintable(out);
    out = run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains("up to date")) << qPrintable(out);

    {
        db::Database d = db::Database::open(url, "host_test_check");
        db::Query q(d);
        q.sql() << "SELECT RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1";
        q.open();
        EXPECT_FALSE(q.isEmpty());
        q.close();
        q.sql().clear();
        q.sql() << "INSERT INTO KAVRO.SCHEMA_MIGRATIONS (KIND, VERSION, NAME) VALUES ('schema', 99999, 'future')";
        q.execSql();
    }
    db::Database::close("host_test_check");
    out = run(KAVRO_HOST_PATH, {"--db", url}, &rc);
    EXPECT_EQ(rc, 4) << qPrintable(out);
    EXPECT_TRUE(out.contains("newer")) << qPrintable(out);
}

TEST(Host, ClearMessagesForWhatCannotBeOpened)
{
    int rc = 0;
    QString out = run(KAVRO_HOST_PATH, {"--db", "sqlite:/nonexistent-folder/x/y.sqlite"}, &rc);
    EXPECT_EQ(rc, 2) << qPrintable(out);
    QTemporaryDir dir;
    out = run(KAVRO_HOST_PATH, {"--db", "sqlite:" + dir.filePath("a.sqlite"), "--init"}, &rc);
    ASSERT_EQ(rc, 0);
    out = run(KAVRO_HOST_PATH, {"--db", "sqlite:" + dir.filePath("a.sqlite"), "--library", "/nonexistent/lib.so"}, &rc);
    EXPECT_EQ(rc, 3) << qPrintable(out);
    EXPECT_TRUE(out.contains("cannot load the plug-in")) << qPrintable(out);
}

TEST(Host, InitOnPostgreSQL)
{
    if (!test::postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set";
    test::TestDatabase fresh(db::Backend::PostgreSQL);  // schema already there: demo rows are added once
    int rc = 0;
    QString out = run(KAVRO_HOST_PATH, {"--init", "--db", fresh.url()}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    out = run(KAVRO_HOST_PATH, {"--init", "--db", fresh.url()}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains("up to date")) << qPrintable(out);
}
