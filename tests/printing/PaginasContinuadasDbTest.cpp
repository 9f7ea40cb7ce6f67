// ZelmoCastrino and the three Norvesa continuation forms on both backends: golden pages, the
// break rule with the observation rows, the carry lines, the asterisks, the last page and the
// closing: set-up once, marking only once the job is handed over, discarded on any stop.
#include "ImpressaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "printing/LayoutsPaginasContinuadas.h"
#include "printing/PaginasContinuadas.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

namespace {
namespace paginascontinuadas {

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::desde;
using kavro::test::ImpressaoDbTest;
using kavro::test::ItemTeste;
using kavro::test::NotaTeste;

using Layout = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);

// The sum of the generated items 1..n (quantity 10i + 0.5, unit value 100 + i).
double somaGerados(int n)
{
    double s = 0;
    // Each item is rounded to cents before it is added, since the carry is a sum of item values in
    // cents. For two items: 10.5 x 101 = 1060.50 and 20.5 x 102 = 2091.00, together 3151.50.
    for (int i = 1; i <= n; ++i)
        s += std::round((10 * i + 0.5) * (100 + i) * 100) / 100;
    return s;
}

// The value goes through the printing code's own formatter, so these checks concern the label, the
// amount and the place; the look of the number is left to the golden pages.
QString transporte(const QString& texto, double valor) { return texto + formataTransporte("##,###,##0.00", valor); }

class PaginasContinuadas : public ImpressaoDbTest {};

TEST_P(PaginasContinuadas, EachLayoutPrintsItsGoldenPages)
{
    struct Case {
        const char* golden;
        Layout layout;
        int itens;
        QString observacoes;
    };
    const QString obs = "ENTREGA DE LOTES DA SEMANA 15.\nPESAGEM INDIVIDUAL CONFORME ROMANEIO.";
    // The long cases have one item more than the layout's first page holds (32, 25, 24 and 25), so
    // each golden file covers a carry and a last page.
    for (const Case& c : {Case{"zelmo_33_itens.txt", &ImpressaoNotaEntradaZelmoCastrino, 33, obs},
                          Case{"zelmo_sem_itens.txt", &ImpressaoNotaEntradaZelmoCastrino, 0, obs},
                          Case{"continuo_26_itens.txt", &imprime_nota_entrada_norvesa_continuo, 26, obs},
                          Case{"bortenha_25_itens.txt", &imprime_nota_entrada_norvesa_bortenha, 25, obs},
                          Case{"serrovel_26_itens.txt", &imprime_nota_entrada_norvesa_serrovel, 26, {}}}) {
        NotaTeste n;
        n.empresa = 1;
        n.itens = c.itens;
        n.observacoes = c.observacoes;
        insereNota(n);
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        // Both pages go out in a single job, so one hand-over is expected even for a continued
        // invoice.
        ASSERT_EQ(imp.enviados.size(), 1u) << c.golden;
        comparaComGolden(c.golden, imp.paginas());
        EXPECT_EQ(usoInterno(n.chave), "I") << c.golden;
        // Each pass inserts its invoice under the same default key, so the one before has to be
        // gone.
        apagaNotas();
    }
}

// Tries each layout around its page limit. Without observations the page is filled to its last
// item line and the next item opens page 2. With observations their rows count as well, and if
// they do not fit, the last item moves over with them.
TEST_P(PaginasContinuadas, ItemsFillAPageAndTheNextItemCarriesTheSubtotalOver)
{
    struct Case {
        const char* what;
        Layout layout;
        int itens, observacao;
        // Item lines on page 1, both ends included: 24 to 55 is 32 items. When the page is
        // continued, the carry line comes right after the last of them.
        int primeiraLinha, ultimaLinhaPagina1;   // items of page 1
        int itensPagina1;
        int linhaTransporte;                      // 0: one page
    };
    // Observations wrap at 130 characters. 300 of them take 3 rows, and 30 + 3 is more than 32, so
    // page 1 stops at 29 items. 200 take 2 rows, and 24 + 2 is more than 25, so it stops at 23.
    const std::vector<Case> cases = {
        {"ZelmoCastrino 32", &ImpressaoNotaEntradaZelmoCastrino, 32, 0, 24, 55, 32, 0},
        {"ZelmoCastrino 33", &ImpressaoNotaEntradaZelmoCastrino, 33, 0, 24, 55, 32, 56},
        {"ZelmoCastrino 30 + 300 characters", &ImpressaoNotaEntradaZelmoCastrino, 30, 300, 24, 52, 29, 53},
        {"continuo 25", &imprime_nota_entrada_norvesa_continuo, 25, 0, 28, 52, 25, 0},
        {"continuo 26", &imprime_nota_entrada_norvesa_continuo, 26, 0, 28, 52, 25, 53},
        {"continuo 24 + 2 observation rows", &imprime_nota_entrada_norvesa_continuo, 24, 200, 28, 50, 23, 51},
        {"bortenha 24", &imprime_nota_entrada_norvesa_bortenha, 24, 0, 28, 51, 24, 0},
        {"bortenha 25", &imprime_nota_entrada_norvesa_bortenha, 25, 0, 28, 51, 24, 52},
        {"serrovel 26", &imprime_nota_entrada_norvesa_serrovel, 26, 0, 26, 50, 25, 51},
    };
    // A key of its own for each case lets the invoices stay in the tables side by side without
    // being deleted between passes.
    double chave = 100;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = 1;
        n.itens = c.itens;
        // A run without spaces gives the wrapping no word to break at, so the number of rows
        // depends on the length alone.
        n.observacoes = QString(c.observacao, u'x');
        insereNota(n);
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        ASSERT_EQ(imp.enviados.size(), 1u) << c.what;
        const QStringList p1 = imp.linhas(0, 0);
        // The item code starts one column further left in the bortenha layout; the generated codes
        // run from 1001 upwards.
        const int codigo = c.layout == &imprime_nota_entrada_norvesa_bortenha ? 1 : 2;
        for (int k = 0; k < c.itensPagina1; ++k)
            EXPECT_EQ(celulas(p1, c.primeiraLinha + k, codigo, 4), QString::number(1001 + k)) << c.what << " item " << k + 1;
        if (c.linhaTransporte == 0) {
            EXPECT_EQ(imp.numeroPaginas(0), 1u) << c.what;
            continue;
        }
        // An assertion and not an expectation, because the lines below read page 2.
        ASSERT_EQ(imp.numeroPaginas(0), 2u) << c.what;
        const double soma = somaGerados(c.itensPagina1);
        EXPECT_EQ(desde(p1, c.linhaTransporte, 10), transporte(kATransportar, soma)) << c.what;
        const QStringList p2 = imp.linhas(0, 1);
        EXPECT_EQ(desde(p2, c.primeiraLinha, 10), transporte(kDeTransporte, soma)) << c.what;
        EXPECT_EQ(celulas(p2, c.primeiraLinha + 1, codigo, 4), QString::number(1001 + c.itensPagina1)) << c.what;
        if (c.observacao > 0) {
            EXPECT_EQ(desde(p2, c.primeiraLinha + 1 + c.itens - c.itensPagina1, 1).trimmed(), QString(130, u'x'))
                << c.what << ": the observations below the last item";
        }
    }
}

