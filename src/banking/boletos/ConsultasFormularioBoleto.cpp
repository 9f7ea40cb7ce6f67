/*
 * Builds the SQL texts behind the slip form and answers the look-ups made for a title while a slip
 * is filled. The text functions only return SQL, so whoever opens one must bind its named
 * parameters first. The look-up class runs its queries on the database it was constructed with:
 * observations pass through a cache held in the object, while the note and order numbers share one
 * helper that reads a single value. A look-up that finds no row gives Null values or a default
 * observation.
 */
#include "banking/boletos/ConsultasFormularioBoleto.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::banking::boletos {

QStringList sqlParametrosBoleto()
{
    return {"SELECT P.* FROM KAVRO_VEN.PARAMETROS P", " WHERE P.CODIGO_EMPRESA = :codigo_empresa"};
}

QStringList sqlParametrosFinanceiroBoleto()
{
    return {"SELECT P.IMPRIME_COMPROVANTE_ENTREGA, P.CAMINHO_IMAGENS_COBREBEMX", "  FROM KAVRO_FIN.PARAMETROS P",
            " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"};
}

// MAX makes each subquery a single value however many rows the configuration table has; with no
// row it is Null, the comparisons fail and ELSE keeps the company as given. Under "METODO_E"
// company 1 reads 3 and company 5 still reads 5.
QStringList sqlDadosCedenteBoleto()
{
    return {"SELECT E.RAZAO_SOCIAL CEDENTE, E.CGC, E.ENDERECO, E.CEP, E.BAIRRO, E.CIDADE, E.UF",
            "  FROM KAVRO_FIS.EMPRESA E",
            " WHERE E.CODIGO_EMPRESA = CASE WHEN (SELECT MAX(C.CALCULO_FATURAMENTO) FROM KAVRO.CONFIG_KAVRO C) = 'METODO_E'",
            "                                    AND :EMPRESA = 1 THEN 3",
            "                               WHEN (SELECT MAX(C.CALCULO_FATURAMENTO) FROM KAVRO.CONFIG_KAVRO C) = 'METODO_E'",
            "                                    AND :EMPRESA = 2 THEN 4",
            "                               ELSE :EMPRESA END"};
}

// Each half of the UNION ALL fills its own set of columns and leaves the other set Null; MAX skips
// Nulls, so the two rows fold into one. Being an aggregate without GROUP BY, it returns one row
// even when neither account exists, with all columns Null. Both halves fill POSTO_AGENCIA, so when
// both accounts have one the greater value wins. The casts give the Null columns a text type to
// match the other half.
QStringList sqlAgenciaBoleto()
{
    return {"SELECT MAX(X.CODIGO_AGENCIA_DEFAULT) CODIGO_AGENCIA_DEFAULT, MAX(X.DIGITO_AGENCIA_DEFAULT) DIGITO_AGENCIA_DEFAULT,",
            "       MAX(X.NUMERO_CONTA_DEFAULT) NUMERO_CONTA_DEFAULT, MAX(X.DIGITO_CONTA_DEFAULT) DIGITO_CONTA_DEFAULT,",
            "       MAX(X.PREFIXO_BOLETO_DEFAULT) PREFIXO_BOLETO_DEFAULT,",
            "       MAX(X.CODIGO_AGENCIA_CORRESPONDENTE) CODIGO_AGENCIA_CORRESPONDENTE,",
            "       MAX(X.DIGITO_AGENCIA_CORRESPONDENTE) DIGITO_AGENCIA_CORRESPONDENTE,",
            "       MAX(X.NUMERO_CONTA_CORRESPONDENTE) NUMERO_CONTA_CORRESPONDENTE,",
            "       MAX(X.DIGITO_CONTA_CORRESPONDENTE) DIGITO_CONTA_CORRESPONDENTE,",
            "       MAX(X.PREFIXO_BOLETO_CORRESPONDENTE) PREFIXO_BOLETO_CORRESPONDENTE, MAX(X.POSTO_AGENCIA) POSTO_AGENCIA",
            "  FROM (SELECT A.CODIGO_AGENCIA CODIGO_AGENCIA_DEFAULT, A.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT,",
            "               C.NUMERO_CONTA NUMERO_CONTA_DEFAULT, C.DIGITO_CONTA DIGITO_CONTA_DEFAULT,",
            "               C.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT,",
            "               CAST(NULL AS VARCHAR(20)) CODIGO_AGENCIA_CORRESPONDENTE, CAST(NULL AS VARCHAR(20)) DIGITO_AGENCIA_CORRESPONDENTE,",
            "               CAST(NULL AS VARCHAR(20)) NUMERO_CONTA_CORRESPONDENTE, CAST(NULL AS VARCHAR(20)) DIGITO_CONTA_CORRESPONDENTE,",
            "               CAST(NULL AS VARCHAR(20)) PREFIXO_BOLETO_CORRESPONDENTE, A.POSTO_AGENCIA",
            "          FROM KAVRO_FIN.CONTA_CORRENTE C",
            "          LEFT JOIN KAVRO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA",
            "         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE",
            "        UNION ALL",
            "        SELECT CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(20)),",
            "               CAST(NULL AS VARCHAR(20)), CAST(NULL AS VARCHAR(20)),",
            "               A.CODIGO_AGENCIA, A.DIGITO_AGENCIA, C.NUMERO_CONTA, C.DIGITO_CONTA, C.PREFIXO_BOLETO, A.POSTO_AGENCIA",
            "          FROM KAVRO_FIN.CONTA_CORRENTE C",
            "          LEFT JOIN KAVRO_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA",
            "         WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE) X"};
}

