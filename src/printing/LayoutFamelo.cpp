/*
 * Describes an entry-invoice form of 96 lines by 150 columns and passes it with the invoice's key
 * to imprimeNotaEntrada. The items have two sets of positions, one in the body and one in a footer
 * lower on the same page, each with its own first line and columns. The description is pure data,
 * built on the first call and reused.
 */
#include "printing/LayoutsTitulosPagar.h"

#include "printing/QuadroNotaEntrada.h"

namespace kavro::printing {

using namespace dotmatrix;

const DescricaoLayout& layoutFamelo()
{
    // Built inside a lambda so that d can be constant; the language runs this initialisation once,
    // even when first calls come from several threads.
    static const DescricaoLayout d = [] {
        DescricaoLayout l;
        l.nome = QStringLiteral("imprime_nota_entrada_norvesa_famelo");
        l.tag = QStringLiteral("/*PRG#7783*/");
        l.variante = VarianteCabecalho::Cliente;
        l.colunas = 150;
        l.linhas = 96;
        l.lpp = Oito;
        l.fonte = S20cpp;
        l.gerenciador = true;
        l.limite = 20;
        l.cabecalho = {
            fixo("XX", 3, 100),
            campo("NOTA_ENTRADA", 3, 120, Formato::N, 0, expandido),
            campo("DESCRICAO_NATUREZA_OPERACAO", 8, 5, Formato::T, 40),
            campo("CODIGO_NATUREZA_OPERACAO", 8, 48),
            campo("RAZAO_SOCIAL_FORNECEDOR", 11, 5),
            campo("CGC_FORNECEDOR", 11, 92, Formato::D),
            campo("DATA_EMISSAO", 11, 123),
            campo("ENDERECO_FORNECEDOR", 13, 5),
            campo("CEP_FORNECEDOR", 13, 104),
            campo("DATA_ENTRADA", 13, 123),
            campo("CIDADE_FORNECEDOR", 15, 5),
            campo("FONE_FORNECEDOR", 15, 61),
            campo("UF_FORNECEDOR", 15, 83),
            campo("IE_FORNECEDOR", 15, 92),
            campo("HORA_ENTRADA", 15, 123),
        };
        l.gradeTitulos = {{17, 12, 38, 57}, {17, 79, 104, 123}, {18, 12, 38, 57}, {18, 79, 104, 123}, {19, 79, 104, 123}};
        l.primeiraLinhaItem = 22;
        l.colunasItem = {
            colunaItem("CODIGO_MATERIAL", 9),
            colunaItem("DESCRICAO", 16, Formato::T, 40),
            colunaItem("UNIDADE_ENTRADA", 82),
            colunaItem("QUANTIDADE_UND", 91, Formato::Q, 0, true),
            colunaItem("VALOR_UNITARIO", 104, Formato::M10, 0, true),
            colunaItem("VALOR_TOTAL", 122, Formato::M10, 0, true),
            colunaItem("ALIQUOTA_ICMS", 134, Formato::R, 0, true),
        };
        // A text of 122 characters from column 16 ends at column 137, inside the 150 columns.
        l.larguraObservacao = 122;
        l.colunaObservacao = 16;
        l.totais = {
            campo("BASE_CALCULO_ICMS", 43, 21, Formato::M),
            campo("VALOR_ICMS", 43, 46, Formato::M),
            fixo("0,00", 43, 75),
            fixo("0,00", 43, 101),
            campo("TOTAL_PRODUTOS", 43, 126, Formato::M10),
            campo("FRETE", 45, 21, Formato::M),
            fixo("0,00", 45, 46),
            fixo("0,00", 45, 75),
            campo("VALOR_IPI", 45, 101, Formato::M),
            campo("VALOR_TOTAL", 45, 126, Formato::M10),
            campo("RAZAO_SOCIAL_TRANSPORTADORA", 48, 5),
            campo("TIPO_FRETE", 48, 89),
            campo("PLACA_CAMINHAO", 48, 92, Formato::Texto, 0, comp12),
            campo("CGC_TRANSPORTADORA", 48, 120, Formato::D),
            campo("ENDERECO_TRANSPORTADORA", 50, 5),
            campo("CIDADE_TRANSPORTADORA", 50, 74),
            campo("UF_TRANSPORTADORA", 50, 102),
            campo("IE_TRANSPORTADORA", 50, 120),
            campo("QUANTIDADE_VOLUMES", 52, 11),
            campo("ESPECIE_VOLUMES", 52, 32),
            campo("PESO_BRUTO", 52, 100, Formato::M10),
            campo("PESO_LIQUIDO", 52, 120, Formato::M10),
            campo("NOTA_ENTRADA", 66, 118, Formato::N, 0, expandido),
        };
        l.primeiraLinhaRodape = 72;
        // A shorter set than the body's: unit and ICMS rate are left out, and the description and
        // quantity stand at columns 17 and 101 instead of 16 and 91. A column moved in colunasItem
        // does not move here.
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

void imprime_nota_entrada_norvesa_famelo(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutFamelo(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
