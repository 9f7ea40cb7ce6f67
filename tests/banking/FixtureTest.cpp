// Public bank-slip samples: their digitable lines, and titles rebuilt from their free fields.
#include "AmostrasPublicas.h"

#include "Fixtures.h"
#include "platform/core/CheckDigits.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"

#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

TEST(PublicSamples, DigitableLineOfEachBarCode)
{
    // The samples come from a fixture file that may be absent. The requirement after this line
    // keeps an empty list from passing as a test that checked nothing.
    const auto linhas = testes::amostrasCobranca();
    KAVRO_REQUIRE_FIXTURE(!linhas.empty(), "vectors/barcodes.csv");
    for (const auto& linha : linhas) {
        const QString codigo = linha.at(QStringLiteral("barcode"));
        EXPECT_EQ(TgbCobCodBar(codigo).LinhaDigitavel(), linha.at(QStringLiteral("typable_line")))
            << codigo.toStdString() << " " << linha.at(QStringLiteral("source_path")).toStdString();
    }
    // A lower bound on the count catches a fixture that was only partly read, which the loop alone
    // would accept.
    EXPECT_GT(linhas.size(), 150u);
}

// Every sample line checks out and gives its sample's bar code back; a line whose check digits the
// sample file marks wrong does not.
TEST(PublicSamples, TypedLinesChecked)
{
    const QString pasta = testes::pastaFixtures();
    KAVRO_REQUIRE_FIXTURE(!pasta.isEmpty(), "vectors/barcodes.csv");
    int validas = 0, recusadas = 0;
    for (const auto& linha : testes::lerCsv(pasta + QStringLiteral("/vectors/barcodes.csv"))) {
        const QString digitavel = linha.at(QStringLiteral("typable_line"));
        // Rows of another kind or without a typed line are passed over, so they enter neither of
        // the two counters.
        if (linha.at(QStringLiteral("kind")) != QLatin1String("cobranca") || digitavel.isEmpty())
            continue;
        // Receives the bar code rebuilt from the typed line. It is compared only for valid rows.
        TgbCobCodBar codigo;
        const bool valida = ValidarLinhaDigitavel(digitavel, &codigo);
        if (linha.at(QStringLiteral("valid")) == QLatin1String("yes")) {
            EXPECT_TRUE(valida) << digitavel.toStdString();
            EXPECT_EQ(codigo.Codigo(), linha.at(QStringLiteral("barcode"))) << digitavel.toStdString();
            // Rows invalid for a reason that does not mention "DV" reach neither branch: they are
            // not judged at all. The minimum counts after the loop make sure both branches really
            // ran.
            ++validas;
        } else if (linha.at(QStringLiteral("why_invalid")).contains(QLatin1String("DV"))) {
            EXPECT_FALSE(valida) << digitavel.toStdString();
            ++recusadas;
        }
    }
    EXPECT_GT(validas, 150);
    EXPECT_GT(recusadas, 5);
}

TEST(PublicSamples, BarCodeRebuiltFromTheFreeField)
{
    const auto linhas = testes::amostrasCobranca();
    KAVRO_REQUIRE_FIXTURE(!linhas.empty(), "vectors/barcodes.csv");
    std::map<QString, int> porBanco;
    for (const auto& linha : linhas) {
        const QString codigo = linha.at(QStringLiteral("barcode"));
        const QString banco = codigo.left(3);
        TgbTitulo t;
        // False means that no title could be rebuilt from this sample, so it is not counted for
        // its bank.
        if (!testes::tituloDaAmostra(linha, t))
            continue;
        // Counted before the bar code is built, so a bank whose samples fail still appears in the
        // final comparison of banks.
        ++porBanco[banco];
        QString gerado;
        try {
            gerado = t.CodigoBarra().Codigo();
        } catch (const std::exception& e) {
            // The exception's text takes the place of the bar code. It cannot equal the sample, so
            // the failure is reported with its cause and the loop goes on to the other samples.
            gerado = QString::fromUtf8(e.what());
        }
        if (gerado != codigo)
            ADD_FAILURE() << banco.toStdString() << " " << codigo.toStdString() << " rebuilt as "
                          << gerado.toStdString() << " (" << linha.at(QStringLiteral("source_path")).toStdString()
                          << ")";
    }
    // Every bank with a decomposition had samples to rebuild.
    EXPECT_EQ(porBanco.size(), testes::decomposicoes().size());
}

} // namespace
} // namespace kavro::banking
