// abreArquivo and imprimeArquivo reach the desktop through its seam: tests record what would open.
#include "core/U_KAVRO_Sistema.h"
#include "platform/ui/Desktop.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::core {
namespace {

TEST(ArquivosDesktop, AnExistingFileOpensAndPrintsThroughTheDesktop)
{
    ui::ScopedRecordingDesktop desktop;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nota.txt"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(abreArquivo(arquivo));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened.front(), QUrl::fromLocalFile(arquivo));
    EXPECT_TRUE(imprimeArquivo(arquivo));
    EXPECT_EQ(desktop.printed, QStringList{arquivo});
    // A file that does not exist reaches nothing.
    EXPECT_FALSE(abreArquivo(pasta.filePath(QStringLiteral("outra.txt"))));
    EXPECT_EQ(desktop.opened.size(), 1u);
}

} // namespace
} // namespace kavro::core
