// The Danovelt and Lumeta forms on both backends: golden pages, Danovelt's next number, Lumeta's
// mark, titles line and value boxes, the three fixed observation lines, the limit of 13 items and
// Lumeta's set-up at every print.
#include "ImpressaoTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "printing/LayoutsObservacoesFixas.h"

#include <gtest/gtest.h>

namespace {
namespace layoutsobservacoesfixas {

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::desde;
using kavro::test::ImpressaoDbTest;
using kavro::test::ItemTeste;
using kavro::test::NotaTeste;

using Layout = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);

QString observacao(int tamanho) { return kavro::test::alfabeto(tamanho); }

class LayoutsObservacoesFixas : public ImpressaoDbTest {
protected:
    // Other invoices of company 95: the highest of its species and series (NF, 1) is 1520; one of
    // another series and a return of the plant are higher.
    void outrasNotasDanovelt()
    {
        struct Outra {
            double chave, numero;
            const char *serie, *origem;
        };
        // Each row tests one way of picking the highest number: 1700 is in another series and
        // counts only when numbering is not controlled, and 1900 has origin D and must not count
        // in either mode.
        for (const Outra& o : {Outra{9001, 1520, "1", "M"}, Outra{9002, 1700, "2", "M"}, Outra{9003, 1900, "1", "D"}}) {
            NotaTeste n;
            n.chave = o.chave;
            n.numero = o.numero;
            n.empresa = 95;
            n.itens = 0;
            n.serie = QString::fromLatin1(o.serie);
            n.usoInterno = "I";
            insereNota(n);
            exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ORIGEM = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
                     .arg(QLatin1String(o.origem))
                     .arg(o.chave));
        }
    }
};

// Danovelt's invoice has number 0 and is not marked, so its page shows a number worked out from
// the invoices inserted first. Lumeta's has two titles and items with a unit value of their own.
TEST_P(LayoutsObservacoesFixas, EachLayoutPrintsItsGoldenPage)
{
    outrasNotasDanovelt();
    NotaTeste danovelt;
    danovelt.empresa = 95;
    danovelt.numero = 0;
    danovelt.transportadora = 4;
    // One item with its own description, one of zeros and one with a fractional price. The totals
    // agree with quantity times price, as in 18 * 3880 = 69840.
    danovelt.itensExplicitos = {{1001, 18, 3880, 69840, "BOI MAGRO PARA ENGORDA"}, {1002, 0, 0, 0, {}}, {3001, 40, 2.8, 112, {}}};
    danovelt.observacoes = observacao(200);
    NotaTeste lumeta;
    lumeta.empresa = 96;
    lumeta.titulos = 2;
    lumeta.itensExplicitos = {{1001, 30, 3900, 117000, {}, 3899.5}, {1002, 0, 0, 0, {}, 0}};
    lumeta.observacoes = "LOTE 12 DE ABRIL.";
    struct Case {
        const char* golden;
        Layout layout;
        NotaTeste nota;
    };
    for (const Case& c : {Case{"danovelt_proximo_numero.txt", &imprime_nota_entrada_danovelt, danovelt},
                          Case{"lumeta_marca_titulos.txt", &imprime_nota_entrada_lumeta, lumeta}}) {
        insereNota(c.nota);
        ui::ScopedScriptedDialogs dialogs;
        // Lumeta asks for the set-up at every print, so an answer has to be scripted.
        dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        Impressora imp;
        c.layout(nullptr, imp.printer, c.nota.chave);
        ASSERT_EQ(imp.enviados.size(), 1u) << c.golden;
        comparaComGolden(c.golden, imp.paginas());
        // Clears the invoice before the next case inserts its own: first the rows that refer to it
        // by key, then the invoice row.
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.nota.chave));
        exec(QStringLiteral("DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.nota.chave));
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.nota.chave));
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.nota.chave));
    }
}