// The LEFT JOIN keeps the bank's row when the account is Null or unknown; the flag is then Null,
// so both CASEs take ELSE: the bank's text and 0. An account with the flag at 1 supplies its own
// text even if that text is Null, with no return to the bank's.
QStringList sqlObservacaoBanco()
{
    return {"SELECT CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO,",
            "       CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN COALESCE(C.GERAR_OBS_PADRAO_VARIAVEIS, 0) ELSE 0 END",
            "       GERAR_OBS_PADRAO_VARIAVEIS",
            "  FROM KAVRO_FIN.BANCO B",
            "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE",
            " WHERE B.CODIGO_BANCO = :BANCO"};
}

// The inner join on the parameters doubles as the filter: a company with sending switched off
// yields no row at all. Stored text, process and note are left joins, so their absence only leaves
// Null columns. The CASE in ORDER BY puts rows without a note last whatever the database's own
// ordering of Nulls.
QStringList sqlDadosEmailBoleto()
{
    return {"SELECT P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, A.ASSUNTO, A.MENSAGEM, PN.REMETENTE_DEFAULT,",
            "       C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.CGC CLIENTE_CNPJ, PN.ID_PROCESSO_NOTIFICACAO, T.CODIGO_EMPRESA,",
            "       T.SEQUENCIAL_TITULO_RECEBER, E.CGC EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL,",
            "       E.ENDERECO EMPRESA_ENDERECO, E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE,",
            "       N.NOTA_SAIDA, T.DATA_VENCIMENTO",
            "  FROM KAVRO_FIN.TITULO_RECEBER T",
            "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE",
            "  JOIN KAVRO_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND P.ENVIAR_EMAIL_BOLETO = 1",
            "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA",
            "  LEFT JOIN KAVRO.AUTO_TEXTO A ON A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO",
            "  LEFT JOIN KAVRO.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO",
            "  LEFT JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER",
            "  LEFT JOIN KAVRO_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA",
            " WHERE T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
            " ORDER BY CASE WHEN N.NOTA_SAIDA IS NULL THEN 1 ELSE 0 END, N.NOTA_SAIDA"};
}

