/*
 * Describes four continuation forms as data and hands them to the shared invoice printer. Each
 * table row pairs a field or fixed text with one line and column per form; formulario takes the
 * positions of one form and adds the settings they share. The layout functions then override what
 * differs, build their description once and return it by reference. The public print functions
 * pass that description to imprimeNotaEntrada, and the pages are composed by
 * compoePaginasComAsteriscos through the description's compoe pointer.
 */
#include "printing/LayoutsPaginasContinuadas.h"

#include "printing/LayoutsTitulosPagar.h"
#include "printing/PaginasContinuadas.h"
#include "printing/QuadroNotaEntrada.h"
#include "printing/TabelaPosicoes.h"

namespace kavro::printing {

using namespace dotmatrix;

namespace {
namespace paginascontinuadas {

// The order is that of the positions in every table row below. ZelmoCastrino has to stay last,
// because the Norvesa asterisk table has just the first three positions.
enum Forma { Continuo, Bortenha, Serrovel, ZelmoCastrino };

using Linha = LinhaTabela<4>;

// Set both as the form's tag and as the tag of the company read.
const QString kTag = QStringLiteral("/*PRG #7955*/");

// The page header, on every page.
const std::vector<Linha>& cabecalhos()
{
    // Positions are line and column, in the order of Forma; an empty pair marks a row the form
    // does not use. A field is repeated where the font differs: the operation description has one
    // row for Continuo and Serrovel, one for Bortenha and one for ZelmoCastrino, so each form gets
    // it once. The invoice number is meant to appear twice, at the top and again on a line between
    // 81 and 84.
    static const std::vector<Linha> t = {
        {texto("XX"), {{3, 122}, {3, 122}, {2, 122}, {3, 126}}},
        {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{4, 147}, {1, 147}, {3, 147}, {}}},
        {de("NOTA_ENTRADA", Formato::N, 0, expandido), {{84, 147}, {81, 147}, {83, 147}, {}}},
        {de("NOTA_ENTRADA", Formato::N, 0, TFonte(negrito) | comp12), {{}, {}, {}, {2, 147}}},
        {de("NOTA_ENTRADA", Formato::N, 0, comp12), {{}, {}, {}, {83, 147}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40), {{10, 2}, {}, {9, 3}, {}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40, comp20), {{}, {9, 2}, {}, {}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40, comp17), {{}, {}, {}, {9, 1}}},
        {de("CODIGO_NATUREZA_OPERACAO"), {{10, 55}, {9, 48}, {9, 55}, {9, 61}}},
        {de("RAZAO_SOCIAL_FORNECEDOR"), {{13, 2}, {13, 3}, {12, 3}, {12, 1}}},
        {de("CGC_FORNECEDOR", Formato::D), {{13, 104}, {13, 104}, {12, 108}, {12, 108}}},
        {de("DATA_EMISSAO"), {{13, 150}, {13, 150}, {12, 150}, {12, 142}}},
        {de("DATA_ENTRADA"), {{15, 150}, {16, 150}, {14, 150}, {14, 142}}},
        {de("ENDERECO_FORNECEDOR"), {{15, 2}, {16, 3}, {14, 3}, {14, 1}}},
        {de("CEP_FORNECEDOR"), {{15, 119}, {16, 119}, {14, 119}, {14, 120}}},
        {de("BAIRRO_FORNECEDOR"), {{}, {}, {}, {14, 84}}},
        {de("CIDADE_FORNECEDOR"), {{17, 2}, {19, 3}, {16, 3}, {16, 1}}},
        {de("FONE_FORNECEDOR"), {{17, 64}, {19, 66}, {16, 64}, {16, 72}}},
        {de("UF_FORNECEDOR"), {{17, 93}, {19, 95}, {16, 93}, {16, 101}}},
        {de("IE_FORNECEDOR"), {{17, 103}, {19, 103}, {16, 103}, {16, 107}}},
        {de("HORA_ENTRADA"), {{17, 150}, {19, 150}, {16, 150}, {16, 142}}},
    };
    return t;
}

// Item columns (quantity, values and rate only above zero).
const std::vector<Linha>& colunasItens()
{
    // The line is 0 throughout because the row depends on the item; only the column matters here.
    // Check widths when moving a column: in Serrovel the 40 characters of DESCRICAO run from 14 to
    // 53, and the quantity follows at 61, before the unit rather than after it.
    static const std::vector<Linha> t = {
        {de("CODIGO_MATERIAL"), {{0, 2}, {0, 1}, {0, 2}, {0, 2}}},
        {de("DESCRICAO", Formato::T, 40), {{0, 14}, {0, 10}, {0, 14}, {0, 11}}},
        {de("UNIDADE_ENTRADA"), {{0, 89}, {0, 75}, {0, 89}, {0, 79}}},
        {de("QUANTIDADE_UND", Formato::Q, 0, {}, true), {{0, 100}, {0, 79}, {0, 61}, {0, 86}}},
        {de("VALOR_UNITARIO", Formato::M10, 0, {}, true), {{0, 120}, {0, 88}, {0, 120}, {0, 105}}},
        {de("VALOR_TOTAL", Formato::M10, 0, {}, true), {{0, 140}, {0, 110}, {0, 140}, {0, 137}}},
        {de("ALIQUOTA_ICMS", Formato::R, 0, {}, true), {{0, 153}, {0, 132}, {0, 153}, {0, 149}}},
    };
    return t;
}

// The last page: totals, carrier and volumes.
const std::vector<Linha>& totais()
{
    // The fixed "0,00" texts fill boxes for which no field is read. When a row changes line here,
    // the asterisks of the same form must follow, since they mark these boxes on the continued
    // pages.
    static const std::vector<Linha> t = {
        {de("BASE_CALCULO_ICMS", Formato::M), {{57, 17}, {53, 18}, {52, 19}, {59, 17}}},
        {de("VALOR_ICMS", Formato::M), {{57, 50}, {53, 45}, {52, 50}, {59, 45}}},
        {texto("0,00"), {{57, 85}, {53, 80}, {52, 85}, {59, 83}}},
        {texto("0,00"), {{57, 115}, {53, 110}, {52, 115}, {59, 115}}},
        {de("TOTAL_PRODUTOS", Formato::M10), {{57, 145}, {53, 145}, {52, 145}, {59, 145}}},
        {de("FRETE", Formato::M), {{59, 17}, {56, 19}, {54, 19}, {61, 17}}},
        {texto("0,00"), {{59, 50}, {56, 45}, {54, 50}, {61, 45}}},
        {texto("0,00"), {{59, 85}, {56, 80}, {54, 85}, {61, 83}}},
        {de("VALOR_IPI", Formato::M), {{59, 115}, {56, 110}, {54, 115}, {61, 115}}},
        {de("VALOR_TOTAL", Formato::M10), {{59, 145}, {56, 145}, {54, 145}, {61, 145}}},
        {de("RAZAO_SOCIAL_TRANSPORTADORA"), {{63, 3}, {60, 3}, {58, 3}, {64, 3}}},
        {de("TIPO_FRETE"), {{63, 99}, {60, 92}, {58, 99}, {64, 101}}},
        {de("PLACA_CAMINHAO", Formato::Texto, 0, comp12), {{63, 107}, {60, 98}, {58, 107}, {64, 107}}},
        {de("CGC_TRANSPORTADORA", Formato::D), {{63, 133}, {60, 135}, {58, 133}, {64, 135}}},
        {de("ENDERECO_TRANSPORTADORA"), {{65, 2}, {62, 3}, {60, 2}, {66, 3}}},
        {de("CIDADE_TRANSPORTADORA"), {{65, 96}, {62, 80}, {60, 100}, {66, 76}}},
        {de("UF_TRANSPORTADORA"), {{65, 126}, {62, 119}, {60, 132}, {66, 129}}},
        {de("IE_TRANSPORTADORA"), {{65, 133}, {62, 133}, {60, 138}, {66, 135}}},
        {de("QUANTIDADE_VOLUMES"), {{67, 11}, {65, 11}, {62, 11}, {68, 11}}},
        {de("ESPECIE_VOLUMES"), {{67, 23}, {65, 23}, {62, 23}, {68, 27}}},
        {de("PESO_BRUTO", Formato::M10), {{67, 125}, {65, 117}, {62, 125}, {68, 123}}},
        {de("PESO_LIQUIDO", Formato::M10), {{67, 149}, {65, 145}, {62, 149}, {68, 149}}},
        {de("NOTA_ENTRADA", Formato::N), {{}, {}, {69, 108}, {}}},
    };
    return t;
}

// Shared by the Norvesa table and the ZelmoCastrino list.
const QString k8 = QStringLiteral("********");

// The asterisks of a continued Norvesa page, by box (their columns are their own).
const std::vector<LinhaTabela<3>>& asteriscosNorvesa()
{
    // The three positions are Continuo, Bortenha and Serrovel. The lines match those of the totals
    // table, for example 57, 53 and 52 for the first row of values.
    static const std::vector<LinhaTabela<3>> t = {
        {texto(k8), {{57, 17}, {53, 18}, {52, 19}}},
        {texto(k8), {{57, 50}, {53, 45}, {52, 50}}},
        {texto(k8), {{57, 85}, {53, 80}, {52, 85}}},
        {texto(k8), {{57, 115}, {53, 110}, {52, 115}}},
        {texto(k8), {{57, 145}, {53, 145}, {52, 145}}},
        {texto(k8), {{59, 17}, {56, 19}, {54, 19}}},
        {texto(k8), {{59, 50}, {56, 45}, {54, 50}}},
        {texto(k8), {{59, 85}, {56, 80}, {54, 85}}},
        {texto(k8), {{59, 115}, {56, 110}, {54, 115}}},
        {texto(k8), {{59, 145}, {56, 145}, {54, 145}}},
        {texto(k8), {{63, 2}, {60, 2}, {58, 2}}},
        {texto("*"), {{63, 99}, {60, 92}, {58, 99}}},
        {texto(k8), {{63, 107}, {60, 98}, {58, 107}}},
        {texto(k8), {{63, 133}, {60, 133}, {58, 133}}},
        {texto(k8), {{65, 2}, {62, 3}, {60, 2}}},
        {texto(k8), {{65, 96}, {62, 80}, {60, 96}}},
        {texto("**"), {{65, 126}, {62, 119}, {60, 126}}},
        {texto(k8), {{65, 133}, {62, 133}, {60, 133}}},
        {texto(k8), {{67, 5}, {65, 5}, {62, 5}}},
        {texto(k8), {{67, 23}, {65, 23}, {62, 23}}},
        {texto(k8), {{67, 126}, {65, 117}, {62, 125}}},
        {texto(k8), {{67, 151}, {65, 145}, {62, 149}}},
    };
    return t;
}

// The asterisks of a continued ZelmoCastrino page.
std::vector<Campo> asteriscosZelmoCastrino()
{
    const QString k5 = QStringLiteral("*****");
    return {
        fixo(k8, 59, 17), fixo(k8, 59, 50), fixo(k8, 59, 82), fixo(k8, 59, 115), fixo(k8, 59, 150),
        fixo(k8, 61, 17), fixo(k8, 61, 50), fixo(k8, 61, 115), fixo(k8, 61, 150),
        fixo(k8, 64, 3), fixo("*", 64, 101), fixo(k8, 64, 107), fixo(k8, 64, 135),
        fixo(k8, 66, 3), fixo(k8, 66, 76), fixo("**", 66, 129), fixo(k8, 66, 135),
        fixo(k8, 68, 5), fixo(k8, 68, 27), fixo(k5, 68, 55), fixo(k5, 68, 76), fixo(k8, 68, 125), fixo(k8, 68, 150),
    };
}

// The stub of the ZelmoCastrino form: the client, cut to 60 with its label, and the total.
void canhotoZelmoCastrino(const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    // The header pointer is dereferenced without a test, so the data must carry a header record.
    const Registro& cab = *dados.cabecalho;
    // The cut comes after the label is added: "Cliente: " takes 9 of the 60 characters and leaves
    // 51 for the name. The text ends at column 94 at the latest, clear of the total at 100.
    p.Imp(83, 35, ("Cliente: " + textoCampo(cab.valor("RAZAO_SOCIAL_FORNECEDOR"))).left(60));
    p.Imp(83, 100, "Valor Total: " + formataValor(numeroDe(cab.valor("VALOR_TOTAL"))));
}

// What the four forms share: the client as the party, the tag, 88 lines at 8 lpi and 20 cpi, the
// spooler unless told, the guarded company read, the starred continuation.
DescricaoLayout formulario(Forma forma)
{
    // Returns a fresh copy by value, so the layout functions can change it without touching one
    // another. What is set here is the default; an override has to come after this call.
    DescricaoLayout l;
    l.tag = kTag;
    l.variante = VarianteCabecalho::Cliente;
    l.consultaItens.quantidadeItens = true;
    l.leTitulos = false;
    l.leituraEmpresaProtegida = true;
    l.tagEmpresa = kTag;
    l.colunas = 165;
    l.linhas = 88;
    l.lpp = Oito;
    l.fonte = S20cpp;
    l.gerenciador = true;
    // The form's number selects its position in each row, which turns the shared tables into the
    // field lists of a single form.
    l.cabecalho = daForma(cabecalhos(), forma);
    l.colunasItem = colunasDaForma(colunasItens(), forma);
    l.totais = daForma(totais(), forma);
    l.larguraObservacao = 130;
    l.pecasObservacao = 0;
    l.colunaObservacao = 11;
    l.colunaTransporte = 10;
    l.linhaBase = 27;
    l.linhasPorPagina = 25;
    l.compoe = compoePaginasComAsteriscos;
    // ZelmoCastrino is kept out for two reasons: it hands no company to another form, and
    // asteriscosNorvesa has no fourth position to select. It sets its own asterisks in
    // layoutZelmoCastrino.
    if (forma != ZelmoCastrino) {
        l.despacho = {{4, &imprime_nota_entrada_norvesa_famelo}, {5, &imprime_nota_entrada_norvesa_calmira}};
        l.asteriscos = daForma(asteriscosNorvesa(), forma);
    }
    return l;
}

} // namespace paginascontinuadas
} // namespace