TEST_P(PaginasContinuadas, ZeroAndNegativeValuesAreCarriedThoughNotPrinted)
{
    NotaTeste n;
    n.empresa = 1;
    // Item 5 is worth -50, item 6 is worth 0 and the other 31 are worth 10 each; the 33rd is there
    // to force the carry.
    for (int i = 1; i <= 33; ++i)
        n.itensExplicitos.push_back({1000 + i, 1, i == 5 ? -50.0 : i == 6 ? 0.0 : 10.0, i == 5 ? -50.0 : i == 6 ? 0.0 : 10.0, {}});
    insereNota(n);
    Impressora imp;
    ImpressaoNotaEntradaZelmoCastrino(nullptr, imp.printer, n.chave);
    const QStringList p1 = imp.linhas(0, 0);
    // The carry adds what the items are worth, not what is visible in their boxes: 300 - 50 = 250.
    // Summing the printed values alone would give 300.
    EXPECT_EQ(desde(p1, 56, 10), transporte(kATransportar, 30 * 10.0 - 50)) << "32 items: 30 of 10, one of -50, one of 0";
    EXPECT_EQ(celulas(p1, 28, 86, 3), "001");
    EXPECT_EQ(celulas(p1, 28, 105, 42).trimmed(), "") << "the value boxes of the negative item stay blank";
    EXPECT_EQ(celulas(p1, 29, 105, 42).trimmed(), "") << "and those of the zero item";
    EXPECT_EQ(celulas(p1, 30, 137, 10), "     10,00");
    EXPECT_EQ(desde(imp.linhas(0, 1), 24, 10), transporte(kDeTransporte, 250));
}

