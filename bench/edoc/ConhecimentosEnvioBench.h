#pragma once
// The CT-e of the send benchmarks: 200 closed CT-e in typing of company 1 (one trip, each with its trip
// order, the order's insurance, its own insurance row and a place on one MDF-e), keyed by number; their
// TX2 document and the counts read after a run.
#include "BancoEnvioBench.h"

#include "edoc/motor/IImplementsEdoc.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kavro::bench {

inline constexpr int kConhecimentosBench = 200;

inline QString chaveEnvioCTeBench(int numero)
{
    return QStringLiteral("2326121122233300018157001%1%2%3").arg(numero, 9, 10, QLatin1Char('0')).arg(1).arg(numero, 8, 10, QLatin1Char('0'))
        + QStringLiteral("0");
}

// The CT-e's TX2 document: its key by number, series 1 and the service's value.
inline void documentoEnvioCTeBench(edoc::TCTe& cte)
{
    cte.chave_acesso = chaveEnvioCTeBench(cte.id_cte);
    cte.CTe = QStringList{QStringLiteral("incluirCTe"), QStringLiteral("id_3=CTe") + cte.chave_acesso, QStringLiteral("serie_11=1"),
                          QStringLiteral("nCT_12=") + QString::number(cte.id_cte), QStringLiteral("vTPrest_228=950.00"),
                          QStringLiteral("salvarCTe")};
}

// The count a fixed query of the benchmark's own answers.
inline int contaEnvioCTeBench(const db::Database& d, const char* sql)
{
    db::Query q(d);
    q.sql() << QLatin1String(sql);
    q.open();
    return q.field(0).asInteger();
}

inline void criaConhecimentosBench(const db::Database& d)
{
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
                              " VALUES (1, 'Frigorífico Exemplo', '11.222.333/0001-81', 'CE', 'Fortaleza')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (701, 'Transportes do Frigorífico')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.SEGURADORA (ID_SEGURADORA, NOME, UTILIZA_WEB_SERVICE) VALUES (1, 'ATM', 1)");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (1, 1, 701)");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO_MDFE) VALUES (1, 1, 1, 'D')");
    bench::executaSqlBench(d, "INSERT INTO KAVRO_FIS.MDFE_SEGURO (ID_MDFE_SEGURO, ID_MDFE, RESPONSAVEL_SEGURO) VALUES (1, 1, 1)");
    db::Transaction t(d);
    db::Query cte(d);
    cte.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                 " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, TIPO_CTE, ID_CTE_VIAGEM_PEDIDO)"
                 " VALUES (:id, 1, 701, 'CTe', '1', :id, 'D', 1, :chave, 1, 0, :id)";
    db::Query pedido(d);
    pedido.sql() << "INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_PEDIDO) VALUES (:id, 1, :id)";
    db::Query seguroPedido(d);
    seguroPedido.sql() << "INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, ID_SEGURADORA)"
                          " VALUES (:id, :id, 1)";
    db::Query seguro(d);
    seguro.sql() << "INSERT INTO KAVRO_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, ID_SEGURADORA, RESPONSAVEL_SEGURO) VALUES (:id, :id, 1, 4)";
    db::Query documento(d);
    documento.sql() << "INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, ID_CTE) VALUES (1, :id)";
    for (int i = 1; i <= kConhecimentosBench; ++i) {
        cte.paramByName("id").setAsInteger(i);
        cte.paramByName("chave").setAsString(chaveEnvioCTeBench(i));
        cte.execSql();
        for (db::Query* q : {&pedido, &seguroPedido, &seguro, &documento}) {
            q->paramByName("id").setAsInteger(i);
            q->execSql();
        }
    }
    t.commit();
}

} // namespace kavro::bench
