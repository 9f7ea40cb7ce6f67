// The reversible text scrambler: known values, round trips and refusals.
#include "core/U_KAVRO_Embaralhador.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavro::core;

namespace {

// Points the installation's settings at a file of the test, and back afterwards.
class Embaralhador : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value alone cannot tell a variable that was not set from one set to nothing, so both
        // facts are kept for putting it back.
        anterior_ = qgetenv("KAVRO_SETTINGS");
        tinhaAnterior_ = qEnvironmentVariableIsSet("KAVRO_SETTINGS");
        // Stops here if the folder could not be made, before the variable is pointed into it.
        ASSERT_TRUE(pasta_.isValid());
        qputenv("KAVRO_SETTINGS", pasta_.filePath("kavro.ini").toUtf8());
    }
    void TearDown() override
    {
        if (tinhaAnterior_)
            qputenv("KAVRO_SETTINGS", anterior_);
        else
            qunsetenv("KAVRO_SETTINGS");
    }

    QTemporaryDir pasta_;
    QByteArray anterior_;
    bool tinhaAnterior_ = false;
};

// Scrambling gives varying results, so fixed texts can be checked in the reading direction alone.
// The first pair is the seed and each later pair one character: 20 digits are 10 pairs, which
// leaves the 9 characters of "Boleto123".
TEST_F(Embaralhador, ReadsBackKnownValues)
{
    kavro::setSetting("embaralhador/chave", "Chave-Teste");
    EXPECT_EQ(embaralhaTexto("D", "3A24D055DB26F00F152D", "X"), "Boleto123");
    EXPECT_EQ(embaralhaTexto("D", "009FC38BEA", "X"), QStringLiteral("Çà ÿ"));
    // An odd trailing character is ignored.
    EXPECT_EQ(embaralhaTexto("D", "3A24D055DB26F00F152D7", "X"), "Boleto123");
}

TEST_F(Embaralhador, RoundTrips)
{
    // Covers the range that is accepted, from character 1 to 255, and a text of a single
    // character.
    const QString textos[] = {
        QStringLiteral("chave-de-homologacao-0123456789"),
        QStringLiteral("Ação, pão & café: ÿ"),
        QString(40, QChar(255)),
        QStringLiteral("\x01\x7F"),
        QStringLiteral("x"),
    };
    // The pass without a stored key has to come first: once the setting is written it stays until
    // the end of the test, and the built-in key would no longer be tried.
    for (const char* chaveInterna : {"", "Chave-Teste"}) {
        if (*chaveInterna)
            kavro::setSetting("embaralhador/chave", chaveInterna);
        for (const QString& adicional : {QString(), QStringLiteral("extra"), QStringLiteral("ç")}) {
            for (const QString& texto : textos) {
                const QString e = embaralhaTexto("E", texto, adicional);
                // Two digits for the seed and two for each character: "x" gives 4, the text of
                // forty characters gives 82.
                EXPECT_EQ(e.size(), 2 + 2 * texto.size());
                EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(e).hasMatch()) << e.toStdString();
                EXPECT_EQ(embaralhaTexto("D", e, adicional), texto) << texto.toStdString();
            }
        }
    }
}

TEST_F(Embaralhador, BuiltInKeyAndModes)
{
    // No key is stored in this test's own settings file, so this is the built-in one.
    EXPECT_EQ(chaveInternaEmbaralhador().size(), 47);
    QSet<QString> resultados;
    for (int i = 0; i < 6; ++i)
        resultados.insert(embaralhaTexto("E", "mesmo texto"));
    // Two of the six may happen to share a seed, so the test asks for two different results and
    // not for six.
    EXPECT_GT(resultados.size(), 1);
    // Modes are case-sensitive, and an unknown one gives an empty text instead of an error.
    EXPECT_EQ(embaralhaTexto("e", "abc"), "");
    EXPECT_EQ(embaralhaTexto("d", "3A24"), "");
    EXPECT_EQ(embaralhaTexto("X", "abc"), "");

    // This form hands its result back through the last argument; an unknown mode must still
    // overwrite what was there.
    QString resultado = QStringLiteral("antigo");
    embaralhaTexto("Z", "abc", "", resultado);
    EXPECT_EQ(resultado, "");
}

// Errors are raised in both directions, instead of a text that could not be turned back. The sign
// case matters because a number parser may accept "-1" as a value, though it is no pair of hex
// digits.
TEST_F(Embaralhador, RefusesWhatCannotRoundTrip)
{
    const struct {
        const char* nome;
        const char* modo;
        QString texto;
        QString adicional;
    } casos[] = {
        {"empty text", "E", QString(), QString()},
        {"character 0", "E", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QString()},
        {"character above 255", "E", QStringLiteral("preço \u20AC"), QString()},
        {"key character above 255", "E", QStringLiteral("abc"), QStringLiteral("\u20AC")},
        {"only the seed", "D", QStringLiteral("3A"), QString()},
        {"empty scrambled text", "D", QString(), QString()},
        {"not hexadecimal", "D", QStringLiteral("3AZZ10"), QString()},
        {"sign in a pair", "D", QStringLiteral("3A-1"), QString()},
    };
    for (const auto& c : casos)
        EXPECT_THROW(embaralhaTexto(c.modo, c.texto, c.adicional), kavro::Error) << c.nome;
}

} // namespace