// The description is built on the first call and kept for the life of the program, so callers may
// hold the reference. Later calls do not run the lambda again.
const DescricaoLayout& layoutZelmoCastrino()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = paginascontinuadas::formulario(paginascontinuadas::ZelmoCastrino);
        // In all four forms nome is the exact name of the public print function.
        l.nome = QStringLiteral("ImpressaoNotaEntradaZelmoCastrino");
        l.linhaBase = 23;
        l.linhasPorPagina = 32;
        l.asteriscos = paginascontinuadas::asteriscosZelmoCastrino();
        // Hooks in the stub, which no other form here has.
        l.aposTotais = paginascontinuadas::canhotoZelmoCastrino;
        return l;
    }();
    return d;
}

// Keeps the shared rows and base line and narrows the page to 160 columns. Its rightmost asterisks
// start at 151 and end at 158, so they still fit.
const DescricaoLayout& layoutNorvesaContinuo()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = paginascontinuadas::formulario(paginascontinuadas::Continuo);
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa_continuo");
        l.colunas = 160;
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutNorvesaBortenha()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = paginascontinuadas::formulario(paginascontinuadas::Bortenha);
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa_bortenha");
        l.linhasPorPagina = 24;
        l.colunaObservacao = 10;
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutNorvesaSerrovel()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = paginascontinuadas::formulario(paginascontinuadas::Serrovel);
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa_serrovel");
        l.gerenciador = false;
        l.linhaBase = 25;
        return l;
    }();
    return d;
}

// This function and the three below differ only in the description they pass; reading, choice of
// company form and printing are left to imprimeNotaEntrada.
void ImpressaoNotaEntradaZelmoCastrino(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutZelmoCastrino(), AOwner, RDprint, SequencialNotaEntrada);
}

void imprime_nota_entrada_norvesa_continuo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutNorvesaContinuo(), AOwner, RDprint, SequencialNotaEntrada);
}

void imprime_nota_entrada_norvesa_bortenha(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutNorvesaBortenha(), AOwner, RDprint, SequencialNotaEntrada);
}

void imprime_nota_entrada_norvesa_serrovel(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutNorvesaSerrovel(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