// The number of an unmarked invoice is worked out at print time as the highest matching one plus
// 1. With control on it stays within the parameters' species and series, 1520 + 1; with control
// off it spans the series of the company, 1700 + 1, still leaving out the origin D row with 1900.
// Without a parameters row it is zero.
TEST_P(LayoutsObservacoesFixas, DanoveltShowsTheNextNumberUntilTheInvoiceIsMarked)
{
    outrasNotasDanovelt();
    struct Case {
        const char* what;
        int empresa;
        int controla;            // CONTROLA_NUMERACAO_NOTA of company 95
        QString usoInterno;
        const char* numero;
    };
    const std::vector<Case> cases = {
        {"controlled: the parameters' species and series", 95, 1, {}, "001521"},
        {"not controlled: the highest NF of the company", 95, 0, {}, "001701"},
        {"no parameters row", 1, 1, {}, "000000"},
        {"marked: its own number", 95, 1, "I", "000077"},
    };
    double chave = 100;
    for (const Case& c : cases) {
        // The switch is set before each print, as the result depends on it. Invoices of earlier
        // cases stay in the table, but their number 77 is far below the maxima and does not
        // disturb them.
        exec(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = %1 WHERE CODIGO_EMPRESA = 95").arg(c.controla));
        NotaTeste n;
        n.chave = ++chave;
        n.numero = 77;
        n.empresa = c.empresa;
        n.itens = 1;
        n.usoInterno = c.usoInterno;
        insereNota(n);
        Impressora imp;
        imprime_nota_entrada_danovelt(nullptr, imp.printer, n.chave);
        const QStringList linhas = imp.linhas();
        EXPECT_EQ(desde(linhas, 4, 144), c.numero) << c.what;
        EXPECT_EQ(desde(linhas, 62, 144), c.numero) << c.what;
        EXPECT_EQ(valor(QStringLiteral("SELECT NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(n.chave)).toDouble(), 77)
            << c.what << ": the stored number is not changed";
        EXPECT_EQ(usoInterno(n.chave), "I") << c.what;
    }

    // printed once, the same invoice shows its own number
    exec("UPDATE KAVRO_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 1 WHERE CODIGO_EMPRESA = 95");
    // Key 101 is the first case's invoice, which showed 001521 while unmarked. Control is on again
    // as it was then, so the mark alone accounts for the change to its stored number.
    Impressora reimpressao;
    imprime_nota_entrada_danovelt(nullptr, reimpressao.printer, 101);
    EXPECT_EQ(desde(reimpressao.linhas(), 4, 144), "000077");
}

// The limit is tested in two steps: composing straight on an opened printer shows what gets
// written, and calling the layout shows what the user gets. The row of item 14 is written before
// the composer returns false, so a refusal has to drop a page already begun: nothing is sent and
// the invoice stays unmarked.
TEST_P(LayoutsObservacoesFixas, ThirteenItemsPrintAndAFourteenthStopsAfterItsRow)
{
    struct Case {
        const char* what;
        Layout layout;
        const DescricaoLayout& (*descricao)();
        int empresa, itens;
        // Item rows take one line each and start on 19 for Danovelt and on 28 for Lumeta, so item
        // 13 falls on 19 + 12 = 31 or 28 + 12 = 40.
        int linhaDoUltimo;
        bool imprime;
    };
    const std::vector<Case> cases = {
        {"Danovelt 13", &imprime_nota_entrada_danovelt, &layoutDanovelt, 95, 13, 31, true},
        {"Danovelt 14", &imprime_nota_entrada_danovelt, &layoutDanovelt, 95, 14, 32, false},
        {"Lumeta 13", &imprime_nota_entrada_lumeta, &layoutLumeta, 96, 13, 40, true},
        {"Lumeta 14", &imprime_nota_entrada_lumeta, &layoutLumeta, 96, 14, 41, false},
    };
    double chave = 200;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = c.empresa;
        n.itens = c.itens;
        n.observacoes = observacao(200);   // not counted
        insereNota(n);

        const DadosNotaEntrada dados = leNotaEntrada(c.descricao(), n.chave);
        dotmatrix::DotMatrixPrinter p;
        p.Abrir();
        EXPECT_EQ(compoeNotaEntrada(c.descricao(), dados, p), c.imprime) << c.what;
        // The job is read from the printer while it is still open, before any Fechar().
        const QStringList composta = kavro::test::linhasDaPagina(*p.job(), 0);
        // The column comes from the description itself, so the check follows the layout if its
        // first item column moves.
        const int coluna = c.descricao().colunasItem.at(0).coluna;
        EXPECT_EQ(celulas(composta, c.linhaDoUltimo, coluna, 4), QString::number(1000 + c.itens)) << c.what << ": the last row written";
        if (!c.imprime) {
            // The list ends at the last line written, so its size equals that line's number. A
            // longer list would mean that observations or totals were composed after the limit was
            // passed.
            EXPECT_EQ(composta.size(), c.linhaDoUltimo) << c.what << ": nothing after the last row";
        }

        ui::ScopedScriptedDialogs dialogs;
        dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        Impressora imp;
        if (c.imprime) {
            c.layout(nullptr, imp.printer, n.chave);
            EXPECT_EQ(imp.enviados.size(), 1u) << c.what;
            // shown() holds messages; the set-up dialog that Lumeta runs in this same scope does
            // not count in it.
            EXPECT_TRUE(dialogs.shown().empty()) << c.what;
        } else {
            EXPECT_THROW(c.layout(nullptr, imp.printer, n.chave), Abort) << c.what;
            EXPECT_EQ(dialogs.texts(), QStringList{"A nota possui mais itens que o permitido!"}) << c.what;
            EXPECT_TRUE(imp.enviados.empty()) << c.what;
            EXPECT_EQ(usoInterno(n.chave), "") << c.what;
        }
    }
}

// The mark depends on IMPRIME_TIPO_NOTA of the company's parameters. A row with a null type and no
// row at all are tested apart, and both leave the cells blank.
TEST_P(LayoutsObservacoesFixas, LumetaMarksXXForTypes2And3Only)
{
    struct Case {
        const char* what;
        QString tipo;   // IMPRIME_TIPO_NOTA; empty: no parameters row
        bool marca;
    };
    const std::vector<Case> cases = {{"type 1", "1", false}, {"type 2", "2", true}, {"type 3", "3", true},
                                     {"type 0", "0", false}, {"no type", "NULL", false}, {"no parameters row", {}, false}};
    double chave = 300;
    for (const Case& c : cases) {
        // Starts each case without a parameters row. An empty tipo leaves it so, while the text
        // NULL goes into the statement unquoted and stores a null.
        exec("DELETE FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 96");
        if (!c.tipo.isEmpty())
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, IMPRIME_TIPO_NOTA) VALUES (96, %1)").arg(c.tipo));
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = 96;
        n.itens = 1;
        insereNota(n);
        ui::ScopedScriptedDialogs dialogs;
        dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        Impressora imp;
        imprime_nota_entrada_lumeta(nullptr, imp.printer, n.chave);
        EXPECT_EQ(celulas(imp.linhas(), 8, 119, 2), c.marca ? "XX" : "") << c.what;
    }
}

// The titles follow one another with no separator, so 500,25 of title 1 meets 4711/2 in the
// expected text. The second item, all zeros, shows that zero values are written as 0,00 and not
// left out.
TEST_P(LayoutsObservacoesFixas, LumetaRunsItsTitlesTogetherAndWritesEveryValueBox)
{
    NotaTeste n;
    n.empresa = 96;
    n.titulos = 2;
    n.itensExplicitos = {{1001, 30, 3900, 117000, {}, 3899.5}, {1002, 0, 0, 0, {}, 0}};
    insereNota(n);
    // Sets the second item's ICMS to zero as well; the first keeps its rate, which prints as
    // 12,00.
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET ICMS = 0 WHERE CODIGO_MATERIAL = 1002");
    ui::ScopedScriptedDialogs dialogs;
    dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
    Impressora imp;
    imprime_nota_entrada_lumeta(nullptr, imp.printer, n.chave);
    const QStringList linhas = imp.linhas();
    EXPECT_EQ(desde(linhas, 24, 9), "4711/1 - 05/04/2024 - 500,254711/2 - 15/04/2024 - 1.000,50");
    // the item's own unit value, every box written
    EXPECT_EQ(celulas(linhas, 28, 110, 6), "030   ");
    // This is 3899.5, the last value given for the item; the 3900 given before it would print
    // 3.900,00.
    EXPECT_EQ(celulas(linhas, 28, 122, 10), "  3.899,50");
    EXPECT_EQ(celulas(linhas, 28, 159, 5), "12,00");
    EXPECT_EQ(celulas(linhas, 29, 110, 3), "000");
    EXPECT_EQ(celulas(linhas, 29, 122, 10), "      0,00");
    EXPECT_EQ(celulas(linhas, 29, 148, 10), "      0,00");
    EXPECT_EQ(desde(linhas, 29, 159), "0,00");
}

// The text is cut at positions 0, 80 and 160, and the third piece is trimmed. For Danovelt the
// expected text has its two source lines trimmed and joined by one space.
TEST_P(LayoutsObservacoesFixas, TheThreeObservationLinesAreCutFromTheTextAndTheThirdIsTrimmed)
{
    struct Case {
        const char* what;
        Layout layout;
        int empresa, primeira;
        QString texto;
        QStringList linhas;
    };
    // 206 characters: the third piece starts at 160 with three spaces, then has 40 c and three
    // more spaces. Without the trim the c would start three columns further right.
    const QString longa = QString(80, u'a') + QString(80, u'b') + "   " + QString(40, u'c') + "   ";
    const std::vector<Case> cases = {
        {"Danovelt, short", &imprime_nota_entrada_danovelt, 95, 33, "ENTREGA NA PLANTA", {"ENTREGA NA PLANTA", "", ""}},
        {"Lumeta, short", &imprime_nota_entrada_lumeta, 96, 41, "ENTREGA NA PLANTA", {"ENTREGA NA PLANTA", "", ""}},
        {"Danovelt, joined lines", &imprime_nota_entrada_danovelt, 95, 33, "  LINHA UM \n LINHA DOIS", {"LINHA UM LINHA DOIS", "", ""}},
        {"Lumeta, as stored", &imprime_nota_entrada_lumeta, 96, 41, longa, {QString(80, u'a'), QString(80, u'b'), QString(40, u'c')}},
    };
    double chave = 400;
    for (const Case& c : cases) {
        NotaTeste n;
        n.chave = ++chave;
        n.empresa = c.empresa;
        n.itens = 1;
        n.observacoes = c.texto;
        insereNota(n);
        ui::ScopedScriptedDialogs dialogs;
        dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        Impressora imp;
        c.layout(nullptr, imp.printer, n.chave);
        const QStringList linhas = imp.linhas();
        // mid(6) skips six columns, as the text starts in column 7. A shorter line gives an empty
        // string, which is what the unused observation lines expect.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(desde(linhas, c.primeira + k, 1).mid(6), c.linhas[k]) << c.what << " line " << k;
    }
}

// Lumeta runs the set-up at every print, on top of the one a printer with Tag 0 gets: one dialog
// with Tag 1, two with Tag 0. The spooler setting reaches the job as the caller left it, true or
// false.
TEST_P(LayoutsObservacoesFixas, LumetaShowsTheSetupAtEveryPrintAndLeavesTheSpoolerFlagAlone)
{
    NotaTeste n;
    n.empresa = 96;
    n.itens = 1;
    insereNota(n);
    struct Case {
        const char* what;
        int tag;
        bool spooler;
        size_t setups;
    };
    for (const Case& c : {Case{"a printer set up before", 1, false, 1}, Case{"a new printer", 0, true, 2}}) {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.onDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Accepted); });
        Impressora imp;
        imp.printer.Tag = c.tag;
        imp.printer.UsaGerenciadorImpr = c.spooler;
        imprime_nota_entrada_lumeta(nullptr, imp.printer, n.chave);
        EXPECT_EQ(dialogs.dialogsRun().size(), c.setups) << c.what;
        ASSERT_EQ(imp.enviados.size(), 1u) << c.what;
        EXPECT_EQ(imp.enviados.at(0).settings.spooler, c.spooler) << c.what;
        EXPECT_EQ(imp.printer.Tag, 1) << c.what;
    }
    // The prints above marked the invoice; the mark is cleared so that the check after the cancel
    // can tell whether a new one was set.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET USO_INTERNO = NULL");
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answerDialog("DotMatrixSetupDialog", [](QDialog&) { return int(QDialog::Rejected); });
    Impressora imp;
    EXPECT_THROW(imprime_nota_entrada_lumeta(nullptr, imp.printer, n.chave), Abort) << "a cancelled set-up prints nothing";
    EXPECT_TRUE(imp.enviados.empty());
    EXPECT_EQ(usoInterno(n.chave), "");

    // Danovelt sends straight to the printer
    Impressora danovelt;
    danovelt.printer.UsaGerenciadorImpr = true;
    // Moves the invoice to Danovelt's company. The script that rejects the set-up is still active,
    // so a job sent here did not depend on an accepted dialog.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET CODIGO_EMPRESA = 95");
    imprime_nota_entrada_danovelt(nullptr, danovelt.printer, n.chave);
    // The flag was set to true above and the job has it off: Danovelt overrides the caller's
    // setting, where Lumeta keeps it.
    EXPECT_FALSE(danovelt.enviados.at(0).settings.spooler);
}

// Compares the opening line of the statements with its exact spacing. The tag is an SQL comment
// right after SELECT; without one, Lumeta's statements must not show a gap in its place.
TEST_P(LayoutsObservacoesFixas, LumetasStatementsCarryNoTag)
{
    EXPECT_EQ(sqlItens(layoutLumeta()).first(), "SELECT I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO VALOR_UNITARIO,");
    EXPECT_EQ(sqlMarcacao(layoutLumeta().tag).first(), "UPDATE KAVRO_MAT.NOTA_ENTRADA ");
    EXPECT_EQ(sqlCabecalho(layoutDanovelt()).first(), "SELECT /*PRG #7591*/ NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA,");
    EXPECT_TRUE(sqlProximoNumeroDanovelt().first().startsWith("SELECT /*PRG #7591*/ "));
}

// TEST_P cases run only once their suite is instantiated with parameters, so without this line
// none of the tests above would run.
KAVRO_DB_TEST_SUITE(LayoutsObservacoesFixas);

} // namespace layoutsobservacoesfixas
} // namespace
