// The Pulvenor form on both backends: goods and services in their areas, the pages they continue
// on, the carry lines of each area, the held-back rows, the observations, the numbers, the
// preview and the goods read through the material's products.
#include "ImpressaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "printing/LayoutPulvenor.h"
#include "printing/PaginasContinuadas.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::desde;
using kavro::test::ImpressaoDbTest;
using kavro::test::ItemTeste;
using kavro::test::NotaTeste;

namespace {

// Codes run from 2001 upwards with quantity 1, so unit price and row total are the same amount.
// The numbering lets a test tell from SERVICO 14 that the fourteenth row was printed.
std::vector<ItemTeste> servicos(int n, double valor = 350)
{
    std::vector<ItemTeste> s;
    for (int i = 1; i <= n; ++i)
        s.push_back({2000 + i, 1, valor, valor, {}});
    return s;
}

// Repeats the arithmetic of the generated goods and must stay in step with it: row i is worth (10i
// + 0.5) times (100 + i), rounded to cents before adding. Rows 1 and 2 give 1060.50 and 2091.00,
// together 3151.50.
double somaGerados(int de, int ate)
{
    double s = 0;
    for (int i = de; i <= ate; ++i)
        s += std::round((10 * i + 0.5) * (100 + i) * 100) / 100;
    return s;
}

// The masks differ: the carry line has two leading digit places and the brought-forward line
// three, so the two helpers cannot share one.
QString carrega(double v) { return kATransportarPulvenor + formataTransporte("##,###,##0.00", v); }
QString traz(double v) { return kDeTransportePulvenor + formataTransporte("###,###,##0.00", v); }

} // namespace

class LayoutPulvenor : public ImpressaoDbTest {
protected:
    void SetUp() override
    {
        ImpressaoDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be tested here
        // before going on.
        if (IsSkipped())
            return;
        dialogs_ = std::make_unique<ui::ScopedScriptedDialogs>();
        // the preview's print button hands the job over
        dialogs_->onDialog("DotMatrixPreviewDialog", [](QDialog& d) {
            // The button is found by its object name. Clicking it prints and sets the dialog's
            // result, which is then handed back as the answer.
            d.findChild<QAbstractButton*>("B_Imprime")->click();
            return d.result();
        });
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of SetUp. After a skip the
        // pointer is null and resetting it does nothing.
        dialogs_.reset();
        ImpressaoDbTest::TearDown();
    }

    // The row's key is derived from the note's, so notes with different keys do not collide: 101
    // gives 1019. QString::arg writes a double with six significant digits, so the keys used here
    // have to stay short.
    void iss(double chave, double valor)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO)"
                            " VALUES (%1, %2, 11, 1, 1000, 5, %3)")
                 .arg(chave * 10 + 9)
                 .arg(chave)
                 .arg(valor));
    }

    std::unique_ptr<ui::ScopedScriptedDialogs> dialogs_;
};

TEST_P(LayoutPulvenor, PrintsItsGoldenPages)
{
    NotaTeste longa;
    longa.itens = 25;
    longa.observacoes = "ENTREGA PARCIAL DO PEDIDO 4471.\nCONFERIDO NA RECEPCAO.";
    NotaTeste mista;
    mista.itens = 3;
    mista.servicos = {{2001, 2, 175, 350, {}}};
    // An empty line in the middle and a sentence far longer than the others put both cases into
    // the golden page.
    mista.observacoes = "SERVICO DE PESAGEM NO MESMO DOCUMENTO.\n\nFRETE POR CONTA DO FORNECEDOR, CONFORME CONTRATO DE TRANSPORTE ANUAL NUMERO 88/2024 E SEU ADITIVO.";
    for (auto [golden, nota] : {std::pair{"pulvenor_25_mercadorias.txt", longa}, std::pair{"pulvenor_mercadorias_servicos.txt", mista}}) {
        insereNota(nota);
        iss(nota.chave, 17.5);
        // A new printer for each note, so the count of one job and the pages compared belong to
        // that note.
        Impressora imp;
        imprime_nota_entrada_pulvenor(nullptr, imp.printer, nota.chave);
        ASSERT_EQ(imp.enviados.size(), 1u) << golden;
        comparaComGolden(golden, imp.paginas());
        // Both notes keep the same default key, so the first must be deleted before the second is
        // inserted.
        apagaNotas();
    }
}

