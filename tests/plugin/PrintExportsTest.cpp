// The print exports of the built plug-in, called through dlopen on the demo invoices with a
// printer writing text pages, and kavro-host printing them to text pages, ESC/P and PDF.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/ui/DialogService.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>

using namespace kavro;
using kavro::test::DbTest;

namespace {

using PrintExport = void (*)(QObject*, dotmatrix::DotMatrixPrinter*, double);

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString runHost(const QStringList& args, int* exitCode)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(KAVRO_HOST_PATH, args);
    p.waitForFinished(120000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace

class PrintExports : public DbTest {};

TEST_P(PrintExports, EachExportPrintsADemoInvoiceAndMarksIt)
{
    db::migrate(db(), db::embeddedMigrations(true));   // the demo rows on the migrated schema
    void* plugin = dlopen(KAVRO_PLUGIN_PATH, RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(void*, const char*, void*)>(dlsym(plugin, "DBSync"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(plugin, "LibExit"));
    ASSERT_TRUE(dbSync && libExit);
    dbSync(nullptr, database().connectionName().toUtf8().constData(), nullptr);

    struct Case {
        const char* exportName;
        double key;
        QString party;
    };
    QTemporaryDir dir;
    for (const Case& c : {Case{"ex_imprime_nota_entrada_norvesa_famelo", 9401, "00004210 - Pecuária Boa Vista Ltda"},
                          Case{"ex_imprime_nota_entrada_norvesa_calmira", 9402, "00004210 - Pecuária Boa Vista Ltda"},
                          Case{"ex_ImpressaoNotaEntradaCestavio", 9403, "00004211 - José Antônio da Silva"}}) {
        auto print = reinterpret_cast<PrintExport>(dlsym(plugin, c.exportName));
        ASSERT_NE(print, nullptr) << c.exportName;
        const QString file = dir.filePath(QString::fromLatin1(c.exportName) + ".txt");
        QObject owner;
        dotmatrix::DotMatrixPrinter printer(&owner);
        printer.setOutput({dotmatrix::OutputFormat::TextPages, {}, file, {}});
        printer.Tag = 1;
        print(&owner, &printer, c.key);
        EXPECT_TRUE(readText(file).contains(c.party)) << c.exportName;
        db::Query q(db());
        q.sql() << "SELECT USO_INTERNO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :K";
        q.paramByName("K").setAsFloat(c.key);
        q.open();
        EXPECT_EQ(q.fieldByName("USO_INTERNO").asString(), "I") << c.exportName;
    }

    // the layout's silent abort reaches the host as the platform's exception
    ui::ScopedScriptedDialogs dialogs;
    dotmatrix::DotMatrixPrinter printer;
    printer.setHandOver([](const dotmatrix::DotMatrixJob&) {});
    auto famelo = reinterpret_cast<PrintExport>(dlsym(plugin, "ex_imprime_nota_entrada_norvesa_famelo"));
    EXPECT_THROW(famelo(nullptr, &printer, 123456), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{"Nota Fiscal não encontrada para impressão."});
    EXPECT_THROW(famelo(nullptr, nullptr, 9401), Error);
    libExit();
}

KAVRO_DB_TEST_SUITE(PrintExports);

TEST(HostPrinting, PrintsDemoInvoicesToTextPagesEscPAndPdf)
{
    QTemporaryDir dir;
    const QString url = "sqlite:" + dir.filePath("demo.sqlite");
    int rc = 0;
    QString out = runHost({"--init", "--db", url}, &rc);
    ASSERT_EQ(rc, 0) << qPrintable(out);

    const QString text = dir.filePath("notas.txt");
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_famelo", "--key", "9401", "--key", "9404",
                   "--output", "text:" + text},
                  &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    const QString pages = readText(text);
    EXPECT_EQ(pages.count("job 150x96 Oito S20cpp"), 2) << "one printer, one job an invoice";
    EXPECT_TRUE(pages.contains("001201") && pages.contains("000015"));

    const QString escp = dir.filePath("nota.prn");
    out = runHost({"--db", url, "--print", "ex_ImpressaoNotaEntradaCestavio", "--key", "9403", "--output", "escp:" + escp}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    QFile bytes(escp);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    const QByteArray prn = bytes.readAll();
    EXPECT_TRUE(prn.startsWith("\x1b@\x1b" "2\x1b" "C\x42")) << "reset, 6 lpi, 66 lines";
    EXPECT_TRUE(prn.contains("Ra\x87\xc6o de confinamento")) << "PC 850 characters";

    const QString pdf = dir.filePath("nota.pdf");
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_calmira", "--key", "9402", "--output", "pdf:" + pdf}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    EXPECT_TRUE(QFile(pdf).size() > 0);

    // a silent abort ends quietly; an error ends with its message and code 5
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_famelo", "--key", "777", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains("Nota Fiscal não encontrada para impressão.")) << qPrintable(out);
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_famelo", "--key", "9401", "--output",
                   "escp:" + dir.filePath("no/such/dir/x.prn")},
                  &rc);
    EXPECT_EQ(rc, 5) << qPrintable(out);
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_famelo", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 1) << qPrintable(out);
    out = runHost({"--db", url, "--print", "DBSync", "--key", "1", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 1) << qPrintable(out);
}
