/*
 * Supplies the input rows for filling a slip and runs the filling with a fixed clock. Three
 * functions build the title, agency and cedente rows in memory, and preencher joins such rows with
 * a query source and the options set on the object, then hands them to preencheBoleto. The query
 * source counts its calls and can be told to fail, so a test can look at both the number of
 * queries and the error path. Many values repeat those of preencherTitulo, such as account 56789
 * and the due date of 10 March 2025, so change them in both places.
 */
#include "BoletoTestSupport.h"

#include "platform/core/Exceptions.h"

#include <QDate>

namespace kavro::banking::boletos::testes {

// Numbers are stored as double, which is why the int banco is converted, and dates as QDate,
// except DATA_PROTESTO, which is text. The amounts agree with each other: 2 percent of 150.00 is
// 3.00, for the discount as well as the fine. Some texts are deliberately left uneven in form: CEP
// ends in a letter, UF has three letters and ESPECIE_BOLETO has spaces around it. Tidying them
// would take those cases out of every test that uses this row.
CamposValores linhaTitulo(int banco)
{
    return CamposValores({
        {"SEQUENCIAL_TITULO_RECEBER", 9001.0},
        {"CODIGO_BANCO", double(banco)},
        {"DATA_EMISSAO", QDate(2025, 2, 10)},
        {"DATA_VENCIMENTO", QDate(2025, 3, 10)},
        {"NUMERO_TITULO", QStringLiteral("123/1")},
        {"VALOR", 150.0},
        {"DESCONTO", 2.0},
        {"VALOR_DESCONTO", 3.0},
        {"DATA_DESCONTO", QDate(2025, 3, 1)},
        {"MORA_DIARIA", 0.5},
        {"PERCENTUAL_MORA_DIARIA", 0.033},
        {"MULTA", 2.0},
        {"VALOR_MULTA", 3.0},
        {"DIAS_PROTESTO", 5.0},
        {"DATA_PROTESTO", QStringLiteral("15/03/2025")},
        {"DESCONTO_ABATIMENTO", 12.5},
        {"EMPRESA_LOCAL", 1.0},
        {"CODIGO_CLIENTE", 201.0},
        {"CODIGO_CLIENTE_REPRESENTANTE", 77.0},
        {"NOTA_SAIDA", 4711.0},
        {"NOME_CLIENTE", QStringLiteral("SUPERMERCADO BOM PREÇO LTDA")},
        {"TIPO_INSCRICAO", QStringLiteral("J")},
        {"CNPJ_CLIENTE", QStringLiteral("77.888.999/0001-81")},
        {"ENDERECO", QStringLiteral("RUA DAS FLORES")},
        {"BAIRRO", QStringLiteral("CENTRO")},
        {"CEP", QStringLiteral("01310100X")},
        {"CIDADE", QStringLiteral("SÃO PAULO")},
        {"UF", QStringLiteral("SPX")},
        {"LOCAL_PAGAMENTO", QStringLiteral("PAGÁVEL EM QUALQUER BANCO")},
        {"CARTEIRA", QStringLiteral("09")},
        {"ESPECIE_BOLETO", QStringLiteral(" DM ")},
        {"NOME_CEDENTE", QStringLiteral("FRIGORÍFICO MODELO S.A.")},
        {"NOME_BENEFICIARIO", QStringLiteral("BENEFICIÁRIO FINAL LTDA")},
        {"IMPRIME_ENDERECO_CEDENTE", 0.0},
        {"ENDERECO_CEDENTE", QStringLiteral("AV. INDUSTRIAL, 100 DISTRITO")},
        {"COMPLEMENTO_CEDENTE", QStringLiteral("74000000 GOIÂNIA GO")},
        {"IMPRIME_SACADOR_AVALISTA", 0.0},
        {"SACADOR_AVALISTA", QStringLiteral("AVALISTA FOMENTO LTDA")},
        {"SACADOR_AVALISTA_CNPJ", QStringLiteral("11.222.333/0001-81")},
        {"USO_BANCO_COBRANCA", QStringLiteral("CIP")},
        {"IMPRIME_DIGITO_VERIFICADOR", 1.0},
        {"NOSSO_NUMERO_REGRA_PADRAO", 0.0},
        {"ACEITE_COBRANCA", QStringLiteral("S")},
        {"CODIGO_CEDENTE", QStringLiteral("7654321")},
        {"DIGITO_CEDENTE", QStringLiteral("9")},
        {"CODIGO_EMPRESA_BANCO", QStringLiteral("87654321")},
        {"IDENTIFICACAO_EMPRESA_COBRANCA", QStringLiteral("00011234567891")},
        {"SEQ_CONTA_CORRENTE_DEFAULT", 9001.0},
        {"CONTA_CORRENTE_DEFAULT", QStringLiteral("56789")},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", QStringLiteral("0")},
        {"TIPO_CONTA", QStringLiteral("03")},
        {"TIPO_IDENTIFICADOR_BOLETO", 4.0},
        {"COBRANCA_REGISTRADA", 1.0},
        {"TIPO_COBRANCA_CARTEIRA", 0.0},
        {"PARCELA", QStringLiteral("001")},
        {"VENCIMENTO_JULIANO", QStringLiteral("0695")},
        {"CIP", QStringLiteral("000")},
        {"BOLETO_RESPONSABILIDADE", QStringLiteral("E")},
        {"CODIGO_CONVENIO_PAGAMENTO", QStringLiteral("5551234")},
        {"LINHA_DIGITAVEL_RECIB_PAGADOR", QStringLiteral("S")},
        {"OPERACAO_DAYCOVAL", QStringLiteral("321")},
        {"CODIGO_CEDENTE_DAYCOVAL", QStringLiteral("4444")},
        {"DIGITO_CEDENTE_DAYCOVAL", QStringLiteral("2")},
    });
}

// Holds the agency columns that linhaTitulo lacks, so a slip needs both rows to get its full
// account data. The agency, its digit, the posto and the correspondent agency equal the values
// preencherTitulo sets directly.
CamposValores linhaAgencia()
{
    return CamposValores({{"CODIGO_AGENCIA_DEFAULT", QStringLiteral("1234")},
                          {"DIGITO_AGENCIA_DEFAULT", QStringLiteral("5")},
                          {"CODIGO_AGENCIA_CORRESPONDENTE", QStringLiteral("77")},
                          {"DIGITO_AGENCIA_CORRESPONDENTE", QStringLiteral("1")},
                          {"NUMERO_CONTA_CORRESPONDENTE", QStringLiteral("998877")},
                          {"DIGITO_CONTA_CORRESPONDENTE", QStringLiteral("3")},
                          {"POSTO_AGENCIA", QStringLiteral("07")}});
}

// CEDENTE repeats the name in NOME_CEDENTE of linhaTitulo, but the address differs from
// ENDERECO_CEDENTE there, so the printed address shows which row it came from.
CamposValores linhaCedente()
{
    return CamposValores({{"CEDENTE", QStringLiteral("FRIGORÍFICO MODELO S.A.")},
                          {"CGC", QStringLiteral("12.345.678/0001-95")},
                          {"ENDERECO", QStringLiteral("RODOVIA BR-060 KM 12")},
                          {"CEP", QStringLiteral("74000-000")},
                          {"BAIRRO", QStringLiteral("ZONA RURAL")},
                          {"CIDADE", QStringLiteral("GOIÂNIA")},
                          {"UF", QStringLiteral("GO")}});
}

QVariant FontesGravadas::resposta(const QVariant& v)
{
    // Counted before the failure check, so a query that throws is included in the total.
    ++consultas;
    // With falhar set, the recorded value is never returned and the caller gets a kavro::Error,
    // whose text a test can read through mensagemDe.
    if (falhar)
        throw Error(QStringLiteral("consulta falhou"));
    return v;
}

ResultadoBoleto Preenchimento::preencher(TgbTitulo& boleto)
{
    // The input is built anew on each call, so an option changed between two calls takes effect in
    // the second.
    EntradaBoleto e{titulo, agencia, cedente, fontes};
    e.metodoFaturamento = metodo;
    e.calculoMora = calculoMora;
    e.opcaoValor = opcaoValor;
    e.descontoAbatimentoBoleto = descontoAbatimentoBoleto;
    e.imprimeComprovanteEntrega = comprovante;
    e.nossoNumero = nossoNumero;
    e.impressaoDireta = impressaoDireta;
    // A fixed moment instead of the system clock keeps results the same on any day. It falls after
    // the issue date of linhaTitulo (10 February) and before its discount date (1 March) and due
    // date (10 March), so that title is not overdue. Moving it past one of those dates changes the
    // situation under test.
    e.agora = QDateTime(QDate(2025, 2, 20), QTime(9, 30));
    return preencheBoleto(boleto, e);
}

} // namespace kavro::banking::boletos::testes
