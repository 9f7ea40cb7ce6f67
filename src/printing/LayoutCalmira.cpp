/*
 * Describes one preprinted entry-invoice form as a table of positions and hands it, with the
 * invoice's key, to imprimeNotaEntrada, which does the printing. Nothing is computed here: moving
 * a field on the paper means changing its numbers. The description is built on the first call and
 * shared by later ones.
 */
#include "printing/LayoutsTitulosPagar.h"

#include "printing/QuadroNotaEntrada.h"

namespace kavro::printing {

using namespace dotmatrix;

// The lambda fills an ordinary object that becomes the constant d, so callers get a reference that
// stays valid for the program's life and cannot alter it.
const DescricaoLayout& layoutCalmira()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l;
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa_calmira");
        l.tag = QStringLiteral("/*PRG#7921*/");
        l.tagNosTitulos = true;
        l.variante = VarianteCabecalho::Cliente;
        l.colunas = 150;
        l.linhas = 96;
        // Ninety-six lines at eight to the inch make a page 12 inches long; linhas and lpp have to
        // change together.
        l.lpp = Oito;
        l.fonte = S20cpp;
        l.gerenciador = true;
        l.limite = 20;
        // Entries give the line, then the column. Field names are plain strings, so a misspelt one
        // is not caught when compiling.
        l.cabecalho = {
            fixo("XX", 2, 85),
            campo("NOTA_ENTRADA", 2, 120, Formato::N, 0, expandido),
            campo("DESCRICAO_NATUREZA_OPERACAO", 7, 5, Formato::T, 40),
            campo("CODIGO_NATUREZA_OPERACAO", 7, 47),
            campo("RAZAO_SOCIAL_FORNECEDOR", 10, 5),
            campo("CGC_FORNECEDOR", 11, 88, Formato::D),
            campo("DATA_EMISSAO", 11, 123),
            campo("ENDERECO_FORNECEDOR", 12, 5),
            campo("BAIRRO_FORNECEDOR", 13, 81),
            campo("CEP_FORNECEDOR", 13, 104),
            campo("DATA_ENTRADA", 13, 123),
            campo("CIDADE_FORNECEDOR", 14, 5),
            campo("FONE_FORNECEDOR", 15, 61),
            campo("UF_FORNECEDOR", 15, 81),
            campo("IE_FORNECEDOR", 15, 92),
            campo("HORA_ENTRADA", 15, 123),
        };
        l.gradeTitulos = {{17, 12, 38, 57}, {17, 79, 104, 123}, {18, 12, 38, 57}, {18, 79, 104, 123}};
        l.primeiraLinhaItem = 21;
        // Items carry a column only, as their line moves down from primeiraLinhaItem. The list
        // need not follow the paper from left to right: the unit at column 87 is listed before the
        // quantity at 72.
        l.colunasItem = {
            colunaItem("CODIGO_MATERIAL", 6),
            colunaItem("DESCRICAO", 16, Formato::T, 40),
            colunaItem("UNIDADE_ENTRADA", 87),
            colunaItem("QUANTIDADE_UND", 72, Formato::Q, 0, true),
            colunaItem("VALOR_UNITARIO", 100, Formato::M10, 0, true),
            colunaItem("VALOR_TOTAL", 118, Formato::M10, 0, true),
            colunaItem("ALIQUOTA_ICMS", 133, Formato::R, 0, true),
        };
        l.larguraObservacao = 122;
        l.colunaObservacao = 16;
        l.totais = {
            campo("BASE_CALCULO_ICMS", 39, 21, Formato::M),
            campo("VALOR_ICMS", 39, 46, Formato::M),
            fixo("0,00", 39, 75),
            fixo("0,00", 39, 101),
            campo("TOTAL_PRODUTOS", 39, 126, Formato::M10),
            campo("FRETE", 41, 21, Formato::M),
            fixo("0,00", 41, 46),
            fixo("0,00", 41, 75),
            campo("VALOR_IPI", 41, 101, Formato::M),
            campo("VALOR_TOTAL", 41, 126, Formato::M10),
            campo("RAZAO_SOCIAL_TRANSPORTADORA", 44, 5),
            campo("TIPO_FRETE", 45, 89),
            campo("PLACA_CAMINHAO", 45, 92, Formato::Texto, 0, comp12),
            campo("CGC_TRANSPORTADORA", 45, 118, Formato::D),
            campo("ENDERECO_TRANSPORTADORA", 46, 5),
            campo("CIDADE_TRANSPORTADORA", 47, 74),
            campo("UF_TRANSPORTADORA", 47, 102),
            campo("IE_TRANSPORTADORA", 47, 120),
            campo("QUANTIDADE_VOLUMES", 48, 11),
            campo("ESPECIE_VOLUMES", 48, 32),
            campo("PESO_BRUTO", 49, 100, Formato::M10),
            campo("PESO_LIQUIDO", 49, 120, Formato::M10),
            campo("NOTA_ENTRADA", 64, 118, Formato::N, 0, expandido),
        };
        return l;
    }();
    return d;
}

void imprime_nota_entrada_norvesa_calmira(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutCalmira(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
