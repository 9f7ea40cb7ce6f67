/*
 * Answers single questions about a material, its supplier or client, its warehouse and its cost
 * discount by reading the database. The look-ups write nothing and share no state: each works on
 * the connection it is given, binds the codes as floating-point numbers and copies the columns
 * into a plain result, so the result outlives the query. Where a result is optional, nothing means
 * that no usable row was found, which the caller has to tell apart from zeros or empty texts.
 * nomeItem reads no database; it chooses among texts that leDadosMaterialItem has already filled
 * in.
 */
#include "inbound/itens/EntradaMaterialItem.h"

#include "dbpackages/SO_NUMERO.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

bool materialCadastrado(const db::Database& db, const QString& codigo)
{
    bool numerico = false;
    // The text is parsed first because the parameter is bound as a number: " 120 " is trimmed and
    // looked up as 120, while "12A" or an empty text answers false without a query.
    const double valor = codigo.trimmed().toDouble(&numerico);
    if (!numerico)
        return false;
    db::Query q(db);
    q.sql() << "SELECT 1 FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :P_CODIGO_MATERIAL";
    q.paramByName("P_CODIGO_MATERIAL").setAsFloat(valor);
    q.open();
    return !q.isEmpty();
}

int entidadeContraparteNota(const db::Database& db, double codigoFornecedor, double codigoCliente)
{
    db::Query q(db);
    q.sql() << "SELECT E.ID_ENTIDADE"
            << "  FROM KAVRO_VEN.ENTIDADE E"
            << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = E.ID_ENTIDADE"
            << "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE";
    // The supplier wins when both codes are given: supplier 7 and client 9 search for 7 alone.
    // Both branches name their parameter CODIGO, and the ORDER BY can be appended only after one
    // of them has written the WHERE.
    if (codigoFornecedor != 0) {
        q.sql() << " WHERE F.CODIGO_FORNECEDOR = :CODIGO";
        q.paramByName("CODIGO").setAsFloat(codigoFornecedor);
    } else {
        q.sql() << " WHERE C.CODIGO_CLIENTE = :CODIGO";
        q.paramByName("CODIGO").setAsFloat(codigoCliente);
    }
    q.sql() << " ORDER BY E.ID_ENTIDADE";
    q.open();
    // If several entities share the code, the ordering makes the lowest ID_ENTIDADE the answer.
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// Empty texts fall through: with comBoletim true, no export text and the billing text "Tubo", the
// answer is "Tubo". With comBoletim false both are passed over even when filled.
QString DadosMaterialItem::nomeItem(bool comBoletim) const
{
    if (comBoletim && !descExportacao.isEmpty())
        return descExportacao;
    if (comBoletim && !descricaoFaturamento.isEmpty())
        return descricaoFaturamento;
    return nome;
}

// One statement gathers everything. Product and report data are scalar sub-queries and the
// classification is a left join, so a material without them still gives its row, and only an
// unknown code gives nothing. The export text also requires the product in a container of the
// report's order, so it and the billing text may come from different report items.
std::optional<DadosMaterialItem> leDadosMaterialItem(const db::Database& db, double codigoMaterial, double sequencialNota)
{
    db::Query q(db);
    // the "first row" sub-queries are ordered by key, so both backends pick the same
    q.sql() << "SELECT M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.DESTACA_IPI_BASE_CALCULO_ICMS, M.ID_CLASSIFICACAO_FISCAL, CF.CODIGO_NCM,"
            << "       CASE WHEN EXISTS (SELECT 1 FROM KAVRO_VEN.PRODUTO P"
            << "                           JOIN KAVRO_VEN.COMPOSICAO C ON C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"
            << "                          WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL) THEN 1 ELSE 0 END POSSUI_COMPOSICAO,"
            << "       (SELECT P.DESCRICAO_EXPORTACAO"
            << "          FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI"
            << "          JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV"
            << "          JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
            << "          JOIN KAVRO_VEN.CONTAINER_PRODUTO CP ON CP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"
            << "                                             AND CP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"
            << "         WHERE B.SEQUENCIAL_NOTA_ENTRADA = :V_SEQ_NOTA_ENTRADA AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
            << "         ORDER BY BI.ID_BOLETIM_OCORRENCIA_DEV_ITEM LIMIT 1) DESC_EXPORTACAO,"
            << "       (SELECT P.DESCRICAO_FATURAMENTO"
            << "          FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI"
            << "          JOIN KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV"
            << "          JOIN KAVRO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
            << "         WHERE B.SEQUENCIAL_NOTA_ENTRADA = :V_SEQ_NOTA_ENTRADA AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
            << "         ORDER BY BI.ID_BOLETIM_OCORRENCIA_DEV_ITEM LIMIT 1) DESCRICAO_FATURAMENTO,"
            << "       COALESCE((SELECT P.INDICE_MISTURA FROM KAVRO_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
            << "                  ORDER BY P.SEQUENCIAL_PRODUTO LIMIT 1), 0) INDICE_MISTURA,"
            << "       (SELECT P.CODIGO_PRODUTO_ANP FROM KAVRO_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
            << "         ORDER BY P.SEQUENCIAL_PRODUTO LIMIT 1) CODIGO_PRODUTO_ANP"
            << "  FROM KAVRO_MAT.MATERIAL M"
            << "  LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
            << " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    // The name stands in both report sub-queries and is bound once. It narrows those two texts
    // alone; the other columns depend on the material only.
    q.paramByName("V_SEQ_NOTA_ENTRADA").setAsFloat(sequencialNota);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    DadosMaterialItem d;
    d.nome = q.fieldByName("NOME").asString();
    d.unidade = q.fieldByName("CODIGO_UNIDADE_MEDIDA").asString();
    d.destacaIpiBaseIcms = q.fieldByName("DESTACA_IPI_BASE_CALCULO_ICMS").value();
    d.idClassificacaoFiscal = q.fieldByName("ID_CLASSIFICACAO_FISCAL").value();
    d.codigoNcm = q.fieldByName("CODIGO_NCM").value();
    // Derived from codigoNcm, so it must stay after the line that reads it; "1234.56.78" becomes
    // "12345678".
    d.ncm = dbpackages::SO_NUMERO(d.codigoNcm);
    d.possuiComposicao = q.fieldByName("POSSUI_COMPOSICAO").asInteger();
    d.descExportacao = q.fieldByName("DESC_EXPORTACAO").asString();
    d.descricaoFaturamento = q.fieldByName("DESCRICAO_FATURAMENTO").asString();
    d.indiceMistura = q.fieldByName("INDICE_MISTURA").asFloat();
    d.codigoProdutoAnp = q.fieldByName("CODIGO_PRODUTO_ANP").value();
    return d;
}

// The null tests are part of the WHERE, so a material with four of the five values set gives no
// row and looks to the caller just like an unknown material.
std::optional<ParametrosIvaMaterial> parametrosIvaMaterial(const db::Database& db, double codigoMaterial)
{
    db::Query q(db);
    q.sql() << "SELECT IVA_CODIGO_CFOP, IVA_RUBRO, IVA_INCISO, IVA_CAIXA, IVA_ALIQUOTA FROM KAVRO_MAT.MATERIAL"
            << " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "   AND IVA_CODIGO_CFOP IS NOT NULL AND IVA_RUBRO IS NOT NULL AND IVA_INCISO IS NOT NULL"
            << "   AND IVA_CAIXA IS NOT NULL AND IVA_ALIQUOTA IS NOT NULL";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Filled by position: the SELECT order has to match the member order cfop, rubro, inciso,
    // caixa, aliquota.
    return ParametrosIvaMaterial{q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value(), q.field(4).value()};
}

std::optional<double> almoxarifadoPadraoItem(const db::Database& db, double codigoMaterial, double codigoEmpresa)
{
    db::Query proprio(db);
    // The inner join and the equality on the company drop a warehouse of another company or of
    // none, which sends the search on to the second query.
    proprio.sql() << "SELECT M.CODIGO_ALMOXARIFADO FROM KAVRO_MAT.MATERIAL M"
                  << "  JOIN KAVRO_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO"
                  << " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    proprio.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    proprio.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    proprio.open();
    if (!proprio.isEmpty() && !proprio.field(0).isNull())
        return proprio.field(0).asFloat();
    db::Query q(db);
    // For company 1, a material whose own warehouse 30 belongs to company 2, with active stock in
    // 12 (company 1) and 8 (no company), gets 8, the minimum. Without such stock rows COALESCE
    // falls back to 30.
    q.sql() << "SELECT COALESCE((SELECT MIN(E.CODIGO_ALMOXARIFADO) FROM KAVRO_MAT.ESTOQUE E"
            << "                    JOIN KAVRO_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
            << "                   WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND E.ATIVO = '1'"
            << "                     AND (A.CODIGO_EMPRESA = :CODIGO_EMPRESA OR A.CODIGO_EMPRESA IS NULL)),"
            << "                 M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO"
            << "  FROM KAVRO_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    if (q.isEmpty() || q.field(0).isNull())
        return std::nullopt;
    return q.field(0).asFloat();
}

// The first product by key that is kept in the material's own unit decides. A material without
// such a product, or a company without a parameter row, gives no row and so no discount.
std::optional<double> descontoCustoItem(const db::Database& db, double codigoMaterial, double codigoEmpresa)
{
    db::Query q(db);
    q.sql() << "SELECT P.SUBSTITUICAO_PIS_COFINS, C.DESCONTO_AUTOMATICO_CUSTO, C.PERCENTUAL_DESCONTO_CUSTO"
            << "  FROM KAVRO_VEN.PRODUTO P, KAVRO_MAT.PARAMETRO_MATERIAIS C, KAVRO_MAT.MATERIAL M"
            << " WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA"
            << "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << " ORDER BY P.SEQUENCIAL_PRODUTO";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
    q.open();
    if (q.isEmpty() || q.fieldByName("DESCONTO_AUTOMATICO_CUSTO").asInteger() != 1)
        return std::nullopt;
    // 0.0 is an answer and differs from nothing: with a company percentage of 5, a product with
    // substitution gives 0 and one without gives 5.
    if (q.fieldByName("SUBSTITUICAO_PIS_COFINS").asFloat() != 0)
        return 0.0;
    return q.fieldByName("PERCENTUAL_DESCONTO_CUSTO").asFloat();
}

std::optional<LoteAplicacaoMaterial> loteAplicacaoMaterial(const db::Database& db, double codigoMaterial)
{
    db::Query q(db);
    q.sql() << "SELECT UTILIZA_LOTE_VALIDADE, TIPO_MATERIAL, APLICACAO_DIRETA FROM KAVRO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL";
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigoMaterial);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Filled by position, so the SELECT and the struct must keep the same order.
    return LoteAplicacaoMaterial{q.field(0).asString(), q.field(1).asString(), q.field(2).value()};
}

} // namespace kavro::inbound
