// The data module's translation file of the grid pack.
#include "core/U_DataModule_Library.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavro;

// A module reads the file when it is constructed, so each step writes first and then builds a new
// module in its own scope.
TEST(TranslationFile, LanguageAtIndexOneOrTheLast)
{
    QTemporaryDir dir;
    core::TDataModule_Library::setTranslationFolder(dir.path());
    {
        core::TDataModule_Library none;
        EXPECT_FALSE(none.localizerActive());
    }
    // The file is closed when the lambda ends, so its text is on disk before a module looks for
    // it. A failed ASSERT leaves the lambda, not the test.
    auto write = [&](const QByteArray& text) {
        QFile f(dir.filePath("traducaodevexpress.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("[Portugues]\nsdxSearch=Procurar\n");
    {
        core::TDataModule_Library one;
        EXPECT_TRUE(one.localizerActive());
        EXPECT_EQ(one.localizerLanguage(), "Portugues");
    }
    // Index one is counted in file order: sorted by name, it would be Espanol.
    write("[English]\nsdxSearch=Search\n[Portugues]\nsdxSearch=Procurar\n[Espanol]\nsdxSearch=Buscar\n");
    {
        core::TDataModule_Library three;
        EXPECT_EQ(three.localizerLanguage(), "Portugues");
        EXPECT_EQ(three.localizedText("sdxSearch", "?"), "Procurar");
    }
    // The folder is static and outlives this test, while the directory is deleted with dir.
    core::TDataModule_Library::setTranslationFolder({});
}
