// A supplier's XML file read as its text in the encoding it declares, never a byte replaced, and the
// text written back in that encoding giving the file's bytes.
#include "core/ArquivoXmlFornecedor.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// The refusal; empty when the bytes were read.
QString recusa(const QByteArray& bytes, QString* texto = nullptr)
{
    // An Error becomes its message, so refusals can be compared like plain values; an exception of
    // another type passes through and fails the test. The text is handed out after the read has
    // returned, so a refused file leaves the caller's string as it was.
    try {
        const QString t = core::textoArquivoXml(bytes, QStringLiteral("/pasta/nota.xml"));
        if (texto)
            *texto = t;
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// The refusal of a file in an encoding of 16 or 32 bits.
QString larga(const QString& codificacao)
{
    // The name stands here without quotes, unlike a declared encoding that is not read, which its
    // message quotes. Callers pass the remark about the missing byte order mark as part of the
    // name.
    return QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele está codificado em %1, e a importação lê arquivos "
                          "em UTF-8, ISO-8859-1, US-ASCII ou Windows-1252.")
        .arg(codificacao);
}

// One table holds the files that are read and the files that are refused. A read file must pass
// three checks: the name is in its text, no character was replaced, and writing the text gives the
// same bytes.
TEST(ArquivoXmlFornecedor, TheBytesAreReadInTheDeclaredEncodingAndComeBackWhole)
{
    // A \x escape runs on while hex digits follow. The letter O after C3 and C7 ends it; a digit
    // or a letter from A to F there would be taken into the escape.
    const QByteArray corpo("<nfeProc><xNome>S\xC3O JO\xC3O A\xC7OUGUE</xNome></nfeProc>");   // Latin-1 bytes
    // The same text with two bytes for each accented letter: Ã is C3 in Latin-1 and C3 83 here, Ç
    // is C7 and C3 87. The Latin-1 form is not valid UTF-8, because C3 announces a second byte and
    // the letter O is none.
    const QByteArray utf8("<nfeProc><xNome>S\xC3\x83O JO\xC3\x83O A\xC3\x87OUGUE</xNome></nfeProc>");
    const QString nome = QStringLiteral("SÃO JOÃO AÇOUGUE");
    // Positions in the messages count bytes from 0 over the whole file, declaration included: the
    // US-ASCII declaration has 41 bytes and 17 more stand before the first C3, giving 58. Literals
    // with NULs need their explicit length, as the conversion from a plain literal stops at the
    // first NUL. The little-endian mark of UTF-32, FF FE 00 00, begins with that of UTF-16, FF FE,
    // so the two cases together hold the longer mark to be tested first.
    const struct {
        const char* caso;
        QByteArray bytes;
        QString recusa;   // empty: read, its text holding `nome`
    } casos[] = {
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + corpo, {}},
        {"Latin-1 under another of its names", "<?xml version='1.0' encoding = 'latin1'?>\n" + corpo, {}},
        {"Windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + corpo, {}},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + utf8, {}},
        {"UTF-8 undeclared", utf8, {}},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + utf8, {}},
        {"Latin-1 declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + corpo,
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele declara a codificação UTF-8, e o seu conteúdo não é válido nela.")},
        {"Latin-1 undeclared", corpo,
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele não declara a codificação, por isso é lido em UTF-8, e o seu "
                        "conteúdo não é válido em UTF-8.")},
        {"UTF-8 cut in a character", utf8.left(utf8.indexOf('\x83')),
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele não declara a codificação, por isso é lido em UTF-8, e o seu "
                        "conteúdo não é válido em UTF-8.")},
        {"US-ASCII with a byte above 0x7F", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>" + corpo,
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele declara a codificação US-ASCII, e o byte 0xC3 na posição 58 "
                        "não é válido nela.")},
        {"Windows-1252 with an undefined byte", "<?xml version=\"1.0\" encoding=\"CP1252\"?><a>\x81</a>",
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele declara a codificação Windows-1252, e o byte 0x81 na posição 42 "
                        "não é válido nela.")},
        {"an encoding not read", "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?><a/>",
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele declara a codificação \"EBCDIC-US\", e a importação lê arquivos "
                        "em UTF-8, ISO-8859-1, US-ASCII ou Windows-1252.")},
        {"UTF-16", QByteArray("\xFF\xFE<\0a\0/\0>\0", 10),
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele está codificado em UTF-16, e a importação lê arquivos "
                        "em UTF-8, ISO-8859-1, US-ASCII ou Windows-1252.")},
        {"UTF-16 big-endian", QByteArray("\xFE\xFF\0<\0a\0/\0>", 10), larga(QStringLiteral("UTF-16"))},
        {"UTF-16 little-endian without its mark", QByteArray("<\0?\0x\0m\0l\0", 10), larga(QStringLiteral("UTF-16 (sem a marca de ordem dos bytes)"))},
        {"UTF-16 big-endian without its mark", QByteArray("\0<\0?\0x\0m\0l", 10), larga(QStringLiteral("UTF-16 (sem a marca de ordem dos bytes)"))},
        {"UTF-32 little-endian", QByteArray("\xFF\xFE\0\0<\0\0\0", 8), larga(QStringLiteral("UTF-32"))},
        {"UTF-32 big-endian", QByteArray("\0\0\xFE\xFF\0\0\0<", 8), larga(QStringLiteral("UTF-32"))},
        {"UTF-32 little-endian without its mark", QByteArray("<\0\0\0?\0\0\0", 8), larga(QStringLiteral("UTF-32 (sem a marca de ordem dos bytes)"))},
        {"UTF-32 big-endian without its mark", QByteArray("\0\0\0<\0\0\0?", 8), larga(QStringLiteral("UTF-32 (sem a marca de ordem dos bytes)"))},
        // "<nfeProc><xNome>S" is 17 bytes: the NUL is byte 17
        {"a NUL inside UTF-8", QByteArray("<nfeProc><xNome>S\0O</xNome></nfeProc>", 37),
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele tem um byte nulo (0x00) na posição 17, que nenhum documento XML "
                        "tem.")},
        // the declaration is 43 bytes, "<a>" 3 more
        {"a NUL inside Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + QByteArray("<a>\0</a>", 8),
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele tem um byte nulo (0x00) na posição 46, que nenhum documento XML "
                        "tem.")},
        {"the UTF-8 mark on a Latin-1 declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + corpo,
         QStringLiteral("O arquivo \"/pasta/nota.xml\" não pode ser importado: ele começa com a marca de UTF-8, mas declara a codificação \"ISO-8859-1\".")},
    };
    // The text starts empty for each case, so nothing read for an earlier one can satisfy the
    // checks of a later one.
    for (const auto& c : casos) {
        QString texto;
        EXPECT_EQ(recusa(c.bytes, &texto), c.recusa) << c.caso;
        // A refused file gave no text, so there is nothing to search or to write back.
        if (!c.recusa.isEmpty())
            continue;
        EXPECT_TRUE(texto.contains(nome)) << c.caso;
        // U+FFFD is what a lenient decoder puts in place of bytes it cannot read.
        EXPECT_FALSE(texto.contains(QChar(0xFFFD))) << c.caso;
        // The writer gets nothing but the text, so the text itself must tell the encoding and keep
        // the UTF-8 mark: the marked case has to begin with EF BB BF again.
        EXPECT_EQ(core::bytesDocumentoXml(texto), c.bytes) << c.caso;
    }
    // Windows-1252's own characters.
    QString euro;
    // Ã and Ç have the same bytes in Latin-1 and Windows-1252, so the table cannot tell the two
    // apart. Byte 0x80 can: it is the euro sign in Windows-1252 and a control character in
    // Latin-1.
    EXPECT_EQ(recusa("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80</a>", &euro), QString());
    EXPECT_TRUE(euro.contains(QChar(0x20AC)));
}

} // namespace
} // namespace kavro::test