TEST_P(PaginasContinuadas, AnInvoiceWithoutItemsPrintsTheHeaderTheBoxesTheCarrierAndTheStub)
{
    NotaTeste n;
    n.empresa = 1;
    n.itens = 0;
    // The text is long enough for three rows, so the blank lines checked below show that
    // observations are left out when there is no item for them to follow.
    n.observacoes = QString(300, u'x');
    insereNota(n);
    Impressora imp;
    ImpressaoNotaEntradaZelmoCastrino(nullptr, imp.printer, n.chave);
    ASSERT_EQ(imp.numeroPaginas(0), 1u);
    const QStringList linhas = imp.linhas();
    for (int l = 18; l <= 58; ++l)
        EXPECT_EQ(desde(linhas, l, 1).trimmed(), "") << "line " << l << ": no item, observation or carry";
    EXPECT_EQ(celulas(linhas, 64, 3, 24), "TRANSPORTES ESTRELA LTDA");
    EXPECT_EQ(celulas(linhas, 83, 35, 43), "Cliente: 00000042 - PECUARIA BOA VISTA LTDA");
}

TEST_P(PaginasContinuadas, TheStubCutsTheClientWithItsLabelTo60)
{
    exec("UPDATE KAVRO_VEN.ENTIDADE SET NOME = 'AGROPECUARIA E COMERCIO DE BOVINOS DA REGIAO CENTRO-OESTE LTDA' WHERE ID_ENTIDADE = 10");
    NotaTeste n;
    n.empresa = 1;
    n.itens = 1;
    insereNota(n);
    Impressora imp;
    ImpressaoNotaEntradaZelmoCastrino(nullptr, imp.printer, n.chave);
    const QStringList linhas = imp.linhas();
    // The label, the code and the dash take 20 of the 60 characters, which leaves 40 for the name,
    // cut in the middle of REGIAO. The five blanks up to column 99 show that the cut text does not
    // run into the total at column 100.
    EXPECT_EQ(celulas(linhas, 83, 35, 65), "Cliente: 00000042 - AGROPECUARIA E COMERCIO DE BOVINOS DA RE     ");
    EXPECT_EQ(celulas(linhas, 83, 100, 21), "Valor Total: 1.210,50");
}

