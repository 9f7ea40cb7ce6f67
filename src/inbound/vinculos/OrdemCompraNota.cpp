/*
 * Keeps the links between an inbound invoice and three kinds of order: purchase orders, cattle
 * purchase orders and refuelling orders. Purchase orders are typed into a list row, which
 * verificaOrdemCompraEntregue resolves to the order's key before it is stored. Cattle orders are
 * chosen through a search and written to a link table at once. Refuelling orders have no link
 * table here: the invoice key is set or cleared on the trip's refuelling rows themselves. The
 * search-based additions reopen their list whatever the outcome, so the screen shows what the
 * database holds.
 */
#include "inbound/vinculos/OrdemCompraNota.h"

#include "core/U_KAVRO_Sessao.h"
#include "inbound/vinculos/U_KAVRO_OrdemCompra.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

namespace kavro::inbound {

namespace {

// The joins from an order (alias OC) to the payment condition of its supplier's quotation.
QStringList joinsCondicaoOrdemCompra()
{
    // Left joins keep an order that has no quotation or payment condition; its PRAZO_PAGAMENTO is
    // then null. A quotation row without a supplier is accepted as well as the one of the order's
    // supplier. The calling query must name the order OC and expose its process year, process
    // number and supplier.
    return {
        "  LEFT JOIN KAVRO_MAT.COTACAO_COMPRA CC ON CC.ANO_PROCESSO = OC.ANO_PROCESSO AND CC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO",
        "  LEFT JOIN KAVRO_MAT.COTACAO_COMPRA_FORNECEDOR CF ON CF.ANO_PROCESSO = CC.ANO_PROCESSO AND CF.NUMERO_PROCESSO = CC.NUMERO_PROCESSO",
        "        AND (CF.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR OR CF.CODIGO_FORNECEDOR IS NULL)",
        "  LEFT JOIN KAVRO_MAT.CONDICAO_PAGAMENTO_COMPRA CP ON CP.CODIGO_CONDICAO_PAGAMENTO = CF.CODIGO_CONDICAO_PAGAMENTO",
    };
}

} // namespace

// Reads the view V_ORDEM_COMPRA_ENTREGUE, while preparaUpdOrdemCompraEntregue writes the table
// ORDEM_COMPRA_ENTREGUE. The typed number, CODIGO_EMPENHO, value and payment term are therefore
// display columns that the update statements do not store.
QStringList sqlOrdemCompraEntregue()
{
    QStringList sql{
        "SELECT /*PRG #1754*/ OC.SEQUENCIAL_NOTA_ENTRADA, OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, OC.NUMERO_ORDEM,",
        "       OC.CODIGO_EMPENHO, OC.VALOR_TOTAL, SUBSTR(CP.DESCRICAO, 1, 40) PRAZO_PAGAMENTO",
        "  FROM KAVRO_MAT.V_ORDEM_COMPRA_ENTREGUE OC",
    };
    sql << joinsCondicaoOrdemCompra();
    sql << " WHERE OC.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
        << " ORDER BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA";
    return sql;
}

// The three key columns are the whole stored row, and the order part of the key can itself change.
// The OLD_ parameters find the row by its values before the edit; with the new values, an update
// to another order would match nothing.
void preparaUpdOrdemCompraEntregue(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)",
        " VALUES (:SEQUENCIAL_NOTA_ENTRADA, :ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA)"};
    upd.modifySQL() = QStringList{
        "UPDATE KAVRO_MAT.ORDEM_COMPRA_ENTREGUE SET ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA",
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA",
        "   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"};
    upd.deleteSQL() = QStringList{
        "DELETE FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE",
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND ANO_ORDEM_COMPRA = :OLD_ANO_ORDEM_COMPRA",
        "   AND NUMERO_ORDEM_COMPRA = :OLD_NUMERO_ORDEM_COMPRA"};
}

