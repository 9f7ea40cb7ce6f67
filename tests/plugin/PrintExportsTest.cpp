// The print exports of the built plug-in, called through dlopen on the demo invoices with a
// printer writing text pages, and kavro-host printing them to text pages, ESC/P and PDF.
#include "PasseioReadme.h"
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>

using namespace kavro;
using kavro::test::DbTest;

namespace {

using PrintExport = void (*)(QObject*, dotmatrix::DotMatrixPrinter*, double);

// A file that can't be opened reads as an empty text, so a print that wrote nothing fails the
// `contains` checks that follow. The bytes are taken as UTF-8, which lets the accented names in
// the expectations match.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs kavro-host as a process of its own and returns what it wrote; `exitCode` gets its code, or
// -1 when it crashed, which no expectation here accepts.
QString runHost(const QStringList& args, int* exitCode)
{
    QProcess p;
    // Both channels come back as one text, so a message is found whether the host writes it to the
    // standard output or to the error output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(KAVRO_HOST_PATH, args);
    p.waitForFinished(120000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

} // namespace

// The demo contents are needed because the cases name invoices by their demo keys and expect the
// suppliers and amounts of those rows.
class PrintExports : public DbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
};

// Loads the plug-in, gives it the test's connection, then runs one layout after another: each
// prints to a file of its own, whose text is searched, and the invoice's row is read back for the
// mark. The failing calls come last, with their own dialogs and printer.
TEST_P(PrintExports, EachExportPrintsADemoInvoiceAndMarksIt)
{
    db::migrate(db(), db::embeddedMigrations(true));   // the demo rows on the migrated schema
    // RTLD_NOW makes an unresolved symbol fail here, with its name in dlerror(), and not in the
    // middle of a print. RTLD_NODELETE keeps the library mapped for the rest of the process.
    void* plugin = dlopen(KAVRO_PLUGIN_PATH, RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(plugin, nullptr) << dlerror();
    // dlsym knows names and not types: these casts, and the ones to PrintExport below, have to be
    // kept in step with the exports by hand.
    auto dbSync = reinterpret_cast<void (*)(void*, const char*, void*)>(dlsym(plugin, "DBSync"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(plugin, "LibExit"));
    ASSERT_TRUE(dbSync && libExit);
    // The plug-in is given the connection's name and not the connection. The pointer is into a
    // temporary that ends with this statement, so it holds only during the call.
    dbSync(nullptr, database().connectionName().toUtf8().constData(), nullptr);

    struct Case {
        const char* exportName;
        // A double, as PrintExport takes the key.
        double key;
        // The supplier as this layout writes it: with an eight-digit code, with a short one, or by
        // name alone.
        QString party;
        QString also;   // a text of the target's page
    };
    // the set-up (shown at every print by one layout) keeps the output; the preview prints
    ui::ScopedScriptedDialogs answers;
    answers.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
    answers.onDialog("F_PreviewMatricial", [](QDialog& d) {
        d.findChild<QAbstractButton*>("B_Imprime")->click();
        return int(QDialog::Accepted);
    });
    const QString boaVista = "00004210 - Pecuária Boa Vista Ltda", silva = "00004211 - José Antônio da Silva";
    const QString bomPreco = "SUPERMERCADO BOM PREÇO LTDA";
    QTemporaryDir dir;
    // Some exports run on two invoices to reach different texts: ex_imprime_nota_entrada_norvesa
    // gives the amount in words on 9501 and is checked by its job size on 9401. The texts are
    // matched to the letter, so the blanks after "A TRANSPORTAR...." count too.
    for (const Case& c : {Case{"ex_imprime_nota_entrada_norvesa_famelo", 9401, boaVista, "job 150x96"},
                          Case{"ex_imprime_nota_entrada_norvesa_calmira", 9402, boaVista, "job 150x96"},
                          Case{"ex_ImpressaoNotaEntradaCestavio", 9403, silva, "job 160x66"},
                          Case{"ex_imprime_nota_entrada_norvesa", 9501, boaVista, "CENTO E TRINTA E CINCO MIL E OITENTA REAIS E CINQUENTA CENTAVOS"},
                          Case{"ex_imprime_nota_entrada_norvesa", 9401, boaVista, "job 150x96"},
                          Case{"ex_imprime_nota_entrada_quelvaria", 9502, silva, "job 160x86"},
                          Case{"ex_imprime_nota_entrada_quelvaria", 9403, silva, "NOVE MIL CENTO E VINTE E CINCO REAIS E CINQUENTA CENTAVOS"},
                          Case{"ex_ImprimeNotaEntradaPelvin", 9502, silva, "job 160x100"},
                          Case{"ex_imprime_nota_entrada_danovelt", 9503, silva, "001521"},
                          Case{"ex_imprime_nota_entrada_lumeta", 9505, boaVista, "3301/1 - 03/05/2024 - 58.500,003301/2"},
                          Case{"ex_ImpressaoNotaEntradaZelmoCastrino", 9510, boaVista, "A TRANSPORTAR....           "},
                          Case{"ex_imprime_nota_entrada_norvesa_continuo", 9511, boaVista, "DE TRANSPORTE....           "},
                          Case{"ex_imprime_nota_entrada_norvesa_bortenha", 9511, boaVista, "job 165x88"},
                          Case{"ex_imprime_nota_entrada_norvesa_serrovel", 9511, boaVista, "spooler=no"},
                          Case{"ex_imprime_nota_entrada_pulvenor", 9520, silva, "DE TRANSPORTE ..... "},
                          Case{"ex_imprime_nota_entrada_brinazzo", 9800, bomPreco, "job 83x72"},
                          Case{"ex_imprime_nota_entrada_tarvisco", 9800, bomPreco, "Conferido na balança da planta."},
                          Case{"ex_imprime_nota_entrada_oltrevia", 9801, "940- Pecuária Boa Vista Ltda", "3501"},
                          Case{"ex_ImprimeNotaEntradaOltreviaNovo", 9801, "940- Pecuária Boa Vista Ltda", "3501"},
                          Case{"ex_imprime_nota_entrada_vasquedol", 9802, "Pecuária Boa Vista Ltda", "Conferido no curral 4."}}) {
        auto print = reinterpret_cast<PrintExport>(dlsym(plugin, c.exportName));
        // A missing export ends the test, as the call below would go through a null pointer; the
        // page checks use EXPECT, so one wrong layout doesn't hide the others.
        ASSERT_NE(print, nullptr) << c.exportName;
        // Export and key together name the file, for example
        // ex_imprime_nota_entrada_norvesa-9501.txt, so an export run twice doesn't read its
        // earlier pages.
        const QString file = dir.filePath(QStringLiteral("%1-%2.txt").arg(QString::fromLatin1(c.exportName)).arg(c.key));
        // Declared before the printer, so it is destroyed after it.
        QObject owner;
        dotmatrix::DotMatrixPrinter printer(&owner);
        printer.setOutput({dotmatrix::OutputFormat::TextPages, {}, file, {}});
        printer.Tag = 1;
        print(&owner, &printer, c.key);
        // Read while the printer still exists: the export must have written its pages by the time
        // it returns.
        const QString pages = readText(file);
        EXPECT_TRUE(pages.contains(c.party)) << c.exportName << " " << c.key;
        EXPECT_TRUE(pages.contains(c.also)) << c.exportName << " " << c.key << ": " << qPrintable(c.also);
        // The export returns nothing, so the mark is looked for in the invoice's row, through the
        // test's own connection.
        db::Query q(db());
        q.sql() << "SELECT USO_INTERNO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :K";
        q.paramByName("K").setAsFloat(c.key);
        q.open();
        EXPECT_EQ(q.fieldByName("USO_INTERNO").asString(), "I") << c.exportName;
    }
    EXPECT_TRUE(answers.shown().empty()) << qPrintable(answers.texts().join(" | "));

    // the layout's silent abort reaches the host as the platform's exception
    ui::ScopedScriptedDialogs dialogs;
    dotmatrix::DotMatrixPrinter printer;
    // The job goes to a callback that drops it, so these calls need neither a file nor a real
    // printer.
    printer.setHandOver([](const dotmatrix::DotMatrixJob&) {});
    auto famelo = reinterpret_cast<PrintExport>(dlsym(plugin, "ex_imprime_nota_entrada_norvesa_famelo"));
    EXPECT_THROW(famelo(nullptr, &printer, 123456), Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{"Nota Fiscal não encontrada para impressão."});
    // 9401 is a demo invoice, so here the null printer alone has to raise the error.
    EXPECT_THROW(famelo(nullptr, nullptr, 9401), Error);
    libExit();
}

KAVRO_DB_TEST_SUITE(PrintExports);

// Goes through the host's command line, each run a new process on the same SQLite file.
TEST(HostPrinting, PrintsDemoInvoicesToTextPagesEscPAndPdf)
{
    // the README's print walk names the commands run here
    test::readmeDiz(test::passeioReadme(QStringLiteral("The demo data has an invoice for each plant form")),
                    {"`kavro-host --print ex_imprime_nota_entrada_norvesa_famelo --key 9401 --output text:nota.txt`",
                     "`ex_imprime_nota_entrada_norvesa_calmira --key 9402`", "`ex_ImpressaoNotaEntradaCestavio --key 9403`",
                     "`ex_imprime_nota_entrada_lumeta --key 9505`", "`ex_imprime_nota_entrada_pulvenor --key 9520`"});
    QTemporaryDir dir;
    const QString url = "sqlite:" + dir.filePath("demo.sqlite");
    int rc = 0;
    // `--init` makes the database that the later runs open, hence the ASSERT on its code.
    QString out = runHost({"--init", "--db", url}, &rc);
    ASSERT_EQ(rc, 0) << qPrintable(out);

    const QString text = dir.filePath("notas.txt");
    // Two keys in one command: both invoices must end up in the one file, each as its own job.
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
    // The literal is split because a hex escape takes every hex digit after it: "\x1b2" and
    // "\x1bC" would each be read as one escape. ESC C takes the page length in lines, and 0x42 is
    // 66.
    EXPECT_TRUE(prn.startsWith("\x1b@\x1b" "2\x1b" "C\x42")) << "reset, 6 lpi, 66 lines";
    // In PC 850 the byte 0x87 is "ç" and 0xC6 is "ã", so the text is "Ração de confinamento".
    EXPECT_TRUE(prn.contains("Ra\x87\xc6o de confinamento")) << "PC 850 characters";

    const QString pdf = dir.filePath("nota.pdf");
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_calmira", "--key", "9402", "--output", "pdf:" + pdf}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    // The size is 0 for a missing file as well, so this also checks that the PDF was made.
    EXPECT_TRUE(QFile(pdf).size() > 0);

    // the layout that opens the preview prints to the output given, and so does the one that
    // shows the set-up at every print
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_pulvenor", "--key", "9520", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    // The text file is the one of the first run; the job's size tells them apart, 166x88 here
    // against 150x96 there.
    EXPECT_TRUE(readText(text).contains("job 166x88 Oito S12cpp")) << qPrintable(out);
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_lumeta", "--key", "9505", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    EXPECT_TRUE(readText(text).contains("job 170x72")) << qPrintable(out);

    // a silent abort ends quietly; an error ends with its message and code 5
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_famelo", "--key", "777", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(out);
    EXPECT_TRUE(out.contains("Nota Fiscal não encontrada para impressão.")) << qPrintable(out);
    // The invoice exists and the folder doesn't, so the failure can only come from opening the
    // output.
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_famelo", "--key", "9401", "--output",
                   "escp:" + dir.filePath("no/such/dir/x.prn")},
                  &rc);
    EXPECT_EQ(rc, 5) << qPrintable(out);
    // Without a `--key` there is nothing to print, and the host ends with 1, not with the 5 of a
    // failed print.
    out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_famelo", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 1) << qPrintable(out);
    // DBSync is exported by the plug-in but is no print: its parameters differ from PrintExport's,
    // so the host has to refuse the name.
    out = runHost({"--db", url, "--print", "DBSync", "--key", "1", "--output", "text:" + text}, &rc);
    EXPECT_EQ(rc, 1) << qPrintable(out);
}

// The outputs hold the invoices' data: each file is its owner's alone, a new one and one that was
// open to everyone before.
TEST(HostPrinting, TheOutputFilesAreTheOwnersAlone)
{
    QTemporaryDir dir;
    const QString url = "sqlite:" + dir.filePath("demo.sqlite");
    int rc = 0;
    QString out = runHost({"--init", "--db", url}, &rc);
    ASSERT_EQ(rc, 0) << qPrintable(out);
    constexpr QFile::Permissions kSoDoDono = QFile::ReadOwner | QFile::WriteOwner;
    constexpr QFile::Permissions kDeTodos = kSoDoDono | QFile::ReadGroup | QFile::ReadOther;
    // QFileInfo also reports what the current user may do, in bits of its own; this mask keeps
    // owner, group and others, so the comparison below can be exact.
    const QFile::Permissions kTodas = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const char* tipo : {"text", "pdf", "escp"}) {
        for (const bool existia : {false, true}) {
            SCOPED_TRACE(std::string(tipo) + (existia ? ", a file open to everyone" : ", a new file"));
            // The flag is written as 0 or 1, as in saida-text-0 and saida-text-1, so the "new
            // file" case never meets a file left by the other.
            const QString arquivo = dir.filePath(QStringLiteral("saida-%1-%2").arg(QLatin1String(tipo)).arg(existia));
            if (existia) {
                QFile f(arquivo);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.close();
                // Set explicitly, since the process's umask may have narrowed the permissions when
                // the file was created.
                ASSERT_TRUE(QFile::setPermissions(arquivo, kDeTodos));
            }
            out = runHost({"--db", url, "--print", "ex_imprime_nota_entrada_norvesa_calmira", "--key", "9402", "--output",
                           QLatin1String(tipo) + QLatin1Char(':') + arquivo},
                          &rc);
            EXPECT_EQ(rc, 0) << qPrintable(out);
            // The file prepared above is empty, so a size above 0 shows that the host wrote into
            // it.
            EXPECT_GT(QFileInfo(arquivo).size(), 0);
            EXPECT_EQ(QFileInfo(arquivo).permissions() & kTodas, kSoDoDono);
        }
    }
}
