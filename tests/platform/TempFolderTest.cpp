// The library's private temporary folder: made once, for its user only, removed at exit.
#include "platform/core/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Follows one folder through its life, in order: the first call makes it, a second returns the
// same path, freeing deletes it, and the next call makes another.
TEST(TempFolder, PrivateFolderWithTrailingSeparatorRemovedWhenFreed)
{
    const QString pasta = kavro::buscarPastaTemporaria();
    ASSERT_FALSE(pasta.isEmpty());
    EXPECT_TRUE(pasta.endsWith(QDir::separator()));
    EXPECT_NE(QDir(pasta).canonicalPath(), QDir(QDir::tempPath()).canonicalPath()) << "not the shared folder itself";
    // Masks out the owner's bits; nothing may remain for group or others.
    EXPECT_EQ(QFileInfo(pasta).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(kavro::buscarPastaTemporaria(), pasta) << "one folder for the whole run";

    // Left inside so that the removal has to cope with a folder that is not empty.
    QFile arquivo(pasta + QStringLiteral("Danfe01012024.pdf"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("x");
    arquivo.close();

    kavro::liberaPastaTemporaria();
    EXPECT_FALSE(QDir(pasta).exists());
    const QString nova = kavro::buscarPastaTemporaria();
    // Freeing must also forget the old path, not only delete the folder.
    EXPECT_NE(nova, pasta);
    EXPECT_TRUE(QDir(nova).exists());
    kavro::liberaPastaTemporaria();
}

} // namespace
