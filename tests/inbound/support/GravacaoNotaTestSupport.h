// The rows the save of an invoice reads beyond the workspace's world: divergences, the webhook
// configuration and a composite item in stock.
#pragma once

#include "platform/db/Query.h"

#include <QString>

namespace kavro::test {

inline void executaGravacaoTeste(const db::Database& d, const QString& sql)
{
    db::Query q(d);
    q.sql() << sql;
    q.execSql();
}

// A divergence row; a pending one gets an occurrence item, so that the validation keeps it (an
// approved one, "A", is kept also when the save unlinks the invoice from the console).
inline void insereDivergencia(const db::Database& d, int nota, const QString& tipo, const QString& situacao,
                              const QString& situacaoOcorrencia = QStringLiteral("P"))
{
    static int divergencias = 0;
    db::Query q(d);
    q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, TIPO, SITUACAO)"
            << " VALUES (:NOTA, :DESCRICAO, :TIPO, :SITUACAO)";
    q.paramByName("NOTA").setAsFloat(nota);
    q.paramByName("DESCRICAO").setAsString(QStringLiteral("divergência %1 %2 %3").arg(tipo, situacao).arg(++divergencias));
    q.paramByName("TIPO").setAsString(tipo);
    q.paramByName("SITUACAO").setAsString(situacao);
    q.execSql();
    if (situacao == QLatin1String("R"))
        return;
    db::Query item(d);
    item.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_DIVERGENCIA, SITUACAO)"
               << " SELECT MAX(ID_NOTA_ENTRADA_DIVERGENCIA), :SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA";
    item.paramByName("SITUACAO").setAsString(situacaoOcorrencia);
    item.execSql();
}

// The webhook configured: the API, its address and the resource.
inline void configuraWebhook(const db::Database& d, bool comUrl = true, const QString& recurso = QStringLiteral("Reclassificacao"))
{
    executaGravacaoTeste(d, QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (9670, "
                                           "'QuorvaneWebhooks Producao', %1)")
                                .arg(comUrl ? QStringLiteral("'https://webhooks.example/api'") : QStringLiteral("NULL")));
    executaGravacaoTeste(d, QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                                           "NOME_RECURSO) VALUES (9671, 9670, '%1')")
                                .arg(recurso));
}

// What a composite item in stock is made of; each part may be left out.
struct Composicao {
    bool composto = true;
    bool lancamentoEstoque = true;
    bool tipoEfd = true;
    bool produtoItem = true;
    bool produtoComponente = true;
};

// Item 9675 of the invoice (material 9673, value 40) made of component 9674 in stock.
inline void insereItemComposto(const db::Database& d, int nota, const Composicao& c)
{
    executaGravacaoTeste(d, "INSERT INTO KAVRO_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (9672, '04', 'PRODUTO ACABADO')");
    executaGravacaoTeste(d, "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9673, 'KIT CHURRASCO')");
    executaGravacaoTeste(d, QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (9674, 'PICANHA', %1)")
                                .arg(c.tipoEfd ? "9672" : "NULL"));
    executaGravacaoTeste(d, QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                           "CODIGO_MATERIAL, VALOR_TOTAL) VALUES (9675, %1, 9673, 40)")
                                .arg(nota));
    if (c.lancamentoEstoque)
        executaGravacaoTeste(d, "INSERT INTO KAVRO_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_MATERIAL, CODIGO_EMPRESA) "
                                "VALUES (9676, 9674, 1)");
    if (c.composto)
        executaGravacaoTeste(d, "INSERT INTO KAVRO_MAT.ITEM_ENTRADA_COMPOSTO (ID_ITEM_ENTRADA_COMPOSTO, SEQUENCIAL_ITEM_ENTRADA, "
                                "CODIGO_MATERIAL, QUANTIDADE, SEQUENCIAL_ESTOQUE) VALUES (9677, 9675, 9674, 2, 9676)");
    if (c.produtoItem)
        executaGravacaoTeste(d, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (9678, 9673)");
    if (c.produtoComponente)
        executaGravacaoTeste(d, "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (9679, 9674)");
}

} // namespace kavro::test
