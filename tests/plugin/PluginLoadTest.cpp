// The built plug-in, loaded with dlopen and driven through its entry points as the host does;
// and the stand-in host itself.
#include "TestDatabase.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QApplication>
#include <QTableView>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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

QString run(const QString& program, const QStringList& args, int* exitCode,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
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
    // exactly the entry points and the 18 print exports
    QStringList expected = {"DBSync",
                            "Ex_F_Nota_Entrada_Novo",
                            "LibExit",
                            "ex_ImpressaoNotaEntradaCestavio",
                            "ex_ImpressaoNotaEntradaZelmoCastrino",
                            "ex_ImprimeNotaEntradaOltreviaNovo",
                            "ex_ImprimeNotaEntradaPelvin",
                            "ex_imprime_nota_entrada_brinazzo",
                            "ex_imprime_nota_entrada_danovelt",
                            "ex_imprime_nota_entrada_lumeta",
                            "ex_imprime_nota_entrada_norvesa",
                            "ex_imprime_nota_entrada_norvesa_bortenha",
                            "ex_imprime_nota_entrada_norvesa_calmira",
                            "ex_imprime_nota_entrada_norvesa_continuo",
                            "ex_imprime_nota_entrada_norvesa_famelo",
                            "ex_imprime_nota_entrada_norvesa_serrovel",
                            "ex_imprime_nota_entrada_oltrevia",
                            "ex_imprime_nota_entrada_pulvenor",
                            "ex_imprime_nota_entrada_quelvaria",
                            "ex_imprime_nota_entrada_tarvisco",
                            "ex_imprime_nota_entrada_vasquedol"};
    expected.sort();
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

TEST_P(PluginDriven, TheWorkspaceListsTheDemoInvoices)
{
    db::migrate(db(), db::embeddedMigrations(true));
    db().session().userName = "DEMO";
    db().session().company = 1;
    Plugin plugin;
    ASSERT_NE(plugin.handle, nullptr) << dlerror();
    plugin.dbSync(nullptr, database().connectionName().toUtf8().constData(), nullptr);

    ui::ScopedScriptedDialogs dialogs;
    int linhas = -1;
    QString titulo, primeiraColuna;
    dialogs.answerDialog("F_Nota_Entrada_Novo", [&](QDialog& form) {
        titulo = form.windowTitle();
        if (auto* grade = form.findChild<QTableView*>("grd_NotasEntrada")) {
            linhas = grade->model()->rowCount();
            primeiraColuna = grade->model()->headerData(0, Qt::Horizontal).toString();
        }
        return 0;
    });
    plugin.exNota(nullptr, true);
    EXPECT_EQ(titulo, "Notas Entrada");
    EXPECT_EQ(primeiraColuna, "Emp.");
    // company 1's invoices of the last 60 days that are open, with warnings or divergences,
    // awaiting analysis or analysed (the two ready for the NF-e text, 45990 and 45991, among them;
    // the director's purchase 46500, 46520 of another writer and the customer's return 88140 too;
    // 46101, its divergence written off, is closed and not among them)
    EXPECT_EQ(linhas, 17);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join('|'));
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

TEST_P(PluginDriven, ASecondDBSyncTakesTheLibrarysDatasetsToTheSecondDatabase)
{
    Plugin plugin;
    ASSERT_NE(plugin.handle, nullptr) << dlerror();
    test::TestDatabase second(GetParam());
    const db::Database& a = db();
    const db::Database& b = second.db();
    const struct {
        const db::Database& db;
        int company;
        const char* name;
    } plants[] = {{a, 1, "Planta A"}, {b, 2, "Planta B"}};
    for (const auto& p : plants) {
        db::Query ins(p.db);
        ins.sql() << "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:C, :N)";
        ins.paramByName("C").setAsInteger(p.company);
        ins.paramByName("N").setAsString(QString::fromUtf8(p.name));
        ins.execSql();
        p.db.session().company = p.company;
    }
    auto fantasia = [](const db::Database& d) {
        db::Query q(d);
        q.sql() << "SELECT NOME_FANTASIA FROM KAVRO_FIS.EMPRESA";
        q.open();
        return q.fieldByName("NOME_FANTASIA").value();
    };

    plugin.dbSync(nullptr, a.connectionName().toUtf8().constData(), nullptr);
    QWidget* dialog = topLevel("F_PesquisaGlobal");
    ASSERT_NE(dialog, nullptr);
    auto* search = dialog->findChild<db::Query*>("Query");
    ASSERT_NE(search, nullptr);
    search->sql() << "SELECT RAZAO_SOCIAL FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = KAVRO.PKG_KAVRO.GET_EMPRESA";
    search->open();
    ASSERT_EQ(search->recordCount(), 1);
    EXPECT_EQ(search->field(0).asString(), "Planta A");

    // a cached dataset on the library's database name, with a change still in its cache
    db::Query cached("Data_Base");
    db::UpdateSQL upd;
    upd.modifySQL() << "UPDATE KAVRO_FIS.EMPRESA SET NOME_FANTASIA = :NOME_FANTASIA"
                    << " WHERE CODIGO_EMPRESA = :OLD_CODIGO_EMPRESA";
    cached.setCachedUpdates(true);
    cached.setUpdateObject(&upd);
    cached.sql() << "SELECT CODIGO_EMPRESA, NOME_FANTASIA FROM KAVRO_FIS.EMPRESA";
    cached.open();
    cached.edit();
    cached.fieldByName("NOME_FANTASIA").setAsString("pendente em A");
    cached.post();

    plugin.dbSync(nullptr, b.connectionName().toUtf8().constData(), nullptr);
    EXPECT_FALSE(search->active());
    EXPECT_FALSE(cached.active());

    search->open();
    ASSERT_EQ(search->recordCount(), 1);
    EXPECT_EQ(search->field(0).asString(), "Planta B");
    cached.open();
    ASSERT_EQ(cached.recordCount(), 1);
    EXPECT_EQ(cached.fieldByName("CODIGO_EMPRESA").asInteger(), 2);
    cached.edit();
    cached.fieldByName("NOME_FANTASIA").setAsString("nova em B");
    cached.post();
    {
        db::Transaction callers(b);
        cached.applyUpdates();
        EXPECT_EQ(fantasia(b), QVariant("nova em B"));
        EXPECT_EQ(b.transactionDepth(), 1);
        callers.rollback();
    }
    cached.commitUpdates();
    EXPECT_TRUE(fantasia(b).isNull());
    EXPECT_TRUE(fantasia(a).isNull());
    EXPECT_EQ(a.transactionDepth(), 0);

    search->close();
    plugin.libExit();
}

KAVRO_DB_TEST_SUITE(PluginDriven);

// The environment of a machine without a display; the user's folders and settings are the test's.
QProcessEnvironment withoutDisplay(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("KAVRO_SETTINGS", home.filePath("kavro.ini"));
    return env;
}

// The host takes no password in --db: it goes to the environment.
QString withoutPassword(const QString& url, QProcessEnvironment& env)
{
    const db::ConnectionUrl c = db::ConnectionUrl::parse(url);
    if (c.password.isEmpty())
        return url;
    env.insert("KAVRO_DB_PASSWORD", c.password);
    return c.toDisplayString();
}

struct HostCase {
    const char* what;
    QStringList args;
    int exitCode;
    QString says;          // a part of what the host prints
};

void runHostCases(const std::vector<HostCase>& cases, const QProcessEnvironment& env)
{
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.what);
        int rc = 0;
        const QString out = run(KAVRO_HOST_PATH, c.args, &rc, env);
        EXPECT_EQ(rc, c.exitCode) << qPrintable(out);
        EXPECT_TRUE(out.contains(c.says)) << qPrintable(out);
        for (const char* english : {"cannot", "Unable", "Usage", "newer", "up to date", "not initialised"})
            EXPECT_FALSE(out.contains(QString::fromLatin1(english))) << qPrintable(out);
    }
}

