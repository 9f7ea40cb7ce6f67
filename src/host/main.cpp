// kavro-host: the stand-in for the host application. It opens the database, leaves the session
// rows for the library, loads the plug-in and drives it through its entry points.
#include "host/HostPrinting.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <cstdio>
#include <dlfcn.h>

namespace {

using DBSyncFn = void (*)(void*, const char*, void*);
using ExNotaEntradaFn = void (*)(void*, bool);
using LibExitFn = void (*)();

constexpr const char* kConnection = "kavro_host";

enum Exit { Ok = 0, BadArguments = 1, DatabaseFailed = 2, PluginFailed = 3, SchemaNewer = 4, LibraryFailed = 5 };

void say(const QString& text) { std::fprintf(stderr, "kavro-host: %s\n", qPrintable(text)); }

QString defaultDatabaseUrl()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return "sqlite:" + dir + "/kavro-demo.sqlite";
}

void writeSessionRows(const kavro::db::Database& db, const QList<QPair<QString, QString>>& rows)
{
    int order = 1;
    for (const auto& [name, value] : rows) {
        kavro::db::Query q(db);
        q.sql() << "INSERT INTO KAVRO.KAVRO_SESSION (SESSION_ID, NAME, N_VALUE, C_VALUE)"
                << " VALUES (:SESSION_ID, :NAME, :N_VALUE, :C_VALUE)";
        q.paramByName("SESSION_ID").setAsString(db.session().sessionId);
        q.paramByName("NAME").setAsString("*BDE*" + name);
        q.paramByName("N_VALUE").setAsFloat(order++);
        q.paramByName("C_VALUE").setAsString(value);
        q.execSql();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("kavro-host");
    QApplication::setApplicationDisplayName("Kavro");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QCommandLineParser cli;
    cli.setApplicationDescription("Stand-in host of the Kavro inbound-invoice library.");
    cli.addHelpOption();
    const QCommandLineOption dbOpt("db", "Database URL (sqlite:FILE or postgresql://user@host:port/db).", "url");
    const QCommandLineOption userOpt("user", "Session user.", "name", "DEMO");
    const QCommandLineOption companyOpt("company", "Session company.", "n", "1");
    const QCommandLineOption languageOpt("language", "Language: 1 Portuguese, 2 Spanish, 3 English.", "n", "1");
    const QCommandLineOption initOpt("init", "Create or migrate the database with the demo data and exit.");
    const QCommandLineOption pluginOpt("library", "Path of the plug-in library (libkavro_entrada.so).", "path");
    const QCommandLineOption nonModalOpt("non-modal", "Open the workspace without a modal loop.");
    const QCommandLineOption printOpt("print", "Print invoices with this print export (ex_...) instead of opening the workspace.", "export");
    const QCommandLineOption keyOpt("key", "Key (SEQUENCIAL_NOTA_ENTRADA) of an invoice to print; may be repeated.", "n");
    const QCommandLineOption outputOpt("output", "Where the prints go: text:FILE, pdf:FILE, escp:FILE-OR-DEVICE or queue:NAME "
                                                 "(default: the settings file, with the printer set-up).", "target");
    cli.addOptions({dbOpt, userOpt, companyOpt, languageOpt, initOpt, pluginOpt, nonModalOpt, printOpt, keyOpt, outputOpt});
    cli.process(app);

    kavro::host::PrintRequest printRequest;
    if (cli.isSet(printOpt)) {
        printRequest.exportName = cli.value(printOpt).trimmed();
        for (const QString& k : cli.values(keyOpt)) {
            bool ok = false;
            const double key = k.toDouble(&ok);
            if (!ok) {
                say("--key takes a number.");
                return BadArguments;
            }
            printRequest.keys << key;
        }
        if (printRequest.keys.isEmpty()) {
            say("--print needs at least one --key.");
            return BadArguments;
        }
        if (cli.isSet(outputOpt)) {
            QString error;
            printRequest.output = kavro::host::parseOutput(cli.value(outputOpt), error);
            if (!printRequest.output) {
                say(error);
                return BadArguments;
            }
        }
    } else if (cli.isSet(keyOpt) || cli.isSet(outputOpt)) {
        say("--key and --output go with --print.");
        return BadArguments;
    }

    const bool defaultDb = !cli.isSet(dbOpt);
    const QString url = defaultDb ? defaultDatabaseUrl() : cli.value(dbOpt);
    bool companyOk = false;
    const double company = cli.value(companyOpt).toDouble(&companyOk);
    if (!companyOk) {
        say("--company takes a number.");
        return BadArguments;
    }

    kavro::db::Database db;
    try {
        db = kavro::db::Database::open(url, kConnection);
    } catch (const kavro::Error& e) {
        say(e.message());
        return DatabaseFailed;
    }

    const auto migrations = kavro::db::embeddedMigrations(true);
    try {
        const int applied = kavro::db::appliedSchemaVersion(db);
        const int known = kavro::db::knownSchemaVersion(migrations);
        if (applied > known) {
            say(QString("the database has schema version %1, newer than this program's %2.").arg(applied).arg(known));
            return SchemaNewer;
        }
        if (cli.isSet(initOpt)) {
            const auto r = kavro::db::migrate(db, migrations);
            std::printf("%s: %s\n", qPrintable(kavro::db::ConnectionUrl::parse(url).toDisplayString()),
                        r == kavro::db::MigrationResult::Applied ? "schema and demo data applied" : "up to date");
            return Ok;
        }
        if (applied < known) {
            if (!defaultDb) {
                say("the database is not initialised or is older than this program: run kavro-host --init --db URL");
                return DatabaseFailed;
            }
            kavro::db::migrate(db, migrations);
        }
    } catch (const kavro::Error& e) {
        say(e.message());
        return DatabaseFailed;
    }

    const QString pluginPath = cli.isSet(pluginOpt) ? cli.value(pluginOpt)
                                                    : QCoreApplication::applicationDirPath() + "/libkavro_entrada.so";
    void* plugin = dlopen(QFile::encodeName(pluginPath).constData(), RTLD_NOW | RTLD_NODELETE);
    if (!plugin) {
        say(QString("cannot load the plug-in %1: %2").arg(pluginPath, QString::fromLocal8Bit(dlerror())));
        return PluginFailed;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(plugin, "DBSync"));
    auto exNota = reinterpret_cast<ExNotaEntradaFn>(dlsym(plugin, "Ex_F_Nota_Entrada_Novo"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(plugin, "LibExit"));
    if (!dbSync || !exNota || !libExit) {
        say(QString("the plug-in %1 lacks the library entry points.").arg(pluginPath));
        return PluginFailed;
    }

    const kavro::db::ConnectionUrl parsed = kavro::db::ConnectionUrl::parse(url);
    db.session().userName = cli.value(userOpt).trimmed().toUpper();
    db.session().company = company;

    try {
        {
            // The session rows carry the password: written and consumed inside one transaction,
            // so they are never committed to the table.
            kavro::db::Transaction t(db);
            writeSessionRows(db, {{"SERVER NAME", parsed.backend == kavro::db::Backend::SQLite ? parsed.path : parsed.host},
                                  {"USER NAME", db.session().userName},
                                  {"PASSWORD", db.qt().password()},
                                  {"DEFAULT COMPANY", QString::number(company)},
                                  {"LANGUAGE", cli.value(languageOpt)}});
            dbSync(nullptr, kConnection, nullptr);
            t.commit();
        }
        if (cli.isSet(printOpt)) {
            const int code = kavro::host::runPrints(plugin, printRequest);
            libExit();
            return code;
        }
        exNota(nullptr, !cli.isSet(nonModalOpt));
        if (cli.isSet(nonModalOpt))
            app.exec();
        libExit();
    } catch (const kavro::Error& e) {
        say(e.message());
        return LibraryFailed;
    } catch (const std::exception& e) {
        say(QString::fromLocal8Bit(e.what()));
        return LibraryFailed;
    }
    return Ok;
}
