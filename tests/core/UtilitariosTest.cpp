// Utility routines: padding, accents, Brazilian number parsing, check digits, SHA-1 and base 64.
#include "core/U_Utilitarios_Digitos.h"
#include "core/U_Utilitarios_Hash.h"
#include "core/U_Utilitarios_Numeros.h"
#include "core/U_Utilitarios_Texto.h"
#include "platform/core/Exceptions.h"
#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace kavro::core;

namespace {

// Runs the utility helpers over tables of input and expected output, one loop per table, naming
// the input in the failure message. Most expectations are literals that can be recomputed by hand;
// two tests instead read CSV fixtures, filter the rows their routine covers and count them. The
// tests share no state, so they can run in any order. This struct holds a result already computed
// beside the expected text, which lets calls of different signatures share one table.
struct CasoTexto {
    const char* nome;
    QString obtido;
    QString esperado;
};

TEST(Utilitarios, PaddingAndCleaningHelpers)
{
    // The helpers run while this table is built, so the loop below only compares. For " 12 " at
    // width 6 the padding is 6 - 4 = 2 blanks, put before the trimmed "12", which gives four
    // characters and not six.
    const CasoTexto casos[] = {
        {"alinhaDireita pads by the untrimmed length", alinhaDireita("12,50", 8), "   12,50"},
        {"alinhaDireita counts surrounding blanks", alinhaDireita(" 12 ", 6), "  12"},
        {"alinhaDireita leaves a long text unpadded", alinhaDireita("123456789", 4), "123456789"},
        {"zerosEsquerda", zerosEsquerda("123", 6), "000123"},
        {"aparaBrancos only blanks", aparaBrancos("   x  "), "x"},
        {"aparaBrancos keeps tabs", aparaBrancos("\tx "), "\tx"},
        {"somenteNumeros", somenteNumeros("a1-2.3/b4"), "1234"},
        {"somenteNumerosZerosEsquerda of a CNPJ", somenteNumerosZerosEsquerda("06.117.473/0001-50"), "006117473000150"},
        {"somenteNumerosZerosEsquerda without digits", somenteNumerosZerosEsquerda("abc"), "000000000000000"},
        {"repeteCaractere", repeteCaractere('*', 3), "***"},
        {"repeteCaractere of a negative count", repeteCaractere('*', -1), ""},
        {"substituiCaractere", substituiCaractere("a.b.c", '.', ','), "a,b,c"},
        {"removeTrecho", removeTrecho("abcdef", 2, 3), "aef"},
        {"removeTrecho past the end", removeTrecho("abc", 4, 1), "abc"},
        {"removeTrecho at position 0", removeTrecho("abc", 0, 1), "abc"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.nome;
}

TEST(Utilitarios, RemoveAcentosFollowsItsTable)
{
    EXPECT_EQ(removeAcentos(QStringLiteral("Ação")), "Acao");
    EXPECT_EQ(removeAcentos(QStringLiteral("ÀÁÂÃÄÅÆ ÇÈÉÊË ÌÍÎÏ Ð Ñ ÒÓÔÕÖØ ÙÚÛ Ý")), "AAAAAAA CEEEE IIII D N OOOOOO UUU Y");
    EXPECT_EQ(removeAcentos(QStringLiteral("àáâãäåæ çèéêë ìíîï ñ òóôõöø ùúû ýÿ ß")), "aaaaaaa ceeee iiii n oooooo uuu yy b");
    // Quotes and the apostrophe become blanks instead of vanishing, so the text keeps its length.
    EXPECT_EQ(removeAcentos(QStringLiteral("\"d'água\"")), " d agua ");
    EXPECT_EQ(removeAcentos(QStringLiteral("1º 2ª 3° ²³ ¡")), "1o 2a 3o 23 I");
    EXPECT_EQ(removeAcentos(QString::fromUtf8("\u0152\u0153\u0160\u017d\u017e\u0192\u0178\u201d")), "RSSZzfY ");
    // Kept as they are: Ü, ü, ×, ð, |, CR.
    EXPECT_EQ(removeAcentos(QStringLiteral("Üü×ð|\r")), QStringLiteral("Üü×ð|\r"));
    // QString's == takes a null and an empty string as equal, so this does not tell which of the
    // two comes back.
    EXPECT_EQ(removeAcentos(QString()), QString());
}

TEST(Utilitarios, TextoParaNumeroReadsTheBrazilianFormat)
{
    // The 7 passed as second argument is the fallback for text that is no number, chosen so that
    // it differs from the results of the valid rows. Points are dropped as grouping and the comma
    // is the decimal mark; an exponent is accepted, so 1,5E3 is 1.5 x 1000.
    const struct {
        const char* texto;
        double esperado;
    } casos[] = {
        {"1.234,56", 1234.56}, {"-7,5", -7.5}, {"  42 ", 42}, {"1.234.567", 1234567},
        {"abc", 7}, {"", 7}, {"1,2,3", 7}, {"12a", 7}, {"1,5E3", 1500},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(textoParaNumero(QString::fromUtf8(c.texto), 7), c.esperado) << c.texto;
}

TEST(Utilitarios, DecompoeDataHoraAndValorOuPadrao)
{
    TPartesDataHora p;
    decompoeDataHora(p, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 250)));
    EXPECT_EQ(p.ano, 2024);
    EXPECT_EQ(p.mes, 2);
    EXPECT_EQ(p.dia, 29);
    EXPECT_EQ(p.hora, 13);
    EXPECT_EQ(p.minuto, 45);
    EXPECT_EQ(p.segundo, 7);
    EXPECT_EQ(p.milissegundo, 250);

    // Only a null variant takes the default: the zero and the empty, non-null string below count
    // as values.
    EXPECT_EQ(valorOuPadrao(QVariant(), 5), QVariant(5));
    EXPECT_EQ(valorOuPadrao(0, 5), QVariant(0));
    EXPECT_EQ(valorOuPadrao(QStringLiteral(""), 5), QVariant(QStringLiteral("")));
}

TEST(Utilitarios, DigitoModulo)
{
    // Weights run from the right. Modulus 10 alternates 2 and 1, adding the digits of a product
    // above 9; 3419109123 sums to 41, and 50 - 41 = 9. Modulus 11 counts 2, 3, 4 upwards: 341
    // gives 2 + 12 + 12 = 26, remainder 4, digit 7. For 104 the sum 12 leaves 1, and the resulting
    // 10 is not one digit, so 0 is given.
    const struct {
        const char* digitos;
        int modulo;
        int esperado;
    } casos[] = {
        {"0019", 10, 0},          // 9x2=18 -> 1+8, 1x1, 0x2, 0x1: sum 10
        {"3419109123", 10, 9},
        {"001.9", 10, 0},         // non-digits skipped without using a weight
        {"", 10, 0},
        {"341", 11, 7}, {"237", 11, 2}, {"001", 11, 9}, {"104", 11, 0},
        {"3-4-1", 11, 7},
        {"12345", 7, 0},          // any other modulus
    };
    for (const auto& c : casos)
        EXPECT_EQ(calculaDigitoModulo(QString::fromLatin1(c.digitos), c.modulo), c.esperado)
            << c.digitos << " mod " << c.modulo;
}

TEST(Utilitarios, DigitoModulo11WithWeightLimitAndRemainder)
{
    // The weight restarts at 2 after the limit in peso. With resto set the plain remainder comes
    // back: "10" gives 0x2 + 1x3 = 3. Without it the digit is 11 less the remainder, and a 10 or
    // 11 becomes 0.
    const struct {
        const char* digitos;
        int peso;
        bool resto;
        const char* esperado;
    } casos[] = {
        {"4117070611747300015055001000046320261275652", 9, false, "5"},   // an authorised NF-e key
        {"3518083412874500015255001000047605169551186", 9, false, "0"},
        {"10", 9, true, "3"},
        {"0", 9, false, "0"},      // remainder 0
        {"5", 9, false, "1"},      // remainder 10: 11 - 10
        {"6", 9, false, "0"},      // remainder 1
        {"1", 9, false, "9"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(calculaDigitoModulo11(QString::fromLatin1(c.digitos), c.peso, c.resto), c.esperado) << c.digitos;
    // A letter is an error here, while calculaDigitoModulo skips whatever is not a digit.
    EXPECT_THROW(calculaDigitoModulo11("12a4", 9, false), kavro::Error);
}

TEST(Utilitarios, DigitoAgenciaConta)
{
    // Short numbers count as if filled with zeros on the left, which add nothing to the sum. In
    // the worked row the digit is 11 - 8 = 3.
    const struct {
        const char* numero;
        const char* esperado;
    } casos[] = {
        {"1234", "3"},     // 0001234: 1x5 + 2x4 + 3x3 + 4x2 = 30, 30 mod 11 = 8
        {"0", "0"}, {"1", "9"}, {"10", "8"}, {"3300", "6"}, {"1234567", "4"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(calculaDigitoAgenciaConta(QString::fromLatin1(c.numero)), c.esperado) << c.numero;
    EXPECT_THROW(calculaDigitoAgenciaConta("12-4"), kavro::Error);
}

TEST(Utilitarios, CodigoBarrasAndLinhaDigitavel)
{
    // The two strings describe the same slip. The line spreads the last 25 digits of the code over
    // three fields, each closed by its own check digit, and then carries the general digit, the
    // due factor and the value.
    const QString codigo = QStringLiteral("00191376900000135001238012345640420006190018");
    const QString linha = QStringLiteral("00191238011234564042400061900189137690000013500");
    EXPECT_TRUE(validaCodigoBarras(codigo));
    EXPECT_TRUE(validaLinhaDigitavel(linha));

    QString dvErrado = codigo;
    // Index 4 holds the general check digit, which the other 43 digits no longer match.
    dvErrado[4] = QLatin1Char('2');
    EXPECT_FALSE(validaCodigoBarras(dvErrado));
    QString digitoTrocado = codigo;
    // Here the check digit is kept and a digit it covers changes from 2 to 9.
    digitoTrocado[20] = QLatin1Char('9');
    EXPECT_FALSE(validaCodigoBarras(digitoTrocado));
    EXPECT_FALSE(validaCodigoBarras(codigo.left(43)));
    QString letra = codigo;
    letra[10] = QLatin1Char('x');
    EXPECT_FALSE(validaCodigoBarras(letra));

    // Each field digit is checked; the general digit (33) is not.
    for (const int posicao : {9, 20, 31}) {
        QString errada = linha;
        // Adding one modulo 10 gives a different digit whatever stood there, 9 becoming 0.
        errada[posicao] = QChar(u'0' + (linha.at(posicao).unicode() - u'0' + 1) % 10);
        EXPECT_FALSE(validaLinhaDigitavel(errada)) << "field digit at " << posicao + 1;
    }
    QString geralErrado = linha;
    geralErrado[32] = QLatin1Char('7');
    EXPECT_TRUE(validaLinhaDigitavel(geralErrado));
    EXPECT_FALSE(validaLinhaDigitavel(linha.left(46)));
    // This text has only 36 digits, so it fails with its mask or without it.
    EXPECT_FALSE(validaLinhaDigitavel(QStringLiteral("00190.00009 01234.567004 00000.000000 1 123")));
}

TEST(Utilitarios, PublishedBankSlipsPass)
{
    QFile arquivo(kavro::test::fixturePath("vectors/barcodes.csv"));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly | QIODevice::Text), "vectors/barcodes.csv");
    QTextStream entrada(&arquivo);
    int conferidos = 0;
    while (!entrada.atEnd()) {
        const QString linhaCsv = entrada.readLine();
        // Only rows starting with these two columns are checked; the rest of the file is passed
        // over without being counted.
        if (!linhaCsv.startsWith(QLatin1String("cobranca,yes,")))
            continue;
        const QStringList campos = linhaCsv.split(QLatin1Char(','));
        const QString codigo = campos.at(3);
        // The typed line may carry points and blanks in the fixture, and the validator is given
        // digits alone.
        const QString linha = somenteNumeros(campos.at(4));
        EXPECT_TRUE(validaCodigoBarras(codigo)) << codigo.toStdString();
        EXPECT_TRUE(validaLinhaDigitavel(linha)) << linha.toStdString();
        ++conferidos;
    }
    // Without this bound a changed column layout or an emptied file would skip every row and still
    // pass.
    EXPECT_GT(conferidos, 100);
}

TEST(Utilitarios, Sha1AndTheProgramsBase64)
{
    // The third text is 56 bytes long: with the padding byte and the 8 length bytes it needs 65,
    // so it is hashed in two blocks of 64 where the others need one.
    const struct {
        QString texto;
        const char* hex;
    } casos[] = {
        {QStringLiteral("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {QString(), "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const auto& c : casos) {
        TDigestSha1 digest{};
        calculaSha1(c.texto, digest);
        EXPECT_EQ(sha1ParaHex(digest), QLatin1String(c.hex)) << c.texto.toStdString();
    }

    // The six-bit groups of "abc" are 24, 22, 9 and 35. The alphabet places the digits before the
    // capitals, so 9 stays 9, 22 is M, 24 is O and 35 is Z; this is not the order of the standard
    // alphabet. No padding sign is added, as the shorter texts below show.
    EXPECT_EQ(codificaBase64(QStringLiteral("abc")), "OM9Z");
    EXPECT_EQ(codificaBase64(QStringLiteral("a")), "OG");     // 011000 01(0000)
    EXPECT_EQ(codificaBase64(QStringLiteral("ab")), "OM8");   // 011000 010110 0010(00)
    EXPECT_EQ(codificaBase64(QString()), "");
    // The technical-responsible hash: the hex digest of 40 characters gives 54.
    EXPECT_EQ(codificaBase64(QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d")),
              "OJavEJDbCpOqDp0sE34sOM9XCsKoDJSnDpWrC6CoDcCvOsGmP3WvP0");
}

} // namespace

namespace {

// Rows of the published CPF/CNPJ cases whose number is digits once the mask is dropped (the
// alphanumeric CNPJ rows are of another rule and are left out).
TEST(Utilitarios, PublishedCpfCnpjCases)
{
    QFile arquivo(kavro::test::fixturePath("vectors/cpf_cnpj_cases.csv"));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly | QIODevice::Text), "vectors/cpf_cnpj_cases.csv");
    QTextStream entrada(&arquivo);
    // The header row is read and dropped before the loop.
    entrada.readLine();
    int conferidos = 0;
    while (!entrada.atEnd()) {
        const QStringList campos = entrada.readLine().split(QLatin1Char(','));
        if (campos.size() < 3)
            continue;
        const QString numero = campos.at(1);
        bool letras = false;
        // Letters are looked for after the mask is dropped, so punctuation does not exclude a row.
        for (const QChar c : limpaCpfCnpj(numero))
            letras = letras || c.isLetter();
        if (letras)
            continue;
        const bool valido = campos.at(2) == QLatin1String("valid");
        // Whatever is not marked cpf is checked as a CNPJ, so a row of a third kind would be
        // judged by the CNPJ rule.
        const TipoCpfCnpj tipo = campos.at(0) == QLatin1String("cpf") ? TipoCpfCnpj::Cpf : TipoCpfCnpj::Cnpj;
        EXPECT_EQ(validaCpfCnpj(numero, tipo), valido) << numero.toStdString();
        ++conferidos;
    }
    // Keeps the test from passing when the filters above leave too few rows.
    EXPECT_GE(conferidos, 20);
}

TEST(Utilitarios, CpfAndCnpjCheckDigits)
{
    EXPECT_EQ(limpaCpfCnpj(QStringLiteral(" 01.838.723/0001-27 ")), QStringLiteral("01838723000127"));
    // With no kind given both are accepted, 11 digits as a CPF and 14 as a CNPJ.
    EXPECT_TRUE(validaCpfCnpj(QStringLiteral("111.444.777-35")));
    EXPECT_TRUE(validaCpfCnpj(QStringLiteral("01838723000127")));
    // the kind asked for decides the length
    EXPECT_FALSE(validaCpfCnpj(QStringLiteral("11144477735"), TipoCpfCnpj::Cnpj));
    EXPECT_FALSE(validaCpfCnpj(QStringLiteral("01838723000127"), TipoCpfCnpj::Cpf));
    // one wrong digit, one digit throughout, another length, a letter
    for (const char* n : {"11144477736", "01838723000128", "22222222222", "99999999999999", "1114447773", "", "1114447773X"})
        EXPECT_FALSE(validaCpfCnpj(QLatin1String(n))) << n;
}

} // namespace
