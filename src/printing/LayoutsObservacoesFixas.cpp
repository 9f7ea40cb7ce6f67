/*
 * Builds two entry invoice forms as layout data and prints them through the shared
 * imprimeNotaEntrada. Position tables indexed by form supply header, item columns and totals, and
 * formulario joins them with the common settings. Each form also completes the header record
 * through complementaLeitura: Danovelt adds the number to print, Lumeta the company's note type.
 * Those values must be in the record before the header is written, since Danovelt's table and
 * Lumeta's aposCabecalho function read them back by name.
 */
#include "printing/LayoutsObservacoesFixas.h"

#include "platform/db/Query.h"
#include "printing/QuadroNotaEntrada.h"
#include "printing/TabelaPosicoes.h"

namespace kavro::printing {

using namespace dotmatrix;

namespace {
namespace observacoesfixas {

// Position of the form's pair in each table row: Danovelt first, Lumeta second.
enum Forma { Danovelt, Lumeta };

using Linha = LinhaTabela<2>;

const QString kDataBase = QStringLiteral("Data_Base");

const std::vector<Linha>& cabecalhos()
{
    // Danovelt prints NUMERO_IMPRESSO, a value numeroDanovelt defines, where Lumeta prints the
    // stored NOTA_ENTRADA. The "XX" here is Danovelt's unconditional one; Lumeta's depends on a
    // parameter and is written by marcaETitulosLumeta.
    static const std::vector<Linha> t = {
        {de("NUMERO_IMPRESSO", Formato::N, 0, comp12), {{4, 144}, {}}},
        {de("NOTA_ENTRADA", Formato::N, 0, comp12), {{}, {7, 150}}},
        {texto("XX"), {{4, 124}, {}}},
        {de("DESCRICAO_NATUREZA_OPERACAO", Formato::T, 40), {{9, 2}, {14, 8}}},
        {de("CODIGO_NATUREZA_OPERACAO"), {{9, 49}, {14, 52}}},
        {de("RAZAO_SOCIAL_FORNECEDOR"), {{12, 2}, {17, 9}}},
        {de("CGC_FORNECEDOR", Formato::D), {{12, 104}, {17, 115}}},
        {de("DATA_EMISSAO"), {{12, 148}, {17, 150}}},
        {de("ENDERECO_FORNECEDOR"), {{14, 4}, {19, 9}}},
        {de("CEP_FORNECEDOR"), {{14, 124}, {19, 128}}},
        {de("DATA_ENTRADA"), {{14, 148}, {19, 150}}},
        {de("CIDADE_FORNECEDOR"), {{16, 4}, {21, 9}}},
        {de("FONE_FORNECEDOR"), {{16, 66}, {21, 70}}},
        {de("UF_FORNECEDOR"), {{16, 95}, {21, 98}}},
        {de("IE_FORNECEDOR"), {{16, 106}, {21, 120}}},
    };
    return t;
}

Campo taxaLumeta()
{
    // The mask is set on the finished Campo, which is returned by value, so it affects this one
    // row of the table.
    Campo c = de("ALIQUOTA_ICMS", Formato::Mascara);
    c.mascara = QStringLiteral("##0.00");
    return c;
}

// Danovelt writes quantity, values and rate above zero only; Lumeta writes them always.
const std::vector<Linha>& colunasItens()
{
    // The above-zero flag belongs to the field, not to the position. Quantity, values and rate
    // therefore stand in two rows each, one per form, with the other form's pair empty; filling
    // both pairs of a row would give the two forms the same zero rule.
    static const std::vector<Linha> t = {
        {de("CODIGO_MATERIAL"), {{0, 2}, {0, 6}}},
        {de("DESCRICAO", Formato::T, 40), {{0, 12}, {0, 18}}},
        {de("CODIGO_SITUACAO_TRIBUTARIA"), {{}, {0, 91}}},
        {de("UNIDADE_ENTRADA"), {{0, 81}, {0, 99}}},
        {de("QUANTIDADE_UND", Formato::Q, 0, {}, true), {{0, 87}, {}}},
        {de("QUANTIDADE_UND", Formato::Q), {{}, {0, 110}}},
        {de("VALOR_UNITARIO", Formato::M10, 0, {}, true), {{0, 100}, {}}},
        {de("VALOR_UNITARIO", Formato::M10), {{}, {0, 122}}},
        {de("VALOR_TOTAL", Formato::M10, 0, {}, true), {{0, 120}, {}}},
        {de("VALOR_TOTAL", Formato::M10), {{}, {0, 148}}},
        {de("ALIQUOTA_ICMS", Formato::R, 0, {}, true), {{0, 136}, {}}},
        {taxaLumeta(), {{}, {0, 159}}},
    };
    return t;
}

// Works on its own copy of the field, so the Lumeta row for the same carrier name keeps its
// accents.
Campo semAcentos(Campo c)
{
    c.semAcentos = true;
    return c;
}

const std::vector<Linha>& totais()
{
    static const std::vector<Linha> t = {
        {de("BASE_CALCULO_ICMS", Formato::M), {{39, 12}, {45, 26}}},
        {de("VALOR_ICMS", Formato::M), {{39, 44}, {45, 60}}},
        {texto("0,00"), {{39, 80}, {45, 90}}},
        {texto("0,00"), {{39, 110}, {45, 120}}},
        {de("TOTAL_PRODUTOS", Formato::M10), {{39, 138}, {45, 148}}},
        {de("FRETE", Formato::M), {{41, 12}, {47, 26}}},
        {texto("0,00"), {{41, 44}, {47, 60}}},
        {texto("0,00"), {{41, 80}, {47, 90}}},
        {de("VALOR_IPI", Formato::M), {{41, 110}, {47, 120}}},
        {de("VALOR_TOTAL", Formato::M10), {{41, 138}, {47, 148}}},
        {semAcentos(de("RAZAO_SOCIAL_TRANSPORTADORA")), {{44, 2}, {}}},
        {de("RAZAO_SOCIAL_TRANSPORTADORA"), {{}, {50, 9}}},
        {de("TIPO_FRETE"), {{44, 99}, {50, 92}}},
        {de("PLACA_CAMINHAO", Formato::Texto, 0, comp12), {{44, 102}, {50, 103}}},
        {de("CGC_TRANSPORTADORA", Formato::D), {{44, 128}, {50, 138}}},
        {de("ENDERECO_TRANSPORTADORA"), {{46, 2}, {52, 9}}},
        {de("CIDADE_TRANSPORTADORA"), {{46, 82}, {52, 79}}},
        {de("UF_TRANSPORTADORA"), {{46, 120}, {52, 122}}},
        {de("IE_TRANSPORTADORA"), {{46, 128}, {52, 138}}},
        {de("QUANTIDADE_VOLUMES"), {{48, 12}, {54, 20}}},
        {de("ESPECIE_VOLUMES"), {{48, 20}, {54, 34}}},
        {de("PESO_BRUTO", Formato::M10), {{48, 116}, {54, 130}}},
        {de("PESO_LIQUIDO", Formato::M10), {{48, 142}, {54, 152}}},
        {de("NUMERO_IMPRESSO", Formato::N, 0, comp12), {{62, 144}, {}}},
        {de("NOTA_ENTRADA", Formato::N, 0, comp12), {{}, {68, 107}}},
    };
    return t;
}

// Three lines of 80 characters; the third trimmed at both ends.
std::vector<LinhaObservacao> tresLinhas(int primeira)
{
    return {{primeira, 7, 1, 80}, {primeira + 1, 7, 81, 80}, {primeira + 2, 7, 161, 80, true}};
}

DescricaoLayout formulario(Forma forma)
{
    DescricaoLayout l;
    l.fonte = S20cpp;
    l.lpp = Seis;
    // Thirteen rows end just above the fixed observations: Danovelt's run from 19 to 31 with
    // observations from 33, Lumeta's from 28 to 40 with observations from 41. A higher limit would
    // let items reach those lines.
    l.limite = 13;
    l.contaObservacoes = false;
    l.cabecalho = daForma(cabecalhos(), forma);
    l.colunasItem = colunasDaForma(colunasItens(), forma);
    l.totais = daForma(totais(), forma);
    return l;
}

// The number the Danovelt form prints: the next one while the invoice is not marked printed.
void numeroDanovelt(DadosNotaEntrada& dados)
{
    Registro& cab = *dados.cabecalho;
    // Only exactly "I" counts as printed; an empty or different value leads to the next number.
    const bool impressa = cab.valor("USO_INTERNO").toString() == u"I";
    // The query runs only for an unmarked invoice. If the company's highest number is 150, an
    // unmarked invoice shows 151, while a marked invoice 120 shows 120.
    cab.define("NUMERO_IMPRESSO", impressa ? cab.valor("NOTA_ENTRADA")
                                           : QVariant(proximoNumeroDanovelt(numeroDe(cab.valor("CODIGO_EMPRESA")))));
}

// The company's IMPRIME_TIPO_NOTA (0 without a parameters row).
void tipoNotaLumeta(DadosNotaEntrada& dados)
{
    Registro& cab = *dados.cabecalho;
    db::Query q(db::Database::named(kDataBase));
    q.sql() << "SELECT * FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(numeroDe(cab.valor("CODIGO_EMPRESA")));
    q.open();
    // The row is tested before the field is read. The 0 stored without a row matches neither 2 nor
    // 3, so no "XX" is printed.
    cab.define("IMPRIME_TIPO_NOTA", q.isEmpty() ? 0.0 : numeroDe(q.fieldByName("IMPRIME_TIPO_NOTA").value()));
}

void marcaETitulosLumeta(const DadosNotaEntrada& dados, DotMatrixPrinter& p)
{
    // Relies on tipoNotaLumeta having put this value into the header record.
    const double tipo = numeroDe(dados.cabecalho->valor("IMPRIME_TIPO_NOTA"));
    if (tipo == 2 || tipo == 3)
        p.Imp(8, 119, QStringLiteral("XX"));
    // Written in every case; without titles the text is empty.
    p.Imp(24, 9, linhaTitulosLumeta(dados.titulos));
}

} // namespace observacoesfixas
} // namespace

QStringList sqlProximoNumeroDanovelt()
{
    // ORIGEM goes through COALESCE because in SQL a null compared with 'D' is not true, which
    // would drop invoices without an origin from the maximum. The outer COALESCE does the same for
    // MAX over no rows, so the first number is 1. A null CONTROLA_NUMERACAO_NOTA falls to the ELSE
    // branch.
    return {"SELECT /*PRG #7591*/ CASE WHEN p.CONTROLA_NUMERACAO_NOTA = 1",
            "         THEN COALESCE((SELECT MAX(b.NOTA_ENTRADA) FROM KAVRO_MAT.NOTA_ENTRADA b",
            "                         WHERE b.CODIGO_EMPRESA = p.CODIGO_EMPRESA",
            "                           AND b.ESPECIE = p.ESPECIE AND b.SERIE = p.SERIE",
            "                           AND COALESCE(b.ORIGEM, ' ') <> 'D'), 0) + 1",
            "         ELSE COALESCE((SELECT MAX(a.NOTA_ENTRADA) FROM KAVRO_MAT.NOTA_ENTRADA a",
            "                         WHERE a.CODIGO_EMPRESA = p.CODIGO_EMPRESA AND a.ESPECIE = 'NF'",
            "                           AND COALESCE(a.ORIGEM, ' ') <> 'D'), 0) + 1",
            "       END nota_entrada",
            "  FROM KAVRO_VEN.PARAMETROS p",
            " WHERE p.codigo_empresa = :empresa"};
}

double proximoNumeroDanovelt(double codigoEmpresa)
{
    // The maximum is read anew on each call, so the result moves on once a higher invoice is
    // stored.
    db::Query q(db::Database::named(observacoesfixas::kDataBase));
    q.sql() = sqlProximoNumeroDanovelt();
    q.paramByName("empresa").setAsFloat(codigoEmpresa);
    q.open();
    return q.isEmpty() ? 0 : numeroDe(q.fieldByName("nota_entrada").value());
}

QString linhaTitulosLumeta(const std::vector<Registro>& titulos)
{
    QString texto;
    // Titles keep the order of the vector, and no separator is put between one title's value and
    // the next one's number. The text is not cut here, so its length grows with the number of
    // titles.
    for (const Registro& t : titulos)
        texto += textoCampo(t.valor("NUMERO_TITULO")) + " - " + textoCampo(t.valor("DATA_VENCIMENTO")) + " - "
               + formataValor(numeroDe(t.valor("VALOR")));
    return texto;
}

const DescricaoLayout& layoutDanovelt()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = observacoesfixas::formulario(observacoesfixas::Danovelt);
        l.nome = QStringLiteral("imprime_nota_entrada_danovelt");
        l.tag = QStringLiteral("/*PRG #7591*/");
        l.leTitulos = false;
        l.complementaLeitura = observacoesfixas::numeroDanovelt;
        l.colunas = 96;
        l.linhas = 66;
        l.gerenciador = false;
        l.primeiraLinhaItem = 19;
        l.observacoesFixas = observacoesfixas::tresLinhas(33);
        return l;
    }();
    return d;
}

const DescricaoLayout& layoutLumeta()
{
    static const DescricaoLayout d = [] {
        DescricaoLayout l = observacoesfixas::formulario(observacoesfixas::Lumeta);
        l.nome = QStringLiteral("imprime_nota_entrada_lumeta");
        l.consultaItens.valorUnitarioDoItem = true;
        l.complementaLeitura = observacoesfixas::tipoNotaLumeta;
        // This function reads dados.titulos, so leTitulos must not be switched off here as it is
        // for Danovelt.
        l.aposCabecalho = observacoesfixas::marcaETitulosLumeta;
        l.colunas = 170;
        l.linhas = 72;
        l.setupAoAbrir = true;
        l.primeiraLinhaItem = 28;
        l.observacoesFixas = observacoesfixas::tresLinhas(41);
        l.observacaoComoGravada = true;
        return l;
    }();
    return d;
}

void imprime_nota_entrada_danovelt(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutDanovelt(), AOwner, RDprint, SequencialNotaEntrada);
}

void imprime_nota_entrada_lumeta(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada)
{
    imprimeNotaEntrada(layoutLumeta(), AOwner, RDprint, SequencialNotaEntrada);
}

} // namespace kavro::printing
