// The Norvesa, Tebrano, Quelvaria and Pelvin forms on both backends: golden pages, the amount in
// words with the titles on its running line, the observation pieces and the limit of 20 lines.
#include "ImpressaoTestSupport.h"

#include "core/TExtenso.h"
#include "core/U_Utilitarios_Texto.h"
#include "printing/LayoutsLimiteItens.h"

#include <gtest/gtest.h>

namespace {
namespace layoutslimiteitens {

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::desde;
using kavro::test::ImpressaoDbTest;
using kavro::test::ItemTeste;
using kavro::test::NotaTeste;

using Layout = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);

// 655.716.316,42: 120 characters in words, "dezesseis" across characters 80 and 81.
constexpr double kValor120 = 655716316.42;
// 410.700,18: 60 characters in words.
constexpr double kValor60 = 410700.18;

// The same length gives the same text on each call, so a test can store an observation and later
// build the expected piece again. It is a function of the length alone because verificaLimiteItens
// takes it as a pointer.
QString observacao(int tamanho) { return kavro::test::alfabeto(tamanho); }

// Items of several kinds: a detail text, zero values, a material whose name passes 40 characters.
std::vector<ItemTeste> itensVariados()
{
    return {{1001, 30, 3850, 115500, "BOI GORDO LOTE 12"}, {1002, 0, 0, 0, {}}, {3001, 500, 2.5, 1250, {}}};
}

// Adds nothing to the base fixture; the type is needed because TEST_P takes the suite's name from
// it.
class LayoutsLimiteItens : public ImpressaoDbTest {};

// Compares whole pages with stored ones, so a shift in any cell of these five invoices shows up,
// including cells the narrower tests below don't read.
TEST_P(LayoutsLimiteItens, EachLayoutPrintsItsGoldenPage)
{
    struct Case {
        const char* golden;
        Layout layout;
        NotaTeste nota;
    };
    // The words of this amount need two lines and there are more titles than the form prints, so
    // both the wrapping and the cut after the third title are on this page.
    NotaTeste norvesa120;
    norvesa120.empresa = 1;
    norvesa120.valorTotal = kValor120;
    norvesa120.titulos = 5;
    norvesa120.itensExplicitos = itensVariados();
    norvesa120.observacoes = "GADO PARA ABATE CONFORME GTA 556677, SERIE B.\nPESAGEM NA BALANCA RODOVIARIA DA PLANTA, DESCONTO DE JEJUM.";
    NotaTeste norvesa60;
    norvesa60.empresa = 1;
    norvesa60.valorTotal = kValor60;
    norvesa60.titulos = 3;
    // Twenty items fill the form to its limit; without observations the page is still accepted.
    norvesa60.itens = 20;
    norvesa60.transportadora = 0;
    NotaTeste tebrano;
    // Company 3 makes the Quelvaria entry point print Tebrano's form, which is what this golden
    // page holds.
    tebrano.empresa = 3;
    tebrano.valorTotal = kValor120;
    tebrano.titulos = 5;
    tebrano.itensExplicitos = itensVariados();
    tebrano.observacoes = observacao(90);
    NotaTeste quelvaria;
    quelvaria.empresa = 1;
    quelvaria.itens = 0;
    // Three hundred characters are split into pieces of 133, 133 and 34, printed here without a
    // single item above them.
    quelvaria.observacoes = observacao(300);
    NotaTeste pelvin;
    pelvin.empresa = 1;
    pelvin.itensExplicitos = {{3001, 12, 4.1, 49.2, {}}, {1002, 8, 3010, 24080, "VACA DE DESCARTE LOTE 7"}};
    pelvin.observacoes = observacao(140);
    pelvin.propriedade = true;
    for (const Case& c : {Case{"norvesa_extenso_120.txt", &imprime_nota_entrada_norvesa, norvesa120},
                          Case{"norvesa_extenso_60.txt", &imprime_nota_entrada_norvesa, norvesa60},
                          Case{"tebrano_pela_quelvaria.txt", &imprime_nota_entrada_quelvaria, tebrano},
                          Case{"quelvaria_observacao_300.txt", &imprime_nota_entrada_quelvaria, quelvaria},
                          Case{"pelvin_bairro.txt", &ImprimeNotaEntradaPelvin, pelvin}}) {
        insereNota(c.nota);
        Impressora imp;
        c.layout(nullptr, imp.printer, c.nota.chave);
        ASSERT_EQ(imp.enviados.size(), 1u) << c.golden;
        comparaComGolden(c.golden, imp.paginas());
        EXPECT_EQ(usoInterno(c.nota.chave), "I") << c.golden;
        // None of these invoices sets a key, so they share the default one. Each must be gone
        // before the next is inserted.
        apagaNotas();
    }
}

TEST_P(LayoutsLimiteItens, TheAmountInWordsRunsFromLine27AndTheTitlesFollowOnItsLastLine)
{
    struct Case {
        const char* what;
        double valor;
        int titulos;
        // The expected line of each piece and of each title, in order. An empty list means that
        // none is printed.
        std::vector<int> linhasPecas, linhasTitulos;
    };
    const std::vector<Case> cases = {
        {"120 characters", kValor120, 5, {27, 28}, {28, 29, 30}},
        {"60 characters", kValor60, 3, {27}, {27, 28, 29}},
        {"three pieces", 7777777777777.77, 4, {27, 28, 29}, {29, 30, 31}},
        {"no titles", kValor60, 0, {27}, {}},
    };
    double chave = 800;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = 1;
        n.itens = 1;
        n.valorTotal = c.valor;
        n.titulos = c.titulos;
        insereNota(n);
        Impressora imp;
        imprime_nota_entrada_norvesa(nullptr, imp.printer, n.chave);
        const QStringList linhas = imp.linhas();
        // The page carries capitals without accents, so the expected words go through the same two
        // steps before they are cut.
        const QString palavras = core::removeAcentos(core::valorPorExtenso(c.valor).toUpper());
        for (size_t k = 0; k < c.linhasPecas.size(); ++k) {
            const QString peca = palavras.mid(int(k) * 80, 80);
            const int linha = c.linhasPecas[k];
            // Column 13 is the blank before the text, which starts at column 14. One extra cell is
            // read so that a piece shifted to the left fails.
            EXPECT_EQ(celulas(linhas, linha, 13, int(peca.size()) + 1).toStdString(), (u' ' + peca).toStdString()) << c.what << " " << k;
            // The cell after the piece must be blank: column 94 for a full piece of 80, column 74
            // for one of 60.
            EXPECT_EQ(celulas(linhas, linha, 14 + int(peca.size()), 1).trimmed(), "") << c.what << " piece " << k << " ends there";
        }
        for (size_t k = 0; k < c.linhasTitulos.size(); ++k) {
            const int linha = c.linhasTitulos[k];
            const int t = int(k) + 1;
            EXPECT_EQ(celulas(linhas, linha, 101, 6), QStringLiteral("4711/%1").arg(t)) << c.what;
            // The due dates are ten days apart, so the third title expects 25/04/2024, and its
            // amount below is 500.25 times 3, or 1500.75.
            EXPECT_EQ(celulas(linhas, linha, 123, 10), QDate(2024, 4, 5).addDays(10 * (t - 1)).toString("dd/MM/yyyy")) << c.what;
            EXPECT_EQ(celulas(linhas, linha, 145, 10), formataValor10(500.25 * t)) << c.what;
        }
        for (const QString& l : linhas)
            EXPECT_FALSE(l.contains("4711/4")) << c.what << ": a fourth title is never printed";
    }
}

