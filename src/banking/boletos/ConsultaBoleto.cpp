/*
 * Builds the query that feeds the printing of payment slips and fills in the values SQL does not
 * compute. A caller prepares the query once with its computed fields and handlers, then opens it
 * with one of two SQL variants, a criterion and a value option. As rows are calculated, the
 * handler reads the query's own columns and parameters, and on the first one after an open it
 * loads the abatement sums of the whole run, which both handlers share. Small date and number
 * helpers format the results and turn missing input into empty values or zero.
 */
#include "banking/boletos/ConsultaBoleto.h"

#include "platform/core/Arredondamento.h"
#include "core/U_KAVRO_TextoSQL.h"
#include "dbpackages/KAVRO_FIN.h"
#include "dbpackages/PKG_REMESSA.h"
#include "dbpackages/PKG_TITULO_RECEBER.h"
#include "platform/db/Field.h"

#include <QHash>
#include <memory>

namespace kavro::banking::boletos {

namespace {

// The account of the title: its own (CT) when it has one, else the bank's default (CC).
constexpr const char* kContaBoleto =
    "COALESCE(TITULO_RECEBER.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)";

// The inner cast drops the decimals of a numeric column, so 1234.00 prints as "1234". A null stays
// null through both casts, which lets the surrounding COALESCE fall back to NUMERO_TITULO.
QString numeroComoTextoBoleto(const QString& coluna)
{
    return QStringLiteral("CAST(CAST(%1 AS BIGINT) AS VARCHAR(30))").arg(coluna);
}

// The column from the correspondent account when the title has one, else from the account.
QString daCorrespondenteBoleto(const QString& coluna)
{
    // The choice rests on the correspondent account's row being found, not on the column having a
    // value. A null there stays null and is not filled from AC, so callers that need a value wrap
    // this in their own COALESCE, as BOLETO_RESPONSABILIDADE does with 'B'.
    return QStringLiteral("CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CTC.%1 ELSE AC.%1 END").arg(coluna);
}

// Both variants must keep the column names calculaBoleto reads, since one handler serves them.
// They differ in where some values come from and in which titles can appear: the laser one also
// accepts a title with no bank row or no invoice, the other requires both. Neither filters by the
// run's titles or invoices as returned, because those sections are still inside SQL comments.
QStringList sqlBoleto(bool laser)
{
    // the client's billing address replaces the registered one
    const QString cobranca = laser
        ? QStringLiteral("COALESCE(TRIM(COALESCE(CLI.ENDERECO_COBRANCA, '') || COALESCE(CLI.NUMERO_COBRANCA, '')), '') <> ''")
        : QStringLiteral("CLI.ENDERECO_COBRANCA IS NOT NULL");
    // One condition decides all five address columns, so street, district, postal code, state and
    // city come from the same address and are never mixed. When the billing address is chosen, a
    // billing column left null stays null. The laser condition needs some text in street or
    // number; the other is met by any street that is not null.
    auto enderecoCliente = [&](const char* cobrado, const char* cadastro) {
        return QStringLiteral("       CASE WHEN %1 THEN CLI.%2 ELSE CLI.%3 END %3,").arg(cobranca, QLatin1String(cobrado),
                                                                                        QLatin1String(cadastro));
    };
    const QString enderecoEmpresa = QStringLiteral(
        "COALESCE(%1.ENDERECO, '') || ', ' || COALESCE(%1.NUMERO, '') || ' ' || COALESCE(%1.BAIRRO, '')");
    // The alias is a placeholder because the same section is used on NS inside the laser invoice
    // subquery and on NF in the final WHERE. Both carry the same marker, so they are switched
    // together.
    const QString secaoNotas = QStringLiteral(
        "/*CRITERIO-01(R) AND %1.sequencial_nota_saida in ( SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 9) CRITERIO-01(R)*/");

    QStringList s;
    // NUMERO_TITULO follows the bank's NUMERO_DOCUMENTO_BOLETO: the order number for 'P', the
    // invoice number for 'N', else the title's own, which also covers a missing order or invoice.
    // With OPCAO_VALOR 2 the base date takes the place of DATA_VENCIMENTO, while VENCIMENTO_TITULO
    // keeps the title's date. A title linked to two invoices gives two rows despite the DISTINCT,
    // as NOTA_SAIDA differs; NUMERO_DOCUMENTO takes the MIN, so it is equal on both.
    s << "SELECT /*PRG# 9070*/ T.*"
      << "  FROM ("
      << "SELECT DISTINCT"
      << "       TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER,"
      << "       TITULO_RECEBER.DATA_EMISSAO,"
      << "       COALESCE(CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN " + numeroComoTextoBoleto("PD.NUMERO_PEDIDO")
             + " WHEN 'N' THEN " + numeroComoTextoBoleto("NF.NOTA_SAIDA")
             + " ELSE TITULO_RECEBER.NUMERO_TITULO END, TITULO_RECEBER.NUMERO_TITULO) NUMERO_TITULO,"
      << "       TITULO_RECEBER.NUMERO_TITULO_BANCO,"
      << "       CASE WHEN :OPCAO_VALOR = 2 THEN :DATA_BASE"
      << "            WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN TITULO_RECEBER.DATA_VENCIMENTO_ORIGINAL"
      << "            ELSE TITULO_RECEBER.DATA_VENCIMENTO END DATA_VENCIMENTO,"
      << "       CASE WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN TITULO_RECEBER.DATA_VENCIMENTO_ORIGINAL"
      << "            ELSE TITULO_RECEBER.DATA_VENCIMENTO END VENCIMENTO_TITULO,"
      << "       TITULO_RECEBER.VALOR VALOR_TITULO,"
      << "       TITULO_RECEBER.MULTA MULTA_TITULO,"
      << "       TITULO_RECEBER.CODIGO_INDICE,"
      << "       TITULO_RECEBER.DESCONTO,"
      << "       TITULO_RECEBER.DATA_DESCONTO,"
      << "       TITULO_RECEBER.MORA_DIARIA,"
      << "       TITULO_RECEBER.CODIGO_EMPRESA_LOCAL EMPRESA_LOCAL,"
      << "       CLI.RAZAO_SOCIAL,"
      << (laser ? "       REPLACE(REPLACE(REPLACE(CLI.CGC, '.', ''), '/', ''), '-', '') CNPJ_CLIENTE,"
                : "       CLI.CGC CNPJ_CLIENTE,")
      << "       COALESCE(CLI.ENDERECO, '') || ', ' || COALESCE(CLI.NUMERO, '') || ' - ' || COALESCE(CLI.BAIRRO, '') ENDERECO_BAIRRO_CLIENTE,"
      << "       'CEP: ' || COALESCE(CLI.CEP_COBRANCA, '') || ' - ' || COALESCE(CLI.CIDADE_COBRANCA, '') CEP_CIDADE_CLIENTE,"
      << "       CASE WHEN EMP_CT.CEP IS NOT NULL"
      << "            THEN EMP_CT.CEP || ' ' || COALESCE(EMP_CT.CIDADE, '') || ' ' || COALESCE(EMP_CT.UF, '')"
      << "            ELSE COALESCE(EMP.CEP, '') || ' ' || COALESCE(EMP.CIDADE, '') || ' ' || COALESCE(EMP.UF, '') END COMPLEMENTO_CEDENTE,"
      << enderecoCliente("ENDERECO_COBRANCA", "ENDERECO")
      << enderecoCliente("BAIRRO_COBRANCA", "BAIRRO")
      << enderecoCliente("CEP_COBRANCA", "CEP")
      << "       CLI.TIPO_PESSOA TIPO_INSCRICAO,"
      << "       CLI.RAZAO_SOCIAL NOME_CLIENTE,"
      << (laser ? "       PD.CODIGO_CLIENTE_REPRESENTANTE,"
                : "       TITULO_RECEBER.CODIGO_REPRESENTANTE CODIGO_CLIENTE_REPRESENTANTE,")
      << enderecoCliente("UF_COBRANCA", "UF")
      << "       TITULO_RECEBER.CODIGO_EMPRESA,"
      << "       EMP.CGC CNPJ,"
      << "       EMP.RAZAO_SOCIAL NOME_EMPRESA,"
      << (laser ? "       PD.CODIGO_REPRESENTANTE," : "       TITULO_RECEBER.CODIGO_REPRESENTANTE,")
      << "       TITULO_RECEBER.CODIGO_CLIENTE,"
      << enderecoCliente("CIDADE_COBRANCA", "CIDADE")
      << "       E.VALOR_MINIMO_BOLETO,"
      << "       E.NAO_EMITE_BOLETO_FATURAMENTO,"
      << "       E.TAXA_ADICIONAL,"
      << "       ' ' INSTRUCAO,"
      << "       ' ' OBSERVACAO_ESPECIE,"
      << "       CASE WHEN CLI.UTILIZA_MORA_DIARIA = 1 THEN CLI.PERCENTUAL_MORA_DIARIA ELSE E.PERCENTUAL_MORA_DIARIA END / 100 MORA,"
      << "       TITULO_RECEBER.CODIGO_BANCO,"
      << "       CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN BC.LOCAL_PAGAMENTO ELSE B.LOCAL_PAGAMENTO END LOCAL_PAGAMENTO,"
      << "       CTR.CARTEIRA,"
      << "       CTR.CARTEIRA_IMPRESSAO,"
      << "       E.ESPECIE_BOLETO,"
      << "       AC.NOME NOME_CEDENTE,"
      << "       AC.IMPRIME_ENDERECO_CEDENTE,"
      << "       CASE WHEN AC.IMPRIME_ENDERECO_CEDENTE = 1"
      << "            THEN COALESCE(AC.ENDERECO, '') || ',' || COALESCE(AC.NUMERO, '') || ' - ' || COALESCE(AC.BAIRRO, '') || ' - '"
      << "                 || COALESCE(AC.CIDADE, '') || ' - ' || COALESCE(AC.UF, '') || ' - CEP: ' || COALESCE(AC.CEP, '')"
      << (laser ? "            WHEN EMP_CT.ENDERECO IS NOT NULL THEN " + enderecoEmpresa.arg("EMP_CT") : QString())
      << "            ELSE " + enderecoEmpresa.arg("EMP") + " END ENDERECO_CEDENTE,"
      << "       " + daCorrespondenteBoleto("IMPRIME_SACADOR_AVALISTA") + " IMPRIME_SACADOR_AVALISTA,"
      << "       " + daCorrespondenteBoleto("SACADOR_AVALISTA") + " SACADOR_AVALISTA,"
      << "       COALESCE(" + daCorrespondenteBoleto("SACADOR_AVALISTA_CNPJ") + ", EMP.CGC) SACADOR_AVALISTA_CNPJ,"
      << "       AC.USO_BANCO_COBRANCA,"
      << "       AC.IMPRIME_DIGITO_VERIFICADOR,"
      << "       AC.NOSSO_NUMERO_REGRA_PADRAO,"
      << "       E.ACEITE_COBRANCA,"
      << "       CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.CODIGO_EMPRESA_BANCO ELSE AC.CODIGO_CEDENTE END CODIGO_CEDENTE,"
      << "       CASE WHEN B.TIPO_NUMERACAO_BOLETO = 'B' THEN B.DIGITO_EMPRESA_BANCO ELSE AC.DIGITO_CEDENTE END DIGITO_CEDENTE,"
      << "       B.CODIGO_EMPRESA_BANCO,"
      << "       AC.IDENTIFICACAO_EMPRESA_COBRANCA,"
      << "       AC.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT,"
      << "       AC.NUMERO_CONTA CONTA_CORRENTE_DEFAULT,"
      << "       AC.DIGITO_CONTA DIGITO_CONTA_CORRENTE_DEFAULT,"
      << "       AC.TIPO_CONTA,"
      << (laser ? "       COALESCE(CC.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO," : QString())
      << "       E.MULTA,"
      << "       NF.NOTA_SAIDA,"
      << "       NF.SEQUENCIAL_NOTA_SAIDA,"
      << "       AC.SEQ_CONTA_CORRESPONDENTE,"
      << "       AGC.CODIGO_BANCO BANCO_CORRESPONDENTE,"
      << "       CAST(NULL AS VARCHAR(100)) COMPLEMENTO,"
      << "       COALESCE(E.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO,"
      << "       COALESCE(E.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA,"
      << "       COALESCE(CTR.TIPO_COBRANCA, 0) TIPO_COBRANCA_CARTEIRA,"
      << "       AC.UTILIZA_COBREBEMX,"
      << "       E.ID_ESPECIE_COBRANCA,"
      << "       CLI.EMAIL_FINANCEIRO,"
      << "       COALESCE(AC.CIP, '000') CIP,"
      << "       COALESCE(CASE B.NUMERO_DOCUMENTO_BOLETO"
      << "                WHEN 'P' THEN (SELECT " + numeroComoTextoBoleto("MIN(P1.NUMERO_PEDIDO)")
      << "                                 FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R1"
      << "                                 JOIN KAVRO_VEN.PEDIDO P1 ON P1.SEQUENCIAL_PEDIDO = R1.SEQUENCIAL_PEDIDO"
      << "                                WHERE R1.SEQUENCIAL_TITULO_RECEBER = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER)"
      << "                WHEN 'N' THEN (SELECT " + numeroComoTextoBoleto("MIN(N1.NOTA_SAIDA)")
      << "                                 FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R1"
      << "                                 JOIN KAVRO_MAT.NOTA_SAIDA N1 ON N1.SEQUENCIAL_NOTA_SAIDA = R1.SEQUENCIAL_NOTA_SAIDA"
      << "                                WHERE R1.SEQUENCIAL_TITULO_RECEBER = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER)"
      << "                ELSE TITULO_RECEBER.NUMERO_TITULO END, TITULO_RECEBER.NUMERO_TITULO) NUMERO_DOCUMENTO,"
      << "       COALESCE(" + daCorrespondenteBoleto("BOLETO_RESPONSABILIDADE") + ", 'B') BOLETO_RESPONSABILIDADE,"
      << "       CTR.DIAS_PROTESTO,"
      << "       AC.CODIGO_CONVENIO_PAGAMENTO,"
      << "       AC.LINHA_DIGITAVEL_RECIB_PAGADOR,"
      << "       TITULO_RECEBER.SUPPLIER_CODIGO_AUTORIZACAO,";
    // The laser variant picks the assignor's code and digit by whether the title has its own
    // account, so the pair comes from one account; the operation code is read from that own
    // account only and is null without it. The other variant takes all three from the collection
    // parameters of the account and collection kind.
    if (laser)
        s << "       CT.CODIGO_OPERACAO OPERACAO_DAYCOVAL,"
          << "       CASE WHEN CT.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.CODIGO_CEDENTE ELSE CC.CODIGO_CEDENTE END CODIGO_CEDENTE_DAYCOVAL,"
          << "       CASE WHEN CT.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN CT.DIGITO_CEDENTE ELSE CC.DIGITO_CEDENTE END DIGITO_CEDENTE_DAYCOVAL,";
    else
        s << "       PC.CODIGO_OPERACAO OPERACAO_DAYCOVAL,"
          << "       PC.CODIGO_CEDENTE CODIGO_CEDENTE_DAYCOVAL,"
          << "       PC.DIGITO_CEDENTE DIGITO_CEDENTE_DAYCOVAL,";
    // Each SEL join repeats the run's filter at the start of the FROM clause. The two sections
    // share the alias SEL, so only one of them may be switched on at a time.
    s << "       AC.NOME_BENEFICIARIO,"
      << "       B.NUMERO_DOCUMENTO_BOLETO,"
      << "       E.IMPRESSAO_VENCIMENTO_FAT,"
      << "       E.PERCENTUAL_MORA_DIARIA,"
      << "       AC.NOSSO_NUMERO_INI,"
      << "       AC.NOSSO_NUMERO_FIM,"
      << "       AC.PREFIXO_BOLETO,"
      << "       AC.QUANTIDADE_RESTA_MSG,"
      << "       AC.FLAG_MENSAGEM,"
      << "       COALESCE(TITULO_RECEBER.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO"
      << "  FROM KAVRO_FIN.TITULO_RECEBER TITULO_RECEBER"
      // the run's titles first, so that the joins around them read only those
      << "  /*CRITERIO-00(R) JOIN (SELECT DISTINCT S10.NUMERO FROM KAVRO.CLAUSULA_IN S10 WHERE S10.CHAVE = 10) SEL"
      << "        ON SEL.NUMERO = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER CRITERIO-00(R)*/"
      << "  /*CRITERIO-01(R) JOIN (SELECT DISTINCT R9.SEQUENCIAL_TITULO_RECEBER NUMERO FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R9"
      << "               WHERE R9.SEQUENCIAL_NOTA_SAIDA IN (SELECT S9.NUMERO FROM KAVRO.CLAUSULA_IN S9 WHERE S9.CHAVE = 9)) SEL"
      << "        ON SEL.NUMERO = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER CRITERIO-01(R)*/"
      << "  JOIN KAVRO_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = TITULO_RECEBER.ID_ESPECIE_COBRANCA"
      << "  LEFT JOIN KAVRO_FIN.CARTEIRA CTR ON CTR.ID_CARTEIRA = E.ID_CARTEIRA"
      << (laser ? "  LEFT JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = TITULO_RECEBER.CODIGO_BANCO"
                : "  JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = TITULO_RECEBER.CODIGO_BANCO")
      << "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE"
      << "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = TITULO_RECEBER.SEQUENCIAL_CONTA_CORRENTE"
      << QStringLiteral("  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE AC ON AC.SEQUENCIAL_CONTA_CORRENTE = %1").arg(QLatin1String(kContaBoleto))
      << "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CTC ON CTC.SEQUENCIAL_CONTA_CORRENTE = AC.SEQ_CONTA_CORRESPONDENTE"
      << "  LEFT JOIN KAVRO_FIN.AGENCIA AGC ON AGC.SEQUENCIAL_AGENCIA = CTC.SEQUENCIAL_AGENCIA"
      << "  LEFT JOIN KAVRO_FIN.BANCO BC ON BC.CODIGO_BANCO = AGC.CODIGO_BANCO"
      << "  JOIN KAVRO_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = TITULO_RECEBER.CODIGO_CLIENTE"
      << "  LEFT JOIN KAVRO_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = TITULO_RECEBER.CODIGO_EMPRESA"
      << "  LEFT JOIN KAVRO_FIS.EMPRESA EMP_CT ON EMP_CT.CODIGO_EMPRESA = CT.CODIGO_EMPRESA";
    // The laser variant reaches invoices and orders through separate left joins on the title's
    // links, so a title with neither is still listed. The "WHERE 1 = 1" gives the switched-on
    // section something to attach its AND to, and with it NF holds only the run's invoices. The
    // other variant joins the invoice directly and takes the order from that invoice.
    if (laser)
        s << "  LEFT JOIN (SELECT RN.SEQUENCIAL_TITULO_RECEBER, NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA"
          << "               FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER RN"
          << "               JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RN.SEQUENCIAL_NOTA_SAIDA"
          << "              WHERE 1 = 1"
          << "              " + secaoNotas.arg("NS")
          << "            ) NF ON NF.SEQUENCIAL_TITULO_RECEBER = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER"
          << "  LEFT JOIN (SELECT RP.SEQUENCIAL_TITULO_RECEBER, P.NUMERO_PEDIDO, P.CODIGO_REPRESENTANTE, P.CODIGO_CLIENTE_REPRESENTANTE"
          << "               FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER RP"
          << "               JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = RP.SEQUENCIAL_PEDIDO"
          << "            ) PD ON PD.SEQUENCIAL_TITULO_RECEBER = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER";
    else
        s << "  JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER REL ON REL.SEQUENCIAL_TITULO_RECEBER = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER"
          << "  JOIN KAVRO_MAT.NOTA_SAIDA NF ON NF.SEQUENCIAL_NOTA_SAIDA = REL.SEQUENCIAL_NOTA_SAIDA"
          << "  LEFT JOIN KAVRO_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NF.SEQUENCIAL_PEDIDO"
          << "  LEFT JOIN KAVRO_FIN.PARAMETROS_COBRANCA PC ON PC.SEQUENCIAL_CONTA_CORRENTE = AC.SEQUENCIAL_CONTA_CORRENTE"
          << "        AND PC.ID_ESPECIE_COBRANCA = TITULO_RECEBER.ID_ESPECIE_COBRANCA";
    // Settled titles and collection kinds of a TIPO other than 'CO' are left out whatever the
    // criterion. Closing the query as T lets an ORDER BY be appended as the last line and refer to
    // the output columns as t.column.
    s << " WHERE TITULO_RECEBER.DATA_BAIXA IS NULL"
      << "   AND E.TIPO = 'CO'"
      << "   /*CRITERIO-00(R) AND TITULO_RECEBER.sequencial_titulo_receber in ( SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 10) CRITERIO-00(R)*/"
      << "   " + secaoNotas.arg("NF")
      << "       ) T";
    // The laser-only pieces add an empty string in the other variant; those entries are dropped so
    // that no blank lines stay in the SQL.
    s.removeAll(QString());
    return s;
}

// The abatement instructions of the run's titles, under the same criterion as the slip query;
// NAO_ENVIAR tells those the title's bank does not take.
QStringList sqlInstrucoesBoleto(const QString& sqlConsulta)
{
    QStringList s;
    s << "SELECT IT.SEQUENCIAL_TITULO_RECEBER, IT.COMPLEMENTO, IC.TIPO_MODIFICACAO, COALESCE(IB.NAO_ENVIAR, 0) NAO_ENVIAR"
      << "  FROM KAVRO_FIN.INSTRUCAO_TITULO IT"
      << "  JOIN KAVRO_FIN.INSTRUCAO_COBRANCA IC ON IC.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA"
      << "  JOIN KAVRO_FIN.TITULO_RECEBER TITULO_RECEBER ON TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER = IT.SEQUENCIAL_TITULO_RECEBER"
      << "  LEFT JOIN KAVRO_FIN.INSTRUCAO_BANCO IB ON IB.CODIGO_BANCO = TITULO_RECEBER.CODIGO_BANCO"
      << "        AND IB.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA"
      << " WHERE IC.CAMPO_MODIFICACAO = 'A' AND IC.TIPO_COMPLEMENTO = 'N'"
      << "   AND TITULO_RECEBER.DATA_BAIXA IS NULL";
    // The (I) markers show up in the text once a section has been switched on, so the slip query
    // must have its criterion set before this runs. With neither marker present, the instructions
    // of every open title are read.
    if (sqlConsulta.contains(QLatin1String("/*CRITERIO-00(I)*/")))
        s << "   AND TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 10)";
    if (sqlConsulta.contains(QLatin1String("/*CRITERIO-01(I)*/")))
        s << "   AND TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER IN (SELECT R9.SEQUENCIAL_TITULO_RECEBER"
          << "         FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R9"
          << "        WHERE R9.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 9))";
    return s;
}

// The sums of one open of the slip query, by title.
struct AbatimentosBoleto {
    // False means the sums belong to an earlier open, or to none, and must be read again before
    // use.
    bool lidos = false;
    // Keyed by SEQUENCIAL_TITULO_RECEBER. A title without instructions has no entry and counts as
    // 0.
    QHash<qint64, double> porTitulo;
};

// Reads the instructions of the whole run in one query instead of one query per title. The laser
// variant is recognised by its TIPO_IMPRESSAO_PLUGBOLETO column, so adding that column to the
// other variant would change which instructions are summed there.
void leAbatimentosBoleto(db::Query& q, AbatimentosBoleto& abatimentos)
{
    abatimentos.lidos = true;
    // The state outlives a single open, so sums from the previous run would otherwise be added to
    // the new ones.
    abatimentos.porTitulo.clear();
    // the laser slip leaves out what the bank does not take
    const bool laser = q.findField(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO")) != nullptr;
    db::Query instrucoes(q.database());
    instrucoes.sql() = sqlInstrucoesBoleto(q.sqlText());
    instrucoes.open();
    const int titulo = instrucoes.fieldByName("SEQUENCIAL_TITULO_RECEBER").index();
    const int complemento = instrucoes.fieldByName("COMPLEMENTO").index();
    const int tipo = instrucoes.fieldByName("TIPO_MODIFICACAO").index();
    const int naoEnviar = instrucoes.fieldByName("NAO_ENVIAR").index();
    for (int linha = 0; linha < instrucoes.recordCount(); ++linha) {
        if (laser && db::convert::toFloat(instrucoes.valueAt(linha, naoEnviar)) == 1)
            continue;
        double valor = complementoNumerico(instrucoes.valueAt(linha, complemento).toString());
        // Type "S" counts against the sum. A title with "25,50" of another type and "10" of type
        // "S" ends with 25.5 - 10 = 15.5.
        if (instrucoes.valueAt(linha, tipo).toString() == QLatin1String("S"))
            valor = -valor;
        // A title seen for the first time starts at 0, and further instructions of the same title
        // add up.
        abatimentos.porTitulo[db::convert::toLargeInt(instrucoes.valueAt(linha, titulo))] += valor;
    }
}

// A null field becomes an invalid date, which the date helpers below answer with an empty result.
QDate dataDoCampoBoleto(const db::Field& f)
{
    return f.isNull() ? QDate() : f.asDate();
}

// Fills the computed fields of the current row. It relies on the columns of sqlBoleto, on the
// OPCAO_VALOR and DATA_BASE parameters, and on the fields added by preparaConsultaBoleto; a name
// changed in one of those places has to change here too.
void calculaBoleto(db::Query& q, AbatimentosBoleto& abatimentos)
{
    // Reading waits for the first calculated row because the SQL text then already carries the
    // criterion of this open. Later rows reuse the sums.
    if (!abatimentos.lidos)
        leAbatimentosBoleto(q, abatimentos);
    const double titulo = q.fieldByName("SEQUENCIAL_TITULO_RECEBER").asFloat();
    const int opcao = int(db::convert::toFloat(q.paramByName("OPCAO_VALOR").value()));
    const QDate dataBase = q.paramByName("DATA_BASE").value().toDate();

    double valor = q.fieldByName("VALOR_TITULO").asFloat();
    // Option 0 keeps the title's face value. Option 1 asks for VALOR_ABERTO, as of today when the
    // index is null or 1 and as of the base date for another index. The remaining options, such as
    // 2, ask for VALOR_ATUALIZADO at the base date.
    if (opcao == 1) {
        const QVariant indice = q.fieldByName("CODIGO_INDICE").value();
        const bool moedaCorrente = indice.isNull() || db::convert::toFloat(indice) == 1;
        valor = dbpackages::PKG_TITULO_RECEBER::VALOR_ABERTO(q.database(), titulo,
                                                             moedaCorrente ? QDate::currentDate() : dataBase);
    } else if (opcao != 0) {
        valor = dbpackages::PKG_TITULO_RECEBER::VALOR_ATUALIZADO(q.database(), titulo, dataBase);
    }
    q.fieldByName("VALOR").setValue(valor);

    // This is the date the slip shows, so with option 2 the protest date and the Julian due date
    // count from the base date. DATA_VENCIMENTO_HSBC is taken from VENCIMENTO_TITULO instead and
    // does not move with the option.
    const QDate vencimento = dataDoCampoBoleto(q.fieldByName("DATA_VENCIMENTO"));
    q.fieldByName("DATA_VENCIMENTO_HSBC").setValue(dataVencimentoHsbc(dataDoCampoBoleto(q.fieldByName("VENCIMENTO_TITULO"))));
    q.fieldByName("DESCONTO_ABATIMENTO").setValue(abatimentos.porTitulo.value(qint64(titulo), 0.0));
    q.fieldByName("PARCELA").setValue(dbpackages::KAVRO_FIN::PARCELA(titulo));
    // The fine is a percentage of the face value, whatever the value option: 1000.00 at 2 gives
    // 20.00.
    q.fieldByName("VALOR_MULTA")
        .setValue(Redonda(q.fieldByName("VALOR_TITULO").asFloat() * q.fieldByName("MULTA_TITULO").asFloat() / 100, 2));
    q.fieldByName("DATA_PROTESTO").setValue(dataProtesto(vencimento, q.fieldByName("DIAS_PROTESTO").value()));
    // The discount, unlike the fine, applies to the value chosen by the option: a title of 1000.00
    // brought to 1050.00 with a discount of 5 gives 52.50.
    q.fieldByName("VALOR_DESCONTO").setValue(Redonda(valor * q.fieldByName("DESCONTO").asFloat() / 100, 2));
    q.fieldByName("VENCIMENTO_JULIANO").setValue(vencimentoJuliano(vencimento));
    // Code and digit are joined before formatting, so "1234" and "5" are passed as "12345".
    q.fieldByName("CODIGO_CEDENTE_FORMATADO")
        .setValue(dbpackages::PKG_REMESSA::FORMATA_CODIGO_CEDENTE(
            q.fieldByName("CODIGO_BANCO").value(),
            q.fieldByName("CODIGO_CEDENTE").asString() + q.fieldByName("DIGITO_CEDENTE").asString()));
}

} // namespace

// Pass this list, or that of sqlBoletoAvulso, to abreConsultaBoleto, which switches on the
// criterion and sets the two parameters.
QStringList sqlBoletoLaser() { return sqlBoleto(true); }
QStringList sqlBoletoAvulso() { return sqlBoleto(false); }

// Must run on the query before abreConsultaBoleto, since the fields and handlers that produce the
// slip's values are installed here.
void preparaConsultaBoleto(db::Query& q)
{
    q.addCalculatedField(QStringLiteral("VALOR"), db::FieldType::Float);
    q.addCalculatedField(QStringLiteral("DATA_VENCIMENTO_HSBC"), db::FieldType::String);
    q.addCalculatedField(QStringLiteral("DESCONTO_ABATIMENTO"), db::FieldType::Float);
    q.addCalculatedField(QStringLiteral("PARCELA"), db::FieldType::String);
    q.addCalculatedField(QStringLiteral("VALOR_MULTA"), db::FieldType::Float);
    q.addCalculatedField(QStringLiteral("DATA_PROTESTO"), db::FieldType::String);
    q.addCalculatedField(QStringLiteral("VALOR_DESCONTO"), db::FieldType::Float);
    q.addCalculatedField(QStringLiteral("VENCIMENTO_JULIANO"), db::FieldType::String);
    q.addCalculatedField(QStringLiteral("CODIGO_CEDENTE_FORMATADO"), db::FieldType::String);
    q.autoCalcFields = false;
    // Both handlers hold the shared pointer, so the sums live as long as the query keeps them,
    // well after this function has returned.
    auto abatimentos = std::make_shared<AbatimentosBoleto>();
    // Each open may select other titles, so the sums are only marked as stale here and read again
    // at the first row.
    q.beforeOpen = [abatimentos](db::Query&) { abatimentos->lidos = false; };
    q.onCalcFields = [abatimentos](db::Query& consulta) { calculaBoleto(consulta, *abatimentos); };
}

// KAVRO.CLAUSULA_IN must already hold the run's numbers, under key 9 for invoices or key 10 for
// titles; with none there the result is empty. The rows have to remain while the first row is
// calculated, as the instruction query reads the same key. A non-empty ordem is appended as it
// stands, so it has to be a complete ORDER BY clause.
void abreConsultaBoleto(db::Query& q, const QStringList& sqlVariante, const QString& origem, int opcaoValor,
                        const QDate& dataBase, const QString& ordem)
{
    q.close();
    q.sql() = sqlVariante;
    const QStringList secoes{QLatin1String(kCriterioTitulos), QLatin1String(kCriterioNotas)};
    // Both sections are put in the off state first, then exactly one is switched on. Origin "A"
    // selects by invoice; another origin, an empty one included, selects by title.
    core::alternaMacrosSQL(q, secoes, false);
    const bool porNotas = origem == QLatin1String("A");
    core::alternaMacrosSQL(q, {porNotas ? QLatin1String(kCriterioNotas) : QLatin1String(kCriterioTitulos)}, true);
    if (!ordem.isEmpty())
        q.sql() << ordem;
    else
        q.sql() << (porNotas ? QStringLiteral(" ORDER BY t.nota_saida, t.sequencial_titulo_receber ")
                             : QStringLiteral(" ORDER BY t.sequencial_titulo_receber "));
    // The parameters are set after the SQL text that names them has been assigned, and before the
    // open, because the query and the row calculation both use them.
    q.paramByName(QStringLiteral("DATA_BASE")).setAsDate(dataBase);
    q.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(opcaoValor);
    q.open();
}

double complementoNumerico(const QString& complemento)
{
    QString texto = complemento;
    texto.remove(QLatin1Char(' '));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    return ok ? valor : 0;
}

// Three digits for the day of the year, padded with zeros, then the last digit of the year. 10
// February 2025 is day 41 and gives "0415"; 1 March 2024, in a leap year, is day 61 and gives
// "0614". An invalid date gives an empty text.
QString vencimentoJuliano(const QDate& vencimento)
{
    if (!vencimento.isValid())
        return {};
    return QStringLiteral("%1%2").arg(vencimento.dayOfYear(), 3, 10, QLatin1Char('0')).arg(vencimento.year() % 10);
}

// Day, month and two-digit year without separators: 5 March 2025 gives "050325". An invalid date
// gives an empty text.
QString dataVencimentoHsbc(const QDate& vencimento)
{
    return vencimento.isValid() ? vencimento.toString(QStringLiteral("ddMMyy")) : QString();
}

// Adds calendar days, with no regard for weekends or holidays: due on 28/02/2025 with 5 days gives
// "05/03/2025".
QVariant dataProtesto(const QDate& vencimento, const QVariant& diasProtesto)
{
    const double dias = diasProtesto.isNull() ? 0 : db::convert::toFloat(diasProtesto);
    // Null, zero or negative days mean there is no protest, and the answer is an empty variant
    // rather than the due date itself.
    if (dias <= 0 || !vencimento.isValid())
        return {};
    return vencimento.addDays(qint64(dias)).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace kavro::banking::boletos
