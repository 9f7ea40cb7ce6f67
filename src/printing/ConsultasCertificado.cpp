/*
 * Builds the certificate queries as lists of text lines and runs none of them: the caller joins
 * the lines, binds the named parameters and opens the query. The products statement is put
 * together from shared expressions in two levels. Its inner select groups the invoice items into
 * rows, and its outer select adds totals and summary texts over those rows with window functions.
 * The other three statements are fixed texts, each filtered by one named parameter.
 */
#include "printing/ConsultasCertificado.h"

namespace kavro::printing {

namespace {

// A whole number as text without decimals on both backends.
QString inteiro(const QString& expressao)
{
    // The inner cast takes the number to an integer type, so that no decimal part reaches the
    // text, and the outer cast makes it usable with ||. Twenty characters hold the longest BIGINT,
    // 19 digits and a sign.
    return QStringLiteral("CAST(CAST(%1 AS BIGINT) AS VARCHAR(20))").arg(expressao);
}

// The value shared by every row, or "DIVERSOS" when they differ.
QString unicoOuDiversos(const QString& coluna, const QString& alias)
{
    // Equal minimum and maximum mean a single value. Both skip Null, so a row without a value does
    // not by itself give DIVERSOS; when no row has one, the comparison is not true and the ELSE
    // branch answers.
    return QStringLiteral("       CASE WHEN MIN(R.%1) OVER () = MAX(R.%1) OVER () THEN MIN(R.%1) OVER ()"
                          " ELSE 'DIVERSOS' END %2")
        .arg(coluna, alias);
}

} // namespace

// The text of selecao goes into the WHERE as it is, with an AND after it, so a selection with an
// OR at its top level must bring its own parentheses. Its columns must use the inner aliases NOTA,
// ITEM, CLI, EMP or PROD.
QStringList sqlProdutosCertificado(bool codigoProdutoSif, db::SqlFragment selecao)
{
    // NULLIF turns an empty text into Null, so that COALESCE moves on to the item's description.
    // The same expression is used in the SELECT and in the GROUP BY, which must stay identical.
    const QString descricao = QStringLiteral("COALESCE(NULLIF(PROD.DESCRICAO_CERTIFICADO, ''), ITEM.DESCRICAO)");
    const QString pontoEmbarque = QStringLiteral("COALESCE(EMP.CIDADE, '') || ' - ' || COALESCE(EMP.UF, '')");
    const QString destino = QStringLiteral("COALESCE(CLI.CIDADE, '') || ' - ' || COALESCE(CLI.UF, '')");
    const QString natureza = QStringLiteral("COALESCE(NULLIF(PROD.ESPECIE_VOLUME, ''), ITEM.UNIDADE)");
    // Code 120 with SIF 45 gives "120/45". The COALESCE on each side keeps the text when an item
    // has no product or the company no SIF.
    const QString produtoSif = QStringLiteral("COALESCE(%1, '') || '/' || COALESCE(EMP.SIF, '')")
                                   .arg(inteiro(QStringLiteral("PROD.CODIGO_PRODUTO")));
    // These refer to R, the grouped rows, and so belong only to the outer select.
    const QString minimo = QStringLiteral("MIN(R.NUMERO_NOTA) OVER ()");
    const QString maximo = QStringLiteral("MAX(R.NUMERO_NOTA) OVER ()");

    QStringList sql;
    // The windows have no partition, so every row carries the same totals and the report can read
    // them from any one of them. QUANTIDADE_TOTAL counts grouped rows, not quantities. Invoices
    // 100 to 105 give NOTAS "100 a 105", and invoice 100 alone gives "100".
    sql << "SELECT R.*,"
        << "       COUNT(*) OVER () QUANTIDADE_TOTAL,"
        << "       SUM(R.PESO) OVER () PESO_TOTAL,"
        << QStringLiteral("       CASE WHEN %1 = %2 THEN %3 ELSE %3 || ' a ' || %4 END NOTAS,")
               .arg(minimo, maximo, inteiro(minimo), inteiro(maximo))
        << unicoOuDiversos(QStringLiteral("NOME_CLIENTE"), QStringLiteral("CONSIGNATARIO")) + u','
        << unicoOuDiversos(QStringLiteral("DESTINO_CLIENTE"), QStringLiteral("DESTINO")) + u','
        << unicoOuDiversos(QStringLiteral("ENDERECO_CLIENTE"), QStringLiteral("ENDERECO_DESTINO"))
        << "  FROM (SELECT " + descricao + " DESCRICAO,"
        << "               ITEM.UNIDADE,"
        << "               SUM(ITEM.QUANTIDADE) QUANTIDADE,"
        << "               SUM(ITEM.PESO) PESO,"
        << "               " + pontoEmbarque + " PONTO_EMBARQUE,"
        << "               EMP.CIDADE,"
        << "               EMP.ENDERECO ENDERECO_ORIGEM,"
        << "               EMP.RAZAO_SOCIAL REMETENTE,"
        << "               EMP.RAZAO_SOCIAL EMBARCADOR,"
        << "               EMP.ESTABELECIMENTO_ORIGEM,"
        << "               EMP.SIF,"
        << "               PROD.MARCA,"
        << "               NOTA.DATA_EMISSAO,"
        << "               " + natureza + " NATUREZA_VOLUME,";
    // The optional column stands in the middle of the list because the lines around it end in a
    // comma, which keeps the statement valid with or without it. R.* carries it to the outer
    // select.
    if (codigoProdutoSif)
        sql << "               " + produtoSif + " CODIGO_PRODUTO_SIF,";
    // Grouping by the invoice key gives a product sold on two invoices two rows. Each column that
    // the inner expressions use must also stand in the GROUP BY. The LEFT JOIN keeps items without
    // a product.
    sql << "               NOTA.NOTA_SAIDA NUMERO_NOTA,"
        << "               CLI.RAZAO_SOCIAL NOME_CLIENTE,"
        << "               " + destino + " DESTINO_CLIENTE,"
        << "               CLI.ENDERECO ENDERECO_CLIENTE"
        << "          FROM KAVRO_MAT.NOTA_SAIDA NOTA"
        << "          JOIN KAVRO_MAT.ITEM_NOTA_SERVICO ITEM ON ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA"
        << "          JOIN KAVRO_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = NOTA.CODIGO_CLIENTE"
        << "          JOIN KAVRO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NOTA.CODIGO_EMPRESA"
        << "          LEFT JOIN KAVRO_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = ITEM.SEQUENCIAL_PRODUTO"
        << "         WHERE " + selecao.toString()
        << "           AND NOTA.SITUACAO = 'I'"
        << "         GROUP BY " + descricao + ", ITEM.UNIDADE, PROD.SEQUENCIAL_PRODUTO, NOTA.SEQUENCIAL_NOTA_SAIDA,"
        << "                  EMP.CIDADE, EMP.UF, EMP.ENDERECO, EMP.RAZAO_SOCIAL, EMP.ESTABELECIMENTO_ORIGEM, EMP.SIF,"
        << "                  PROD.MARCA, PROD.ESPECIE_VOLUME, PROD.CODIGO_PRODUTO, NOTA.DATA_EMISSAO, NOTA.NOTA_SAIDA,"
        << "                  CLI.RAZAO_SOCIAL, CLI.CIDADE, CLI.UF, CLI.ENDERECO) R"
        << " ORDER BY R.DESCRICAO";
    return sql;
}

QStringList sqlVerificaImprimeDados()
{
    return {QStringLiteral("SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA"),
            QStringLiteral("  FROM KAVRO_VEN.PARAMETROS"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")};
}

QStringList sqlParametroImpressao()
{
    // The defaults replace Null columns of an existing row; a company without a parameters row
    // gives an empty result instead. INFORMAR_NUMERO_SIF has no default and can arrive Null.
    return {QStringLiteral("SELECT NVL(SERIE_CERTIFICADO, 1) SERIE, NVL(GRAUS_CERTIFICADO, 0) GRAUS,"),
            QStringLiteral("       NVL(VIAS_CERTIFICADO, 3) VIAS, INFORMAR_NUMERO_SIF"),
            QStringLiteral("  FROM KAVRO_VEN.PARAMETROS"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")};
}

QStringList sqlProdutoComestivel()
{
    // One row an item, so a repeated product comes more than once; an item without a product gives
    // no row.
    return {QStringLiteral("SELECT NVL(PROD.COMESTIVEL, 0) COMESTIVEL"),
            QStringLiteral("  FROM KAVRO_MAT.NOTA_SAIDA NOTA, KAVRO_MAT.ITEM_NOTA_SERVICO ITEM, KAVRO_VEN.PRODUTO PROD"),
            QStringLiteral(" WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"),
            QStringLiteral("   AND ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA"),
            QStringLiteral("   AND PROD.SEQUENCIAL_PRODUTO = ITEM.SEQUENCIAL_PRODUTO"),
            QStringLiteral(" ORDER BY ITEM.SEQUENCIAL_ITEM_NOTA_SERVICO")};
}

} // namespace kavro::printing
