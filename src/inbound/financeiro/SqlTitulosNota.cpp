/*
 * Holds the SQL for an invoice's titles: listing the payable ones and the receivables set against
 * them, reading the carrier's freight rule, and inserting, costing and deleting titles. Most
 * functions only return text, and the caller binds the parameters by name, so renaming one here
 * breaks the code that binds it. The two prepara functions for lists also set up a query for
 * display, while numeroTitulo is the one that runs a statement itself. For freight,
 * verificaTransportadora supplies the rule rows, then geraTituloPagar and custoTituloPagar are run
 * in that order for each title.
 */
#include "inbound/financeiro/SqlTitulosNota.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

namespace kavro::inbound::SqlTitulosNota {

// Joins two kinds of title: those that carry the invoice's key themselves, shown at full VALOR,
// and those linked through VENCIMENTOS_NOTA, shown at the linked VALOR_PAGO. A title of 500 linked
// for 200 therefore has VALOR 500 but VALOR_TITULO 200. The NOT EXISTS keeps a title that is both
// owned and linked out of the first half; without it, UNION ALL would list it twice.
QStringList titulosPagar()
{
    return {
        "SELECT /*PRG #1754*/ T.*, T.VALOR VALOR_TITULO, SUM(T.VALOR) OVER () VALOR_TOTAL",
        "  FROM KAVRO_FIN.V_TITULO_PAGAR T",
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.VENCIMENTOS_NOTA V",
        "                    WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR",
        "                      AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)",
        " UNION ALL",
        "SELECT /*PRG #1754*/ T.*, VN.VALOR_PAGO VALOR_TITULO, SUM(VN.VALOR_PAGO) OVER () VALOR_TOTAL",
        "  FROM KAVRO_FIN.V_TITULO_PAGAR T",
        "  JOIN KAVRO_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR",
        " WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        " ORDER BY DATA_VENCIMENTO, SEQUENCIAL_TITULO_PAGAR",
    };
}

// The list reads a view, so deletion needs its own statement against the table. Insert and modify
// are left empty: through this object rows can only be deleted. The OLD_ parameter stands for the
// key as it was read, before any edit of the row.
void preparaUpdTituloPagar(db::UpdateSQL& upd)
{
    upd.insertSQL().clear();
    upd.modifySQL().clear();
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_FIN.TITULO_PAGAR",
                                  " WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"};
}

// Columns the query lacks are skipped, so a caller may pass a wider list than the result has. Only
// the display changes, not the stored value.
void formataValores(db::Query& q, const QStringList& campos)
{
    for (const QString& c : campos)
        if (db::Field* f = q.findField(c))
            f->displayFormat = QStringLiteral(",0.00");
}

// Deletions stay in the cache until the updates are applied, and then go through upd. The query is
// given the address of upd, so upd must live as long as the query uses it.
void preparaTitulosPagar(db::Query& q, db::UpdateSQL& upd)
{
    q.setObjectName(QStringLiteral("Q_Titulo_Pagar"));
    q.sql() = titulosPagar();
    preparaUpdTituloPagar(upd);
    q.setCachedUpdates(true);
    q.setUpdateObject(&upd);
    // Formats are set after each opening, when the result's fields can be found. The lambda
    // captures nothing and works on the query it is handed.
    q.afterOpen = [](db::Query& t) {
        formataValores(t, {QStringLiteral("VALOR"), QStringLiteral("VALOR_TITULO"), QStringLiteral("VALOR_PAGO"),
                           QStringLiteral("VALOR_TOTAL"), QStringLiteral("DESPESAS"), QStringLiteral("ABATIMENTO"),
                           QStringLiteral("DESCONTO"), QStringLiteral("MULTA"), QStringLiteral("MORA_DIARIA")});
    };
}

