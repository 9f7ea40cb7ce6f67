/*
 * Describes an entry-invoice form of 66 lines by 160 columns and prints an invoice on it through
 * imprimeNotaEntrada. The titles do not sit in a fixed grid: the description carries the function
 * titulosLadoALado, which lays them out one after another by the length of their text. The rest is
 * a table of positions, built once and shared.
 */
#include "printing/LayoutsTitulosPagar.h"

#include "printing/QuadroNotaEntrada.h"

namespace kavro::printing {

using namespace dotmatrix;

void titulosLadoALado(const std::vector<Registro>& titulos, DotMatrixPrinter& impressora)
{
    constexpr int kUltimaColuna = 146;
    int linha = 18;
    int coluna = 1;
    for (const Registro& t : titulos) {
        const QString texto = textoCampo(t.valor("NUMERO_TITULO")) + "  " + textoCampo(t.valor("DATA_VENCIMENTO")) + "  "
                            + formataValor(numeroDe(t.valor("VALOR")));
        // The sum is one past the text's last column: 30 characters at column 116 still fit and
        // end at column 145.
        if (texto.size() + coluna > kUltimaColuna) {
            ++linha;
            coluna = 1;
        }
        impressora.Imp(linha, coluna, texto);
        // Ten blank columns part one title from the next; the gap is added after the test, so it
        // does not itself force a new line.
        coluna += int(texto.size()) + 10;
    }
}

const DescricaoLayout& layoutCestavio()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l;
        l.nome = QStringLiteral("ImpressaoNotaEntradaCestavio");
        l.tag = QStringLiteral("/*PRG#7783*/");
        l.variante = VarianteCabecalho::Fornecedor;
        l.colunas = 160;
        l.linhas = 66;
        // Sixty-six lines at six to the inch make a page 11 inches long.
        l.lpp = Seis;
        l.fonte = S20cpp;
        l.gerenciador = true;
        l.limite = 13;
        l.cabecalho = {
            fixo("XX", 4, 111),
            campo("NOTA_ENTRADA", 4, 128, Formato::N, 0, expandido),
            campo("DESCRICAO_NATUREZA_OPERACAO", 9, 1, Formato::T, 40),
            campo("CODIGO_NATUREZA_OPERACAO", 9, 52),
            campo("RAZAO_SOCIAL_FORNECEDOR", 12, 1),
            campo("CGC_FORNECEDOR", 12, 96, Formato::D),
            campo("DATA_EMISSAO", 12, 138),
            campo("ENDERECO_FORNECEDOR", 14, 1),
            campo("BAIRRO_FORNECEDOR", 14, 83),
            campo("CEP_FORNECEDOR", 14, 111),
            campo("DATA_ENTRADA", 14, 138),
            campo("CIDADE_FORNECEDOR", 16, 1),
            campo("FONE_FORNECEDOR", 16, 68),
            campo("UF_FORNECEDOR", 16, 89),
            campo("IE_FORNECEDOR", 21, 96),
        };
        // Set in place of gradeTitulos, which this layout leaves unfilled. The function has its
        // own start line, so moving the header or the items means looking at it too.
        l.titulos = titulosLadoALado;
        l.primeiraLinhaItem = 22;
        l.colunasItem = {
            colunaItem("CODIGO_MATERIAL", 1),
            colunaItem("DESCRICAO", 9, Formato::T, 40),
            colunaItem("UNIDADE_ENTRADA", 93),
            colunaItem("QUANTIDADE_UND", 97, Formato::Q, 0, true),
            colunaItem("VALOR_UNITARIO", 108, Formato::M10, 0, true),
            colunaItem("VALOR_TOTAL", 127, Formato::M10, 0, true),
            colunaItem("ALIQUOTA_ICMS", 145, Formato::R, 0, true),
        };
        // Eighty characters from column 9 end at column 88, short of the unit's column 93.
        l.larguraObservacao = 80;
        l.colunaObservacao = 9;
        l.totais = {
            campo("BASE_CALCULO_ICMS", 41, 19, Formato::M),
            campo("VALOR_ICMS", 41, 50, Formato::M),
            fixo("0,00", 41, 85),
            fixo("0,00", 41, 115),
            campo("TOTAL_PRODUTOS", 41, 140, Formato::M10),
            campo("FRETE", 43, 19, Formato::M),
            fixo("0,00", 43, 50),
            fixo("0,00", 43, 85),
            campo("VALOR_IPI", 43, 115, Formato::M),
            campo("VALOR_TOTAL", 43, 140, Formato::M10),
            campo("RAZAO_SOCIAL_TRANSPORTADORA", 46, 2),
            campo("TIPO_FRETE", 46, 73),
            campo("PLACA_CAMINHAO", 46, 79, Formato::Texto, 0, comp12),
            campo("CGC_TRANSPORTADORA", 46, 105, Formato::D),
            campo("ENDERECO_TRANSPORTADORA", 48, 2),
            campo("CIDADE_TRANSPORTADORA", 48, 70),
            campo("UF_TRANSPORTADORA", 48, 97),
            campo("IE_TRANSPORTADORA", 48, 105),
            campo("QUANTIDADE_VOLUMES", 50, 11),
            campo("ESPECIE_VOLUMES", 50, 20),
            campo("PESO_BRUTO", 50, 105, Formato::M10),
            campo("PESO_LIQUIDO", 50, 138, Formato::M10),
        };
        return l;
    }();
    return d;
}

void ImpressaoNotaEntradaCestavio(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutCestavio(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
