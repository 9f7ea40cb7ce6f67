/*
 * Describes three pre-printed forms for an entry invoice and hands each description to
 * imprimeNotaEntrada, which does the printing. Field positions live in three shared tables with
 * one row per field and one position per form. formulario takes a form's column out of each table,
 * and the layout functions then add page size, titles, items and observations. Each description is
 * built on the first call of its layout function and kept until the program ends, so the returned
 * references stay valid and changes to a table reach all three forms.
 */
#include "printing/LayoutsTitulosPagar.h"

#include "printing/QuadroNotaEntrada.h"
#include "printing/TabelaPosicoes.h"

namespace kavro::printing {

using namespace dotmatrix;

namespace {
namespace titulospagar {

// The values select a position within each table row, so their order must stay that of the
// positions: Famelo first, Calmira second, Cestavio third. Reordering them would print one form
// with another's coordinates.
enum Forma { Famelo, Calmira, Cestavio };

using Linha = LinhaTabela<3>;

// The header fields, side by side (line, column).
const std::vector<Linha>& cabecalhos()
{
    // An empty pair {} marks a field the form has no place for: BAIRRO_FORNECEDOR on Famelo,
    // HORA_ENTRADA on Cestavio. The pair has to stay, because leaving it out would shift the later
    // forms' positions by one.
    static const std::vector<Linha> t = {
        {texto("XX"), {{3, 100}, {2, 85}, {4, 111}}},
        {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{3, 120}, {2, 120}, {4, 128}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40), {{8, 5}, {7, 5}, {9, 1}}},
        {de("CODIGO_NATUREZA_OPERACAO"), {{8, 48}, {7, 47}, {9, 52}}},
        {de("RAZAO_SOCIAL_FORNECEDOR"), {{11, 5}, {10, 5}, {12, 1}}},
        {de("CGC_FORNECEDOR", Formato::D), {{11, 92}, {11, 88}, {12, 96}}},
        {de("DATA_EMISSAO"), {{11, 123}, {11, 123}, {12, 138}}},
        {de("ENDERECO_FORNECEDOR"), {{13, 5}, {12, 5}, {14, 1}}},
        {de("BAIRRO_FORNECEDOR"), {{}, {13, 81}, {14, 83}}},
        {de("CEP_FORNECEDOR"), {{13, 104}, {13, 104}, {14, 111}}},
        {de("DATA_ENTRADA"), {{13, 123}, {13, 123}, {14, 138}}},
        {de("CIDADE_FORNECEDOR"), {{15, 5}, {14, 5}, {16, 1}}},
        {de("FONE_FORNECEDOR"), {{15, 61}, {15, 61}, {16, 68}}},
        {de("UF_FORNECEDOR"), {{15, 83}, {15, 81}, {16, 89}}},
        {de("IE_FORNECEDOR"), {{15, 92}, {15, 92}, {21, 96}}},
        {de("HORA_ENTRADA"), {{15, 123}, {15, 123}, {}}},
    };
    return t;
}

// The item columns (line 0: the item's line; quantity, values and rate only above zero).
const std::vector<Linha>& colunasItens()
{
    // Rows follow the fields, not the order on paper: Famelo has the unit at column 82 and the
    // quantity at 91, while Calmira has the quantity at 72, left of the unit at 87. When moving a
    // column, check its neighbours separately for each form.
    static const std::vector<Linha> t = {
        {de("CODIGO_MATERIAL"), {{0, 9}, {0, 6}, {0, 1}}},
        {de("DESCRICAO", Formato::T, 40), {{0, 16}, {0, 16}, {0, 9}}},
        {de("UNIDADE_ENTRADA"), {{0, 82}, {0, 87}, {0, 93}}},
        {de("QUANTIDADE_UND", Formato::Q, 0, {}, true), {{0, 91}, {0, 72}, {0, 97}}},
        {de("VALOR_UNITARIO", Formato::M10, 0, {}, true), {{0, 104}, {0, 100}, {0, 108}}},
        {de("VALOR_TOTAL", Formato::M10, 0, {}, true), {{0, 122}, {0, 118}, {0, 127}}},
        {de("ALIQUOTA_ICMS", Formato::R, 0, {}, true), {{0, 134}, {0, 133}, {0, 145}}},
    };
    return t;
}

// The tax and totals boxes, the carrier and volumes block and the stub number.
const std::vector<Linha>& totais()
{
    // Lines here count from the top of the page, unlike the item columns. The "0,00" texts fill
    // boxes that have no field behind them. The last row is the stub number, whose empty third
    // pair leaves it off Cestavio.
    static const std::vector<Linha> t = {
        {de("BASE_CALCULO_ICMS", Formato::M), {{43, 21}, {39, 21}, {41, 19}}},
        {de("VALOR_ICMS", Formato::M), {{43, 46}, {39, 46}, {41, 50}}},
        {texto("0,00"), {{43, 75}, {39, 75}, {41, 85}}},
        {texto("0,00"), {{43, 101}, {39, 101}, {41, 115}}},
        {de("TOTAL_PRODUTOS", Formato::M10), {{43, 126}, {39, 126}, {41, 140}}},
        {de("FRETE", Formato::M), {{45, 21}, {41, 21}, {43, 19}}},
        {texto("0,00"), {{45, 46}, {41, 46}, {43, 50}}},
        {texto("0,00"), {{45, 75}, {41, 75}, {43, 85}}},
        {de("VALOR_IPI", Formato::M), {{45, 101}, {41, 101}, {43, 115}}},
        {de("VALOR_TOTAL", Formato::M10), {{45, 126}, {41, 126}, {43, 140}}},
        {de("RAZAO_SOCIAL_TRANSPORTADORA"), {{48, 5}, {44, 5}, {46, 2}}},
        {de("TIPO_FRETE"), {{48, 89}, {45, 89}, {46, 73}}},
        {de("PLACA_CAMINHAO", Formato::Texto, 0, comp12), {{48, 92}, {45, 92}, {46, 79}}},
        {de("CGC_TRANSPORTADORA", Formato::D), {{48, 120}, {45, 118}, {46, 105}}},
        {de("ENDERECO_TRANSPORTADORA"), {{50, 5}, {46, 5}, {48, 2}}},
        {de("CIDADE_TRANSPORTADORA"), {{50, 74}, {47, 74}, {48, 70}}},
        {de("UF_TRANSPORTADORA"), {{50, 102}, {47, 102}, {48, 97}}},
        {de("IE_TRANSPORTADORA"), {{50, 120}, {47, 120}, {48, 105}}},
        {de("QUANTIDADE_VOLUMES"), {{52, 11}, {48, 11}, {50, 11}}},
        {de("ESPECIE_VOLUMES"), {{52, 32}, {48, 32}, {50, 20}}},
        {de("PESO_BRUTO", Formato::M10), {{52, 100}, {49, 100}, {50, 105}}},
        {de("PESO_LIQUIDO", Formato::M10), {{52, 120}, {49, 120}, {50, 138}}},
        {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{66, 118}, {64, 118}, {}}},
    };
    return t;
}

// What the three forms share: the client's or supplier's header, 20 cpi, the spooler.
DescricaoLayout formulario(Forma forma)
{
    // Returned by value, so each layout function completes its own copy. Members set neither here
    // nor there keep the defaults of DescricaoLayout.
    DescricaoLayout l;
    l.fonte = S20cpp;
    l.gerenciador = true;
    l.cabecalho = daForma(cabecalhos(), forma);
    l.colunasItem = daForma(colunasItens(), forma);
    l.totais = daForma(totais(), forma);
    return l;
}

// Titles 1 to n of the Famelo and Calmira grid: 1 and 2 on line 17, 3 and 4 on line 18, 5 on the
// right of line 19.
std::vector<PosicaoTitulo> gradeTitulos(size_t n)
{
    // Each position is a line followed by three columns, and the right half of the form repeats
    // the left one 66 or 67 columns further on.
    const PosicaoTitulo esquerda17{17, 12, 38, 57}, direita17{17, 79, 104, 123};
    const PosicaoTitulo esquerda18{18, 12, 38, 57}, direita18{18, 79, 104, 123};
    const PosicaoTitulo direita19{19, 79, 104, 123};
    std::vector<PosicaoTitulo> grade = {esquerda17, direita17, esquerda18, direita18, direita19};
    grade.resize(n);
    return grade;
}

} // namespace titulospagar
} // namespace

