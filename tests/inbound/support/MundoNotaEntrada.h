#pragma once
// The world of one inbound invoice: the company world (MundoFiscal: the configuration, company 1 in
// Brazil, the user JOAO) and the demo's first invoice as the README walks it: supplier 101
// "AGROPECUÁRIA BOA VISTA LTDA" of Mato Grosso do Sul, material 14002 "RAÇÃO DE CONFINAMENTO" (KG) in
// storeroom 9854, category 2 "COMPRA DE MATERIAIS E INSUMOS" (moves stock), CFOP 2101 with its PIS/
// COFINS credit base 1 and type 101, the tax situations of the demo (ICMS "000" taxed, "040" exempt,
// "090" other; IPI "00" and "49"; PIS/COFINS "50" and "98"), and the open invoice itself. The rows
// are the demo's; a test adds its own case after them.
#include "MundoFiscal.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>

namespace kavro::test {

struct MundoNotaEntrada {
    static constexpr int kEmpresa = MundoFiscal::kEmpresa;
    static constexpr int kNota = 10301;          // SEQUENCIAL_NOTA_ENTRADA, number 10301, series 1
    static constexpr int kFornecedor = 101;
    static constexpr int kMaterial = 14002;
    static constexpr int kAlmoxarifado = 9854;
    static constexpr int kCategoria = 2;
    static constexpr int kCfop = 2101;

    static void instala(const db::Database& db)
    {
        MundoFiscal::instala(db);
        const char* const linhas[] = {
            "INSERT INTO KAVRO_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME, SIGLA) VALUES (1, 55, 'BRASIL', 'BR')",
            "UPDATE KAVRO_FIS.EMPRESA SET ID_PAIS = 1 WHERE CODIGO_EMPRESA = 1",
            "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA, TIPO_ENTIDADE, CPF_CNPJ, ID_PAIS, SIMPLES_NACIONAL)"
            " VALUES (1001, 1001, 'AGROPECUÁRIA BOA VISTA LTDA', 1, 'J', '22333444000181', 1, 0)",
            "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, CGC, UF, CIDADE, SITUACAO, ID_ENTIDADE)"
            " VALUES (101, 'AGROPECUÁRIA BOA VISTA LTDA', 'BOA VISTA', '22333444000181', 'MS', 'CAMPO GRANDE', 'A', 1001)",
            "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9854, 'Almoxarifado do Frigorífico', 1)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO)"
            " VALUES (14002, 'RAÇÃO DE CONFINAMENTO', 'KG', 'D', 0, 9854)",
            "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (14002, 9854, 1)",
            "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, ID_MODELO_DOCUMENTO_EFD, ESTOQUE)"
            " VALUES (2, 'COMPRA DE MATERIAIS E INSUMOS', 1, 1, 1)",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (2101, 'Compra para industrialização de outro estado', 'FE', 'E')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO)"
            " VALUES (1, 'Base de crédito 01 (demonstração: cadastrar o texto oficial)')",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO)"
            " VALUES (101, 'Tipo de crédito 101 (demonstração: cadastrar o texto oficial)')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 2101)",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, 2101)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('040', 2)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('090', 3)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO)"
            " VALUES ('00', 'CST IPI 00 (demonstração: cadastrar o texto oficial)', 'E', 1)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO)"
            " VALUES ('49', 'CST IPI 49 (demonstração: cadastrar o texto oficial)', 'E', 3)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO)"
            " VALUES ('50', 'CST PIS/COFINS 50 (demonstração: cadastrar o texto oficial)', 'E', 1)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO)"
            " VALUES ('98', 'CST PIS/COFINS 98 (demonstração: cadastrar o texto oficial)', 'E', 3)",
            "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR,"
            " SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, ORIGEM) VALUES (10301, 1, 10301, '1', 101, 2, 'A', 'M')",
        };
        for (const char* sql : linhas) {
            db::Query q(db);
            q.sql() << QString::fromUtf8(sql);
            q.execSql();
        }
    }

    // The invoice row as the browse form reads what the item's save needs of it (the company's
    // country with it).
    static void abreNota(db::Query& nota)
    {
        nota.sql() << "SELECT N.*, P.CODIGO_PAIS FROM KAVRO_MAT.NOTA_ENTRADA N"
                   << "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                   << "  LEFT JOIN KAVRO_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS"
                   << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 10301";
        nota.open();
    }
};

} // namespace kavro::test
