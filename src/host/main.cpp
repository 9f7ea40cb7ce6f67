// kavro-host: the stand-in for the host application. It opens the database, leaves the session
// rows for the library, loads the plug-in and drives it through its entry points.
//
// What needs no window (the help, --init, the checks of the arguments and of the database) runs
// without a display; only the library (the workspace, the prints) needs one. The host speaks the
// system's language.
#include "host/HostPrinting.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Transaction.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

using DBSyncFn = void (*)(void*, const char*, void*);
using ExNotaEntradaFn = void (*)(void*, bool);
using LibExitFn = void (*)();

// Database::open registers the connection under this name and DBSync is handed the same one, so
// both calls must go on using this constant.
constexpr const char* kConnection = "kavro_host";

// These numbers are listed again at the end of kHelp, and runPrints returns 0, 1 and 5 as plain
// numbers with the same meaning. A change here has to be made in those places too.
enum Exit {
    Ok = 0,
    BadArguments = 1,
    DatabaseFailed = 2,
    PluginFailed = 3,
    SchemaNewer = 4,
    LibraryFailed = 5,
    NoDisplay = 6
};

// Messages go to stderr, which leaves stdout to the help text, the result of --init and the notice
// about the simulator.
void say(const QString& text) { std::fprintf(stderr, "kavro-host: %s\n", qPrintable(text)); }

// Written by hand and printed as it stands, so the option names, the defaults and the exit codes
// here must be kept in step with the parser options in main and with the Exit enum.
const char* const kHelp =
    "Uso: kavro-host [--db URL] [--user NOME] [--company N] [--language N] [--non-modal] [--library ARQUIVO]\n"
    "                [--componentes-fiscais NOME]\n"
    "     kavro-host --print EXPORTACAO --key N [--key N ...] [--output DESTINO] [--db URL] ...\n"
    "     kavro-host --init [--db URL]\n"
    "\n"
    "Abre o espaço de trabalho das notas de entrada da biblioteca Kavro sobre um banco de dados.\n"
    "\n"
    "  --db URL          banco de dados: sqlite:ARQUIVO, sqlite::memory: ou\n"
    "                    postgresql://usuario@servidor[:porta]/banco (a senha do PostgreSQL vem de\n"
    "                    KAVRO_DB_PASSWORD, de database/password do arquivo de configurações ou do\n"
    "                    terminal, nunca da linha de comando)\n"
    "                    (sem --db: o banco de demonstração da pasta de dados do usuário)\n"
    "  --user NOME       usuário da sessão, de KAVRO.USUARIO (padrão DEMO)\n"
    "  --company N       empresa da sessão, de KAVRO_FIS.EMPRESA (padrão 1)\n"
    "  --language N      idioma: 1 português, 2 espanhol, 3 inglês (padrão 1)\n"
    "  --non-modal       abre o espaço de trabalho sem janela modal\n"
    "  --library ARQUIVO a biblioteca (padrão: libkavro_entrada.so ao lado do programa)\n"
    "  --componentes-fiscais NOME\n"
    "                    os componentes fiscais desta execução, em lugar de edoc/componentes_fiscais;\n"
    "                    \"simulador\": o simulador da SEFAZ, sem valor fiscal (padrão só no banco de\n"
    "                    demonstração e no banco em memória)\n"
    "  --print EXPORTACAO imprime notas com esta exportação de impressão (ex_...) em vez de abrir o\n"
    "                    espaço de trabalho\n"
    "  --key N           a chave (SEQUENCIAL_NOTA_ENTRADA) de uma nota a imprimir; pode repetir\n"
    "  --output DESTINO  para onde vão as impressões: text:ARQUIVO, pdf:ARQUIVO, escp:ARQUIVO-OU-DISPOSITIVO\n"
    "                    ou queue:NOME (padrão: o arquivo de configurações, com a configuração da impressora)\n"
    "  --init            cria ou atualiza o banco de dados com os dados de demonstração e sai\n"
    "  -h, --help        mostra esta ajuda\n"
    "\n"
    "Códigos de saída: 1 argumentos inválidos, 2 banco de dados não aberto ou não inicializado,\n"
    "3 biblioteca não carregada, 4 esquema do banco mais novo que o programa, 5 erro da biblioteca,\n"
    "6 sem tela para a biblioteca (o espaço de trabalho e as impressões).\n";