TEST_P(LayoutsLimiteItens, TheWordsAreCutAtEightyCharactersInsideAWord)
{
    const QString palavras = core::removeAcentos(core::valorPorExtenso(kValor120).toUpper());
    // These two checks guard the test data. If the wording of the amount changed, the cut would
    // fall elsewhere and the column checks below would no longer test a split word.
    ASSERT_EQ(palavras.size(), 120);
    ASSERT_EQ(palavras.mid(78, 4), "DEZE") << "a word across characters 80 and 81";
    NotaTeste n;
    n.empresa = 1;
    n.itens = 1;
    n.valorTotal = kValor120;
    n.titulos = 2;
    insereNota(n);
    Impressora norvesa;
    imprime_nota_entrada_norvesa(nullptr, norvesa.printer, n.chave);
    // The text starts at column 14, so character 76 is at 14 + 75 = 89 and the five cells end with
    // the "DE" of the split word.
    EXPECT_EQ(celulas(norvesa.linhas(), 27, 89, 5), " E DE") << "characters 76 to 80 end at column 93";
    EXPECT_EQ(celulas(norvesa.linhas(), 28, 14, 7), "ZESSEIS");

    // Tebrano prints the first 80 characters only, at 22,58, and two titles on lines 22 and 23
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET CODIGO_EMPRESA = 3");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_EMPRESA = 3");
    // Both entry points must choose Tebrano's form for company 3. The same invoice is printed
    // again each time; the earlier prints don't prevent it.
    for (Layout despachante : {&imprime_nota_entrada_quelvaria, &ImprimeNotaEntradaPelvin}) {
        Impressora tebrano;
        despachante(nullptr, tebrano.printer, n.chave);
        const QStringList linhas = tebrano.linhas();
        EXPECT_EQ(desde(linhas, 22, 58), palavras.left(80));
        EXPECT_EQ(celulas(linhas, 22, 1, 6), "4711/1");
        EXPECT_EQ(celulas(linhas, 22, 22, 10), formataValor10(500.25));
        EXPECT_EQ(celulas(linhas, 22, 40, 10), "05/04/2024");
        EXPECT_EQ(celulas(linhas, 23, 1, 6), "4711/2");
        EXPECT_EQ(celulas(linhas, 30, 65, 3), "A01") << "the items of Tebrano's form from line 30";
        // The page length belongs to the form actually printed: 86 lines here, against the 100 of
        // Pelvin's own form.
        EXPECT_EQ(tebrano.enviados.at(0).settings.lines, 86);
    }
}

