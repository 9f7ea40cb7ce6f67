// Collection bar codes and their typable lines of four blocks.
#include "Fixtures.h"
#include "TestSupport.h"
#include "banking/CodigoArrecadacao.h"

#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

// Each block is eleven digits of the code and one check digit, so the four joined make a line of
// 48 digits.
QString juntaBlocos(const std::array<QString, 4>& blocos)
{
    return blocos[0] + blocos[1] + blocos[2] + blocos[3];
}

// The amount is the eleven digits after the first four: 00000012345 is 123.45. The date lies
// further on for segment 6 because eight digits come between amount and date there, against four
// for segment 3.
TEST(CodigoArrecadacao, WorkedCodesBothWays)
{
    struct Caso {
        const char* codigo;
        const char* linha;
        double valor;
        QDate data;
    };
    const Caso casos[] = {
        // segment 3, value identifier 6: modulo 10, date at 20-27
        {"83690000001234501382025031512345678901234567", "836900000016234501382027503151234567789012345672", 123.45,
         QDate(2025, 3, 15)},
        // segment 6, value identifier 8: modulo 11, date at 24-31
        {"86870000001234512345678202503151234567890123", "868700000011234512345675820250315128345678901235", 123.45,
         QDate(2025, 3, 15)},
        {"86670000009990012345678202401010000000000001", "866700000098990012345676820240101007000000000018", 999.00,
         QDate(2024, 1, 1)},
    };
    for (const auto& caso : casos) {
        const QString codigo = QString::fromLatin1(caso.codigo);
        SCOPED_TRACE(caso.codigo);
        EXPECT_TRUE(CodigoArrecadacaoValido(codigo));
        const auto blocos = LinhaDoCodigoArrecadacao(codigo);
        ASSERT_TRUE(blocos.has_value());
        // Under modulo 10 the first block 83690000001 sums to 24 once its doubled digits are
        // reduced, so its digit is 6 and it reads 836900000016.
        EXPECT_EQ(juntaBlocos(*blocos), QString::fromLatin1(caso.linha));
        // The way back checks and drops the four block digits, which leaves the 44 digits of the
        // code.
        EXPECT_EQ(CodigoDaLinhaArrecadacao(QString::fromLatin1(caso.linha)), codigo);
        EXPECT_DOUBLE_EQ(ValorArrecadacao(codigo), caso.valor);
        EXPECT_EQ(DataArrecadacao(codigo), caso.data);
    }
    // the line as printed, with blanks and dashes
    EXPECT_EQ(CodigoDaLinhaArrecadacao(u"83690000001-6 23450138202-7 50315123456-7 78901234567-2"),
              QStringLiteral("83690000001234501382025031512345678901234567"));
}

// A refused code gives false or no value rather than an exception, and the line function checks
// the code itself instead of relying on the caller.
TEST(CodigoArrecadacao, CodesThatAreNotCollectionCodesAreRefused)
{
    const char* recusados[] = {
        "8369000000123450138202503151234567890123456",   // 43 digits
        "836900000012345013820250315123456789012345678", // 45 digits
        "8369000000123450138202503151234567890123456A",  // a letter
        "83690000001234501382025031512345678901234568",  // general digit wrong
        "86305555555555566667777777777777777777777777",  // value identifier 3 (modulo 11 would pass it)
        "73690000001234501382025031512345678901234567",  // not starting with 8
        "",
    };
    for (const char* codigo : recusados) {
        SCOPED_TRACE(codigo);
        EXPECT_FALSE(CodigoArrecadacaoValido(QString::fromLatin1(codigo)));
        EXPECT_FALSE(LinhaDoCodigoArrecadacao(QString::fromLatin1(codigo)).has_value());
    }
    // one block digit wrong, then a line of 47 digits
    EXPECT_FALSE(CodigoDaLinhaArrecadacao(u"836900000017234501382027503151234567789012345672").has_value());
    EXPECT_FALSE(CodigoDaLinhaArrecadacao(u"83690000001623450138202750315123456778901234567").has_value());
    // -1 marks a digit that cannot be calculated and can never equal a real one. Value identifiers
    // without a modulus give 0 from ModuloArrecadacao.
    EXPECT_EQ(DigitoGeralArrecadacao(u"86305555555555566667777777777777777777777777"), -1);
    EXPECT_EQ(ModuloArrecadacao(u'5'), 0);
    EXPECT_EQ(DigitoArrecadacao(u"12a", 10), -1);
}