// A display for the workspace: a platform chosen by the caller, or an X or Wayland display.
bool hasDisplay()
{
    // Only the presence of a variable is tested, not whether the display answers.
    // QT_QPA_PLATFORM=offscreen counts as a display, which lets prints run without a screen.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The run will not show the workspace (help, --init): no window system is needed at all.
bool runsWithoutWindow(int argc, char** argv)
{
    // The raw arguments are searched because the kind of application object has to be chosen
    // before QCommandLineParser can run. Only a whole argument matches, and its position does not
    // matter.
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--init", "-init", "--help", "-help", "-h", "-?", "--help-all"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

// The databases hold the login hashes and the services' passwords: their files and the folders the host
// makes for them are the owner's alone.
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

// The mode is set on a folder that already exists as well, so one created earlier with wider
// access is narrowed at the next run.
void makePrivateFolder(const QString& dir)
{
    if (!QFileInfo::exists(dir))
        QDir().mkpath(dir);
    QFile::setPermissions(dir, kOwnerFolder);
}

// A SQLite file and the journal files beside it, as they are.
void makePrivateFiles(const QString& path)
{
    // The journal files can hold the same rows as the database, so they get the same mode: for
    // demo.sqlite that includes demo.sqlite-wal. Files that are not there are skipped, and none is
    // created.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (const QString f = path + QLatin1String(suffix); QFileInfo::exists(f))
            QFile::setPermissions(f, kOwnerFile);
}

// More than a getter: it creates the data folder and narrows the modes. The folder depends on the
// application name, so setApplicationName must have run before the call.
QString defaultDatabaseUrl()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    makePrivateFolder(dir);
    const QString file = dir + "/kavro-demo.sqlite";
    makePrivateFiles(file);   // a demo file made before stays no one else's
    return "sqlite:" + file;
}

// The password of a PostgreSQL login typed at the terminal, not echoed; empty without a terminal.
QString promptPassword(const QString& shown)
{
    // With stdin coming from a pipe or a file nothing is asked and nothing is read from it; the
    // caller then goes on without a typed password.
    if (!isatty(STDIN_FILENO))
        return {};
    // the echo goes off before the question, so nothing typed after it shows
    termios before{};
    // The settings found here are put back after the reading. If they cannot be read, the terminal
    // is left alone in both places.
    const bool terminal = tcgetattr(STDIN_FILENO, &before) == 0;
    if (terminal) {
        termios quiet = before;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards what was typed before the question, so stray keys do not become
        // part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::fprintf(stderr, "Senha de %s: ", qPrintable(shown));
    std::fflush(stderr);
    std::string line;
    // Reading stops at Enter, at the end of the input or at 4096 bytes. Bytes are gathered first
    // and decoded as UTF-8 only at the end, so an accented letter of two bytes is not split.
    for (int c = std::fgetc(stdin); c != EOF && c != '\n' && line.size() < 4096; c = std::fgetc(stdin))
        line += char(c);
    if (terminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // The user's Enter was not echoed, so the line is ended here; otherwise the next message would
    // continue after the question.
    std::fputc('\n', stderr);
    return QString::fromStdString(line);
}

// Inserts one row per pair, tied to the session id of this connection. N_VALUE numbers the rows
// from 1 in list order, and each name gets a prefix: the first row of main's list is stored as
// "*BDE*SERVER NAME" with 1. It opens no transaction itself; the caller must hold one.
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

// Expects a COUNT statement with exactly one parameter. A COUNT gives a row even when nothing
// matches, so field 0 can be read without testing for an empty result.
bool exists(const kavro::db::Database& db, const QString& sql, const QVariant& key)
{
    kavro::db::Query q(db);
    q.sql() << sql;
    q.param(0).setValue(key);
    q.open();
    return q.field(0).asInteger() > 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Creating a QApplication without a display ends the process. With a QCoreApplication the
    // arguments and the database can still be checked, and their own messages and exit codes reach
    // the user.
    const bool withWindow = !runsWithoutWindow(argc, argv) && hasDisplay();
    std::unique_ptr<QCoreApplication> app;
    if (withWindow)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("kavro-host");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (withWindow)
        QGuiApplication::setApplicationDisplayName("Kavro");

    QCommandLineParser cli;
    const QCommandLineOption helpOpt({"h", "help", "?"}, "ajuda");
    const QCommandLineOption dbOpt("db", "banco de dados", "url");
    const QCommandLineOption userOpt("user", "usuário", "nome", "DEMO");
    const QCommandLineOption companyOpt("company", "empresa", "n", "1");
    const QCommandLineOption languageOpt("language", "idioma", "n", "1");
    const QCommandLineOption initOpt("init", "inicializa");
    const QCommandLineOption pluginOpt("library", "biblioteca", "arquivo");
    const QCommandLineOption nonModalOpt("non-modal", "não modal");
    const QCommandLineOption printOpt("print", "impressão", "exportacao");
    const QCommandLineOption keyOpt("key", "chave", "n");
    const QCommandLineOption outputOpt("output", "destino", "destino");
    const QCommandLineOption componentsOpt("componentes-fiscais", "componentes fiscais", "nome");
    cli.addOptions({helpOpt, dbOpt, userOpt, companyOpt, languageOpt, initOpt, pluginOpt, nonModalOpt, printOpt, keyOpt,
                    outputOpt, componentsOpt});
    // parse() only reports a failure, while process() would print its own text and exit. This way
    // the wording and the exit code stay with the host.
    if (!cli.parse(QCoreApplication::arguments())) {
        if (!cli.unknownOptionNames().isEmpty())
            say(QString("opção desconhecida: %1. Veja kavro-host --help.").arg(cli.unknownOptionNames().join(", ")));
        else
            say(QString("argumentos inválidos (%1). Veja kavro-host --help.").arg(cli.errorText()));
        return BadArguments;
    }
    // Help is answered before any value is checked, so "--help --language 9" still shows it, and
    // no database folder is created for it.
    if (cli.isSet(helpOpt)) {
        std::fputs(kHelp, stdout);
        return Ok;
    }
    if (!cli.positionalArguments().isEmpty()) {
        say(QString("argumento inesperado: %1. Veja kavro-host --help.").arg(cli.positionalArguments().join(' ')));
        return BadArguments;
    }

    bool ok = false;
    // An absent option yields its default "1" and passes the same test. A text that is not a
    // number clears ok, and 4 fails the range.
    const int language = cli.value(languageOpt).trimmed().toInt(&ok);
    if (!ok || language < 1 || language > 3) {
        say(QString("--language espera 1 (português), 2 (espanhol) ou 3 (inglês), não \"%1\".").arg(cli.value(languageOpt)));
        return BadArguments;
    }
    if (withWindow)
        kavro::ui::installQtTranslations(kavro::ui::localeOfLanguage(language));
    const double company = cli.value(companyOpt).trimmed().toDouble(&ok);
    // The code is kept as a double but has to be whole: 2.5 rounds to 3, differs from it and is
    // refused, while "3.0" is accepted as 3.
    if (!ok || company != qRound64(company)) {
        say(QString("--company espera o código de uma empresa, não \"%1\".").arg(cli.value(companyOpt)));
        return BadArguments;
    }
    // The name is compared as it stands in the query on KAVRO.USUARIO further down, so "demo" is
    // turned into "DEMO" first.
    const QString user = cli.value(userOpt).trimmed().toUpper();
    if (user.isEmpty()) {
        say("--user espera o nome de um usuário.");
        return BadArguments;
    }

    kavro::host::PrintRequest printRequest;
    // Keys and output are checked now, before any database is opened. The export name can only be
    // looked up once the library is loaded, which runPrints does.
    if (cli.isSet(printOpt)) {
        printRequest.exportName = cli.value(printOpt).trimmed();
        for (const QString& k : cli.values(keyOpt)) {
            const double key = k.toDouble(&ok);
            if (!ok) {
                say(QString("--key espera um número, não \"%1\".").arg(k));
                return BadArguments;
            }
            printRequest.keys << key;
        }
        // Without this test the print loop would have nothing to do and the run would end with 0
        // as if it had printed.
        if (printRequest.keys.isEmpty()) {
            say("--print precisa de ao menos uma --key.");
            return BadArguments;
        }
        if (cli.isSet(outputOpt)) {
            QString error;
            // This only takes the text apart: "pdf:nota.pdf" gives the PDF format and the path
            // nota.pdf. The file itself is not touched until runPrints empties it.
            printRequest.output = kavro::host::parseOutput(cli.value(outputOpt), error);
            if (!printRequest.output) {
                say(error);
                return BadArguments;
            }
        }
    } else if (cli.isSet(keyOpt) || cli.isSet(outputOpt)) {
        say("--key e --output só valem com --print.");
        return BadArguments;
    }

    const bool defaultDb = !cli.isSet(dbOpt);
    // defaultDatabaseUrl is called only when --db is absent, because it creates the demo folder as
    // it goes.
    const QString url = defaultDb ? defaultDatabaseUrl() : cli.value(dbOpt).trimmed();
    kavro::db::ConnectionUrl parsed;
    try {
        parsed = kavro::db::ConnectionUrl::parse(url);
    } catch (const kavro::Error& e) {
        say(e.message());
        return BadArguments;
    }
    const QString shown = parsed.toDisplayString();   // never the password
    // Every local user reads a process's arguments (/proc/PID/cmdline): the password never goes there,
    // as the user information or as a parameter; and no other parameter is read.
    if (!parsed.password.isEmpty()) {
        say(QString("a senha não vai em --db, onde todo usuário deste computador a lê. Use %1 sem a senha e informe-a "
                    "na variável de ambiente KAVRO_DB_PASSWORD ou em database/password no arquivo de configurações "
                    "(%2); sem nenhuma das duas, ela é pedida no terminal.")
                .arg(shown, kavro::settingsFilePath()));
        return BadArguments;
    }
    if (!parsed.unusedParameters.isEmpty()) {
        say(kavro::db::unusedParameterMessage(parsed));
        return BadArguments;
    }
    // The password is asked for only when both the environment variable and the setting are empty.
    // An empty answer is not stored, and the connection is then tried without one, which suits a
    // server that asks for none.
    if (parsed.backend == kavro::db::Backend::PostgreSQL && qEnvironmentVariableIsEmpty("KAVRO_DB_PASSWORD")
        && kavro::setting("database/password").toString().isEmpty()) {
        if (const QString typed = promptPassword(shown); !typed.isEmpty())
            kavro::setProcessSetting("database/password", typed);
    }
    // An in-memory database starts empty on every run, so it takes the path that builds the schema
    // at opening and skips the checks for a file and its folder.
    const bool memory = parsed.backend == kavro::db::Backend::SQLite && parsed.path == ":memory:";
    // The demo database and an in-memory one are made on the spot; any other only by --init.
    const bool makeOnOpen = defaultDb || memory;
    // The fiscal components: the option, else the installation's setting; the demonstration databases
    // (the user's demo file, one in memory) use the tax-authority simulator, and say so.
    QString components = cli.value(componentsOpt).trimmed();
    // The simulator is a last resort: it is picked only if the option is absent, the database is
    // one of the demonstration ones and the installation names no components. An ordinary database
    // never gets it by default.
    if (components.isEmpty() && makeOnOpen && kavro::setting("edoc/componentes_fiscais").toString().trimmed().isEmpty())
        components = "simulador";
    // An empty value is not stored, since that would hide the installation's own setting.
    if (!components.isEmpty())
        kavro::setProcessSetting("edoc/componentes_fiscais", components);
    // said whoever chose it: the run, the demo database or the installation
    if (kavro::setting("edoc/componentes_fiscais").toString().trimmed() == "simulador") {
        std::printf("kavro-host: componentes fiscais: simulador da SEFAZ, sem valor fiscal\n");
        std::fflush(stdout);
    }
    // SQLite by default creates a missing file when it is opened. Testing first keeps a mistyped
    // path from leaving an empty database behind and lets the message name the command that
    // creates one.
    if (parsed.backend == kavro::db::Backend::SQLite && !makeOnOpen && !cli.isSet(initOpt)
        && !QFileInfo::exists(parsed.path)) {
        say(QString("o banco de dados %1 não existe. Crie-o com: kavro-host --init --db %1").arg(shown));
        return DatabaseFailed;
    }

    // Only a folder made here becomes private. One that already exists was chosen by the user and
    // may serve other purposes, so its mode is left as it is.
    if (parsed.backend == kavro::db::Backend::SQLite && !memory && cli.isSet(initOpt)) {
        const QString folder = QFileInfo(parsed.path).absolutePath();
        if (!QFileInfo::exists(folder))
            makePrivateFolder(folder);
    }

    // Declared outside the try block because the session, the transaction and the library calls
    // below all need the connection to stay open until main returns.
    kavro::db::Database db;
    try {
        db = kavro::db::Database::open(url, kConnection);
    } catch (const kavro::Error& e) {
        say(e.message());
        return DatabaseFailed;
    }

    const auto migrations = kavro::db::embeddedMigrations(true);
    try {
        // Three outcomes: if this program knows version 7, a database at 8 is refused with exit
        // code 4, one at 7 goes on, and one at 5 is upgraded on the spot if it is a demonstration
        // database or sent to --init otherwise.
        const int applied = kavro::db::appliedSchemaVersion(db);
        const int known = kavro::db::knownSchemaVersion(migrations);
        if (applied > known) {
            say(QString("o banco de dados está na versão %1 do esquema, mais nova que a deste programa (%2). "
                        "Atualize o programa.")
                    .arg(applied)
                    .arg(known));
            return SchemaNewer;
        }
        // Placed after the refusal of a newer schema, so --init does not run migrations on it, and
        // before the checks of company, user and display, which it does not need.
        if (cli.isSet(initOpt)) {
            const auto r = kavro::db::migrate(db, migrations);
            std::printf("%s: %s\n", qPrintable(shown),
                        r == kavro::db::MigrationResult::Applied ? "esquema e dados de demonstração aplicados"
                                                                 : "já está atualizado");
            return Ok;
        }
        if (applied < known) {
            if (!makeOnOpen) {
                say(QString("o banco de dados %1 não foi inicializado ou é mais antigo que este programa. "
                            "Atualize-o com: kavro-host --init --db %1")
                        .arg(shown));
                return DatabaseFailed;
            }
            kavro::db::migrate(db, migrations);
        }
        // Company and user are looked up only once the schema is current, since the queries need
        // its tables. A missing one counts as a wrong argument, not as a database failure.
        if (!exists(db, "SELECT COUNT(*) N FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E", company)) {
            say(QString("a empresa %1 não existe no banco de dados %2.").arg(qint64(company)).arg(shown));
            return BadArguments;
        }
        if (!exists(db, "SELECT COUNT(*) N FROM KAVRO.USUARIO WHERE USERNAME = :U", user)) {
            say(QString("o usuário %1 não existe no banco de dados %2.").arg(user, shown));
            return BadArguments;
        }
    } catch (const kavro::Error& e) {
        say(QString("o banco de dados %1 não pôde ser preparado: %2").arg(shown, e.message()));
        return DatabaseFailed;
    }

    // The display is required only from here on, so a wrong argument or an unusable database is
    // reported first, even on a machine without a screen.
    if (!withWindow) {
        say("não há tela para a biblioteca (DISPLAY não definido). Use xvfb-run -a kavro-host ... (para imprimir, "
            "também QT_QPA_PLATFORM=offscreen), ou kavro-host --init para só preparar o banco de dados.");
        return NoDisplay;
    }

    const QString pluginPath = cli.isSet(pluginOpt) ? cli.value(pluginOpt)
                                                    : QCoreApplication::applicationDirPath() + "/libkavro_entrada.so";
    // RTLD_NOW resolves the library's functions at loading, so a missing one fails here with a
    // message and not in the middle of a call. RTLD_NODELETE keeps its code mapped until the
    // process ends.
    void* plugin = dlopen(QFile::encodeName(pluginPath).constData(), RTLD_NOW | RTLD_NODELETE);
    if (!plugin) {
        say(QString("não foi possível carregar a biblioteca %1: %2").arg(pluginPath, QString::fromLocal8Bit(dlerror())));
        return PluginFailed;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(plugin, "DBSync"));
    auto exNota = reinterpret_cast<ExNotaEntradaFn>(dlsym(plugin, "Ex_F_Nota_Entrada_Novo"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(plugin, "LibExit"));
    // All three entry points are required even for a print, which uses DBSync before it and
    // LibExit after it but not the workspace.
    if (!dbSync || !exNota || !libExit) {
        say(QString("a biblioteca %1 não tem os pontos de entrada esperados.").arg(pluginPath));
        return PluginFailed;
    }

    // Set before the rows are written: writeSessionRows is given the user name from this session
    // object.
    db.session().userName = user;
    db.session().company = company;

    try {
        {
            // The session rows carry the password: written and consumed inside one transaction,
            // so they are never committed to the table.
            kavro::db::Transaction t(db);
            // For SQLite the server name is the path of the file, for PostgreSQL the host. The
            // order of the pairs matters, as it becomes N_VALUE.
            writeSessionRows(db, {{"SERVER NAME", parsed.backend == kavro::db::Backend::SQLite ? parsed.path : parsed.host},
                                  {"USER NAME", db.session().userName},
                                  {"PASSWORD", db.qt().password()},
                                  {"DEFAULT COMPANY", QString::number(company)},
                                  {"LANGUAGE", QString::number(language)}});
            // Must stay between the insert and the commit: rows not yet committed can be seen only
            // through this same connection, which the library is given by name.
            dbSync(nullptr, kConnection, nullptr);
            t.commit();
        }
        if (cli.isSet(printOpt)) {
            // runPrints turns the library's errors into an exit code, so LibExit also runs after a
            // print that failed, and the code is passed on unchanged.
            const int code = kavro::host::runPrints(plugin, printRequest);
            libExit();
            return code;
        }
        // The second argument is true unless --non-modal was given. In the non-modal case the host
        // has to run the event loop itself, or it would reach LibExit with the workspace still
        // open.
        exNota(nullptr, !cli.isSet(nonModalOpt));
        if (cli.isSet(nonModalOpt))
            app->exec();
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
