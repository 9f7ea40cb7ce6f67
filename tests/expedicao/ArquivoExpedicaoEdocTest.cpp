/*
 * Checks the text of the shipping file for each format letter: F, T, P, I, E and J. colunasGolden
 * and linhasGolden supply columns and values that are matched by position, and arquivo runs them
 * through textoArquivoExpedicao and encodes the result, so that the main test compares bytes. The
 * other tests build small column sets of their own and compare the text before encoding. Between
 * them they fix how a caption chooses the kind of a column, how separators inside values are
 * treated, and what is raised for a bad mask.
 */
#include "expedicao/ArquivoExpedicaoEdoc.h"
#include "edoc/motor/RegistrosNFeTexto.h"

#include <QDate>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::ColunaExpedicao;

// Five columns of the edge cases: a 10-character text mask, a number with a decimal comma under a "9"
// mask (Null in the second row), a fixed text with ",", a date re-written and a plain text.
std::vector<ColunaExpedicao> colunasGolden()
{
    // Each entry is caption, mask and number flag. The caption is more than a label: "Texto Fixo"
    // makes the mask itself the content, and "Data" makes it a date pattern.
    return {{QStringLiteral("Produto"), QStringLiteral("AAAAAAAAAA"), false},
            {QStringLiteral("Peso Liquido"), QStringLiteral("99990,00"), true},
            {QStringLiteral("Texto Fixo Loja"), QStringLiteral("LJ,01"), false},
            {QStringLiteral("Data Producao"), QStringLiteral("yyyymmdd"), false},
            {QStringLiteral("Lote"), QStringLiteral("XXXX"), false}};
}

std::vector<std::vector<QVariant>> linhasGolden()
{
    // The third value is Null in both rows because that column's text comes from its mask. "Acém"
    // has an accent that takes two bytes in UTF-8 and one in Windows-1252, which would show up in
    // the widths.
    return {{QStringLiteral("Picanha Bovina Maturada"), 12.5, QVariant(), QDate(2026, 12, 17), QStringLiteral("L1")},
            {QStringLiteral("Acém"), QVariant(), QVariant(), QDate(2026, 12, 17), QStringLiteral("L22")}};
}

QByteArray arquivo(const char* letra, const std::vector<ColunaExpedicao>& colunas = colunasGolden())
{
    return edoc::textoWindows1252(edoc::textoArquivoExpedicao(QString::fromLatin1(letra), colunas, linhasGolden()));
}

// Lets the expected texts be typed readably and compared in the file's encoding.
QByteArray cp1252(const char* utf8) { return edoc::textoWindows1252(QString::fromUtf8(utf8)); }

TEST(ArquivoExpedicaoEdoc, EveryFormatIsWrittenByteForByte)
{
    // In F, texts are cut or filled to the mask's length, but a number takes only the room of its
    // digits: 12,50 under an eight-character mask is five wide. In the second row, six blanks
    // complete "Acém" to ten and the Null weight adds a single one.
    EXPECT_EQ(arquivo("F"), cp1252("Picanha Bo12,50LJ,0120261217L1  \r\n"
                                   "Acém       LJ,0120261217L22 \r\n"));
    // T separates with commas, so the number has a decimal point and the fixed text's comma
    // becomes one. Texts are not cut to their mask, and a Null leaves the field empty.
    EXPECT_EQ(arquivo("T"), cp1252("Picanha Bovina Maturada,12.50,LJ.01,20261217,L1\r\n"
                                   "Acém,,LJ.01,20261217,L22\r\n"));
    // P cuts texts to the mask but does not fill them: "Picanha Bo", yet "L1" without blanks.
    EXPECT_EQ(arquivo("P"), cp1252("Picanha Bo;12,50;LJ,01;20261217;L1\r\n"
                                   "Acém;;LJ,01;20261217;L22\r\n"));
    EXPECT_EQ(arquivo("I"), cp1252("Picanha Bo|12,50|LJ,01|20261217|L1\r\n"
                                   "Acém||LJ,01|20261217|L22\r\n"));
    // E adds a line of captions and writes the Null number as a blank, where P leaves nothing.
    EXPECT_EQ(arquivo("E"), cp1252("Produto;Peso Liquido;Texto Fixo Loja;Data Producao;Lote\r\n"
                                   "Picanha Bo;12,50;LJ,01;20261217;L1\r\n"
                                   "Acém; ;LJ,01;20261217;L22\r\n"));
    // J ignores the masks of texts and numbers, writing the full name and 12.5, but applies the
    // date's. A Null number becomes 0, and the whole array is one line.
    EXPECT_EQ(arquivo("J"), cp1252("[{\"Produto\":\"Picanha Bovina Maturada\",\"Peso Liquido\":12.5,\"Texto Fixo Loja\":\"LJ,01\","
                                   "\"Data Producao\":\"20261217\",\"Lote\":\"L1\"},"
                                   "{\"Produto\":\"Acém\",\"Peso Liquido\":0,\"Texto Fixo Loja\":\"LJ,01\","
                                   "\"Data Producao\":\"20261217\",\"Lote\":\"L22\"}]\r\n"));
    // Pins the helper itself, since both sides of the comparisons above go through the same
    // encoding.
    EXPECT_EQ(cp1252("é"), QByteArray("\xE9"));
}