// The two supplier documents are optional in the invoice query: without the field the text stays
// empty, and verificaOrdemCompraEntregue falls back from the head office to the supplier's own
// document. The key and issue date are read with fieldByName and are expected to be there.
NotaDaOrdemCompra notaDaOrdemCompra(db::Query& nota, int permiteVariasOrdens, bool validaEmissao)
{
    NotaDaOrdemCompra n;
    n.sequencial = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    if (db::Field* f = nota.findField(QStringLiteral("CGC_MATRIZ")))
        n.cgcMatriz = f->asString();
    if (db::Field* f = nota.findField(QStringLiteral("CGC_FORNECEDOR")))
        n.cgcFornecedor = f->asString();
    n.emissao = nota.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    n.permiteVariasOrdens = permiteVariasOrdens;
    n.validaEmissao = validaEmissao;
    return n;
}

bool notaTemItens(double sequencialNota)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ I.SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA I"
            << " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.open();
    return !q.isEmpty();
}

// Runs the steps of adding a purchase order in a fixed sequence, skipping callbacks that are not
// set. The invoice is saved first, the list is then reopened on its key, the new order is entered,
// and weight and values are worked out before the second save, so that save includes them.
void adicionaOrdemCompra(db::Query& lista, const NotaDaOrdemCompra& nota, const PassosVinculosNota& passos)
{
    // The question appears only when the invoice already has items; declining leaves before
    // anything is saved.
    if (notaTemItens(nota.sequencial) && !ui::dialogs().ask(kMsgItensLancadosOrdem))
        return;
    if (passos.grava)
        passos.grava();
    // Looks only at the rows loaded in the list, so a closed list passes here;
    // verificaOrdemCompraEntregue repeats the rule against the table. A refusal at this point
    // comes after the first save step.
    if (nota.permiteVariasOrdens == 0 && lista.active() && !lista.isEmpty()) {
        ui::dialogs().error(kMsgVariasOrdensCompra);
        return;
    }
    lista.close();
    lista.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(nota.sequencial);
    lista.open();
    if (passos.novaOrdem)
        passos.novaOrdem(lista);
    if (passos.pesoNota)
        passos.pesoNota();
    if (passos.saidasValores)
        passos.saidasValores();
    if (passos.grava)
        passos.grava();
}

void novaOrdemCompraEntregue(db::Query& lista, double sequencialNota)
{
    lista.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
}

