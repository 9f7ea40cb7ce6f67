// The platform's Windows-1252 encoder writes what the printer's code page "CP1252" writes.
#include "platform/core/Windows1252.h"
#include "platform/dotmatrix/EscP.h"

#include <gtest/gtest.h>

namespace kavro::dotmatrix {
namespace {

TEST(CodePage, Windows1252IsThePlatformsEncoder)
{
    QString todos;
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        todos += QChar(char16_t(c));
    CodePage cp(QStringLiteral("CP1252"));
    const QByteArray esperado = cp.encode(todos);
    const QByteArray obtido = toWindows1252(todos);
    ASSERT_EQ(obtido.size(), esperado.size());
    for (qsizetype i = 0; i < esperado.size(); ++i)
        ASSERT_EQ(obtido.at(i), esperado.at(i)) << "U+" << std::hex << i;
}

} // namespace
} // namespace kavro::dotmatrix
