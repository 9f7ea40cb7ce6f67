/*
 * Supplies the NF-e text tests with their database rows and with small helpers for comparing text.
 * criaNotasNFe inserts the master data and the invoices 5001 to 5003, which cover different
 * suppliers, carriers and tax codes. listaNotas puts invoice ids under key 1 of CLAUSULA_IN, and
 * textoArquivo uses it before building the text from them, so the rows must be in place first. The
 * free functions read expected files from the source tree, write output under the build tree and
 * reduce a text to its record tags.
 */
#include "NFeTextoTestSupport.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/textonfe/TextoNFeEntrada.h"

#include <QDir>
#include <QFile>

namespace kavro::test {

// Inserts no invoices: a test or derived fixture calls criaNotasNFe itself and so can choose the
// RECUPERA_IPI setting.
void NFeTextoDbTest::SetUp()
{
    CoreDbTest::SetUp();
}

// The ids are fixed and other tests refer to them, so this is meant for one call per fresh
// database. Master rows go in before the rows that point at them.
void NFeTextoDbTest::criaNotasNFe(bool recuperaIpi) const
{
    exec(QStringLiteral("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, RECUPERA_IPI) VALUES (1, %1)").arg(recuperaIpi ? 1 : 0));
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (1, 'SÃO JOSÉ DO RIO PRETO', 'SP', 3549805)");
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (2, 'CAMPO GRANDE', 'MS', 5002704)");
    exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (3, 'SÃO PAULO', 'SP', 3550308)");
    exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('15000000', 1)");
    exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('79000000', 2)");
    // This CEP exists but has no city. None of the rows below uses it, so a test that wants the
    // case has to point an entity at it.
    exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('79100000', NULL)");
    // The name has blanks at both ends and the document numbers keep their punctuation, so the
    // generator is given raw values and not prepared ones.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, INSCRICAO_ESTADUAL, UF, CIDADE, TIPO_PESSOA,"
         " ENDERECO, NUMERO, BAIRRO, CEP, FONE) VALUES (1, ' Frigorífico Teste Ltda ', 'FRIGOTESTE', '11.222.333/0001-81',"
         " '123.456.789.110', 'SP', 'SÃO JOSÉ DO RIO PRETO', 'J', 'Rua das Flores', '100', 'Centro', '15000000', '(17) 3222-1000')");
    // Emitter type and target folder are not set here. GeracaoNFeDb adds them with an UPDATE,
    // which needs this row to exist.
    exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML_NFE, FORMATO_IMPRESSAO_DANFE, IDENTIFICACAO_AMBIENTE_NFE,"
         " VERSAO_PROCESSO_EMISSAO_NFE, EXIBE_VALOR_FRETE_NFE, EXIBE_PESO_NFE_ENTRADA, CASA_DECIMAL_PESO_NFE)"
         " VALUES (1, '2.00', 1, 2, 'KAVRO 1.0', 1, 1, 2)");
    exec("INSERT INTO KAVRO_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO) VALUES (1, '55', 'NF-e')");
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) VALUES (1, 'Compra', 1)");
    // A category without a document model; invoice 5002 uses it, while 5001 and 5003 use the one
    // with model 55.
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (2, 'Sem modelo')");

    // The supplier of 5001 is a legal person in MS, while the company is in SP, so the two sides
    // lie in different states.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, RG_INSCRICAO, UF, ENDERECO, NUMERO, BAIRRO, CEP,"
         " CIDADE, FONE) VALUES (10, 'Agropecuária São José Ltda', 'J', '22.333.444/0001-81', ' 283.123.456 ', 'MS', 'Av. Brasil',"
         " '500', 'Jardim dos Estados', '79000000', 'CAMPO GRANDE', '067 3321-4455')");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (10, 'Agropecuária São José Ltda', 10)");
    // A natural person without a house number. The doubled quote is SQL for the single one in the
    // name.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, RG_INSCRICAO, UF, ENDERECO, NUMERO, BAIRRO, CEP,"
         " CIDADE) VALUES (11, 'José D''Ávila Pereira', 'F', '123.456.789-09', '55.555', 'MS', 'Rua do Rancheiro', NULL, 'Vila Nova',"
         " '79000000', 'CAMPO GRANDE')");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (11, 'José D''Ávila Pereira', 11)");
    // This property has its own address and phone, unlike property 2 below, which leaves them
    // NULL. Its CEP equals none of the rows in KAVRO_FIN.CEP.
    exec("INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, INSCRICAO_PRODUTOR, ENDERECO,"
         " BAIRRO, CEP, TELEFONE) VALUES (1, 11, 'Fazenda Boa Esperança', '28.999.111-2', 'Rodovia BR-163, km 40', 'Zona Rural',"
         " '7900-010', '(67) 99988-7766')");
    exec("INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO, INSCRICAO_PRODUTOR)"
         " VALUES (2, 11, 'Sítio Sem Endereço', '28.777.000-1')");

    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (12, 'Transportes Rápido Ltda', 'J', '33444555000181')");
    exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, UF, ID_ENTIDADE,"
         " ENDERECO, NUMERO, CIDADE, PLACA_VEICULO, UF_PLACA) VALUES (1, 'Transportes Rápido Ltda', '33.444.555/0001-81', 'ISENTO',"
         " 'SP', 12, 'Rua A', '10', 'BAURU', 'ABC-1234', 'SP')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (13, 'João Carreteiro', 'F', '987.654.321-00')");
    // This carrier has no CGC of its own, so its document number can only be found through entity
    // 13.
    exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, UF, ID_ENTIDADE,"
         " ENDERECO, CIDADE) VALUES (2, 'João Carreteiro', NULL, '123', 'MS', 13, 'Estrada Velha', 'DOURADOS')");

    exec("INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (1, '0102.29.90')");
    // This code has six digits where the one above has eight, and material 102 has no
    // classification at all.
    exec("INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (2, '2501.00')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (100, 'Boi gordo', 1)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL) VALUES (101, 'Sal mineral', 2)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (102, 'Serviço de pesagem')");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME) VALUES (1101, 'Compra para industrialização')");
    exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME) VALUES (2101, 'Compra p/ industrialização')");

    // 5001: a supplier, the legal-person carrier, thirteen items over the ICMS rows and one without material.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA,"
         " DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR, TIPO_FRETE, SEQUENCIAL_TRANSPORTADORA, TOTAL_PRODUTOS, FRETE, DESCONTOS,"
         " DESPESAS_ACESSORIAS, VALOR_TOTAL, PESO_LIQUIDO, PESO_BRUTO, ESPECIE_VOLUMES, OBSERVACOES_ADICIONAIS, OBSERVACOES, ID_NOTA_FISCAL)"
         " VALUES (5001, 1, 123, '1', 1, '2026-12-01', '2026-12-02', 10, 'C', 1, 1500.5, 10, 5, 0, 1505.5, 1234.567, 1300.5,"
         " 'Cabeças', 'Pedido 77', 'Entrega no\r\npátio 3', 7001)");
    // The amounts agree with base and rate: 1000 at 12 % is 120, 300 at 10 % is 30, 1000 at 1.65 %
    // is 16.5 and 1000 at 7.6 % is 76. The first two rows name a CODIGO_NATUREZA_OPERACAO, the
    // last two have none.
    exec("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
         " CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) VALUES (1, 5001, 1, 1101, 1000, 12, 120)");
    exec("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
         " CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) VALUES (2, 5001, 2, 2101, 300, 10, 30)");
    exec("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
         " BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) VALUES (3, 5001, 3, 1000, 1.65, 16.5)");
    exec("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
         " BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO) VALUES (4, 5001, 4, 1000, 7.6, 76)");
    // One line per item, with the four codes parted by bars. An empty place becomes NULL, so "|||"
    // is an item without any tax code; three bars are needed in every line because the loop reads
    // four parts.
    const QStringList linhas = {
        // ICMS, IPI, PIS, COFINS
        "000|00|01|01", "10||03|03", "20|50|07|07", "30|99|99|99", "40|52||", "141|49|05|05", "50|53|50|50",
        "51|00|04|04", "60|00|06|06", "70|00|02|02", "90|00|08|08", "|||", "01|00|09|09",
    };
    // The items get the ids 101 to 113. insereItem derives its special cases from the last two
    // digits, so moving a line in the list also changes which codes meet which case.
    for (int i = 0; i < linhas.size(); ++i) {
        const QStringList c = linhas.at(i).split(u'|');
        insereItem(101 + i, 5001, c.at(0), c.at(1), c.at(2), c.at(3));
    }
    // Material 999 is not among the materials inserted above, so this item has no name or
    // classification to join.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE)"
         " VALUES (199, 5001, 999, 1)");

    // 5002: the rancher on the property with an address, the natural-person carrier, freight by the recipient.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA,"
         " DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR, ID_PROPRIEDADE_RURAL, TIPO_FRETE, SEQUENCIAL_TRANSPORTADORA, TOTAL_PRODUTOS,"
         " VALOR_TOTAL, PESO_LIQUIDO, PESO_BRUTO, OBSERVACOES)"
         " VALUES (5002, 1, 124, 'U-2', 2, '2026-12-03', '2026-12-03', 11, 1, 'F', 2, 800, 800, 500, 512.345, ' Gado de corte ')");
    // Invoice 5002 has this single item: 10 at 80 gives 800, and 1.65 % and 7.6 % of that are 13.2
    // and 60.8. The IPI code is left out and stays NULL.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
         " QUANTIDADE_UND, VALOR_UNITARIO, VALOR_TOTAL, UNIDADE_ENTRADA, CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS,"
         " SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, BASE_CALCULO_ICMS, BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS,"
         " VALOR_PIS_NFE, BASE_CALCULO_COFINS, ALIQUOTA_PERCENTUAL_COFINS, VALOR_COFINS_NFE)"
         " VALUES (201, 5002, 100, 10, 10, 80, 800, 'CB', 1101, '041', '01', '01', 800, 800, 1.65, 13.2, 800, 7.6, 60.8)");

    // 5003: the rancher on the property without an address, no carrier, only observations.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA,"
         " DATA_EMISSAO, DATA_ENTRADA, CODIGO_FORNECEDOR, ID_PROPRIEDADE_RURAL, TOTAL_PRODUTOS, VALOR_TOTAL, OBSERVACOES)"
         " VALUES (5003, 1, 125, NULL, 1, '2026-12-04', '2026-12-05', 11, 2, 50, 50, 'Sal para o rebanho')");
    // The details contain a bar, which is also the field separator of the text, and double quotes.
    // Material 102 has no classification, and 1933 has no row in NATUREZA_OPERACAO.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
         " VALOR_UNITARIO, VALOR_TOTAL, UNIDADE_ENTRADA, CODIGO_NATUREZA_OPERACAO, DETALHES)"
         " VALUES (301, 5003, 102, 1, 50, 50, 'UN', 1933, 'Pesagem | balança \"rodoviária\"')");
}