TEST_P(PaginasContinuadas, AContinuedPageHasItsBoxesFilledWithTheLayoutsOwnAsterisks)
{
    struct Case {
        const char* what;
        Layout layout;
        int itens;
        std::vector<std::tuple<int, int, const char*>> asteriscos;   // line, column, text
    };
    const char* k8 = "********";
    // Each invoice is one item over its layout's first page, so page 1 is a continued page and
    // page 2 the last. The positions differ by layout because each form has its boxes elsewhere.
    const std::vector<Case> cases = {
        {"ZelmoCastrino", &ImpressaoNotaEntradaZelmoCastrino, 33,
         {{59, 17, k8}, {59, 82, k8}, {59, 150, k8}, {61, 115, k8}, {64, 101, "* "}, {66, 129, "** "}, {68, 55, "***** "},
          {68, 76, "***** "}}},
        {"continuo", &imprime_nota_entrada_norvesa_continuo, 26,
         {{57, 17, k8}, {57, 145, k8}, {59, 85, k8}, {63, 2, k8}, {63, 99, "* "}, {65, 126, "** "}, {67, 126, k8}, {67, 151, k8}}},
        {"bortenha", &imprime_nota_entrada_norvesa_bortenha, 25,
         {{53, 18, k8}, {56, 19, k8}, {60, 92, "* "}, {62, 3, k8}, {62, 119, "** "}, {65, 117, k8}, {65, 145, k8}}},
        {"serrovel", &imprime_nota_entrada_norvesa_serrovel, 26,
         {{52, 19, k8}, {54, 145, k8}, {58, 99, "* "}, {60, 96, k8}, {60, 126, "** "}, {62, 125, k8}, {62, 149, k8}}},
    };
    double chave = 200;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = 1;
        n.itens = c.itens;
        insereNota(n);
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        const QStringList p1 = imp.linhas(0, 0);
        for (const auto& [linha, coluna, texto] : c.asteriscos) {
            const QString t = QString::fromLatin1(texto);
            // The comparison takes as many cells as the text has, so the blank after a short mark
            // such as "* " is checked too.
            EXPECT_EQ(celulas(p1, linha, coluna, int(t.size())), t) << c.what << " " << linha << "," << coluna;
        }
        // the last page has the values in place of the asterisks
        for (const QString& l : imp.linhas(0, 1))
            EXPECT_FALSE(l.contains("****")) << c.what;
    }
}

TEST_P(PaginasContinuadas, TheSetupComesOnceAndTheInvoiceIsMarkedOnlyWhenTheJobIsHandedOver)
{
    NotaTeste n;
    n.empresa = 1;
    n.itens = 30;
    insereNota(n);
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        Impressora imp;
        // Tag 0 makes the first layout ask for the set-up. The second prints on the same printer
        // object, so one dialog for two jobs shows that the accepted set-up is kept.
        imp.printer.Tag = 0;
        imprime_nota_entrada_norvesa_continuo(nullptr, imp.printer, n.chave);
        imprime_nota_entrada_norvesa_serrovel(nullptr, imp.printer, n.chave);
        EXPECT_EQ(dialogs.dialogsRun().size(), 1u);
        EXPECT_EQ(imp.enviados.size(), 2u);
    }
    struct Case {
        const char* what;
        std::function<void(Impressora&, ui::ScriptedDialogService&)> prepara;
        // Tells an output failure, which comes out as an Error, from the user's own stop, which
        // comes out as an Abort.
        bool erro;
    };
    const std::vector<Case> cases = {
        {"a cancelled set-up",
         [](Impressora& imp, ui::ScriptedDialogService& d) {
             imp.printer.Tag = 0;
             d.answerDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Rejected); });
         },
         false},
        {"a preview closed without printing",
         [](Impressora& imp, ui::ScriptedDialogService& d) {
             imp.printer.OpcoesPreview.Preview = true;
             d.answerDialog("DotMatrixPreviewDialog", [](QDialog&) { return int(QDialog::Rejected); });
         },
         false},
        {"an output that fails",
         [](Impressora& imp, ui::ScriptedDialogService&) {
             // The failure comes at the hand-over itself, after composing is done, which is the
             // last moment at which the invoice could be marked too early.
             imp.printer.setHandOver([](const dotmatrix::DotMatrixJob&) { throw Error("Impressora desligada."); });
         },
         true},
    };
    for (const Case& c : cases) {
        // The two prints above marked this invoice, and without clearing the mark the check for an
        // empty one would fail in every case.
        exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL");
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        c.prepara(imp, dialogs);
        if (c.erro) {
            EXPECT_THROW(ImpressaoNotaEntradaZelmoCastrino(nullptr, imp.printer, n.chave), Error) << c.what;
        }
        else
            EXPECT_THROW(ImpressaoNotaEntradaZelmoCastrino(nullptr, imp.printer, n.chave), Abort) << c.what;
        EXPECT_TRUE(imp.enviados.empty()) << c.what;
        // A job left open would still hold the composed pages, so a stop has to close it as well
        // as send nothing.
        EXPECT_FALSE(imp.printer.jobOpen()) << c.what;
        EXPECT_EQ(usoInterno(n.chave), "") << c.what << ": not marked";
    }

    // a preview printed from counts as handed over
    ui::ScopedScriptedDialogs dialogs;
    // The script presses the dialog's own print button and returns the result the dialog then has,
    // so it is the button that decides the outcome and not the script.
    dialogs.answerDialog("DotMatrixPreviewDialog", [](QDialog& d) {
        d.findChild<QAbstractButton*>("B_Imprime")->click();
        return d.result();
    });
    Impressora imp;
    imp.printer.OpcoesPreview.Preview = true;
    ImpressaoNotaEntradaZelmoCastrino(nullptr, imp.printer, n.chave);
    EXPECT_EQ(imp.enviados.size(), 1u);
    EXPECT_EQ(usoInterno(n.chave), "I");
}

