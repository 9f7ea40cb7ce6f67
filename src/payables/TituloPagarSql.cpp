/*
 * Builds the SQL text of the payable-title list, of the company list and of the title row's
 * insert, update and delete; no statement is run here. One column list drives both writes and the
 * first part of the list's SELECT, so a column added to it reaches them all. The title conditions
 * are written once and copied into the outer query and the derived tables, which must therefore
 * use the aliases T, ET and F. Optional conditions sit inside SQL comments named CRITERIO-...,
 * inert while they stay comments, and the section names returned here have to match those markers.
 */
#include "payables/TituloPagarSql.h"

#include "core/VersaoRegistro.h"
#include "dbpackages/KAVRO_FIN.h"
#include "platform/db/UpdateSQL.h"

namespace kavro::payables {

namespace {

// The charges whose Null is stored as 0 by both statements; VALOR_DOCUMENTO only by the insert,
// VALOR_FECHAMENTO_CAMBIO only by the modify.
bool nuloComoZero(const QString& c, bool insercao)
{
    // MULTA and MORA_DIARIA are answered by valorColuna before it asks here, so the way those two
    // are stored is decided there and not by this list.
    static const QStringList sempre = {QStringLiteral("MULTA"),          QStringLiteral("MORA_DIARIA"), QStringLiteral("ABATIMENTO"),
                                       QStringLiteral("DESPESAS"),       QStringLiteral("DESCONTO_DIARIO"), QStringLiteral("JUROS_MULTA"),
                                       QStringLiteral("JUROS_MORA"),     QStringLiteral("VALOR_JUROS")};
    if (sempre.contains(c))
        return true;
    // The two statements differ here: a null VALOR_DOCUMENTO becomes 0 in the insert and stays
    // null in the modify, and a null VALOR_FECHAMENTO_CAMBIO does the opposite. Any other name
    // gives false, and its null is kept unless valorColuna has a rule of its own for it.
    return insercao ? c == QLatin1String("VALOR_DOCUMENTO") : c == QLatin1String("VALOR_FECHAMENTO_CAMBIO");
}

// Gives the SQL expression a column receives, built around a parameter of the column's own name,
// so dataset field and column must share that name. MULTA gives ROUND(CAST(NVL(:MULTA, 0) AS
// NUMERIC), 2), DESPESAS gives NVL(:DESPESAS, 0) and VALOR gives plain :VALOR. The rounding test
// has to stay ahead of nuloComoZero, which also accepts MULTA and MORA_DIARIA and would send them
// out unrounded.
QString valorColuna(const QString& c, bool insercao)
{
    // the fine and the daily interest come from percents: stored in cents, as the columns hold them
    if (c == QLatin1String("MULTA") || c == QLatin1String("MORA_DIARIA"))
        return QStringLiteral("ROUND(CAST(NVL(:%1, 0) AS NUMERIC), 2)").arg(c);
    if (nuloComoZero(c, insercao))
        return QStringLiteral("NVL(:%1, 0)").arg(c);
    if (c == QLatin1String("NUMERO_TITULO_BANCO"))
        return QStringLiteral("NVL(:%1, '.')").arg(c);
    // No substitute value for the remaining columns: a null in the field is written as null.
    return QStringLiteral(":") + c;
}

// The title conditions: the permitted companies and the optional sections 00 to 10, A to F, U, U2,
// E and R, over T, ET and F. The outer query and each derived table carry them, so a derived table
// reads only the titles the list can show.
QStringList condicoesTitulos()
{
    // The first line has no leading AND, so the text before it must end in WHERE or AND; each
    // further line brings its own AND and can be switched without touching its neighbours. The two
    // company lines are unconditional: the title's company and its local company must both be
    // permitted. Sections B and C look at the due date alone: with HOJE at 10 May, a title due on
    // 10 May meets B and one due on 9 May meets C, whatever DATA_BAIXA holds. Section R uses the
    // same test as the list's RETORNO column, so the two should change together.
    return {"   T.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)",
            "   AND T.CODIGO_EMPRESA_LOCAL IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)",
            "/*CRITERIO-00(R) AND T.NUMERO_TITULO = ::NUMERO_TITULO CRITERIO-00(R)*/",
            "/*CRITERIO-01(R) AND T.SEQUENCIAL_TITULO_PAGAR = ::CHAVE CRITERIO-01(R)*/",
            "/*CRITERIO-02(R) AND ET.CODIGO_ESPECIE = ::CODIGO_ESPECIE CRITERIO-02(R)*/",
            "/*CRITERIO-03(R) AND T.NUMERO_TITULO_BANCO = ::NUMERO_TITULO_BANCO CRITERIO-03(R)*/",
            "/*CRITERIO-04(R) AND F.RAZAO_SOCIAL = ::FAVORECIDO CRITERIO-04(R)*/",
            "/*CRITERIO-05(R) AND F.NOME_FANTASIA = ::NOME_FANTASIA CRITERIO-05(R)*/",
            "/*CRITERIO-06(R) AND T.DATA_EMISSAO = ::DATA_EMISSAO CRITERIO-06(R)*/",
            "/*CRITERIO-07(R) AND T.DATA_VENCIMENTO = ::DATA_VENCIMENTO CRITERIO-07(R)*/",
            "/*CRITERIO-08(R) AND T.DATA_BAIXA = ::DATA_BAIXA CRITERIO-08(R)*/",
            "/*CRITERIO-09(R) AND T.VALOR = ::VALOR CRITERIO-09(R)*/",
            "/*CRITERIO-10(R) AND T.CODIGO_FORNECEDOR = ::CODIGO_FORNECEDOR CRITERIO-10(R)*/",
            "/*CRITERIO-A(R) AND T.DATA_BAIXA IS NULL CRITERIO-A(R)*/",
            "/*CRITERIO-B(R) AND T.DATA_VENCIMENTO >= ::HOJE CRITERIO-B(R)*/",
            "/*CRITERIO-C(R) AND T.DATA_VENCIMENTO < ::HOJE CRITERIO-C(R)*/",
            "/*CRITERIO-D(R) AND T.DATA_BAIXA IS NOT NULL CRITERIO-D(R)*/",
            "/*CRITERIO-F(R) AND (T.DATA_VENCIMENTO >= ::HOJE OR T.DATA_BAIXA IS NOT NULL) CRITERIO-F(R)*/",
            "/*CRITERIO-U(R) AND T.USUARIO_CRIACAO = ::USUARIO CRITERIO-U(R)*/",
            "/*CRITERIO-U2(R) AND T.SEQUENCIAL_ESPECIE_TITULO IN (SELECT ETU.ID_ESPECIE_TITULO FROM KAVRO_FIN.ESPECIE_TITULO_USUARIO ETU WHERE UPPER(TRIM(ETU.USUARIO)) = UPPER(::USUARIO)) CRITERIO-U2(R)*/",
            "/*CRITERIO-E(R) AND T.CODIGO_EMPRESA = ::EMPRESA CRITERIO-E(R)*/",
            "/*CRITERIO-R(R) AND T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM KAVRO_FIN.ITEM_PAGAMENTO_ELETRONICO IPR WHERE IPR.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IPR.RETORNO IS NULL) CRITERIO-R(R)*/"};
}

// Inside a derived table: the title of `chave` with its species and supplier, and the conditions.
QStringList titulosDerivada(const char* chave)
{
    // Joins from the derived table's own key, passed as text such as A.SEQUENCIAL_TITULO_PAGAR, to
    // supply the three aliases condicoesTitulos refers to. The supplier is a LEFT JOIN, as in the
    // outer query: with an inner join, a title without a supplier would stay in the list but lose
    // its approval, modality and payment figures. The lines belong after the caller's FROM and
    // before its WHERE.
    return QStringList{QStringLiteral("               JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = %1").arg(QLatin1String(chave)),
                       "               JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO",
                       "               LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"};
}
// The opening text must end in WHERE or AND, because the first condition carries no AND. The
// approvals pass a WHERE with their A.TIPO test and a closing AND; the tables without a filter of
// their own pass just WHERE.
QStringList condicoesDerivada(const char* inicio) { return QStringList{QLatin1String(inicio)} + condicoesTitulos(); }

// The distinct texts of a column of the group, comma-separated, up to 100 characters.
QString textosDistintos(const char* coluna)
{
    // arg replaces every %1 with the column, so the result also takes the column's name as its
    // alias. For one title, orders 12, 15 and 12 come out as 12,15. The cut is made on the
    // finished list, so a value that straddles the hundredth character is shortened. R must be the
    // alias of the rows being grouped.
    return QStringLiteral("SUBSTR(LISTAGG(DISTINCT R.%1, ',') WITHIN GROUP (ORDER BY R.%1), 1, 100) %1").arg(QLatin1String(coluna));
}

// The sales-order references of the invoices behind each title: titles of the invoice's key without
// due-date rows, and titles of its due dates.
QStringList referenciasVenda()
{
    // Both halves of the union go from the invoice link to the sales order through these joins, so
    // each half has to declare NOTA_ENTRADA_INVOICE as NI before them. They are inner joins: a
    // link whose invoice has no sales order adds no reference.
    const QStringList ordem = {"                     JOIN KAVRO_VEN.INVOICE IV ON IV.ID_INVOICE = NI.ID_INVOICE",
                               "                     JOIN KAVRO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = IV.ID_ORDEM_VENDA"};
    // Passing the order key through BIGINT leaves its text without decimals, 1234 and not 1234.00,
    // and gives LISTAGG a character value. Both halves select this same list, since UNION needs
    // the columns to agree in number, order and type.
    const QString colunas = QStringLiteral("                   SELECT T.SEQUENCIAL_TITULO_PAGAR, CAST(CAST(OV.ID_ORDEM_VENDA AS BIGINT) AS VARCHAR(20)) NUMERO_ORDEM_VENDA,"
                                           " OV.NUMERO_REFERENCIA_FRIGORIFICO, OV.NUMERO_REFERENCIA_CLIENTE");
    QStringList sql;
    // The halves do not overlap: the first takes titles with no VENCIMENTOS_NOTA row and follows
    // the title's own SEQUENCIAL_NOTA_ENTRADA, the second takes titles with such rows and follows
    // the invoice each row names. A title with rows for two invoices thus gathers the orders of
    // both. UNION drops repeated rows, the DISTINCT in textosDistintos drops values repeated
    // within one column, and the GROUP BY leaves one row per title, so the outer join to OVR does
    // not multiply the list.
    sql << QStringLiteral("  LEFT JOIN (SELECT R.SEQUENCIAL_TITULO_PAGAR, %1, %2, %3")
               .arg(textosDistintos("NUMERO_ORDEM_VENDA"), textosDistintos("NUMERO_REFERENCIA_FRIGORIFICO"),
                    textosDistintos("NUMERO_REFERENCIA_CLIENTE"))
        << "               FROM (" + colunas.trimmed()
        << "                     FROM KAVRO_FIN.TITULO_PAGAR T"
        << "                     JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
        << "                     LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        << "                     JOIN KAVRO_MAT.NOTA_ENTRADA_INVOICE NI ON NI.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
        << ordem
        << "                    WHERE NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA VN"
        << "                                       WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) AND"
        << condicoesTitulos()
        << "                   UNION"
        << colunas
        << "                     FROM KAVRO_FIN.TITULO_PAGAR T"
        << "                     JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
        << "                     LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        << "                     JOIN KAVRO_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        << "                     JOIN KAVRO_MAT.NOTA_ENTRADA_INVOICE NI ON NI.SEQUENCIAL_NOTA_ENTRADA = VN.SEQUENCIAL_NOTA_ENTRADA"
        << ordem
        << "                    WHERE"
        << condicoesTitulos()
        << "                    ) R"
        << "              GROUP BY R.SEQUENCIAL_TITULO_PAGAR) OVR ON OVR.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR";
    return sql;
}

} // namespace

// A name added here is written by the insert, written by the modify unless colunasSomenteInclusao
// also holds it, and read by the list with the prefix T. It must therefore be a real column of
// TITULO_PAGAR and a field the dataset can bind. The static list is built on the first call, and
// callers share it by reference.
const QStringList& colunasTituloPagar()
{
    static const QStringList c = {
        "SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPENHO", "CODIGO_FORNECEDOR", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO",
        "VALOR", "NUMERO_TITULO", "MULTA", "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO", "SEQUENCIAL_ESPECIE_TITULO", "ORIGEM",
        "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA", "CODIGO_INDICE", "NUMERO_TITULO_BANCO", "CODIGO_OBJETO_CUSTO", "CODIGO_BANCO",
        "DESCONTO_DIARIO", "JUROS_MULTA", "JUROS_MORA", "CODIGO_USUARIO", "ID_CONTRATO", "VALOR_JUROS", "OBSERVACAO", "USUARIO_CRIACAO",
        "CODIGO_EMPRESA_LOCAL", "MODALIDADE_PAGAMENTO", "CAMPO_LIVRE", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
        "CODIGO_BANCO_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_DOCUMENTO", "FINALIDADE_DOC",
        "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "FATOR_VENCIMENTO", "DIGITO_CODIGO_BARRA", "NOSSO_NUMERO", "RAZAO_SOCIAL_FAVORECIDO",
        "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "VALOR_DOCUMENTO", "VALOR_CARTEIRA", "DOCUMENTO", "TAXA_BOLETO",
        "TIPO_DESCONTO", "SEQUENCIAL_NOTA_ENTRADA", "DATA_FECHAMENTO_CAMBIO", "VALOR_FECHAMENTO_CAMBIO", "COMPRA_GADO_APROVADA",
        "ID_BOLETIM_OCORRENCIA_DEV", "ID_BOLETIM_OCORRENCIA_GNRE", "SEQUENCIAL_TRIBUTACAO_ENTRADA", "CODIGO_FAVORECIDO", "ID_CTE_VIAGEM",
        "ID_ADIANTAMENTO_FORNECEDOR", "SEQUENCIAL_ROMANEIO", "OBSERVACAO_PAGFOR", "ID_CONTA_CORRENTE_ENTIDADE", "ID_CONTRATO_CAMBIO",
        "ID_ORDEM_VENDA"};
    return c;
}

// The insert still writes these columns; the modify skips them, so a change made to one of them in
// an existing row does not reach the table. A name has effect here only if colunasTituloPagar
// holds it too, spelled the same way.
const QStringList& colunasSomenteInclusao()
{
    static const QStringList c = {"SEQUENCIAL_TITULO_PAGAR", "CODIGO_USUARIO", "SEQUENCIAL_NOTA_ENTRADA", "ID_ADIANTAMENTO_FORNECEDOR",
                                  "SEQUENCIAL_ROMANEIO"};
    return c;
}

// The three statements are assigned and not appended, so whatever the object held before is
// replaced and a second call leaves the same text.
void montaUpdateTituloPagar(db::UpdateSQL& upd)
{
    QStringList valores, atribuicoes;
    // One pass fills both lists, which keeps each value of the insert under its own column name.
    // VALOR_DOCUMENTO shows how they part: the insert receives NVL(:VALOR_DOCUMENTO, 0), the
    // modify receives the assignment VALOR_DOCUMENTO = :VALOR_DOCUMENTO.
    for (const QString& c : colunasTituloPagar()) {
        valores << valorColuna(c, true);
        // The key is among the skipped names, so the modify cannot move a title to another key.
        if (!colunasSomenteInclusao().contains(c))
            atribuicoes << QStringLiteral("%1 = %2").arg(c, valorColuna(c, false));
    }
    // Has to be added before the list is joined with commas below. It goes with
    // versaoRegistroWhere at the end of the modify: the two form the row-version guard and must be
    // kept together.
    atribuicoes << core::versaoRegistroSet();
    upd.insertSQL() = QStringList{QStringLiteral("INSERT /*PRG #4043*/ INTO KAVRO_FIN.TITULO_PAGAR (%1)").arg(colunasTituloPagar().join(QStringLiteral(", "))),
                                  QStringLiteral(" VALUES (%1)").arg(valores.join(QStringLiteral(", ")))};
    // The version condition is a separate line after the key test, so it continues this WHERE;
    // nothing that closes the clause may be put between them.
    upd.modifySQL() = QStringList{QStringLiteral("UPDATE /*PRG #4043*/ KAVRO_FIN.TITULO_PAGAR SET %1").arg(atribuicoes.join(QStringLiteral(", "))),
                                  QStringLiteral(" WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"), core::versaoRegistroWhere()};
    upd.deleteSQL() = QStringList{QStringLiteral("DELETE /*PRG #4043*/ FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR")};
}

// Each name must match its marker in the list text. CRITERIO-11 to CRITERIO-13 occur once, in the
// outer WHERE; the others occur seven times: in the outer WHERE, in four derived tables and in
// both halves of the sales references. A section switched on has to be switched on in the outer
// query above all: if it were on only in a derived table, the list would still show the titles it
// excludes, with the columns of that table null.
const QStringList& secoesListaTitulos()
{
    static const QStringList s = {"CRITERIO-00", "CRITERIO-01", "CRITERIO-02", "CRITERIO-03", "CRITERIO-04", "CRITERIO-05",
                                  "CRITERIO-06", "CRITERIO-07", "CRITERIO-08", "CRITERIO-09", "CRITERIO-10", "CRITERIO-11",
                                  "CRITERIO-12", "CRITERIO-13", "CRITERIO-A",  "CRITERIO-B",  "CRITERIO-C",  "CRITERIO-D",
                                  "CRITERIO-E",  "CRITERIO-U",  "CRITERIO-U2", "CRITERIO-R",  "CRITERIO-F"};
    return s;
}

// Assembles the statement in three steps: the stored columns, the computed ones, then the joins
// with the conditions. Approvals, modalities, payments and sales orders are grouped by title in
// derived tables before they are joined, so several rows of one title come back as counts and a
// representative value instead of repeating the title.
QStringList sqlListaTitulosPagar()
{
    QStringList sql;
    sql << "SELECT /*PRG #4043*/";
    QStringList colunas;
    // OBSERVACAO is passed over because the next block selects it, cut to 255 characters, under
    // the same name; kept here, it would come back twice.
    for (const QString& c : colunasTituloPagar())
        if (c != QLatin1String("OBSERVACAO"))
            colunas << QStringLiteral("T.") + c;
    sql << "       " + colunas.join(QStringLiteral(", ")) + ",";
    // VALOR_TITULO converts by the index: 1000 in an index other than MOEDA_NACIONAL, with ORIGEM
    // 'T' and a contract rate of 5.20, gives 5200; without that rate the sqlValorIndice expression
    // multiplies it; in the national index it stays 1000. MOEDA_NACIONAL falls back to 1 when
    // CONFIG_KAVRO has no row. USUARIO_VISTO and USUARIO_APROVACAO are read at the latest date
    // found by AV and AA, with MAX settling a tie. In MD and PG a count above 1 means the MAX
    // beside it stands for several values. The favoured party's bank data come from CCE, then FV,
    // column by column.
    sql << "       SUBSTR(T.OBSERVACAO, 1, 255) OBSERVACAO, T.DATA_BAIXA, T.VALOR_PAGO, T.JUSTIFICATIVA, T.USUARIO_BAIXA, T.CODIGO_TIPO_BAIXA,"
        << "       T.SITUACAO_APROVACAO, T.USUARIO_APROVACAO_PAGTO, T.DATA_APROVACAO_PAGTO, T.PEDIDO_CHEQUE, T.STATUS_PAGFOR,"
        << "       T.DATA_BAIXA_PAGFOR, T.CODIGO_CLIENTE, T.VERSAO_REGISTRO,"
        << "       CASE WHEN T.CODIGO_INDICE <> NVL(CK.MOEDA_NACIONAL, 1)"
        << "            THEN T.VALOR * CASE WHEN T.ORIGEM = 'T' AND CC.VALOR_CAMBIO IS NOT NULL THEN CC.VALOR_CAMBIO"
        << QStringLiteral("                                ELSE %1 END").arg(dbpackages::KAVRO_FIN::sqlValorIndice())
        << "            ELSE T.VALOR END VALOR_TITULO,"
        << "       ET.CODIGO_ESPECIE, ET.DESCRICAO DESCRICAO_ESPECIE_TITULO, F.RAZAO_SOCIAL FAVORECIDO,"
        << "       I.MASCARA, I.CIFRA, I.DESCRICAO DESCRICAO_INDICE, NVL(CK.MOEDA_NACIONAL, 1) MOEDA_NACIONAL,"
        << "       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN CL.CGC ELSE F.CGC END CGC_FORNECEDOR,"
        << "       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN CL.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END RAZAO_SOCIAL_FORNECEDOR,"
        << "       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN CL.TIPO_PESSOA ELSE F.TIPO_PESSOA END TIPO_PESSOA_FORNECEDOR,"
        << "       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN T.CODIGO_CLIENTE ELSE T.CODIGO_FORNECEDOR END CODIGO_CLIENTE_FORNECEDOR,"
        << "       (SELECT MAX(A.USUARIO) FROM KAVRO_FIN.TITULO_PAGAR_APROVACAO A"
        << "         WHERE A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND A.TIPO = 'V' AND A.DATA = AV.DATA) USUARIO_VISTO,"
        << "       AV.DATA DATA_VISTO,"
        << "       (SELECT MAX(A.USUARIO) FROM KAVRO_FIN.TITULO_PAGAR_APROVACAO A"
        << "         WHERE A.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND A.TIPO = 'A' AND A.DATA = AA.DATA) USUARIO_APROVACAO,"
        << "       AA.DATA DATA_APROVACAO, NVL(AA.QTD, 0) EXISTE_APROVACAO, NVL(AV.QTD, 0) EXISTE_VISTO,"
        << "       F.CODIGO_BANCO CODIGO_BANCO_F, F.CODIGO_AGENCIA CODIGO_AGENCIA_F, F.DIGITO_AGENCIA DIGITO_AGENCIA_F,"
        << "       F.CONTA_CORRENTE_FORNECEDOR CONTA_CORRENTE_F, F.DIGITO_CONTA_CORRENTE DIGITO_CONTA_CORRENTE_F,"
        << "       F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR, FV.RAZAO_SOCIAL RAZAO_FAVORECIDO, E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,"
        << "       EL.RAZAO_SOCIAL RAZAO_SOCIAL_LOCAL, B.NOME NOME_BANCO,"
        << "       CASE T.SITUACAO_APROVACAO WHEN 'N' THEN 'Pendente' WHEN 'V' THEN 'Vistado' WHEN 'A' THEN 'Aprovado'"
        << "                                 WHEN 'R' THEN 'Não Aprovado' END SITUACAO,"
        << "       CASE WHEN T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM KAVRO_FIN.ITEM_PAGAMENTO_ELETRONICO IPE"
        << "                                                   WHERE IPE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        << "                                                     AND IPE.RETORNO IS NULL) THEN 1 ELSE 0 END RETORNO,"
        << "       T.DATA_HORA_REDIRECIONAMENTO, CASE T.TIPO_DESCONTO WHEN 'V' THEN '$' ELSE '%' END DESC_TIPO_DESCONTO,"
        << "       MD.QTD QTD_MODALIDADES, MD.DESCRICAO DESCRICAO_MODALIDADE,"
        << "       PG.QTD_BANCOS, PG.BANCO BANCO_PAGAMENTO, PG.QTD_AGENCIAS, PG.AGENCIA AGENCIA_PAGAMENTO, PG.QTD_CONTAS,"
        << "       PG.CONTA CONTA_PAGAMENTO, PG.QTD_DOCUMENTOS, PG.ESPECIE ESPECIE_PAGAMENTO, PG.DOCUMENTO DOCUMENTO_MOVIMENTO,"
        << "       (SELECT COUNT(*) FROM KAVRO_FIN.CONTRATO_CAMBIO C2 WHERE C2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) CONTRATO_CAMBIO,"
        << "       CASE WHEN T.ORIGEM = 'T' AND CC.VALOR_CAMBIO IS NOT NULL THEN CC.VALOR_CAMBIO"
        << QStringLiteral("            ELSE %1 END VALOR_CAMBIO,").arg(dbpackages::KAVRO_FIN::sqlValorIndice())
        << QStringLiteral("       %1 COTACAO_HOJE, T.VALOR VALOR_TOTAL,").arg(dbpackages::KAVRO_FIN::sqlValorIndice())
        << "       NVL(CCE.CNPJ_CPF, FV.CGC) CGC_FAVORECIDO, NVL(CCE.CODIGO_BANCO, FV.CODIGO_BANCO) BANCO_FAV,"
        << "       NVL(BCE.NOME, BFV.NOME) NOME_BANCO_FAV, NVL(CCE.AGENCIA, FV.CODIGO_AGENCIA) CODIGO_AGENCIA_FAV,"
        << "       NVL(CCE.DIGITO_AGENCIA, FV.DIGITO_AGENCIA) DIGITO_AGENCIA_CCE,"
        << "       NVL(CCE.CONTA, FV.CONTA_CORRENTE_FORNECEDOR) CONTA_CORRENTE_FAV,"
        << "       NVL(CCE.DIGITO_CONTA, FV.DIGITO_CONTA_CORRENTE) DIGITO_CONTA_FAVORECIDO_CCE,"
        << "       NVL(CCE.TIPO_PESSOA, FV.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO_CCE,"
        << "       OVR.NUMERO_ORDEM_VENDA, OVR.NUMERO_REFERENCIA_FRIGORIFICO, OVR.NUMERO_REFERENCIA_CLIENTE,"
        << "       :HOJE P_HOJE, :ABERTO P_ABERTO, :VENCIDO P_VENCIDO, :LIQUIDADO P_LIQUIDADO, :CHAVE P_CHAVE, :EMPRESA P_EMPRESA,"
        << "       :NUMERO_TITULO P_NUMERO_TITULO, :CODIGO_ESPECIE P_CODIGO_ESPECIE, :NUMERO_TITULO_BANCO P_NUMERO_TITULO_BANCO,"
        << "       :FAVORECIDO P_FAVORECIDO, :NOME_FANTASIA P_NOME_FANTASIA, :DATA_EMISSAO P_DATA_EMISSAO,"
        << "       :DATA_VENCIMENTO P_DATA_VENCIMENTO, :DATA_BAIXA P_DATA_BAIXA, :VALOR P_VALOR, :RETORNO_PAGFOR P_RETORNO_PAGFOR,"
        << "       :CODIGO_FORNECEDOR P_CODIGO_FORNECEDOR, :NUMERO_ORDEM_VENDA P_NUMERO_ORDEM_VENDA,"
        << "       :NUMERO_REFERENCIA_FRIGORIFICO P_NUMERO_REFERENCIA_FRIGORIFICO,"
        << "       :NUMERO_REFERENCIA_CLIENTE P_NUMERO_REFERENCIA_CLIENTE, :USUARIO USUARIO"
        << "  FROM KAVRO_FIN.TITULO_PAGAR T"
        << "  JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE"
        << "  JOIN KAVRO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
        << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
        << "  JOIN KAVRO_FIS.EMPRESA EL ON EL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL"
        << "  LEFT JOIN KAVRO.CONFIG_KAVRO CK ON 1 = 1"
        << "  LEFT JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO"
        << "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        << "  LEFT JOIN KAVRO_MAT.FORNECEDOR FV ON FV.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO"
        << "  LEFT JOIN KAVRO_FIN.BANCO BFV ON BFV.CODIGO_BANCO = FV.CODIGO_BANCO"
        << "  LEFT JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
        << "  LEFT JOIN KAVRO_FIN.CONTRATO_CAMBIO CC ON CC.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        << "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE = T.ID_CONTA_CORRENTE_ENTIDADE"
        << "  LEFT JOIN KAVRO_FIN.BANCO BCE ON BCE.CODIGO_BANCO = CCE.CODIGO_BANCO"
        << "  LEFT JOIN KAVRO_FIN.VALOR_INDICE VI ON VI.CODIGO_INDICE = T.CODIGO_INDICE AND VI.DATA = :HOJE"
        << "  LEFT JOIN (SELECT A.SEQUENCIAL_TITULO_PAGAR, MAX(A.DATA) DATA, COUNT(*) QTD FROM KAVRO_FIN.TITULO_PAGAR_APROVACAO A"
        << titulosDerivada("A.SEQUENCIAL_TITULO_PAGAR") << condicoesDerivada("              WHERE A.TIPO = 'V' AND")
        << "              GROUP BY A.SEQUENCIAL_TITULO_PAGAR) AV ON AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        << "  LEFT JOIN (SELECT A.SEQUENCIAL_TITULO_PAGAR, MAX(A.DATA) DATA, COUNT(*) QTD FROM KAVRO_FIN.TITULO_PAGAR_APROVACAO A"
        << titulosDerivada("A.SEQUENCIAL_TITULO_PAGAR") << condicoesDerivada("              WHERE A.TIPO = 'A' AND")
        << "              GROUP BY A.SEQUENCIAL_TITULO_PAGAR) AA ON AA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        << "  LEFT JOIN (SELECT M.SEQUENCIAL_TITULO_PAGAR, COUNT(DISTINCT M.DESCRICAO_MODALIDADE) QTD, MAX(M.DESCRICAO_MODALIDADE) DESCRICAO"
        << "               FROM KAVRO_FIN.TITULO_PAGAR_MODALIDADE M"
        << titulosDerivada("M.SEQUENCIAL_TITULO_PAGAR") << condicoesDerivada("              WHERE")
        << "              GROUP BY M.SEQUENCIAL_TITULO_PAGAR) MD"
        << "         ON MD.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        << "  LEFT JOIN (SELECT P.SEQUENCIAL_TITULO_PAGAR, COUNT(DISTINCT AG.CODIGO_BANCO) QTD_BANCOS, MAX(AG.CODIGO_BANCO) BANCO,"
        << "                    COUNT(DISTINCT AG.SEQUENCIAL_AGENCIA) QTD_AGENCIAS, MAX(AG.SEQUENCIAL_AGENCIA) AGENCIA,"
        << "                    COUNT(DISTINCT CT.NUMERO_CONTA) QTD_CONTAS, MAX(CT.NUMERO_CONTA) CONTA,"
        << "                    COUNT(DISTINCT MB.ID_MOVIMENTO_BANCARIO) QTD_DOCUMENTOS, MAX(MB.ESPECIE) ESPECIE, MAX(MB.DOCUMENTO) DOCUMENTO"
        << "               FROM KAVRO_FIN.PAGAMENTO_TITULO P"
        << titulosDerivada("P.SEQUENCIAL_TITULO_PAGAR")
        << "               LEFT JOIN KAVRO_FIN.MOVIMENTO_BANCARIO MB ON MB.ID_MOVIMENTO_BANCARIO = P.ID_MOVIMENTO_BANCARIO"
        << "               LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE"
        << "               LEFT JOIN KAVRO_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CT.SEQUENCIAL_AGENCIA"
        << condicoesDerivada("              WHERE")
        << "              GROUP BY P.SEQUENCIAL_TITULO_PAGAR) PG ON PG.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        << referenciasVenda()
        << " WHERE" << condicoesTitulos()
        << "/*CRITERIO-11(R) AND OVR.NUMERO_ORDEM_VENDA = ::NUMERO_ORDEM_VENDA CRITERIO-11(R)*/"
        << "/*CRITERIO-12(R) AND OVR.NUMERO_REFERENCIA_FRIGORIFICO = ::NUMERO_REFERENCIA_FRIGORIFICO CRITERIO-12(R)*/"
        << "/*CRITERIO-13(R) AND OVR.NUMERO_REFERENCIA_CLIENTE = ::NUMERO_REFERENCIA_CLIENTE CRITERIO-13(R)*/"
        << " ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR";
    // The sections on OVR stay outside condicoesTitulos because only the outer query has that
    // alias. The P_ columns return the filter values with each row, so their parameters need a
    // value even when the sections are off. Ordering by due date and then by key gives titles due
    // on the same day a fixed sequence.
    return sql;
}

QStringList sqlEmpresasTitulos()
{
    // Code 9 is labelled "( 09) NAME" and code 12 "( 12) NAME", so codes below 100 take the same
    // width; the cast to INTEGER keeps decimals out of the text. The row of code 0 comes whatever
    // the user's permissions are, the others only when EMPRESAS_PERMITIDAS holds them. The first
    // SELECT names the columns of the whole union.
    return {QStringLiteral("SELECT /*PRG #4043*/ 0 CODIGO_EMPRESA, '<Todas>' RAZAO_SOCIAL FROM KAVRO.DUAL"),
            QStringLiteral(" UNION ALL"),
            QStringLiteral(" SELECT E.CODIGO_EMPRESA, '(' || CASE WHEN E.CODIGO_EMPRESA < 10 THEN ' 0' ELSE ' ' END"),
            QStringLiteral("        || CAST(E.CODIGO_EMPRESA AS INTEGER) || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL"),
            QStringLiteral("   FROM KAVRO_FIS.EMPRESA E"),
            QStringLiteral("  WHERE E.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)")};
}

} // namespace kavro::payables
