/*
 * Loads one set of draft NF-e and replays it in batches through a selection query that the caller
 * supplies. A send benchmark first calls the loader on an empty database, then the batch loop with
 * its own SQL and its own send step, and last the counter, to check how many notes reached
 * situation A. The pieces are tied together by the note ids, which run from 1 to the note count
 * without gaps.
 */
#pragma once
// The NF-e of the send benchmarks: company 1, one recipient, 1,000 NF-e in typing of three items each,
// sent in batches of 50.
#include "BancosBench.h"

#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"

#include <QDateTime>

namespace kavro::bench {

constexpr int kNotasEnvioBench = 1000;
// The batch loop needs this to divide the note count exactly; otherwise its last batch would ask
// for ids that were not inserted.
constexpr int kLoteEnvioBench = 50;

inline QString chaveEnvioBench(int numero)
{
    // The fixed prefix has 25 digits; 9 and then 10 zero-padded digits of the number bring it to
    // the 44 of an access key. Number 7 ends in 000000007 and 0000000007.
    return QStringLiteral("2326121122233300018155001%1%2").arg(numero, 9, 10, QLatin1Char('0')).arg(numero, 10, 10, QLatin1Char('0'));
}

inline void criaNotasEnvioBench(const db::Database& d)
{
    executaSqlBench(d, "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, CIDADE)"
                              " VALUES (1, 'Frigorífico Exemplo', '11.222.333/0001-81', 'CE', 'Fortaleza')");
    executaSqlBench(d, "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (1001, 'Cliente Exemplo')");
    db::Transaction t(d);
    db::Query nfe(d);
    nfe.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                 " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, DATA_CRIACAO, VALOR_TOTAL)"
                 " VALUES (:id, 1, 1, '55', 'NFE', '1', :id, 'D', 1, 1001, 'Cliente Exemplo', :chave, :criacao, 300)";
    db::Query item(d);
    item.sql() << "INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, CST_ICMS,"
                  " CFOP, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM)"
                  " VALUES (:item, :id, :numero, 'P01', 'Picanha bovina resfriada', '02013000', '000', '5101', 'KG', 10, '10.00', 100)";
    for (int i = 1; i <= kNotasEnvioBench; ++i) {
        nfe.paramByName("id").setAsInteger(i);
        nfe.paramByName("chave").setAsString(chaveEnvioBench(i));
        // Creation times lie one second apart, from 08:00:01 to 08:16:40, so no two notes tie on
        // date.
        nfe.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(i));
        nfe.execSql();
        for (int n = 1; n <= 3; ++n) {
            // Note 12, item 3 gets key 123; keys stay unique while a note has fewer than ten
            // items.
            item.paramByName("item").setAsInteger(i * 10 + n);
            item.paramByName("id").setAsInteger(i);
            item.paramByName("numero").setAsInteger(n);
            item.execSql();
        }
    }
    t.commit();
}

// The 1,000 NF-e sent in batches of 50 over the selection query, each batch by `envia`.
template <class Envia>
void enviaEmLotesBench(db::Query& selecao, Envia&& envia)
{
    // Batches start at 1, 51, 101 and so on up to 951, which makes 20 calls of `envia`.
    for (int inicio = 1; inicio <= kNotasEnvioBench; inicio += kLoteEnvioBench) {
        QVariantList ids;
        for (int i = inicio; i < inicio + kLoteEnvioBench; ++i)
            ids << i;
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc(ids);
        // An open result would still hold the previous batch, so the query is run again after the
        // ids change. Its SQL and parameters must already be set by the caller.
        selecao.close();
        selecao.open();
        envia(selecao);
    }
}

// The NF-e in A that satisfy `condicao` (a fixed text of the benchmark's own).
inline int autorizadasEnvioBench(const db::Database& d, const char* condicao)
{
    db::Query q(d);
    // The condition is pasted in as SQL text: it must not be empty, and a top-level OR needs its
    // own parentheses, because AND binds tighter.
    q.sql() << QStringLiteral("SELECT COUNT(*) FROM KAVRO_NFE.NOTA_FISCAL WHERE SITUACAO = 'A' AND %1").arg(QLatin1String(condicao));
    q.open();
    return q.field(0).asInteger();
}

} // namespace kavro::bench