TEST_P(PaginasContinuadas, AnErrorWhileComposingDiscardsThePagesAlreadyComposed)
{
    NotaTeste n;
    n.empresa = 1;
    // 40 items need two pages, 32 on the first and 8 on the second, so there is a finished page to
    // throw away when the error comes.
    n.itens = 40;
    insereNota(n);
    // A copy of the real layout with one step replaced: the pages are composed as usual until the
    // hook after the totals throws.
    DescricaoLayout falha = layoutZelmoCastrino();
    falha.aposTotais = [](const DadosNotaEntrada&, dotmatrix::DotMatrixPrinter&) { throw Error("falha na composição"); };
    Impressora imp;
    EXPECT_THROW(imprimeNotaEntrada(falha, nullptr, imp.printer, n.chave), Error);
    EXPECT_TRUE(imp.enviados.empty()) << "the two pages composed are not sent";
    EXPECT_FALSE(imp.printer.jobOpen());
    // Marking comes after the hand-over, so an error while composing must leave the invoice as
    // never printed.
    EXPECT_EQ(usoInterno(n.chave), "");
}

TEST_P(PaginasContinuadas, WithoutAHeaderRowNothingIsPrinted)
{
    NotaTeste n;
    n.empresa = 1;
    // The invoice and its items exist, but without a client the header query finds no row. That is
    // treated as an invoice not found, unlike one with no items, which is printed.
    n.semCliente = true;
    insereNota(n);
    // One layout from each family is enough to see the same message and stop. The dialogs are
    // scripted anew on each pass, so the list of texts holds that pass's message alone.
    for (Layout layout : {&ImpressaoNotaEntradaZelmoCastrino, &imprime_nota_entrada_norvesa_bortenha}) {
        ui::ScopedScriptedDialogs dialogs;
        Impressora imp;
        EXPECT_THROW(layout(nullptr, imp.printer, n.chave), Abort);
        EXPECT_EQ(dialogs.texts(), QStringList{"Nota Fiscal não encontrada para impressão."});
        EXPECT_TRUE(imp.enviados.empty());
        EXPECT_EQ(usoInterno(n.chave), "");
    }
}

KAVRO_DB_TEST_SUITE(PaginasContinuadas);

} // namespace paginascontinuadas
} // namespace