// Inserts one item with mostly constant amounts and varies a few columns by its number, so the
// tests meet fractions, NULLs and a reduced base without a parameter for each. The amounts fit
// together: 18 % of 50 is 9 and 10 % of 30 is 3.
void NFeTextoDbTest::insereItem(double sequencial, double nota, const QString& icms, const QString& ipi, const QString& pis,
                                const QString& cofins) const
{
    // An empty code becomes NULL without quotes. Quotes inside a code are not doubled, so the
    // codes passed in must not contain any.
    auto texto = [](const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(s); };
    // 101 gives 1 and 113 gives 13; an id from another hundred with the same ending gets the same
    // variation.
    const int n = int(sequencial) % 100;
    // The calls of arg fill the lowest marker left, so their order must follow the numbers %1 to
    // %13. Item 1 has quantity 1.5 at 10.25, which is 15.375 and is stored as 15.38; the others
    // have 2 and 20.5. Item 2 has its own details, item 3 material 101 and a reduction of 33.33,
    // item 8 no ICMS amount and item 10 no MODALIDADE_ICMS.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                        " DETALHES, QUANTIDADE, QUANTIDADE_UND, VALOR_UNITARIO, VALOR_TOTAL, UNIDADE_ENTRADA, CODIGO_NATUREZA_OPERACAO,"
                        " SITUACAO_TRIBUTARIA_ICMS, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS,"
                        " MODALIDADE_ICMS, BASE_CALCULO_ICMS, REDUCAO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE,"
                        " ALIQUOTA_REDUCAO_ICMS_ST, BASE_CALCULO_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST,"
                        " VALOR_IPI_NFE, BASE_CALCULO_IPI, ALIQUOTA_IPI_NFE, BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS, VALOR_PIS_NFE,"
                        " BASE_CALCULO_COFINS, ALIQUOTA_PERCENTUAL_COFINS, VALOR_COFINS_NFE)"
                        " VALUES (%1, %2, %3, %4, %5, 2, 10.25, %6, ' CB ', 1101, %7, %8, %9, %10,"
                        " %11, 100, %12, 12, %13, 0, 50, 18, 9, 3, 30, 10, 100, 1.65, 1.65, 100, 7.6, 7.6)")
             .arg(sequencial)
             .arg(nota)
             .arg(n == 3 ? 101 : 100)
             .arg(n == 2 ? QStringLiteral("'Boi gordo, lote especial'") : QStringLiteral("NULL"))
             .arg(n == 1 ? QStringLiteral("1.5") : QStringLiteral("2"))
             .arg(n == 1 ? 15.38 : 20.5)
             .arg(texto(icms), texto(ipi), texto(pis), texto(cofins))
             .arg(n == 10 ? QStringLiteral("NULL") : QStringLiteral("0"))
             .arg(n == 3 ? QStringLiteral("33.33") : QStringLiteral("0"))
             .arg(n == 8 ? QStringLiteral("NULL") : QStringLiteral("12")));
}