// A link appears only if its receivable and that receivable's open-amount row both exist, while a
// missing index merely leaves CIFRA and DESCRICAO_INDICE null. A receivable of 1000 with 350 open
// gives VALOR_COMPENSADO 650.
QStringList titulosCompensacao()
{
    // VALOR_COMPENSADO: what of the receivable is no longer open
    return {
        "SELECT /*PRG #1754*/ C.ID_NOTA_ENTRADA_COMPENSACAO, C.SEQUENCIAL_NOTA_ENTRADA, C.SEQUENCIAL_TITULO_PAGAR,",
        "       R.SEQUENCIAL_TITULO_RECEBER, R.CODIGO_EMPRESA, R.CODIGO_EMPRESA_LOCAL, R.CODIGO_CLIENTE, R.CODIGO_ESPECIE,",
        "       R.NUMERO_TITULO, R.DATA_EMISSAO, R.DATA_VENCIMENTO, R.DATA_BAIXA, R.VALOR, R.MULTA, R.MORA_DIARIA,",
        "       R.CODIGO_INDICE, I.CIFRA, I.DESCRICAO DESCRICAO_INDICE, A.VALOR_ABERTO,",
        "       COALESCE(R.VALOR, 0) - A.VALOR_ABERTO VALOR_COMPENSADO",
        "  FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO C",
        "  JOIN KAVRO_FIN.TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = C.SEQUENCIAL_TITULO_RECEBER",
        "  JOIN KAVRO_FIN.V_TITULO_RECEBER_ABERTO A ON A.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER",
        "  LEFT JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = R.CODIGO_INDICE",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        " ORDER BY R.DATA_VENCIMENTO, R.SEQUENCIAL_TITULO_RECEBER",
    };
}

void preparaTitulosCompensacao(db::Query& q)
{
    q.setObjectName(QStringLiteral("Q_Titulo_Compensacao"));
    q.sql() = titulosCompensacao();
    q.afterOpen = [](db::Query& t) {
        formataValores(t, {QStringLiteral("VALOR"), QStringLiteral("VALOR_ABERTO"), QStringLiteral("MULTA"),
                           QStringLiteral("MORA_DIARIA"), QStringLiteral("VALOR_COMPENSADO")});
    };
}

// The flag is 1 only when the category is freight, the carrier has a rule and the configuration
// row with the lowest ID enables the freight closing. The left joins keep the invoice when any of
// these is absent: without a rule there is one row with flag 0 and NUMERO null. With a rule of
// three instalments there are three rows, each with the same flag and ULTIMA_PARCELA 3. The order
// by NUMERO is what lets the last instalment be computed as the remainder.
QStringList verificaTransportadora()
{
    // the first carrier of the supplier's entity; any invoice gives a row
    return {
        "SELECT /*PRG #1754*/",
        "       CASE WHEN COALESCE(CAT.FRETE, 0) = 1 AND R.ID_TRANSP_PARAMETROS_REGRAS IS NOT NULL",
        "             AND COALESCE(CFG.UTILIZA_FECHAMENTO_FIN_FRETE, 0) = 1 THEN 1 ELSE 0 END GERA_TITULO_FRETE_AUTO,",
        "       P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO,",
        "       COALESCE(R.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS,",
        "       (SELECT MAX(U.NUMERO) FROM KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS U",
        "         WHERE U.ID_TRANSP_PARAMETROS_REGRAS = R.ID_TRANSP_PARAMETROS_REGRAS) ULTIMA_PARCELA",
        "  FROM KAVRO_MAT.NOTA_ENTRADA N",
        "  LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
        "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR",
        "  LEFT JOIN KAVRO_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA =",
        "            (SELECT MIN(T2.SEQUENCIAL_TRANSPORTADORA) FROM KAVRO_VEN.TRANSPORTADORA T2 WHERE T2.ID_ENTIDADE = F.ID_ENTIDADE)",
        "  LEFT JOIN KAVRO_VEN.TRANSP_PARAMETROS_REGRAS R ON R.ID_TRANSP_PARAMETROS_REGRAS = TR.ID_TRANSP_PARAMETROS_REGRAS",
        "  LEFT JOIN KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = R.ID_TRANSP_PARAMETROS_REGRAS",
        "  LEFT JOIN KAVRO.CONFIG_KAVRO CFG ON CFG.ID_CONFIG = (SELECT MIN(C2.ID_CONFIG) FROM KAVRO.CONFIG_KAVRO C2)",
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        " ORDER BY P.NUMERO",
    };
}