// Turns the typed NUMERO_ORDEM into the order's key, filling the row on success and throwing Abort
// on each refusal so that the row is not accepted.
void verificaOrdemCompraEntregue(db::Query& lista, const NotaDaOrdemCompra& nota)
{
    const QString numero = lista.fieldByName(QStringLiteral("NUMERO_ORDEM")).asString().trimmed();
    // When only one order is allowed, a link already stored for the invoice refuses the new
    // number. A blank number skips this test and is dropped below without a message.
    if (nota.permiteVariasOrdens == 0 && !numero.isEmpty()) {
        db::Query existentes;
        existentes.sql() << "SELECT /*PRG #1754*/ E.NUMERO_ORDEM_COMPRA FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE E"
                         << " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
        existentes.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencial);
        existentes.open();
        if (!existentes.isEmpty()) {
            ui::dialogs().error(kMsgVariasOrdensCompra);
            throw Abort();
        }
    }
    if (numero.isEmpty())
        throw Abort();

    // the supplier's group: the given document, its head office, and the branches of either
    const QString documento = !nota.cgcMatriz.trimmed().isEmpty() ? nota.cgcMatriz.trimmed() : nota.cgcFornecedor.trimmed();
    db::Query ordem;
    // The typed number is compared trimmed on both sides, so " 123 " finds an order stored as "123
    // ". The number alone is not enough: the order's supplier must belong to the group of the
    // invoice's supplier. If several orders match, the sort makes the lowest year and number the
    // one taken.
    ordem.sql() << "SELECT /*PRG #1754*/ OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA, OC.CODIGO_EMPENHO, OC.DATA_EMISSAO,"
                << "       SUBSTR(CP.DESCRICAO, 1, 40) PRAZO_PAGAMENTO"
                << "  FROM KAVRO_MAT.ORDEM_COMPRA OC"
                << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR";
    ordem.sql() << joinsCondicaoOrdemCompra();
    ordem.sql() << " WHERE RTRIM(LTRIM(OC.NUMERO_ORDEM)) = :NUMERO_ORDEM"
                << "   AND " + core::sqlGrupoFornecedor("F", "DOCUMENTO")
                << " ORDER BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA";
    ordem.paramByName(QStringLiteral("NUMERO_ORDEM")).setAsString(numero);
    ordem.paramByName(QStringLiteral("DOCUMENTO")).setAsString(documento);
    ordem.open();
    // Without a supplier document the group cannot be established, so the order is treated as
    // nonexistent even if the query returned rows.
    if (ordem.isEmpty() || documento.isEmpty()) {
        ui::dialogs().error(kMsgOrdemInexistente);
        throw Abort();
    }
    // NUMERO_ORDEM_COMPRA and ANO_ORDEM_COMPRA complete the key that the insert stores; the other
    // two only refresh what the list shows.
    for (const char* coluna : {"NUMERO_ORDEM_COMPRA", "ANO_ORDEM_COMPRA", "CODIGO_EMPENHO", "PRAZO_PAGAMENTO"})
        lista.fieldByName(QLatin1String(coluna)).setValue(ordem.fieldByName(QLatin1String(coluna)).value());

    const QDate emissaoOrdem = ordem.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate();
    // The check needs the invoice's validaEmissao and both dates; a missing date lets the order
    // through. The same day is accepted: for an invoice of 10/03, an order of 10/03 passes and one
    // of 11/03 is refused.
    if (nota.validaEmissao && emissaoOrdem.isValid() && nota.emissao.isValid() && emissaoOrdem > nota.emissao) {
        const QString formato = QStringLiteral("dd/MM/yyyy");
        ui::dialogs().error(QStringLiteral("A emissão da ordem compra (%1) não pode ser maior que a emissão da nota (%2) !")
                                .arg(emissaoOrdem.toString(formato), nota.emissao.toString(formato)));
        throw Abort();
    }
}

// Writes the list's pending changes without waiting for the invoice's save. commitUpdates must
// follow applyUpdates; if applying throws, it is not reached.
void gravaVinculoImediato(db::Query& lista)
{
    lista.applyUpdates();
    lista.commitUpdates();
}

// The left joins keep a link visible, and so removable, even when its cattle order, rancher or
// property is not found; those columns are then null.
QStringList sqlOrdCompAnimais()
{
    return {
        "SELECT /*PRG #1754*/ L.ID_NOTA_ENTRADA_ORD_COMP_GADO, L.SEQUENCIAL_NOTA_ENTRADA, L.ID_ORDEM_COMPRA_GADO,",
        "       E.NOME PECUARISTA, P.DESCRICAO PROPRIEDADE, O.VALOR_TOTAL",
        "  FROM KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO L",
        "  LEFT JOIN KAVRO_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO",
        "  LEFT JOIN KAVRO_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL",
        "  LEFT JOIN KAVRO_PEC.PECUARISTA PE ON PE.ID_PECUARISTA = O.ID_PECUARISTA",
        "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = PE.ID_ENTIDADE",
        " WHERE L.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada",
        " ORDER BY L.ID_NOTA_ENTRADA_ORD_COMP_GADO",
    };
}