TEST(ArquivoExpedicaoEdoc, TheFirstColumnOfTKeepsItsCommasTheLaterOnesGetPoints)
{
    const std::vector<ColunaExpedicao> colunas{{QStringLiteral("Texto Fixo Loja"), QStringLiteral("LJ,01"), false},
                                               {QStringLiteral("Peso Liquido"), QStringLiteral("99990,00"), true},
                                               {QStringLiteral("Texto Fixo Filial"), QStringLiteral("F,2"), false}};
    const std::vector<std::vector<QVariant>> linhas{{QVariant(), 12.5, QVariant()}};
    // Traced: LJ,01 is first and stays, 12,50 becomes 12.50, and F,2 becomes F.2.
    EXPECT_EQ(edoc::textoArquivoExpedicao(QStringLiteral("T"), colunas, linhas), QStringLiteral("LJ,01,12.50,F.2\r\n"));
    // In P and I the separator of a fixed text becomes a blank.
    const std::vector<ColunaExpedicao> fixos{{QStringLiteral("Lote"), QStringLiteral("XX"), false},
                                             {QStringLiteral("Texto Fixo A"), QStringLiteral("a;b|c"), false}};
    const std::vector<std::vector<QVariant>> um{{QStringLiteral("L"), QVariant()}};
    // Each format replaces only its own separator: "a;b|c" loses the semicolon in P and the pipe
    // in I.
    EXPECT_EQ(edoc::textoArquivoExpedicao(QStringLiteral("P"), fixos, um), QStringLiteral("L;a b|c\r\n"));
    EXPECT_EQ(edoc::textoArquivoExpedicao(QStringLiteral("I"), fixos, um), QStringLiteral("L|a;b c\r\n"));
}

TEST(ArquivoExpedicaoEdoc, KindsByCaptionHoursZerosAndUnknownLetters)
{
    using edoc::TipoCampoExpedicao;
    // The number flag outranks the caption, so "Data Producao" marked as a number is a number. The
    // caption's case counts: "texto fixo" is a plain text.
    const struct {
        const char* nome;
        bool numero;
        TipoCampoExpedicao tipo;
    } casos[] = {
        {"Texto Fixo", false, TipoCampoExpedicao::TextoFixo}, {"Data Producao", false, TipoCampoExpedicao::Data},
        {"Hora Leitura", false, TipoCampoExpedicao::Hora},    {"Data e hora", false, TipoCampoExpedicao::Data},
        {"Zeros", false, TipoCampoExpedicao::Zeros},          {"Data Producao", true, TipoCampoExpedicao::Numero},
        {"texto fixo", false, TipoCampoExpedicao::Simples},   {"Lote", false, TipoCampoExpedicao::Simples},
    };
    for (const auto& c : casos)
        EXPECT_EQ(edoc::tipoCampoExpedicao({QString::fromUtf8(c.nome), QString(), c.numero}), c.tipo) << c.nome;

    // The zeros column writes its mask even though its value is Null. "Caixa" has a mask of nines
    // but no number flag, so it is treated as text and filled on the right: F gives 0805, 000 and
    // "42   ".
    const std::vector<ColunaExpedicao> colunas{{QStringLiteral("Hora Leitura"), QStringLiteral("HH24MI"), false},
                                               {QStringLiteral("Zeros Filler"), QStringLiteral("000"), false},
                                               {QStringLiteral("Caixa"), QStringLiteral("99999"), false}};
    const std::vector<std::vector<QVariant>> linhas{{QDateTime(QDate(2026, 12, 17), QTime(8, 5, 9)), QVariant(), QStringLiteral("42")}};
    EXPECT_EQ(edoc::textoArquivoExpedicao(QStringLiteral("F"), colunas, linhas), QStringLiteral("080500042   \r\n"));
    EXPECT_EQ(edoc::textoArquivoExpedicao(QStringLiteral("T"), colunas, linhas), QStringLiteral("0805,000,42\r\n"));
    EXPECT_EQ(edoc::textoArquivoExpedicao(QStringLiteral("P"), colunas, linhas), QStringLiteral("0805;000;42\r\n"));
    // Letters are case-sensitive: "t" is no format, and both functions answer with an empty text
    // instead of raising.
    EXPECT_EQ(edoc::extensaoArquivoExpedicao(QStringLiteral("t")), QString());
    EXPECT_EQ(edoc::textoArquivoExpedicao(QStringLiteral("t"), colunas, linhas), QString());
}

TEST(ArquivoExpedicaoEdoc, ABadMaskNamesTheColumnBeingWritten)
{
    // The faulty mask sits in the second column, so the label proves that the position counts from
    // one and follows the column being written, not the first of the list.
    const std::vector<ColunaExpedicao> colunas{{QStringLiteral("Lote"), QStringLiteral("XX"), false},
                                               {QStringLiteral("Peso Liquido"), QStringLiteral("99X9"), true}};
    try {
        edoc::textoArquivoExpedicao(QStringLiteral("F"), colunas, {{QStringLiteral("L"), 1.0}});
        FAIL() << "a bad mask must raise";
    } catch (const edoc::FalhaColunaExpedicao& f) {
        EXPECT_EQ(f.rotulo, QStringLiteral("2 - Peso Liquido"));
        EXPECT_TRUE(f.mensagem.contains(QStringLiteral("99X9")));
    }
}

} // namespace
} // namespace kavro::test