TEST(Host, WithoutADisplayEverythingButTheWorkspaceRuns)
{
    QTemporaryDir home;
    const QProcessEnvironment env = withoutDisplay(home);
    const QString made = "sqlite:" + home.filePath("feito.sqlite");
    const QString missing = home.filePath("nao-existe.sqlite");
    const QString empty = home.filePath("vazio.sqlite");
    const QString text = home.filePath("texto.sqlite");
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    runHostCases(
        {
            {"help", {"--help"}, 0, "Uso: kavro-host"},
            {"an unknown option", {"--nada"}, 1, "opção desconhecida"},
            {"init", {"--init", "--db", made}, 0, "esquema e dados de demonstração aplicados"},
            {"init again", {"--init", "--db", made}, 0, "já está atualizado"},
            {"a file that does not exist", {"--db", "sqlite:" + missing}, 2,
             "kavro-host --init --db sqlite:" + missing},
            {"an empty file", {"--db", "sqlite:" + empty}, 2, "kavro-host --init --db sqlite:" + empty},
            {"a file that is no database", {"--db", "sqlite:" + text}, 2,
             "Não foi possível abrir o banco de dados sqlite:" + text + ": "},
            {"a URL of no known kind", {"--db", "mysql://x/y"}, 1, "sqlite:ARQUIVO"},
            {"in memory: made with the demo data, then only the display is missing", {"--db", "sqlite::memory:"},
             6, "não há tela"},
        },
        env);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

class HostArguments : public DbTest {};

TEST_P(HostArguments, RefusedWithAClearMessageWithoutADisplay)
{
    QTemporaryDir home;
    QProcessEnvironment env = withoutDisplay(home);
    const QString url = withoutPassword(database().url(), env);
    runHostCases(
        {
            {"init with the demo data", {"--init", "--db", url}, 0, "esquema e dados de demonstração aplicados"},
            {"a company that does not exist", {"--db", url, "--company", "999"}, 1, "a empresa 999 não existe"},
            {"a company that is no number", {"--db", url, "--company", "x"}, 1, "--company"},
            {"a user that does not exist", {"--db", url, "--user", "nobody"}, 1, "o usuário NOBODY não existe"},
            {"a language out of the list", {"--db", url, "--language", "9"}, 1, "--language"},
            {"a language that is no number", {"--db", url, "--language", "pt"}, 1, "--language"},
            {"all fine: only the display is missing", {"--db", url, "--company", "1", "--language", "3"}, 6,
             "não há tela"},
        },
        env);
}

KAVRO_DB_TEST_SUITE(HostArguments);

TEST(Host, InitCreatesTheDatabaseOnceAndRefusesANewerSchema)
{
    QTemporaryDir dir;
    const QString url = "sqlite:" + dir.filePath("demo.sqlite");
    int rc = 0;
    QString out = run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains("esquema e dados de demonstração aplicados")) << qPrintable(out);
    out = run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains("já está atualizado")) << qPrintable(out);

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
    EXPECT_TRUE(out.contains("mais nova que a deste programa")) << qPrintable(out);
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
    EXPECT_TRUE(out.contains("não foi possível carregar a biblioteca")) << qPrintable(out);
}

