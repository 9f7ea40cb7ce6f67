/*
 * Keeps the equipment history notes of an inbound invoice and limits them to assets that the
 * invoice's item cost rows charge. novoHistoricoEquip gives a new row its keys,
 * verificaHistoricoEquip checks the chosen asset, and the UpdateSQL statements write the row. The
 * search SQL and leBemNota share one FROM and WHERE fragment, so the list and the lookup by code
 * offer the same assets. The check uses saved cost rows, so an asset's distribution must be in the
 * database before a note can name it.
 */
#include "inbound/custos/HistoricoEquipamento.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

// OBSERVACAO is a short excerpt of the full OBSERVACOES text and is not a table column, so the
// update statements leave it out. The inner join hides a note whose asset does not exist.
QStringList sqlHistoricoEquip()
{
    return {
        "SELECT /*PRG #1754*/ H.ID_HISTORICO_NOTA_EQUIPAMENTO, H.ID_BEM, H.SEQUENCIAL_NOTA_ENTRADA, H.OBSERVACOES,",
        "       B.DESCRICAO, B.CODIGO_BEM, SUBSTR(H.OBSERVACOES, 1, 50) OBSERVACAO",
        "  FROM KAVRO_MAT.HISTORICO_NOTA_EQUIPAMENTO H",
        "  JOIN KAVRO_FIS.BEM B ON B.ID_BEM = H.ID_BEM",
        " WHERE H.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada",
        " ORDER BY H.ID_HISTORICO_NOTA_EQUIPAMENTO",
    };
}

// The UPDATE sets neither the key nor SEQUENCIAL_NOTA_ENTRADA, so an edited note stays on its
// invoice.
void preparaUpdHistoricoEquip(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.HISTORICO_NOTA_EQUIPAMENTO (ID_HISTORICO_NOTA_EQUIPAMENTO, ID_BEM, SEQUENCIAL_NOTA_ENTRADA, OBSERVACOES)",
        " VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :ID_BEM, :SEQUENCIAL_NOTA_ENTRADA, :OBSERVACOES)"};
    upd.modifySQL() = QStringList{"UPDATE KAVRO_MAT.HISTORICO_NOTA_EQUIPAMENTO SET ID_BEM = :ID_BEM, OBSERVACOES = :OBSERVACOES",
                                  " WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO"};
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_MAT.HISTORICO_NOTA_EQUIPAMENTO",
                                  " WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO"};
}

// Expects the dataset to be in a state that accepts writes, as it only fills fields and neither
// inserts nor posts.
void novoHistoricoEquip(db::Query& historico, double sequencialNota)
{
    historico.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    historico.fieldByName(QStringLiteral("ID_HISTORICO_NOTA_EQUIPAMENTO"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_HISTORICO_NOTA_EQUIPAMENTO")));
}

// Accepts the asset only if some cost row of this invoice's items carries it; otherwise it informs
// the user, moves the focus and throws Abort.
void verificaHistoricoEquip(db::Query& historico, double sequencialNota, const std::function<void()>& focaBem)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ O.ID_BEM" << "  FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
            << "  JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = O.SEQUENCIAL_ITEM_ENTRADA"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND O.ID_BEM = :ID_BEM";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("ID_BEM")).setAsFloat(historico.fieldByName(QStringLiteral("ID_BEM")).asFloat());
    q.open();
    // The null test looks at the field itself, because the parameter was bound as a number and no
    // longer tells a missing asset apart. An empty focaBem is allowed and just leaves the focus
    // alone.
    if (q.isEmpty() || historico.fieldByName(QStringLiteral("ID_BEM")).isNull()) {
        ui::dialogs().information(QStringLiteral("Bem Inválido! Não existe lançamentos para o mesmo nesta nota !"));
        if (focaBem)
            focaBem();
        throw Abort();
    }
    // The excerpt came from the SELECT, so it is rebuilt from the edited text to keep the row
    // current without reopening the query.
    if (db::Field* grade = historico.findField(QStringLiteral("OBSERVACAO")))
        grade->setValue(historico.fieldByName(QStringLiteral("OBSERVACOES")).asString().left(40));
}

namespace {

// The assets charged by the invoice's item cost rows.
const char* const kBensDaNotaHistorico = "  FROM KAVRO_FIS.BEM B"
                                         " WHERE B.ID_BEM IN (SELECT O.ID_BEM FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
                                         "                      JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = O.SEQUENCIAL_ITEM_ENTRADA"
                                         "                     WHERE I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada)";

} // namespace

// Needs both sequencial_nota_entrada, which sits in the shared fragment, and wordsearch bound. The
// fragment already ends inside a WHERE, so further conditions must start with AND.
QString sqlPesquisaBemNota()
{
    return QStringLiteral("SELECT B.CODIGO_BEM \"Código\", B.DESCRICAO \"Descrição\", B.ID_BEM \"Código Identificador\"")
           + QLatin1String(kBensDaNotaHistorico) + QStringLiteral(" AND B.DESCRICAO LIKE :wordsearch ORDER BY B.DESCRICAO");
}

// Returns code, key and description in that order, which is not the order of the SELECT. An asset
// the invoice does not charge gives an empty list, so test for that before indexing.
QVariantList leBemNota(double sequencialNota, const QVariant& codigoBem)
{
    db::Query q;
    q.sql() << QStringLiteral("SELECT B.DESCRICAO, B.CODIGO_BEM, B.ID_BEM") + QLatin1String(kBensDaNotaHistorico)
                   + QStringLiteral(" AND B.CODIGO_BEM = :codigo_bem");
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("codigo_bem")).setValue(codigoBem);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.fieldByName(QStringLiteral("CODIGO_BEM")).value(), q.fieldByName(QStringLiteral("ID_BEM")).value(),
            q.fieldByName(QStringLiteral("DESCRICAO")).value()};
}

} // namespace kavro::inbound