TEST(CodigoArrecadacao, AmountAndDateOfOddCodes)
{
    // An amount that is cut short or holds a letter is given as 0.0, so a caller cannot tell it
    // from a real amount of zero by the result alone.
    EXPECT_DOUBLE_EQ(ValorArrecadacao(u"8369"), 0.0);
    EXPECT_DOUBLE_EQ(ValorArrecadacao(u"83690000000X12345"), 0.0);
    // month 13 and a free field that is no date
    EXPECT_FALSE(DataArrecadacao(u"83690000001234501382025131512345678901234567").isValid());
    EXPECT_FALSE(DataArrecadacao(u"83690000001234501387777777777777777777777777").isValid());
    // Too short to reach the date: the result is an invalid QDate, the same answer as for digits
    // that form no date.
    EXPECT_FALSE(DataArrecadacao(u"836900").isValid());
}

TEST(CodigoArrecadacao, PublishedCodesBothWays)
{
    const QString pasta = testes::pastaFixtures();
    KAVRO_REQUIRE_FIXTURE(!pasta.isEmpty(), "vectors/barcodes.csv");
    int validos = 0;
    int invalidos = 0;
    for (const auto& linha : testes::lerCsv(pasta + QStringLiteral("/vectors/barcodes.csv"))) {
        if (linha.at(QStringLiteral("kind")) != QLatin1String("arrecadacao"))
            continue;
        const QString codigo = linha.at(QStringLiteral("barcode"));
        const QString impressa = linha.at(QStringLiteral("typable_line"));
        SCOPED_TRACE(codigo.toStdString());
        // Both functions must agree with the list: a valid row is compared in both directions, an
        // invalid one must be refused everywhere.
        if (linha.at(QStringLiteral("valid")) == QLatin1String("yes")) {
            ASSERT_TRUE(CodigoArrecadacaoValido(codigo));
            const auto blocos = LinhaDoCodigoArrecadacao(codigo);
            ASSERT_TRUE(blocos.has_value());
            QString digitos = impressa;
            // The blocks come without separators, so blanks and dashes are taken out before
            // comparing; the way back below gets the line as printed.
            digitos.remove(u' ').remove(u'-');
            EXPECT_EQ(juntaBlocos(*blocos), digitos);
            EXPECT_EQ(CodigoDaLinhaArrecadacao(impressa), codigo);
            // identifiers 7 and 9 carry a reference there, listed as "(reference) ..."
            bool numero = false;
            const double valor = linha.at(QStringLiteral("amount")).toDouble(&numero);
            if (numero) {
                EXPECT_NEAR(ValorArrecadacao(codigo), valor, 0.001);
            }
            ++validos;
        } else {
            EXPECT_FALSE(CodigoArrecadacaoValido(codigo));
            EXPECT_FALSE(LinhaDoCodigoArrecadacao(codigo).has_value());
            // Some invalid rows may list no line; there is nothing to refuse then.
            if (!impressa.isEmpty()) {
                EXPECT_FALSE(CodigoDaLinhaArrecadacao(impressa).has_value());
            }
            ++invalidos;
        }
    }
    // Both floors keep the test from passing when the file yields no collection rows of one kind
    // or the other.
    EXPECT_GT(validos, 10);
    EXPECT_GT(invalidos, 0);
}

} // namespace
} // namespace kavro::banking
