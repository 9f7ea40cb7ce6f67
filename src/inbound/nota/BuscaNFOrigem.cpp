/*
 * Follows an incoming note's complement reference from note to note until no further one is found,
 * and returns the last note reached. Each row found supplies the number, series, company and
 * partner for the next search, so the record passed in is both the starting point and the running
 * state.
 */
#include "inbound/nota/BuscaNFOrigem.h"

#include <QSet>

namespace kavro::inbound {

QStringList sqlBuscaNFOrigem()
{
    // The partner is matched as supplier when :devolucao is 0 and as client otherwise, and
    // COD_CLI_FOR hands back the matching kind for the next step. The ordering makes the lowest
    // key win when several notes match.
    return {
        "SELECT /*PRG #1753*/ N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SERIE,",
        "       N.NOTA_COMPLEMENTO, N.SERIE_COMPLEMENTO,",
        "       CASE WHEN NVL(C.DEVOLUCAO, 0) = 1 THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END COD_CLI_FOR,",
        "       NVL(C.DEVOLUCAO, 0) DEVOLUCAO",
        "  FROM KAVRO_MAT.NOTA_ENTRADA N",
        "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
        " WHERE N.CODIGO_EMPRESA = :codigo_empresa",
        "   AND N.NOTA_ENTRADA = :nota_complemento",
        "   AND N.SERIE = :serie_complemento",
        "   AND ((:devolucao = 0 AND N.CODIGO_FORNECEDOR = :cli_for)",
        "     OR (:devolucao <> 0 AND N.CODIGO_CLIENTE = :cli_for))",
        " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA",
    };
}

TRetornoNFOrigemP BuscaNFOrigem(db::Query& busca, TRetornoNFOrigemP nf)
{
    // SQL already set in the query is kept, so one query object can serve repeated calls.
    if (busca.sql().isEmpty())
        busca.sql() = sqlBuscaNFOrigem();
    // Holds the starting note too, so a loop ends: from 10 through 7 and 4 back to 7, the walk
    // stops and returns 4.
    QSet<double> visitadas{nf.sequencial_nota_entrada};
    for (int passo = 0; passo < kProfundidadeMaximaOrigem; ++passo) {
        busca.close();
        busca.paramByName("codigo_empresa").setAsFloat(nf.codigo_empresa);
        busca.paramByName("nota_complemento").setAsFloat(nf.Nota_Complemento);
        busca.paramByName("serie_complemento").setAsString(nf.Serie_Complemento);
        busca.paramByName("devolucao").setAsFloat(nf.devolucao);
        busca.paramByName("cli_for").setAsFloat(nf.cod_cli_for);
        busca.open();
        if (busca.isEmpty())
            break;
        const double chave = busca.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
        // Tested before nf is overwritten, so the result stays on the last new note.
        if (visitadas.contains(chave))
            break;
        visitadas.insert(chave);
        nf.sequencial_nota_entrada = chave;
        nf.codigo_empresa = busca.fieldByName("CODIGO_EMPRESA").asFloat();
        nf.Nota_Entrada = busca.fieldByName("NOTA_ENTRADA").asFloat();
        nf.Serie = busca.fieldByName("SERIE").asString();
        nf.Nota_Complemento = busca.fieldByName("NOTA_COMPLEMENTO").asFloat();
        nf.Serie_Complemento = busca.fieldByName("SERIE_COMPLEMENTO").asString();
        nf.cod_cli_for = busca.fieldByName("COD_CLI_FOR").asFloat();
        nf.devolucao = busca.fieldByName("DEVOLUCAO").asInteger();
    }
    busca.close();
    return nf;
}

} // namespace kavro::inbound
