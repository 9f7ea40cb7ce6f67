#pragma once
// What the item benches' taxes stand on: the entries' ICMS situation "000", IPI situation "00" and
// PIS/COFINS situation "50" (bearing on the average cost), and the category "Compra" (1).
#include "BancosBench.h"

namespace kavro::bench {

inline void insereSituacoesEntradaBench(const db::Database& db)
{
    executaSqlBench(db, "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)");
    executaSqlBench(db, "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('00', 'E', 1)");
    executaSqlBench(db, "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
                        " INCIDE_CUSTO_MEDIO) VALUES ('50', 'E', 1, 1)");
    executaSqlBench(db, "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'Compra')");
}

} // namespace kavro::bench