// Clears key 1 first, so ids from an earlier call do not slip into the next text. An empty list
// leaves the key empty.
void NFeTextoDbTest::listaNotas(const QList<double>& notas) const
{
    core::limpaClausulaIn(1);
    for (double n : notas)
        core::insereClausulaIn(1, n);
}

// Replaces whatever was listed under key 1 and leaves the given invoices there after the call.
QString NFeTextoDbTest::textoArquivo(const QList<double>& notas) const
{
    listaNotas(notas);
    return edoc::textoArquivoNFe(db()).texto;
}

// A file that cannot be opened gives an empty array, so a missing or misspelt name shows up as a
// difference from the generated text and not as an error of its own.
QByteArray goldenNFe(const QString& nome)
{
    QFile f(QStringLiteral(KAVRO_SOURCE_DIR "/tests/edoc/goldens/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folder when needed and overwrites the output of an earlier run. If the file cannot
// be opened, nothing is written and no error is raised.
void guardaSaidaNFe(const QString& nome, const QByteArray& conteudo)
{
    const QString dir = QStringLiteral(KAVRO_BINARY_DIR "/test-output/edoc");
    QDir().mkpath(dir);
    QFile f(dir + u'/' + nome);
    if (f.open(QIODevice::WriteOnly))
        f.write(conteudo);
}

// Takes the part before the first bar of every non-empty line, so "NOTA FISCAL|1|" gives "NOTA
// FISCAL". Lines end at a carriage return: the observations of 5001 contain a line break, and if
// it reached the text unchanged it would appear here as an extra tag.
QStringList tagsNFe(const QString& texto)
{
    QStringList tags;
    for (const QString& linha : texto.split(u'\r', Qt::SkipEmptyParts))
        tags << linha.section(u'|', 0, 0);
    return tags;
}

} // namespace kavro::test
