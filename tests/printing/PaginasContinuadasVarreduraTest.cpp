// The continuation layouts over every length of invoice they may meet: each run ends within a
// bound of pages, prints every item exactly once inside its page's item area, and every carried
// amount is the sum of the rows printed before it. Records are fed to the layouts directly.
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "printing/FormatosCampo.h"
#include "printing/LayoutPulvenor.h"
#include "printing/LayoutsPaginasContinuadas.h"
#include "printing/PaginasContinuadas.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace kavro;
using namespace kavro::printing;

namespace {

// Header shared by both tests. Only the observation and the number vary: the starred layouts get a
// run of the letter o, Pulvenor gets two lines of text and a seven-digit number.
Registro cabecalho(const QString& observacoes, double numero = 4711)
{
    Registro c;
    c.define("NOTA_ENTRADA", numero);
    c.define("RAZAO_SOCIAL_FORNECEDOR", "00000042 - PECUARIA BOA VISTA LTDA");
    c.define("VALOR_TOTAL", 1000.0);
    c.define("OBSERVACOES", observacoes);
    return c;
}

// Quantity is 1 and the unit value equals the total, so the total argument alone decides what a
// row adds to the carried sums.
Registro item(const QString& descricao, double total)
{
    Registro r;
    r.define("CODIGO_MATERIAL", 1001);
    r.define("DESCRICAO", descricao);
    r.define("UNIDADE_ENTRADA", "KG");
    r.define("QUANTIDADE_UND", 1.0);
    r.define("VALOR_UNITARIO", total);
    r.define("VALOR_TOTAL", total);
    return r;
}

// The number is padded to four digits: nome("ITEM", 7) gives "ITEM 0007". The tests depend on this
// shape. Each prefix they pass has four letters, so mid(5) cuts off the prefix and the blank, and
// toInt turns the rest back into 7.
QString nome(const char* prefixo, int i) { return QStringLiteral("%1 %2").arg(QLatin1String(prefixo)).arg(i, 4, 10, QChar(u'0')); }

// Where each text was written: page (0-based), line and column of every span.
struct Escrito {
    size_t pagina;
    int linha, coluna;
    QString texto;
};

std::vector<Escrito> escritos(const dotmatrix::DotMatrixJob& job)
{
    std::vector<Escrito> out;
    for (size_t p = 0; p < job.pages.size(); ++p)
        for (const dotmatrix::Span& s : job.pages[p].spans)
            out.push_back({p, s.line, s.column, s.text});
    return out;
}

// The printer is opened before the layout writes to it. The job is returned by value, so it stays
// valid after the local printer is gone.
dotmatrix::DotMatrixJob compoe(const DescricaoLayout& layout, const DadosNotaEntrada& dados)
{
    dotmatrix::DotMatrixPrinter p;
    p.Abrir();
    layout.compoe(layout, dados, p);
    return *p.job();
}

struct Membro {
    const char* nome;
    const DescricaoLayout& (*layout)();
};

TEST(PaginasContinuadasVarredura, StarredLayoutsPrintEveryItemOnceInsideTheItemAreaAndCarryTheSumBeforeIt)
{
    const Membro membros[] = {{"ZelmoCastrino", &layoutZelmoCastrino},
                              {"continuo", &layoutNorvesaContinuo},
                              {"bortenha", &layoutNorvesaBortenha},
                              {"serrovel", &layoutNorvesaSerrovel}};
    for (const Membro& m : membros) {
        const DescricaoLayout& l = m.layout();
        // The item area runs from line base + 1 to line base + porPagina; the row checks below use
        // these two limits.
        const int base = l.linhaBase, porPagina = l.linhasPorPagina;
        // No observation, one exactly full piece of 130 letters, and two lengths whose last piece
        // is only partly filled, such as 300 = 2 x 130 + 40.
        for (int tamanho : {0, 130, 300, 1000}) {
            const QString observacao = QString(tamanho, u'o');
            for (int n = 0; n <= 80; ++n) {
                const std::string caso = std::string(m.nome) + " items " + std::to_string(n) + " observation " + std::to_string(tamanho);
                DadosNotaEntrada dados;
                dados.cabecalho = cabecalho(observacao);
                std::vector<double> valores;
                for (int i = 1; i <= n; ++i) {
                    // For i = 1 to 7 this gives -10.25, 0, 10.25, 20.5, 30.75, 41 and -20.5, then
                    // repeats. Multiples of a quarter are exact in a double, so the order of
                    // adding cannot change a formatted sum.
                    valores.push_back((i % 7 - 2) * 10.25);   // zero and negative values carried too
                    dados.itens.push_back(item(nome("ITEM", i), valores.back()));
                }
                const dotmatrix::DotMatrixJob job = compoe(l, dados);
                const size_t paginas = job.pages.size();
                // One line of each page is left out of the division because a carried amount may
                // take it. With 10 lines per page and 20 items the bound is 20 / 9 + 2 = 4 pages.
                // A fatal assertion stops the test here, before the per-page checks.
                ASSERT_LE(paginas, size_t(n / (porPagina - 1) + 2)) << caso;

                std::map<QString, int> vezes;
                std::vector<double> somaAte(paginas, 0);   // the sum of the items printed up to each page
                // Indexed by page. An empty text means that the page has no such line, which the
                // checks after the loop rely on.
                std::vector<QString> carregado(paginas), trazido(paginas);
                int pecas = 0;
                for (const Escrito& e : escritos(job)) {
                    if (e.texto.startsWith(u"ITEM ")) {
                        ++vezes[e.texto];
                        EXPECT_EQ(e.coluna, l.colunasItem.at(1).coluna) << caso;
                        // From the second page on, line base + 1 belongs to the brought-forward
                        // amount, so the first item can stand no higher than base + 2.
                        const int primeira = e.pagina == 0 ? base + 1 : base + 2;
                        EXPECT_GE(e.linha, primeira) << caso << " " << qPrintable(e.texto);
                        EXPECT_LE(e.linha, base + porPagina) << caso << " " << qPrintable(e.texto);
                        // An item counts for its own page and all later ones, which makes
                        // somaAte[p] a running total. "ITEM 0012" reads back as 12 and takes
                        // valores[11].
                        for (size_t p = e.pagina; p < paginas; ++p)
                            somaAte[p] += valores.at(e.texto.mid(5).toInt() - 1);
                    } else if (e.texto.startsWith(kATransportar)) {
                        carregado[e.pagina] = e.texto.mid(kATransportar.size());
                        EXPECT_EQ(e.coluna, l.colunaTransporte) << caso;
                    } else if (e.texto.startsWith(kDeTransporte)) {
                        trazido[e.pagina] = e.texto.mid(kDeTransporte.size());
                        EXPECT_EQ(e.linha, base + 1) << caso;
                    } else if (e.texto.startsWith(u'o') && e.coluna == l.colunaObservacao) {
                        // The observation consists of the letter o alone, so the first letter
                        // together with the column picks out its pieces.
                        ++pecas;
                        EXPECT_EQ(e.pagina, paginas - 1) << caso;
                    }
                }
                // Looking up a missing name in the map yields 0, so a lost item fails here just as
                // a repeated one does.
                for (int i = 1; i <= n; ++i)
                    EXPECT_EQ(vezes[nome("ITEM", i)], 1) << caso << " item " << i;
                // Rounds up to whole pieces: lengths 0, 130, 300 and 1000 give 0, 1, 3 and 8. An
                // invoice without items prints no observation, whatever its length.
                EXPECT_EQ(pecas, n == 0 ? 0 : (tamanho + 129) / 130) << caso;
                for (size_t p = 0; p < paginas; ++p) {
                    const bool ultima = p + 1 == paginas;
                    // The carried line is required on each page but the last even when the sum is
                    // zero or negative. It depends on the page, not on the amount.
                    EXPECT_EQ(carregado[p].isEmpty(), ultima) << caso << " page " << p;
                    EXPECT_EQ(trazido[p].isEmpty(), p == 0) << caso << " page " << p;
                    if (!ultima) {
                        EXPECT_EQ(carregado[p], formataTransporte("##,###,##0.00", somaAte[p])) << caso << " page " << p;
                        EXPECT_EQ(trazido[p + 1], carregado[p]) << caso << " page " << p;
                    }
                }
            }
        }
    }
}

// Goods and services fill two separate areas of the same page, and each area carries its own sum.
// Every pair of counts from 0 to 40 is run, so either area can be empty or need more pages than
// the other.
TEST(PaginasContinuadasVarredura, PulvenorEndsAndPrintsEveryGoodsAndServiceRowOnceInsideItsArea)
{
    const DescricaoLayout& l = layoutPulvenor();
    for (int mercadorias = 0; mercadorias <= 40; ++mercadorias) {
        for (int servicos = 0; servicos <= 40; ++servicos) {
            const std::string caso = "goods " + std::to_string(mercadorias) + " services " + std::to_string(servicos);
            DadosNotaEntrada dados;
            dados.cabecalho = cabecalho("OBSERVACAO UM\nOBSERVACAO DOIS", 1234567);
            // Every value is above zero (2.25, 3.5 and so on here, 5.5, 8 and so on for services).
            // A running sum of zero therefore means that no row of that kind has been printed yet.
            for (int i = 1; i <= mercadorias; ++i)
                dados.itens.push_back(item(nome("MERC", i), i * 1.25 + 1));
            for (int i = 1; i <= servicos; ++i)
                dados.servicos.push_back(item(nome("SERV", i), i * 2.5 + 3));
            const dotmatrix::DotMatrixJob job = compoe(l, dados);
            const size_t paginas = job.pages.size();
            // With 40 rows of each kind the bound is 40 / 9 + 40 / 12 + 2 = 4 + 3 + 2 = 9 pages.
            ASSERT_LE(paginas, size_t(mercadorias / 9 + servicos / 12 + 2)) << caso;

            // brought-forward lines first: they move each area's first row one line down
            std::vector<bool> trazMercadorias(paginas), trazServicos(paginas);
            std::vector<QString> carregaMercadorias(paginas), carregaServicos(paginas), trazidoM(paginas), trazidoS(paginas);
            // A separate pass, because the row checks need to know whether their page has a
            // brought-forward line, wherever that span stands in the job.
            for (const Escrito& e : escritos(job)) {
                if (!e.texto.startsWith(kDeTransportePulvenor))
                    continue;
                const QString valor = e.texto.mid(kDeTransportePulvenor.size());
                if (e.linha == 26)
                    trazMercadorias[e.pagina] = true, trazidoM[e.pagina] = valor;
                else if (e.linha == 42)
                    trazServicos[e.pagina] = true, trazidoS[e.pagina] = valor;
                else
                    ADD_FAILURE() << caso << ": brought forward on line " << e.linha;
            }
            std::map<QString, std::pair<int, size_t>> vezes;   // times printed, page
            std::vector<double> mercadoriasAte(paginas), servicosAte(paginas);
            for (const Escrito& e : escritos(job)) {
                if (e.texto.startsWith(u"MERC ")) {
                    ++vezes[e.texto].first;
                    vezes[e.texto].second = e.pagina;
                    EXPECT_EQ(e.coluna, 11) << caso;
                    EXPECT_GE(e.linha, trazMercadorias[e.pagina] ? 27 : 26) << caso;
                    EXPECT_LE(e.linha, 35) << caso;
                    for (size_t p = e.pagina; p < paginas; ++p)
                        mercadoriasAte[p] += e.texto.mid(5).toInt() * 1.25 + 1;
                } else if (e.texto.startsWith(u"SERV ")) {
                    ++vezes[e.texto].first;
                    vezes[e.texto].second = e.pagina;
                    EXPECT_EQ(e.coluna, 5) << caso;
                    const int primeira = trazServicos[e.pagina] ? 43 : 42;
                    EXPECT_GE(e.linha, primeira) << caso;
                    EXPECT_LE(e.linha, primeira + 12) << caso;
                    for (size_t p = e.pagina; p < paginas; ++p)
                        servicosAte[p] += e.texto.mid(5).toInt() * 2.5 + 3;
                } else if (e.texto.startsWith(kATransportarPulvenor)) {
                    // Both areas use the same label and column, so only the line tells them apart:
                    // up to 36 is goods, below that services.
                    const QString valor = e.texto.mid(kATransportarPulvenor.size());
                    EXPECT_EQ(e.coluna, 28) << caso;
                    (e.linha <= 36 ? carregaMercadorias : carregaServicos)[e.pagina] = valor;
                }
            }
            for (int i = 1; i <= mercadorias; ++i)
                EXPECT_EQ(vezes[nome("MERC", i)].first, 1) << caso << " goods " << i;
            for (int i = 1; i <= servicos; ++i)
                EXPECT_EQ(vezes[nome("SERV", i)].first, 1) << caso << " service " << i;
            // the last page holds the last goods row and the last service
            if (mercadorias > 0) {
                // This holds for uneven counts too. With 1 goods row and 40 services, the single
                // goods row must stand on the page that ends the services.
                EXPECT_EQ(vezes[nome("MERC", mercadorias)].second, paginas - 1) << caso;
            }
            if (servicos > 0) {
                EXPECT_EQ(vezes[nome("SERV", servicos)].second, paginas - 1) << caso;
            }
            for (size_t p = 0; p + 1 < paginas; ++p) {
                // Pages before the first row of a kind have a sum of zero, and for them no carried
                // line is expected.
                const QString m = mercadoriasAte[p] > 0 ? formataTransporte("##,###,##0.00", mercadoriasAte[p]) : QString();
                const QString s = servicosAte[p] > 0 ? formataTransporte("##,###,##0.00", servicosAte[p]) : QString();
                EXPECT_EQ(carregaMercadorias[p], m) << caso << " page " << p;
                EXPECT_EQ(carregaServicos[p], s) << caso << " page " << p;
                // The brought-forward amount has a wider mask than the carried one, so it is
                // formatted again from the sum instead of being compared with the carried text.
                EXPECT_EQ(trazidoM[p + 1], m.isEmpty() ? QString() : formataTransporte("###,###,##0.00", mercadoriasAte[p])) << caso;
                EXPECT_EQ(trazidoS[p + 1], s.isEmpty() ? QString() : formataTransporte("###,###,##0.00", servicosAte[p])) << caso;
            }
            EXPECT_TRUE(carregaMercadorias[paginas - 1].isEmpty() && carregaServicos[paginas - 1].isEmpty()) << caso;
        }
    }
}

} // namespace
