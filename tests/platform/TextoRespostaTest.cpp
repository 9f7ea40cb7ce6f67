// A reply's body read as text in the encoding it gives, and a body that is no text refused.
#include "platform/http/TextoResposta.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

// Each row gives a body and an optional Content-Type, and states whether textoDoCorpo finds text
// and which. The encoding comes from a byte order mark, the charset or the position of the zero
// bytes. Bodies with a NUL character or a truncated one must give no value.
TEST(TextoResposta, TheBodyIsReadInTheEncodingItGivesAndABodyWithNulsIsNoText)
{
    const struct {
        const char* caso;
        // Bodies holding zero bytes are built with an explicit length, since a QByteArray made
        // from a bare literal stops at the first zero.
        QByteArray corpo;
        QByteArray tipo;     // Content-Type
        bool texto;
        QString lido;
    } casos[] = {
        {"UTF-8 as the replies always were", "a\xC3\xA7\xC3\xA3o", "text/plain", true, QStringLiteral("ação")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "EXCEPTION", "", true, QStringLiteral("EXCEPTION")},
        {"UTF-16LE with its mark", QByteArray("\xFF\xFE" "E\0X\0", 6), "", true, QStringLiteral("EX")},
        {"UTF-16BE with its mark", QByteArray("\xFE\xFF\0E\0X", 6), "text/plain", true, QStringLiteral("EX")},
        {"UTF-16LE without a mark, told by its zeros", QByteArray("E\0X\0C\0", 6), "", true, QStringLiteral("EXC")},
        {"UTF-16BE without a mark", QByteArray("\0E\0X\0C", 6), "", true, QStringLiteral("EXC")},
        {"UTF-16LE by its charset", QByteArray("\xE7\0\xE3\0", 4), "text/plain; charset=\"UTF-16LE\"", true, QStringLiteral("çã")},
        {"UTF-32LE with its mark", QByteArray("\xFF\xFE\0\0" "E\0\0\0", 8), "", true, QStringLiteral("E")},
        {"Latin-1 by its charset", "a\xE7\xE3o", "text/html; charset=ISO-8859-1", true, QStringLiteral("ação")},
        {"a NUL in UTF-8", QByteArray("EXCEPTION|x|a\0b", 15), "text/plain", false, {}},
        {"a NUL in the text of UTF-16", QByteArray("\xFF\xFE" "a\0\0\0", 6), "", false, {}},
        {"UTF-16 cut in a character", QByteArray("\xFF\xFE" "a\0b", 5), "", false, {}},
    };
    // The UTF-32LE row depends on the order of the checks: its mark FF FE 00 00 begins with
    // UTF-16LE's FF FE, and read as UTF-16 the body would hold NULs and be refused.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        http::Response r;
        r.status = 200;
        r.body = c.corpo;
        // Rows with an empty type send no header at all, so the bytes alone decide.
        if (!c.tipo.isEmpty())
            r.headers = {{"Content-Type", c.tipo}};
        const std::optional<QString> lido = http::textoDoCorpo(r);
        ASSERT_EQ(lido.has_value(), c.texto);
        if (lido) {
            EXPECT_EQ(*lido, c.lido);
        }
    }
}

} // namespace
} // namespace kavro
