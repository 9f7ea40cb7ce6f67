// Windows-1252 both ways and the letters without their accents.
#include "platform/core/Windows1252.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(Windows1252, EncodesReadsBackAndFallsBack)
{
    struct Caso {
        const char* texto;  // UTF-8
        QByteArray bytes;
    };
    const Caso casos[] = {
        {"Ação", QByteArray("A\xE7\xE3o")},
        {"€ “x” ˜ Ÿ", QByteArray("\x80 \x93x\x94 \x98 \x9F")},
        {"Ā ő", QByteArray("A o")},           // outside the code page: the plain letter
        {"→", QByteArray("?")},               // no plain letter either
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(toWindows1252(QString::fromUtf8(c.texto)), c.bytes) << c.texto;
    }
    EXPECT_EQ(fromWindows1252(QByteArray("A\xE7\xE3o \x80\x99")), QStringLiteral("Ação €™"));
    EXPECT_EQ(fromWindows1252(QByteArray("\x81\x8D\x8F\x90\x9D")), QStringLiteral("?????"));
    EXPECT_TRUE(inWindows1252(U'€'));
    EXPECT_TRUE(inWindows1252(U'ÿ'));
    EXPECT_FALSE(inWindows1252(U'\u0081'));
    EXPECT_FALSE(inWindows1252(U'→'));
    EXPECT_EQ(semAcentos(QStringLiteral("Çàü ß ½ →")), QStringLiteral("Cau ? 1 ?"));
}

} // namespace
} // namespace kavro
