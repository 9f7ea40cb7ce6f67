/*
 * Describes four entry invoice forms as data and hands each to the shared imprimeNotaEntrada.
 * Three static tables hold one position per form for each field, and the Forma value picks the
 * form's own set while its layout is built. formulario lays down the common page, then each layout
 * function adds or replaces what differs. Norvesa and Tebrano also hang a function on
 * aposCabecalho for the amount in words, which the tables do not hold. Quelvaria and Pelvin route
 * company 3 to Tebrano, whose layout sets no route, so the hand-over ends there.
 */
#include "printing/LayoutsLimiteItens.h"

#include "core/TExtenso.h"
#include "core/U_Utilitarios_Texto.h"
#include "printing/LayoutsTitulosPagar.h"
#include "printing/QuadroNotaEntrada.h"
#include "printing/TabelaPosicoes.h"

namespace kavro::printing {

using namespace dotmatrix;

namespace {
namespace limiteitens {

// The order is that of the four {line, column} pairs in each table row below, because this value
// selects the pair. Adding or moving a form means changing the pairs of all three tables in step.
enum Forma { Norvesa, Tebrano, Quelvaria, Pelvin };

using Linha = LinhaTabela<4>;

const std::vector<Linha>& cabecalhos()
{
    // An empty pair gives that form no place for the field: "XX" belongs to Norvesa and Tebrano,
    // the district to Pelvin and the entry time to Norvesa. The FORNECEDOR keys also serve
    // Norvesa, although its header is read in the client variant.
    static const std::vector<Linha> t = {
        {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{4, 117}, {5, 116}, {6, 113}, {1, 127}}},
        {texto("XX"), {{6, 116}, {7, 116}, {}, {}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40), {{12, 1}, {12, 6}, {14, 12}, {11, 12}}},
        {de("CODIGO_NATUREZA_OPERACAO"), {{12, 51}, {12, 1}, {14, 56}, {11, 59}}},
        {de("RAZAO_SOCIAL_FORNECEDOR"), {{16, 1}, {15, 1}, {18, 12}, {15, 12}}},
        {de("CGC_FORNECEDOR", Formato::D), {{16, 96}, {15, 96}, {18, 101}, {15, 114}}},
        {de("DATA_EMISSAO"), {{16, 140}, {15, 136}, {18, 140}, {15, 149}}},
        {de("ENDERECO_FORNECEDOR"), {{19, 1}, {17, 1}, {20, 12}, {17, 12}}},
        {de("BAIRRO_FORNECEDOR"), {{}, {}, {}, {17, 89}}},
        {de("CEP_FORNECEDOR"), {{19, 112}, {17, 112}, {20, 112}, {17, 121}}},
        {de("DATA_ENTRADA"), {{19, 140}, {17, 136}, {20, 140}, {17, 149}}},
        {de("CIDADE_FORNECEDOR"), {{21, 1}, {19, 1}, {23, 12}, {20, 12}}},
        {de("FONE_FORNECEDOR"), {{21, 61}, {19, 63}, {23, 65}, {20, 66}}},
        {de("UF_FORNECEDOR"), {{21, 89}, {19, 89}, {23, 91}, {20, 98}}},
        {de("IE_FORNECEDOR"), {{21, 96}, {19, 96}, {23, 98}, {20, 106}}},
        {de("HORA_ENTRADA"), {{21, 140}, {}, {}, {}}},
    };
    return t;
}

// Item columns (quantity, values and rate only above zero).
const std::vector<Linha>& colunasItens()
{
    // The line is 0 because an item's line is known only while printing, so just the column
    // matters here. Norvesa's first item, for example, has its description at 33,11.
    static const std::vector<Linha> t = {
        {de("CODIGO_MATERIAL"), {{0, 1}, {0, 1}, {0, 12}, {0, 11}}},
        {de("DESCRICAO", Formato::T, 40), {{0, 11}, {0, 11}, {0, 22}, {0, 21}}},
        {de("CODIGO_CLASSIFICACAO"), {{}, {0, 65}, {}, {}}},
        {de("CODIGO_SITUACAO_TRIBUTARIA"), {{}, {0, 70}, {}, {}}},
        {de("UNIDADE_ENTRADA"), {{0, 84}, {0, 77}, {0, 91}, {0, 99}}},
        {de("QUANTIDADE_UND", Formato::Q, 0, {}, true), {{0, 97}, {0, 87}, {0, 96}, {0, 109}}},
        {de("VALOR_UNITARIO", Formato::M10, 0, {}, true), {{0, 113}, {0, 97}, {0, 109}, {0, 124}}},
        {de("VALOR_TOTAL", Formato::M10, 0, {}, true), {{0, 135}, {0, 119}, {0, 133}, {0, 145}}},
        {de("ALIQUOTA_ICMS", Formato::R, 0, {}, true), {{0, 149}, {0, 131}, {0, 147}, {0, 157}}},
    };
    return t;
}

// Totals (the four boxes not computed print "0,00"), carrier and volumes.
const std::vector<Linha>& totais()
{
    // These are absolute page lines, so the block stays where the paper has its boxes whether one
    // item was printed or twenty.
    static const std::vector<Linha> t = {
        {de("BASE_CALCULO_ICMS", Formato::M), {{56, 19}, {66, 19}, {57, 23}, {58, 23}}},
        {de("VALOR_ICMS", Formato::M), {{56, 50}, {66, 48}, {57, 52}, {58, 52}}},
        {texto("0,00"), {{56, 85}, {66, 77}, {57, 83}, {58, 83}}},
        {texto("0,00"), {{56, 115}, {66, 104}, {57, 111}, {58, 111}}},
        {de("TOTAL_PRODUTOS", Formato::M10), {{56, 145}, {66, 133}, {57, 141}, {58, 141}}},
        {de("FRETE", Formato::M), {{59, 19}, {68, 19}, {59, 23}, {61, 23}}},
        {texto("0,00"), {{59, 50}, {68, 48}, {59, 52}, {61, 52}}},
        {texto("0,00"), {{59, 85}, {68, 77}, {59, 83}, {61, 83}}},
        {de("VALOR_IPI", Formato::M), {{59, 115}, {68, 104}, {59, 111}, {61, 111}}},
        {de("VALOR_TOTAL", Formato::M10), {{59, 145}, {68, 133}, {59, 141}, {61, 141}}},
        {de("RAZAO_SOCIAL_TRANSPORTADORA"), {{63, 2}, {71, 2}, {63, 12}, {65, 12}}},
        {de("TIPO_FRETE"), {{63, 95}, {71, 85}, {63, 93}, {65, 102}}},
        {de("PLACA_CAMINHAO", Formato::Texto, 0, comp12), {{63, 100}, {71, 90}, {63, 100}, {65, 107}}},
        {de("CGC_TRANSPORTADORA", Formato::D), {{63, 126}, {71, 126}, {63, 126}, {65, 133}}},
        {de("ENDERECO_TRANSPORTADORA"), {{65, 2}, {73, 2}, {65, 12}, {67, 12}}},
        {de("CIDADE_TRANSPORTADORA"), {{65, 90}, {73, 90}, {65, 85}, {67, 87}}},
        {de("UF_TRANSPORTADORA"), {{65, 120}, {73, 105}, {65, 118}, {67, 128}}},
        {de("IE_TRANSPORTADORA"), {{65, 126}, {73, 126}, {65, 124}, {67, 133}}},
        {de("QUANTIDADE_VOLUMES"), {{68, 11}, {75, 11}, {68, 15}, {70, 15}}},
        {de("ESPECIE_VOLUMES"), {{68, 20}, {75, 20}, {68, 38}, {70, 28}}},
        {de("PESO_BRUTO", Formato::M10), {{68, 120}, {75, 106}, {68, 120}, {70, 120}}},
        {de("PESO_LIQUIDO", Formato::M10), {{68, 146}, {75, 133}, {68, 141}, {70, 145}}},
    };
    return t;
}

// What the four forms share: 160 columns, 8 lpi, 20 cpi, the spooler, 20 counted lines.
DescricaoLayout formulario(Forma forma)
{
    // Callers assign their own values after this returns, so these are starting values: Pelvin,
    // for one, replaces the 86 lines by 100.
    DescricaoLayout l;
    l.colunas = 160;
    l.linhas = 86;
    l.lpp = Oito;
    l.fonte = S20cpp;
    l.gerenciador = true;
    // The limit keeps the counted lines above the totals. Norvesa's run from 33 to 52 with totals
    // at 56, Tebrano's 30 to 49 with 66, Quelvaria's 29 to 48 with 57, Pelvin's 26 to 45 with 58.
    // Check these gaps before raising it or moving a first item line.
    l.limite = 20;
    l.cabecalho = daForma(cabecalhos(), forma);
    l.colunasItem = colunasDaForma(colunasItens(), forma);
    l.totais = daForma(totais(), forma);
    return l;
}

// Norvesa: the pieces of the amount from line 27, each further piece one line lower; the first
// three titles from the line of the last piece, one a line.
void extensoETitulosNorvesa(const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    int linha = 27;
    const QStringList pecas = pecasValorPorExtenso(numeroDe(dados.cabecalho->valor("VALOR_TOTAL")), 3);
    for (qsizetype i = 0; i < pecas.size(); ++i) {
        // Advancing before each further piece, not after each one, leaves linha on the last piece,
        // where the first title belongs.
        if (i > 0)
            ++linha;
        p.Imp(linha, 14, pecas[i]);
    }
    // Fewer than three titles shorten the loop, so no index goes past the end; further titles are
    // not printed.
    const size_t n = std::min<size_t>(3, dados.titulos.size());
    for (size_t i = 0; i < n; ++i) {
        const Registro& t = dados.titulos[i];
        escreveCampo(p, campo("NUMERO_TITULO", 0, 101), linha, t);
        escreveCampo(p, campo("DATA_VENCIMENTO", 0, 123), linha, t);
        escreveCampo(p, campo("VALOR", 0, 145, Formato::M10), linha, t);
        ++linha;
    }
}

// Tebrano: the first piece of the amount only.
void extensoTebrano(const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    const QStringList pecas = pecasValorPorExtenso(numeroDe(dados.cabecalho->valor("VALOR_TOTAL")), 1);
    // front() may not be called on an empty list, hence the test.
    if (!pecas.isEmpty())
        p.Imp(22, 58, pecas.front());
}

} // namespace limiteitens
} // namespace

