// The real office program, where LibreOffice is installed (skipped elsewhere): a document of another
// format converted to ODT and merged, and the command lines of the hand-overs.
#include "OdtTeste.h"

#include "platform/office/OdtDocument.h"
#include "platform/office/OfficeSuite.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::office {
namespace {

// Checks the command lines for the office program as plain string lists, then runs the real
// program once: a text file is converted to ODT, read back and merged with one value. The first
// test needs no installation; the second skips itself when no program is found.
TEST(LibreOffice, TheHandOversNameThePrinterAndTheFolder)
{
    EXPECT_EQ(LibreOfficeSuite::printArguments("/tmp/a.odt", "EPSON_LX300"),
              (QStringList{"--headless", "--norestore", "--nologo", "--pt", "EPSON_LX300", "/tmp/a.odt"}));
    // With an empty printer name, --pt and its argument give way to a bare -p.
    EXPECT_EQ(LibreOfficeSuite::printArguments("/tmp/a.odt", ""),
              (QStringList{"--headless", "--norestore", "--nologo", "-p", "/tmp/a.odt"}));
    EXPECT_EQ(LibreOfficeSuite::convertArguments("/tmp/a.doc", "/tmp/odt"),
              (QStringList{"--headless", "--norestore", "--nologo", "--convert-to", "odt", "--outdir", "/tmp/odt", "/tmp/a.doc"}));
}

TEST(LibreOffice, ATextDocumentIsConvertedToAnOdtThatMerges)
{
    if (LibreOfficeSuite::program().isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString origem = pasta.filePath("modelo.txt");
    {
        // The inner block destroys the QFile, which closes it and flushes the buffered text to
        // disk before another process reads it.
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Empresa: <<EMPRESA>>\n");
    }
    LibreOfficeSuite libreOffice;
    const QString convertido = libreOffice.convertToOdt(origem, pasta.filePath("odt"));
    QFile f(convertido);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray odt = f.readAll();
    ASSERT_TRUE(isOdt(odt));
    EXPECT_TRUE(test::paragrafosOdt(mergeOdt(odt, {{"EMPRESA", "Frigorífico & Cia"}})).contains("Empresa: Frigorífico & Cia"));
}

} // namespace
} // namespace kavro::office