// The address is an inner join, so an entity without an "FI" address returns no row, not a row
// with a Null address.
QStringList sqlEntidadeEmailBoleto()
{
    return {"SELECT E.CODIGO_ENTIDADE, E.NOME, EE.EMAIL, EE.TIPO_MAIL",
            "  FROM KAVRO_VEN.ENTIDADE E",
            "  JOIN KAVRO_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE AND EE.TIPO_MAIL = 'FI'",
            " WHERE E.ID_ENTIDADE = :id_entidade",
            " ORDER BY EE.ID_ENTIDADE_EMAIL"};
}

namespace {

// Runs a text whose only bound parameter is :sequencial_titulo_receber and returns the first
// column of the first row, or an invalid QVariant when there is no row.
QVariant primeiroValorBoleto(const db::Database& db, const QStringList& sql, double titulo)
{
    db::Query q(db);
    q.sql() = sql;
    q.paramByName(QStringLiteral("sequencial_titulo_receber")).setAsFloat(titulo);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

} // namespace

ObservacaoBanco FontesBoletoBanco::observacao(const QVariant& banco, const QVariant& contaCorrente)
{
    // The separator keeps pairs apart: bank 1 with account 25 gives "1|25", bank 12 with account 5
    // gives "12|5".
    const QString chave = db::convert::toString(banco) + QLatin1Char('|') + db::convert::toString(contaCorrente);
    const auto lida = observacoes_.constFind(chave);
    if (lida != observacoes_.constEnd())
        return *lida;
    db::Query q(db_);
    q.sql() = sqlObservacaoBanco();
    q.paramByName(QStringLiteral("BANCO")).setAsFloat(db::convert::toFloat(banco));
    // A missing account is bound as Null, so the join matches no account and the bank's text
    // applies.
    if (contaCorrente.isNull())
        q.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setValue(QVariant());
    else
        q.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).setAsFloat(db::convert::toFloat(contaCorrente));
    q.open();
    ObservacaoBanco o;
    if (!q.isEmpty()) {
        o.observacao = q.fieldByName(QStringLiteral("OBSERVACAO_BOLETO")).value();
        o.gerarObsPadraoVariaveis = q.fieldByName(QStringLiteral("GERAR_OBS_PADRAO_VARIAVEIS")).asInteger();
    }
    // A bank that was not found is stored too, as the default observation, so it is not queried
    // again. Later changes to the tables are not seen while this object lives.
    observacoes_.insert(chave, o);
    return o;
}

// MIN picks the lowest number when the title is related to several notes, and still returns a row,
// holding Null, when there is none.
QVariant FontesBoletoBanco::numeroNota(double sequencialTitulo)
{
    return primeiroValorBoleto(db_,
                               {"SELECT MIN(N.NOTA_SAIDA) NOTA_SAIDA FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R",
                                "  JOIN KAVRO_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA",
                                " WHERE R.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber"},
                               sequencialTitulo);
}

QVariant FontesBoletoBanco::numeroPedido(double sequencialTitulo)
{
    return primeiroValorBoleto(db_,
                               {"SELECT /*PRG# 9070*/ MIN(P.NUMERO_PEDIDO) NUMERO_PEDIDO FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R",
                                "  JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO",
                                " WHERE R.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber"},
                               sequencialTitulo);
}

// The list has two elements in every case, client first and representative second, so a caller can
// index both even when the title does not exist.
QVariantList FontesBoletoBanco::codigoClienteAgente(double sequencialTitulo)
{
    db::Query q(db_);
    q.sql() << "SELECT T.CODIGO_CLIENTE, T.CODIGO_REPRESENTANTE FROM KAVRO_FIN.TITULO_RECEBER T"
            << " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber";
    q.paramByName(QStringLiteral("sequencial_titulo_receber")).setAsFloat(sequencialTitulo);
    q.open();
    if (q.isEmpty())
        return {QVariant(), QVariant()};
    return {q.field(0).value(), q.field(1).value()};
}

} // namespace kavro::banking::boletos