TEST_P(LayoutPulvenor, TwentyFiveGoodsRunTenNineAndSixWithTheCarryOn36AndTheBroughtForwardOn26)
{
    NotaTeste n;
    n.itens = 25;
    insereNota(n);
    Impressora imp;
    imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
    ASSERT_EQ(imp.numeroPaginas(0), 3u);
    struct Pagina {
        int primeiro, ultimo, linha;   // items and the line of the first
    };
    const Pagina paginas[] = {{1, 10, 26}, {11, 19, 27}, {20, 25, 27}};
    for (size_t p = 0; p < 3; ++p) {
        const QStringList linhas = imp.linhas(0, p);
        const Pagina& pg = paginas[p];
        for (int i = pg.primeiro; i <= pg.ultimo; ++i)
            EXPECT_EQ(celulas(linhas, pg.linha + i - pg.primeiro, 1, 5), QStringLiteral(" %1").arg(1000 + i)) << "page " << p + 1;
        // The first page has nothing to bring forward. On the others the amount covers the goods
        // of all earlier pages: page 3 shows the sum of items 1 to 19, not just of page 2.
        if (p > 0) {
            EXPECT_EQ(desde(linhas, 26, 2), traz(somaGerados(1, pg.primeiro - 1))) << "page " << p + 1;
        }
        // The carry is cumulative too, so it equals the amount the next page opens with; the last
        // page has none.
        if (p < 2) {
            EXPECT_EQ(desde(linhas, 36, 28), carrega(somaGerados(1, pg.ultimo))) << "page " << p + 1;
        }
    }
}

TEST_P(LayoutPulvenor, ThreeGoodsAndOneServiceShareOnePageWithTheServiceAndIssBoxes)
{
    NotaTeste n;
    n.itens = 3;
    n.servicos = {{2001, 2, 175, 350, {}}};
    insereNota(n);
    iss(n.chave, 17.5);
    Impressora imp;
    imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
    ASSERT_EQ(imp.numeroPaginas(0), 1u);
    const QStringList linhas = imp.linhas();
    EXPECT_EQ(celulas(linhas, 28, 11, 11), "MATERIAL 03");
    EXPECT_EQ(celulas(linhas, 42, 5, 10), "SERVICO 01");
    EXPECT_EQ(celulas(linhas, 42, 50, 7), "   2,00");
    EXPECT_EQ(celulas(linhas, 42, 65, 7), " 175,00");
    EXPECT_EQ(celulas(linhas, 42, 74, 10), "    350,00");
    EXPECT_EQ(celulas(linhas, 53, 84, 10), "    350,00") << "the service total";
    EXPECT_EQ(celulas(linhas, 48, 84, 10), "     17,50") << "the ISS";
    EXPECT_EQ(celulas(linhas, 84, 87, 6), "004711");
}

TEST_P(LayoutPulvenor, ServicesOnlyRunThirteenAPageFromLine42)
{
    NotaTeste n;
    n.itensExplicitos = servicos(30);
    insereNota(n);
    Impressora imp;
    imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
    ASSERT_EQ(imp.numeroPaginas(0), 3u);
    const QStringList p1 = imp.linhas(0, 0), p2 = imp.linhas(0, 1), p3 = imp.linhas(0, 2);
    EXPECT_EQ(celulas(p1, 42, 5, 10), "SERVICO 01");
    EXPECT_EQ(celulas(p1, 54, 5, 10), "SERVICO 13");
    EXPECT_EQ(desde(p1, 55, 28), carrega(13 * 350.0));
    EXPECT_EQ(desde(p2, 42, 2), traz(13 * 350.0));
    // Unlike the goods, services keep thirteen rows on a continued page: the brought-forward line
    // takes 42, the rows run from 43 to 55 and the carry moves down to 56. That leaves four for
    // page three, on 43 to 46.
    EXPECT_EQ(celulas(p2, 43, 5, 10), "SERVICO 14");
    EXPECT_EQ(celulas(p2, 55, 5, 10), "SERVICO 26");
    EXPECT_EQ(desde(p2, 56, 28), carrega(26 * 350.0));
    EXPECT_EQ(celulas(p3, 46, 5, 10), "SERVICO 30");
    // A page that is continued shows asterisks in the total and ISS boxes instead of amounts that
    // are not final.
    EXPECT_EQ(celulas(p1, 53, 86, 6), "******");
    EXPECT_EQ(celulas(p1, 48, 86, 6), "******");
    for (const QStringList& p : {p1, p2, p3})
        EXPECT_EQ(desde(p, 26, 1).trimmed(), "") << "no goods carry line for an empty goods area";
}