TEST_P(LayoutsLimiteItens, TheLimitCountsItemsAndObservationPiecesAndRefusesAfterTheLastIsWritten)
{
    // Each row gives the entry point, the company, the items, the length of the observation and
    // whether the print must succeed. Items and pieces are added: 17 + 3 is 20 and passes, 18 + 3
    // is 21 and is refused. The blank line Quelvaria leaves before its pieces isn't counted, or 17
    // + 3 would fail as well.
    verificaLimiteItens(
        {
            {"Norvesa 20 items", &imprime_nota_entrada_norvesa, 1, 20, 0, true},
            {"Norvesa 18 items + 2 pieces", &imprime_nota_entrada_norvesa, 1, 18, 160, true},
            {"Norvesa 20 items + 1 piece", &imprime_nota_entrada_norvesa, 1, 20, 10, false},
            {"Quelvaria 17 items + 3 pieces", &imprime_nota_entrada_quelvaria, 1, 17, 300, true},
            {"Quelvaria 18 items + 3 pieces", &imprime_nota_entrada_quelvaria, 1, 18, 300, false},
            {"Pelvin 21 items", &ImprimeNotaEntradaPelvin, 1, 21, 0, false},
            {"Tebrano through Pelvin, 20 items + 1 piece", &ImprimeNotaEntradaPelvin, 3, 20, 10, false},
        },
        900, &observacao);
}

TEST_P(LayoutsLimiteItens, ARefusedPageHasItsLastPieceWrittenAndNothingBelowIt)
{
    NotaTeste n;
    n.empresa = 1;
    n.itens = 20;
    n.observacoes = observacao(10);
    insereNota(n);
    // Reads and composes the page directly instead of calling the layout, so that the half-written
    // page of a refused invoice can be looked at.
    const DadosNotaEntrada dados = leNotaEntrada(layoutNorvesa(), n.chave);
    dotmatrix::DotMatrixPrinter p;
    p.Abrir();
    // False reports the refusal. The page keeps what was written before it, since the count is
    // checked after the line is printed.
    EXPECT_FALSE(compoeNotaEntrada(layoutNorvesa(), dados, p));
    const QStringList linhas = kavro::test::linhasDaPagina(*p.job(), 0);
    EXPECT_EQ(celulas(linhas, 52, 1, 4), "1020") << "the 20th item on line 52";
    EXPECT_EQ(desde(linhas, 53, 11), observacao(10)) << "the piece written before the stop";
    EXPECT_EQ(linhas.size(), 53) << "no totals, carrier or volumes";
}

TEST_P(LayoutsLimiteItens, QuelvariaPutsABlankLineBeforeThePiecesOf133)
{
    struct Case {
        const char* what;
        Layout layout;
        int itens, primeiraPeca;
    };
    const QString texto = observacao(300);
    for (const Case& c : {Case{"Quelvaria without items", &imprime_nota_entrada_quelvaria, 0, 30},
                          Case{"Quelvaria with 2 items", &imprime_nota_entrada_quelvaria, 2, 32},
                          Case{"Pelvin with 2 items", &ImprimeNotaEntradaPelvin, 2, 29}}) {
        NotaTeste n;
        n.empresa = 1;
        n.itens = c.itens;
        n.observacoes = texto;
        insereNota(n);
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        const QStringList linhas = imp.linhas();
        EXPECT_EQ(desde(linhas, c.primeiraPeca - 1, 1).trimmed(), "") << c.what << ": the blank line";
        EXPECT_EQ(desde(linhas, c.primeiraPeca, 22), texto.mid(0, 133)) << c.what;
        EXPECT_EQ(desde(linhas, c.primeiraPeca + 1, 22), texto.mid(133, 133)) << c.what;
        EXPECT_EQ(desde(linhas, c.primeiraPeca + 2, 22), texto.mid(266)) << c.what;
        EXPECT_EQ(texto.mid(266).size(), 34);
        // The next case inserts an invoice with the same default key.
        apagaNotas();
    }
}

TEST_P(LayoutsLimiteItens, AnEmptyDetailPrintsTheMaterialsNameCutTo40AndPelvinThePartysDistrict)
{
    NotaTeste n;
    n.empresa = 1;
    n.itensExplicitos = {{3001, 12, 4.1, 49.2, {}}};
    insereNota(n);
    Impressora imp;
    ImprimeNotaEntradaPelvin(nullptr, imp.printer, n.chave);
    const QStringList linhas = imp.linhas();
    // Forty characters of the name and the blank cell after them: the 41st cell shows that the
    // name was cut there.
    EXPECT_EQ(desde(linhas, 26, 21).left(41), "SAL MINERAL PROTEINADO PARA BOVINOS DE C ");
    EXPECT_EQ(desde(linhas, 17, 89).left(6), "CENTRO");
    EXPECT_EQ(imp.enviados.at(0).settings.lines, 100);
}

KAVRO_DB_TEST_SUITE(LayoutsLimiteItens);

} // namespace layoutslimiteitens
} // namespace
