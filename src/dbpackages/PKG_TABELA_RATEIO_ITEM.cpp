/*
 * Spreads a value over the items of an apportionment table and stores the shares as cost rows of
 * an invoice, a payable title or an invoice item. The three routines follow one path: read the
 * value, have the shares worked out, then insert a row per share with a key from the table's
 * sequence. They differ in what happens to existing rows: the invoice's are added to, the title's
 * are replaced, and the item's are deducted from the value before it is spread.
 */
#include "dbpackages/PKG_TABELA_RATEIO_ITEM.h"

#include "dbpackages/Comandos.h"
#include "dbpackages/RateioCentavos.h"
#include "platform/core/Arredondamento.h"
#include "platform/db/Sequences.h"

#include <cmath>
#include <vector>

namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM {

namespace {
// One share to be stored. The cost object and the commitment stay as variants so that a null in
// the apportionment table can reach the cost row as null.
struct ParteTabelaRateio {
    QVariant objetoCusto;
    QVariant empenho;
    double valor = 0;
};

// The table's items with their share of `total`.
std::vector<ParteTabelaRateio> partesTabela(const db::Database& db, double idTabelaRateio, double total)
{
    // The order by item key gives the split the same sequence on each run.
    auto itens = consulta(db, QStringLiteral("SELECT I.CODIGO_OBJETO_CUSTO, I.CODIGO_EMPENHO, NVL(I.PERCENTUAL, 0) PERCENTUAL"
                                             "  FROM KAVRO_GER.TABELA_RATEIO_ITEM I"
                                             " WHERE I.ID_TABELA_RATEIO = :TABELA"
                                             " ORDER BY I.ID_TABELA_RATEIO_ITEM"),
                          {{"TABELA", idTabelaRateio}});
    std::vector<ParteTabelaRateio> partes;
    std::vector<double> pesos;
    for (itens->first(); !itens->eof(); itens->next()) {
        const double p = itens->fieldByName(QStringLiteral("PERCENTUAL")).asFloat();
        // A null percentage arrives as 0 and is left out with the zeros and negatives. Parts and
        // weights are appended together, so the same index means the same item in both.
        if (p <= 0)
            continue;
        partes.push_back({itens->fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value(),
                          itens->fieldByName(QStringLiteral("CODIGO_EMPENHO")).value(), 0});
        pesos.push_back(p);
    }
    // A total that comes to no cents has nothing to share, and the callers then insert no rows.
    if (emCentavos(total) == 0)
        return {};
    // The percentages act as relative weights and need not add up to 100: with 20 and 10, a total
    // of 10.00 gives 6.67 and 3.33.
    const std::vector<double> valores = rateiaCentavos(pesos, total);
    // The values are matched to the parts by index, so a result of another length is dropped whole
    // instead of being read out of step.
    if (valores.size() != partes.size())
        return {};
    for (size_t i = 0; i < partes.size(); ++i)
        partes[i].valor = valores[i];
    return partes;
}

} // namespace

void INCLUIR_NOTA_ENTRADA_CUSTO(const db::Database& db, double idTabelaRateio, double sequencialNota)
{
    // A missing invoice ends the routine below; a null total becomes 0 and spreads nothing.
    auto nota = consulta(db, QStringLiteral("SELECT NVL(N.VALOR_TOTAL, 0) VALOR FROM KAVRO_MAT.NOTA_ENTRADA N"
                                            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
                         {{"NOTA", sequencialNota}});
    if (nota->isEmpty())
        return;
    db::Query grava(db);
    // One statement serves all the rows. The loop binds every parameter anew on each round, so
    // nothing of the previous share carries over.
    grava.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                << " (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, VALOR)"
                << " VALUES (:ID, :NOTA, :OBJETO, :EMPENHO, 'M', :VALOR)";
    // Rows already there are kept, so a second call with the same arguments adds a second set.
    for (const ParteTabelaRateio& p : partesTabela(db, idTabelaRateio, nota->fieldByName(QStringLiteral("VALOR")).asFloat())) {
        grava.paramByName(QStringLiteral("ID")).setAsFloat(db::nextSequenceValue(db, QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA_CUSTO")));
        grava.paramByName(QStringLiteral("NOTA")).setAsFloat(sequencialNota);
        vinculaNumeroOuNulo(grava, QStringLiteral("OBJETO"), p.objetoCusto);
        vinculaNumeroOuNulo(grava, QStringLiteral("EMPENHO"), p.empenho);
        grava.paramByName(QStringLiteral("VALOR")).setAsFloat(p.valor);
        grava.execSql();
    }
}

void INCLUIR_CUSTO_TITULO_PAGAR(const db::Database& db, double idTabelaRateio, double sequencialTitulo)
{
    auto titulo = consulta(db, QStringLiteral("SELECT NVL(T.VALOR, 0) VALOR FROM KAVRO_FIN.TITULO_PAGAR T"
                                              " WHERE T.SEQUENCIAL_TITULO_PAGAR = :TITULO"),
                           {{"TITULO", sequencialTitulo}});
    if (titulo->isEmpty())
        return;
    // The shares must be worked out before the DELETE: a table that spreads nothing has to leave
    // the routine while the title's old rows are still in place.
    const std::vector<ParteTabelaRateio> partes = partesTabela(db, idTabelaRateio, titulo->fieldByName(QStringLiteral("VALOR")).asFloat());
    if (partes.empty())
        return;
    // From here on the old shares are gone until the inserts finish. An error in between is undone
    // only if the caller rolls back its unit of work.
    executa(db, QStringLiteral("DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :TITULO"),
            {{"TITULO", sequencialTitulo}});
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR"
                << " (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                << " VALUES (:ID, :TITULO, :OBJETO, :EMPENHO, :VALOR)";
    for (const ParteTabelaRateio& p : partes) {
        grava.paramByName(QStringLiteral("ID")).setAsFloat(db::nextSequenceValue(db, QStringLiteral("KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR")));
        grava.paramByName(QStringLiteral("TITULO")).setAsFloat(sequencialTitulo);
        vinculaNumeroOuNulo(grava, QStringLiteral("OBJETO"), p.objetoCusto);
        vinculaNumeroOuNulo(grava, QStringLiteral("EMPENHO"), p.empenho);
        grava.paramByName(QStringLiteral("VALOR")).setAsFloat(p.valor);
        grava.execSql();
    }
}

void INCLUIR_DISTRIBUICAO_ENTRADA(const db::Database& db, double idTabelaRateio, double codigoAlmoxarifado,
                                  double codigoMaterial, double sequencialNota)
{
    // Several items can share material and warehouse; only the first by key is used, for both the
    // value and the item key of the new rows.
    auto item = consulta(db,
                         QStringLiteral("SELECT I.SEQUENCIAL_ITEM_ENTRADA,"
                                        "       NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) + NVL(I.VALOR_FRETE, 0)"
                                        "       - NVL(I.DESCONTO_NOTA, 0) VALOR"
                                        "  FROM KAVRO_MAT.ITEM_ENTRADA I"
                                        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.CODIGO_MATERIAL = :MATERIAL"
                                        "   AND I.CODIGO_ALMOXARIFADO = :ALMOXARIFADO"
                                        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"),
                         {{"NOTA", sequencialNota}, {"MATERIAL", codigoMaterial}, {"ALMOXARIFADO", codigoAlmoxarifado}});
    if (item->isEmpty())
        return;
    // SUM without GROUP BY returns one row even when nothing matches, and NVL turns its null into
    // 0, so no empty test is needed.
    auto feito = consulta(db,
                          QStringLiteral("SELECT NVL(SUM(O.VALOR), 0) VALOR FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
                                         " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND O.CODIGO_MATERIAL = :MATERIAL"
                                         "   AND O.CODIGO_ALMOXARIFADO = :ALMOXARIFADO"),
                          {{"NOTA", sequencialNota}, {"MATERIAL", codigoMaterial}, {"ALMOXARIFADO", codigoAlmoxarifado}});
    // Subtracted in whole cents so that binary fractions leave no false remainder. An item of
    // 100.00 + 10.00 + 5.00 - 15.00 is 10000 cents; with 40.00 already distributed, 6000 remain.
    const qlonglong total = emCentavos(item->fieldByName(QStringLiteral("VALOR")).asFloat())
                            - emCentavos(feito->fieldByName(QStringLiteral("VALOR")).asFloat());
    // Below zero when the stored rows exceed the item's value; nothing is taken back in that case.
    if (total <= 0)
        return;
    const double sequencialItem = item->fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asFloat();
    db::Query grava(db);
    grava.sql() << "INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                << " (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                << "  CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR)"
                << " VALUES (:ID, :ITEM, :NOTA, :MATERIAL, :ALMOXARIFADO, :OBJETO, :EMPENHO, :VALOR)";
    // Back from cents to currency, 6000 to 60.00, the unit partesTabela takes. Once the whole
    // balance has been spread, a repeated call finds 0 left and adds nothing.
    for (const ParteTabelaRateio& p : partesTabela(db, idTabelaRateio, double(total) / 100.0)) {
        grava.paramByName(QStringLiteral("ID"))
            .setAsFloat(db::nextSequenceValue(db, QStringLiteral("KAVRO_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")));
        grava.paramByName(QStringLiteral("ITEM")).setAsFloat(sequencialItem);
        grava.paramByName(QStringLiteral("NOTA")).setAsFloat(sequencialNota);
        grava.paramByName(QStringLiteral("MATERIAL")).setAsFloat(codigoMaterial);
        grava.paramByName(QStringLiteral("ALMOXARIFADO")).setAsFloat(codigoAlmoxarifado);
        vinculaNumeroOuNulo(grava, QStringLiteral("OBJETO"), p.objetoCusto);
        vinculaNumeroOuNulo(grava, QStringLiteral("EMPENHO"), p.empenho);
        grava.paramByName(QStringLiteral("VALOR")).setAsFloat(p.valor);
        grava.execSql();
    }
}

} // namespace kavro::dbpackages::PKG_TABELA_RATEIO_ITEM