// Rows are found by their own generated key, so changing the linked order does not affect which
// row is updated.
void preparaUpdOrdCompAnimais(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO (ID_NOTA_ENTRADA_ORD_COMP_GADO, SEQUENCIAL_NOTA_ENTRADA, ID_ORDEM_COMPRA_GADO)",
        " VALUES (:ID_NOTA_ENTRADA_ORD_COMP_GADO, :SEQUENCIAL_NOTA_ENTRADA, :ID_ORDEM_COMPRA_GADO)"};
    upd.modifySQL() = QStringList{
        "UPDATE KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO SET ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO",
        " WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO"};
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO",
                                  " WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO"};
}

// Gives a new link its sequence key and its invoice. adicionaOrdemCompraGado fills only
// ID_ORDEM_COMPRA_GADO after the append, so these two values have to come from here before the row
// is posted.
void novaOrdCompAnimais(db::Query& lista, double sequencialNota)
{
    lista.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_ORD_COMP_GADO"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO")));
    lista.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
}

// Offers orders with a positive value that are not yet linked to this invoice. An order linked
// only to another invoice still appears, since the NOT EXISTS also compares the invoice key.
QString sqlPesquisaOrdemCompraGado()
{
    return QStringList{
        "SELECT /*PRG #1754*/ O.ID_ORDEM_COMPRA_GADO \"Número\", O.VALOR_TOTAL \"Valor\",",
        "       PE.ID_PECUARISTA \"Código\", E.NOME \"Pecuarista\", P.DESCRICAO \"Propriedade\"",
        "  FROM KAVRO_PEC.ORDEM_COMPRA_GADO O",
        "  JOIN KAVRO_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL",
        "  JOIN KAVRO_PEC.PECUARISTA PE ON PE.ID_PECUARISTA = O.ID_PECUARISTA",
        "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = PE.ID_ENTIDADE",
        " WHERE O.VALOR_TOTAL > 0",
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO L",
        "                    WHERE L.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO",
        "                      AND L.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada)",
        " ORDER BY O.DATA_EMISSAO DESC, O.ID_ORDEM_COMPRA_GADO DESC",
    }.join(QLatin1Char('\n'));
}

// Searches for a cattle order and stores the link immediately. With no search function, or a null
// or blank choice, nothing is written and the list is just reopened.
void adicionaOrdemCompraGado(db::Query& lista, double sequencialNota, const PesquisaVinculo& pesquisa)
{
    auto reabre = [&] {
        lista.close();
        lista.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
        lista.open();
    };
    try {
        const QVariant escolhida = pesquisa ? pesquisa(sqlPesquisaOrdemCompraGado(), 1, [sequencialNota](db::Query& q) {
            q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
        })
                                            : QVariant();
        if (!escolhida.isNull() && !escolhida.toString().trimmed().isEmpty()) {
            // The append needs an open list; one that is already open is used as it is.
            if (!lista.active())
                reabre();
            lista.append();
            lista.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(escolhida);
            lista.post();
            gravaVinculoImediato(lista);
        }
    } catch (...) {
        // Reopening discards a row left half appended by the failure; the exception then goes on
        // to the caller.
        reabre();
        throw;
    }
    reabre();
}

// Acts on the list's current row and, once confirmed, writes the deletion at once. A closed or
// empty list returns before the question is asked.
void excluiOrdemCompraGado(db::Query& lista)
{
    if (!lista.active() || lista.isEmpty())
        return;
    if (!ui::dialogs().ask(QStringLiteral("Deseja excluir registro?")))
        return;
    lista.deleteRecord();
    gravaVinculoImediato(lista);
}

// One refuelling order code may cover several rows, so the list shows each linked row with its own
// key; excluiOrdemAbastecimento needs that key.
QStringList sqlOrdemAbastecimento()
{
    return {
        "SELECT /*PRG #1754*/ A.ID_CTE_VIAGEM_ABASTECIMENTO, A.CODIGO_ORDEM_ABASTECIMENTO, A.SEQUENCIAL_NOTA_ENTRADA,",
        "       V.ID_CTE_VIAGEM, V.DATA_EMISSAO",
        "  FROM KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO A",
        "  JOIN KAVRO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM",
        " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada",
        " ORDER BY A.CODIGO_ORDEM_ABASTECIMENTO, A.ID_CTE_VIAGEM_ABASTECIMENTO",
    };
}