void titulosLadoALado(const std::vector<Registro>& titulos, DotMatrixPrinter& impressora)
{
    constexpr int kUltimaColuna = 146;
    int linha = 18;
    int coluna = 1;
    for (const Registro& t : titulos) {
        // The width depends on the contents, so the next column is worked out from the real length
        // of this text. The local name hides the function texto used in the tables above.
        const QString texto = textoCampo(t.valor("NUMERO_TITULO")) + "  " + textoCampo(t.valor("DATA_VENCIMENTO")) + "  "
                            + formataValor(numeroDe(t.valor("VALOR")));
        // The sum is the first column after the text, and 146 is the highest it may be. With texts
        // of 30 characters the starts are 1, 41 and 81; a fourth would start at 121 and give 151,
        // so it goes to column 1 of the next line.
        if (texto.size() + coluna > kUltimaColuna) {
            ++linha;
            coluna = 1;
        }
        impressora.Imp(linha, coluna, texto);
        coluna += int(texto.size()) + 10;
    }
}

const DescricaoLayout& layoutFamelo()
{
    // The lambda fills the members one by one and still leaves a const object. It runs once, even
    // when several threads make the first call together.
    static const DescricaoLayout d = [] {
        DescricaoLayout l = titulospagar::formulario(titulospagar::Famelo);
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa_famelo");
        l.tag = QStringLiteral("/*PRG#7783*/");
        l.variante = VarianteCabecalho::Cliente;
        l.colunas = 150;
        l.linhas = 96;
        // 96 lines at 8 per inch make a 12 inch page; lines and lpp have to change together.
        l.lpp = Oito;
        l.limite = 20;
        l.gradeTitulos = titulospagar::gradeTitulos(5);
        l.primeiraLinhaItem = 22;
        l.larguraObservacao = 122;
        // Column 16 is also where DESCRICAO starts on this form, so observations line up under the
        // item descriptions.
        l.colunaObservacao = 16;
        l.primeiraLinhaRodape = 72;
        l.colunasRodape = {
            colunaItem("CODIGO_MATERIAL", 9),
            colunaItem("DESCRICAO", 17, Formato::T, 40),
            colunaItem("QUANTIDADE_UND", 101, Formato::Q, 0, true),
            colunaItem("VALOR_UNITARIO", 108, Formato::M10, 0, true),
            colunaItem("VALOR_TOTAL", 122, Formato::M10, 0, true),
        };
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutCalmira()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = titulospagar::formulario(titulospagar::Calmira);
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa_calmira");
        l.tag = QStringLiteral("/*PRG#7921*/");
        // Set for this form alone; the other two keep the default of DescricaoLayout.
        l.tagNosTitulos = true;
        l.variante = VarianteCabecalho::Cliente;
        l.colunas = 150;
        l.linhas = 96;
        l.lpp = Oito;
        l.limite = 20;
        l.gradeTitulos = titulospagar::gradeTitulos(4);
        l.primeiraLinhaItem = 21;
        l.larguraObservacao = 122;
        l.colunaObservacao = 16;
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutCestavio()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = titulospagar::formulario(titulospagar::Cestavio);
        l.nome = QStringLiteral("ImpressaoNotaEntradaCestavio");
        l.tag = QStringLiteral("/*PRG#7783*/");
        l.variante = VarianteCabecalho::Fornecedor;
        l.colunas = 160;
        // 66 lines at 6 per inch make an 11 inch page.
        l.linhas = 66;
        l.lpp = Seis;
        l.limite = 13;
        // Titles go through a function here instead of a fixed grid, so their number is not bound
        // to a count of positions; gradeTitulos keeps its default.
        l.titulos = titulosLadoALado;
        l.primeiraLinhaItem = 22;
        // Eighty characters from column 9, where DESCRICAO starts on this form, end on column 88,
        // short of the unit at column 93.
        l.larguraObservacao = 80;
        l.colunaObservacao = 9;
        return l;
    }();
    return d;
}

void imprime_nota_entrada_norvesa_famelo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutFamelo(), AOwner, RDprint, SequencialNotaEntrada);
}

void imprime_nota_entrada_norvesa_calmira(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutCalmira(), AOwner, RDprint, SequencialNotaEntrada);
}

void ImpressaoNotaEntradaCestavio(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutCestavio(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
