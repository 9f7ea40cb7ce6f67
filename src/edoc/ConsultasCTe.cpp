/*
 * Composes the SQL that lists CT-e documents and details the selected ones, returning it as pieces
 * of one statement; nothing is executed here. The trip lists join two branches of ramoViagemCTe,
 * one for each way a CT-e and a trip order are linked. The shared fragments depend on the aliases
 * C, CT, S, V and VP, so a query that uses them must declare the same ones. Before opening a
 * statement the caller must supply its input: ids in KAVRO.CLAUSULA_IN under the key the query
 * reads, or the sequencial_romaneio parameter.
 */
#include "edoc/ConsultasCTe.h"

namespace kavro::edoc {
namespace {

// The columns both lists share, over C (the CT-e), CT (its category) and S (its carrier insurance).
const char* const kSelCTe = "CASE WHEN C.SITUACAO IN ('P', 'D') AND NVL(CT.DOCUMENTO_MANUAL, 0) = 0 THEN 1 ELSE 0 END AS SEL";
// The CASE has no ELSE, so another status gives NULL, as does a CT-e for which no insurance row
// was joined.
const char* const kSeguroCTe =
    "S.PROTOCOLO_AVERBACAO AS NUMERO_AVERBACAO,"
    " CASE S.SITUACAO_AVERBACAO WHEN 'A' THEN 'Aut' WHEN 'P' THEN 'Proc' WHEN 'C' THEN 'Canc' END AS SITUACAO_AVERBACAO";
// Outer joins keep a CT-e that has no category or insurance. The MIN subquery joins at most one
// insurance per CT-e: with rows 10 and 12 it takes 10, where a plain join on ID_CTE would list the
// CT-e twice.
const char* const kJuncoesCTe =
    "  LEFT JOIN KAVRO_FIS.CATEGORIA_CTE CT ON CT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
    "  LEFT JOIN KAVRO_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM KAVRO_FIS.CTE_SEGURO S2"
    "                                                       WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)";

// Key 14 holds trip ids. If the table has no rows under it, the list comes back empty.
const char* const kViagensListadasCTe = "V.ID_CTE_VIAGEM IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 14)";
// The trip orders of the load list's outbound invoices.
const char* const kPedidosRomaneioCTe =
    "VP.SEQUENCIAL_PEDIDO IN (SELECT NS.SEQUENCIAL_PEDIDO FROM KAVRO_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)";

// Builds one SELECT of the trip lists. ligacao is the join condition between C and VP, and viagens
// is the filter that picks trips or orders. The multi-argument arg() fills the five places in a
// single pass, so text brought in by one fragment is not searched for further markers. Issuers are
// compared by CPF_CNPJ, not by entity id, so a CT-e issued under another entity record with the
// same number still belongs to the trip.
QString ramoViagemCTe(const char* ligacao, const char* viagens = kViagensListadasCTe)
{
    return QStringLiteral("SELECT %1, C.MODELO, C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO, C.SITUACAO, CT.DESCRICAO AS CATEGORIA,"
                          " C.DESTINATARIO_ID_ENTIDADE, D.NOME AS NOME_DESTINATARIO, C.DATA_EMISSAO, C.VALOR_TOTAL_CARGA,"
                          " NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) AS VALOR_PRESTACAO_SERVICO_TOTAL, C.USUARIO_CRIACAO, C.FORMA_EMISSAO,"
                          " E.CPF_CNPJ AS CNPJ, C.CODIGO_EMPRESA, C.ID_CTE, C.ID_CTE AS ID_NOTA_FISCAL, V.ID_CTE_VIAGEM,"
                          " NVL(CT.DOCUMENTO_MANUAL, 0) AS DOCUMENTO_MANUAL, %2, C.CHAVE_ACESSO"
                          "  FROM KAVRO_FIS.CTE_VIAGEM V"
                          "  JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM"
                          "  JOIN KAVRO_FIS.CTE C ON %3"
                          "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE"
                          "  JOIN KAVRO_VEN.ENTIDADE EV ON EV.ID_ENTIDADE = V.ID_EMITENTE"
                          "  LEFT JOIN KAVRO_VEN.ENTIDADE D ON D.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE"
                          "%4"
                          " WHERE %5"
                          "   AND C.FECHADO = 1"
                          "   AND E.CPF_CNPJ = EV.CPF_CNPJ")
        .arg(QLatin1String(kSelCTe), QLatin1String(kSeguroCTe), QLatin1String(ligacao), QLatin1String(kJuncoesCTe), QLatin1String(viagens));
}

// First link: the CT-e itself points to the trip order.
const char* const kPeloPedidoCTe = "C.ID_CTE_VIAGEM_PEDIDO = VP.ID_CTE_VIAGEM_PEDIDO";
// Second link: the order names the CT-e. The NOT EXISTS drops a CT-e that points to an existing
// order, since the first link covers it and UNION ALL would keep both rows. If order 7 names CT-e
// 50 and CT-e 50 points back to order 7, the first link alone returns it; if its pointer is null
// or its order is gone, the second does.
const char* const kNomeadoNoPedidoCTe = "C.ID_CTE = VP.ID_CTE AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO VP2"
                                        " WHERE VP2.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO)";

} // namespace

// Takes the CT-e ids from key 15 and reads no trip tables. An id whose CT-e does not have FECHADO
// = 1 yields no row, so the list can be shorter than the ids supplied. The service value comes
// under two aliases and ID_CTE also appears as ID_NOTA_FISCAL.
QStringList sqlGerenciadorCTe()
{
    return {QStringLiteral("SELECT %1, C.ID_CTE, C.ID_CTE AS ID_NOTA_FISCAL, C.CODIGO_EMPRESA, C.MODELO, C.ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO,"
                           " C.DATA_EMISSAO, C.SITUACAO, C.FORMA_EMISSAO, C.CHAVE_ACESSO, C.TIPO_CTE,"
                           " CASE C.TIPO_CTE WHEN 0 THEN 'Normal' WHEN 1 THEN 'Complemento de Valores' WHEN 2 THEN 'Anulação de Valores'"
                           "   WHEN 3 THEN 'Substitutivo' END AS DESCRICAO_TIPO_CTE,"
                           " C.NUMERO_PROTOCOLO, C.DATA_AUTORIZACAO, C.NUMERO_PROTOCOLO_CANCELAMENTO, C.DATA_CANCELAMENTO,"
                           " E.CPF_CNPJ AS CNPJ, E.NOME, NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) AS VALOR_PREST_SERVICO_TOTAL,"
                           " NVL(C.VALOR_PRESTACAO_SERVICO_TOTAL, 0) AS VALOR_PRESTACAO_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA,"
                           " NVL(CT.DOCUMENTO_MANUAL, 0) AS DOCUMENTO_MANUAL, %2, NULL AS LINHA_DIGITAVEL,"
                           " NVL(C.CTE_IMPORTADO_TERCEIRO, 0) AS CTE_IMPORTADO_TERCEIRO"
                           "  FROM KAVRO_FIS.CTE C"
                           "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE"
                           "%3"
                           " WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 15)"
                           "   AND C.FECHADO = 1"
                           " ORDER BY C.NUMERO_DOCUMENTO")
                .arg(QLatin1String(kSelCTe), QLatin1String(kSeguroCTe), QLatin1String(kJuncoesCTe))};
}

QStringList sqlGerenciadorViagem()
{
    // Both branches come from the same function, so their columns match in number and order as
    // UNION ALL requires. The final ORDER BY sorts the whole union and must use output column
    // names, because C and the other aliases are not visible there.
    return {ramoViagemCTe(kPeloPedidoCTe), QStringLiteral(" UNION ALL "), ramoViagemCTe(kNomeadoNoPedidoCTe),
            QStringLiteral(" ORDER BY ESPECIE, SERIE, NUMERO_DOCUMENTO")};
}

QStringList sqlViagemCteNfe()
{
    // Same union, filtered on the order (VP) instead of the trip: other orders of the same trip
    // stay out. It needs no CLAUSULA_IN rows, but :sequencial_romaneio occurs once in each branch,
    // and both occurrences need the value.
    return {ramoViagemCTe(kPeloPedidoCTe, kPedidosRomaneioCTe), QStringLiteral(" UNION ALL "),
            ramoViagemCTe(kNomeadoNoPedidoCTe, kPedidosRomaneioCTe), QStringLiteral(" ORDER BY ESPECIE, SERIE, NUMERO_DOCUMENTO")};
}

// Details the CT-es whose ids are under key 1. There is no FECHADO filter here, unlike in the
// lists, so open documents are returned too. ID_NOTA_FISCAL is the id of the linked outbound
// invoice, or NULL without one, whereas the lists fill that name with ID_CTE.
QStringList sqlCTeSelecionado()
{
    // ID_ENTIDADE_EMAIL follows TOMADOR_PAPEL: 3 gives the recipient's entity, while a value
    // outside 0 to 3, or NULL, gives TOMADOR_ID_ENTIDADE. The parties are outer joins, so a CT-e
    // lacking one keeps its row with a NULL name. SEQUENCIAL_CARTA_FRETE is a MIN subquery, so
    // several freight letters do not multiply the rows.
    return {QStringLiteral(
        "SELECT C.ID_CTE, C.NUMERO_DOCUMENTO, C.SERIE, C.SITUACAO, C.CHAVE_ACESSO, C.FORMA_EMISSAO, C.CODIGO_EMPRESA, C.TIPO_CTE,"
        " C.REMETENTE_ID_ENTIDADE, R.NOME AS NOME_REMETENTE, C.EXPEDIDOR_ID_ENTIDADE, X.NOME AS NOME_EXPEDIDOR,"
        " C.RECEBEDOR_ID_ENTIDADE, RB.NOME AS NOME_RECEBEDOR, C.DESTINATARIO_ID_ENTIDADE, D.NOME AS NOME_DESTINATARIO,"
        " C.TOMADOR_ID_ENTIDADE, T.NOME AS NOME_TOMADOR, C.TOMADOR_PAPEL,"
        " CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_ID_ENTIDADE WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE"
        "   WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE ELSE C.TOMADOR_ID_ENTIDADE END AS ID_ENTIDADE_EMAIL,"
        " NS.ID_NOTA_FISCAL,"
        " (SELECT MIN(CF.SEQUENCIAL_CARTA_FRETE) FROM KAVRO_FIS.CTE_CARTA_FRETE CF WHERE CF.ID_CTE = C.ID_CTE) AS SEQUENCIAL_CARTA_FRETE,"
        " NVL(CT.DOCUMENTO_MANUAL, 0) AS DOCUMENTO_MANUAL, NVL(CT.DOCUMENTO_EMITIDO_FORA_SISTEMA, 0) AS DOCUMENTO_EMITIDO_FORA_SISTEMA,"
        " NVL(C.CTE_IMPORTADO_TERCEIRO, 0) AS CTE_IMPORTADO_TERCEIRO, C.ARQUIVO_CTE"
        "  FROM KAVRO_FIS.CTE C"
        "  LEFT JOIN KAVRO_FIS.CATEGORIA_CTE CT ON CT.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
        "  LEFT JOIN KAVRO_VEN.ENTIDADE R ON R.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE"
        "  LEFT JOIN KAVRO_VEN.ENTIDADE X ON X.ID_ENTIDADE = C.EXPEDIDOR_ID_ENTIDADE"
        "  LEFT JOIN KAVRO_VEN.ENTIDADE RB ON RB.ID_ENTIDADE = C.RECEBEDOR_ID_ENTIDADE"
        "  LEFT JOIN KAVRO_VEN.ENTIDADE D ON D.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE"
        "  LEFT JOIN KAVRO_VEN.ENTIDADE T ON T.ID_ENTIDADE = C.TOMADOR_ID_ENTIDADE"
        "  LEFT JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = C.SEQUENCIAL_NOTA_SAIDA"
        " WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)"
        " ORDER BY C.NUMERO_DOCUMENTO")};
}

} // namespace kavro::edoc
