// The pages of the forms that number at print, fed with records: the page breaks of the Oltrevia
// forms and of the Vasquedol form over 0 to 250 items (every item once, every row inside its
// page's item area), the carry lines, and the cells a table of cases can show.
#include "ImpressaoTestSupport.h"

#include "printing/LayoutVasquedol.h"
#include "printing/LayoutsOltrevia.h"

#include <gtest/gtest.h>
#include <map>

namespace {
namespace layoutsnumeracao {

using namespace kavro;
using namespace kavro::printing;
using kavro::test::celulas;
using kavro::test::desde;
using kavro::test::linhasDaPagina;

// A minimal header record. OBSERVACOES_CORPO is defined but null, so no observation text prints
// unless a test sets one. The postal code is eight bare digits, which lets a test tell a masked
// print (79000-000) from a plain one (79000000).
Registro cabecalho()
{
    Registro r;
    r.define("CODIGO_CLIENTE", 20);
    r.define("RAZAO_SOCIAL_CLIENTE", "PECUARIA BOA VISTA LTDA");
    r.define("CGC_CLIENTE", "11222333000181");
    r.define("CEP_CLIENTE", "79000000");
    r.define("OBSERVACOES_CORPO", QVariant());
    r.define("VALOR_TOTAL", 1000);
    return r;
}

// Builds n items numbered from 1, with code 1000 + i and a name such as ITEM 0007. paginas() reads
// the number back from that name, so the prefix and the four-digit padding must stay in step with
// it. With the default total of 10, a carried amount tells how many items precede it: 190,00
// stands for 19.
std::vector<Registro> itens(int n, double total = 10)
{
    std::vector<Registro> out;
    for (int i = 1; i <= n; ++i) {
        Registro r;
        r.define("CODIGO_MATERIAL", 1000 + i);
        r.define("NOME", QStringLiteral("ITEM %1").arg(i, 4, 10, QChar(u'0')));
        r.define("QUANTIDADE_UND", 1);
        r.define("VALOR_UNITARIO", total);
        r.define("VALOR_TOTAL", total);
        r.define("ALIQUOTA_ICMS", 12);
        out.push_back(r);
    }
    return out;
}

struct Pagina {
    // Keyed by line, so begin() and rbegin() give the first and last item row. A second name on
    // the same line would be overwritten and show up as a missing item in the sweeps.
    std::map<int, int> itemNaLinha;   // item number by line
    QStringList linhas;
};

// The pages of a job, the item rows found by their name's column.
std::vector<Pagina> paginas(const dotmatrix::DotMatrixJob& job, int colunaNome)
{
    std::vector<Pagina> out;
    for (size_t p = 0; p < job.pages.size(); ++p) {
        Pagina pg;
        pg.linhas = linhasDaPagina(job, p);
        // A span counts as an item when it starts exactly in colunaNome and has the name's prefix;
        // mid(5, 4) takes the digits after it, so ITEM 0042 gives 42.
        for (const auto& s : job.pages[p].spans)
            if (s.column == colunaNome && s.text.startsWith(u"ITEM "))
                pg.itemNaLinha[s.line] = s.text.mid(5, 4).toInt();
        out.push_back(pg);
    }
    return out;
}

// Runs f on an opened printer and returns the job. The hand-over callback copies the job into a
// local, so the result outlives the printer; if nothing were handed over, the job returned would
// be empty.
template <typename Compoe>
dotmatrix::DotMatrixJob compoe(Compoe&& f)
{
    dotmatrix::DotMatrixPrinter p;
    dotmatrix::DotMatrixJob job;
    p.setHandOver([&](const dotmatrix::DotMatrixJob& j) { job = j; });
    p.TamanhoQteColunas = 166;
    p.Abrir();
    f(p);
    p.Fechar();
    return job;
}

// Goes up one item at a time, so that no page boundary is skipped. The map counts each item number
// over all pages of a job, which catches both a lost and a repeated row at a break.
TEST(LayoutsNumeracao, OltreviaSweepPrintsEveryItemOnceInsideTheItemArea)
{
    for (VersaoOltrevia v : {VersaoOltrevia::Original, VersaoOltrevia::Novo}) {
        for (int n = 0; n <= 250; ++n) {
            const auto job = compoe([&](dotmatrix::DotMatrixPrinter& p) { compoeOltrevia(v, cabecalho(), itens(n), 1234, false, p); });
            std::map<int, int> vezes;
            const auto pgs = paginas(job, 33);
            for (size_t p = 0; p < pgs.size(); ++p)
                for (const auto& [linha, item] : pgs[p].itemNaLinha) {
                    ++vezes[item];
                    EXPECT_GE(linha, p == 0 ? 19 : 20) << n << " items, page " << p + 1;
                    EXPECT_LE(linha, n <= 20 ? 38 : 37) << n << " items, page " << p + 1;
                }
            ASSERT_EQ(int(vezes.size()), n) << n;
            for (const auto& [item, k] : vezes)
                EXPECT_EQ(k, 1) << "item " << item << " of " << n;
            // 20 a page, then 19 and 18 a page; a page that fills up always breaks
            const size_t esperadas = n <= 20 ? 1 : 2 + size_t(n - 19) / 18;
            // With 37 items, 19 go on page 1 and 18 fill page 2, so 2 + (37 - 19) / 18 = 3 pages,
            // the third without an item row. With 36 the division gives 0 and the job ends on page
            // 2.
            EXPECT_EQ(pgs.size(), esperadas) << n << " items";
        }
    }
}

TEST(LayoutsNumeracao, OltreviaCarryLinesAndContinuedPages)
{
    struct Caso {
        int itens;
        size_t paginas;
        int ultimoItemPagina2;   // 0: none on page 2
        bool terceiraSemItens;
    };
    // 20 fits on one page, 21 is the first count to break, 37 fills page 2 exactly and so adds a
    // page without items, and 38 puts one item on page 3.
    for (const Caso& c : {Caso{20, 1, 0, false}, Caso{21, 2, 21, false}, Caso{37, 3, 37, true}, Caso{38, 3, 37, false}}) {
        const auto job = compoe([&](dotmatrix::DotMatrixPrinter& p) {
            compoeOltrevia(VersaoOltrevia::Original, cabecalho(), itens(c.itens), 1000001, false, p);
        });
        const auto pgs = paginas(job, 33);
        ASSERT_EQ(pgs.size(), c.paginas) << c.itens;
        if (c.itens == 20) {
            EXPECT_EQ(pgs[0].itemNaLinha.rbegin()->first, 38);
            EXPECT_FALSE(pgs[0].linhas.join('\n').contains("A TRANSPORTAR"));
            // A single page has no carry to check, and the lines below index pgs[1].
            continue;
        }
        EXPECT_EQ(desde(pgs[0].linhas, 38, 32), "A TRANSPORTAR....    190,00") << c.itens;
        EXPECT_EQ(celulas(pgs[0].linhas, 41, 24, 6), "******");
        EXPECT_EQ(celulas(pgs[0].linhas, 64, 124, 6), "000001") << "the number's last six digits";
        EXPECT_EQ(desde(pgs[1].linhas, 19, 32), "DE TRANSPORTE .....  190,00") << c.itens;
        EXPECT_EQ(pgs[1].itemNaLinha.begin()->first, 20);
        EXPECT_EQ(pgs[1].itemNaLinha.rbegin()->second, c.ultimoItemPagina2);
        EXPECT_EQ(celulas(pgs[1].linhas, 13, 109, 9), "79000-000") << "the postal code masked on continued pages";
        EXPECT_EQ(celulas(pgs[0].linhas, 13, 109, 9).trimmed(), "79000000");
        if (c.paginas == 3) {
            EXPECT_EQ(pgs[2].itemNaLinha.empty(), c.terceiraSemItens) << c.itens;
        }
        if (c.itens == 38) {
            // The amount runs from the start of the job, 37 items of 10; page 2 alone would give
            // 180,00.
            EXPECT_EQ(desde(pgs[2].linhas, 19, 32), "DE TRANSPORTE .....  370,00");
        }
    }
}

// Items 1 to 20 total zero and item 21 brings 5. Page 1 still ends with a carry line, but page 2
// opens without a brought-forward line: item 20 stands on 19, item 21 on 20, the text on 21 and
// item 22 on 22. The text waits for a running total above zero, not for the top of a page.
TEST(LayoutsNumeracao, OltreviaAZeroRunningTotalDefersTheBroughtForwardLine)
{
    auto lista = itens(22, 0);
    lista[20].define("VALOR_TOTAL", 5);   // item 21 brings the total above zero
    const auto job = compoe([&](dotmatrix::DotMatrixPrinter& p) {
        compoeOltrevia(VersaoOltrevia::Original, cabecalho(), lista, 1, false, p);
    });
    const auto pgs = paginas(job, 33);
    ASSERT_EQ(pgs.size(), 2u);
    EXPECT_EQ(desde(pgs[0].linhas, 38, 32), "A TRANSPORTAR....    0,00");
    EXPECT_EQ(pgs[1].itemNaLinha.begin()->first, 19) << "no brought-forward line before a zero total";
    EXPECT_EQ(desde(pgs[1].linhas, 21, 32), "DE TRANSPORTE .....  5,00") << "written before the item after item 21";
    EXPECT_EQ(pgs[1].itemNaLinha.at(22), 22);
}

// Item 1 has a null ICMS rate and item 2 a rate of zero, which print differently: a bare % against
// 0%. Item 3 carries the IPI pair. The observation text is ten characters longer than three lines
// of 80, so that the cut shows.
TEST(LayoutsNumeracao, OltreviaItemCellsAndObservations)
{
    Registro cab = cabecalho();
    const QString obs = kavro::test::alfabeto(250);
    cab.define("OBSERVACOES_CORPO", obs);
    auto lista = itens(3);
    lista[0].define("ALIQUOTA_ICMS", QVariant());
    lista[1].define("ALIQUOTA_ICMS", 0);
    lista[1].define("VALOR_TOTAL", 0);
    lista[2].define("ALIQUOTA_IPI", 5);
    lista[2].define("VALOR_IPI", 12.5);
    struct Caso {
        VersaoOltrevia versao;
        int colunaAliquota, largura;
    };
    for (const Caso& c : {Caso{VersaoOltrevia::Original, 133, 5}, Caso{VersaoOltrevia::Novo, 123, 3}}) {
        const auto job = compoe([&](dotmatrix::DotMatrixPrinter& p) { compoeOltrevia(c.versao, cab, lista, 42, false, p); });
        const QStringList l = linhasDaPagina(job, 0);
        EXPECT_EQ(celulas(l, 19, c.colunaAliquota, c.largura).trimmed(), "%") << "a null rate";
        EXPECT_EQ(celulas(l, 20, c.colunaAliquota, c.largura).trimmed(), "0%");
        EXPECT_EQ(celulas(l, 20, c.versao == VersaoOltrevia::Novo ? 111 : 122, 11), "       0,00") << "values print also at 0";
        EXPECT_EQ(desde(l, 3, 130), "42") << "a number of up to six digits as it is";
        EXPECT_EQ(celulas(l, 36, 33, 80), obs.mid(0, 80));
        EXPECT_EQ(celulas(l, 37, 33, 80), obs.mid(80, 80));
        EXPECT_EQ(desde(l, 38, 33).trimmed(), obs.mid(160, 80)) << "cut at 240";
    }
    const auto novo = compoe([&](dotmatrix::DotMatrixPrinter& p) { compoeOltrevia(VersaoOltrevia::Novo, cab, lista, 42, false, p); });
    const QStringList l = linhasDaPagina(novo, 0);
    // the IPI rate (127 to 129) and the IPI value's field (129 to 137) share a cell: the overprint keeps both
    EXPECT_EQ(celulas(l, 21, 127, 11), " 5%   12,50");
}

TEST(LayoutsNumeracao, VasquedolSweepPagesWhileItemsRemain)
{
    for (int n = 0; n <= 250; ++n) {
        const auto job = compoe([&](dotmatrix::DotMatrixPrinter& p) { compoeVasquedol(cabecalho(), itens(n), p); });
        std::map<int, int> vezes;
        const auto pgs = paginas(job, 7);
        for (size_t p = 0; p < pgs.size(); ++p)
            for (const auto& [linha, item] : pgs[p].itemNaLinha) {
                ++vezes[item];
                EXPECT_GE(linha, p == 0 ? 22 : 24) << n << " items, page " << p + 1;
                EXPECT_LE(linha, p == 0 ? 35 : 36) << n << " items, page " << p + 1;
            }
        ASSERT_EQ(int(vezes.size()), n) << n;
        for (const auto& [item, k] : vezes)
            EXPECT_EQ(k, 1) << "item " << item << " of " << n;
        // Rounds the items beyond 14 up to pages of 13: 27 items give 1 + 25 / 13 = 2 pages, 28
        // give 1 + 26 / 13 = 3.
        const size_t esperadas = n <= 14 ? 1 : 1 + size_t(n - 14 + 12) / 13;
        EXPECT_EQ(pgs.size(), esperadas) << n << " items";
    }
}

TEST(LayoutsNumeracao, VasquedolCarryTextsRowsAndObservations)
{
    Registro cab = cabecalho();
    cab.define("OBSERVACOES_CORPO", "primeira linha\nsegunda linha");
    struct Caso {
        int itens;
        size_t paginas;
        int linhaObservacao;   // of the first observation line, on the last page
    };
    for (const Caso& c : {Caso{14, 1, 36}, Caso{15, 2, 25}, Caso{27, 2, 37}, Caso{28, 3, 25}, Caso{60, 5, 31}}) {
        auto lista = itens(c.itens);
        lista[0].define("ALIQUOTA_ICMS", QVariant());
        // Only the unit value is zeroed; the item's total stays 10, so the carry is still 14 * 10
        // = 140,00.
        lista[0].define("VALOR_UNITARIO", 0);
        const auto job = compoe([&](dotmatrix::DotMatrixPrinter& p) { compoeVasquedol(cab, lista, p); });
        ASSERT_EQ(job.pages.size(), c.paginas) << c.itens;
        const QStringList primeira = linhasDaPagina(job, 0);
        EXPECT_EQ(celulas(primeira, 22, 91, 6), "    0%") << "a null rate prints 0%";
        EXPECT_EQ(celulas(primeira, 22, 65, 10), "    0,0000") << "zero values are printed";
        if (c.paginas > 1) {
            EXPECT_EQ(desde(primeira, 36, 28), "A TRANSPORTAR....    140,00") << c.itens;
            EXPECT_EQ(celulas(primeira, 42, 8, 6), "******");
            const QStringList segunda = linhasDaPagina(job, 1);
            // The expected text is 27 characters long; left(27) cuts off anything printed further
            // right.
            EXPECT_EQ(desde(segunda, 23, 1).left(27), "DE TRANSPORTE .....  140,00") << c.itens;
        } else {
            EXPECT_FALSE(primeira.join('\n').contains("A TRANSPORTAR"));
        }
        const QStringList ultima = linhasDaPagina(job, c.paginas - 1);
        EXPECT_EQ(desde(ultima, c.linhaObservacao, 20), "primeira linha") << c.itens;
        EXPECT_EQ(desde(ultima, c.linhaObservacao + 1, 20), "segunda linha") << c.itens;
        EXPECT_NE(celulas(ultima, 42, 8, 6), "******") << "the last page has its totals";
    }
}

} // namespace layoutsnumeracao
} // namespace