// DISTINCT folds the rows of one order within a trip into a single choice; an order spread over
// two trips still appears once for each. Cancelled rows and rows already tied to an invoice are
// left out.
QString sqlPesquisaOrdemAbastecimento()
{
    return QStringList{
        "SELECT /*PRG #1754*/ DISTINCT VA.CODIGO_ORDEM_ABASTECIMENTO \"Abastecimento\", V.ID_CTE_VIAGEM \"Viagem\",",
        "       V.DATA_EMISSAO \"Data Emissão\"",
        "  FROM KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO VA",
        "  JOIN KAVRO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VA.ID_CTE_VIAGEM",
        " WHERE VA.CODIGO_FORNECEDOR = :codigo_fornecedor",
        "   AND VA.DATA_CANCELAMENTO IS NULL",
        "   AND VA.SEQUENCIAL_NOTA_ENTRADA IS NULL",
        " ORDER BY VA.CODIGO_ORDEM_ABASTECIMENTO",
    }.join(QLatin1Char('\n'));
}

// Links by order code, not by row: if code 50 is on three refuelling rows, all three receive the
// invoice key and the answer is 3. It answers 0 when no row has the code.
int vinculaOrdemAbastecimento(double codigoOrdemAbastecimento, double sequencialNota)
{
    db::Query u;
    u.sql() << "UPDATE KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO SET"
            << "       SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << " WHERE CODIGO_ORDEM_ABASTECIMENTO = :CODIGO_ORDEM_ABASTECIMENTO";
    u.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    u.paramByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO")).setAsFloat(codigoOrdemAbastecimento);
    return u.execSql();
}

// The search is limited to the supplier passed in. As with cattle orders, an empty choice changes
// nothing, and a failure reopens the list before being passed on.
void adicionaOrdemAbastecimento(db::Query& lista, double sequencialNota, double codigoFornecedor,
                                const PesquisaVinculo& pesquisa)
{
    auto reabre = [&] {
        lista.close();
        lista.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
        lista.open();
    };
    try {
        const QVariant escolhida = pesquisa ? pesquisa(sqlPesquisaOrdemAbastecimento(), 1, [codigoFornecedor](db::Query& q) {
            q.paramByName(QStringLiteral("codigo_fornecedor")).setAsFloat(codigoFornecedor);
        })
                                            : QVariant();
        if (!escolhida.isNull() && !escolhida.toString().trimmed().isEmpty())
            vinculaOrdemAbastecimento(escolhida.toDouble(), sequencialNota);
    } catch (...) {
        reabre();
        throw;
    }
    reabre();
}

// Unlinks by clearing the invoice key on the selected row alone; the refuelling record stays.
// Other rows with the same order code keep their link, so an order linked through three rows takes
// three removals.
void excluiOrdemAbastecimento(db::Query& lista, double sequencialNota)
{
    if (!lista.active() || lista.isEmpty())
        return;
    if (!ui::dialogs().ask(QStringLiteral("Deseja remover a Ordem de Abastecimento selecionada?")))
        return;
    db::Query u;
    u.sql() << "UPDATE KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = NULL"
            << " WHERE ID_CTE_VIAGEM_ABASTECIMENTO = :ID_CTE_VIAGEM_ABASTECIMENTO";
    // The row's key has to be read while the list is still open on it, before the close and reopen
    // below.
    u.paramByName(QStringLiteral("ID_CTE_VIAGEM_ABASTECIMENTO"))
        .setAsFloat(lista.fieldByName(QStringLiteral("ID_CTE_VIAGEM_ABASTECIMENTO")).asFloat());
    u.execSql();
    lista.close();
    lista.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    lista.open();
}

} // namespace kavro::inbound