TEST_P(LayoutPulvenor, AnAreaWhoseTotalIsZeroGetsNoCarryLineAndItsRowsStayInTheArea)
{
    NotaTeste n;
    // Quantity, price and total are zero, so ten rows fill the first page and the sum to carry is
    // still zero.
    for (int i = 1; i <= 15; ++i)
        n.itensExplicitos.push_back({1000 + i, 0, 0, 0, {}});
    insereNota(n);
    Impressora imp;
    imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
    ASSERT_EQ(imp.numeroPaginas(0), 2u);
    const QStringList p1 = imp.linhas(0, 0), p2 = imp.linhas(0, 1);
    EXPECT_EQ(desde(p1, 36, 1).trimmed(), "");
    EXPECT_EQ(celulas(p2, 26, 1, 5), " 1011") << "no brought-forward line: the goods start on line 26";
    EXPECT_EQ(celulas(p2, 30, 1, 5), " 1015");
}

TEST_P(LayoutPulvenor, ObservationsFollowTheLastGoodsRowAsStored)
{
    NotaTeste n;
    n.itens = 12;
    // Windows line ends, an empty line and a line of 150 characters: the carriage returns must not
    // show up in the print, the empty line keeps its place and the long one is not wrapped.
    n.observacoes = "PRIMEIRA LINHA\r\n\r\n" + QString(150, u'x');
    insereNota(n);
    Impressora imp;
    imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
    const QStringList p2 = imp.linhas(0, 1);
    EXPECT_EQ(celulas(p2, 28, 1, 5), " 1012") << "goods 11 and 12 after the brought-forward line";
    EXPECT_EQ(desde(p2, 29, 2), "PRIMEIRA LINHA");
    EXPECT_EQ(desde(p2, 30, 1), "");
    EXPECT_EQ(desde(p2, 31, 2), QString(150, u'x')) << "a line as long as it is";
}

TEST_P(LayoutPulvenor, ContinuedPagesShowTheNumbersLastSixCharactersAndTheLastPageItsSixDigits)
{
    struct Case {
        double numero;
        const char *continuada, *ultima;
    };
    double chave = 100;
    // Continued pages cut the number to six characters but do not pad it, giving 234567 and 4711.
    // The last page pads to six digits but does not cut, giving 1234567 and 004711.
    for (const Case& c : {Case{1234567, "234567", "1234567"}, Case{4711, "4711", "004711"}}) {
        NotaTeste n;
        // A key of its own for each case, so both notes can be in the database together.
        n.chave = ++chave;
        n.numero = c.numero;
        // Twelve goods are two more than a page holds, which yields one continued page and one
        // last page.
        n.itens = 12;
        insereNota(n);
        Impressora imp;
        imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
        EXPECT_EQ(desde(imp.linhas(0, 0), 84, 87), c.continuada);
        EXPECT_EQ(desde(imp.linhas(0, 1), 84, 87), c.ultima);
    }
}