// INSERT ... SELECT takes the index from the invoice row, so an unknown invoice inserts nothing
// and raises no error. The species is the company's default and becomes null if the company has no
// parameter row. ORIGEM 'M' matters later: it makes the title one that excluirTitulos deletes
// rather than detaches.
QStringList geraTituloPagar()
{
    return {
        "BEGIN",
        "  INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,",
        "         DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA,",
        "         CODIGO_EMPRESA_LOCAL, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO, ABATIMENTO, DESPESAS, DESCONTO_DIARIO,",
        "         JUROS_MULTA, JUROS_MORA, ORIGEM, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE)",
        "  SELECT :SEQUENCIAL_TITULO_PAGAR, :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO_ORIGINAL, :DATA_VENCIMENTO,",
        "         :VALOR, :NUMERO_TITULO, :CODIGO_EMPRESA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA_LOCAL,",
        "         0, 0, 0, 0, 0, 0, 0, 0, 0, 'M', '.',",
        "         (SELECT PM.SEQUENCIAL_ESPECIE_DEFAULT FROM KAVRO_MAT.PARAMETRO_MATERIAIS PM WHERE PM.CODIGO_EMPRESA = :CODIGO_EMPRESA),",
        "         N.CODIGO_INDICE",
        "    FROM KAVRO_MAT.NOTA_ENTRADA N",
        "   WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA;",
        "END;",
    };
}

// Titles of ORIGEM 'A' or 'T' survive and only lose their invoice key; the others, a null ORIGEM
// counting as 'M', are deleted whether the invoice owns them or is linked to them.
QStringList excluirTitulos()
{
    const QString proprios = QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR T"
        " WHERE COALESCE(T.ORIGEM, 'M') NOT IN ('A', 'T')"
        "   AND (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "        OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KAVRO_MAT.VENCIMENTOS_NOTA V"
        "                                          WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA))");
    // The order is essential. The subquery reads both TITULO_PAGAR and VENCIMENTOS_NOTA, so costs
    // go first, then the titles, then the links; removing the links earlier would leave titles
    // known only through them undeleted. The first DELETE's ORIGEM is the cost row's own column,
    // not the title's.
    return {
        "BEGIN",
        "  DELETE FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "     AND ORIGEM = 'T' AND SEQUENCIAL_TITULO_PAGAR IN (" + proprios + ");",
        "  DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (" + proprios + ");",
        "  DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (" + proprios + ");",
        "  DELETE FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA;",
        "  UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL",
        "   WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND ORIGEM IN ('A', 'T');",
        "END;",
    };
}

// Cost and approval share one block, so a single execution does both and the title key is bound
// once for the two uses.
QStringList custoTituloPagar(bool aprova)
{
    QStringList s{"BEGIN ",
                  "  KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR); "};
    // The update runs between enabling and disabling replication mode, so anything added to it
    // belongs between those two calls. COALESCE lets a title with a null status be approved too,
    // since null <> 'A' would not be true, and a title already 'A' is left untouched.
    if (aprova)
        s << "  KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE;"
          << "  UPDATE KAVRO_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A'"
          << "   WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND COALESCE(SITUACAO_APROVACAO, ' ') <> 'A';"
          << "  KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE;";
    s << "END; ";
    return s;
}

// The number is composed by the database procedure from the invoice key and the two complements.
// Both complements travel as QVariant, so a missing one is not turned into a zero or a text on the
// way.
QString numeroTitulo(double sequencialNota, const QVariant& complementoTitulo, const QVariant& numeroComplemento)
{
    db::Query sp;
    sp.setObjectName(QStringLiteral("SP_ComplementoTitulo"));
    sp.sql() << "BEGIN KAVRO_FIN.COMPLEMENTO_TITULO(:P_SEQUENCIAL_NOTA_ENTRADA, :P_COMPLEMENTO_TITULO,"
             << " :p_numero_complemento, :P_COMPLEMENTO_TITULO_NUMERO); END;";
    sp.paramByName(QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    sp.paramByName(QStringLiteral("P_COMPLEMENTO_TITULO")).setValue(complementoTitulo);
    sp.paramByName(QStringLiteral("p_numero_complemento")).setValue(numeroComplemento);
    sp.paramByName(QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO")).setAsString(QString());
    sp.execSql();
    // The fourth parameter is the procedure's result, which is why it is read back only after
    // execSql.
    return db::convert::toString(sp.paramByName(QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO")).value());
}

} // namespace kavro::inbound::SqlTitulosNota