QStringList pecasValorPorExtenso(double valor, int maximo)
{
    // The cut comes last, so the 80 counts characters as they are printed. A text of 200
    // characters gives pieces of 80, 80 and 40 with maximo 3, and just the first 80 with maximo 1.
    return pecasTexto(core::removeAcentos(core::valorPorExtenso(valor).toUpper()), 80, maximo);
}

const DescricaoLayout& layoutNorvesa()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid; the other layouts here work the same way.
    static const DescricaoLayout d = [] {
        DescricaoLayout l = limiteitens::formulario(limiteitens::Norvesa);
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa");
        l.tag = QStringLiteral("/*PRG#7783*/");
        l.variante = VarianteCabecalho::Cliente;
        l.despacho = {{4, &imprime_nota_entrada_norvesa_famelo}, {5, &imprime_nota_entrada_norvesa_calmira}};
        l.aposCabecalho = limiteitens::extensoETitulosNorvesa;
        l.primeiraLinhaItem = 33;
        l.larguraObservacao = 80;
        l.colunaObservacao = 11;
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutTebrano()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = limiteitens::formulario(limiteitens::Tebrano);
        l.nome = QStringLiteral("imprime_nota_entrada_tebrano");
        l.tag = QStringLiteral("/*PRG#7783*/");
        // Tebrano is the form whose item table places CODIGO_CLASSIFICACAO, so its items query has
        // to bring that column.
        l.consultaItens.classificacao = true;
        l.gradeTitulos = {{22, 1, 40, 22}, {23, 1, 40, 22}};
        l.aposCabecalho = limiteitens::extensoTebrano;
        l.primeiraLinhaItem = 30;
        l.larguraObservacao = 80;
        l.colunaObservacao = 11;
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutQuelvaria()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = limiteitens::formulario(limiteitens::Quelvaria);
        l.nome = QStringLiteral("imprime_nota_entrada_quelvaria");
        l.tag = QStringLiteral("/*PRG#7873*/");
        // Nothing in this form places a title, so they are not read.
        l.leTitulos = false;
        l.despacho = {{3, &imprime_nota_entrada_tebrano}};
        l.primeiraLinhaItem = 29;
        // 133 characters from column 22 end at column 154, inside the 160 of the page.
        l.larguraObservacao = 133;
        l.colunaObservacao = 22;
        l.linhasAntesObservacao = 1;
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutPelvin()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = limiteitens::formulario(limiteitens::Pelvin);
        l.nome = QStringLiteral("ImprimeNotaEntradaPelvin");
        l.tag = QStringLiteral("/*PRG#7873*/");
        l.linhas = 100;
        l.leTitulos = false;
        l.despacho = {{3, &imprime_nota_entrada_tebrano}};
        l.primeiraLinhaItem = 26;
        l.larguraObservacao = 133;
        l.colunaObservacao = 22;
        l.linhasAntesObservacao = 1;
        return l;
    }();
    return d;
}

void imprime_nota_entrada_norvesa(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutNorvesa(), AOwner, RDprint, SequencialNotaEntrada);
}

// Its address is stored in the despacho of Quelvaria and Pelvin, so its signature must stay the
// one those entries expect.
void imprime_nota_entrada_tebrano(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutTebrano(), AOwner, RDprint, SequencialNotaEntrada);
}

void imprime_nota_entrada_quelvaria(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutQuelvaria(), AOwner, RDprint, SequencialNotaEntrada);
}

void ImprimeNotaEntradaPelvin(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutPelvin(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