TEST_P(LayoutPulvenor, TheLastGoodsRowWaitingForManyServicesStillEndsWithEveryRow)
{
    NotaTeste n;
    n.itens = 5;
    n.servicos = servicos(20);
    insereNota(n);
    Impressora imp;
    imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
    ASSERT_EQ(imp.enviados.size(), 1u);
    ASSERT_EQ(imp.numeroPaginas(0), 2u);
    const QStringList p1 = imp.linhas(0, 0), p2 = imp.linhas(0, 1);
    EXPECT_EQ(celulas(p1, 29, 1, 5), " 1004");
    EXPECT_EQ(desde(p1, 30, 28), carrega(somaGerados(1, 4))) << "the fifth goods row waits";
    EXPECT_EQ(celulas(p1, 54, 5, 10), "SERVICO 13");
    EXPECT_EQ(celulas(p2, 27, 1, 5), " 1005");
    EXPECT_EQ(celulas(p2, 43, 5, 10), "SERVICO 14");
    EXPECT_EQ(celulas(p2, 49, 5, 10), "SERVICO 20");
    EXPECT_EQ(usoInterno(n.chave), "I");
}

TEST_P(LayoutPulvenor, OpensThePreviewNeverTheSetupAndMarksOnlyWhatIsPrinted)
{
    NotaTeste n;
    n.itens = 2;
    insereNota(n);
    {
        // Replaces the printing answer of SetUp for one preview; the second print further down
        // goes through the button again.
        dialogs_->answerDialog("DotMatrixPreviewDialog", [](QDialog&) { return int(QDialog::Rejected); });
        Impressora imp;
        imp.printer.Tag = 0;
        // Closing the preview leaves by Abort and without a message, so a caller must expect the
        // exception as a plain cancel.
        EXPECT_THROW(imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave), Abort);
        EXPECT_TRUE(imp.printer.OpcoesPreview.Preview);
        ASSERT_EQ(dialogs_->dialogsRun().size(), 1u) << "the preview, no set-up";
        EXPECT_EQ(dialogs_->dialogsRun()[0].className, "kavro::dotmatrix::DotMatrixPreviewDialog");
        EXPECT_TRUE(dialogs_->shown().empty()) << "a closed preview shows no message";
        EXPECT_TRUE(imp.enviados.empty());
        // The note is marked when its job is sent, so a preview that was closed leaves the mark
        // empty.
        EXPECT_EQ(usoInterno(n.chave), "");
        EXPECT_EQ(imp.printer.Tag, 0);
    }
    Impressora imp;
    imp.printer.Tag = 0;
    imprime_nota_entrada_pulvenor(nullptr, imp.printer, n.chave);
    // The count runs on from the first attempt: one closed preview and one that was printed from.
    EXPECT_EQ(dialogs_->dialogsRun().size(), 2u) << "the preview again, printed from";
    EXPECT_EQ(imp.enviados.size(), 1u);
    EXPECT_EQ(imp.enviados.at(0).settings.pitch, dotmatrix::S12cpp);
    EXPECT_EQ(usoInterno(n.chave), "I");
}

TEST_P(LayoutPulvenor, AMaterialWithTwoProductsPrintsItsItemOnce)
{
    // Two products for material 1001, with different units and classifications: a plain join on
    // the material would return its item twice.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
         " VALUES (1, 1001, 'KG', 1)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
         " VALUES (2, 1001, 'CX', 2)");
    NotaTeste n;
    n.itens = 2;
    insereNota(n);
    const DadosNotaEntrada dados = leNotaEntrada(layoutPulvenor(), n.chave);
    // Two goods must give two items, not three.
    ASSERT_EQ(dados.itens.size(), 2u);
    EXPECT_EQ(dados.itens[0].valor("CODIGO_CLASSIFICACAO").toString(), "A01") << "the classification of the material's product";
    EXPECT_EQ(dados.itens[0].valor("TIPO_MATERIAL").toString(), "P");
    // Material 1002 has no product, yet its item is still read, with an empty classification.
    EXPECT_TRUE(dados.itens[1].valor("CODIGO_CLASSIFICACAO").isNull()) << "a material without product has none";
}

// Runs the tests above on both databases; without it they would not be executed.
KAVRO_DB_TEST_SUITE(LayoutPulvenor);