TEST(Host, InitOnPostgreSQL)
{
    if (!test::postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set";
    test::TestDatabase fresh(db::Backend::PostgreSQL);  // schema already there: demo rows are added once
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString url = withoutPassword(fresh.url(), env);
    int rc = 0;
    QString out = run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc, env);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    out = run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc, env);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(out.contains("já está atualizado")) << qPrintable(out);
}

namespace {

QFile::Permissions permissionsOf(const QString& path)
{
    return QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

// The database, its journal files, and the folder: the owner's alone.
void expectPrivate(const QString& file)
{
    SCOPED_TRACE(qPrintable(file));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(permissionsOf(QFileInfo(file).absolutePath()), kOwnerFolder);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (QFileInfo::exists(file + suffix)) {
            EXPECT_EQ(permissionsOf(file + suffix), kOwnerFile) << suffix;
        }
}

} // namespace

TEST(Host, APasswordInTheDbUrlIsRefusedSayingWhereItGoes)
{
    QTemporaryDir home;
    const QProcessEnvironment env = withoutDisplay(home);
    const struct {
        QString url;
        const char* says;
    } cases[] = {
        {"postgresql://kavro:S3gr3d0-Linha@127.0.0.1:1/kavro", "a senha não vai em --db"},
        {"postgresql://kavro:S3gr3d0%2DLinha@127.0.0.1:1/kavro", "a senha não vai em --db"},
        // libpq's own parameter is a password all the same, and no other parameter is read
        {"postgresql://kavro@127.0.0.1:1/kavro?password=S3gr3d0-Linha", "a senha não vai em --db"},
        {"postgresql://kavro@127.0.0.1:1/kavro?sslmode=require&password=S3gr3d0%2DLinha", "a senha não vai em --db"},
        {"postgresql://kavro@127.0.0.1:1/kavro?senha=S3gr3d0-Linha", "O parâmetro \"senha\" do endereço do banco de dados não é usado"},
        {"postgresql://kavro@127.0.0.1:1/kavro?sslmode=require", "O parâmetro \"sslmode\" do endereço do banco de dados não é usado"},
        {"postgresql://kavro@127.0.0.1:1/kavro?S3gr3d0-Linha", "Um parâmetro do endereço do banco de dados não é usado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.url));
        for (const QStringList& extra : {QStringList{}, QStringList{"--init"}}) {
            int rc = 0;
            const QString out = run(KAVRO_HOST_PATH, QStringList{"--db", c.url} + extra, &rc, env);
            EXPECT_EQ(rc, 1) << qPrintable(out);
            EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << qPrintable(out);
            EXPECT_TRUE(out.contains("KAVRO_DB_PASSWORD")) << qPrintable(out);
            EXPECT_TRUE(out.contains("database/password")) << qPrintable(out);
            EXPECT_TRUE(out.contains("postgresql://kavro@127.0.0.1:1/kavro")) << qPrintable(out);
            EXPECT_FALSE(out.contains("S3gr3d0")) << qPrintable(out);
        }
    }
}

// On PostgreSQL the password of the settings file serves, whatever its characters.
TEST(Host, ThePasswordOfTheSettingsFileOpensPostgreSQL)
{
    if (!test::postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set";
    test::TestDatabase fresh(db::Backend::PostgreSQL);
    QTemporaryDir home;
    QProcessEnvironment env = withoutDisplay(home);
    const QString url = withoutPassword(fresh.url(), env);
    const QString password = env.value("KAVRO_DB_PASSWORD");
    env.remove("KAVRO_DB_PASSWORD");
    {
        QFile f(env.value("KAVRO_SETTINGS"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; the workstation's database\n[database]\npassword=" + password.toUtf8() + "\n");
    }
    int rc = 0;
    QString out = run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc, env);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    out = run(KAVRO_HOST_PATH, {"--db", url}, &rc, env);
    EXPECT_EQ(rc, 6) << qPrintable(out);
    EXPECT_FALSE(out.contains(password)) << qPrintable(out);
}

TEST(Host, TheDemoDatabaseAndAnInitFileAreTheOwnersAlone)
{
    QTemporaryDir home;
    const QProcessEnvironment env = withoutDisplay(home);
    const QString demo = home.filePath("data/kavro-host/kavro-demo.sqlite");
    int rc = 0;
    QString out = run(KAVRO_HOST_PATH, {}, &rc, env);
    ASSERT_EQ(rc, 6) << qPrintable(out);
    expectPrivate(demo);

    // a demo database an older host left open to everyone
    QFile::setPermissions(QFileInfo(demo).absolutePath(), kOwnerFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(demo, kOwnerFile | QFile::ReadGroup | QFile::ReadOther);
    {
        QFile wal(demo + "-wal");
        if (!wal.exists()) {
            ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
        }
    }
    QFile::setPermissions(demo + "-wal", kOwnerFile | QFile::ReadGroup | QFile::ReadOther);
    out = run(KAVRO_HOST_PATH, {}, &rc, env);
    ASSERT_EQ(rc, 6) << qPrintable(out);
    expectPrivate(demo);

    const QString made = home.filePath("novos/bancos/loja.sqlite");
    out = run(KAVRO_HOST_PATH, {"--init", "--db", "sqlite:" + made}, &rc, env);
    ASSERT_EQ(rc, 0) << qPrintable(out);
    expectPrivate(made);
    out = run(KAVRO_HOST_PATH, {"--db", "sqlite:" + made}, &rc, env);
    ASSERT_EQ(rc, 6) << qPrintable(out);
    expectPrivate(made);
}

// The simulator serves only the host's own demo databases, and only while the installation names no
// fiscal components; a database given with --db gets what the installation names (none: every fiscal
// operation is refused) unless the run names the simulator itself. The host says so whenever it serves.
TEST(Host, TheSimulatorIsChosenOnlyForTheDemoDatabase)
{
    QTemporaryDir home;
    QProcessEnvironment env = withoutDisplay(home);
    const QString file = "sqlite:" + home.filePath("loja.sqlite");
    int rc = 0;
    ASSERT_EQ((run(KAVRO_HOST_PATH, {"--init", "--db", file}, &rc, env), rc), 0);
    const QString simulador = "componentes fiscais: simulador da SEFAZ, sem valor fiscal";
    const struct {
        const char* caso;
        QStringList args;
        QByteArray instalacao;   // the settings file
        bool escolheSimulador;
    } casos[] = {
        {"the demo database", {}, "", true},
        {"the demo database, the installation names its components", {}, "[edoc]\ncomponentes_fiscais=tecnospeed\n", false},
        {"a database of the installation", {"--db", file}, "", false},
        {"a database of the installation, naming the simulator", {"--db", file}, "[edoc]\ncomponentes_fiscais=simulador\n", true},
        {"a database of the installation, the run names the simulator", {"--db", file, "--componentes-fiscais", "simulador"}, "", true},
        {"in memory", {"--db", "sqlite::memory:"}, "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile settings(env.value("KAVRO_SETTINGS"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(c.instalacao);
        settings.close();
        const QString out = run(KAVRO_HOST_PATH, c.args, &rc, env);
        EXPECT_EQ(rc, 6) << qPrintable(out);
        EXPECT_EQ(out.contains(simulador), c.escolheSimulador) << qPrintable(out);
    }
}

// Without the environment's or the settings file's password the host asks for it at the terminal, with
// the echo off: what is typed never shows. The terminal is a pseudo-terminal of script(1).
TEST(Host, WithoutAPasswordTheHostAsksAtTheTerminal)
{
    if (!test::postgresAvailable())
        GTEST_SKIP() << "KAVRO_TEST_DB is not set";
    if (QStandardPaths::findExecutable("script").isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    test::TestDatabase fresh(db::Backend::PostgreSQL);
    QTemporaryDir home;
    QProcessEnvironment env = withoutDisplay(home);
    const QString url = withoutPassword(fresh.url(), env);
    const QString password = env.value("KAVRO_DB_PASSWORD");
    int rc = 0;
    ASSERT_EQ((run(KAVRO_HOST_PATH, {"--init", "--db", url}, &rc, env), rc), 0);
    env.remove("KAVRO_DB_PASSWORD");

    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start("script", {"-qec", QString("%1 --db %2").arg(KAVRO_HOST_PATH, url), "/dev/null"});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray out;
    while (!out.contains("Senha de ") && p.waitForReadyRead(30000))
        out += p.readAll();
    ASSERT_TRUE(out.contains("Senha de " + url.toUtf8() + ": ")) << out.constData();
    p.write(password.toUtf8() + "\n");
    p.waitForFinished(120000);
    out += p.readAll();
    EXPECT_EQ(p.exitCode(), 6) << out.constData();
    EXPECT_TRUE(out.contains("não há tela")) << out.constData();
    EXPECT_FALSE(out.contains(password.toUtf8())) << out.constData();
}
