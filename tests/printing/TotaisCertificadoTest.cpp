// The totals blocks of the certificate and guide forms as golden text pages (each page one choice of
// the company's IMPRIME_DADOS_CERTIFICADO and of ImprimeDiversos), and the line clean-up of the
// layout routines.
#include "ImpressaoTestSupport.h"

#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/dotmatrix/TextPages.h"
#include "printing/TotaisCertificado.h"

#include <gtest/gtest.h>

namespace {
namespace totaiscertificado {

using namespace kavro;
using namespace kavro::printing;

using Bloco = TextosTotais (*)(const DadosTotaisCertificado&, const OpcoesTotais&, int);

// Feeds one fixed record through the totals blocks and checks the texts they place, either one by
// one with line and column or as whole pages turned into plain text. A block is a function from
// data, options and left column to a list of texts, so the tests pass it around as a Bloco
// pointer. For pages, paginas prints that list on a printer whose job is caught by a callback and
// not sent anywhere. The dates, weights and names are constants, because the golden pages and the
// expected strings below are built from them.
DadosTotaisCertificado dados()
{
    DadosTotaisCertificado d;
    d.notas = QStringLiteral("5501 a 5510");
    d.serie = QStringLiteral("1");
    d.totalPeso = 12480.75;
    d.totalQuantidade = 1520;
    d.graus = QStringLiteral("-18 GRAUS");
    d.pontoEmbarque = QStringLiteral("TERENOS - MS");
    d.remetente = QStringLiteral("FRIGORIFICO FAMELO LTDA");
    d.embarcador = QStringLiteral("FRIGORIFICO FAMELO LTDA");
    d.estabelecimentoOrigem = QStringLiteral("FRIGORIFICO FAMELO");
    d.sif = QStringLiteral("1234");
    d.cidadeNfe = QStringLiteral("TERENOS");
    d.nomeEmpresaNfe = QStringLiteral("NORVESA FAMELO");
    d.consignatarioIni = QStringLiteral("SUPERMERCADO BOM PRECO");
    d.destino = QStringLiteral("CAMPO GRANDE - MS");
    d.meioTransporte = QStringLiteral("CAMINHAO BAU");
    d.horaLacre = QStringLiteral("14:30");
    d.numeroLacre = QStringLiteral("L-778899");
    d.vias = 3;
    d.cidade = QStringLiteral("TERENOS");
    d.hoje = QDate(2024, 3, 8);
    d.emissao = QDate(2024, 2, 27);
    return d;
}

// One page for each of (IMPRIME_DADOS_CERTIFICADO 0, 1) x (ImprimeDiversos false, true).
QString paginas(Bloco bloco, bool metodoC, const DadosTotaisCertificado& d = dados())
{
    // Page size and font are set before Abrir, so the goldens rest on 52 lines by 160 columns and
    // not on the printer's defaults.
    dotmatrix::DotMatrixPrinter impressora;
    impressora.TamanhoQteLinhas = 52;
    impressora.TamanhoQteColunas = 160;
    impressora.FonteTamanhoPadrao = dotmatrix::S17cpp;
    std::vector<dotmatrix::DotMatrixJob> enviados;
    // The callback holds enviados by reference and copies the job into it, so the vector has to
    // live until Fechar has run.
    impressora.setHandOver([&](const dotmatrix::DotMatrixJob& j) { enviados.push_back(j); });
    impressora.Abrir();
    bool primeira = true;
    // The outer loop varies the company parameter, so the pages come as false/false, false/true,
    // true/false, true/true; swapping the loops would exchange pages 2 and 3 of the goldens.
    for (bool imprimeDados : {false, true})
        for (bool diversos : {false, true}) {
            // The break goes before a page and is left out for the first, which gives three breaks
            // for four pages and no blank page at either end.
            if (!primeira)
                impressora.Novapagina();
            primeira = false;
            imprimeTextos(impressora, bloco(d, OpcoesTotais{metodoC, imprimeDados, diversos}, 0));
        }
    impressora.Fechar();
    // The four pages must arrive as a single job; with none or several the result is an empty
    // text, which matches no filled golden page.
    return enviados.size() == 1 ? dotmatrix::toTextPages(enviados.front()) : QString();
}

TEST(TotaisCertificado, EachBlockPrintsItsGoldenPages)
{
    struct Caso {
        const char* golden;
        Bloco bloco;
        bool metodoC;
    };
    // The last two blocks have one golden each, since the billing method leaves their texts
    // unchanged; the next test holds them to that.
    const Caso casos[] = {
        {"totais_certificado_sanitario.txt", &totaisCertificadoSanitario, false},
        {"totais_certificado_sanitario_metodo_c.txt", &totaisCertificadoSanitario, true},
        {"totais_lumeta.txt", &totaisGuiaTransitoLumeta, false},
        {"totais_lumeta_metodo_c.txt", &totaisGuiaTransitoLumeta, true},
        {"totais_lumeta_vintoreja.txt", &totaisGuiaTransitoLumetaVintoreja, false},
        {"totais_lumeta_vintoreja_metodo_c.txt", &totaisGuiaTransitoLumetaVintoreja, true},
        {"totais_brezanti.txt", &totaisBrezanti, false},
        {"totais_caldevo.txt", &totaisGuiaTransitoCaldevo, false},
    };
    for (const Caso& c : casos) {
        const QString nome = QString::fromLatin1(c.golden);
        const QString obtido = paginas(c.bloco, c.metodoC);
        // Saved before the comparison, so that a mismatch still leaves the text obtained for
        // comparing with the golden.
        test::guardaSaida(nome, obtido.toUtf8());
        EXPECT_EQ(obtido.toStdString(), test::golden(nome).toStdString()) << "see build/test-output/printing/" << c.golden;
    }
}

TEST(TotaisCertificado, BlocksWithoutABillingVariantIgnoreIt)
{
    for (Bloco bloco : {&totaisBrezanti, &totaisGuiaTransitoCaldevo})
        EXPECT_EQ(paginas(bloco, true).toStdString(), paginas(bloco, false).toStdString());
}

TEST(TotaisCertificado, VintorejaPrintsSeriesAndWeightAtTheirOwnPlacesWithEitherBillingMethod)
{
    const DadosTotaisCertificado d = dados();
    for (bool metodoC : {false, true}) {
        const TextosTotais t = totaisGuiaTransitoLumetaVintoreja(d, OpcoesTotais{metodoC, false, false}, 0);
        // Collects all texts at the place and not just the first, so comparing with a one-element
        // list fails on a missing text and also on a second one printed over it.
        const auto em = [&](int linha, int coluna) {
            QStringList textos;
            for (const TextoTotais& x : t)
                if (x.linha == linha && x.coluna == coluna)
                    textos << x.texto;
            return textos;
        };
        EXPECT_EQ(em(24, 25), QStringList{d.notas}) << metodoC;
        EXPECT_EQ(em(24, 55), QStringList{d.serie}) << metodoC;
        // The weight takes three decimals in 15 places: 12480.75 becomes 12.480,750, ten
        // characters after five blanks. The quantity takes two decimals in 10 places, so 1520
        // becomes 1.520,00 after two blanks.
        EXPECT_EQ(em(24, 71), QStringList{QStringLiteral("     12.480,750")}) << metodoC;
        EXPECT_EQ(em(24, 92), QStringList{QStringLiteral("  1.520,00")}) << metodoC;
    }
}

TEST(TotaisCertificado, ColumnsCountFromTheLayoutsLeftColumn)
{
    const DadosTotaisCertificado d = dados();
    const TextosTotais a = totaisCertificadoSanitario(d, {}, 0);
    const TextosTotais b = totaisCertificadoSanitario(d, {}, 5);
    // Stops the test on different sizes, since the loop indexes b by the positions of a.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].linha, a[i].linha);
        EXPECT_EQ(b[i].coluna, a[i].coluna + 5);
        EXPECT_EQ(b[i].texto, a[i].texto);
    }
}

TEST(TotaisCertificado, RemoveCharBlanksLineBreaksWithinTheTrimmedLength)
{
    struct Caso {
        const char* linha;
        const char* esperado;
    };
    // The length looked at is that of the trimmed text, but it is counted from the untrimmed
    // beginning. In "A\nB\r" it is 3, so the \r at position 3 stays. With two leading blanks
    // before A it is also 3 and ends at A, which leaves the \n at position 3. Breaks alone trim to
    // 0 and nothing is replaced.
    const Caso casos[] = {
        {"", ""},
        {"CARNE BOVINA", "CARNE BOVINA"},
        {"LINHA 1\r\nLINHA 2", "LINHA 1  LINHA 2"},
        {"A\nB\r", "A B\r"},                               // the trailing break lies beyond the trimmed length
        {"LINHA 1\r\nLINHA 2\r\n", "LINHA 1  LINHA 2\r\n"},
        {"  A\nB", "  A\nB"},                              // leading blanks shorten the length looked at
        {"\r\n", "\r\n"},
        {"A\tB\nC", "A\tB C"},                             // other control characters stay
    };
    for (const Caso& c : casos)
        EXPECT_EQ(removeChar(QString::fromLatin1(c.linha)), QString::fromLatin1(c.esperado)) << c.linha;
}

} // namespace totaiscertificado
} // namespace
